/*
 * Fills one shared table of timing quantities, units, type names and set-up texts from the string
 * table and answers look-ups in it. The constructor does all the filling, so CxxMessages must be
 * able to deliver texts by the time Build or the first Get runs. Get builds the table if there is
 * none, also after Release. The look-ups check their indices and answer null or an empty text
 * outside the lists.
 */
#include "engine/acquisition/TimingCatalogue.h"

#include "core/CxxGlobal.h"
#include "resources/resource.h"

#include <memory>

namespace {

// The holder is a function-local static, so it exists from the first call on, whatever the order
// in which other globals are constructed.
std::unique_ptr<TimingCatalogue>& Current() {
    static std::unique_ptr<TimingCatalogue> current;
    return current;
}

CxxTString CatalogueText(UINT id) {
    return CxxMessages().GetText(id);
}

} // namespace

TimingCatalogue::TimingCatalogue() {
    // The titles are stored by position, so this list must stay in the order of the quantity
    // constants that index m_quantities below.
    static const UINT kTitles[kTimingQuantities] = {IDS_TIMING_TIME,           IDS_TIMING_SPEED,
                                                    IDS_TIMING_VELOCITY,       IDS_TIMING_ACCELERATION,
                                                    IDS_TIMING_KINETIC_ENERGY, IDS_TIMING_MOMENTUM};
    for (int q = 0; q < kTimingQuantities; ++q)
        m_quantities[static_cast<std::size_t>(q)].title = CatalogueText(kTitles[q]);

    // The mile of the speed units is the program's own 6218 and not the exact 6214: stored
    // recordings show the figures they always showed.
    Quantity& time = m_quantities[kTimingTime];
    time.units = {{u"s", 1, 1, 1, 1.0}, {u"ms", 1000, 1, 1, 100.0}};
    time.decimals = 3;
    time.defaultUnit = 0;
    for (const int q : {kTimingSpeed, kTimingVelocity}) {
        Quantity& speed = m_quantities[static_cast<std::size_t>(q)];
        // The three whole numbers give the factor from m/s as first times third over second:
        // k.p.h. has 1 * 3600 / 1000 = 3.6 and m.p.h. 6218 * 3600 / 10000000 = 2.23848.
        speed.units = {{u"cm/s", 100, 1, 1, 100.0},
                       {u"m/s", 1, 1, 1, 10.0},
                       {u"m s-1", 1, 1, 1, 10.0},
                       {u"m.p.h.", 6218, 10000000, 3600, 10.0},
                       {u"k.p.h.", 1, 1000, 3600, 10.0}};
        speed.decimals = 2;
        speed.defaultUnit = 1;
    }
    Quantity& acceleration = m_quantities[kTimingAcceleration];
    acceleration.units = {{u"cm/s/s", 100, 1, 1, 100.0},
                          {u"cm/s2", 100, 1, 1, 100.0},
                          {u"m/s/s", 1, 1, 1, 10.0},
                          {u"m/s2", 1, 1, 1, 10.0},
                          {u"m s-2", 1, 1, 1, 10.0}};
    acceleration.decimals = 2;
    // Default units are positions in the list above, here m s-2; inserting or reordering units
    // means adjusting this number.
    acceleration.defaultUnit = 4;
    Quantity& energy = m_quantities[kTimingKineticEnergy];
    energy.units = {{u"J", 1, 1, 1, 10.0}, {u"mJ", 1000, 1, 1, 1000.0}};
    energy.decimals = 2;
    energy.defaultUnit = 0;
    Quantity& momentum = m_quantities[kTimingMomentum];
    momentum.units = {{u"kg.m/s", 1, 1, 1, 10.0}, {u"kg m s-1", 1, 1, 1, 10.0}};
    momentum.decimals = 2;
    momentum.defaultUnit = 0;

    static const UINT kTypes[kTimingTypes] = {IDS_TIMING_TYPE_AT_A, IDS_TIMING_TYPE_A_TO_B,
                                              IDS_TIMING_TYPE_A_THEN_B, IDS_TIMING_TYPE_A_OR_B,
                                              IDS_TIMING_TYPE_SEQUENCE};
    for (int t = 0; t < kTimingTypes; ++t)
        m_typeNames[static_cast<std::size_t>(t)] = CatalogueText(kTypes[t]);
    // Five descriptions per quantity, in type order.
    for (std::size_t i = 0; i < m_descriptions.size(); ++i)
        m_descriptions[i] = CatalogueText(static_cast<UINT>(IDS_TIMING_SETUP_TIME_AT_A + i));

    m_gateA = CatalogueText(IDS_GATE_A);
    m_gateB = CatalogueText(IDS_GATE_B);
    m_gateAB = CatalogueText(IDS_GATE_AB);
    m_passing = CatalogueText(IDS_TIMING_PASSING);
    m_fromAToB = CatalogueText(IDS_TIMING_FROM_A_TO_B);
    m_timeAToB = CatalogueText(IDS_TIMING_TIME_A_TO_B);
    m_elapsed = CatalogueText(IDS_TIMING_ELAPSED);
    m_kineticEnergy = CatalogueText(IDS_TIMING_KE_NAME);
}

bool TimingCatalogue::Build() {
    // The new table is complete before the old one is deleted. References from Get and pointers
    // from Find into the old table end here, so they should not be kept across a rebuild.
    Current().reset(new TimingCatalogue);
    return true;
}

void TimingCatalogue::Release() {
    Current().reset();
}

const TimingCatalogue& TimingCatalogue::Get() {
    if (!Current())
        Build();
    return *Current();
}

const TimingCatalogue::Quantity* TimingCatalogue::Find(int quantity) const {
    if (quantity < 0 || quantity >= kTimingQuantities)
        return nullptr;
    return &m_quantities[static_cast<std::size_t>(quantity)];
}

const CxxTString& TimingCatalogue::TypeName(int type) const {
    // The function returns a reference, so the empty answer has to be an object that outlives the
    // call.
    static const CxxTString none;
    if (type < 0 || type >= kTimingTypes)
        return none;
    return m_typeNames[static_cast<std::size_t>(type)];
}

const CxxTString& TimingCatalogue::Description(int quantity, int type) const {
    static const CxxTString none;
    if (quantity < 0 || quantity >= kTimingQuantities || type < 0 || type >= kTimingTypes)
        return none;
    // The table is flat with the type running fastest: quantity 2 and type 3 give 2 * 5 + 3 = 13.
    return m_descriptions[static_cast<std::size_t>(quantity * kTimingTypes + type)];
}
