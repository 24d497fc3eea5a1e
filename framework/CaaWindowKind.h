// The kind that names a window or a bar in the stored layouts, the window and picture
// commands and printing. The numbers are the ones documents have always stored; a layout
// record read from a file keeps whatever number it holds, even one that names no kind here.
#pragma once

#include <cstdint>

enum class WindowKind : std::int32_t {
    None = 0,
    MainFrame = 1,
    MdiClient = 2, // has a record in every layout but no window of its own
    ControlPanel = 3,
    Bars = 4,
    Digits = 5,
    Spacer = 6, // the bar under the control panel
    Graph = 7,
    Table = 8,
    Model = 9,
    Chart = 10,
    Notes = 11,
    Movie = 12,
    Scope = 16,
};

// The number a layout record stores for a kind, and the kind of a stored number; the
// layout records' archive is the one place that converts.
constexpr std::int32_t StoredWindowKind(WindowKind kind) {
    return static_cast<std::int32_t>(kind);
}
constexpr WindowKind WindowKindOfStored(std::int32_t stored) {
    return static_cast<WindowKind>(stored);
}
