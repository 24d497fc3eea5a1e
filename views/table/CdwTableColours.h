// The Table window's colours and the rules that choose them for a cell: a cell's state (at
// the cursor, marked by the range dialog, its column or row selected) picks its background
// and text, the first matching rule winning. Colours are palette-relative values.
#pragma once

#include "platform/base/WinDef.h"

struct CdwTableColours {
    COLORREF background = 0x02FFFFFF;
    COLORREF text = 0x02000000;
    COLORREF grid = 0x02808080;
    COLORREF cellBackground = 0x02FFFFFF;
    COLORREF cellText = 0x02000000;
    COLORREF markedBackground = 0x02808080;
    COLORREF markedText = 0x02FFFFFF;
    COLORREF selectedBackground = 0x02000000;
    COLORREF selectedText = 0x02FFFFFF;
    COLORREF spare = 0x020000FF;
    COLORREF crossText = 0x02FFFFFF;
    COLORREF cursorBackground = 0x0200FFFF;
    COLORREF cursorText = 0x02000000;
};

// What a cell's colours depend on.
struct CdwTableCellState {
    bool atCursor = false;
    bool marked = false;
    bool columnSelected = false;
    bool itemSelected = false;
    bool anyColumnSelected = false;
    COLORREF channelColour = 0x02000000;
};

// The colours a cell is painted with; a cell that is not filled keeps the cell background.
struct CdwTableCellColours {
    bool filled = false;
    COLORREF background = 0x02FFFFFF;
    COLORREF text = 0x02000000;
};

// A body cell: cursor, marked, selected column with a selected item (the channel's colour),
// selected column, selected item while no column is selected, plain.
CdwTableCellColours BodyCellColours(const CdwTableColours& colours, const CdwTableCellState& state);
// A row header: marked, selected item, cursor, plain.
CdwTableCellColours RowHeaderColours(const CdwTableColours& colours, const CdwTableCellState& state);
