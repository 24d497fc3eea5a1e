// The tick list of an axis: up to 31 tick values in display units, and which of them carry
// numbers (every ticks-per-label-th tick from the first label index on).
#pragma once

#include <array>
#include <cstdint>

class CxxArchive;
class CxxDynamic;

class CjeScaleFigs {
public:
    static constexpr int kCapacity = 31;

    CjeScaleFigs() { values.fill(0); }
    virtual ~CjeScaleFigs() = default;
    CjeScaleFigs(const CjeScaleFigs&) = default;
    CjeScaleFigs& operator=(const CjeScaleFigs&) = default;

    // The stored order differs from the fields': count, first label, ticks per label, then
    // only the ticks in use. A count outside 0 to 31 is damage, not a size to honour.
    virtual void Serialize(CxxArchive& ar);

    // Fills the list for the range, given in stored units, shown divided by the factor.
    void Compute(double rangeMin, double rangeMax, double factor);
    bool IsLabelled(int index) const {
        return index >= firstLabel && ticksPerLabel > 0 && (index - firstLabel) % ticksPerLabel == 0;
    }

    static CxxDynamic& Creator();

    std::int32_t count = 0;
    std::array<double, kCapacity> values;
    std::int32_t firstLabel = 0;
    std::int32_t ticksPerLabel = 1;
};

// Rounded to 6 significant figures and then to 6 decimal places, both to nearest.
double CjeRoundTo6(double x);
