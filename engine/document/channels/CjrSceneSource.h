// What a scene of the Model window or of a movie reads of the value it shows and writes
// back: the value with its range, colour, decimal places, name, units and texts. This base
// answers for an absent source; the engine's channels answer through CjeSceneSource. It is
// declared with the engine because the engine derives from it and the scenes sit above.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>

class CxxArchive;
class CxxDynamic;

class CjrSceneSource {
public:
    CjrSceneSource() = default;
    CjrSceneSource(const CjrSceneSource&) = delete;
    CjrSceneSource& operator=(const CjrSceneSource&) = delete;
    virtual ~CjrSceneSource();

    // The class's version record and nothing else.
    virtual void Serialize(CxxArchive& ar);
    virtual double GetValue();
    virtual double GetUpper();
    virtual double GetLower();
    virtual std::int32_t GetColour();
    virtual std::int32_t GetDecimals();
    virtual void GetName(CxxTString& text);
    virtual void GetUnits(CxxTString& text);
    // Rounds the value one step in the direction to the decimals (a negative number: the
    // source's own), clamps it at the bounds asked for, stores it and returns it.
    virtual double AdjustValue(int direction, int decimals, bool clampAtUpper, bool clampAtLower);
    virtual void SetValue(double x);
    // As SetValue, with the stricter guard for live values.
    virtual void SetValueLive(double x);
    virtual void GetTexts(CxxTString& valueText, CxxTString& unitsText);

    static CxxDynamic& Creator();

    // The colour that means "none": the displays draw in their own colour.
    static constexpr std::int32_t kNoColour = 0x02000000;
};
