// A function of one channel against another, y = f(x), with four coefficients and their
// texts: a trial curve, a least-squares or sinusoidal fit, or the recipe of a smoothing.
// Lines and the fit dialogs hold it by value; the channels it names are not owned.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/CjeMinMax.h"

#include <cstdint>

class CjeChannel;
class CjeSOB;

class CjeFunction {
public:
    CjeFunction() = default;
    virtual ~CjeFunction() = default;
    CjeFunction(const CjeFunction&) = default;
    CjeFunction& operator=(const CjeFunction&) = default;

    // Fields older versions lack take their defaults; flag C then follows the kind.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    bool UsesChannel(const CjeSOB* channel) const;
    // Clears every reference to the channel.
    void ForgetChannel(const CjeSOB* channel);
    // Flag C of a function stored before it was: set for the power and exponential kinds.
    static std::int32_t DefaultFlagC(std::int32_t functionKind) {
        return functionKind == 4 || functionKind == 8 ? 1 : 0;
    }

    std::int32_t lineKind = 0;
    std::int32_t functionKind = 0;
    CjeChannel* xChannel = nullptr;
    CjeChannel* yChannel = nullptr;
    CjeChannel* thirdChannel = nullptr;
    double a = 1;
    double b = 1;
    double c = 0;
    double x0 = 0;
    CxxTString aText = u"1";
    CxxTString bText = u"1";
    CxxTString cText = u"0";
    CxxTString x0Text = u"0";
    CjeMinMaxReal xRange{0, 1};
    CjeMinMaxReal yRange{0, 1};
    // Curves are computed for every x, not only inside the x range.
    bool wholeRange = false;
    std::int32_t smoothingPasses = 0;
    std::int32_t optionA = 0;
    std::int32_t optionB = 0;
    std::int32_t flagC = 0;
};
