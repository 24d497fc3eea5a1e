/*
 * Runs the control panel of reading rows, cursor groups, cursor buttons and recording buttons.
 * Readings are pushed: the panel part writes Link's records, and a flush copies them to the rows
 * and groups. Button state is pulled instead, by RefreshFromPanel. The controls must be bound
 * before LayoutControls, which measures their present rectangles, and FitWindow then takes the
 * bar's size from the placed controls. Right clicks and the spin go back to the panel part, which
 * is looked up at each use because the document can change.
 */
#include "app/bars/CbarCtrl.h"

#include "engine/acquisition/CjeFrameBars.h"
#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjePanel.h"
#include "engine/document/parts/CjeDoc.h"
#include "framework/CaaSharedFont.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

#include <algorithm>
#include <iterator>
#include <cwctype>
#include <initializer_list>
#include <vector>

namespace {

// Commands the panel sends for a right click on the nudge buttons: the other way round.
constexpr UINT kNudgeLeftOtherWay = 33625;
constexpr UINT kNudgeRightOtherWay = 33626;
constexpr UINT kNudgeLeftCommand = 32776;
constexpr UINT kNudgeRightCommand = 32778;
constexpr int kMargin = 4;

// Both tables are indexed by row: BindControls and RowOfControl rely on the same position meaning
// the same row in each.
constexpr int kRowButtons[CbarCtrl::kRows] = {
    IDC_PANEL_ROW0_BUTTON, IDC_PANEL_ROW1_BUTTON, IDC_PANEL_ROW2_BUTTON, IDC_PANEL_ROW3_BUTTON,
    IDC_PANEL_ROW4_BUTTON, IDC_PANEL_ROW5_BUTTON, IDC_PANEL_ROW6_BUTTON, IDC_PANEL_ROW7_BUTTON};
constexpr int kRowValues[CbarCtrl::kRows] = {IDC_PANEL_ROW0_VALUE, IDC_PANEL_ROW1_VALUE, IDC_PANEL_ROW2_VALUE,
                                             IDC_PANEL_ROW3_VALUE, IDC_PANEL_ROW4_VALUE, IDC_PANEL_ROW5_VALUE,
                                             IDC_PANEL_ROW6_VALUE, IDC_PANEL_ROW7_VALUE};

// Controls kept for their ids: bound or not, never shown.
constexpr int kHiddenForGood[] = {IDC_PANEL_PAUSE,         IDC_PANEL_MOVE,         IDC_PANEL_HIDE,
                                  IDC_PANEL_SHOW,          IDC_PANEL_READY,        IDC_PANEL_READY_LABEL,
                                  IDC_PANEL_LOGGING_LABEL, IDC_PANEL_SIGNAL_LABEL, IDC_PANEL_SIGNAL_LAMP1,
                                  IDC_PANEL_SIGNAL_LAMP2,  IDC_PANEL_SIGNAL_BASE,  IDC_PANEL_SIGNAL_SENSE,
                                  IDC_PANEL_WELCOME,       IDC_PANEL_READY_LAMP,   IDC_PANEL_LOGGING_LAMP};

// The child's rectangle in the parent's client coordinates. A control without a window gives an
// empty one, so the layout counts it as having no size.
CRect RectIn(const CWnd& parent, const CWnd& child) {
    CRect rect(0, 0, 0, 0);
    if (!child.m_hWnd)
        return rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

// A control already in place is left alone, so laying out again does not repaint it.
void MoveIfChanged(const CWnd& parent, CWnd& child, const CRect& rect) {
    if (child.m_hWnd && RectIn(parent, child) != rect)
        child.MoveWindow(rect, TRUE);
}

// Tells words from plain numbers for ValueRight. An exponent counts as a letter too: "1.5e3"
// answers true, "-1.5" false.
bool HasLetter(const CxxTString& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c > 0x7F && std::iswalpha(c));
    });
}

CxxTString Zeros(int count) {
    return CxxTString(static_cast<std::size_t>(std::max(count, 0)), u'0');
}

// Joins the two, in spite of the name: the prompt, a line break, then the tip. An empty tip adds
// no line break.
void Split(const CxxTString& prompt, const CxxTString& tip, CxxTString& text) {
    text = prompt;
    if (!tip.empty()) {
        text += u"\n";
        text += tip;
    }
}

} // namespace

// --- the records the panel part writes -----------------------------------------------------------

// The panel part writes engine-side records and flushes them; these pass what changed on to
// the panel's own records, which compare again, so a pass that changes nothing sends nothing.
class CbarCtrl::Link : public cjebars::CbarCtrl {
public:
    // Runs while the bar is still being constructed, so it only takes the addresses of the bar's
    // rows and groups. These live as long as the bar, and the targets never need renewing.
    explicit Link(::CbarCtrl& bar) : m_bar(bar) {
        for (int row = 0; row < kRows; ++row)
            m_rows[static_cast<std::size_t>(row)].target = &bar.GetRow(row);
        m_y.target = &bar.GetYGroup();
        m_x.target = &bar.GetXGroup();
    }

    // The mask keeps the index within the eight rows by wrapping it: 9 answers row 1.
    cjebars::CbarCtrlSlot& GetSlot(int index) override { return m_rows[static_cast<std::size_t>(index & 7)]; }
    cjebars::CbarCtrlSlot& GetXSlot() override { return m_x; }
    cjebars::CbarCtrlSlot& GetYSlot() override { return m_y; }
    void FlushHeading() override {
        m_bar.GetHeader().m_data.SetHeadText(m_heading);
        m_bar.GetHeader().FlushUpdates();
    }
    void UpdateLabelWidth() override { m_bar.AlignDecimals(); }

protected:
    void OnItemText(int item) override {
        if (m_bar.m_hWnd)
            m_bar.SyncItemText(static_cast<UINT>(item), GetItemText(item).c_str());
    }
    void OnLamp(int lamp, bool on) override { m_bar.SetLampState(lamp, on ? 1 : 0); }

private:
    // The engine's "shown" is the row's highlight and its "enabled" the value's numeric mode.
    static void Copy(const cjebars::CbarCtrlSlot& from, CbarHTData& to) {
        to.SetFormat(from.m_decimals, from.m_heading1, from.m_heading2);
        to.Set(from.m_shown, from.m_enabled, static_cast<std::uint32_t>(from.m_colour), from.m_symbol,
               from.m_value);
    }
    struct Row : cjebars::CbarCtrlSlot {
        ::CbarCtrlSlot* target = nullptr;
        void OnFlush(bool, bool) override {
            Copy(*this, target->m_data);
            target->FlushUpdates();
        }
    };
    struct Reading : cjebars::CbarCtrlSlot {
        CbarPlinth* target = nullptr;
        void OnFlush(bool, bool) override {
            Copy(*this, target->m_data);
            target->FlushUpdates();
        }
    };

    ::CbarCtrl& m_bar;
    std::array<Row, kRows> m_rows;
    Reading m_y;
    Reading m_x;
};

// --- a reading row ---------------------------------------------------------------------------------

CaaSharedFont& CbarCtrlSlot::ButtonFont() {
    // One font for the buttons of all rows, created by the first Bind that finds it not yet made.
    static CaaSharedFont font;
    return font;
}

CaaSharedFont& CbarCtrlSlot::ValueFont() {
    static CaaSharedFont font;
    return font;
}

CaaSharedFont& CbarCtrlSlot::ValueBoldFont() {
    static CaaSharedFont font;
    return font;
}

// May be called again: fonts already made and controls already bound are left as they are. A null
// panel only clears the owner.
void CbarCtrlSlot::Bind(CbarPanel* panel, int buttonId, int textId) {
    SetOwner(panel);
    if (!panel)
        return;
    if (!ButtonFont().m_made)
        ButtonFont().CreateBoldFrom(panel);
    if (!ValueFont().m_made)
        ValueFont().CreateFrom(panel);
    if (!ValueBoldFont().m_made)
        ValueBoldFont().CreateBoldFrom(panel);
    if (!m_button.m_hWnd)
        ReplaceDlgItem(m_button, static_cast<UINT>(buttonId), panel, BS_OWNERDRAW);
    if (!m_text.m_hWnd)
        ReplaceDlgItem(m_text, static_cast<UINT>(textId), panel, BS_OWNERDRAW);
}

void CbarCtrlSlot::FlushUpdates() {
    CbarPanel::FlushSlot(m_data, m_button, m_text);
}

// The top right corner of the row's value field, in the owner's client coordinates, so that the
// menu opens beside the row.
POINT CbarCtrlSlot::GetMenuPoint() const {
    if (!m_pOwner || !m_text.m_hWnd)
        return POINT{0, 0};
    const CRect rect = RectIn(*m_pOwner, m_text);
    return POINT{rect.right, rect.top};
}

void CbarCtrlSlotButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item && m_pRow ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CbarPaletteScope palette(this, dc);
    if (palette.Changed())
        return;
    const CbarHTData& data = m_pRow->m_data;
    const RECT& r = item->rcItem;
    // An active row is filled with its own colour and has black text and edges; an inactive one
    // has the light face, white edges and grey text.
    const COLORREF back = data.active ? PlainColour(data.colour) : kPanelLightFace;
    const COLORREF edge = data.active ? kPanelBlack : kPanelWhite;
    CaaSharedFont& font = CbarCtrlSlot::ButtonFont();
    CFont* oldFont = font.m_valid ? dc->SelectObject(&font) : nullptr;
    const COLORREF oldBack = dc->SetBkColor(back);
    const COLORREF oldText = dc->SetTextColor(data.active ? kPanelBlack : kPanelShadow);
    const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
    // ETO_OPAQUE fills the whole button with the back colour along with the text, so the edge
    // lines have to be drawn after it.
    dc->ExtTextOut((r.left + r.right) / 2, r.top + 2, ETO_OPAQUE, &r, data.headText.c_str(),
                   static_cast<UINT>(data.headText.size()), nullptr);
    dc->FillSolidRect(r.left, r.top, 1, r.bottom - r.top, edge);
    dc->FillSolidRect(r.left, r.top, r.right - r.left, 1, edge);
    dc->FillSolidRect(r.left, r.bottom - 1, r.right - r.left, 1, kPanelShadow);
    // The device context belongs to whoever asked for the drawing, so each setting is put back.
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// Finds the right edge for a number so that the decimal points of the rows line up. A negative
// m_decimalOffset is the count of decimals this row lacks, as AlignDecimals left it. It becomes a
// pixel width at the first drawing, because only then is there a device context with the value
// font selected, and stays so until AlignDecimals runs again.
int CbarCtrlSlotText::ValueRight(CDC* dc, const RECT& field) {
    const CbarHTData& data = m_pRow->m_data;
    if (m_decimalOffset < 0 && dc) {
        const int missing = -m_decimalOffset;
        // A row without decimals also lacks the point. Lacking two, it measures "0.00" less "0",
        // which is the width of ".00"; a row with one decimal that lacks two measures "000" less
        // "0", the width of two digits.
        CxxTString wide = data.decimals <= 0 ? CxxTString(u"0.") + Zeros(missing) : Zeros(missing + 1);
        m_decimalOffset = dc->GetTextExtent(wide).cx - dc->GetTextExtent(u"0", 1).cx;
    }
    const int right = field.right - 1;
    const int width = dc ? dc->GetTextExtent(data.valueText).cx : 0;
    const int offset = std::max(m_decimalOffset, 0);
    // Words have no decimal point to line up, and a number too wide for the shifted place would
    // lose its front, so both go to the field's right edge.
    if (HasLetter(data.valueText) || offset + width > field.right - field.left - 1)
        return right;
    return right - offset;
}

// Shortens a text from the middle until measure says that it fits. "Voltage" with four letters
// kept becomes "Vo…ge", with three "Vo…e". If not even the dots fit, the result is empty.
CxxTString CbarCtrlSlotText::FitText(const CxxTString& text, int width,
                                     const std::function<int(const CxxTString&)>& measure) {
    if (measure(text) <= width)
        return text;
    const CxxTString dots = u"\u2026";
    // The test comes before the decrement, so kept runs from size - 1 down to 0, and the unsigned
    // counter wraps only after the last round.
    for (std::size_t kept = text.size(); kept-- > 0;) {
        const std::size_t head = (kept + 1) / 2;
        const std::size_t tail = kept / 2;
        CxxTString candidate = text.substr(0, head) + dots + text.substr(text.size() - tail);
        if (measure(candidate) <= width)
            return candidate;
    }
    return CxxTString();
}

void CbarCtrlSlotText::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item && m_pRow ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CbarPaletteScope palette(this, dc);
    if (palette.Changed())
        return;
    const CbarHTData& data = m_pRow->m_data;
    const RECT& r = item->rcItem;
    // The font is selected before ValueRight and FitText measure, since their widths hold only for
    // the font that draws the text.
    CaaSharedFont& font = data.numeric ? CbarCtrlSlot::ValueBoldFont() : CbarCtrlSlot::ValueFont();
    CFont* oldFont = font.m_valid ? dc->SelectObject(&font) : nullptr;
    const COLORREF oldBack = dc->SetBkColor(kPanelLightFace);
    const COLORREF oldText = dc->SetTextColor(data.active ? PlainColour(data.colour) : kPanelShadow);
    const UINT oldAlign = dc->SetTextAlign((data.numeric ? TA_RIGHT : TA_LEFT) | TA_TOP);
    const int x = data.numeric ? ValueRight(dc, r) : r.left + 1;
    // A name wider than the field loses its middle, not its end.
    const CxxTString shown = data.numeric
                                 ? data.valueText
                                 : FitText(data.valueText, static_cast<int>(r.right - x),
                                           [dc](const CxxTString& t) { return dc->GetTextExtent(t).cx; });
    dc->ExtTextOut(x, r.top + 2, ETO_OPAQUE, &r, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// --- the panel ---------------------------------------------------------------------------------------

CbarCtrl::CbarCtrl(CbarDocumentSite& site) : m_site(site), m_link(std::make_unique<Link>(*this)) {
    for (CbarCtrlSlot& row : m_rows)
        row.SetOwner(this);
    m_header.SetOwner(this);
    m_yGroup.SetOwner(this);
    m_xGroup.SetOwner(this);
}

// Defined here, where Link is a complete type, because the unique_ptr needs that to delete it.
CbarCtrl::~CbarCtrl() = default;

cjebars::CbarCtrl& CbarCtrl::PanelRecords() {
    return *m_link;
}

int CbarCtrl::RowOfControl(UINT id) {
    for (int row = 0; row < kRows; ++row)
        if (static_cast<UINT>(kRowButtons[row]) == id || static_cast<UINT>(kRowValues[row]) == id)
            return row;
    return -1;
}

// Null without a document, or when its panel part is of another class, so callers have to test the
// answer.
CjePanel* CbarCtrl::PanelPart() const {
    CjeDoc* doc = m_site.CurrentDocument();
    return doc ? dynamic_cast<CjePanel*>(&doc->GetPanel()) : nullptr;
}

BOOL CbarCtrl::Create(CWnd* pParentWnd) {
    const UINT style = WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER;
    if (!CbarPanel::Create(pParentWnd, IDD_CONTROL_PANEL, style, kBarId))
        return FALSE;
    // Recorded before the first refresh, so that the docking state alone does not make it lay out
    // and fit the bar before FitWindow does so below.
    m_floating = IsFloating() != FALSE;
    BindControls();
    RefreshFromPanel();
    FitWindow();
    StoreDefaultSize();
    ShowBar();
    return TRUE;
}

void CbarCtrl::BindControls() {
    for (int row = 0; row < kRows; ++row)
        GetRow(row).Bind(this, kRowButtons[row], kRowValues[row]);
    if (!m_spin.m_hWnd)
        m_spin.SubclassDlgItem(IDC_PANEL_SPIN, this);
    m_header.Bind(this, IDC_PANEL_ANALYSIS_HEAD, -1);
    m_yGroup.Bind(this, IDC_PANEL_Y_HEAD, IDC_PANEL_Y_TAIL);
    m_xGroup.Bind(this, IDC_PANEL_X_HEAD, IDC_PANEL_X_TAIL);

    m_nudgeLeft.SubclassAndLoad(this, IDC_PANEL_NUDGE_LEFT, IDB_PANEL_NUDGE_LEFT_UP,
                                IDB_PANEL_NUDGE_LEFT_DOWN, 0, 0);
    m_nudgeRight.SubclassAndLoad(this, IDC_PANEL_NUDGE_RIGHT, IDB_PANEL_NUDGE_RIGHT_UP,
                                 IDB_PANEL_NUDGE_RIGHT_DOWN, 0, 0);
    m_nudgeLeft.m_commandId = kNudgeLeftCommand;
    m_nudgeRight.m_commandId = kNudgeRightCommand;
    m_hideCursor.SubclassAndLoad(this, IDC_PANEL_HIDE_CURSOR, IDB_PANEL_HIDE_CURSOR_UP,
                                 IDB_PANEL_HIDE_CURSOR_DOWN, 0, 0);
    m_showCursor.SubclassAndLoad(this, IDC_PANEL_SHOW_CURSOR, IDB_PANEL_SHOW_CURSOR_UP,
                                 IDB_PANEL_SHOW_CURSOR_DOWN, 0, 0);
    // A button takes its picture's size only when the picture was loaded; otherwise it keeps the
    // size the dialog gave it.
    for (CwacBitmapButton* button :
         std::initializer_list<CwacBitmapButton*>{&m_nudgeLeft, &m_nudgeRight, &m_hideCursor, &m_showCursor})
        if (button->m_hWnd && button->m_bitmap.GetSafeHandle())
            button->SizeToContent();
    m_start.SubclassAndBuild(this, IDC_PANEL_START, IDB_PANEL_START);
    m_stop.SubclassAndBuild(this, IDC_PANEL_STOP, IDB_PANEL_STOP);
    m_test.SubclassAndBuild(this, IDC_PANEL_TEST, IDB_PANEL_TEST);
    m_store.SubclassAndBuild(this, IDC_PANEL_STORE, IDB_PANEL_STORE);
    for (CwacBitmapButton* button : {&m_start, &m_stop, &m_test, &m_store})
        if (button->m_hWnd && button->HasPicture())
            button->SizeToContent();
    // Remembers the full sizes after the buttons took their pictures' size. PlaceLoggingButtons
    // may narrow the buttons later, and measuring them then would make them shrink further with
    // each pass.
    for (std::size_t i = 0; i < m_loggingButtonSizes.size(); ++i)
        if (CwacBitmapButton* button = LoggingButton(static_cast<int>(i)); button->m_hWnd)
            m_loggingButtonSizes[i] = RectIn(*this, *button).Size();
    m_readyLamp.SubclassWithBitmaps(this, IDC_PANEL_READY_LAMP, IDB_PANEL_LAMP_OFF, IDB_PANEL_LAMP_ON);
    m_loggingLamp.SubclassWithBitmaps(this, IDC_PANEL_LOGGING_LAMP, IDB_PANEL_LAMP_OFF, IDB_PANEL_LAMP_ON);

    // Needs the controls above bound and sized, since it works from their rectangles. Hiding them
    // afterwards does not matter to it, as hidden windows keep their place and size.
    LayoutControls();

    ShowEnable(&m_hideCursor, false, true);
    for (int id : kHiddenForGood)
        ShowEnableItem(static_cast<UINT>(id), false, false);
    // The recording buttons show only while the document can use them.
    ShowEnable(&m_start, false, true);
    ShowEnable(&m_test, false, true);
    ShowEnable(&m_store, false, true);
    ShowEnable(&m_stop, false, false);
}

void CbarCtrl::LayoutControls() {
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int left = client.left + kMargin;

    // The rows first: the header's frame and the cursor row take their width from them.
    const CRect button0 = RectIn(*this, GetRow(0).m_button);
    // Row 0 sets the measure for the rest. With a left edge of 4, a button 30 wide and a value
    // field 60 wide, the field runs from 36 to 96 and the frame ends at 98.
    const CRect value0 = RectIn(*this, GetRow(0).m_text);
    const int buttonWidth = button0.Width();
    const int rowHeight = button0.Height();
    const int valueLeft = left + buttonWidth + 2;
    const int valueRight = valueLeft + value0.Width();
    const int frameRight = valueRight + 2;

    int cursorHeight = 0;
    for (CWnd* b : {static_cast<CWnd*>(&m_nudgeLeft), static_cast<CWnd*>(&m_hideCursor),
                    static_cast<CWnd*>(&m_showCursor), static_cast<CWnd*>(&m_nudgeRight)})
        cursorHeight = std::max<int>(cursorHeight, RectIn(*this, *b).Height());
    const int cursorTop = client.top + 1;
    const int headerTop = cursorTop + cursorHeight + 2;

    // The header's frame keeps its height and stretches across the rows.
    RECT band{left, headerTop, frameRight, headerTop};
    // The rows start at band.bottom and the cursor buttons align with the header's outer edge, so
    // the header has to be placed before either.
    m_header.PlaceBelow(band);
    const CRect headerOuter = m_header.HeadOuter();

    // Cursor row: three spots evenly spaced between the margin and the frame's right edge.
    const CRect leftNudge = RectIn(*this, m_nudgeLeft);
    const CRect rightNudge = RectIn(*this, m_nudgeRight);
    const CRect middle = RectIn(*this, m_hideCursor);
    MoveIfChanged(*this, m_nudgeLeft, CRect(CPoint(left, cursorTop), leftNudge.Size()));
    MoveIfChanged(*this, m_nudgeRight,
                  CRect(CPoint(headerOuter.right - rightNudge.Width(), cursorTop), rightNudge.Size()));
    // The middle of the gap between the two nudge buttons, less half the button. With the left
    // nudge ending at 24, the right one starting at 78 and a button 24 wide, it starts at 51 - 12
    // = 39.
    const int middleLeft =
        (left + leftNudge.Width() + headerOuter.right - rightNudge.Width()) / 2 - middle.Width() / 2;
    MoveIfChanged(*this, m_hideCursor, CRect(CPoint(middleLeft, cursorTop), middle.Size()));
    // The show and hide buttons share one spot, since RefreshFromPanel shows just one of them at a
    // time.
    MoveIfChanged(*this, m_showCursor,
                  CRect(CPoint(middleLeft, cursorTop), RectIn(*this, m_showCursor).Size()));

    int top = band.bottom;
    for (int row = 0; row < kRows; ++row) {
        CbarCtrlSlot& slot = GetRow(row);
        MoveIfChanged(*this, slot.m_button, CRect(left, top, left + buttonWidth, top + rowHeight));
        // The last value field is two pixels shorter, which leaves room for the frame that OnPaint
        // draws two pixels below it, level with the last button's end.
        const int bottom = top + rowHeight - (row == kRows - 1 ? 2 : 0);
        MoveIfChanged(*this, slot.m_text, CRect(valueLeft, top, valueRight, bottom));
        top += rowHeight;
    }

    // The X group goes below the Y group through the same rectangle, so their order matters; three
    // pixels separate them.
    RECT groups{left, top + 3, frameRight, top + 3};
    m_yGroup.PlaceBelow(groups);
    groups.bottom += 3;
    m_xGroup.PlaceBelow(groups);

    // The spin sits inside the right end of the header's frame.
    if (m_spin.m_hWnd) {
        const int spinWidth = RectIn(*this, m_spin).Width();
        MoveIfChanged(*this, m_spin,
                      CRect(headerOuter.right - 2 - spinWidth, headerOuter.top + 2, headerOuter.right - 2,
                            headerOuter.bottom - 2));
        // The header is told the spin's width because the spin covers that much of its right end.
        m_header.SetHeadInset(spinWidth);
    }

    // The recording buttons in one row under the cursor groups, then Quick help.
    int x = left;
    int rowBottom = groups.bottom;
    for (int i = 0; i < 4; ++i) {
        CwacBitmapButton* b = LoggingButton(i);
        if (!b->m_hWnd)
            continue;
        const CSize size = m_loggingButtonSizes[static_cast<std::size_t>(i)];
        // This pass places hidden buttons too, at full size. PlaceLoggingButtons takes the row's
        // top from the start button, so that one has to be moved even while it is hidden.
        MoveIfChanged(*this, *b, CRect(CPoint(x, groups.bottom + 3), size));
        x += size.cx + 2;
        // Hidden buttons count here as well, so Quick help stays where it is when recording
        // buttons come and go.
        rowBottom = std::max<int>(rowBottom, groups.bottom + 3 + size.cy);
    }
    PlaceLoggingButtons();
    if (CWnd* help = GetDlgItem(IDC_PANEL_QUICK_HELP)) {
        const CRect rect = RectIn(*this, *help);
        const int helpLeft = (left + headerOuter.right - rect.Width()) / 2;
        MoveIfChanged(*this, *help, CRect(CPoint(helpLeft, rowBottom + 3), rect.Size()));
    }
    Invalidate(TRUE);
}

// The index must be 0 to 3 and is not checked. The order is that of m_loggingButtonSizes.
CwacBitmapButton* CbarCtrl::LoggingButton(int index) {
    std::array<CwacBitmapButton*, 4> buttons{&m_start, &m_stop, &m_test, &m_store};
    return buttons[static_cast<std::size_t>(index)];
}

void CbarCtrl::PlaceLoggingButtons() {
    // The shown ones side by side from the left: a snapshot's store button stands beside its
    // stop button within the bar, not where the hidden start and test buttons would leave it.
    if (!m_hWnd || !m_start.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    int x = client.left + kMargin;
    const int top = RectIn(*this, m_start).top;
    std::vector<int> shown;
    int natural = 0;
    for (int i = 0; i < 4; ++i) {
        CwacBitmapButton* b = LoggingButton(i);
        // Looks at the button's own style, not IsWindowVisible, which would answer false for each
        // button while the panel itself is hidden.
        if (!b->m_hWnd || (b->GetStyle() & WS_VISIBLE) == 0)
            continue;
        shown.push_back(i);
        natural += m_loggingButtonSizes[static_cast<std::size_t>(i)].cx;
    }
    // The bar is as wide as its rows: buttons that would run past its edge share the row
    // instead, each narrowed alike, so that none is cut off.
    const int gaps = 2 * std::max(static_cast<int>(shown.size()) - 1, 0);
    const int room = client.right - kMargin - x - gaps;
    for (int i : shown) {
        const CSize size = m_loggingButtonSizes[static_cast<std::size_t>(i)];
        // The width is shared out in proportion and rounded down, so the row cannot outgrow the
        // room. Four buttons of 30 in a bar 98 wide have 98 - 4 - 4 - 6 = 84 pixels for their 120,
        // so each becomes 21 wide and the last ends at 94.
        const int width = natural > room && natural > 0 ? size.cx * room / natural : size.cx;
        MoveIfChanged(*this, *LoggingButton(i), CRect(CPoint(x, top), CSize(width, size.cy)));
        x += width + 2;
    }
}

void CbarCtrl::FitWindow() {
    if (!m_hWnd)
        return;
    const CRect tail = RectIn(*this, m_xGroup.Tail());
    CRect help = GetItemRect(IDC_PANEL_QUICK_HELP);
    // The tail's left edge serves as the margin on the far sides too: a tail from 4 to 98 gives a
    // width of 102, and a Quick help button ending at 300 gives a height of 304.
    const int width = tail.right + tail.left;
    const int height = help.bottom + tail.left;
    // Controls that are not there measure as empty, and the bar then keeps its size instead of
    // collapsing.
    if (width <= 0 || height <= 0)
        return;
    SetDefaultSize(CSize(width, height));
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Gives each row its decimals less the most any row has: rows with 3, 1 and 0 decimals get 0, -2
// and -3. ValueRight turns the negative counts into pixels when it next draws, so this has to run
// again whenever a row's decimals change.
void CbarCtrl::AlignDecimals() {
    int most = 0;
    for (const CbarCtrlSlot& row : m_rows)
        most = std::max(most, static_cast<int>(row.m_data.decimals));
    for (CbarCtrlSlot& row : m_rows)
        row.m_text.m_decimalOffset = row.m_data.decimals - most;
}

// A request of 1 lights the lamp, 0 puts it out, 2 switches it over and 3 leaves it alone. A lamp
// number other than kReadyLamp means the logging lamp.
void CbarCtrl::SetLampState(int lamp, int request) {
    int& state = lamp == kReadyLamp ? m_readyLampState : m_loggingLampState;
    if (request == 3)
        return;
    const int wanted = request == 2 ? (state ? 0 : 1) : request;
    if (wanted == state)
        return;
    state = wanted;
    CwacBitmapStatic& picture = lamp == kReadyLamp ? m_readyLamp : m_loggingLamp;
    picture.ShowBitmap(state == 1 ? 1 : 0);
}

// Compares the panel part's state with the last one applied and acts only on differences, so it
// can be called often. Without a panel part the state is all zeros.
void CbarCtrl::RefreshFromPanel() {
    if (!m_hWnd)
        return;
    std::array<std::uint8_t, 13> state{};
    if (CjePanel* panel = PanelPart())
        panel->GetButtonState(state);
    const bool floating = IsFloating() != FALSE;
    if (state[0] != m_state[0] || floating != m_floating) {
        // The order counts: fitting measures the new layout, the default size is stored from the
        // fitted bar, and the docking frame then arranges its bars around the result.
        LayoutControls();
        FitWindow();
        StoreDefaultSize();
        if (CFrameWnd* frame = GetDockingFrame())
            frame->RecalcLayout();
    }
    // m_stateApplied forces the first pass through. The state held at the start may equal the one
    // just read although no button has been set to match it.
    if (!m_stateApplied || state[10] != m_state[10]) {
        const bool cursors = state[10] != 0;
        ShowEnable(&m_showCursor, !cursors, !cursors);
        ShowEnable(&m_hideCursor, cursors, cursors);
    }
    m_state = state;
    m_floating = floating;
    m_stateApplied = true;
    RefreshLoggingButtons();
}

void CbarCtrl::RefreshLoggingButtons() {
    CjeDoc* doc = m_site.CurrentDocument();
    const CjeLoggerPart* logger = doc ? doc->GetActiveLogger() : nullptr;
    // Only a full CjeLogger can say whether stopping is possible; for any other logger, or none,
    // the cast is null and the stop button stays hidden.
    const auto* full = dynamic_cast<const CjeLogger*>(logger);
    const bool canStart = logger && logger->CanStart();
    const bool canTest = logger && logger->CanTest();
    const bool canStore = logger && logger->CanStep();
    const bool canStop = full && full->IsStopEnabled();
    // Whether a shown button is enabled is its command's update handler's to say: deciding it
    // here as well would have the two toggle it on every idle pass.
    auto show = [](CWnd& button, bool shown) {
        ShowEnable(&button, shown, button.IsWindowEnabled() != FALSE);
    };
    const auto shown = [](CWnd& button) { return button.m_hWnd && (button.GetStyle() & WS_VISIBLE) != 0; };
    // Visibility is noted before and after, so the buttons are packed anew only when the set of
    // shown ones has changed.
    const bool before[] = {shown(m_start), shown(m_test), shown(m_store), shown(m_stop)};
    show(m_start, canStart);
    show(m_test, canTest);
    show(m_store, canStore);
    show(m_stop, canStop);
    const bool after[] = {shown(m_start), shown(m_test), shown(m_store), shown(m_stop)};
    if (!std::equal(std::begin(before), std::end(before), std::begin(after)))
        PlaceLoggingButtons();
}

// Gives a control's prompt and tip as one text. The text is emptied first, so it is empty whenever
// the answer is false. Ids outside the list below, apart from the buttons and value fields of the
// rows, are refused without asking the panel part.
bool CbarCtrl::GetControlText(UINT id, CxxTString& text) const {
    text.clear();
    CjePanel* panel = PanelPart();
    if (!panel)
        return false;
    const bool asked = id == 21510 || id == 21511 || id == 32771 || id == 32772 || id == 32777 ||
                       RowOfControl(id) >= 0 || id == 32799 || id == 32800 || id == 32818 || id == 32869 ||
                       id == 32870;
    CxxTString prompt;
    CxxTString tip;
    if (!asked || !panel->GetButtonTexts(static_cast<int>(id), prompt, tip))
        return false;
    Split(prompt, tip, text);
    return true;
}

void CbarCtrl::ShowSlotMenu(int row) {
    CjePanel* panel = PanelPart();
    if (!panel || row < 0 || row >= kRows)
        return;
    m_menu.Create();
    m_menu.SetPosition(this, GetRow(row).GetMenuPoint());
    panel->OnSlotMenu(&m_menu, row);
    // The panel part fills the menu for the row; if it added nothing, no menu opens.
    if (m_menu.GetMenuItemCount() > 0) {
        m_menu.m_pOwner = AfxGetMainWnd();
        m_menu.Track();
    }
}

void CbarCtrl::OnContextMenu(CWnd* pWnd, CPoint pos) {
    CjePanel* panel = PanelPart();
    // A disabled control gets no mouse input, so its right click arrives with the panel as the
    // window. The control is then found from the screen position.
    CWnd* control = pWnd && pWnd != this ? pWnd : ChildAtScreenPoint(this, pos);
    if (!panel || !control) {
        CbarPanel::OnContextMenu(pWnd, pos);
        return;
    }
    const UINT id = static_cast<UINT>(control->GetDlgCtrlID());
    CWnd* main = AfxGetMainWnd();
    switch (id) {
    case IDC_PANEL_NUDGE_LEFT:
        // Sent, not posted, so the command has been handled on return. The click counts as handled
        // even without a main window.
        if (main)
            main->SendMessage(WM_COMMAND, kNudgeLeftOtherWay, 0);
        return;
    case IDC_PANEL_NUDGE_RIGHT:
        if (main)
            main->SendMessage(WM_COMMAND, kNudgeRightOtherWay, 0);
        return;
    case IDC_PANEL_HIDE_CURSOR:
    case IDC_PANEL_Y_HEAD:
    case IDC_PANEL_SHOW_CURSOR:
        panel->ClearCursor();
        return;
    case IDC_PANEL_ANALYSIS_HEAD:
        panel->ShowCursorReadings();
        return;
    case IDC_PANEL_Y_TAIL:
        panel->OnYReadingButtonMenu();
        return;
    case IDC_PANEL_X_HEAD:
        panel->ToggleCursorFlag();
        return;
    case IDC_PANEL_X_TAIL:
        panel->OnMonitorButtonMenu();
        return;
    default:
        break;
    }
    // The button and the value field of a row open the same menu.
    if (const int row = RowOfControl(id); row >= 0) {
        ShowSlotMenu(row);
        return;
    }
    CbarPanel::OnContextMenu(pWnd, pos);
}

BOOL CbarCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_PANEL_SPIN && header->code == UDN_DELTAPOS) {
        // The notification ends here and does not reach the base class, so the spin is given its
        // own look at it first.
        m_spin.OnChildNotify(WM_NOTIFY, wParam, lParam, pResult);
        const auto* step = reinterpret_cast<const NMUPDOWN*>(lParam);
        // Only the direction counts: a step of -3 scrolls by -1, just as a step of -1 does.
        if (CjePanel* panel = PanelPart(); panel && step->iDelta != 0)
            panel->Scroll(step->iDelta < 0 ? -1 : 1);
        // Zero tells an up-down control that its change may go ahead.
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CbarPanel::OnNotify(wParam, lParam, pResult);
}

void CbarCtrl::OnPaint() {
    CPaintDC dc(this);
    // Declared after dc, so it is destroyed first, while the device context still exists.
    CbarPaletteScope palette(this, &dc);
    if (palette.Changed())
        return;
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const CRect first = RectIn(*this, GetRow(0).m_text);
    const CRect last = RectIn(*this, GetRow(kRows - 1).m_text);
    // One frame surrounds the whole column of value fields, two pixels outside it. It comes after
    // the background fill, which would cover it.
    if (!first.IsRectNull())
        DrawTailFrame(&dc, CRect(first.left - 2, first.top, first.right + 2, last.bottom + 2));
    m_header.PaintFrames(&dc);
    m_yGroup.PaintFrames(&dc);
    m_xGroup.PaintFrames(&dc);
}
