// The format of the Chart and of the Graph: which value axes they draw and where their axes
// cross.
#pragma once

#include <cstdint>

// How the Chart draws its values and the Graph its axes; both store the same codes. A document
// may hold a number no format names: it is kept as it stands, stored back unchanged, and the
// channel choice replaces it.
enum class ChartFormat : std::int32_t {
    OneAxis = 0,         // one value axis over its shown range
    OneAxisFromZero = 1, // one value axis, bars drawn from 0
    TwoAxes = 2,         // a second value axis for the second channel
    BothFromZero = 3,    // one value axis, and the item axis as well, from 0
    TwoAxesFromZero = 4, // the second value axis, bars drawn from 0
};

// The number the document stores for a format, and the format of a stored number; the
// archives of the chart and of the graph are the places that convert.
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
// Whether the value axes, and whether the item axis, start their bars at 0; on the Graph,
// whether the x axis crosses the left axis at its 0, and the left axis the x axis at its 0.
constexpr bool ValuesFromZero(ChartFormat format) {
    return format == ChartFormat::OneAxisFromZero || format == ChartFormat::BothFromZero ||
           format == ChartFormat::TwoAxesFromZero;
}
constexpr bool ItemsFromZero(ChartFormat format) {
    return format == ChartFormat::BothFromZero;
}

// The partner of a format without its second axis: the two-axes formats give their one-axis
// partners, every other format stays.
constexpr ChartFormat WithoutSecondAxis(ChartFormat format) {
    switch (format) {
    case ChartFormat::TwoAxes:
        return ChartFormat::OneAxis;
    case ChartFormat::TwoAxesFromZero:
        return ChartFormat::OneAxisFromZero;
    default:
        return format;
    }
}
// The partner of a format with the second axis: the formats from zero give the two axes from
// zero, the plain format and a number no format names give the plain two axes.
constexpr ChartFormat WithSecondAxis(ChartFormat format) {
    switch (format) {
    case ChartFormat::OneAxisFromZero:
    case ChartFormat::BothFromZero:
    case ChartFormat::TwoAxesFromZero:
        return ChartFormat::TwoAxesFromZero;
    default:
        return ChartFormat::TwoAxes;
    }
}
