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

// The engine globals' input list and the interface face's current values. Until the face
// is reachable from here the stand-in knows no input.
struct CjeInputAccess {
    // False when the list holds no input of that index.
    bool (*findInput)(int index, CjeInputInfo& info) = nullptr;
    // The face's current value of the input; false when the face has no such input.
    bool (*currentValue)(int index, double& value) = nullptr;
};
// Installs the access; members left null keep the stand-in. Returns the previous access.
CjeInputAccess CjeSetInputAccess(const CjeInputAccess& access);

class CjeChannelAnalog : public CjeChannelReal {
public:
    CjeChannelAnalog();
    ~CjeChannelAnalog() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool CanRemove() override { return false; }
    CxxTString& CopySymbol(CxxTString& text) override;
    int GetBitmapId() override;
    const CxxTString& GetFourthText() override { return m_comment; }
    bool AcceptsKind(int kind) const override { return kind == 5; }
    int GetInputIndex() const override { return m_input; }

    void BeginSensing(int item) override;
    void SensingItem(int item) override;
    void BeginReplay(int item) override;
    void ClearItemValue(int item) override;
    int CompareOrder(CjeChannel* other) override;

    void SetFromInput(int index, const CjeInputInfo& input);
    void AppendInputNumber();

    // The picture of a sensor class, or of the input when the class names none.
    static int BitmapFor(const CxxTString& sensorClass, int input);

    std::int32_t m_input = -1;
};

// The clearing shared by the channels that loggers fill: the value goes, the last item
// with it, and what was computed from the values must be done again.
void CjeClearLoggedValue(CjeChannelReal& channel, int item);
