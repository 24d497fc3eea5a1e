/*
 * Keeps a row of dialog controls and two small tool bars in step with a document's modeller, in
 * both directions. User input arrives through WindowProc, OnNotify and OnHScroll and is written to
 * the modeller; OnUpdateCmdUI runs Refresh, which reads the modeller back. The last count and the
 * last slider position are remembered, so that a refresh leaves an edit or a drag in progress
 * alone. LayoutStateOf packs run mode and idleness into one number, and Layout runs when that
 * number changes or the bar is resized. Layout does nothing until Create has made both tool bars.
 */
#include "app/bars/CbarModel.h"

#include "engine/acquisition/CjeModeller.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "framework/CaaDialog.h"
#include "platform/base/RichEdit.h"
#include "platform/base/WinCtrls.h"
#include "resources/resource.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The steps of the increments spin.
constexpr std::array<int, 29> kIncrementSteps = {10,   20,   30,   40,   50,   60,   70,   80,   90,   100,
                                                 200,  300,  400,  500,  600,  700,  800,  900,  1000, 1100,
                                                 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000};

// Slider positions are powers of two around the middle: position 5 is factor 1, and each step up
// doubles the factor while each step down halves it. The ends are therefore 1/32 and 32.
constexpr int kSpeedMin = 0;
constexpr int kSpeedMax = 10;
constexpr int kSpeedMiddle = 5;

bool Modelling(const CjeDoc& doc) {
    return IsModellingDocMode(doc.GetMode());
}

// A document without an active logger counts as idle, so the controls that wait for idleness stay
// usable.
bool LoggerIdle(const CjeDoc& doc) {
    const CjeLoggerPart* logger = doc.GetActiveLogger();
    return !logger || logger->GetState() == CjeLoggerState::Idle;
}

// Plain decimal digits without separators, the same form that ParseIncrements accepts back.
std::u16string IncrementsText(int value) {
    CxxTString text;
    text.Format(u"%u", static_cast<unsigned>(value));
    return text;
}

} // namespace

// --- the create bar and the model tool bar ---------------------------------------------------

UINT CbarCreate::GetDragCommand(UINT command) const {
    switch (command) {
    case ID_MODEL_NEW_VARIABLE:
        return ID_MODEL_DRAG_VARIABLE;
    case ID_MODEL_NEW_CONSTANT:
        return ID_MODEL_DRAG_CONSTANT;
    case ID_MODEL_NEW_TIME_VARIABLE:
        return ID_MODEL_DRAG_TIME_VARIABLE;
    case ID_MODEL_NEW_OBJECT:
        return ID_MODEL_DRAG_OBJECT;
    case ID_MODEL_NEW_RULE:
        return ID_MODEL_DRAG_RULE;
    case ID_MODEL_NEW_FORMULA:
        return ID_MODEL_DRAG_FORMULA;
    default:
        return 0;
    }
}

// SetButtons has to come first, because SetButtonInfo addresses a button by its index. The indexes
// here are valid only for this order of the two ids; later updates look the index up by command.
void CbarModelTool::SetButtonsFromView() {
    const UINT buttons[] = {ID_MODEL_ZOOM_TO_FIT, ID_MODEL_VALUES_OR_LABELS};
    HoldButtonLayout(true);
    SetButtons(buttons, 2);
    SetButtonInfo(0, ID_MODEL_ZOOM_TO_FIT, TBBS_BUTTON, m_zoomToFit ? kZoomToFitOn : kZoomToFitOff);
    SetButtonInfo(1, ID_MODEL_VALUES_OR_LABELS, TBBS_BUTTON, m_valuesShown ? kValuesShown : kLabelsShown);
    HoldButtonLayout(false);
}

void CbarModelTool::SetViewFlags(bool zoomToFit, bool valuesShown) {
    m_zoomToFit = zoomToFit;
    m_valuesShown = valuesShown;
}

void CbarModelTool::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    // The base update runs first, so that the loop below has the last word on the style of its two
    // buttons.
    CToolBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    // Both switches work whenever the frame shows a document, handled or not, and they are
    // pictures of a state, never pressed buttons.
    const bool enabled = pTarget && pTarget->GetActiveDocument();
    const struct {
        UINT id;
        int image;
    } wanted[] = {{ID_MODEL_ZOOM_TO_FIT, m_zoomToFit ? kZoomToFitOn : kZoomToFitOff},
                  {ID_MODEL_VALUES_OR_LABELS, m_valuesShown ? kValuesShown : kLabelsShown}};
    for (const auto& w : wanted) {
        const int index = CommandToIndex(w.id);
        if (index < 0)
            continue;
        UINT id = 0;
        UINT style = 0;
        int image = -1;
        GetButtonInfo(index, id, style, image);
        // Only the disabled and checked bits are replaced, and other bits, such as a press in
        // progress, carry over. A button that is disabled and checked comes out with both bits
        // cleared once the frame has a document.
        const UINT newStyle = (style & ~(TBBS_DISABLED | TBBS_CHECKED)) | (enabled ? 0 : TBBS_DISABLED);
        if (newStyle != style || image != w.image)
            SetButtonInfo(index, id, newStyle, w.image);
    }
}

// --- the run bar -------------------------------------------------------------------------------

CbarModel::CbarModel() = default;

CbarModel::~CbarModel() = default;

// The caller owns the bar and sees it through the CcfModelRunBar interface alone.
std::unique_ptr<CcfModelRunBar> CbarModel::Make() {
    return std::make_unique<CbarModel>();
}

// Builds from the outside in: the dialog bar, the controls of its template, then the tool bars as
// its children. When the bar or one of the tool bars can't be made the result is FALSE and
// m_barsMade stays false, so Layout keeps out.
BOOL CbarModel::Create(CWnd* frame) {
    if (!CbarPanel::Create(frame, IDD_MODEL_RUN_BAR,
                           WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_FLYBY | CBRS_TOOLTIPS, kBarId))
        return FALSE;
    m_mode.SubclassDlgItem(IDC_MODEL_MODE, this);
    CaaDialog::FillComboFromText(this, IDC_MODEL_MODE, IDC_MODEL_MODE_NAMES);
    m_speed.SubclassDlgItem(IDC_MODEL_SPEED, this);
    m_speed.SetRange(kSpeedMin, kSpeedMax);
    m_increments.SubclassDlgItem(IDC_MODEL_INCREMENTS, this);
    // The remembered count must match what the edit is about to show, because Refresh rewrites the
    // edit only on a difference. With no document set yet, IncrementsFromModeller gives 600, so
    // the Refresh at the end replaces this 100.
    m_lastIncrements = kDefaultIncrements;
    m_lastIncrementsText = IncrementsText(kDefaultIncrements);
    ShowIncrements(m_lastIncrements);
    // Both tool bars carry the frame's tool-bar id under this bar: they are known by these
    // members, never looked up by id. Their commands go to the frame.
    if (!m_createBar.CreateBar(this, AFX_IDW_TOOLBAR, IDR_MODEL_CREATE_BAR, IDB_MODEL_CREATE,
                               IDB_MODEL_CREATE_DISABLED) ||
        !m_modelToolBar.CreateBar(this, AFX_IDW_TOOLBAR, IDR_MODEL_TOOL_BAR, IDB_MODEL_TOOL,
                                  IDB_MODEL_TOOL_DISABLED))
        return FALSE;
    m_createBar.SetOwner(frame);
    m_modelToolBar.SetOwner(frame);
    m_modelToolBar.SetButtonsFromView();
    // Size messages can arrive while the windows are being made; until this flag is set Layout
    // ignores them.
    m_barsMade = true;
    // LayoutStateOf stays within 0 to 7, so 255 matches no state and the Refresh below is certain
    // to lay out.
    m_layoutState = 255;
    // Taken now, while the default size is still the template's: Layout later stores the height of
    // two rows in the same member.
    m_rowHeight = m_sizeDefault.cy;
    Refresh();
    return TRUE;
}

// The bar doesn't own the document but reads it on each refresh, so the pointer has to be set to
// null before the document goes away.
void CbarModel::SetDocument(CjeDoc* doc) {
    m_doc = doc;
    if (m_hWnd)
        Refresh();
}

// Null without a document and also when the document's modeller is of another class, so callers
// have to test the result.
CjeModeller* CbarModel::Modeller() const {
    return m_doc ? dynamic_cast<CjeModeller*>(&m_doc->GetModeller()) : nullptr;
}

// Layout takes the number apart again: the low two bits choose the last control in the row, and
// the 4 shows the create bar. An idle document in run mode 1 gives 4 + 3 = 7, the same run with a
// busy logger gives 3, and an idle document that isn't modelling gives 4.
int CbarModel::LayoutStateOf(CjeDoc* doc) {
    if (!doc)
        return 0;
    const int idle = LoggerIdle(*doc) ? 4 : 0;
    if (!Modelling(*doc))
        return idle;
    const auto* modeller = dynamic_cast<const CjeModeller*>(&doc->GetModeller());
    const int run = modeller ? modeller->m_runKind : 0;
    return idle + (run == 1 ? 3 : run != 0 ? 2 : 1);
}

// Only the sign of delta counts, so a fast spin still moves one entry at a time. From 100 a
// negative delta gives 200 and a positive one 90; from 150, which is not in the table, they give
// 200 and 100. Past either end the result is the end entry, so 2000 stays 2000 and 5 goes to 10.
int CbarModel::StepIncrements(int value, int delta) {
    if (delta < 0) {
        const auto larger = std::upper_bound(kIncrementSteps.begin(), kIncrementSteps.end(), value);
        return larger == kIncrementSteps.end() ? kIncrementSteps.back() : *larger;
    }
    if (delta > 0) {
        // lower_bound finds the first entry that is not smaller, so the one before it is the
        // largest strictly smaller entry. At the start of the table there is none before it, hence
        // the separate case.
        const auto notSmaller = std::lower_bound(kIncrementSteps.begin(), kIncrementSteps.end(), value);
        return notSmaller == kIncrementSteps.begin() ? kIncrementSteps.front() : *(notSmaller - 1);
    }
    return value;
}

int CbarModel::SpeedToPosition(double factor) {
    // The test is written as a negation so that NaN, for which each comparison fails, is caught
    // along with zero and negative factors.
    if (!(factor > 0) || factor == 1 || !std::isfinite(factor))
        return kSpeedMiddle;
    // Factor 4 gives 2 + 5 = 7 and 0.5 gives 4. Factor 3 has a logarithm of about 1.58, which
    // rounds to 2 and also gives 7; factor 100 would give 12 and is clamped to 10.
    const double position = std::round(std::log2(factor)) + kSpeedMiddle;
    return static_cast<int>(std::clamp(position, double{kSpeedMin}, double{kSpeedMax}));
}

// The inverse of SpeedToPosition for positions on the slider. A position so far off that the power
// overflows or vanishes gives 0, which OnSpeedReleased takes as no factor.
double CbarModel::PositionToSpeed(int position) {
    const double factor = std::pow(2.0, position - kSpeedMiddle);
    return std::isfinite(factor) && factor > 0 ? factor : 0;
}

bool CbarModel::ParseIncrements(const std::u16string& text, int& value) {
    // Seven characters are the length of the largest count allowed. The limit also keeps the sum
    // below at 9999999 or less, so it can't overflow an int. Leading zeros pass within that
    // length: 0050 reads as 50.
    if (text.empty() || text.size() > 7)
        return false;
    int number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    // Digits alone are not enough: 0 and 1000001 end here. The caller's value is written only
    // after this test, so a refused text leaves it unchanged.
    if (number < 1 || number > kMaxTypedIncrements)
        return false;
    value = number;
    return true;
}

int CbarModel::IncrementsFromModeller() const {
    const CjeModeller* modeller = Modeller();
    return modeller ? modeller->MaxRunItems() - 1 : kIncrementsWithoutDocument;
}

// Mirrors IncrementsFromModeller: a run of 100 increments has 101 items, its start included. A
// span that already fits is not set again.
void CbarModel::SetModellerIncrements(int increments) {
    CjeModeller* modeller = Modeller();
    if (modeller && modeller->MaxRunItems() != increments + 1)
        modeller->SetModelSpan(increments + 1);
}

void CbarModel::ShowIncrements(int value) {
    if (!m_increments.m_hWnd)
        return;
    const std::u16string text = IncrementsText(value);
    // Writing equal text would still move the caret, which would disturb the user when
    // OnIncrementsTyped shows the count just typed.
    if (m_increments.GetWindowText() == text)
        return;
    // An edit control sends EN_CHANGE from inside SetWindowText. The guard makes OnIncrementsTyped
    // ignore that echo, which would otherwise be handled as typing.
    m_guard = true;
    m_increments.SetWindowText(text);
    m_guard = false;
}

void CbarModel::OnIncrementsTyped() {
    if (m_guard || !m_increments.m_hWnd)
        return;
    const int current = IncrementsFromModeller();
    // The modeller's count may have changed since the last refresh. It is taken in first, so that
    // the typed number is compared with the count in force and not with a stale one.
    if (current != m_lastIncrements) {
        m_lastIncrements = current;
        m_lastIncrementsText = IncrementsText(current);
    }
    const std::u16string text = m_increments.GetWindowText();
    int typed = 0;
    // A count that is no whole number in range is refused: the model keeps its count (the
    // edit keeps the text until it loses the focus, so that the user can type on).
    if (!ParseIncrements(text, typed))
        return;
    if (typed == m_lastIncrements && text == m_lastIncrementsText)
        return;
    m_lastIncrements = typed;
    m_lastIncrementsText = text;
    SetModellerIncrements(typed);
    ShowIncrements(typed);
}

void CbarModel::OnIncrementsSpin(int delta) {
    // The step starts from the modeller's count and not from the edit's text, so an unfinished or
    // refused text has no influence on it.
    const int value = StepIncrements(IncrementsFromModeller(), delta);
    m_lastIncrements = value;
    m_lastIncrementsText = IncrementsText(value);
    SetModellerIncrements(value);
    ShowIncrements(value);
}

void CbarModel::OnSpeedReleased() {
    if (!m_speed.m_hWnd)
        return;
    const int position = m_speed.GetPos();
    const double factor = PositionToSpeed(position);
    if (factor <= 0)
        return;
    m_speedTaken = position;
    // Records the position as shown so that the next Refresh leaves the slider where the user let
    // go. Position 7 becomes factor 4, which SpeedToPosition turns back into 7.
    m_speedShown = position;
    if (CjeModeller* modeller = Modeller(); modeller && modeller->GetSpeed() != factor)
        modeller->SetSpeed(factor);
}

void CbarModel::OnModeChosen() {
    CjeModeller* modeller = Modeller();
    const int choice = m_mode.m_hWnd ? m_mode.GetCurSel() : -1;
    // The list index is used directly as the run kind, so the order of the names in the combo box
    // matters: the first entry is kind 0 and the second kind 1. No selection gives -1 and changes
    // nothing.
    if (modeller && (choice == 0 || choice == 1) && modeller->m_runKind != choice)
        modeller->m_runKind = choice;
}

void CbarModel::OnModeListOpening() {
    // Refresh leaves the selection alone while the list is open, so it is brought up to date here,
    // just as the list opens. A run kind other than 0 or 1 has no entry and clears the selection.
    const CjeModeller* modeller = Modeller();
    const int run = modeller ? modeller->m_runKind : 0;
    if (m_mode.m_hWnd)
        m_mode.SetCurSel(run == 0 || run == 1 ? run : -1);
}

// Settles the three groups of controls first and the layout last. The mode shows while modelling,
// the speed only in run kind 1, the count in each kind but 0; without a document all three are
// hidden.
void CbarModel::Refresh() {
    CjeDoc* doc = m_doc;
    const bool modelling = doc && Modelling(*doc);
    const bool idle = !doc || LoggerIdle(*doc);
    const CjeModeller* modeller = Modeller();
    const int run = modeller ? modeller->m_runKind : 0;

    ShowEnableItem(IDC_MODEL_MODE_LABEL, modelling, modelling && idle);
    ShowEnableItem(IDC_MODEL_MODE, modelling, modelling && idle);
    // An open list is skipped, because setting the selection would pull the highlight away from
    // the entry the user is about to choose.
    if (m_mode.m_hWnd && !m_mode.GetDroppedState()) {
        const int wanted = run == 0 || run == 1 ? run : -1;
        if (m_mode.GetCurSel() != wanted)
            m_mode.SetCurSel(wanted);
    }

    const bool running = modelling && run == 1;
    for (UINT id : {IDC_MODEL_SLOW, IDC_MODEL_SPEED, IDC_MODEL_FAST})
        ShowEnableItem(id, running, running);
    if (m_speed.m_hWnd && modeller) {
        const int position = SpeedToPosition(modeller->GetSpeed());
        // Compares with the position last given and not with the slider itself, so a thumb being
        // dragged is not pulled back on each update. The initial -1 is no slider position, which
        // makes the first pass set it.
        if (position != m_speedShown) {
            m_speedShown = position;
            m_speed.SetPos(position);
        }
    }

    const bool counted = modelling && run != 0;
    ShowEnableItem(IDC_MODEL_INCREMENTS_LABEL, counted, counted);
    ShowEnableItem(IDC_MODEL_INCREMENTS, counted, counted);
    ShowEnableItem(IDC_MODEL_INCREMENTS_SPIN, counted, counted && idle);
    if (m_increments.m_hWnd) {
        const bool readOnly = (m_increments.GetStyle() & ES_READONLY) != 0;
        // The edit should be read-only exactly when the logger is not idle, so equal flags mean
        // that it is in the wrong state. Unlike the spin it stays enabled, and its text can still
        // be selected during a run.
        if (readOnly == idle)
            m_increments.SetReadOnly(!idle);
        // Only a new count rewrites the edit: a text being typed stays until it makes one.
        if (const int value = IncrementsFromModeller(); value != m_lastIncrements) {
            m_lastIncrements = value;
            m_lastIncrementsText = IncrementsText(value);
            ShowIncrements(value);
        }
    }

    if (LayoutStateOf(doc) != m_layoutState)
        Layout();
}

void CbarModel::Layout() {
    if (!m_barsMade || !m_createBar.m_hWnd || !m_modelToolBar.m_hWnd)
        return;
    m_layoutState = LayoutStateOf(m_doc);
    CRect client;
    GetClientRect(&client);
    const int margin = GetItemRect(IDC_MODEL_MODE_LABEL).left;
    int right = client.left;
    // Finds the right edge of the last control shown in this state. State 0 shows none, so the
    // tool bars start from the left edge of the bar.
    switch (m_layoutState & 3) {
    case 1:
        right = GetItemRect(IDC_MODEL_MODE).right;
        break;
    case 2:
        right = GetItemRect(IDC_MODEL_INCREMENTS_SPIN).right;
        break;
    case 3:
        right = GetItemRect(IDC_MODEL_FAST).right;
        break;
    default:
        break;
    }
    const bool createShown = (m_layoutState & 4) != 0;
    const CSize created = m_createBar.CalcFixedLayout(FALSE, TRUE);
    const CSize tools = m_modelToolBar.CalcFixedLayout(FALSE, TRUE);
    ShowEnable(&m_createBar, createShown, true);
    ShowEnable(&m_modelToolBar, true, true);
    const int controlsRight = right + (createShown ? margin + created.cx : 0);
    // A window too narrow for the controls and both tool bars in one row gives the tool bars
    // a second row of their own, the create bar at the left and the model tool bar at the
    // right, rather than cutting the model tool bar off at the right edge. The bar is as high
    // as its rows and the tool bars need; the rows are placed from those heights, not from
    // the client area of the moment, which the frame's layout has yet to make follow.
    const bool rows = m_rowHeight > 0;
    const int toolsHigh = std::max(createShown ? created.cy : 0, tools.cy);
    // The rows are chosen as if the create bar showed, so that the view does not jump when a
    // run hides the create bar and when it ends.
    const bool twoRows = rows && right + margin + created.cx + margin + tools.cx + margin > client.right;
    // With a template height of 28 and tool bars 24 high, one row is 28 high; two rows are 28 and
    // 24 + 4, together 56. Tool bars 32 high would stretch a single row to 32. Without a known
    // template height the client area decides.
    const int firstRow = rows ? (twoRows ? m_rowHeight : std::max(m_rowHeight, toolsHigh)) : client.Height();
    const int rowTop = client.top + (twoRows ? firstRow : 0);
    const int rowHeight = twoRows ? toolsHigh + 4 : firstRow;
    auto place = [&](CbarBase& bar, const CSize& size, int left) {
        // Centres a tool bar in its row: 24 in a row of 28 starts 2 below the row's top. One
        // taller than the row starts at the top, so that its upper edge is not cut off.
        const int top = size.cy > rowHeight ? rowTop : rowTop + (rowHeight - size.cy) / 2;
        bar.MoveWindow(CRect(CPoint(left, top), size), TRUE);
    };
    if (twoRows) {
        place(m_createBar, created, client.left + margin);
        // The model tool bar keeps to the right edge, but the maximum stops it from sliding left
        // over the create bar when even this row is too narrow.
        place(m_modelToolBar, tools,
              std::max(client.right - margin - tools.cx,
                       createShown ? client.left + 2 * margin + created.cx : margin));
    } else {
        place(m_createBar, created, right + margin);
        place(m_modelToolBar, tools, std::max(client.right - margin - tools.cx, controlsRight + margin));
    }
    const int wanted = twoRows ? firstRow + rowHeight : firstRow;
    // The new height comes back here through the frame's layout; that pass keeps it.
    if (rows && wanted != m_sizeDefault.cy && !m_growing) {
        m_growing = true;
        // The size must be stored before RecalcLayout, which asks the bar for it. That call can
        // resize the bar and enter Layout again through OnSize; m_growing keeps the inner pass
        // from asking for yet another layout.
        SetDefaultSize(CSize(m_sizeDefault.cx, wanted));
        if (CFrameWnd* frame = GetDockingFrame())
            frame->RecalcLayout();
        m_growing = false;
    }
}

void CbarModel::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CbarPanel::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    Refresh();
}

bool CbarModel::OnControlCommand(UINT id, UINT code) {
    if (id == IDC_MODEL_INCREMENTS && code == EN_CHANGE) {
        OnIncrementsTyped();
        return true;
    }
    if (id == IDC_MODEL_INCREMENTS && code == EN_KILLFOCUS) {
        // A refused text gives way to the count the model kept.
        m_guard = true;
        m_increments.SetWindowText(m_lastIncrementsText);
        m_guard = false;
        return true;
    }
    if (id == IDC_MODEL_MODE && code == CBN_SELCHANGE) {
        OnModeChosen();
        return true;
    }
    if (id == IDC_MODEL_MODE && code == CBN_DROPDOWN) {
        OnModeListOpening();
        return true;
    }
    return false;
}

// A control notification carries the control's window handle in lParam, while menu and accelerator
// commands have 0 there and go straight to the base. The low word of wParam is the control's id,
// the high word the notification code.
LRESULT CbarModel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The bar's own controls are answered here; a dialog bar hands every other control
    // notification to its frame.
    if (message == WM_COMMAND && lParam && OnControlCommand(LOWORD(wParam), HIWORD(wParam)))
        return 0;
    return CbarPanel::WindowProc(message, wParam, lParam);
}

BOOL CbarModel::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_MODEL_INCREMENTS_SPIN && header->code == UDN_DELTAPOS) {
        const auto* step = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (step->iDelta != 0)
            OnIncrementsSpin(step->iDelta);
        // Zero lets the spin control go on with its own change. Its position is not read here;
        // only the sign of the step is used.
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CbarPanel::OnNotify(wParam, lParam, pResult);
}

void CbarModel::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // Sent when the user lets go of the thumb or key. The codes during a drag go to the base, so
    // the modeller gets one speed for the whole movement.
    if (nSBCode == TB_ENDTRACK) {
        OnSpeedReleased();
        return;
    }
    CbarPanel::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CbarModel::OnSize(UINT nType, int cx, int cy) {
    CbarPanel::OnSize(nType, cx, cy);
    Layout();
}
