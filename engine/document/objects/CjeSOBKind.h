// The kinds of model object. Each has the number documents store for it: the object's head
// in the archive (CjeSOB::Serialize) and the factory's table are the only places that turn
// a kind into its number or a number into a kind; everything else compares names.
// Never renumber: stored files hold them.
#pragma once

#include <cstdint>

enum class CjeSOBKind : std::int32_t {
    None = 0,
    ItemChannel = 2,
    TimeChannel = 3,
    OldTimeChannel = 4, // read from older documents; new time channels are made as TimeChannel
    AnalogChannel = 5,
    // Channels that carry a fitted function: new ones are made as CalcChannel.
    CalcChannel = 6,
    CalcChannel7 = 7,
    CalcChannel8 = 8,
    CalcChannel9 = 9,
    Variable = 10,
    TextChannel = 11,
    TimingResult = 12,
    TimingTime = 13,
    Constant = 14,
    Formula = 15,
    RangeMean = 16,  // the mean of the source over each marked range
    RangeTotal = 17, // the running total of the source within each range
    ModelCaption = 18,
    GraphCaption = 19, // tied to a graph pane
    Group = 20,
    // Variables whose kind changed: the factory makes none of these.
    SteppedVariable = 21, // initial value plus step times item
    FormulaVariable = 22, // given by a defining formula
    Rule = 23,
    ModelGraph = 24,
    ModelBar = 25,
    Action = 26,
    ChartCaption = 27,
};

// The number a document stores for the kind, and the kind of a stored number (any number
// is taken: the class that reads it refuses a kind it is not made for).
constexpr std::int32_t StoredSOBKind(CjeSOBKind kind) {
    return static_cast<std::int32_t>(kind);
}
constexpr CjeSOBKind SOBKindFromStored(std::int32_t stored) {
    return static_cast<CjeSOBKind>(stored);
}

constexpr bool IsTimeKind(CjeSOBKind kind) {
    return kind == CjeSOBKind::TimeChannel || kind == CjeSOBKind::OldTimeChannel;
}
constexpr bool IsItemOrTimeKind(CjeSOBKind kind) {
    return kind == CjeSOBKind::ItemChannel || IsTimeKind(kind);
}
constexpr bool IsCalcKind(CjeSOBKind kind) {
    return kind >= CjeSOBKind::CalcChannel && kind <= CjeSOBKind::CalcChannel9;
}
constexpr bool IsVariableKind(CjeSOBKind kind) {
    return kind == CjeSOBKind::Variable || kind == CjeSOBKind::SteppedVariable ||
           kind == CjeSOBKind::FormulaVariable;
}
constexpr bool IsRangeKind(CjeSOBKind kind) {
    return kind == CjeSOBKind::RangeMean || kind == CjeSOBKind::RangeTotal;
}
constexpr bool IsCaptionKind(CjeSOBKind kind) {
    return kind == CjeSOBKind::ModelCaption || kind == CjeSOBKind::GraphCaption ||
           kind == CjeSOBKind::ChartCaption;
}
constexpr bool IsTimingKind(CjeSOBKind kind) {
    return kind == CjeSOBKind::TimingResult || kind == CjeSOBKind::TimingTime;
}
// Kinds the columns list holds: every kind of channel, text channels included.
constexpr bool IsColumnKind(CjeSOBKind kind) {
    return (kind >= CjeSOBKind::ItemChannel && kind <= CjeSOBKind::TimingTime) || IsRangeKind(kind) ||
           kind == CjeSOBKind::SteppedVariable || kind == CjeSOBKind::FormulaVariable;
}
