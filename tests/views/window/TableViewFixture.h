// A Table window over a real engine document with the real table part: a program document
// double that records the hints, a main window, and the view in it over the time channel
// and two typed-entry columns in volts.
#pragma once

#include "tests/views/window/ColumnViewFixture.h"
#include "views/window/CtTable.h"
#include "views/window/CvTable.h"

#include <vector>

class TableViewFixture : public ColumnViewFixture<CvTable> {
protected:
    explicit TableViewFixture(int items = 30) : ColumnViewFixture(items, u"table view tests") {
        for (int i = 0; i < items; ++i) {
            a->SetValue(i, 1.25 * i);
            b->SetValue(i, 100.0 - 0.5 * i);
        }
        Open();
    }
    ~TableViewFixture() override { CtTable::SetPointerSource(nullptr); }

    CjeTable& Table() { return static_cast<CjeTable&>(engine().GetTable()); }
    CjeItemData& Rows() { return *Table().GetItemData(); }

    bool IsSelected(int item) {
        return Rows().items.items[static_cast<std::size_t>(item)].Has(CjeTableItem::kMarked);
    }
    std::vector<int> SelectedItems() {
        std::vector<int> selected;
        for (int i = 0; i < Rows().items.Count(); ++i)
            if (IsSelected(i))
                selected.push_back(i);
        return selected;
    }
    int ColumnOf(CjeChannel* channel) { return Table().GetColumns().IndexOfColumn(channel); }

    // The centre of a cell in client coordinates.
    POINT CellCentre(int column, int row) {
        view->EnsureMetrics();
        const RECT r = view->Drawing().CellRect(column, row);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(POINT p) {
        Press(p);
        Release(p);
    }
};
