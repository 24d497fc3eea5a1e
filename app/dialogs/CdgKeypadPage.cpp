/*
 * Supplies what formula pages with a keypad share: the object list, the keys, the formula display,
 * a read-only sentence box and names typed on the keyboard. A key of the accelerator table becomes
 * a button id through CdgKeypadButton, CdgPressFormulaKey applies it to the CjeEval, and
 * CdgEnableFormulaKeys then asks the same evaluator which buttons make sense next. CdgTypedName
 * gathers letters until they name an object of the list and passes that to the page's pick
 * callback. It reaches the page only through the callbacks and pointers in m_page, and m_typed
 * holds the unfinished name between keys.
 */
#include "app/dialogs/CdgKeypadPage.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeEval.h"
#include "framework/CaaDialog.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/system/Resources.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// The digit buttons in id order.
constexpr const char16_t* kButtonDigits[10] = {u"7", u"8", u"9", u"4", u"5", u"6", u"1", u"2", u"3", u"0"};

// The keys of the table that type what a button of the pad types.
struct KeyButton {
    int command;
    int button;
};
constexpr KeyButton kKeyButtons[] = {
    {ID_MAP_POINT, IDC_MAP_KEY_POINT}, {ID_MAP_MINUS, IDC_MAP_KEY_MINUS}, {ID_MAP_DELETE, IDC_MAP_KEY_DELETE},
    {ID_MAP_PLUS, IDC_MAP_KEY_PLUS},   {ID_MAP_TIMES, IDC_MAP_KEY_TIMES}, {ID_MAP_DIVIDE, IDC_MAP_KEY_DIVIDE},
    {ID_MAP_OPEN, IDC_MAP_KEY_OPEN},   {ID_MAP_CLOSE, IDC_MAP_KEY_CLOSE}, {ID_MAP_POWER, IDC_MAP_KEY_POWER},
};

// The functions of the pad: the key, the evaluator's code and the text it writes.
struct FunctionKey {
    int button;
    int code;
    UINT text;
};
constexpr FunctionKey kFunctionKeys[] = {
    {IDC_MAP_KEY_SQRT, kEvalSqrt, IDS_EVAL_SQRT}, {IDC_MAP_KEY_SIN, kEvalSin, IDS_EVAL_SIN},
    {IDC_MAP_KEY_COS, kEvalCos, IDS_EVAL_COS},    {IDC_MAP_KEY_TAN, kEvalTan, IDS_EVAL_TAN},
    {IDC_MAP_KEY_EXP, kEvalExp, IDS_EVAL_EXP},    {IDC_MAP_KEY_LOG, kEvalLog, IDS_EVAL_LOG},
    {IDC_MAP_KEY_ASIN, kEvalAsin, IDS_EVAL_ASIN}, {IDC_MAP_KEY_ACOS, kEvalAcos, IDS_EVAL_ACOS},
    {IDC_MAP_KEY_ATAN, kEvalAtan, IDS_EVAL_ATAN},
};

CxxTString KeyText(UINT id) {
    return CxxMessages().GetText(id);
}

bool KeypadChannelShown(CjeChannel* channel) {
    return channel && channel->m_shown;
}

} // namespace

// Measures in the list's own font, as the device context starts with another one, and puts the old
// font back before the context goes. The heading counts too: a heading of 30 and a widest text of
// 50 give a column of 62.
void CdgFitListColumn(CListCtrl& list, int column, const CxxTString& heading) {
    CClientDC dc(&list);
    CFont* old = dc.SelectObject(list.GetFont());
    int widest = dc.GetTextExtent(heading).cx;
    for (int row = 0; row < list.GetItemCount(); ++row)
        widest = std::max<int>(widest, dc.GetTextExtent(list.GetItemText(row, column)).cx);
    dc.SelectObject(old);
    list.SetColumnWidth(column, widest + 12);
}

// --- the list of objects ---

CxxTString CdgOwnObjectText(CjeSOB* object, bool name) {
    return object->GetNameOrSymbol(name);
}

// The second value tells the kinds apart: 1 and 2 for the item and time channels, 3 for values, 4
// for constants, 0 for an empty separator row without an object. A separator comes only between
// two filled parts. With the item channel shown, the time channel hidden, two values and one
// constant, the kinds are 1, 0, 3, 3, 0, 4.
std::vector<CdgMapRow> CdgModelObjectRows(CjeSys* sys) {
    std::vector<CdgMapRow> rows;
    if (!sys)
        return rows;
    if (KeypadChannelShown(sys->GetItemChannel()))
        rows.push_back({sys->GetItemChannel(), 1});
    if (KeypadChannelShown(sys->GetTimeChannel()))
        rows.push_back({sys->GetTimeChannel(), 2});
    CjeChannelList& values = sys->GetValues();
    if (!rows.empty() && values.Count() > 0)
        rows.push_back({nullptr, 0});
    for (int k = 0; k < values.Count(); ++k)
        rows.push_back({values.ChannelAt(k), 3});
    CjeSOBList& constants = sys->GetConstants();
    if (!rows.empty() && constants.Count() > 0)
        rows.push_back({nullptr, 0});
    for (int k = 0; k < constants.Count(); ++k)
        rows.push_back({constants.GetAt(k), 4});
    return rows;
}

void CdgAddObjectColumns(CListCtrl& list) {
    list.InsertColumn(0, KeyText(IDS_MAP_COLUMN_SYMBOL).c_str());
    list.InsertColumn(1, KeyText(IDS_MAP_COLUMN_NAME).c_str());
}

// Row k of the control must stay row k of the vector, since CdgTypedName uses the same index for
// both. Separators therefore get a blank row instead of being left out.
void CdgFillObjectList(CListCtrl& list, const std::vector<CdgMapRow>& rows, const CdgObjectText& text) {
    if (!list.GetSafeHwnd())
        return;
    const int wanted = static_cast<int>(rows.size());
    while (list.GetItemCount() < wanted)
        list.InsertItem(list.GetItemCount(), u"");
    while (list.GetItemCount() > wanted)
        list.DeleteItem(list.GetItemCount() - 1);
    for (int k = 0; k < wanted; ++k) {
        CjeSOB* object = rows[static_cast<std::size_t>(k)].object;
        // The text is a temporary that lives until the SetItemText call ends, which is why its
        // c_str may be passed on directly.
        list.SetItemText(k, 0, object ? text(object, false).c_str() : u"");
        list.SetItemText(k, 1, object ? text(object, true).c_str() : u"");
    }
    CdgFitListColumn(list, 0, KeyText(IDS_MAP_COLUMN_SYMBOL));
    CdgFitListColumn(list, 1, KeyText(IDS_MAP_COLUMN_NAME));
    RECT client{};
    list.GetClientRect(&client);
    // The name column takes the space left over but is not made narrower than its texts. A client
    // width of 300 and a symbol column of 60 leave 234.
    const int rest = client.right - client.left - list.GetColumnWidth(0) - 6;
    if (rest > list.GetColumnWidth(1))
        list.SetColumnWidth(1, rest);
}

// --- the keys ---

bool CdgTranslateKeypadKey(CWnd& page, HACCEL& keys, MSG* msg) {
    // Keys typed into a box belong to the box; elsewhere the page is a calculator.
    if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return false;
    CWnd* focus = CWnd::GetFocus();
    if (focus && focus->GetClassName() == u"Edit")
        return false;
    // The table is loaded at the first key that needs it and kept in the caller's handle. If
    // loading fails, the key counts as not translated and the next one tries again.
    if (!keys)
        keys = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_ACCEL_MAP_KEYS));
    return keys && TranslateAccelerator(page.GetSafeHwnd(), keys, msg);
}

// Relies on the ten button ids being consecutive in the order of kButtonDigits: the id four after
// IDC_MAP_KEY_7 gives "5". The keyboard's digit commands run from 0 upward instead. An id of
// neither kind gives an empty string, which tells the caller it is no digit.
CxxTString CdgKeypadDigit(int id) {
    if (id >= IDC_MAP_KEY_7 && id <= IDC_MAP_KEY_0)
        return kButtonDigits[id - IDC_MAP_KEY_7];
    if (id >= ID_MAP_DIGIT_0 && id <= ID_MAP_DIGIT_9)
        return CxxTString(1, static_cast<char16_t>(u'0' + (id - ID_MAP_DIGIT_0)));
    return CxxTString();
}

// An id without an entry comes back unchanged, so button ids may be passed through as well.
int CdgKeypadButton(int command) {
    for (const KeyButton& k : kKeyButtons)
        if (k.command == command)
            return k.button;
    return command;
}

// The result says whether the id is a formula key; edited says whether the evaluator took it, and
// is left untouched when the result is false. Digits and the delete key are not handled here, so
// the caller deals with them. Ids are the buttons' own, so a command from the accelerator table
// goes through CdgKeypadButton first.
bool CdgPressFormulaKey(CjeEval& eval, int id, bool& edited) {
    for (const FunctionKey& f : kFunctionKeys)
        if (f.button == id) {
            edited = eval.InsertFunction(f.code, KeyText(f.text));
            return true;
        }
    switch (id) {
    case IDC_MAP_KEY_OPEN:
        edited = eval.InsertOpenBracket();
        return true;
    case IDC_MAP_KEY_CLOSE:
        edited = eval.InsertCloseBracket();
        return true;
    case IDC_MAP_KEY_PLUS:
        edited = eval.InsertPlus();
        return true;
    case IDC_MAP_KEY_MINUS:
        edited = eval.InsertMinus();
        return true;
    case IDC_MAP_KEY_TIMES:
        edited = eval.InsertOperator(kEvalMultiply, KeyText(IDS_EVAL_TIMES));
        return true;
    case IDC_MAP_KEY_DIVIDE:
        edited = eval.InsertOperator(kEvalDivide, KeyText(IDS_EVAL_DIVIDE));
        return true;
    case IDC_MAP_KEY_POWER:
        edited = eval.InsertOperator(kEvalPower, KeyText(IDS_EVAL_POWER));
        return true;
    case IDC_MAP_KEY_SQUARED:
        edited = eval.InsertSquared();
        return true;
    case IDC_MAP_KEY_AREA:
        edited = eval.InsertArea();
        return true;
    case IDC_MAP_KEY_RATE:
        edited = eval.InsertRate();
        return true;
    case IDC_MAP_KEY_HASH:
        edited = eval.InsertHash();
        return true;
    case IDC_MAP_KEY_POINT:
        edited = eval.InsertDecimalPoint();
        return true;
    case IDC_MAP_CHANGE_HASH:
        // The formula then gives the change added to the previous value.
        eval.m_changeMode = !eval.m_changeMode;
        edited = true;
        return true;
    default:
        return false;
    }
}

// Meant to run after each change of the formula, because what may follow depends on what stands
// before the cursor in the evaluator.
void CdgEnableFormulaKeys(CWnd& page, const CjeEval& eval, bool timeShown) {
    const bool binary = eval.CanInsertBinary();
    const bool operand = eval.CanInsertOperand();
    for (int id : {IDC_MAP_KEY_SQUARED, IDC_MAP_KEY_TIMES, IDC_MAP_KEY_DIVIDE, IDC_MAP_KEY_POWER})
        CdgEnableControl(&page, id, binary);
    for (const FunctionKey& f : kFunctionKeys)
        CdgEnableControl(&page, f.button, operand);
    for (int id : {IDC_MAP_KEY_AREA, IDC_MAP_KEY_HASH})
        CdgEnableControl(&page, id, operand);
    // The rate key needs time to be available as well as a place for an operand.
    CdgEnableControl(&page, IDC_MAP_KEY_RATE, operand && timeShown);
    CdgEnableControl(&page, IDC_MAP_KEY_PLUS, eval.CanInsertSign());
    CdgEnableControl(&page, IDC_MAP_KEY_MINUS, eval.CanInsertSign());
    for (int id = IDC_MAP_KEY_7; id <= IDC_MAP_KEY_0; ++id)
        CdgEnableControl(&page, id, eval.CanInsertDigits());
    CdgEnableControl(&page, IDC_MAP_KEY_POINT, eval.CanInsertDecimalPoint());
    CdgEnableControl(&page, IDC_MAP_KEY_CLOSE, eval.CanInsertCloseBracket());
    CdgEnableControl(&page, IDC_MAP_KEY_OPEN, eval.CanInsertOpenBracket());
    CdgEnableControl(&page, IDC_MAP_CHANGE_HASH, true);
}

// --- the display ---

RECT CdgPlaceFormula(const RECT& measured, const RECT& area) {
    CRect r(measured);
    const int width = measured.right - measured.left;
    const int height = measured.bottom - measured.top;
    // A formula too wide for the area is moved so that its end stays visible and its start is cut
    // off: measured 0 to 260 in an area 0 to 200, it moves by -60. One that fits keeps its left
    // edge. A height of 20 in an area of 50 moves down by 15.
    if (width > area.right - area.left)
        r.OffsetRect(area.right - measured.right, 0);
    if (height < area.bottom - area.top)
        r.OffsetRect(0, (area.bottom - area.top - height) / 2);
    return r;
}

// Draws in two passes, since the place depends on the size: the first call only measures, the
// second paints at the rectangle CdgPlaceFormula gives.
void CdgPaintFormulaDisplay(CWnd& page, CDC& dc, int displayId, const CxxTString& left,
                            const FormulaEvaluator& formula, const CxxTString& typed) {
    RECT area{};
    CaaDialog::GetDlgItemRect(&page, displayId, &area);
    if (area.right <= area.left)
        return;
    dc.FillSolidRect(&area, GetSysColor(COLOR_WINDOW));
    dc.Draw3dRect(&area, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    area = CRect(area.left + 2, area.top + 2, area.right - 2, area.bottom - 2);
    // The clip, font, colours and background mode set from here on are undone together by
    // RestoreDC, so the caller's context comes back as it was.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&area);
    dc.SelectObject(page.GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    FormulaStyle style;
    RECT measured = area;
    style.DrawFormulaText(&dc, measured, false, left, &formula, nullptr);
    // What is being typed stands after the formula, a space apart, and counts for its width.
    const CxxTString shownTyped = typed.empty() ? CxxTString() : u" " + typed;
    const int typedWidth = shownTyped.empty() ? 0 : dc.GetTextExtent(shownTyped).cx;
    // The typed text is added for placing and taken off again for drawing. With an area of 200, a
    // formula of 190 and typed text of 30, the whole is 220 wide and moves by -20; the formula
    // then ends at 170 and the typed text fills 170 to 200.
    measured.right += typedWidth;
    RECT placed = CdgPlaceFormula(measured, area);
    placed.right -= typedWidth;
    style.DrawFormulaText(&dc, placed, true, left, &formula, nullptr);
    if (typedWidth > 0) {
        dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        const int height = dc.GetTextExtent(shownTyped).cy;
        dc.TextOut(placed.right, placed.top + (placed.bottom - placed.top - height) / 2, shownTyped);
    }
    dc.RestoreDC(saved);
}

const CxxEvalTokenV& CdgFormulaSource::GetTokens() const {
    return m_eval.GetTokens();
}

bool CdgFormulaSource::IsChangeFormula() const {
    return m_eval.m_changeMode;
}

void CdgFormulaSource::GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const {
    prefix = becomes = suffix = 0;
}

// A token may have no extra data, or extra data naming no object, and then gives an empty text. A
// first object takes precedence over the constant, and m_namesMode chooses between name and
// symbol.
CxxTString CdgFormulaSource::GetNameText(const CxxEvalToken& token, const CDocument*) const {
    const CjeEvalTokenExtra* extra = CjeEval::ExtraOf(token);
    CjeSOB* object = extra ? (extra->first ? static_cast<CjeSOB*>(extra->first) : extra->constant) : nullptr;
    return object ? m_text(object, m_eval.m_namesMode) : CxxTString();
}

// --- the sentence ---

void CdgSentenceEdit::SetHighlight(int first, int last) {
    m_first = first;
    m_last = last;
    RestoreHighlight();
}

// Sets the selection again from m_first and m_last, which hold the wanted highlight whatever the
// control did to its own. Before the window exists the two are just kept.
void CdgSentenceEdit::RestoreHighlight() {
    if (!m_hWnd)
        return;
    // Lets this one EM_SETSEL through; WindowProc throws away the message while the flag is off.
    m_selecting = true;
    SendMessage(EM_SETSEL, static_cast<WPARAM>(m_first), static_cast<LPARAM>(m_last));
    SendMessage(EM_SCROLLCARET, 0, 0);
    m_selecting = false;
    ++m_repainting;
    Invalidate(FALSE);
    // Paints before it returns, so m_repainting is above zero during this paint and back to its
    // old value afterwards. Being a counter, it also stands nested calls.
    UpdateWindow();
    --m_repainting;
}

LRESULT CdgSentenceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_SETSEL:
        // Only the page moves the selection: it shows the sentence's cursor.
        if (!m_selecting)
            return 0;
        break;
    case WM_SETCURSOR:
        return TRUE;
    // Swallowed so that the edit control neither drags out a selection of its own nor opens its
    // menu.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CONTEXTMENU:
        return 0;
    case WM_LBUTTONDOWN: {
        // The answer packs the line into the high word and the character index into the low word.
        // The click is only reported to CharClicked; the control does not see it and so does not
        // move its caret.
        const LRESULT at = SendMessage(EM_CHARFROMPOS, 0, lParam);
        CharClicked(HIWORD(static_cast<DWORD>(at)), LOWORD(static_cast<DWORD>(at)));
        return 0;
    }
    case WM_SETFOCUS: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        RestoreHighlight();
        // The sentence is only shown: the focus stays where the user had it.
        if (HWND before = reinterpret_cast<HWND>(wParam); before && ::IsWindow(before))
            ::SetFocus(before);
        return result;
    }
    // The base handler may change how the selection looks when the focus leaves, so the highlight
    // is set again after it.
    case WM_KILLFOCUS: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        RestoreHighlight();
        return result;
    }
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// --- symbols and names typed on the keyboard ---

namespace {

// From 0xC0 up all characters count as letters except 0xD7 and 0xF7, the multiplication and
// division signs. Digits are not letters here; Type admits them only after a first letter.
bool IsNameLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool IsDigitKey(WPARAM key) {
    return (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
}

// An empty start matches nothing, so without typed text no row is taken as found.
bool BeginsWith(const CxxTString& text, const CxxTString& start) {
    return !start.empty() && text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

void RefuseTyped(UINT message, const CxxTString& typed) {
    CxxGlobal::ErrorBoxById(message, typed);
}

} // namespace

// All symbols are tried before any name. If one object has the name "T" and another the symbol
// "T", typing "T" gives the second, wherever it stands in the list.
CjeSOB* CdgTypedName::ObjectNamed(const CxxTString& text) const {
    const std::vector<CdgMapRow> rows = m_page.rows();
    for (bool byName : {false, true})
        for (const CdgMapRow& row : rows)
            if (row.object && m_page.text(row.object, byName) == text)
                return row.object;
    return nullptr;
}

// Counts matching texts, not objects. For an object with symbol "F" and name "Force", typing "F"
// counts 2 and "Fo" counts 1; if both texts are equal they count once. Type relies on a count of 1
// to know that no longer text is possible.
int CdgTypedName::NamesStartingWith(const CxxTString& text) const {
    int count = 0;
    for (const CdgMapRow& row : m_page.rows())
        if (row.object) {
            const CxxTString symbol = m_page.text(row.object, false);
            const CxxTString name = m_page.text(row.object, true);
            count += BeginsWith(symbol, text);
            count += name != symbol && BeginsWith(name, text);
        }
    return count;
}

// Ends the typed name by picking its object. True means the caller may go on, also when nothing
// was typed; false means the user has been told of a refusal.
bool CdgTypedName::Resolve() {
    if (m_typed.empty())
        return true;
    const CxxTString typed = m_typed;
    // The typed text is cleared before the error box or the pick callback runs, so whatever they
    // trigger finds no name pending. The copy keeps the text for the message.
    Drop();
    CjeSOB* object = ObjectNamed(typed);
    if (!object) {
        RefuseTyped(IDS_MAP_TYPED_UNKNOWN, typed);
        return false;
    }
    // The object may be picked here only as its row of the list may be clicked.
    const std::vector<CdgMapRow> rows = m_page.rows();
    bool pickable = false;
    for (std::size_t row = 0; row < rows.size(); ++row)
        pickable =
            pickable || (rows[row].object == object && m_page.objectOfRow(static_cast<int>(row)) == object);
    if (!pickable) {
        RefuseTyped(IDS_MAP_TYPED_REFUSED, typed);
        return false;
    }
    m_page.pick(object);
    return true;
}

void CdgTypedName::Drop() {
    if (m_typed.empty())
        return;
    m_typed.clear();
    Show();
}

// The typed text is painted as part of the formula display, so that area is invalidated along with
// the list's selection.
void CdgTypedName::Show() {
    CWnd& page = *m_page.window;
    RECT area{};
    CaaDialog::GetDlgItemRect(&page, m_page.displayId, &area);
    page.InvalidateRect(&area, FALSE);
    CListCtrl* list = m_page.list;
    if (!list || !list->GetSafeHwnd())
        return;
    // The first object the typed text may name is shown selected in the list.
    const std::vector<CdgMapRow> rows = m_page.rows();
    int found = -1;
    for (std::size_t row = 0; found < 0 && !m_typed.empty() && row < rows.size(); ++row)
        if (rows[row].object && (BeginsWith(m_page.text(rows[row].object, false), m_typed) ||
                                 BeginsWith(m_page.text(rows[row].object, true), m_typed)))
            found = static_cast<int>(row);
    // Each row is set, not just the found one, so the previous selection goes away. With nothing
    // typed, found stays -1 and no row remains selected.
    for (int row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, row == found ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                           LVIS_SELECTED | LVIS_FOCUSED);
    if (found >= 0)
        list->EnsureVisible(found, FALSE);
}

// Returns true when the character has been dealt with, even if by a refusal. A digit cannot begin
// a name, so with nothing typed it returns false and stays a keypad digit.
bool CdgTypedName::Type(char16_t c) {
    const bool digit = c >= u'0' && c <= u'9';
    if (!IsNameLetter(c) && !(digit && !m_typed.empty()))
        return false;
    const CxxTString longer = m_typed + c;
    const int starting = NamesStartingWith(longer);
    if (starting > 0) {
        m_typed = longer;
        // Nothing else begins so: the symbol or name is complete.
        if (starting == 1 && ObjectNamed(m_typed))
            Resolve();
        else
            Show();
        return true;
    }
    if (m_typed.empty() || !ObjectNamed(m_typed)) {
        // Nothing in the list is called so, nor begins so.
        Drop();
        RefuseTyped(IDS_MAP_TYPED_UNKNOWN, longer);
        return true;
    }
    // The name typed before is complete, and the character begins what follows it.
    if (!Resolve())
        return true;
    // Resolve has emptied m_typed, so this inner call starts a new name and cannot get back here.
    // It takes any letter; only a digit returns false, so the subtraction below yields a digit
    // command from 0 to 9.
    if (Type(c))
        return true;
    m_page.digitKey(ID_MAP_DIGIT_0 + (c - u'0'));
    return true;
}

// Answers 1 when the key is used up, 0 when it must go on to produce its character, and -1 when
// the typed name has no interest in it.
int CdgTypedName::PreTranslate(const MSG& msg) {
    // Keys typed into a box belong to the box.
    CWnd* focus = CWnd::GetFocus();
    if (focus && focus->GetClassName() == u"Edit")
        return -1;
    if (msg.message == WM_CHAR && Type(static_cast<char16_t>(msg.wParam)))
        return 1;
    if (msg.message == WM_KEYDOWN && !m_typed.empty()) {
        if (msg.wParam == VK_BACK) {
            // Taking off the last character leaves an empty text, and Show then clears the
            // selection in the list.
            m_typed.pop_back();
            Show();
            return 1;
        }
        // While a name is being typed a digit goes on with it: the key is left to give its
        // character rather than be the keypad's digit.
        if (IsDigitKey(msg.wParam) && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0)
            return 0;
    }
    return -1;
}

// Called before a command acts; false means the command must not be carried out. IDOK and the ids
// in validating pass with the name still pending, while IDCANCEL and those in dropping discard it.
// For another key, such as plus after "a", the object goes into the formula first.
bool CdgTypedName::BeforeCommand(int id, std::initializer_list<int> validating,
                                 std::initializer_list<int> dropping) {
    if (m_typed.empty() || id == IDOK ||
        std::find(validating.begin(), validating.end(), id) != validating.end())
        return true;
    if (id == IDCANCEL || std::find(dropping.begin(), dropping.end(), id) != dropping.end()) {
        Drop();
        return true;
    }
    // Any other key ends the typed name, which goes in before the key acts; a name that is
    // refused takes the key with it.
    return Resolve();
}
