/*
 * Runs the dialog pages on which a channel's links, description and formula are edited, all
 * working on the one evaluator, sentence and tab number held by the wizard. A click, a button or a
 * keypad key ends in a page method that calls UpdateData(TRUE), changes the evaluator or the
 * sentence, then calls UpdateData(FALSE), which comes back through ExchangeData to the page's
 * Refresh. What may be picked or pressed is worked out again from the model at every refresh.
 * RunPage prepares a page with BeginPage before showing it, and OK, a tab change and the way to
 * the properties must first get past SaveAndValidate.
 */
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

// The position in this table is also the index of the tab in the control and the value kept in the
// wizard's m_tab, so the order cannot change by itself; ChooseTab and RefreshFrame both count on
// three entries.
constexpr int kTabTexts[3] = {IDS_MAP_TAB_LINKS, IDS_MAP_TAB_DESCRIPTION, IDS_MAP_TAB_FORMULA};
// The word kinds the description offers, in the list's order.
constexpr int kWordKinds[] = {5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20};

CxxTString MapText(UINT id) {
    return CxxMessages().GetText(id);
}

bool IsChannelShown(CjeChannel* channel) {
    return channel && channel->m_shown;
}

} // namespace

// --- the frame ---

CdgMapBase::CdgMapBase(UINT templateId, CdgMapWizard* editor)
    : CaaDialog(templateId, nullptr), m_editor(editor) {}

// Shows the page and returns how it was left. A page whose BeginPage fails is never shown and
// counts as cancelled. EndPage follows only OK and a tab change; after a cancel or the way to the
// properties it is not run.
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

// Delete and Clear follow the sentence by default; the formula page overrides both to follow its
// tokens instead.
bool CdgMapBase::CanDelete() const {
    const CjeDesc* sentence = m_editor->Sentence();
    return sentence && sentence->IsCursorBeyondStartOfSeveral();
}

bool CdgMapBase::CanClear() const {
    const CjeDesc* sentence = m_editor->Sentence();
    return sentence && sentence->HasSeveralTokens();
}

std::vector<CdgMapRow> CdgMapBase::ObjectRows() const {
    return CdgModelObjectRows(m_editor->Sys());
}

// Turns a list row into the object that may be picked now. The rows are built afresh in the same
// order FillObjects used, so the row number can serve as an index. The answer is none for a blank
// row (group 0), for a group the page does not accept at this point, and for a row outside the
// list, such as the -1 a click below the last row gives.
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

// Without an override Clear only runs the exchange both ways, which redraws the page and changes
// nothing.
void CdgMapBase::ClearPage() {
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

// The controls are attached before anything refreshes the page, because RefreshFrame and
// FillObjects pass over the tabs and the list as long as these have no window.
BOOL CdgMapBase::OnInitDialog() {
    m_tabs.SubclassDlgItem(IDC_MAP_TABS, this);
    m_objects.SubclassDlgItem(IDC_MAP_OBJECTS, this);
    CdgAddObjectColumns(m_objects);
    CaaDialog::OnInitDialog();
    return TRUE;
}

// UpdateData(FALSE) arrives here, and as Refresh is virtual each page redraws its own controls.
// Nothing is copied when saving, since the edits already sit in the wizard's evaluator and
// sentence.
void CdgMapBase::ExchangeData(DialogExchange& dx) {
    if (!dx.Saving())
        Refresh();
}

void CdgMapBase::Refresh() {
    RefreshFrame(true);
}

// Brings the controls common to the pages in line with the wizard. With `sentence` false the
// sentence box is left alone, for a page that writes its own text there; the description page does
// so because its text carries extra spaces for the cursor.
void CdgMapBase::RefreshFrame(bool sentence) {
    if (m_tabs.GetSafeHwnd()) {
        if (!m_tabsAdded) {
            for (int k = 0; k < 3; ++k)
                m_tabs.InsertItem(k, MapText(kTabTexts[k]).c_str());
            m_tabsAdded = true;
        }
        // Setting the selection from code sends no TCN_SELCHANGE, so this does not run into
        // ChooseTab.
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
    // The edited channel shows its working symbol and name.
    CdgMapNamer namer(m_editor);
    // The callback holds `namer` by reference, which is enough because it is used only during this
    // call.
    CdgFillObjectList(m_objects, ObjectRows(), [&namer](CjeSOB* object, bool name) {
        return name ? namer.GetName(object) : namer.GetSymbol(object);
    });
    // The list as a whole is disabled only when none of the four groups can be picked; otherwise
    // ObjectOfRow turns down the single rows that cannot.
    m_objects.EnableWindow(CanPickChannel() || CanPickConstant() || CanPickTime() || CanPickItem());
}

// On failure the page is redrawn, because validating may itself have changed what is shown, such
// as a typed name that was taken in or refused. On success no redraw is needed: the callers close
// the dialog next.
bool CdgMapBase::SaveAndValidate() {
    if (UpdateData(TRUE) && ValidatePage())
        return true;
    UpdateData(FALSE);
    return false;
}

// Leaves the page for another tab by ending the dialog with kMapTabChange once the page validates.
// m_tab is set only then, so after a refusal it still names the page that is open.
void CdgMapBase::ChooseTab(int tab) {
    if (tab < 0 || tab > 2)
        return;
    if (tab != m_editor->m_tab && SaveAndValidate()) {
        m_editor->m_tab = tab;
        EndDialog(kMapTabChange);
        return;
    }
    // The control has already moved to the clicked tab by the time it notifies, so a refused
    // change has to put the old selection back.
    if (m_tabs.GetSafeHwnd())
        m_tabs.SetCurSel(m_editor->m_tab);
}

// A row that cannot be picked still reaches PickObject, as a null object, which the pages must
// accept. The focus returns to the list afterwards because the refresh may have disabled or
// refilled it.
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

// Handles only the digits, which go through PressDigit to the page's own InsertDigits. False tells
// the caller that the id is some other key.
bool CdgMapBase::OnKeyCommand(int id) {
    const CxxTString digit = CdgKeypadDigit(id);
    if (digit.empty())
        return false;
    PressDigit(digit);
    return true;
}

BOOL CdgMapBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // A button click carries code 0 (BN_CLICKED) and a key of the accelerator table code 1; both
    // are served here. Other codes, such as a focus change, must not act as a press.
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
            // The mode is switched between the two halves of the exchange so that the refresh
            // already shows the new names or symbols. Invalidate is needed as well for what is
            // painted rather than held in controls.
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

BOOL CdgMapBase::PreTranslateMessage(MSG* pMsg) {
    if (CdgTranslateKeypadKey(*this, m_keys, pMsg))
        return TRUE;
    return CaaDialog::PreTranslateMessage(pMsg);
}

// --- the formula ---

CdgMapDefine::CdgMapDefine(CdgMapWizard* editor)
    : CdgMapBase(IDD_MAP_DEFINE, editor),
      m_typed({this, IDC_MAP_DISPLAY_FORMULA, &m_objects, [this] { return ObjectRows(); },
               [this](CjeSOB* object, bool name) {
                   // A namer is made at each call, so a typed name is compared with the edited
                   // channel's present working symbol and name.
                   CdgMapNamer namer(m_editor);
                   return name ? namer.GetName(object) : namer.GetSymbol(object);
               },
               [this](int row) { return ObjectOfRow(row); }, [this](CjeSOB* object) { PickObject(object); },
               [this](int command) { OnKeyCommand(command); }}) {}

// Without an evaluator there is nothing to edit, and an exception from the reset is turned into
// the same refusal, so that RunPage returns kMapCancel and no page appears.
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
    // A name typed to the end goes in before the formula is judged; a wrong one keeps the
    // page open with its message.
    if (!m_typed.Resolve())
        return false;
    CjeEval* eval = m_editor->Eval();
    // The error box belongs to a formula that does not compile. A refused typed name has left
    // above with its own message, so the user never gets two.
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

// m_formulaChanged is set only when the evaluator took the digits, while the page is refreshed in
// either case.
void CdgMapDefine::InsertDigits(const CxxTString& digits) {
    CjeEval* eval = m_editor->Eval();
    if (!eval || !UpdateData(TRUE))
        return;
    if (eval->InsertDigits(digits))
        m_editor->m_formulaChanged = true;
    UpdateData(FALSE);
}

void CdgMapDefine::ClearPage() {
    m_typed.Forget();
    if (!m_editor->Eval() || !UpdateData(TRUE))
        return;
    m_editor->Eval()->ClearTokens();
    m_editor->m_formulaChanged = true;
    UpdateData(FALSE);
}

// Puts an object into the formula. The typed-name helper calls this too, through its pick
// callback, so its pending text is already empty when the call returns to it.
void CdgMapDefine::PickObject(CjeSOB* object) {
    // A click in the list is the user's own choice: half a typed name gives way to it.
    m_typed.Forget();
    CjeEval* eval = m_editor->Eval();
    if (!eval || !object || !UpdateData(TRUE))
        return;
    CdgMapNamer namer(m_editor);
    bool inserted = false;
    if (object->GetKind() == CjeSOBKind::Constant) {
        inserted = eval->InsertConstant(object, namer.GetNameOrSymbol(object, eval->m_namesMode));
    } else if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
        // Item and time channels go in through AddChannel and value channels through
        // InsertChannel, matching CanInsertChannel and CanInsertChannelRef, which decide whether
        // their rows can be picked. An object that is neither a constant nor a channel inserts
        // nothing.
        inserted = IsItemOrTimeKind(channel->GetKind()) ? eval->AddChannel(channel, &namer)
                                                        : eval->InsertChannel(channel, &namer);
    }
    if (inserted)
        m_editor->m_formulaChanged = true;
    UpdateData(FALSE);
}

// The result tells whether the id is a key of this page, not whether the formula changed: Delete
// on an empty formula is still a known key. The angle keys return early and so do not mark the
// formula as changed here.
bool CdgMapDefine::PressKey(int id) {
    CjeEval* eval = m_editor->Eval();
    if (!eval)
        return false;
    bool changed = false;
    switch (id) {
    case IDC_MAP_KEY_DELETE:
        changed = eval->DeleteLastToken();
        break;
    case IDC_MAP_DEGREES:
    case IDC_MAP_RADIANS:
        m_editor->SetAngleMode(id == IDC_MAP_RADIANS);
        return true;
    default:
        if (!CdgPressFormulaKey(*eval, id, changed))
            return false;
        break;
    }
    if (changed)
        m_editor->m_formulaChanged = true;
    return true;
}

// Serves the accelerator keys and the digit buttons. The id is mapped to its button first, so that
// the enabled test and PressKey see button ids only. True also covers a key that is swallowed
// without effect, as when its button is disabled, which keeps it from being handled further along.
bool CdgMapDefine::OnKeyCommand(int id) {
    // The calculator keys stand for the buttons of the pad.
    id = CdgKeypadButton(id);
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

// Replaces each "-1" of a label by the best form the font can draw: "sin-1" becomes "sin⁻¹" when
// both raised glyphs exist, else "sin-¹", else it stays "sin-1". A label without "-1", or a
// missing test, gives the label back unchanged.
CxxTString CdgMapDefine::InverseLabel(const CxxTString& label, bool (*hasGlyphs)(const CxxTString&)) {
    const std::size_t at = label.find(u"-1");
    if (at == CxxTString::npos || !hasGlyphs)
        return label;
    const CxxTString raised = u"\u207B\u00B9";
    const CxxTString hyphen = u"-\u00B9";
    const CxxTString with = hasGlyphs(raised) ? raised : hasGlyphs(hyphen) ? hyphen : CxxTString(u"-1");
    CxxTString out = label;
    // The search goes on behind the inserted text. When the replacement is "-1" itself, searching
    // again from `p` would find the same place for ever.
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
    // InverseLabel takes a plain function pointer, which a lambda with captures cannot become, so
    // the device context reaches the test through this static. It points to a local and is
    // therefore cleared before the method ends.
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

void CdgMapDefine::OnPaint() {
    // The paint context is made before the evaluator is checked, because making it is what
    // validates the window; returning without it would bring WM_PAINT back again and again.
    CPaintDC dc(this);
    CjeEval* eval = m_editor->Eval();
    if (!eval)
        return;
    CdgMapNamer namer(m_editor);
    const CdgFormulaSource formula(
        *eval, [&namer](CjeSOB* object, bool name) { return namer.GetNameOrSymbol(object, name); });
    const CxxTString name =
        m_editor->Channel() ? namer.GetNameOrSymbol(m_editor->Channel(), eval->m_namesMode) : CxxTString();
    // The edited channel's name stands before the formula, in the same names or symbols mode, and
    // a half-typed name after it.
    CdgPaintFormulaDisplay(*this, dc, IDC_MAP_DISPLAY_FORMULA, name, formula, m_typed.Text());
}

// --- symbols and names typed on the keyboard ---

bool CdgMapDefine::TypeCharacter(char16_t c) {
    return m_typed.Type(c);
}

BOOL CdgMapDefine::PreTranslateMessage(MSG* pMsg) {
    if (pMsg) {
        // The typed name sees the message before the keypad does. 1 ends it here; 0 lets it go on
        // to be translated into a character without the accelerator table taking it, so a digit
        // can continue a name instead of entering the formula; -1 hands it to the keypad.
        const int typed = m_typed.PreTranslate(*pMsg);
        if (typed >= 0)
            return typed ? TRUE : FALSE;
    }
    return CdgMapBase::PreTranslateMessage(pMsg);
}

void CdgMapDefine::Refresh() {
    CdgMapBase::Refresh();
    CjeEval* eval = m_editor->Eval();
    if (!eval)
        return;
    RECT area{};
    GetDlgItemRect(this, IDC_MAP_DISPLAY_FORMULA, &area);
    // The formula is painted, not held in a control, so its area has to be invalidated for a
    // change to show. The background is not erased first.
    InvalidateRect(&area, FALSE);
    CheckDlgButton(IDC_MAP_DEGREES, m_editor->m_radians ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_MAP_RADIANS, m_editor->m_radians ? BST_CHECKED : BST_UNCHECKED);
    // The base version is called on purpose: it tells only whether the time channel is shown,
    // whereas this page's own CanPickTime also asks whether a channel may be inserted now.
    CdgEnableFormulaKeys(*this, *eval, CdgMapBase::CanPickTime());
}

BOOL CdgMapDefine::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // "To properties" validates the page, which takes the typed name first.
    if ((code == BN_CLICKED || code == 1) &&
        !m_typed.BeforeCommand(id, {IDC_MAP_TO_PROPERTIES}, {IDC_MAP_CLEAR, IDC_MAP_NAMES, IDC_MAP_SYMBOLS}))
        return TRUE;
    // Buttons of the pad go straight to PressKey. The ids excluded here are handled further on: a
    // digit button passes to the base OnCommand and from there through OnKeyCommand to
    // InsertDigits. The range test relies on the digit buttons' ids lying between IDC_MAP_KEY_7
    // and IDC_MAP_KEY_0, with no other key's id among them.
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

// The sentence must accept the edited channel as its subject before the page can open; a refusal
// and an exception both keep it closed.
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
    // A reference waiting in the evaluator has first claim on the object. Only when it does not
    // take the object is the sentence changed.
    if (!eval->BindPendingReference(object, &namer)) {
        sentence->Restart(m_editor->Channel());
        // The drop has to come before the append; the other way round it would act on the object
        // just added.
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
        // The copy is taken before Restart, so the comparison covers both calls: the sentence is
        // marked as changed only if its count differs from what it was when the key was pressed.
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
        // The mark is noted on entry, before any edit on the page can set it.
        m_startChanged = sentence->m_changed;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CdgMapDescribe::ValidatePage() {
    CjeDesc* sentence = m_editor->Sentence();
    // A sentence that was not changed passes without being accepted again, so merely looking at
    // this page leaves the formula as it is.
    if (!sentence || !sentence->m_changed)
        return true;
    if (m_editor->AcceptSentence())
        return true;
    CxxGlobal::ErrorBoxById(IDS_INVALID_FORMULA);
    return false;
}

// In a sentence constants and channels all take the place of an object, so one test serves every
// group; time and item channels must also be shown.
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
    // Text is taken where a number may begin or where the cursor stands on one, which it then
    // continues. The point and the minus sign come through here too, after their own tests in
    // OnKeyCommand.
    if (sentence->CanPlaceNumber() || sentence->KindAt(sentence->m_cursor) == kDescNumber)
        sentence->TypeText(digits, DescGrammar::kStatement);
    UpdateData(FALSE);
}

// The list shows exactly these kinds in this order, so ClickWord can use its row as an index into
// a fresh result. If only kinds 6 and 9 may be placed, row 1 means 9. The two agree because every
// change to the sentence is followed by a refresh.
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
    // The position is counted in the displayed text, so the same names mode and namer must be used
    // as for composing it. A click may also land in the spaces added behind the sentence, hence
    // the clamp that follows.
    sentence->m_cursor = sentence->TextToTokenIndex(character, m_editor->m_names, &namer, false);
    sentence->ClampCursor();
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

// The four spaces give the cursor something to be shown on when it stands behind the last word.
// HighlightRange counts on exactly four.
CxxTString CdgMapDescribe::ShownSentence() const {
    return m_editor->GetFormulaText(true) + u"    ";
}

// Gives the characters that show the cursor. `first` and `last` start as token indexes, with
// `last` held to the count, and TokenToTextRange turns them into text positions in place. For a
// sentence of 20 characters the shown length is 24, so a start of 20 or more selects 20 to 24, the
// added spaces.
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

// The pad's buttons and the commands of the accelerator table are listed side by side, since this
// page does not map one to the other; the "less" and "greater" keys move the cursor. A key known
// here returns true even when it may not act now, so that nothing else takes it up.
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

void CdgMapDescribeEdit::CharClicked(int, int character) {
    if (m_page)
        m_page->ClickSentence(character);
}

BOOL CdgMapDescribe::OnInitDialog() {
    // The page is set before the box is subclassed, so that a click reaching CharClicked finds it.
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
        // Rows are added or removed at the end until the number fits, then all texts are
        // rewritten: going from 10 words to 7 deletes three rows and keeps the rest.
        while (m_words.GetItemCount() < wanted)
            m_words.InsertItem(m_words.GetItemCount(), u"");
        while (m_words.GetItemCount() > wanted)
            m_words.DeleteItem(m_words.GetItemCount() - 1);
        for (int k = 0; k < wanted; ++k) {
            const int kind = kinds[static_cast<std::size_t>(k)];
            CxxTString word = DescWordOf(kind, false);
            // Once the cursor is past index 2 a relation is offered with "and" before it. Only the
            // text shown differs; ClickWord still places the plain kind.
            if (IsDescRelationKind(kind) && sentence->m_cursor > 2)
                word = DescWordOf(kDescAnd, false) + u" " + word;
            m_words.SetItemText(k, 0, word.c_str());
        }
        CdgFitListColumn(m_words, 0, MapText(IDS_MAP_COLUMN_SYMBOL));
        RECT client{};
        m_words.GetClientRect(&client);
        // The column is first fitted to its texts and then only ever widened: in a client width of
        // 200 a column of 120 grows to 194, while one of 230 keeps its width.
        if (client.right - 6 > m_words.GetColumnWidth(0))
            m_words.SetColumnWidth(0, client.right - 6);
    }
    CdgEnableControl(this, IDC_MAP_KEY_DELETE, sentence && sentence->IsCursorBeyondStartOfSeveral());
    int first = 0, last = 0;
    HighlightRange(first, last);
    // The selection comes last, because putting new text into an edit box resets it.
    m_sentence.SetHighlight(first, last);
}
