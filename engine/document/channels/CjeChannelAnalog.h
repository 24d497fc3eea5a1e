// The sensor channel: the readings of one interface input during sensing. Its fourth text
// (the comment) names the sensor class, which chooses the picture that stands for it.
#pragma once

#include "engine/document/channels/CjeChannelReal.h"

#include <cstdint>

// What a sensor channel needs to know of one interface input and its sensor.
struct CjeInputInfo {
    int number = 0;
    bool selected = false;
    CxxTString sensorName;
    CxxTString units;
    CxxTString sensorClass;
    int decimals = 1;
    double low = 0;
    double high = 100;
};

class CjeChannelAnalog final : public CjeChannelReal {
public:
    CjeChannelAnalog();
    ~CjeChannelAnalog() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool CanRemove() override { return false; }
    CxxTString& CopySymbol(CxxTString& text) override;
    int GetBitmapId() override;
    const CxxTString& GetFourthText() override { return m_comment; }
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::AnalogChannel; }
    int GetInputIndex() const override { return m_input; }

    void BeginSensing(int item) override;
    // Takes its own input's value from the frame; missing when the frame holds none.
    void SensingItem(int item, const CjeReadings& readings) final;
    // Every way of sensing takes the value so, straight away: these run for every channel
    // at every item of a recording.
    void SensingItemTimed(int item, const CjeReadings& readings) override;
    void SensingItemSnapshot(int item, const CjeReadings& readings) override;
    void SensingItemLive(int item, const CjeReadings& readings) override;
    // Its value comes from its own input alone, and nothing of it is computed from others.
    bool SensesAlone() const override { return true; }
    void SenseSampleAlone(int item, const CjeReadings& readings) override;
    // A block of a timed recording: its input's column of the frames, stored at once.
    bool PrepareSenseBlock(int, int) override { return true; }
    void SenseBlock(int first, int end, const CjeReadingsBlock& readings) override;
    void BeginReplay(int item) override;
    void ClearItemValue(int item) override;
    int CompareOrder(CjeChannel* other) override;

    void SetFromInput(int index, const CjeInputInfo& input);
    // Adds the input's number (from 1) to the name, as the document's services list it.
    void AppendInputNumber();

    // The picture of a sensor class, or of the input when the class names none.
    static int BitmapFor(const CxxTString& sensorClass, int input);

    std::int32_t m_input = -1;

private:
    // The interface's input of this channel, as the document's services list it.
    bool FindOwnInput(CjeInputInfo& info) const;
};

// The clearing shared by the channels that loggers fill: the value goes, the last item
// with it, and what was computed from the values must be done again.
void CjeClearLoggedValue(CjeChannelReal& channel, int item);
