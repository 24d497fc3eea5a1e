/*
 * Decides a cell's fill and text colours by a chain of early returns, where the order of the tests
 * is the priority: the cursor beats marking and selection in the body but yields to both in the
 * row header.
 */
#include "views/table/CdwTableColours.h"

CdwTableCellColours BodyCellColours(const CdwTableColours& c, const CdwTableCellState& s) {
    if (s.atCursor)
        return {true, c.cursorBackground, c.cursorText};
    if (s.marked)
        return {true, c.markedBackground, c.markedText};
    if (s.columnSelected && s.itemSelected)
        return {true, s.channelColour, c.crossText};
    if (s.columnSelected)
        return {true, c.selectedBackground, c.selectedText};
    // While any column is selected, a selected item's row stays plain outside the selected
    // columns.
    if (!s.anyColumnSelected && s.itemSelected)
        return {true, c.selectedBackground, c.selectedText};
    return {false, c.cellBackground, c.cellText};
}

CdwTableCellColours RowHeaderColours(const CdwTableColours& c, const CdwTableCellState& s) {
    if (s.marked)
        return {true, c.markedBackground, c.markedText};
    if (s.itemSelected)
        return {true, c.selectedBackground, c.selectedText};
    if (s.atCursor)
        return {true, c.cursorBackground, c.cursorText};
    return {false, c.cellBackground, c.cellText};
}
