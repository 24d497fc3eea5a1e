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
    const int kind = object ? object->GetKind() : 0;
    return kind == 10 || kind == 21 || kind == 22;
}

// The keys that type the same as a button, by the calculator table's commands.
struct RuleKeyCommand {
    int command;
    int button;
};
constexpr RuleKeyCommand kRuleKeyCommands[] = {
    {ID_MAP_PLUS, IDC_MAP_KEY_PLUS},     {ID_MAP_MINUS, IDC_MAP_KEY_MINUS},
    {ID_MAP_TIMES, IDC_MAP_KEY_TIMES},   {ID_MAP_DIVIDE, IDC_MAP_KEY_DIVIDE},
    {ID_MAP_OPEN, IDC_MAP_KEY_OPEN},     {ID_MAP_CLOSE, IDC_MAP_KEY_CLOSE},
    {ID_MAP_POWER, IDC_MAP_KEY_POWER},   {ID_MAP_GREATER, IDC_RULE_GREATER},
    {ID_MAP_LESS, IDC_RULE_LESS},        {ID_MAP_EQUAL, IDC_RULE_EQUAL},
    {ID_MAP_DELETE, IDC_MAP_KEY_DELETE}, {ID_MAP_POINT, IDC_MAP_KEY_POINT},
};
// The digit buttons in id order.
constexpr const char16_t* kRuleDigits[10] = {u"7", u"8", u"9", u"4", u"5", u"6", u"1", u"2", u"3", u"0"};

// What the formula painter reads of the page's formula.
class RuleFormulaSource : public FormulaEvaluator {
public:
    explicit RuleFormulaSource(CjeEval& eval) : m_eval(eval) {}
    const CxxEvalTokenV& GetTokens() const override { return m_eval.GetTokens(); }
    bool IsChangeFormula() const override { return m_eval.m_changeMode; }
    void GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const override { prefix = becomes = suffix = 0; }
    CxxTString GetNameText(const CxxEvalToken& token, const CDocument*) const override {
        const CjeEvalTokenExtra* extra = CjeEval::ExtraOf(token);
        CjeSOB* object =
            extra ? (extra->first ? static_cast<CjeSOB*>(extra->first) : extra->constant) : nullptr;
        return object ? object->GetNameOrSymbol(m_eval.m_namesMode) : CxxTString();
    }

private:
    CjeEval& m_eval;
};

} // namespace

CdgRuleFormula::CdgRuleFormula(CdgRuleWizard* editor, Side side)
    : CaaDialog(side == Side::Condition ? IDD_RULE_CONDITION : IDD_RULE_ACTION, nullptr), m_editor(editor),
      m_side(side) {}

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
    CjeEval* eval = Eval();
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
    UpdateData(FALSE);
    return false;
}

void CdgRuleFormula::Changed(bool edited) {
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
    m_editor->m_conditionSide = !m_editor->m_conditionSide;
    m_editor->m_page = m_editor->m_conditionSide ? kRulePageCondition : kRulePageAction;
    CdgRuleLeavePage(*this, m_editor->m_cover);
    EndDialog(kRuleSwitch);
}

void CdgRuleFormula::OnOK() {
    if (SaveAndValidate())
        EndDialog(kRuleOk);
}

// --- the objects ---

std::vector<CjeSOB*> CdgRuleFormula::ObjectRows() const {
    std::vector<CjeSOB*> rows;
    CjeSys* sys = m_editor->Sys();
    if (!sys)
        return rows;
    if (IsShownChannel(sys->GetItemChannel()))
        rows.push_back(sys->GetItemChannel());
    if (IsShownChannel(sys->GetTimeChannel()))
        rows.push_back(sys->GetTimeChannel());
    CjeChannelList& values = sys->GetValues();
    if (!rows.empty() && values.Count() > 0)
        rows.push_back(nullptr);
    for (int k = 0; k < values.Count(); ++k)
        rows.push_back(values.ChannelAt(k));
    CjeSOBList& constants = sys->GetConstants();
    if (!rows.empty() && constants.Count() > 0)
        rows.push_back(nullptr);
    for (int k = 0; k < constants.Count(); ++k)
        rows.push_back(constants.GetAt(k));
    return rows;
}

bool CdgRuleFormula::CanPickChannels() const {
    CjeEval* eval = Eval();
    if (m_side == Side::Action && Holder() && !Holder()->GetTarget())
        return true;
    return eval && eval->CanInsertChannelRef();
}

void CdgRuleFormula::ClickRow(int row) {
    const std::vector<CjeSOB*> rows = ObjectRows();
    if (row >= 0 && row < static_cast<int>(rows.size()) && rows[row])
        PickObject(rows[row]);
    if (m_objects.GetSafeHwnd())
        m_objects.SetFocus();
}

void CdgRuleFormula::PickObject(CjeSOB* object) {
    CjeEvalPtr* holder = Holder();
    CjeEval* eval = Eval();
    if (!object || !holder || !eval || !UpdateData(TRUE))
        return;
    bool edited = false;
    if (m_side == Side::Action && !holder->GetTarget() && IsModelVariable(object)) {
        // A new action's first variable is the one it sets.
        holder->SetTarget(object);
        edited = true;
    } else if (object->GetKind() == 14) {
        if (eval->CanInsertConstant())
            edited =
                eval->InsertConstant(object, eval->m_namesMode ? object->GetName() : object->GetSymbol());
    } else if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
        CjeSysNamer namer(m_editor->Sys());
        const int kind = channel->GetKind();
        if (kind >= 2 && kind <= 4) {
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
    if (!eval || !eval->CanInsertDigits() || !UpdateData(TRUE))
        return;
    Changed(eval->InsertDigits(digit));
    UpdateData(FALSE);
}

bool CdgRuleFormula::PressKey(int id) {
    CjeEval* eval = Eval();
    CjeEvalPtr* holder = Holder();
    CjeRule* rule = m_editor->Working();
    if (!eval || !holder || !rule)
        return false;
    bool edited = false;
    const bool condition = m_side == Side::Condition;
    switch (id) {
    case IDC_MAP_KEY_OPEN:
        edited = eval->InsertOpenBracket();
        break;
    case IDC_MAP_KEY_CLOSE:
        edited = eval->InsertCloseBracket();
        break;
    case IDC_MAP_KEY_PLUS:
        edited = eval->InsertPlus();
        break;
    case IDC_MAP_KEY_MINUS:
        edited = eval->InsertMinus();
        break;
    case IDC_MAP_KEY_TIMES:
        edited = eval->InsertOperator(kEvalMultiply, RuleText(IDS_EVAL_TIMES));
        break;
    case IDC_MAP_KEY_DIVIDE:
        edited = eval->InsertOperator(kEvalDivide, RuleText(IDS_EVAL_DIVIDE));
        break;
    case IDC_MAP_KEY_POWER:
        edited = eval->InsertOperator(kEvalPower, RuleText(IDS_EVAL_POWER));
        break;
    case IDC_MAP_KEY_POINT:
        if (eval->CanInsertDecimalPoint())
            edited = eval->InsertDecimalPoint();
        break;
    case IDC_MAP_KEY_HASH:
        edited = eval->InsertHash();
        break;
    case IDC_MAP_KEY_DELETE:
        // An action without a formula lets go of its variable.
        edited = condition ? eval->DeleteLastToken() : holder->DeleteLast();
        break;
    case IDC_MAP_CLEAR:
        edited = condition ? eval->ClearTokens() : holder->ClearFormula();
        if (condition)
            edited = true;
        break;
    default:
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
                eval->m_changed = true;
                edited = true;
                break;
            default:
                return false;
            }
            break;
        }
        switch (id) {
        case IDC_MAP_KEY_SQUARED:
            edited = eval->InsertSquared();
            break;
        case IDC_MAP_KEY_SQRT:
            edited = eval->InsertFunction(kEvalSqrt, RuleText(IDS_EVAL_SQRT));
            break;
        case IDC_MAP_KEY_SIN:
            edited = eval->InsertFunction(kEvalSin, RuleText(IDS_EVAL_SIN));
            break;
        case IDC_MAP_KEY_COS:
            edited = eval->InsertFunction(kEvalCos, RuleText(IDS_EVAL_COS));
            break;
        case IDC_MAP_KEY_TAN:
            edited = eval->InsertFunction(kEvalTan, RuleText(IDS_EVAL_TAN));
            break;
        case IDC_MAP_KEY_EXP:
            edited = eval->InsertFunction(kEvalExp, RuleText(IDS_EVAL_EXP));
            break;
        case IDC_MAP_KEY_LOG:
            edited = eval->InsertFunction(kEvalLog, RuleText(IDS_EVAL_LOG));
            break;
        case IDC_MAP_KEY_ASIN:
            edited = eval->InsertFunction(kEvalAsin, RuleText(IDS_EVAL_ASIN));
            break;
        case IDC_MAP_KEY_ACOS:
            edited = eval->InsertFunction(kEvalAcos, RuleText(IDS_EVAL_ACOS));
            break;
        case IDC_MAP_KEY_ATAN:
            edited = eval->InsertFunction(kEvalAtan, RuleText(IDS_EVAL_ATAN));
            break;
        case IDC_RULE_RAND:
            edited = eval->InsertFunction(kEvalRand, RuleText(IDS_EVAL_RAND));
            break;
        case IDC_MAP_KEY_AREA:
            edited = eval->InsertArea();
            break;
        case IDC_MAP_KEY_RATE:
            edited = eval->InsertRate();
            break;
        case IDC_MAP_CHANGE_HASH:
            eval->m_changeMode = !eval->m_changeMode;
            edited = true;
            break;
        default:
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
    if (m_side == Side::Action)
        // The raised minus one is written out whatever the font: the inverse functions'
        // labels read alike everywhere.
        for (int id : {IDC_MAP_KEY_ASIN, IDC_MAP_KEY_ACOS, IDC_MAP_KEY_ATAN}) {
            CxxTString label;
            GetDlgItemText(this, id, label);
            const std::u16string text(label.c_str());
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
    SendDlgItemMessage(IDC_MAP_SENTENCE, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    if (m_objects.GetSafeHwnd()) {
        if (!m_columns) {
            m_objects.InsertColumn(0, RuleText(IDS_MAP_COLUMN_SYMBOL).c_str());
            m_objects.InsertColumn(1, RuleText(IDS_MAP_COLUMN_NAME).c_str());
            m_columns = true;
        }
        const std::vector<CjeSOB*> rows = ObjectRows();
        const int wanted = static_cast<int>(rows.size());
        while (m_objects.GetItemCount() < wanted)
            m_objects.InsertItem(m_objects.GetItemCount(), u"");
        while (m_objects.GetItemCount() > wanted)
            m_objects.DeleteItem(m_objects.GetItemCount() - 1);
        for (int k = 0; k < wanted; ++k) {
            CjeSOB* object = rows[static_cast<std::size_t>(k)];
            m_objects.SetItemText(k, 0, object ? object->GetSymbol().c_str() : u"");
            m_objects.SetItemText(k, 1, object ? object->GetName().c_str() : u"");
        }
        CdgFitListColumn(m_objects, 0, RuleText(IDS_MAP_COLUMN_SYMBOL));
        CdgFitListColumn(m_objects, 1, RuleText(IDS_MAP_COLUMN_NAME));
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
    RECT area{};
    GetDlgItemRect(this, IDC_MAP_DISPLAY_FORMULA, &area);
    InvalidateRect(&area, FALSE);
}

void CdgRuleFormula::EnableKeys() {
    CjeEval* eval = Eval();
    CjeEvalPtr* holder = Holder();
    CjeRule* rule = m_editor->Working();
    const bool binary = eval->CanInsertBinary();
    const bool operand = eval->CanInsertOperand();
    const bool filled = eval->HasTokens() || (m_side == Side::Action && holder->GetTarget());
    CdgEnableControl(this, IDC_MAP_KEY_DELETE, filled);
    CdgEnableControl(this, IDC_MAP_CLEAR, filled);
    for (int id : {IDC_MAP_KEY_TIMES, IDC_MAP_KEY_DIVIDE, IDC_MAP_KEY_POWER})
        CdgEnableControl(this, id, binary);
    CdgEnableControl(this, IDC_MAP_KEY_PLUS, eval->CanInsertSign());
    CdgEnableControl(this, IDC_MAP_KEY_MINUS, eval->CanInsertSign());
    for (int id = IDC_MAP_KEY_7; id <= IDC_MAP_KEY_0; ++id)
        CdgEnableControl(this, id, eval->CanInsertDigits());
    CdgEnableControl(this, IDC_MAP_KEY_POINT, eval->CanInsertDecimalPoint());
    CdgEnableControl(this, IDC_MAP_KEY_CLOSE, eval->CanInsertCloseBracket());
    CdgEnableControl(this, IDC_MAP_KEY_OPEN, eval->CanInsertOpenBracket());
    CdgEnableControl(this, IDC_MAP_KEY_HASH, operand);
    if (m_side == Side::Condition) {
        for (int id :
             {IDC_RULE_GREATER, IDC_RULE_LESS, IDC_RULE_NOT_EQUAL, IDC_RULE_AND, IDC_RULE_OR, IDC_RULE_MOD})
            CdgEnableControl(this, id, binary);
        CdgEnableControl(this, IDC_RULE_EQUAL, eval->CanInsertEquals());
        for (int id : {IDC_RULE_ABS, IDC_RULE_INT})
            CdgEnableControl(this, id, operand);
        CheckDlgButton(IDC_RULE_BECOMES, rule->m_becomes ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    CdgEnableControl(this, IDC_MAP_KEY_SQUARED, binary);
    for (int id : {IDC_MAP_KEY_SQRT, IDC_MAP_KEY_SIN, IDC_MAP_KEY_COS, IDC_MAP_KEY_EXP, IDC_MAP_KEY_LOG,
                   IDC_MAP_KEY_AREA, IDC_MAP_KEY_TAN, IDC_MAP_KEY_ASIN, IDC_MAP_KEY_ACOS, IDC_MAP_KEY_ATAN,
                   IDC_RULE_RAND})
        CdgEnableControl(this, id, operand);
    CjeSys* sys = m_editor->Sys();
    CdgEnableControl(this, IDC_MAP_KEY_RATE, operand && sys && IsShownChannel(sys->GetTimeChannel()));
    CdgEnableControl(this, IDC_MAP_CHANGE_HASH, true);
}

void CdgRuleFormula::OnPaint() {
    CPaintDC dc(this);
    CjeEval* eval = Eval();
    RECT area{};
    GetDlgItemRect(this, IDC_MAP_DISPLAY_FORMULA, &area);
    if (!eval || area.right <= area.left)
        return;
    dc.FillSolidRect(&area, GetSysColor(COLOR_WINDOW));
    dc.Draw3dRect(&area, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    area = CRect(area.left + 2, area.top + 2, area.right - 2, area.bottom - 2);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&area);
    dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    RuleFormulaSource formula(*eval);
    CxxTString left;
    if (m_side == Side::Action)
        if (CjeEvalPtr* holder = Holder(); holder && holder->GetTarget())
            left = holder->GetTarget()->GetNameOrSymbol(eval->m_namesMode);
    FormulaStyle style;
    RECT measured = area;
    style.DrawFormulaText(&dc, measured, false, left, &formula, nullptr);
    RECT placed = CdgMapDefine::PlaceFormula(measured, area);
    style.DrawFormulaText(&dc, placed, true, left, &formula, nullptr);
    dc.RestoreDC(saved);
}

BOOL CdgRuleFormula::OnCommand(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // Keys of the calculator table (code 1) type what their button types.
    if (code == 1) {
        if (id >= ID_MAP_DIGIT_0 && id <= ID_MAP_DIGIT_9) {
            const char16_t digit[2] = {static_cast<char16_t>(u'0' + (id - ID_MAP_DIGIT_0)), 0};
            PressDigit(digit);
            return TRUE;
        }
        for (const RuleKeyCommand& k : kRuleKeyCommands)
            if (k.command == id)
                id = k.button;
    } else if (code != BN_CLICKED) {
        return CaaDialog::OnCommand(wParam, lParam);
    }
    if (id >= IDC_MAP_KEY_7 && id <= IDC_MAP_KEY_0) {
        PressDigit(kRuleDigits[id - IDC_MAP_KEY_7]);
        return TRUE;
    }
    switch (id) {
    case IDC_RULE_LEFT:
    case IDC_RULE_RIGHT:
        SwitchSide();
        return TRUE;
    case IDC_MAP_NAMES:
    case IDC_MAP_SYMBOLS:
        if (UpdateData(TRUE)) {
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
    case IDC_RULE_IF:
        return TRUE;
    default:
        break;
    }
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
    if (CdgTranslateKeypadKey(*this, m_keys, pMsg))
        return TRUE;
    return CaaDialog::PreTranslateMessage(pMsg);
}

// --- the cover ---

void CdgRulePlacePage(CWnd& page, CdgRuleTrans* cover) {
    RECT last{};
    if (cover && cover->PageRect(last))
        page.SetWindowPos(nullptr, last.left, last.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        page.CenterWindow();
    if (cover)
        cover->FollowPage(page);
}

void CdgRuleLeavePage(CWnd& page, CdgRuleTrans* cover) {
    if (!cover)
        return;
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
    SetWindowPos(&page, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_placed = true;
}

void CdgRuleTrans::Raise() {
    if (m_hWnd)
        SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool CdgRuleTrans::PageRect(RECT& rect) const {
    if (!m_hWnd || !m_placed)
        return false;
    GetWindowRect(&rect);
    return true;
}
