// Combo boxes and list boxes: their item lists, sorting, searching and owner-drawn items.
#include "platform/qt/ControlWidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

using namespace winqt;
using namespace winqt::controls;

namespace {

// Serves the platform's combo box and list box messages with QComboBox and QListWidget. Each
// widget's Handle answers the CB_ or LB_ messages, and the user's actions go back to the parent as
// commands through link. Both keep item data under kDataRole and share the search, the sorted
// insertion and the delegate for owner-drawn items, which asks the parent for heights here and for
// the drawing in its paint. Changes made by messages must not look like the user's: the combo box
// blocks its signals around them, and the list box raises m_quiet.
UINT MeasureItem(const ControlLink& link, UINT type, UINT itemId, ULONG_PTR data, UINT defaultHeight) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = type;
    mis.CtlID = link.Id();
    mis.itemID = itemId;
    mis.itemHeight = defaultHeight;
    mis.itemData = data;
    // The parent answers by overwriting itemHeight in the structure; with no parent the default
    // height stands.
    if (link.Parent())
        ::SendMessage(link.Parent(), WM_MEASUREITEM, link.Id(), reinterpret_cast<LPARAM>(&mis));
    return mis.itemHeight;
}

// ---- Item lists shared by combo and list boxes --------------------------------------------

constexpr int kDataRole = Qt::UserRole + 1;

// Case-blind search as the platform's lists search: a prefix, or the whole text.
int FindItem(const std::function<QString(int)>& textOf, int count, int startAfter, const QString& what,
             bool exact) {
    // An empty list has nothing to find, and the remainder below would divide by zero.
    if (count == 0)
        return -1;
    // The search starts after the given entry and wraps round, so that entry is tried last: with
    // five entries and 3 given, the order is 4, 0, 1, 2, 3. A value of -1, or one out of range,
    // starts at the top.
    int start = startAfter < 0 || startAfter >= count ? 0 : startAfter + 1;
    for (int n = 0; n < count; ++n) {
        int k = (start + n) % count;
        QString t = textOf(k);
        if (exact ? t.compare(what, Qt::CaseInsensitive) == 0 : t.startsWith(what, Qt::CaseInsensitive))
            return k;
    }
    return -1;
}

// Where a sorted list puts a new entry: after the entries that sort before or equal to it.
int SortedPlace(const std::function<QString(int)>& textOf, int count, const QString& text) {
    // Relies on the list being in order already, as it stops at the first entry that sorts after
    // the text. Adding "banana" to "apple", "Banana", "cherry" gives 2: case is ignored, and equal
    // entries keep the order they came in.
    int k = 0;
    while (k < count && textOf(k).compare(text, Qt::CaseInsensitive) <= 0)
        ++k;
    return k;
}

// Owner-drawn items of combo and list boxes, drawn by the parent through WM_DRAWITEM.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(const ControlLink* link, UINT type, bool variable, QObject* parent)
        : QStyledItemDelegate(parent), m_link(link), m_type(type), m_variable(variable) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The style's state bits are translated one by one into the ODS_ bits that the parent's
        // drawing code tests.
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        // Every paint asks for the entire item, so the parent never has to draw only a change of
        // focus or selection. An item without stored data passes 0.
        OwnerDraw(*painter, *m_link, m_type, static_cast<UINT>(index.row()), ODA_DRAWENTIRE, state,
                  option.rect, index.data(kDataRole).toULongLong());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The toolkit's own size supplies the width in either case, and the height offered to the
        // parent as the default.
        QSize base = QStyledItemDelegate::sizeHint(option, index);
        // With variable heights the parent is asked for each row, with that row's data, every time
        // the view wants a size.
        if (m_variable)
            return QSize(base.width(),
                         static_cast<int>(MeasureItem(*m_link, m_type, static_cast<UINT>(index.row()),
                                                      index.data(kDataRole).toULongLong(),
                                                      static_cast<UINT>(base.height()))));
        // With a fixed height the parent is asked once, for item 0 with no data, and the answer
        // serves all rows until SetFixedHeight replaces it.
        if (m_fixedHeight < 0)
            m_fixedHeight =
                static_cast<int>(MeasureItem(*m_link, m_type, 0, 0, static_cast<UINT>(base.height())));
        return QSize(base.width(), m_fixedHeight);
    }
    void SetFixedHeight(int h) { m_fixedHeight = h; }
    int FixedHeight() const { return m_fixedHeight; }

private:
    // Not owned: it points to the link of the control that is also this delegate's QObject parent.
    const ControlLink* m_link;
    UINT m_type;
    bool m_variable;
    // Negative until the height has been measured or set. It is mutable because sizeHint, which
    // fills it in, is const.
    mutable int m_fixedHeight = -1;
};

// ---- Combo boxes -----------------------------------------------------------------------------

class ComboWidget : public QComboBox, public ControlImpl {
public:
    ComboWidget(DWORD style, QWidget* parent) : QComboBox(parent), m_style(style) {
        // The kind is a number in the low two bits, not a pair of flags: CBS_DROPDOWNLIST is 3 and
        // so contains the bits of both CBS_SIMPLE and CBS_DROPDOWN. It has to be compared, not
        // tested bit by bit.
        DWORD kind = style & 3;
        setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
        // Otherwise the toolkit would add a typed text to the list when Enter is pressed; here
        // entries come only through messages.
        setInsertPolicy(QComboBox::NoInsert);
        setMaxVisibleItems(12);
        // A drop-down combo's template height is that of its open list; the closed box keeps
        // the height of one line.
        if (kind != CBS_SIMPLE && !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
            setMaximumHeight(sizeHint().height());
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            m_delegate = new OwnerDrawDelegate(&link, ODT_COMBOBOX, style & CBS_OWNERDRAWVARIABLE, this);
            setItemDelegate(m_delegate);
        }
        // The activated signal is raised by the user's choice and not by setCurrentIndex, so a
        // selection made by the program sends no command.
        connect(this, qOverload<int>(&QComboBox::activated), [this](int) {
            link.Command(CBN_SELCHANGE);
            link.Command(CBN_SELENDOK);
        });
        // While the list is open its selection follows the mouse and the keys; the list
        // repaints then, and asks its parent for its colours.
        connect(this, qOverload<int>(&QComboBox::highlighted), [this](int k) {
            if (m_dropped)
                MoveHighlight(k);
        });
        if (lineEdit()) {
            // textEdited reports typing only, unlike textChanged, so texts set by the program
            // raise neither command. The update command goes out before the change command.
            connect(lineEdit(), &QLineEdit::textEdited, [this] {
                link.Command(CBN_EDITUPDATE);
                link.Command(CBN_EDITCHANGE);
            });
        }
    }
    QString Text() const override { return currentText(); }
    // An editable box takes the text as it is. A plain drop-down can only select an entry equal to
    // it, ignoring case, and keeps its selection when there is none.
    void SetText(const QString& t) override {
        if (isEditable()) {
            setEditText(t);
            return;
        }
        int k = findText(t, Qt::MatchFixedString);
        if (k >= 0)
            setCurrentIndex(k);
    }
    QString ItemTextAt(int k) const { return itemText(k); }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto textOf = [this](int k) { return itemText(k); };
        // The string is read only for the messages whose lParam is one. For the others lParam may
        // be a number or a buffer to fill, and reading it as text would be wrong.
        const QString arg = message == CB_ADDSTRING || message == CB_INSERTSTRING ||
                                    message == CB_FINDSTRING || message == CB_FINDSTRINGEXACT ||
                                    message == CB_SELECTSTRING
                                ? ArgText(lParam)
                                : QString();
        switch (message) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            // Adding goes to the end, or to the sorted place with CBS_SORT. Inserting follows
            // wParam even in a sorted box, and -1 or an index past the end appends.
            int k = message == CB_ADDSTRING ? count() : static_cast<int>(wParam);
            if (message == CB_ADDSTRING && (m_style & CBS_SORT))
                k = SortedPlace(textOf, count(), arg);
            if (k < 0 || k > count())
                k = count();
            // Inserting can change the current index, so the signals are held back until the
            // selection has been put right.
            QSignalBlocker quiet(this);
            insertItem(k, arg);
            // Without strings, lParam was no text but the item's value, and it is stored as its
            // data.
            if (!HasStrings())
                setItemData(k, static_cast<qulonglong>(lParam), kDataRole);
            // The toolkit selects the first entry of an empty list; the platform selects nothing.
            if (count() == 1)
                setCurrentIndex(-1);
            *result = k;
            return true;
        }
        case CB_DELETESTRING: {
            int k = static_cast<int>(wParam);
            if (k < 0 || k >= count()) {
                *result = CB_ERR;
                return true;
            }
            QSignalBlocker quiet(this);
            // The result is the number of entries left, not an index.
            removeItem(k);
            *result = count();
            return true;
        }
        case CB_RESETCONTENT: {
            QSignalBlocker quiet(this);
            clear();
            *result = 0;
            return true;
        }
        case CB_GETCOUNT:
            *result = count();
            return true;
        case CB_GETCURSEL:
            // The open list's selection is the item it highlights.
            *result = m_dropped && m_highlight >= 0 ? m_highlight : currentIndex();
            return true;
        case CB_SETCURSEL: {
            int k = static_cast<int>(wParam);
            {
                // The blocker covers only the change of the closed box; it is gone before the open
                // list's highlight is moved below.
                QSignalBlocker quiet(this);
                setCurrentIndex(k >= 0 && k < count() ? k : -1);
                // Index -1 means no selection, and in an editable box it also removes the text
                // left in the edit field.
                if (k < 0 && isEditable())
                    setEditText(QString());
            }
            // While the list is open, CB_GETCURSEL answers with the highlight, so the highlight
            // has to follow the new selection or the two messages would disagree.
            if (m_dropped)
                MoveHighlight(k >= 0 && k < count() ? k : -1);
            *result = k >= 0 && k < count() ? k : CB_ERR;
            return true;
        }
        // The message carries no buffer size: the caller must provide room for the length from
        // CB_GETLBTEXTLEN plus the closing zero. A null buffer just returns the length.
        case CB_GETLBTEXT: {
            int k = static_cast<int>(wParam);
            if (k < 0 || k >= count()) {
                *result = CB_ERR;
                return true;
            }
            std::u16string t = U(itemText(k));
            if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
                std::copy(t.begin(), t.end(), out);
                out[t.size()] = 0;
            }
            *result = static_cast<LRESULT>(t.size());
            return true;
        }
        // Counts UTF-16 units without the closing zero, the same measure as CB_GETLBTEXT, so that
        // a buffer sized from it fits.
        case CB_GETLBTEXTLEN: {
            int k = static_cast<int>(wParam);
            *result = k < 0 || k >= count() ? CB_ERR : static_cast<LRESULT>(U(itemText(k)).size());
            return true;
        }
        // wParam is the entry to start after, -1 for the whole list. FindItem's -1 for no match is
        // the same value as CB_ERR.
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            *result = FindItem(textOf, count(), static_cast<int>(wParam), arg, message == CB_FINDSTRINGEXACT);
            return true;
        // Matches by prefix, as CB_FINDSTRING does, and leaves the selection alone when nothing
        // matches.
        case CB_SELECTSTRING: {
            int k = FindItem(textOf, count(), static_cast<int>(wParam), arg, false);
            if (k >= 0) {
                QSignalBlocker quiet(this);
                setCurrentIndex(k);
            }
            *result = k;
            return true;
        }
        case CB_GETITEMDATA: {
            int k = static_cast<int>(wParam);
            *result =
                k < 0 || k >= count() ? CB_ERR : static_cast<LRESULT>(itemData(k, kDataRole).toULongLong());
            return true;
        }
        case CB_SETITEMDATA: {
            int k = static_cast<int>(wParam);
            if (k < 0 || k >= count()) {
                *result = CB_ERR;
                return true;
            }
            setItemData(k, static_cast<qulonglong>(lParam), kDataRole);
            *result = 0;
            return true;
        }
        // Goes through the overrides below, so opening or closing by message sends the same
        // commands as the user doing it.
        case CB_SHOWDROPDOWN:
            if (wParam)
                showPopup();
            else
                hidePopup();
            *result = TRUE;
            return true;
        case CB_GETDROPPEDSTATE:
            *result = m_dropped;
            return true;
        // Replaces the height the parent gave when measured. A box that is not owner-drawn has no
        // delegate and ignores it.
        case CB_SETITEMHEIGHT:
            if (m_delegate)
                m_delegate->SetFixedHeight(static_cast<int>(lParam));
            *result = 0;
            return true;
        // Until a height has been measured or set, and in a box that is not owner-drawn, the
        // answer is a line of the font plus 2: a font height of 15 gives 17.
        case CB_GETITEMHEIGHT:
            *result = m_delegate && m_delegate->FixedHeight() > 0 ? m_delegate->FixedHeight()
                                                                  : fontMetrics().height() + 2;
            return true;
        // A limit of 0 means the largest length, not an empty field.
        case CB_LIMITTEXT:
            if (lineEdit())
                lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 0x7FFFFFFE);
            *result = TRUE;
            return true;
        case CB_GETEDITSEL: {
            // With nothing selected, both ends are the cursor's position. The result packs the
            // start into the low word and the end into the high word.
            int start = 0, end = 0;
            if (QLineEdit* e = lineEdit()) {
                start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
                end = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
            }
            WriteSelection(wParam, lParam, start, end);
            *result = MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
            return true;
        }
        case CB_SETEDITSEL:
            if (QLineEdit* e = lineEdit()) {
                // The halves are read as signed words so that 0xFFFF becomes -1. A start of -1
                // removes the selection, and an end of -1 reaches to the end of the text: in a
                // text of 10, start 2 and end -1 select 8 characters from 2. Positions past the
                // end are cut to the length.
                int start = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
                int end = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
                int len = static_cast<int>(e->text().size());
                if (start < 0)
                    e->deselect();
                else
                    e->setSelection(std::min(start, len),
                                    (end < 0 ? len : std::min(end, len)) - std::min(start, len));
                *result = TRUE;
            } else {
                *result = CB_ERR;
            }
            return true;
        case WM_CLEAR:
            if (QLineEdit* e = lineEdit())
                e->del();
            *result = 0;
            return true;
        default:
            return false;
        }
    }

    void showPopup() override {
        // A second call while the list is open must not announce the opening again.
        if (m_dropped)
            return;
        // The command goes out before the list appears, so a parent that fills the list only when
        // it is opened can do so here. The highlight is read afterwards because the filling may
        // change the current index.
        link.Command(CBN_DROPDOWN);
        m_dropped = true;
        m_highlight = currentIndex();
        QComboBox::showPopup();
    }
    void hidePopup() override {
        // The toolkit may ask to hide a list that is not open; only a real closing sends
        // CBN_CLOSEUP. The state is cleared before the base call, so a highlight signal during the
        // closing is not followed and CB_GETCURSEL is back to the current index.
        bool was = m_dropped;
        m_dropped = false;
        m_highlight = -1;
        QComboBox::hidePopup();
        if (was)
            link.Command(CBN_CLOSEUP);
    }

protected:
    // Only an owner-drawn box without CBS_HASSTRINGS lacks texts; for such a box, lParam must
    // never be read as a pointer to characters.
    bool HasStrings() const {
        return !(m_style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (m_style & CBS_HASSTRINGS);
    }
    // Owner-drawn lists without strings keep the value given as the item's data.
    QString ArgText(LPARAM lParam) const {
        return HasStrings() ? Q(reinterpret_cast<const char16_t*>(lParam)) : QString();
    }
    void paintEvent(QPaintEvent* e) override {
        // Without a delegate the toolkit paints everything, and an editable box shows its line
        // edit, so the parent draws only the closed box of a plain drop-down.
        if (!m_delegate || isEditable()) {
            QComboBox::paintEvent(e);
            return;
        }
        // The closed box shows the frame and arrow of the style and the parent's drawing of
        // the selected item inside.
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Emptied so that no style paints the item's text under the parent's drawing.
        option.currentText.clear();
        QPainter painter(this);
        style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
        QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // With nothing selected the index is -1 and reaches the parent as itemID 0xFFFFFFFF, with
        // data 0; its drawing code has to expect that.
        int k = currentIndex();
        // ODS_COMBOBOXEDIT tells the parent that it is drawing the closed box and not a row of the
        // list. The focused box is drawn as selected too.
        UINT state =
            ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        OwnerDraw(painter, link, ODT_COMBOBOX, static_cast<UINT>(k), ODA_DRAWENTIRE, state, field,
                  k >= 0 ? itemData(k, kDataRole).toULongLong() : 0);
    }
    void focusInEvent(QFocusEvent* e) override {
        QComboBox::focusInEvent(e);
        link.Command(CBN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QComboBox::focusOutEvent(e);
        link.Command(CBN_KILLFOCUS);
    }

private:
    void MoveHighlight(int k) {
        // Also ends the circle: moving the view's current row below can raise the highlighted
        // signal, which comes back here with the value just stored.
        if (k == m_highlight)
            return;
        m_highlight = k;
        // When the move came from the mouse or the keys the view is already on the row; only a
        // selection set by message has to be passed on to it.
        if (k >= 0 && view() && view()->currentIndex().row() != k)
            view()->setCurrentIndex(model()->index(k, modelColumn(), rootModelIndex()));
        // The list is part of the box here: the box stands for it in the colour message.
        if (HWND parent = link.Parent())
            ::SendMessage(parent, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(link.handle));
    }

    DWORD m_style;
    // Null unless the box is owner-drawn; as a QObject child it is destroyed with the box.
    OwnerDrawDelegate* m_delegate = nullptr;
    bool m_dropped = false;
    // The highlighted row of the open list, or -1 when the list is closed or nothing is
    // highlighted.
    int m_highlight = -1;
};

// ---- List boxes ------------------------------------------------------------------------------

class ListBoxWidget : public QListWidget, public ControlImpl {
public:
    ListBoxWidget(DWORD style, QWidget* parent) : QListWidget(parent), m_style(style) {
        // The styles are tried in this order, so when several are set LBS_NOSEL wins over
        // LBS_EXTENDEDSEL, and that over LBS_MULTIPLESEL.
        setSelectionMode((style & LBS_NOSEL)         ? QAbstractItemView::NoSelection
                         : (style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                         : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::SingleSelection);
        // Equal sizes let the view measure one item for all, which would be wrong where each row
        // has its own height.
        setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
        if (!(style & WS_BORDER))
            setFrameShape(QFrame::NoFrame);
        // A list created without the scroll style never shows that bar, even when its rows do not
        // fit.
        setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
            m_delegate = new OwnerDrawDelegate(&link, ODT_LISTBOX, style & LBS_OWNERDRAWVARIABLE, this);
            setItemDelegate(m_delegate);
        }
        // Unlike the combo box's activated signal, this one is raised by the program's changes
        // too, hence the test of m_quiet. The parent hears of it only with LBS_NOTIFY.
        connect(this, &QListWidget::itemSelectionChanged, [this] {
            if (!m_quiet && (m_style & LBS_NOTIFY))
                link.Command(LBN_SELCHANGE);
        });
        connect(this, &QListWidget::itemDoubleClicked, [this] {
            if (m_style & LBS_NOTIFY)
                link.Command(LBN_DBLCLK);
        });
    }
    // A list box does not display its window text; it is kept only to be read back.
    QString Text() const override { return m_text; }
    void SetText(const QString& t) override { m_text = t; }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // Uses the item without a test, so the index must be in range; FindItem and SortedPlace
        // keep to 0 up to count - 1.
        auto textOf = [this](int k) { return item(k)->text(); };
        auto valid = [this](int k) { return k >= 0 && k < count(); };
        // Covers the whole message, so that no selection change made below is sent on as
        // LBN_SELCHANGE.
        QuietScope quiet(m_quiet);
        // Several messages exist only for lists with multiple selection, or only for the others,
        // and answer LB_ERR for the wrong kind.
        const bool multi = selectionMode() == QAbstractItemView::MultiSelection ||
                           selectionMode() == QAbstractItemView::ExtendedSelection;
        switch (message) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            QString text = HasStrings() ? Q(reinterpret_cast<const char16_t*>(lParam)) : QString();
            int k = message == LB_ADDSTRING ? count() : static_cast<int>(wParam);
            // Only LB_ADDSTRING sorts. LB_INSERTSTRING keeps to the given place, and an index out
            // of range, -1 included, appends.
            if (message == LB_ADDSTRING && (m_style & LBS_SORT))
                k = SortedPlace(textOf, count(), text);
            if (k < 0 || k > count())
                k = count();
            auto* it = new QListWidgetItem(text);
            if (!HasStrings())
                it->setData(kDataRole, static_cast<qulonglong>(lParam));
            // The list owns the item from here on.
            insertItem(k, it);
            *result = k;
            return true;
        }
        case LB_DELETESTRING: {
            int k = static_cast<int>(wParam);
            if (!valid(k)) {
                *result = LB_ERR;
                return true;
            }
            // takeItem gives the ownership back, so the item has to be deleted here.
            delete takeItem(k);
            *result = count();
            return true;
        }
        case LB_RESETCONTENT:
            clear();
            *result = 0;
            return true;
        case LB_GETCOUNT:
            *result = count();
            return true;
        case LB_GETCURSEL:
            // With multiple selection the answer is the row that has the focus. Otherwise the
            // selection itself is asked, because a list can have a current row with nothing
            // selected.
            if (multi)
                *result = currentRow();
            else
                *result = selectedItems().isEmpty() ? LB_ERR : row(selectedItems().front());
            return true;
        case LB_SETCURSEL: {
            int k = static_cast<int>(wParam);
            if (multi) {
                *result = LB_ERR;
                return true;
            }
            // Done before the index is checked, so that -1 clears the selection; the result is
            // then LB_ERR although the message did its work.
            clearSelection();
            if (valid(k)) {
                setCurrentRow(k);
                item(k)->setSelected(true);
                scrollToItem(item(k));
            }
            *result = valid(k) ? k : LB_ERR;
            return true;
        }
        case LB_GETSEL: {
            int k = static_cast<int>(wParam);
            *result = valid(k) ? (item(k)->isSelected() ? 1 : 0) : LB_ERR;
            return true;
        }
        case LB_SETSEL: {
            // The arguments are the other way round from most messages here: the row is in lParam
            // and the new state in wParam. Row -1 means all rows.
            int k = static_cast<int>(lParam);
            if (!multi) {
                *result = LB_ERR;
                return true;
            }
            if (k == -1) {
                for (int n = 0; n < count(); ++n)
                    item(n)->setSelected(wParam != 0);
            } else if (valid(k)) {
                item(k)->setSelected(wParam != 0);
            } else {
                *result = LB_ERR;
                return true;
            }
            *result = 0;
            return true;
        }
        case LB_GETSELCOUNT:
            *result = multi ? static_cast<LRESULT>(selectedItems().size()) : LB_ERR;
            return true;
        case LB_GETSELITEMS: {
            if (!multi) {
                *result = LB_ERR;
                return true;
            }
            auto* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            // wParam is the room in the buffer, counted in entries. With rows 1, 4 and 6 selected
            // and room for 2, it receives 1 and 4 and the result is 2. A null buffer gives 0.
            for (int k = 0; k < count() && n < static_cast<int>(wParam); ++k)
                if (item(k)->isSelected() && out)
                    out[n++] = k;
            *result = n;
            return true;
        }
        // As with the combo box, no size is passed: the buffer must hold the length from
        // LB_GETTEXTLEN and a closing zero.
        case LB_GETTEXT: {
            int k = static_cast<int>(wParam);
            if (!valid(k)) {
                *result = LB_ERR;
                return true;
            }
            std::u16string t = U(item(k)->text());
            if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
                std::copy(t.begin(), t.end(), out);
                out[t.size()] = 0;
            }
            *result = static_cast<LRESULT>(t.size());
            return true;
        }
        case LB_GETTEXTLEN: {
            int k = static_cast<int>(wParam);
            *result = valid(k) ? static_cast<LRESULT>(U(item(k)->text()).size()) : LB_ERR;
            return true;
        }
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            *result = FindItem(textOf, count(), static_cast<int>(wParam),
                               Q(reinterpret_cast<const char16_t*>(lParam)), message == LB_FINDSTRINGEXACT);
            return true;
        case LB_SELECTSTRING: {
            int k = FindItem(textOf, count(), static_cast<int>(wParam),
                             Q(reinterpret_cast<const char16_t*>(lParam)), false);
            // In a list with multiple selection the match is reported but not selected.
            if (k >= 0 && !multi) {
                clearSelection();
                setCurrentRow(k);
                item(k)->setSelected(true);
            }
            *result = k;
            return true;
        }
        case LB_GETITEMDATA: {
            int k = static_cast<int>(wParam);
            *result = valid(k) ? static_cast<LRESULT>(item(k)->data(kDataRole).toULongLong()) : LB_ERR;
            return true;
        }
        // Any item can carry data; in a list without strings this replaces the value the item was
        // added with.
        case LB_SETITEMDATA: {
            int k = static_cast<int>(wParam);
            if (!valid(k)) {
                *result = LB_ERR;
                return true;
            }
            item(k)->setData(kDataRole, static_cast<qulonglong>(lParam));
            *result = 0;
            return true;
        }
        case LB_GETTOPINDEX: {
            // Looks up the item just inside the viewport's corner. An empty list has none there
            // and answers 0.
            QModelIndex top = indexAt(QPoint(1, 1));
            *result = top.isValid() ? top.row() : 0;
            return true;
        }
        case LB_SETTOPINDEX: {
            int k = static_cast<int>(wParam);
            if (valid(k))
                scrollToItem(item(k), QAbstractItemView::PositionAtTop);
            *result = valid(k) ? 0 : LB_ERR;
            return true;
        }
        case LB_GETITEMRECT: {
            int k = static_cast<int>(wParam);
            if (!valid(k)) {
                *result = LB_ERR;
                return true;
            }
            // Item rectangles count from the viewport, callers from the control's corner. The
            // platform's right and bottom lie one past the last pixel while QRect's are the last
            // pixel itself, hence the + 1 below: a row 80 wide at 0 has right() 79 and gives 80.
            QRect r = visualItemRect(item(k)).translated(viewport()->pos());
            if (auto* out = reinterpret_cast<RECT*>(lParam))
                *out = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            *result = 0;
            return true;
        }
        case LB_SETITEMHEIGHT:
            // The height is the low word of lParam. The view keeps the sizes it has worked out, so
            // it is made to lay the items out again.
            if (m_delegate)
                m_delegate->SetFixedHeight(static_cast<int>(LOWORD(static_cast<DWORD>(lParam))));
            doItemsLayout();
            *result = 0;
            return true;
        // Read from the first row as laid out; an empty list answers with a line of the font plus
        // 2.
        case LB_GETITEMHEIGHT:
            *result = count() > 0 ? visualItemRect(item(0)).height() : fontMetrics().height() + 2;
            return true;
        default:
            return false;
        }
    }

protected:
    // When this is false, the lParam of an added entry is its value and not a pointer to text.
    bool HasStrings() const {
        return !(m_style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (m_style & LBS_HASSTRINGS);
    }
    // The base class handles the focus first, so the parent's handler finds the list already
    // focused. Unlike the combo box, the list box sends this only with LBS_NOTIFY.
    void focusInEvent(QFocusEvent* e) override {
        QListWidget::focusInEvent(e);
        if (m_style & LBS_NOTIFY)
            link.Command(LBN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QListWidget::focusOutEvent(e);
        if (m_style & LBS_NOTIFY)
            link.Command(LBN_KILLFOCUS);
    }

private:
    DWORD m_style;
    QString m_text;
    // Up while Handle runs; only the selection signal tests it, since a double click always comes
    // from the user.
    bool m_quiet = false;
    // Null unless the list is owner-drawn; a child of the widget, destroyed with it.
    OwnerDrawDelegate* m_delegate = nullptr;
};

} // namespace

namespace winqt::controls {

// Ties the two window class names to factories that build the widget from the style bits and the
// parent.
void RegisterListControls() {
    Register(WC_COMBOBOXW, [](DWORD style, QWidget* parent) { return Made(new ComboWidget(style, parent)); });
    Register(WC_LISTBOXW,
             [](DWORD style, QWidget* parent) { return Made(new ListBoxWidget(style, parent)); });
}

} // namespace winqt::controls
