// The Chart's format: which value axes it draws and where its bars start.
#pragma once

#include <cstdint>

// How the Chart draws its values, in the codes the Graph's format uses. A document may hold a
// number no format names: it is kept as it stands, stored back unchanged, and the channel
// choice replaces it.
enum class ChartFormat : std::int32_t {
    OneAxis = 0,         // one value axis over its shown range
    OneAxisFromZero = 1, // one value axis, bars drawn from 0
    TwoAxes = 2,         // a second value axis for the second channel
    BothFromZero = 3,    // one value axis, and the item axis as well, from 0
    TwoAxesFromZero = 4, // the second value axis, bars drawn from 0
};

// The number the document stores for a format, and the format of a stored number; the
// chart's archive is the one place that converts.
constexpr std::int32_t StoredChartFormat(ChartFormat format) {
    return static_cast<std::int32_t>(format);
}
constexpr ChartFormat ChartFormatOfStored(std::int32_t stored) {
    return static_cast<ChartFormat>(stored);
}

// Whether the format draws the second value channel on a second axis.
constexpr bool ShowsSecondChannel(ChartFormat format) {
    return format == ChartFormat::TwoAxes || format == ChartFormat::TwoAxesFromZero;
}
// Whether the value axes, and whether the item axis, start their bars at 0.
constexpr bool ValuesFromZero(ChartFormat format) {
    return format == ChartFormat::OneAxisFromZero || format == ChartFormat::BothFromZero ||
           format == ChartFormat::TwoAxesFromZero;
}
constexpr bool ItemsFromZero(ChartFormat format) {
    return format == ChartFormat::BothFromZero;
}
