#include "app/dialogs/CdgMapPages.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgMapWizard.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeEval.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/system/Resources.h"
#include "resources/resource.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int kTabTexts[3] = {IDS_MAP_TAB_LINKS, IDS_MAP_TAB_DESCRIPTION, IDS_MAP_TAB_FORMULA};
// The digit buttons in id order.
constexpr const char16_t* kButtonDigits[10] = {u"7", u"8", u"9", u"4", u"5", u"6", u"1", u"2", u"3", u"0"};
// The word kinds the description offers, in the list's order.
constexpr int kWordKinds[] = {5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20};

CxxTString MapText(UINT id) {
    return CxxMessages().GetText(id);
}

bool IsChannelShown(CjeChannel* channel) {
    return channel && channel->m_shown;
}

// What the formula painter reads of the working formula.
class WorkingFormula : public FormulaEvaluator {
public:
    WorkingFormula(CjeEval& eval, CdgMapNamer& namer) : m_eval(eval), m_namer(namer) {}
    const CxxEvalTokenV& GetTokens() const override { return m_eval.GetTokens(); }
    bool IsChangeFormula() const override { return m_eval.m_changeMode; }
    void GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const override { prefix = becomes = suffix = 0; }
    CxxTString GetNameText(const CxxEvalToken& token, const CDocument*) const override {
        const CjeEvalTokenExtra* extra = CjeEval::ExtraOf(token);
        CjeSOB* object =
            extra ? (extra->first ? static_cast<CjeSOB*>(extra->first) : extra->constant) : nullptr;
        return object ? m_namer.GetNameOrSymbol(object, m_eval.m_namesMode) : CxxTString();
    }

private:
    CjeEval& m_eval;
    CdgMapNamer& m_namer;
};

} // namespace

void CdgFitListColumn(CListCtrl& list, int column, const CxxTString& heading) {
    CClientDC dc(&list);
    CFont* old = dc.SelectObject(list.GetFont());
    int widest = dc.GetTextExtent(heading).cx;
    for (int row = 0; row < list.GetItemCount(); ++row)
        widest = std::max<int>(widest, dc.GetTextExtent(list.GetItemText(row, column)).cx);
    dc.SelectObject(old);
    list.SetColumnWidth(column, widest + 12);
}

// --- the frame ---

CdgMapBase::CdgMapBase(UINT templateId, CdgMapWizard* editor)
    : CaaDialog(templateId, nullptr), m_editor(editor) {}

int CdgMapBase::RunPage() {
    if (!BeginPage())
        return kMapCancel;
    const int result = static_cast<int>(DoModal());
    if (result == kMapOk || result == kMapTabChange)
        EndPage();
    return result;
}

bool CdgMapBase::CanPickTime() const {
    CjeSys* sys = m_editor->Sys();
    return sys && IsChannelShown(sys->GetTimeChannel());
}

bool CdgMapBase::CanPickItem() const {
    CjeSys* sys = m_editor->Sys();
    return sys && IsChannelShown(sys->GetItemChannel());
}

bool CdgMapBase::CanDelete() const {
    const CjeDesc* sentence = m_editor->Sentence();
    return sentence && sentence->IsCursorBeyondStartOfSeveral();
}

bool CdgMapBase::CanClear() const {
    const CjeDesc* sentence = m_editor->Sentence();
    return sentence && sentence->HasSeveralTokens();
}

std::vector<CdgMapRow> CdgMapBase::ObjectRows() const {
    std::vector<CdgMapRow> rows;
    CjeSys* sys = m_editor->Sys();
    if (!sys)
        return rows;
    if (IsChannelShown(sys->GetItemChannel()))
        rows.push_back({sys->GetItemChannel(), 1});
    if (IsChannelShown(sys->GetTimeChannel()))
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

CjeSOB* CdgMapBase::ObjectOfRow(int row) const {
    const std::vector<CdgMapRow> rows = ObjectRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    const CdgMapRow& r = rows[static_cast<std::size_t>(row)];
    switch (r.group) {
    case 1:
        return CanPickItem() ? r.object : nullptr;
    case 2:
        return CanPickTime() ? r.object : nullptr;
    case 3:
        return CanPickChannel() ? r.object : nullptr;
    case 4:
        return CanPickConstant() ? r.object : nullptr;
    default:
        return nullptr;
    }
}

void CdgMapBase::ClearPage() {
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

BOOL CdgMapBase::OnInitDialog() {
    m_tabs.SubclassDlgItem(IDC_MAP_TABS, this);
    m_objects.SubclassDlgItem(IDC_MAP_OBJECTS, this);
    m_objects.InsertColumn(0, MapText(IDS_MAP_COLUMN_SYMBOL).c_str());
    m_objects.InsertColumn(1, MapText(IDS_MAP_COLUMN_NAME).c_str());
    CaaDialog::OnInitDialog();
    return TRUE;
}

void CdgMapBase::ExchangeData(DialogExchange& dx) {
    if (!dx.Saving())
        Refresh();
}

void CdgMapBase::Refresh() {
    RefreshFrame(true);
}

void CdgMapBase::RefreshFrame(bool sentence) {
    if (m_tabs.GetSafeHwnd()) {
        if (!m_tabsAdded) {
            for (int k = 0; k < 3; ++k)
                m_tabs.InsertItem(k, MapText(kTabTexts[k]).c_str());
            m_tabsAdded = true;
        }
        m_tabs.SetCurSel(m_editor->m_tab);
    }
    if (sentence)
        CdgSetTextIfChanged(this, IDC_MAP_SENTENCE, m_editor->GetFormulaText(true));
    FillObjects();
    CdgEnableControl(this, IDC_MAP_KEY_DELETE, CanDelete());
    CdgEnableControl(this, IDC_MAP_CLEAR, CanClear());
    const bool names = m_editor->Eval() && m_editor->Eval()->m_namesMode;
    CheckDlgButton(IDC_MAP_NAMES, names ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAP_SYMBOLS, names ? BST_UNCHECKED : BST_CHECKED);
    if (m_editor->Eval())
        m_editor->Eval()->ScanHashTokens();
}

void CdgMapBase::FillObjects() {
    if (!m_objects.GetSafeHwnd())
        return;
    const std::vector<CdgMapRow> rows = ObjectRows();
    const int wanted = static_cast<int>(rows.size());
    while (m_objects.GetItemCount() < wanted)
        m_objects.InsertItem(m_objects.GetItemCount(), u"");
    while (m_objects.GetItemCount() > wanted)
        m_objects.DeleteItem(m_objects.GetItemCount() - 1);
    CdgMapNamer namer(m_editor);
    for (int k = 0; k < wanted; ++k) {
        CjeSOB* object = rows[static_cast<std::size_t>(k)].object;
        m_objects.SetItemText(k, 0, object ? namer.GetSymbol(object).c_str() : u"");
        m_objects.SetItemText(k, 1, object ? namer.GetName(object).c_str() : u"");
    }
    CdgFitListColumn(m_objects, 0, MapText(IDS_MAP_COLUMN_SYMBOL));
    CdgFitListColumn(m_objects, 1, MapText(IDS_MAP_COLUMN_NAME));
    RECT client{};
    m_objects.GetClientRect(&client);
    const int rest = client.right - client.left - m_objects.GetColumnWidth(0) - 6;
    if (rest > m_objects.GetColumnWidth(1))
        m_objects.SetColumnWidth(1, rest);
    m_objects.EnableWindow(CanPickChannel() || CanPickConstant() || CanPickTime() || CanPickItem());
}

bool CdgMapBase::SaveAndValidate() {
    if (UpdateData(TRUE) && ValidatePage())
        return true;
    UpdateData(FALSE);
    return false;
}

void CdgMapBase::ChooseTab(int tab) {
    if (tab < 0 || tab > 2)
        return;
    if (tab != m_editor->m_tab && SaveAndValidate()) {
        m_editor->m_tab = tab;
        EndDialog(kMapTabChange);
        return;
    }
    if (m_tabs.GetSafeHwnd())
        m_tabs.SetCurSel(m_editor->m_tab);
}

void CdgMapBase::ClickRow(int row) {
    PickObject(ObjectOfRow(row));
    if (m_objects.GetSafeHwnd())
        m_objects.SetFocus();
}

void CdgMapBase::PressDigit(const CxxTString& digit) {
    InsertDigits(digit);
}

void CdgMapBase::OnOK() {
    if (SaveAndValidate())
        EndDialog(kMapOk);
}

bool CdgMapBase::OnKeyCommand(int id) {
    if (id >= IDC_MAP_KEY_7 && id <= IDC_MAP_KEY_0) {
        PressDigit(kButtonDigits[id - IDC_MAP_KEY_7]);
        return true;
    }
    if (id >= ID_MAP_DIGIT_0 && id <= ID_MAP_DIGIT_9) {
        const char16_t digit[2] = {static_cast<char16_t>(u'0' + (id - ID_MAP_DIGIT_0)), 0};
        PressDigit(digit);
        return true;
    }
    return false;
}

BOOL CdgMapBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED || code == 1) {
        switch (id) {
        case IDC_MAP_TO_PROPERTIES:
            if (SaveAndValidate())
                EndDialog(kMapProperties);
            return TRUE;
        case IDC_MAP_CLEAR:
            ClearPage();
            return TRUE;
        case IDC_MAP_NAMES:
        case IDC_MAP_SYMBOLS:
            if (UpdateData(TRUE)) {
                m_editor->SetDisplayMode(id == IDC_MAP_NAMES);
                UpdateData(FALSE);
                Invalidate();
            }
            return TRUE;
        default:
            if (OnKeyCommand(id))
                return TRUE;
            break;
        }
    }
    return CaaDialog::OnCommand(wParam, lParam);
}

BOOL CdgMapBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_MAP_OBJECTS && header->code == NM_CLICK) {
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        ClickRow(click->iItem);
        return TRUE;
    }
    if (header && header->idFrom == IDC_MAP_TABS && header->code == TCN_SELCHANGE) {
        ChooseTab(m_tabs.GetCurSel());
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}

bool CdgTranslateKeypadKey(CWnd& page, HACCEL& keys, MSG* msg) {
    // Keys typed into a box belong to the box; elsewhere the page is a calculator.
    if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return false;
    CWnd* focus = CWnd::GetFocus();
    if (focus && focus->GetClassName() == u"Edit")
        return false;
    if (!keys)
        keys = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_ACCEL_MAP_KEYS));
    return keys && TranslateAccelerator(page.GetSafeHwnd(), keys, msg);
}

BOOL CdgMapBase::PreTranslateMessage(MSG* pMsg) {
    if (CdgTranslateKeypadKey(*this, m_keys, pMsg))
        return TRUE;
    return CaaDialog::PreTranslateMessage(pMsg);
}

// --- the formula ---

CdgMapDefine::CdgMapDefine(CdgMapWizard* editor) : CdgMapBase(IDD_MAP_DEFINE, editor) {}

bool CdgMapDefine::BeginPage() {
    try {
        if (!m_editor->Eval())
            return false;
        m_editor->Eval()->ResetEditState();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CdgMapDefine::ValidatePage() {
    CjeEval* eval = m_editor->Eval();
    if (eval && eval->Recompile())
        return true;
    CxxGlobal::ErrorBoxById(IDS_INVALID_FORMULA);
    return false;
}

bool CdgMapDefine::CanPickConstant() const {
    return m_editor->Eval() && m_editor->Eval()->CanInsertConstant();
}

bool CdgMapDefine::CanPickChannel() const {
    return m_editor->Eval() && m_editor->Eval()->CanInsertChannelRef();
}

bool CdgMapDefine::CanPickTime() const {
    return CdgMapBase::CanPickTime() && m_editor->Eval()->CanInsertChannel();
}

bool CdgMapDefine::CanPickItem() const {
    return CdgMapBase::CanPickItem() && m_editor->Eval()->CanInsertChannel();
}

bool CdgMapDefine::CanDelete() const {
    return m_editor->Eval() && m_editor->Eval()->HasTokens();
}

bool CdgMapDefine::CanClear() const {
    return CanDelete();
}

void CdgMapDefine::InsertDigits(const CxxTString& digits) {
    CjeEval* eval = m_editor->Eval();
    if (!eval || !UpdateData(TRUE))
        return;
    if (eval->InsertDigits(digits))
        m_editor->m_formulaChanged = true;
    UpdateData(FALSE);
}

void CdgMapDefine::ClearPage() {
    if (!m_editor->Eval() || !UpdateData(TRUE))
        return;
    m_editor->Eval()->ClearTokens();
    m_editor->m_formulaChanged = true;
    UpdateData(FALSE);
}

void CdgMapDefine::PickObject(CjeSOB* object) {
    CjeEval* eval = m_editor->Eval();
    if (!eval || !object || !UpdateData(TRUE))
        return;
    CdgMapNamer namer(m_editor);
    bool inserted = false;
    if (object->GetKind() == 14) {
        inserted = eval->InsertConstant(object, namer.GetNameOrSymbol(object, eval->m_namesMode));
    } else if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
        const int kind = channel->GetKind();
        inserted =
            kind >= 2 && kind <= 4 ? eval->AddChannel(channel, &namer) : eval->InsertChannel(channel, &namer);
    }
    if (inserted)
        m_editor->m_formulaChanged = true;
    UpdateData(FALSE);
}

bool CdgMapDefine::PressKey(int id) {
    CjeEval* eval = m_editor->Eval();
    if (!eval)
        return false;
    bool changed = false;
    switch (id) {
    case IDC_MAP_KEY_OPEN:
        changed = eval->InsertOpenBracket();
        break;
    case IDC_MAP_KEY_CLOSE:
        changed = eval->InsertCloseBracket();
        break;
    case IDC_MAP_KEY_PLUS:
        changed = eval->InsertPlus();
        break;
    case IDC_MAP_KEY_MINUS:
        changed = eval->InsertMinus();
        break;
    case IDC_MAP_KEY_TIMES:
        changed = eval->InsertOperator(kEvalMultiply, MapText(IDS_EVAL_TIMES));
        break;
    case IDC_MAP_KEY_DIVIDE:
        changed = eval->InsertOperator(kEvalDivide, MapText(IDS_EVAL_DIVIDE));
        break;
    case IDC_MAP_KEY_POWER:
        changed = eval->InsertOperator(kEvalPower, MapText(IDS_EVAL_POWER));
        break;
    case IDC_MAP_KEY_SQUARED:
        changed = eval->InsertSquared();
        break;
    case IDC_MAP_KEY_SQRT:
        changed = eval->InsertFunction(kEvalSqrt, MapText(IDS_EVAL_SQRT));
        break;
    case IDC_MAP_KEY_SIN:
        changed = eval->InsertFunction(kEvalSin, MapText(IDS_EVAL_SIN));
        break;
    case IDC_MAP_KEY_COS:
        changed = eval->InsertFunction(kEvalCos, MapText(IDS_EVAL_COS));
        break;
    case IDC_MAP_KEY_EXP:
        changed = eval->InsertFunction(kEvalExp, MapText(IDS_EVAL_EXP));
        break;
    case IDC_MAP_KEY_LOG:
        changed = eval->InsertFunction(kEvalLog, MapText(IDS_EVAL_LOG));
        break;
    case IDC_MAP_KEY_TAN:
        changed = eval->InsertFunction(kEvalTan, MapText(IDS_EVAL_TAN));
        break;
    case IDC_MAP_KEY_ASIN:
        changed = eval->InsertFunction(kEvalAsin, MapText(IDS_EVAL_ASIN));
        break;
    case IDC_MAP_KEY_ACOS:
        changed = eval->InsertFunction(kEvalAcos, MapText(IDS_EVAL_ACOS));
        break;
    case IDC_MAP_KEY_ATAN:
        changed = eval->InsertFunction(kEvalAtan, MapText(IDS_EVAL_ATAN));
        break;
    case IDC_MAP_KEY_AREA:
        changed = eval->InsertArea();
        break;
    case IDC_MAP_KEY_RATE:
        changed = eval->InsertRate();
        break;
    case IDC_MAP_KEY_HASH:
        changed = eval->InsertHash();
        break;
    case IDC_MAP_KEY_POINT:
        changed = eval->InsertDecimalPoint();
        break;
    case IDC_MAP_KEY_DELETE:
        changed = eval->DeleteLastToken();
        break;
    case IDC_MAP_CHANGE_HASH:
        // The formula then gives the change added to the previous value.
        eval->m_changeMode = !eval->m_changeMode;
        changed = true;
        break;
    case IDC_MAP_DEGREES:
    case IDC_MAP_RADIANS:
        m_editor->SetAngleMode(id == IDC_MAP_RADIANS);
        return true;
    default:
        return false;
    }
    if (changed)
        m_editor->m_formulaChanged = true;
    return true;
}

bool CdgMapDefine::OnKeyCommand(int id) {
    // The calculator keys stand for the buttons of the pad.
    switch (id) {
    case ID_MAP_POINT:
        id = IDC_MAP_KEY_POINT;
        break;
    case ID_MAP_MINUS:
        id = IDC_MAP_KEY_MINUS;
        break;
    case ID_MAP_DELETE:
        id = IDC_MAP_KEY_DELETE;
        break;
    case ID_MAP_PLUS:
        id = IDC_MAP_KEY_PLUS;
        break;
    case ID_MAP_TIMES:
        id = IDC_MAP_KEY_TIMES;
        break;
    case ID_MAP_DIVIDE:
        id = IDC_MAP_KEY_DIVIDE;
        break;
    case ID_MAP_OPEN:
        id = IDC_MAP_KEY_OPEN;
        break;
    case ID_MAP_CLOSE:
        id = IDC_MAP_KEY_CLOSE;
        break;
    case ID_MAP_POWER:
        id = IDC_MAP_KEY_POWER;
        break;
    default:
        break;
    }
    if (CdgMapBase::OnKeyCommand(id))
        return true;
    // A key stands for its button only while the button may be pressed.
    CWnd* button = GetDlgItem(id);
    if (button && !button->IsWindowEnabled())
        return true;
    if (!UpdateData(TRUE))
        return true;
    const bool known = PressKey(id);
    UpdateData(FALSE);
    return known;
}

CxxTString CdgMapDefine::InverseLabel(const CxxTString& label, bool (*hasGlyphs)(const CxxTString&)) {
    const std::size_t at = label.find(u"-1");
    if (at == CxxTString::npos || !hasGlyphs)
        return label;
    const CxxTString raised = u"\u207B\u00B9";
    const CxxTString hyphen = u"-\u00B9";
    const CxxTString with = hasGlyphs(raised) ? raised : hasGlyphs(hyphen) ? hyphen : CxxTString(u"-1");
    CxxTString out = label;
    for (std::size_t p = out.find(u"-1"); p != CxxTString::npos; p = out.find(u"-1", p + with.size()))
        out.replace(p, 2, with);
    return out;
}

BOOL CdgMapDefine::OnInitDialog() {
    const UINT hashIds[] = {IDC_MAP_KEY_HASH, IDC_MAP_CHANGE_HASH};
    for (std::size_t k = 0; k < std::size(hashIds); ++k) {
        m_hashKeys[k].m_mappedColours = true;
        m_hashKeys[k].m_faceBackground = true;
        m_hashKeys[k].SubclassAndBuild(this, hashIds[k], IDB_MAP_HASH);
    }
    CdgMapBase::OnInitDialog();
    // The inverse functions read with a raised "-1" where the dialog's font has the glyphs.
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    static CDC* s_dc = nullptr;
    s_dc = &dc;
    auto has = [](const CxxTString& text) {
        return FormulaStyle::glyphTest && FormulaStyle::glyphTest(s_dc, text);
    };
    for (int id : {IDC_MAP_KEY_ASIN, IDC_MAP_KEY_ACOS, IDC_MAP_KEY_ATAN}) {
        CxxTString label;
        GetDlgItemText(this, id, label);
        SetDlgItemText(this, id, InverseLabel(label, has));
    }
    dc.SelectObject(old);
    s_dc = nullptr;
    UpdateData(FALSE);
    return TRUE;
}

RECT CdgMapDefine::DisplayRect() const {
    RECT r{};
    GetDlgItemRect(const_cast<CdgMapDefine*>(this), IDC_MAP_DISPLAY_FORMULA, &r);
    return r;
}

RECT CdgMapDefine::PlaceFormula(const RECT& measured, const RECT& area) {
    CRect r(measured);
    const int width = measured.right - measured.left;
    const int height = measured.bottom - measured.top;
    if (width > area.right - area.left)
        r.OffsetRect(area.right - measured.right, 0);
    if (height < area.bottom - area.top)
        r.OffsetRect(0, (area.bottom - area.top - height) / 2);
    return r;
}

void CdgMapDefine::OnPaint() {
    CPaintDC dc(this);
    CjeEval* eval = m_editor->Eval();
    RECT area = DisplayRect();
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
    CdgMapNamer namer(m_editor);
    WorkingFormula formula(*eval, namer);
    const CxxTString name =
        m_editor->Channel() ? namer.GetNameOrSymbol(m_editor->Channel(), eval->m_namesMode) : CxxTString();
    FormulaStyle style;
    RECT measured = area;
    style.DrawFormulaText(&dc, measured, false, name, &formula, nullptr);
    RECT placed = PlaceFormula(measured, area);
    style.DrawFormulaText(&dc, placed, true, name, &formula, nullptr);
    dc.RestoreDC(saved);
}

void CdgMapDefine::Refresh() {
    CdgMapBase::Refresh();
    CjeEval* eval = m_editor->Eval();
    if (!eval)
        return;
    RECT area = DisplayRect();
    InvalidateRect(&area, FALSE);
    CheckDlgButton(IDC_MAP_DEGREES, m_editor->m_radians ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_MAP_RADIANS, m_editor->m_radians ? BST_CHECKED : BST_UNCHECKED);
    const bool binary = eval->CanInsertBinary();
    const bool operand = eval->CanInsertOperand();
    for (int id : {IDC_MAP_KEY_SQUARED, IDC_MAP_KEY_TIMES, IDC_MAP_KEY_DIVIDE, IDC_MAP_KEY_POWER})
        CdgEnableControl(this, id, binary);
    for (int id : {IDC_MAP_KEY_SQRT, IDC_MAP_KEY_SIN, IDC_MAP_KEY_COS, IDC_MAP_KEY_EXP, IDC_MAP_KEY_LOG,
                   IDC_MAP_KEY_AREA, IDC_MAP_KEY_HASH, IDC_MAP_KEY_TAN, IDC_MAP_KEY_ASIN, IDC_MAP_KEY_ACOS,
                   IDC_MAP_KEY_ATAN})
        CdgEnableControl(this, id, operand);
    CdgEnableControl(this, IDC_MAP_KEY_RATE, operand && CdgMapBase::CanPickTime());
    CdgEnableControl(this, IDC_MAP_KEY_PLUS, eval->CanInsertSign());
    CdgEnableControl(this, IDC_MAP_KEY_MINUS, eval->CanInsertSign());
    for (int id = IDC_MAP_KEY_7; id <= IDC_MAP_KEY_0; ++id)
        CdgEnableControl(this, id, eval->CanInsertDigits());
    CdgEnableControl(this, IDC_MAP_KEY_POINT, eval->CanInsertDecimalPoint());
    CdgEnableControl(this, IDC_MAP_KEY_CLOSE, eval->CanInsertCloseBracket());
    CdgEnableControl(this, IDC_MAP_KEY_OPEN, eval->CanInsertOpenBracket());
    CdgEnableControl(this, IDC_MAP_CHANGE_HASH, true);
}

BOOL CdgMapDefine::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED && id != IDOK && id != IDCANCEL && id != IDC_MAP_TO_PROPERTIES &&
        id != IDC_MAP_CLEAR && id != IDC_MAP_NAMES && id != IDC_MAP_SYMBOLS &&
        !(id >= IDC_MAP_KEY_7 && id <= IDC_MAP_KEY_0)) {
        if (UpdateData(TRUE)) {
            const bool known = PressKey(id);
            UpdateData(FALSE);
            if (known)
                return TRUE;
        }
    }
    if (code == 1 && OnKeyCommand(id))
        return TRUE;
    return CdgMapBase::OnCommand(wParam, lParam);
}

// --- the links ---

CdgMapIdentify::CdgMapIdentify(CdgMapWizard* editor) : CdgMapBase(IDD_MAP_IDENTIFY, editor) {}

bool CdgMapIdentify::BeginPage() {
    CjeDesc* sentence = m_editor->Sentence();
    try {
        return sentence && sentence->SetSubject(m_editor->Channel(), true);
    } catch (const std::exception&) {
        return false;
    }
}

void CdgMapIdentify::PickObject(CjeSOB* object) {
    CjeEval* eval = m_editor->Eval();
    CjeDesc* sentence = m_editor->Sentence();
    if (!object || !eval || !sentence || !UpdateData(TRUE))
        return;
    CdgMapNamer namer(m_editor);
    if (!eval->BindPendingReference(object, &namer)) {
        sentence->Restart(m_editor->Channel());
        sentence->DropObjects(object);
        sentence->AppendObject(object);
        sentence->DropObjects(nullptr);
        sentence->m_changed = true;
    }
    UpdateData(FALSE);
}

void CdgMapIdentify::ClearPage() {
    CjeDesc* sentence = m_editor->Sentence();
    if (!sentence || !UpdateData(TRUE))
        return;
    sentence->Restart(m_editor->Channel());
    sentence->ResetStatement();
    sentence->m_changed = true;
    UpdateData(FALSE);
}

bool CdgMapIdentify::OnKeyCommand(int id) {
    if (id != IDC_MAP_KEY_DELETE && id != ID_MAP_DELETE)
        return CdgMapBase::OnKeyCommand(id);
    CjeDesc* sentence = m_editor->Sentence();
    if (sentence && UpdateData(TRUE)) {
        const CjeDesc before = *sentence;
        sentence->Restart(m_editor->Channel());
        sentence->DeleteLastObject();
        if (sentence->Count() != before.Count())
            sentence->m_changed = true;
        UpdateData(FALSE);
    }
    return true;
}

// --- the description ---

CdgMapDescribe::CdgMapDescribe(CdgMapWizard* editor) : CdgMapBase(IDD_MAP_DESCRIBE, editor) {}

bool CdgMapDescribe::BeginPage() {
    CjeDesc* sentence = m_editor->Sentence();
    try {
        if (!sentence || !sentence->SetSubject(m_editor->Channel(), true))
            return false;
        m_startChanged = sentence->m_changed;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CdgMapDescribe::ValidatePage() {
    CjeDesc* sentence = m_editor->Sentence();
    if (!sentence || !sentence->m_changed)
        return true;
    if (m_editor->AcceptSentence())
        return true;
    CxxGlobal::ErrorBoxById(IDS_INVALID_FORMULA);
    return false;
}

bool CdgMapDescribe::CanPickConstant() const {
    const CjeDesc* sentence = m_editor->Sentence();
    return sentence && sentence->CanPlace(kDescObject);
}

bool CdgMapDescribe::CanPickChannel() const {
    return CanPickConstant();
}

bool CdgMapDescribe::CanPickTime() const {
    return CdgMapBase::CanPickTime() && CanPickConstant();
}

bool CdgMapDescribe::CanPickItem() const {
    return CdgMapBase::CanPickItem() && CanPickConstant();
}

void CdgMapDescribe::PickObject(CjeSOB* object) {
    CjeEval* eval = m_editor->Eval();
    CjeDesc* sentence = m_editor->Sentence();
    if (!object || !eval || !sentence || !UpdateData(TRUE))
        return;
    CdgMapNamer namer(m_editor);
    if (!eval->BindPendingReference(object, &namer))
        sentence->PlaceObject(object, DescGrammar::kStatement);
    UpdateData(FALSE);
}

void CdgMapDescribe::ClearPage() {
    CjeDesc* sentence = m_editor->Sentence();
    if (!sentence || !UpdateData(TRUE))
        return;
    sentence->ResetStatement();
    sentence->m_changed = true;
    UpdateData(FALSE);
}

void CdgMapDescribe::InsertDigits(const CxxTString& digits) {
    CjeDesc* sentence = m_editor->Sentence();
    if (!sentence || !UpdateData(TRUE))
        return;
    if (sentence->CanPlaceNumber() || sentence->KindAt(sentence->m_cursor) == kDescNumber)
        sentence->TypeText(digits, DescGrammar::kStatement);
    UpdateData(FALSE);
}

std::vector<int> CdgMapDescribe::WordKinds() const {
    std::vector<int> kinds;
    const CjeDesc* sentence = m_editor->Sentence();
    if (!sentence)
        return kinds;
    for (int kind : kWordKinds)
        if (sentence->CanPlace(kind))
            kinds.push_back(kind);
    return kinds;
}

void CdgMapDescribe::ClickWord(int row) {
    CjeDesc* sentence = m_editor->Sentence();
    const std::vector<int> kinds = WordKinds();
    if (!sentence || row < 0 || row >= static_cast<int>(kinds.size()) || !UpdateData(TRUE))
        return;
    sentence->PlaceWord(kinds[static_cast<std::size_t>(row)], DescGrammar::kStatement);
    UpdateData(FALSE);
    if (m_words.GetSafeHwnd())
        m_words.SetFocus();
}

void CdgMapDescribe::ClickSentence(int character) {
    CjeDesc* sentence = m_editor->Sentence();
    if (!sentence)
        return;
    CdgMapNamer namer(m_editor);
    sentence->m_cursor = sentence->TextToTokenIndex(character, m_editor->m_names, &namer, false);
    sentence->ClampCursor();
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

CxxTString CdgMapDescribe::ShownSentence() const {
    return m_editor->GetFormulaText(true) + u"    ";
}

void CdgMapDescribe::HighlightRange(int& first, int& last) const {
    const CjeDesc* sentence = m_editor->Sentence();
    first = last = 0;
    if (!sentence)
        return;
    CdgMapNamer namer(m_editor);
    first = sentence->m_cursor;
    last = sentence->m_cursor + 1;
    if (last > sentence->Count())
        last = sentence->Count();
    sentence->TokenToTextRange(first, last, m_editor->m_names, &namer, false);
    const int length = static_cast<int>(ShownSentence().size());
    // At the very end the four spaces show as the cursor.
    if (first >= length - 4) {
        first = length - 4;
        last = length;
    }
}

bool CdgMapDescribe::OnKeyCommand(int id) {
    CjeDesc* sentence = m_editor->Sentence();
    if (!sentence)
        return CdgMapBase::OnKeyCommand(id);
    switch (id) {
    case IDC_MAP_LEFT:
    case ID_MAP_LESS:
        if (UpdateData(TRUE)) {
            sentence->CursorLeft();
            UpdateData(FALSE);
        }
        return true;
    case IDC_MAP_RIGHT:
    case ID_MAP_GREATER:
        if (UpdateData(TRUE)) {
            sentence->CursorRight();
            UpdateData(FALSE);
        }
        return true;
    case IDC_MAP_KEY_DELETE:
    case ID_MAP_DELETE:
        if (UpdateData(TRUE)) {
            sentence->TruncateAtCursor(DescGrammar::kStatement);
            UpdateData(FALSE);
        }
        return true;
    case ID_MAP_POINT:
        if (sentence->MayAddPoint(DescGrammar::kStatement))
            InsertDigits(MapText(IDS_FORMULA_DECIMAL));
        return true;
    case ID_MAP_MINUS:
        if (sentence->MayAddMinus(DescGrammar::kStatement))
            InsertDigits(u"-");
        return true;
    default:
        return CdgMapBase::OnKeyCommand(id);
    }
}

// --- the sentence of the description page ---

void CdgMapDescribeEdit::SetHighlight(int first, int last) {
    m_first = first;
    m_last = last;
    RestoreHighlight();
}

void CdgMapDescribeEdit::RestoreHighlight() {
    if (!m_hWnd)
        return;
    m_selecting = true;
    SendMessage(EM_SETSEL, static_cast<WPARAM>(m_first), static_cast<LPARAM>(m_last));
    SendMessage(EM_SCROLLCARET, 0, 0);
    m_selecting = false;
    ++m_repainting;
    Invalidate(FALSE);
    UpdateWindow();
    --m_repainting;
}

LRESULT CdgMapDescribeEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_SETSEL:
        // Only the page moves the selection: it shows the sentence's cursor.
        if (!m_selecting)
            return 0;
        break;
    case WM_SETCURSOR:
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CONTEXTMENU:
        return 0;
    case WM_LBUTTONDOWN: {
        const LRESULT at = SendMessage(EM_CHARFROMPOS, 0, lParam);
        if (m_page)
            m_page->ClickSentence(LOWORD(at));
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

BOOL CdgMapDescribe::OnInitDialog() {
    m_sentence.m_page = this;
    m_sentence.SubclassDlgItem(IDC_MAP_SENTENCE, this);
    m_words.SubclassDlgItem(IDC_MAP_WORDS, this);
    m_words.InsertColumn(0, MapText(IDS_MAP_COLUMN_SYMBOL).c_str());
    CdgMapBase::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
}

BOOL CdgMapDescribe::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_MAP_WORDS && header->code == NM_CLICK) {
        ClickWord(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        return TRUE;
    }
    return CdgMapBase::OnNotify(wParam, lParam, result);
}

void CdgMapDescribe::Refresh() {
    RefreshFrame(false);
    CjeDesc* sentence = m_editor->Sentence();
    CdgSetTextIfChanged(this, IDC_MAP_SENTENCE, ShownSentence());
    if (m_words.GetSafeHwnd() && sentence) {
        const std::vector<int> kinds = WordKinds();
        const int wanted = static_cast<int>(kinds.size());
        while (m_words.GetItemCount() < wanted)
            m_words.InsertItem(m_words.GetItemCount(), u"");
        while (m_words.GetItemCount() > wanted)
            m_words.DeleteItem(m_words.GetItemCount() - 1);
        for (int k = 0; k < wanted; ++k) {
            const int kind = kinds[static_cast<std::size_t>(k)];
            CxxTString word = DescWordOf(kind, false);
            if (IsDescRelationKind(kind) && sentence->m_cursor > 2)
                word = DescWordOf(kDescAnd, false) + u" " + word;
            m_words.SetItemText(k, 0, word.c_str());
        }
        CdgFitListColumn(m_words, 0, MapText(IDS_MAP_COLUMN_SYMBOL));
        RECT client{};
        m_words.GetClientRect(&client);
        if (client.right - 6 > m_words.GetColumnWidth(0))
            m_words.SetColumnWidth(0, client.right - 6);
    }
    CdgEnableControl(this, IDC_MAP_KEY_DELETE, sentence && sentence->IsCursorBeyondStartOfSeveral());
    int first = 0, last = 0;
    HighlightRange(first, last);
    m_sentence.SetHighlight(first, last);
}
