// How the joined points of a series are drawn in each join style the graph parameters store
// (0 to 3): the line, the markers, and which of them is black rather than the series' colour.
// The framework's plotter and the Graph window's panes draw by the same table.
#pragma once

struct CaaJoinLook {
    bool line = false;
    bool markers = false;
    bool blackLine = false;
    bool blackMarkers = false;
};

// A style outside 0 to 3 draws nothing.
inline CaaJoinLook CaaJoinedLook(int style) {
    switch (style) {
    case 0:
        return CaaJoinLook{true, false, false, false};
    case 1:
        return CaaJoinLook{true, true, false, false};
    case 2:
        return CaaJoinLook{true, true, true, false};
    case 3:
        return CaaJoinLook{true, true, false, true};
    default:
        return CaaJoinLook{};
    }
}
