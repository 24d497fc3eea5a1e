/*
 * Edits a rule as a sentence: picked objects and words, typed characters and cursor keys all
 * become calls on one CjeRuleDesc, which also answers what may be placed at the cursor. BeginPage
 * ties that sentence to the editor's working rule and has to succeed before the window opens.
 * After a change UpdateData(FALSE) leads through ExchangeData to Refresh, which rebuilds lists,
 * buttons and highlight from the sentence. Leaving by OK or by the formula tab goes through
 * ValidatePage, which applies the sentence and raises the editor's changed flags.
 */
#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgMapPages.h"
#include "app/dialogs/CdgRulePages.h"
#include "app/dialogs/CdgRuleWizard.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeDesc.h"
#include "engine/language/CjeDescText.h"
#include "engine/language/CjeDescToken.h"
#include "engine/language/CjeRule.h"
#include "engine/language/CjeRuleDesc.h"
#include "resources/resource.h"

#include <exception>

namespace {

// The word kinds the description offers, in the list's order.
constexpr int kRuleWordKinds[] = {kDescEqual,     kDescGreater,  kDescLess,      kDescGreaterEqual,
                                  kDescLessEqual, kDescNotEqual, kDescJoinAnd,   kDescJoinOr,
                                  kDescEqualTo,   kDescSumOf,    kDescDifference};

} // namespace

struct CdgRuleDescribe::Sentence {
    CjeRuleDesc desc;
};

CdgRuleDescribe::CdgRuleDescribe(CdgRuleWizard* editor)
    : CaaDialog(IDD_RULE_DESCRIBE, nullptr), m_editor(editor), m_sentence(std::make_unique<Sentence>()) {}

// Defaulted here, where Sentence is a complete type: deleting it through the smart pointer needs
// the full definition.
CdgRuleDescribe::~CdgRuleDescribe() = default;

// An exception while the rule is taken in counts like a refusal: RunPage then answers kRuleCancel
// and no window appears.
bool CdgRuleDescribe::BeginPage() {
    try {
        m_sentence->desc.SetRule(m_editor->Working());
        return m_sentence->desc.BeginEdit();
    } catch (const std::exception&) {
        return false;
    }
}

int CdgRuleDescribe::RunPage() {
    if (!BeginPage())
        return kRuleCancel;
    return static_cast<int>(DoModal());
}

bool CdgRuleDescribe::NamesMode() const {
    return m_editor->m_names;
}

int CdgRuleDescribe::Part() const {
    return m_sentence->desc.GetPart();
}

// The editor's flags are only raised here, not cleared, so a change noted on an earlier visit to a
// page survives this one. When Apply refuses, the message comes up and neither flag is touched.
bool CdgRuleDescribe::ValidatePage() {
    bool conditionChanged = false;
    if (!m_sentence->desc.Apply(NamesMode(), conditionChanged)) {
        CxxGlobal::ErrorBoxById(IDS_INVALID_FORMULA);
        return false;
    }
    if (conditionChanged)
        m_editor->m_conditionChanged = true;
    // The action is told by its sentence alone; a sentence edited since the page began is a
    // change of it.
    if (CjeDesc* action = m_sentence->desc.GetActionSentence(); action && action->m_changed)
        m_editor->m_actionChanged = true;
    return true;
}

// On a refusal the page is redrawn from the sentence and stays open. OnOK and ChooseTab both end
// the dialog only on true.
bool CdgRuleDescribe::SaveAndValidate() {
    if (UpdateData(TRUE) && ValidatePage())
        return true;
    UpdateData(FALSE);
    return false;
}

void CdgRuleDescribe::OnOK() {
    if (SaveAndValidate())
        EndDialog(kRuleOk);
}

void CdgRuleDescribe::ChooseTab(int tab) {
    if (tab == 1 && SaveAndValidate()) {
        // The formula tab stands for two pages; m_conditionSide picks the half that was worked on
        // last.
        m_editor->m_page = m_editor->m_conditionSide ? kRulePageCondition : kRulePageAction;
        // Has to come before EndDialog: the cover copies the rectangle of a page that is still
        // visible, and then fills the gap until the next page opens.
        CdgRuleLeavePage(*this, m_editor->m_cover);
        EndDialog(kRuleSwitch);
        return;
    }
    // The control has already moved to the clicked tab when it reports the change, so a refused
    // switch must set it back to the description.
    if (m_tabs.GetSafeHwnd())
        m_tabs.SetCurSel(0);
}

// --- the lists ---

std::vector<CdgMapRow> CdgRuleDescribe::ObjectRows() const {
    return CdgModelObjectRows(m_editor->Sys());
}

// A row is one of three things: a rule text (its entry, kind 0), the blank divider (-1, 0) or a
// word (-1, its kind). With two texts and two words that fit, the rows are {0, 0}, {1, 0}, {-1,
// 0}, {-1, first kind}, {-1, second kind}. The entry counts in the variable's whole text list, not
// among the rows: when text 0 cannot be placed, row 0 carries entry 1. Without a text that fits
// there is no divider.
std::vector<CdgRuleDescribe::WordRow> CdgRuleDescribe::WordRows() const {
    std::vector<WordRow> rows;
    CjeRuleDesc& desc = m_sentence->desc;
    if (CjeSOB* variable = desc.RuleTextAvailable())
        if (CjeDescTextV* texts = DescTextsOf(variable)) {
            for (int k = 0; k < texts->Count(); ++k)
                if (desc.CanPlace((*texts)[static_cast<std::size_t>(k)].m_kind))
                    rows.push_back({k, 0});
            if (!rows.empty())
                rows.push_back({-1, 0});
        }
    for (int kind : kRuleWordKinds)
        if (desc.CanPlace(kind))
            rows.push_back({-1, kind});
    return rows;
}

void CdgRuleDescribe::ClickWord(int row) {
    // The rows are built anew instead of being kept. They agree with what is on screen because
    // Refresh fills the list from the same function after each change, so the two must go on
    // sharing it.
    const std::vector<WordRow> rows = WordRows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || !UpdateData(TRUE))
        return;
    const WordRow& picked = rows[static_cast<std::size_t>(row)];
    CjeRuleDesc& desc = m_sentence->desc;
    // The divider has neither an entry nor a kind, so a click on it places nothing.
    if (picked.entry >= 0) {
        CjeSOB* variable = desc.RuleTextAvailable();
        if (CjeDescTextV* texts = DescTextsOf(variable))
            desc.PlaceRuleText(variable, (*texts)[static_cast<std::size_t>(picked.entry)]);
    } else if (picked.kind != 0) {
        desc.PlaceWord(picked.kind);
    }
    UpdateData(FALSE);
    if (m_words.GetSafeHwnd())
        m_words.SetFocus();
}

void CdgRuleDescribe::ClickRow(int row) {
    const std::vector<CdgMapRow> rows = ObjectRows();
    // A row without an object is passed over; the list gets the focus either way.
    if (row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)].object)
        PickObject(rows[static_cast<std::size_t>(row)].object);
    if (m_objects.GetSafeHwnd())
        m_objects.SetFocus();
}

void CdgRuleDescribe::PickObject(CjeSOB* object) {
    // Where the sentence takes no object at its cursor, the pick is dropped without a message.
    if (!object || !m_sentence->desc.CanPlace(kDescObject) || !UpdateData(TRUE))
        return;
    m_sentence->desc.PlaceObject(object);
    UpdateData(FALSE);
}

void CdgRuleDescribe::TypeText(const CxxTString& text) {
    // This asks only whether a number may stand here. Whether a point or a minus fits is asked by
    // OnCommand before it calls, so any new caller has to ask that as well.
    if (!m_sentence->desc.CanPlaceNumber() || !UpdateData(TRUE))
        return;
    m_sentence->desc.TypeText(text);
    UpdateData(FALSE);
}

void CdgRuleDescribe::CursorLeft() {
    if (UpdateData(TRUE)) {
        m_sentence->desc.CursorLeft();
        UpdateData(FALSE);
    }
}

void CdgRuleDescribe::CursorRight() {
    if (UpdateData(TRUE)) {
        m_sentence->desc.CursorRight();
        UpdateData(FALSE);
    }
}

void CdgRuleDescribe::ClickSentence(int character) {
    // The position counts characters of the text as shown, so the display mode must go along: a
    // name and a symbol of the same object differ in length, and everything after it shifts.
    m_sentence->desc.HitTest(character, NamesMode());
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

// --- the window ---

BOOL CdgRuleDescribe::OnInitDialog() {
    // The lists are attached and have their columns before the base class starts the dialog, since
    // Refresh skips a list that has no window yet.
    m_tabs.SubclassDlgItem(IDC_MAP_TABS, this);
    m_objects.SubclassDlgItem(IDC_MAP_OBJECTS, this);
    CdgAddObjectColumns(m_objects);
    m_words.SubclassDlgItem(IDC_RULE_WORDS, this);
    m_words.InsertColumn(0, CxxMessages().GetText(IDS_MAP_COLUMN_SYMBOL).c_str());
    m_text.m_page = [this](int, int character) { ClickSentence(character); };
    m_text.SubclassDlgItem(IDC_MAP_SENTENCE, this);
    CaaDialog::OnInitDialog();
    CdgRulePlacePage(*this, m_editor->m_cover);
    return TRUE;
}

void CdgRuleDescribe::OnMove(int x, int y) {
    CaaDialog::OnMove(x, y);
    // The cover keeps up with each move, because the next page takes its position from the cover
    // and not from this page.
    if (m_editor->m_cover)
        m_editor->m_cover->FollowPage(*this);
}

void CdgRuleDescribe::OnSize(UINT nType, int cx, int cy) {
    CaaDialog::OnSize(nType, cx, cy);
    if (m_editor->m_cover)
        m_editor->m_cover->FollowPage(*this);
}

void CdgRuleDescribe::ExchangeData(DialogExchange& dx) {
    // There is nothing to collect when saving: the sentence itself lives in m_sentence, not in the
    // controls.
    if (!dx.Saving())
        Refresh();
}

void CdgRuleDescribe::Refresh() {
    CjeRule* rule = m_editor->Working();
    if (!rule)
        return;
    CxxMsg& texts = CxxMessages();
    if (m_tabs.GetSafeHwnd()) {
        // Refresh runs after every edit; without this flag each run would insert another pair of
        // tabs.
        if (!m_tabsAdded) {
            m_tabs.InsertItem(0, texts.GetText(IDS_MAP_TAB_DESCRIPTION).c_str());
            m_tabs.InsertItem(1, texts.GetText(IDS_MAP_TAB_FORMULA).c_str());
            m_tabsAdded = true;
        }
        m_tabs.SetCurSel(0);
    }
    CjeRuleDesc& desc = m_sentence->desc;
    CxxTString text;
    desc.GetText(text, NamesMode());
    CdgSetTextIfChanged(this, IDC_MAP_SENTENCE, text);
    if (m_objects.GetSafeHwnd()) {
        CdgFillObjectList(m_objects, ObjectRows(), CdgOwnObjectText);
        m_objects.EnableWindow(desc.CanPlace(kDescObject));
    }
    if (m_words.GetSafeHwnd()) {
        const std::vector<WordRow> rows = WordRows();
        const int wanted = static_cast<int>(rows.size());
        // Rows are added or removed at the end only, and the texts are then written over: going
        // from five rows to three deletes rows 4 and 3 and rewrites 0 to 2. The list is not
        // emptied in between.
        while (m_words.GetItemCount() < wanted)
            m_words.InsertItem(m_words.GetItemCount(), u"");
        while (m_words.GetItemCount() > wanted)
            m_words.DeleteItem(m_words.GetItemCount() - 1);
        CjeSOB* variable = desc.RuleTextAvailable();
        CjeDescTextV* phrases = DescTextsOf(variable);
        for (int k = 0; k < wanted; ++k) {
            const WordRow& row = rows[static_cast<std::size_t>(k)];
            CxxTString word;
            // The divider passes both tests and keeps the empty word.
            if (row.entry >= 0 && phrases)
                word = (*phrases)[static_cast<std::size_t>(row.entry)].m_phrase;
            else if (row.kind != 0) {
                // Part 1 is the action; the same kind can read differently there than in the
                // condition.
                const bool action = desc.GetPart() == 1;
                word = DescWordOf(row.kind, action);
                // Past the action's subject a relation joins on with "and".
                if (action && IsDescRelationKind(row.kind) && desc.CanRelationJoin())
                    word = DescWordOf(kDescAnd, false) + u" " + word;
            }
            m_words.SetItemText(k, 0, word.c_str());
        }
        CdgFitListColumn(m_words, 0, texts.GetText(IDS_MAP_COLUMN_SYMBOL));
        // The column is fitted to its texts first and then widened to 6 pixels less than the list:
        // in a list 200 wide a column of 120 becomes 194, while one of 250 stays and can be
        // scrolled.
        RECT client{};
        m_words.GetClientRect(&client);
        if (client.right - 6 > m_words.GetColumnWidth(0))
            m_words.SetColumnWidth(0, client.right - 6);
        m_words.EnableWindow(TRUE);
    }
    CjeDesc* condition = desc.GetConditionSentence();
    CjeDesc* action = desc.GetActionSentence();
    // The two halves ask differently: the action needs a valid cursor with tokens, the condition
    // just some token. A missing sentence leaves Delete grey.
    const bool canDelete = desc.GetPart() == 1 ? action && action->IsCursorValidWithTokens()
                                               : condition && condition->Count() > 0;
    CdgEnableControl(this, IDC_MAP_KEY_DELETE, canDelete);
    CdgEnableControl(this, IDC_MAP_CLEAR, desc.CanClear());
    CheckDlgButton(IDC_MAP_NAMES, NamesMode() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAP_SYMBOLS, NamesMode() ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_RULE_SHOW_LINKS, rule->m_showLinks ? BST_CHECKED : BST_UNCHECKED);
    rule->ScanHash();
    int start = 0;
    int end = 0;
    // Asked in the same mode as the text set above, otherwise the highlight would fall on the
    // wrong characters.
    desc.GetSelection(start, end, NamesMode());
    m_text.SetHighlight(start, end);
}

BOOL CdgRuleDescribe::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // Code 1 marks an accelerator key. Each of them ends here as handled, even when it does
    // nothing, such as a point where MayAddPoint says no.
    if (code == 1) {
        // Keys of the calculator table: digits, point and minus type; "<", ">" and Delete act.
        if (const CxxTString digit = CdgKeypadDigit(id); !digit.empty()) {
            TypeText(digit);
        } else if (id == ID_MAP_POINT && m_sentence->desc.MayAddPoint()) {
            TypeText(u".");
        } else if (id == ID_MAP_MINUS && m_sentence->desc.MayAddMinus()) {
            TypeText(u"-");
        } else if (id == ID_MAP_LESS) {
            CursorLeft();
        } else if (id == ID_MAP_GREATER) {
            CursorRight();
        } else if (id == ID_MAP_DELETE && UpdateData(TRUE)) {
            m_sentence->desc.Truncate();
            UpdateData(FALSE);
        }
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CaaDialog::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_RULE_LEFT:
        CursorLeft();
        return TRUE;
    case IDC_RULE_RIGHT:
        CursorRight();
        return TRUE;
    case IDC_MAP_KEY_DELETE:
        if (UpdateData(TRUE)) {
            m_sentence->desc.Truncate();
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_MAP_CLEAR:
        if (UpdateData(TRUE)) {
            m_sentence->desc.ClearPart();
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_MAP_NAMES:
    case IDC_MAP_SYMBOLS:
        if (UpdateData(TRUE)) {
            m_editor->SetDisplayMode(id == IDC_MAP_NAMES);
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_RULE_SHOW_LINKS:
        if (UpdateData(TRUE)) {
            // The flag is flipped in the rule and the box is then set from it by Refresh, so the
            // box's own state is not read.
            m_editor->Working()->m_showLinks = !m_editor->Working()->m_showLinks;
            UpdateData(FALSE);
        }
        return TRUE;
    default:
        return CaaDialog::OnCommand(wParam, lParam);
    }
}

BOOL CdgRuleDescribe::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_RULE_WORDS && header->code == NM_CLICK) {
        // A click below the last row reports item -1, which the range checks in ClickWord and
        // ClickRow turn away.
        ClickWord(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        return TRUE;
    }
    if (header && header->idFrom == IDC_MAP_OBJECTS && header->code == NM_CLICK) {
        ClickRow(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        return TRUE;
    }
    if (header && header->idFrom == IDC_MAP_TABS && header->code == TCN_SELCHANGE) {
        ChooseTab(m_tabs.GetCurSel());
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}

BOOL CdgRuleDescribe::PreTranslateMessage(MSG* pMsg) {
    if (CdgTranslateKeypadKey(*this, m_keys, pMsg))
        return TRUE;
    return CaaDialog::PreTranslateMessage(pMsg);
}
