// List views in report and list styles: columns, items, sub-items, selection and sorting.
#include "platform/qt/ControlWidgets.h"

#include "platform/gdi/ImageList.h"

#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

using namespace winqt;
using namespace winqt::controls;

namespace {

// ---- List views ------------------------------------------------------------------------------

constexpr int kItemDataRole = Qt::UserRole + 2;

// Serves the platform's list view messages with a QTreeWidget whose rows are flat top-level items.
// Handle turns each LVM_ message it knows into calls on those items, and the user's clicks and
// selection changes travel the other way, as notifications sent through link. An item's lParam is
// kept at column 0 under kItemDataRole, so it does not move when columns do. Both directions meet
// in m_quiet and m_states: changes made while a message is handled only refresh the remembered row
// states, whereas the user's changes are compared with them and reported as LVN_ITEMCHANGED.
class ListViewWidget : public QTreeWidget, public ControlImpl {
public:
    ListViewWidget(DWORD style, QWidget* parent) : QTreeWidget(parent) {
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        // A new QTreeWidget starts with one column, while a platform list view has none until the
        // program inserts them.
        setColumnCount(0);
        setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        // The view type is a two-bit number, not a set of flags, so it is compared after masking:
        // LVS_LIST is 3 and would pass a plain test for LVS_REPORT, which is 1.
        bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
        setHeaderHidden(!report || (style & LVS_NOCOLUMNHEADER));
        header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        // A stretched last section would override the width the program sets for it, and would
        // make the header length that Client adds up depend on the widget's own width.
        header()->setStretchLastSection(false);
        connect(header(), &QHeaderView::sectionClicked, [this](int column) {
            NMLISTVIEW nm;
            nm.iSubItem = column;
            link.Notify(nm.hdr, LVN_COLUMNCLICK);
        });
        // Focus and selection change through separate signals, and one click can raise both. Each
        // call takes a new snapshot, so the second one reports only what the first has not.
        connect(this, &QTreeWidget::currentItemChanged, [this] { SelectionNotes(); });
        connect(this, &QTreeWidget::itemSelectionChanged, [this] { SelectionNotes(); });
        connect(this, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* it, int column) {
            NMITEMACTIVATE nm;
            nm.iItem = indexOfTopLevelItem(it);
            nm.iSubItem = column;
            link.Notify(nm.hdr, NM_CLICK);
        });
        // A double click sends two notifications, the click first and the activation after it. The
        // row is turned into an index before either goes out, so the item pointer is not used
        // again if the first handler removes the row.
        connect(this, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* it, int column) {
            NMITEMACTIVATE nm;
            nm.iItem = indexOfTopLevelItem(it);
            nm.iSubItem = column;
            link.Notify(nm.hdr, NM_DBLCLK);
            NMITEMACTIVATE act = nm;
            link.Notify(act.hdr, LVN_ITEMACTIVATE);
        });
    }
    // The control has no caption of its own: a text set on it is dropped, and it reads back as
    // empty.
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    // The returned function may be kept longer than the widget lives. The QPointer turns null when
    // the widget is destroyed, and the answer is then an empty rectangle.
    std::function<QRect()> ClientArea() override {
        QPointer<ListViewWidget> self(this);
        return [self] { return self ? self->Client() : QRect(); };
    }

    // Returns true when the message was answered and its result stored; for a message it does not
    // know it returns false and leaves the result untouched.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        int k = static_cast<int>(wParam);
        // Gives null for an index outside the rows, so the cases below need only one test for a
        // bad index.
        auto item = [this](int n) { return n >= 0 && n < topLevelItemCount() ? topLevelItem(n) : nullptr; };
        // Holds m_quiet for the whole message, so that selection signals raised by the program's
        // own changes are not reported back to it as the user's.
        QuietScope quiet(m_quiet);
        switch (message) {
        case LVM_GETITEMCOUNT:
            *result = topLevelItemCount();
            return true;
        case LVM_INSERTCOLUMNW: {
            auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
            // An index past the end appends and a negative one goes first: with three columns, 10
            // becomes 3. The result is the place really used.
            int at = std::clamp(k, 0, columnCount());
            // The header labels are set as one list, so the present ones are gathered first and
            // the new one is put among them.
            QStringList labels;
            for (int c = 0; c < columnCount(); ++c)
                labels << headerItem()->text(c);
            labels.insert(at, col && (col->mask & LVCF_TEXT) ? Q(col->pszText) : QString());
            setColumnCount(static_cast<int>(labels.size()));
            setHeaderLabels(labels);
            // Existing items gain an empty sub-item in the new column.
            for (int n = 0; n < topLevelItemCount(); ++n) {
                QTreeWidgetItem* it = topLevelItem(n);
                // Runs from the right so that no text is overwritten before it has been moved.
                // Inserting at 1 into A, B, C gives four columns: column 3 takes C, column 2 takes
                // B, and column 1 is then emptied.
                for (int c = columnCount() - 1; c > at; --c)
                    it->setText(c, it->text(c - 1));
                it->setText(at, QString());
            }
            if (col && (col->mask & LVCF_WIDTH) && col->cx >= 0)
                setColumnWidth(at, col->cx);
            if (col && (col->mask & LVCF_FMT))
                headerItem()->setTextAlignment(at, col->fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                                   : col->fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                               : Qt::AlignLeft);
            *result = at;
            return true;
        }
        case LVM_DELETECOLUMN:
            if (k < 0 || k >= columnCount()) {
                *result = FALSE;
                return true;
            }
            for (int n = 0; n < topLevelItemCount(); ++n) {
                QTreeWidgetItem* it = topLevelItem(n);
                // Texts close the gap from the left while the old column count still holds.
                // Deleting column 1 of A, B, C, D moves C to 1 and D to 2; the spare last column
                // goes when the count is lowered below.
                for (int c = k; c + 1 < columnCount(); ++c)
                    it->setText(c, it->text(c + 1));
            }
            {
                QStringList labels;
                for (int c = 0; c < columnCount(); ++c)
                    if (c != k)
                        labels << headerItem()->text(c);
                setColumnCount(static_cast<int>(labels.size()));
                setHeaderLabels(labels);
            }
            *result = TRUE;
            return true;
        case LVM_GETCOLUMNWIDTH:
            *result = k >= 0 && k < columnCount() ? columnWidth(k) : 0;
            return true;
        // A negative width, LVSCW_AUTOSIZE among them, asks for the width the column's cells need.
        case LVM_SETCOLUMNWIDTH:
            if (k >= 0 && k < std::max(columnCount(), 1))
                setColumnWidth(k, static_cast<int>(lParam) < 0 ? sizeHintForColumn(k)
                                                               : static_cast<int>(lParam));
            *result = TRUE;
            return true;
        case LVM_INSERTITEMW: {
            auto* lv = reinterpret_cast<const LVITEMW*>(lParam);
            if (!lv) {
                *result = -1;
                return true;
            }
            // Without a column the tree has nowhere to show an item's text, so a list that was
            // given none gets one here.
            if (columnCount() == 0)
                setColumnCount(1);
            // A caller may append by passing any index beyond the last row, and must take the
            // item's real place from the result.
            int at = std::clamp(lv->iItem, 0, topLevelItemCount());
            auto* it = new QTreeWidgetItem;
            if (lv->mask & LVIF_TEXT)
                it->setText(0, Q(lv->pszText));
            it->setData(0, kItemDataRole, static_cast<qulonglong>((lv->mask & LVIF_PARAM) ? lv->lParam : 0));
            // The item must be in the tree before it can be selected, because the selection
            // belongs to the view and not to the item. The tree owns the item from here on.
            insertTopLevelItem(at, it);
            if ((lv->mask & LVIF_STATE) && (lv->stateMask & lv->state & LVIS_SELECTED))
                it->setSelected(true);
            *result = at;
            return true;
        }
        case LVM_SETITEMW:
        case LVM_GETITEMW: {
            auto* lv = reinterpret_cast<LVITEMW*>(lParam);
            QTreeWidgetItem* it = lv ? item(lv->iItem) : nullptr;
            if (!it) {
                *result = FALSE;
                return true;
            }
            // Both directions act only on the fields named in the mask. Text belongs to the given
            // sub-item, but the lParam belongs to the whole row and so uses column 0 whatever
            // iSubItem says.
            if (message == LVM_SETITEMW) {
                if (lv->mask & LVIF_TEXT)
                    it->setText(lv->iSubItem, Q(lv->pszText));
                if (lv->mask & LVIF_PARAM)
                    it->setData(0, kItemDataRole, static_cast<qulonglong>(lv->lParam));
                if (lv->mask & LVIF_STATE)
                    SetState(lv->iItem, lv->state, lv->stateMask);
            } else {
                if ((lv->mask & LVIF_TEXT) && lv->pszText && lv->cchTextMax > 0)
                    CopyText(it->text(lv->iSubItem), lv->pszText, lv->cchTextMax);
                if (lv->mask & LVIF_PARAM)
                    lv->lParam = static_cast<LPARAM>(it->data(0, kItemDataRole).toULongLong());
                if (lv->mask & LVIF_STATE)
                    lv->state = State(lv->iItem) & lv->stateMask;
            }
            *result = TRUE;
            return true;
        }
        // The row comes in wParam here; of the structure only the sub-item and the text fields are
        // used.
        case LVM_SETITEMTEXTW:
        case LVM_GETITEMTEXTW: {
            auto* lv = reinterpret_cast<LVITEMW*>(lParam);
            QTreeWidgetItem* it = item(k);
            if (!it || !lv) {
                *result = message == LVM_SETITEMTEXTW ? FALSE : 0;
                return true;
            }
            if (message == LVM_SETITEMTEXTW) {
                // Writing to a sub-item beyond the last column widens the list: with two columns,
                // a text for sub-item 4 makes it five.
                if (lv->iSubItem >= columnCount())
                    setColumnCount(lv->iSubItem + 1);
                it->setText(lv->iSubItem, Q(lv->pszText));
                *result = TRUE;
            } else {
                *result = CopyText(it->text(lv->iSubItem), lv->pszText, lv->cchTextMax);
            }
            return true;
        }
        case LVM_SETITEMSTATE: {
            auto* lv = reinterpret_cast<const LVITEMW*>(lParam);
            if (!lv) {
                *result = FALSE;
                return true;
            }
            // Index -1 stands for every row, as when a program selects or deselects all at once.
            if (k == -1) {
                for (int n = 0; n < topLevelItemCount(); ++n)
                    SetState(n, lv->state, lv->stateMask);
            } else {
                SetState(k, lv->state, lv->stateMask);
            }
            *result = TRUE;
            return true;
        }
        case LVM_GETITEMSTATE:
            *result = State(k) & static_cast<UINT>(lParam);
            return true;
        case LVM_DELETEITEM:
            // Taking the item out hands its ownership to the caller, hence the delete. A bad index
            // yields null, which delete ignores.
            delete takeTopLevelItem(k);
            *result = TRUE;
            return true;
        case LVM_DELETEALLITEMS:
            clear();
            *result = TRUE;
            return true;
        case LVM_GETNEXTITEM: {
            int flags = static_cast<int>(lParam);
            *result = -1;
            // The search begins after the given row, so -1 starts at the top and each answer can
            // be passed back in. With rows 1 and 3 selected out of five, the answers are 1, 3 and
            // then -1. Without LVNI_SELECTED the next row is taken whatever its state.
            for (int n = k + 1; n < topLevelItemCount(); ++n) {
                if (!(flags & LVNI_SELECTED) || topLevelItem(n)->isSelected()) {
                    *result = n;
                    break;
                }
            }
            return true;
        }
        case LVM_GETSELECTEDCOUNT:
            *result = static_cast<LRESULT>(selectedItems().size());
            return true;
        case LVM_GETITEMRECT: {
            auto* out = reinterpret_cast<RECT*>(lParam);
            QTreeWidgetItem* it = item(k);
            if (!out || !it) {
                *result = FALSE;
                return true;
            }
            // Rows are laid out in the viewport, below the header; clients count from the
            // control's own corner.
            const QRect r = visualItemRect(it).translated(viewport()->geometry().topLeft());
            *out = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            *result = TRUE;
            return true;
        }
        case LVM_ENSUREVISIBLE:
            if (QTreeWidgetItem* it = item(k))
                scrollToItem(it);
            *result = TRUE;
            return true;
        default:
            return false;
        }
    }

private:
    // A list view's client area lies inside its frame and beside the scroll bars its rows and
    // columns need, the header included, so that columns sized to it show no sideways bar.
    // The bars are worked out from the rows and columns rather than read off the widget,
    // which shows them only once its layout has run: a dialog sizes its columns before that.
    // It is counted from the widget's corner, as the rows' rectangles are (LVM_GETITEMRECT).
    QRect Client() const {
        const QRect inside = contentsRect();
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // The size hint is used because the header's real height is not settled until the layout
        // has run.
        const int header = isHeaderHidden() ? 0 : this->header()->sizeHint().height();
        const int rows = topLevelItemCount();
        // Rows share one height, so the first stands for all: a header of 20 and ten rows of 18
        // need 200.
        const int rowsHeight = header + (rows > 0 ? rows * sizeHintForRow(0) : 0);
        const int columnsWidth = this->header()->length();
        auto needed = [](Qt::ScrollBarPolicy policy, bool overflows) {
            return policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && overflows);
        };
        // With 200 by 100 inside the frame, bars of 16, rows needing 120 and columns 190, the
        // upright bar is needed; it leaves 184 for the columns, so the sideways bar is needed too,
        // and the client area is 184 by 84.
        bool vertical = needed(verticalScrollBarPolicy(), rowsHeight > inside.height());
        const bool horizontal =
            needed(horizontalScrollBarPolicy(), columnsWidth > inside.width() - (vertical ? extent : 0));
        // A sideways bar takes rows' room and may call for the upright one in turn.
        if (horizontal && !vertical)
            vertical = needed(verticalScrollBarPolicy(), rowsHeight > inside.height() - extent);
        // The lower bound of zero keeps a widget smaller than its bars from yielding a negative
        // size.
        return QRect(0, 0, std::max(0, inside.width() - (vertical ? extent : 0)),
                     std::max(0, inside.height() - (horizontal ? extent : 0)));
    }

    // Copies at most max - 1 units and always ends them with a zero; the returned length leaves
    // the zero out. "hello" into a buffer of 4 gives "hel" and 3. A null or empty buffer is left
    // alone and gives 0.
    static int CopyText(const QString& text, char16_t* out, int max) {
        if (!out || max <= 0)
            return 0;
        std::u16string t = U(text);
        std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(max - 1));
        std::copy(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n), out);
        out[n] = 0;
        return static_cast<int>(n);
    }
    // Selection and focus are independent bits: the current item is the focused one whether or not
    // it is selected. A row that does not exist has state 0.
    UINT State(int k) const {
        QTreeWidgetItem* it = k >= 0 && k < topLevelItemCount() ? topLevelItem(k) : nullptr;
        if (!it)
            return 0;
        return (it->isSelected() ? LVIS_SELECTED : 0) | (currentItem() == it ? LVIS_FOCUSED : 0);
    }
    // Only the bits set in mask are changed; state gives their new values.
    void SetState(int k, UINT state, UINT mask) {
        QTreeWidgetItem* it = k >= 0 && k < topLevelItemCount() ? topLevelItem(k) : nullptr;
        if (!it)
            return;
        if (mask & LVIS_SELECTED)
            it->setSelected(state & LVIS_SELECTED);
        // NoUpdate moves the focus without touching the selection, which was dealt with on its own
        // above. Taking the focus away matters only for the row that has it, and leaves the list
        // with no current item.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
        else if ((mask & LVIS_FOCUSED) && currentItem() == it)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // Keeps the snapshot in step with the program's change, so that it does not turn up in the
        // next report of a user's change.
        RememberStates();
    }
    void RememberStates() {
        m_states.assign(static_cast<std::size_t>(topLevelItemCount()), 0);
        for (int n = 0; n < topLevelItemCount(); ++n)
            m_states[static_cast<std::size_t>(n)] = State(n);
    }
    // LVN_ITEMCHANGED for every item whose selection or focus the user changed.
    void SelectionNotes() {
        if (m_quiet) {
            RememberStates();
            return;
        }
        // The old states are copied and the new ones stored before anything is sent, since a
        // handler may send messages back that rewrite m_states.
        std::vector<UINT> before = m_states;
        RememberStates();
        for (int n = 0; n < topLevelItemCount(); ++n) {
            // A row beyond the end of the old snapshot counts as having been neither selected nor
            // focused.
            UINT old = static_cast<std::size_t>(n) < before.size() ? before[static_cast<std::size_t>(n)] : 0;
            UINT now = m_states[static_cast<std::size_t>(n)];
            if (old == now)
                continue;
            // Moving selection and focus from row 2 to row 5 reports row 2 going from both bits to
            // 0 and row 5 from 0 to both, the lower row first within a pass.
            NMLISTVIEW nm;
            nm.iItem = n;
            nm.uChanged = LVIF_STATE;
            nm.uOldState = old;
            nm.uNewState = now;
            nm.lParam = static_cast<LPARAM>(topLevelItem(n)->data(0, kItemDataRole).toULongLong());
            link.Notify(nm.hdr, LVN_ITEMCHANGED);
        }
    }

    // Up while Handle runs; see SelectionNotes.
    bool m_quiet = false;
    // The LVIS_ bits of each row at the last snapshot, by row index.
    std::vector<UINT> m_states;
};

} // namespace

namespace winqt::controls {

// Ties the list view's window class name to a factory that builds the widget from the style bits
// and the parent.
void RegisterListViews() {
    Register(WC_LISTVIEWW,
             [](DWORD style, QWidget* parent) { return Made(new ListViewWidget(style, parent)); });
}

} // namespace winqt::controls
