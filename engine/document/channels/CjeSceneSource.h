// A channel's answer to the scenes that show and move one value: the value now (the
// model's initial value, the live value or the value at the data cursor, as the document's
// monitor says), its range, colour, decimals, name and units, and the way back to set it.
// Every channel holds one by value; the archive may also make one of its own.
#pragma once

#include "engine/document/channels/CjrSceneSource.h"
#include "engine/document/parts/CjeUpdateHint.h"

class CjeChannel;
class CjeDoc;

class CjeSceneSource : public CjrSceneSource {
public:
    CjeSceneSource() = default;
    ~CjeSceneSource() override;

    // From version 2 on the source stands in the archive's object table, so that the
    // scenes' references to it resolve to the channel's own source.
    void Serialize(CxxArchive& ar) override;
    double GetValue() override;
    double GetUpper() override;
    double GetLower() override;
    std::int32_t GetColour() override;
    std::int32_t GetDecimals() override;
    void GetName(CxxTString& text) override;
    void GetUnits(CxxTString& text) override;
    double AdjustValue(int direction, int decimals, bool clampAtUpper, bool clampAtLower) override;
    void SetValue(double x) override;
    void SetValueLive(double x) override;
    void GetTexts(CxxTString& valueText, CxxTString& unitsText) override;

    void SetChannel(CjeChannel* channel) { m_channel = channel; }
    CjeChannel* GetChannel() const { return m_channel; }
    // The value at or beyond the bounds asked for, in the direction the range runs.
    double Clamp(double x, bool atUpper, bool atLower);
    // The document's value source mode: 2 the data cursor, 1 live values, else the model's
    // initial values.
    int GetMode() const;

    static CxxDynamic& Creator();

private:
    CjeDoc* Doc() const;
    // The item of the document's first cursor position; -1 without one.
    int CursorItem() const;
    void Changed(CjeHint hint, const void* sender, CjeSOB* object);
    void SetOrigin(double x);

    CjeChannel* m_channel = nullptr;
};

// Writes a part's channel as a reference, or reads one: the channel must already be in the
// stream (a new one read here would belong to nobody), and a part bound to its channel
// must name that channel.
void CjeExchangeOwnerChannel(CxxArchive& ar, CjeChannel*& channel);
