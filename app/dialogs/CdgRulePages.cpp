/*
 * Builds a rule as formulas, one half to a page, with a cover window that stands in while one page
 * gives way to the next. The side given at construction picks the condition or the action of the
 * working rule, and clicks, keys and typed names edit that half directly. An edit is first put to
 * the eval's CanInsert questions, then reported to Changed, and shown through UpdateData(FALSE),
 * ExchangeData and Refresh. Leaving takes SaveAndValidate first; a switch then sets m_page, raises
 * the cover and ends with kRuleSwitch. The cover keeps the last page's rectangle, where
 * CdgRulePlacePage puts the next one.
 */
#include "app/dialogs/CdgRulePages.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgMapPages.h"
#include "app/dialogs/CdgRuleWizard.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeRule.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "resources/resource.h"
#include "views/common/FormulaStyle.h"

#include <exception>

namespace {

CxxTString RuleText(UINT id) {
    return CxxMessages().GetText(id);
}

bool IsShownChannel(CjeChannel* channel) {
    return channel && channel->m_shown;
}

bool IsModelVariable(const CjeSOB* object) {
    return object && IsVariableKind(object->GetKind());
}

// The comparison keys of the calculator table, which only the condition's pad has.
int ComparisonButton(int command) {
    // Other ids pass through unchanged, so whatever CdgKeypadButton made of a key still reaches
    // the switch in OnCommand.
    switch (command) {
    case ID_MAP_GREATER:
        return IDC_RULE_GREATER;
    case ID_MAP_LESS:
        return IDC_RULE_LESS;
    case ID_MAP_EQUAL:
        return IDC_RULE_EQUAL;
    default:
        return command;
    }
}

} // namespace

// The typed-name helper gets callbacks instead of data, so it sees the rows and the rules as they
// are at the moment of typing. It finds objects through ObjectOfRow, which gives null for a row
// the formula cannot take now, and inserts through PickObject like a click does.
CdgRuleFormula::CdgRuleFormula(CdgRuleWizard* editor, Side side)
    : CaaDialog(side == Side::Condition ? IDD_RULE_CONDITION : IDD_RULE_ACTION, nullptr), m_editor(editor),
      m_side(side),
      m_typed({this, IDC_MAP_DISPLAY_FORMULA, &m_objects, [this] { return ObjectRows(); }, CdgOwnObjectText,
               [this](int row) { return ObjectOfRow(row); }, [this](CjeSOB* object) { PickObject(object); },
               [this](int command) { PressDigit(CdgKeypadDigit(command)); }}) {}

// Looked up on each call and not stored, so the page follows the editor's working rule; null when
// there is none.
CjeEvalPtr* CdgRuleFormula::Holder() const {
    CjeRule* rule = m_editor->Working();
    if (!rule)
        return nullptr;
    return m_side == Side::Condition ? &rule->m_condition : &rule->m_action;
}

CjeEval* CdgRuleFormula::Eval() const {
    CjeEvalPtr* holder = Holder();
    return holder ? holder->GetEval() : nullptr;
}

// A missing rule, a missing eval and an exception all come out as false, and RunPage then answers
// kRuleCancel without opening a window. The edit state is reset here, before the first paint can
// show it.
bool CdgRuleFormula::BeginPage() {
    try {
        CjeEvalPtr* holder = Holder();
        if (!holder)
            return false;
        CjeEval* eval = holder->Attach(nullptr);
        if (!eval)
            return false;
        eval->ResetEditState();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

int CdgRuleFormula::RunPage() {
    if (!BeginPage())
        return kRuleCancel;
    return static_cast<int>(DoModal());
}

bool CdgRuleFormula::ValidatePage() {
    // A name typed to the end goes in before the half is judged; a wrong one keeps the page
    // open with its message.
    if (!m_typed.Resolve())
        return false;
    CjeEval* eval = Eval();
    // Asked only after the typed name is in, because that insertion can change the very formula
    // being compiled. A half without an eval gets the same message as one that does not compile.
    if (!eval || !eval->Recompile()) {
        CxxGlobal::ErrorBoxById(IDS_INVALID_FORMULA);
        return false;
    }
    // Built on the keypad, the half is no longer told by its sentence.
    if (eval->m_changed)
        Holder()->m_edited = false;
    return true;
}

bool CdgRuleFormula::SaveAndValidate() {
    if (UpdateData(TRUE) && ValidatePage())
        return true;
    // The page stays open after a refusal and is redrawn, as a typed name may already have gone
    // into the formula.
    UpdateData(FALSE);
    return false;
}

void CdgRuleFormula::Changed(bool edited) {
    // A refused insertion leaves the flag as it was: it neither marks the half nor takes back an
    // earlier mark.
    if (!edited)
        return;
    if (m_side == Side::Condition)
        m_editor->m_conditionChanged = true;
    else
        m_editor->m_actionChanged = true;
}

void CdgRuleFormula::SwitchSide() {
    if (!SaveAndValidate())
        return;
    // Turned only after validation, so a refused switch leaves the editor on this half. From the
    // condition the flag becomes false and m_page becomes kRulePageAction; this dialog keeps its
    // own m_side and simply ends.
    m_editor->m_conditionSide = !m_editor->m_conditionSide;
    m_editor->m_page = m_editor->m_conditionSide ? kRulePageCondition : kRulePageAction;
    CdgRuleLeavePage(*this, m_editor->m_cover);
    EndDialog(kRuleSwitch);
}

// The formula pages hide the tab strip, and a new document remembers the condition page, so
// without this button nothing would ever lead to the sentence.
void CdgRuleFormula::ToSentence() {
    if (!SaveAndValidate())
        return;
    // m_conditionSide is left alone, so the formula tab of the sentence page leads back to this
    // same half.
    m_editor->m_page = kRulePageDescription;
    CdgRuleLeavePage(*this, m_editor->m_cover);
    EndDialog(kRuleSwitch);
}

void CdgRuleFormula::OnOK() {
    if (SaveAndValidate())
        EndDialog(kRuleOk);
}

// --- the objects ---

std::vector<CdgMapRow> CdgRuleFormula::ObjectRows() const {
    return CdgModelObjectRows(m_editor->Sys());
}

// The object of a row, or null when the formula cannot take it at the moment. PickObject puts the
// same questions to the eval again, there by the object's kind instead of the row's group, so a
// change of the rules has to be made in both.
CjeSOB* CdgRuleFormula::ObjectOfRow(int row) const {
    const std::vector<CdgMapRow> rows = ObjectRows();
    CjeEval* eval = Eval();
    if (!eval || row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    const CdgMapRow& r = rows[static_cast<std::size_t>(row)];
    switch (r.group) {
    case 1:
    case 2:
        return eval->CanInsertChannel() ? r.object : nullptr;
    case 3:
        return CanPickChannels() ? r.object : nullptr;
    case 4:
        return eval->CanInsertConstant() ? r.object : nullptr;
    default:
        return nullptr;
    }
}

bool CdgRuleFormula::CanPickChannels() const {
    CjeEval* eval = Eval();
    // An action without a target needs a variable before anything else, so variables can be picked
    // whatever the still empty formula would allow.
    if (m_side == Side::Action && Holder() && !Holder()->GetTarget())
        return true;
    return eval && eval->CanInsertChannelRef();
}

void CdgRuleFormula::ClickRow(int row) {
    const std::vector<CdgMapRow> rows = ObjectRows();
    // The row is not checked against ObjectOfRow here; an object that does not fit is refused
    // inside PickObject.
    if (row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)].object)
        PickObject(rows[static_cast<std::size_t>(row)].object);
    if (m_objects.GetSafeHwnd())
        m_objects.SetFocus();
}

void CdgRuleFormula::PickObject(CjeSOB* object) {
    // A click in the list is the user's own choice: half a typed name gives way to it.
    m_typed.Forget();
    CjeEvalPtr* holder = Holder();
    CjeEval* eval = Eval();
    if (!object || !holder || !eval || !UpdateData(TRUE))
        return;
    // The first branch that fits takes the object. In a new action the first click on a variable
    // makes it the target, and a second click on the same variable goes on to the channel branch
    // and puts it into the formula. When no branch inserts anything, edited stays false and the
    // half is not marked as changed.
    bool edited = false;
    if (m_side == Side::Action && !holder->GetTarget() && IsModelVariable(object)) {
        // A new action's first variable is the one it sets.
        holder->SetTarget(object);
        edited = true;
    } else if (object->GetKind() == CjeSOBKind::Constant) {
        if (eval->CanInsertConstant())
            edited =
                eval->InsertConstant(object, eval->m_namesMode ? object->GetName() : object->GetSymbol());
    } else if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
        CjeSysNamer namer(m_editor->Sys());
        // Item and time channels go in by AddChannel, the others by InsertChannel, and each way
        // has its own question. Asking the wrong one would let in a channel where it cannot stand.
        if (IsItemOrTimeKind(channel->GetKind())) {
            if (eval->CanInsertChannel())
                edited = eval->AddChannel(channel, &namer);
        } else if (eval->CanInsertChannelRef()) {
            edited = eval->InsertChannel(channel, &namer);
        }
    }
    Changed(edited);
    UpdateData(FALSE);
}

// --- the keys ---

void CdgRuleFormula::PressDigit(const CxxTString& digit) {
    CjeEval* eval = Eval();
    // Asked before UpdateData, so a digit that does not fit leaves the page as it is.
    if (!eval || !eval->CanInsertDigits() || !UpdateData(TRUE))
        return;
    Changed(eval->InsertDigits(digit));
    UpdateData(FALSE);
}

// The answer tells whether the id belongs to the pad, not whether the formula changed: a known key
// that the eval refuses gives true and marks nothing. On false OnCommand hands the id to the base
// class.
bool CdgRuleFormula::PressKey(int id) {
    CjeEval* eval = Eval();
    CjeEvalPtr* holder = Holder();
    CjeRule* rule = m_editor->Working();
    if (!eval || !holder || !rule)
        return false;
    bool edited = false;
    const bool condition = m_side == Side::Condition;
    switch (id) {
    case IDC_MAP_KEY_DELETE:
        // An action without a formula lets go of its variable.
        edited = condition ? eval->DeleteLastToken() : holder->DeleteLast();
        break;
    case IDC_MAP_CLEAR:
        edited = condition ? eval->ClearTokens() : holder->ClearFormula();
        // Clearing the condition counts as an edit even when ClearTokens reports none; for the
        // action the answer of ClearFormula decides.
        if (condition)
            edited = true;
        break;
    default:
        // The keys of one side are tried before those both sides share. An id that only the
        // condition knows, such as a comparison typed on the keyboard, finds no case on the
        // action's page and goes to CdgPressFormulaKey.
        if (condition) {
            switch (id) {
            case IDC_RULE_GREATER:
                edited = eval->InsertComparison(kEvalGreater, RuleText(IDS_EVAL_GREATER));
                break;
            case IDC_RULE_LESS:
                edited = eval->InsertComparison(kEvalLess, RuleText(IDS_EVAL_LESS));
                break;
            case IDC_RULE_EQUAL:
                edited = eval->InsertEquals();
                break;
            case IDC_RULE_NOT_EQUAL:
                edited = eval->InsertComparison(kEvalNotEqual, RuleText(IDS_EVAL_NOT_EQUAL));
                break;
            case IDC_RULE_AND:
                edited = eval->InsertComparison(kEvalAnd, RuleText(IDS_EVAL_AND));
                break;
            case IDC_RULE_OR:
                edited = eval->InsertComparison(kEvalOr, RuleText(IDS_EVAL_OR));
                break;
            case IDC_RULE_MOD:
                edited = eval->InsertOperator(kEvalMod, RuleText(IDS_EVAL_MOD));
                break;
            case IDC_RULE_ABS:
                edited = eval->InsertFunction(kEvalAbs, RuleText(IDS_EVAL_ABS));
                break;
            case IDC_RULE_INT:
                edited = eval->InsertFunction(kEvalInt, RuleText(IDS_EVAL_INT));
                break;
            case IDC_RULE_BECOMES:
                // Even toggled back, the condition counts as edited.
                rule->m_becomes = !rule->m_becomes;
                // The switch belongs to the rule and not to the formula, so the eval does not
                // notice it. The flag is set by hand because ValidatePage reads it to decide
                // whether the half is still told by its sentence.
                eval->m_changed = true;
                edited = true;
                break;
            default:
                if (!CdgPressFormulaKey(*eval, id, edited))
                    return false;
                break;
            }
        } else if (id == IDC_RULE_RAND) {
            edited = eval->InsertFunction(kEvalRand, RuleText(IDS_EVAL_RAND));
        } else if (!CdgPressFormulaKey(*eval, id, edited)) {
            return false;
        }
        break;
    }
    Changed(edited);
    return true;
}

// --- the window ---

BOOL CdgRuleFormula::OnInitDialog() {
    m_objects.SubclassDlgItem(IDC_MAP_OBJECTS, this);
    CdgAddObjectColumns(m_objects);
    if (m_side == Side::Action)
        // The raised minus one is written out whatever the font: the inverse functions'
        // labels read alike everywhere.
        for (int id : {IDC_MAP_KEY_ASIN, IDC_MAP_KEY_ACOS, IDC_MAP_KEY_ATAN}) {
            CxxTString label;
            GetDlgItemText(this, id, label);
            const std::u16string text(label.c_str());
            // In a label "sin-1" the match is at 3: "sin" stays, the two raised characters replace
            // "-1", and whatever follows from position 5 is kept. A label without "-1" is left as
            // it is.
            const std::size_t at = text.find(u"-1");
            if (at != std::u16string::npos)
                SetDlgItemText(this, id,
                               CxxTString(text.substr(0, at) + u"\u207B\u00B9" + text.substr(at + 2)));
        }
    CaaDialog::OnInitDialog();
    CdgRulePlacePage(*this, m_editor->m_cover);
    return TRUE;
}

void CdgRuleFormula::OnMove(int x, int y) {
    CaaDialog::OnMove(x, y);
    if (m_editor->m_cover)
        m_editor->m_cover->FollowPage(*this);
}

void CdgRuleFormula::OnSize(UINT nType, int cx, int cy) {
    CaaDialog::OnSize(nType, cx, cy);
    if (m_editor->m_cover)
        m_editor->m_cover->FollowPage(*this);
}

// The rule's text has the condition on its first line and the action on the second, and the line
// break goes with the condition. For "if x > 1\r\ny = 2" the break is at 8, so the condition's
// page marks 0 to 10 and the action's page 10 to 15. A text without a break is marked whole.
void CdgRuleFormula::Highlight(int& start, int& end) const {
    const std::u16string text(m_editor->GetRuleText(1).c_str());
    const std::size_t lineBreak = text.find(u"\r\n");
    start = 0;
    end = static_cast<int>(text.size());
    if (lineBreak == std::u16string::npos)
        return;
    if (m_editor->m_conditionSide)
        end = static_cast<int>(lineBreak + 2);
    else
        start = static_cast<int>(lineBreak + 2);
}

void CdgRuleFormula::ExchangeData(DialogExchange& dx) {
    if (dx.Saving())
        return;
    Refresh();
}

void CdgRuleFormula::Refresh() {
    CjeRule* rule = m_editor->Working();
    CjeEval* eval = Eval();
    if (!rule || !eval)
        return;
    CdgSetTextIfChanged(this, IDC_MAP_SENTENCE, m_editor->GetRuleText(1));
    int start = 0;
    int end = 0;
    Highlight(start, end);
    // Sent after the text is set, since new text in an edit control resets its selection.
    SendDlgItemMessage(IDC_MAP_SENTENCE, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    if (m_objects.GetSafeHwnd()) {
        CdgFillObjectList(m_objects, ObjectRows(), CdgOwnObjectText);
        // The list is open as soon as one sort of object fits; a row of another sort is still
        // refused when it is picked.
        m_objects.EnableWindow(CanPickChannels() || eval->CanInsertConstant() || eval->CanInsertChannel());
    }
    const bool names = rule->IsNamesMode();
    CheckDlgButton(IDC_MAP_NAMES, names ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAP_SYMBOLS, names ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_RULE_SHOW_LINKS, rule->m_showLinks ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAP_DEGREES, m_editor->m_radians ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_MAP_RADIANS, m_editor->m_radians ? BST_CHECKED : BST_UNCHECKED);
    rule->ScanHash();
    EnableKeys();
    // The formula is drawn by OnPaint on the dialog itself, so an edit becomes visible only when
    // this area is invalidated. The background is not erased first.
    RECT area{};
    GetDlgItemRect(this, IDC_MAP_DISPLAY_FORMULA, &area);
    InvalidateRect(&area, FALSE);
}

// Uses the eval, the holder and the rule without checking them. Refresh calls it after testing the
// eval and the rule, and with a rule the holder cannot be null; another caller would have to make
// the same tests.
void CdgRuleFormula::EnableKeys() {
    CjeEval* eval = Eval();
    CjeEvalPtr* holder = Holder();
    CjeRule* rule = m_editor->Working();
    CjeSys* sys = m_editor->Sys();
    CdgEnableFormulaKeys(*this, *eval, sys && IsShownChannel(sys->GetTimeChannel()));
    // In an action the target alone is enough, because Delete then lets go of the variable.
    const bool filled = eval->HasTokens() || (m_side == Side::Action && holder->GetTarget());
    CdgEnableControl(this, IDC_MAP_KEY_DELETE, filled);
    CdgEnableControl(this, IDC_MAP_CLEAR, filled);
    if (m_side == Side::Action) {
        CdgEnableControl(this, IDC_RULE_RAND, eval->CanInsertOperand());
        return;
    }
    // All of these join two operands, so one question settles them; the equals sign has a question
    // of its own below.
    for (int id :
         {IDC_RULE_GREATER, IDC_RULE_LESS, IDC_RULE_NOT_EQUAL, IDC_RULE_AND, IDC_RULE_OR, IDC_RULE_MOD})
        CdgEnableControl(this, id, eval->CanInsertBinary());
    CdgEnableControl(this, IDC_RULE_EQUAL, eval->CanInsertEquals());
    for (int id : {IDC_RULE_ABS, IDC_RULE_INT})
        CdgEnableControl(this, id, eval->CanInsertOperand());
    CheckDlgButton(IDC_RULE_BECOMES, rule->m_becomes ? BST_CHECKED : BST_UNCHECKED);
}

void CdgRuleFormula::OnPaint() {
    // Made before the eval is tested: the paint DC validates the window's area, and without it
    // Windows would go on sending paint messages.
    CPaintDC dc(this);
    CjeEval* eval = Eval();
    if (!eval)
        return;
    const CdgFormulaSource formula(*eval, CdgOwnObjectText);
    // Only an action with a target has a left side, written as name or symbol like the formula.
    // The condition, and an action without a target, pass an empty text.
    CxxTString left;
    if (m_side == Side::Action)
        if (CjeEvalPtr* holder = Holder(); holder && holder->GetTarget())
            left = holder->GetTarget()->GetNameOrSymbol(eval->m_namesMode);
    CdgPaintFormulaDisplay(*this, dc, IDC_MAP_DISPLAY_FORMULA, left, formula, m_typed.Text());
}

BOOL CdgRuleFormula::OnCommand(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // The sentence and the other half validate the page, which takes the typed name first.
    if ((code == BN_CLICKED || code == 1) &&
        !m_typed.BeforeCommand(id, {IDC_RULE_LEFT, IDC_RULE_RIGHT, IDC_RULE_SENTENCE},
                               {IDC_MAP_CLEAR, IDC_MAP_NAMES, IDC_MAP_SYMBOLS}))
        return TRUE;
    // Keys of the calculator table (code 1) type what their button types.
    if (code == 1)
        id = ComparisonButton(CdgKeypadButton(id));
    else if (code != BN_CLICKED)
        return CaaDialog::OnCommand(wParam, lParam);
    // Key and button share the path from here on, since id now holds a button's id in both cases.
    if (const CxxTString digit = CdgKeypadDigit(id); !digit.empty()) {
        PressDigit(digit);
        return TRUE;
    }
    switch (id) {
    case IDC_RULE_LEFT:
    case IDC_RULE_RIGHT:
        SwitchSide();
        return TRUE;
    case IDC_RULE_SENTENCE:
        ToSentence();
        return TRUE;
    case IDC_MAP_NAMES:
    case IDC_MAP_SYMBOLS:
        if (UpdateData(TRUE)) {
            // Display and angle mode are set on the editor, so both halves of the rule follow the
            // change.
            m_editor->SetDisplayMode(id == IDC_MAP_NAMES);
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_MAP_DEGREES:
    case IDC_MAP_RADIANS:
        if (UpdateData(TRUE)) {
            m_editor->SetAngleMode(id == IDC_MAP_RADIANS);
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_RULE_SHOW_LINKS:
        if (UpdateData(TRUE)) {
            m_editor->Working()->m_showLinks = !m_editor->Working()->m_showLinks;
            UpdateData(FALSE);
        }
        return TRUE;
    // Taken as handled, so it neither edits the formula nor reaches the base class.
    case IDC_RULE_IF:
        return TRUE;
    default:
        break;
    }
    // OK and Cancel go past the pad to the base class, so that OnOK can validate. The redraw is
    // done here because PressKey, unlike PressDigit and PickObject, does not do it, and it runs
    // for unknown ids too.
    if (id != IDOK && id != IDCANCEL && UpdateData(TRUE)) {
        const bool known = PressKey(id);
        UpdateData(FALSE);
        if (known)
            return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

BOOL CdgRuleFormula::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_MAP_OBJECTS && header->code == NM_CLICK) {
        ClickRow(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}

BOOL CdgRuleFormula::PreTranslateMessage(MSG* pMsg) {
    if (pMsg) {
        // The answer has three meanings: below zero the message is not for the typed name and goes
        // on down, while 0 and above are final and returned as FALSE or TRUE. The name comes
        // before Enter and the pad, so a key it takes does not also press a button.
        const int typed = m_typed.PreTranslate(*pMsg);
        if (typed >= 0)
            return typed ? TRUE : FALSE;
        // Enter is the page's default button: a key of the pad clicked last keeps the focus,
        // and would be pressed again.
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
            const DWORD button = GetDefID();
            // The id is in the low word, and the high word holds DC_HASDEFID only when the dialog
            // has a default button; without one IDOK is sent.
            const int id = HIWORD(button) == DC_HASDEFID ? LOWORD(button) : IDOK;
            SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
            return TRUE;
        }
    }
    if (CdgTranslateKeypadKey(*this, m_keys, pMsg))
        return TRUE;
    return CaaDialog::PreTranslateMessage(pMsg);
}

// --- the cover ---

void CdgRulePlacePage(CWnd& page, CdgRuleTrans* cover) {
    RECT last{};
    // Only the position is taken over: each page keeps the size of its own template. The first
    // page finds no stored place, or no cover at all, and is centred.
    if (cover && cover->PageRect(last))
        page.SetWindowPos(nullptr, last.left, last.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        page.CenterWindow();
    // While the page is still hidden this does no more than copy its title; its rectangle follows
    // from OnMove and OnSize once it is visible.
    if (cover)
        cover->FollowPage(page);
}

void CdgRuleLeavePage(CWnd& page, CdgRuleTrans* cover) {
    if (!cover)
        return;
    // The order counts: FollowPage gives the cover the page's place but puts it behind the page,
    // and Raise then lifts it without moving it. Both need the page still open, so callers do this
    // before EndDialog.
    cover->FollowPage(page);
    cover->Raise();
}

CdgRuleTrans::CdgRuleTrans() : CaaDialog(IDD_RULE_COVER, nullptr) {}

bool CdgRuleTrans::Open() {
    if (!Create(IDD_RULE_COVER, nullptr))
        return false;
    // Nothing to show until a page has stood somewhere.
    ShowWindow(SW_HIDE);
    return true;
}

void CdgRuleTrans::Close() {
    // Without a window there is nothing to do, so closing after a failed Open is allowed.
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
}

void CdgRuleTrans::FollowPage(CWnd& page) {
    if (!m_hWnd || !page.m_hWnd)
        return;
    SetWindowText(page.GetWindowText().c_str());
    if (!page.IsWindowVisible())
        return;
    RECT r{};
    page.GetWindowRect(&r);
    // Passing the page as the window to insert after puts the cover directly behind it, and
    // SWP_NOACTIVATE leaves the focus where it is. Width and height are differences: a page from
    // 100 to 500 gives 400. This call also shows the cover, which Open left hidden.
    SetWindowPos(&page, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Set only after a visible page has been followed. Until then PageRect answers false and
    // leaves the caller's rectangle untouched, so the cover's own starting place is not mistaken
    // for a page's.
    m_placed = true;
}

void CdgRuleTrans::Raise() {
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the stacking order changes.
    if (m_hWnd)
        SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool CdgRuleTrans::PageRect(RECT& rect) const {
    if (!m_hWnd || !m_placed)
        return false;
    GetWindowRect(&rect);
    return true;
}
