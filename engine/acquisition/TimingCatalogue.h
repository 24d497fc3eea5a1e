// The engine-wide table of the timing quantities: their names, unit lists, default units and
// decimals, the default set-up and the texts the timing channels take their names from. The
// engine globals build it at start-up and release it at exit; records made before that (or in
// a program without the globals) find one built on first use, so a default set-up never
// meets an empty table.
#pragma once

#include "core/CxxTString.h"
#include "engine/acquisition/CjeTimerSetup.h"

#include <array>
#include <vector>

class TimingCatalogue {
public:
    struct Quantity {
        CxxTString title;
        std::int32_t decimals = 2;
        int defaultUnit = 0;
        std::vector<CjeTimerUnit> units;
    };

    // (Re)builds the program's catalogue from the string table.
    static bool Build();
    static void Release();
    static const TimingCatalogue& Get();

    // The quantity's entry; null outside the list.
    const Quantity* Find(int quantity) const;
    // "at A", "from A to B", ...; empty outside the list.
    const CxxTString& TypeName(int type) const;
    // The set-up's description for a quantity and type; empty outside the lists.
    const CxxTString& Description(int quantity, int type) const;

    std::array<Quantity, kTimingQuantities> m_quantities;
    std::array<CxxTString, kTimingTypes> m_typeNames;
    std::array<CxxTString, kTimingQuantities * kTimingTypes> m_descriptions;
    std::int32_t m_defaultQuantity = kTimingTime;
    std::int32_t m_defaultType = kTimingAtA;
    std::int32_t m_defaultFigures = 3;
    CjeTimerParam m_defaultParam;
    // The channel texts: gate suffixes, axis patterns and the time channel's names.
    CxxTString m_gateA, m_gateB, m_gateAB, m_passing, m_fromAToB, m_timeAToB, m_elapsed, m_kineticEnergy;

private:
    TimingCatalogue();
};
