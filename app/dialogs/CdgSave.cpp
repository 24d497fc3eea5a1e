/*
 * Lets the user choose the format and the range of items for a save. Run copies the save object's
 * settings into options, shows the dialog and copies them back only on OK. While it is open, a
 * click reads the controls into the options, adjusts what depends on the click and writes
 * everything out again, which also renews the enabled states and the list of maximums. The number
 * of items comes from a counter callback and depends on the two filters, so it is asked for afresh
 * rather than stored.
 */
#include "app/dialogs/CdgSave.h"

#include "app/dialogs/CdgExchange.h"
#include "engine/document/parts/CjeSave.h"
#include "resources/resource.h"

#include <algorithm>
#include <limits>

namespace {

// Up to this many items the maximum is no choice: all of them are saved.
constexpr std::int32_t kFewItems = 20;

// Ties a format's button to its value, so that ExchangeData can read and set the buttons in one
// loop.
struct FormatButton {
    int id;
    std::int32_t format;
};
const FormatButton kFormats[] = {
    {IDC_SAVE_DOCUMENT, CjeSave::kDocument},
    {IDC_SAVE_SID, CjeSave::kSid},
    {IDC_SAVE_CSV, CjeSave::kCsv},
    {IDC_SAVE_TSV, CjeSave::kTsv},
};

} // namespace

CdgSave::CdgSave(CWnd* parent) : CaaDialog(IDD_SAVE, parent) {}

// WriteOptions mirrors this field by field; a setting added to one belongs in the other too, or it
// is lost on the way.
void CdgSave::ReadOptions(const CjeSave& save, SaveOptions& options) {
    options.format = save.m_kind;
    options.useItemList = save.m_selecting;
    options.displayedOnly = save.m_displayedOnly;
    options.zoneOnly = save.m_zoneOnly;
    options.allItems = save.m_allItems;
    options.maxItems = save.m_maximumItems;
    options.itemList = save.m_selectedItems;
}

void CdgSave::WriteOptions(const SaveOptions& options, CjeSave& save) {
    save.m_kind = options.format;
    save.m_selecting = options.useItemList;
    save.m_displayedOnly = options.displayedOnly;
    save.m_zoneOnly = options.zoneOnly;
    save.m_allItems = options.allItems;
    save.m_maximumItems = options.maxItems;
    save.m_selectedItems = options.itemList;
}

bool CdgSave::Run(CjeSave& save) {
    SaveOptions options;
    ReadOptions(save, options);
    CdgSave dialog;
    // The callback holds a reference to the save object, which is fine because the dialog lives
    // only within this call.
    dialog.Load(options, [&save](bool displayedOnly, bool zoneOnly) {
        return save.CountSelectedChannels(displayedOnly, zoneOnly);
    });
    if (dialog.DoModal() != IDOK)
        return false;
    WriteOptions(dialog.m_options, save);
    return true;
}

// Must run before the dialog opens, since ExchangeData relies on both the options and the counter.
// Without a counter the count is 0.
void CdgSave::Load(const SaveOptions& options, ItemCounter counter) {
    m_options = options;
    m_counter = std::move(counter);
}

std::int32_t CdgSave::Count() const {
    return m_counter ? m_counter(m_options.displayedOnly, m_options.zoneOnly) : 0;
}

// Builds the steps 10, 20, 50, 100, 200 and so on that lie strictly below the count: 300 items
// give 10, 20, 50, 100 and 200. A count of 10 or less gives an empty list.
std::vector<std::int32_t> CdgSave::MaximumChoices(std::int32_t count) {
    std::vector<std::int32_t> choices;
    static const std::int32_t kSteps[] = {1, 2, 5};
    // The 64-bit decade keeps the products from overflowing: near the 32-bit limit, five times
    // 1000000000 is still computed before it is rejected.
    for (std::int64_t decade = 10; decade < count; decade *= 10)
        for (std::int32_t step : kSteps) {
            const std::int64_t value = decade * step;
            if (value < count)
                choices.push_back(static_cast<std::int32_t>(value));
        }
    return choices;
}

// Finds the last step not above the maximum, relying on the ascending order. With the steps for
// 300 items, a maximum of 120 gives index 3, the step 100. A maximum under 10 or an empty list
// gives 0.
int CdgSave::MaximumIndex(const std::vector<std::int32_t>& choices, std::int32_t maximum) {
    int index = 0;
    for (std::size_t k = 0; k < choices.size(); ++k)
        if (choices[k] <= maximum)
            index = static_cast<int>(k);
    return index;
}

// The way back from a list position to a number. An index past the end takes the last step, and no
// selection or an empty list starts from 0. The result is raised to at least 10 and then cut to
// the count, so 5 items give 5 and none give 0.
std::int32_t CdgSave::MaximumAt(const std::vector<std::int32_t>& choices, int index, std::int32_t count) {
    std::int32_t value = 0;
    if (index >= 0 && !choices.empty())
        value = choices[std::min(static_cast<std::size_t>(index), choices.size() - 1)];
    return std::min(std::max<std::int32_t>(value, 10), count);
}

// Fits the maximum to a count that a filter has just changed. If 300 items shrink to 80 with a
// maximum of 200, it becomes 80, and the list then shows 50. Once few items have forced allItems
// on, a growing count does not turn it off again.
void CdgSave::ApplyItemCount() {
    const std::int32_t count = Count();
    if (count <= kFewItems)
        m_options.allItems = true;
    if (m_options.allItems)
        m_options.maxItems = count;
    m_options.maxItems = std::min(m_options.maxItems, count);
}

void CdgSave::ExchangeData(DialogExchange& dx) {
    // Taken before the controls are read, so while saving, the steps still match the list as it
    // was last filled and its position can be translated correctly.
    const std::int32_t count = Count();
    const bool document = m_options.format == CjeSave::kDocument;
    const std::vector<std::int32_t> choices = MaximumChoices(count);
    if (dx.Saving()) {
        for (const FormatButton& f : kFormats)
            if (IsDlgButtonChecked(f.id) == BST_CHECKED)
                m_options.format = f.format;
        m_options.allItems = IsDlgButtonChecked(IDC_SAVE_MAXIMUM) != BST_CHECKED;
        m_options.displayedOnly = IsDlgButtonChecked(IDC_SAVE_DISPLAYED) == BST_CHECKED;
        m_options.zoneOnly = IsDlgButtonChecked(IDC_SAVE_ZONE) == BST_CHECKED;
    } else {
        for (const FormatButton& f : kFormats) {
            CheckDlgButton(f.id, m_options.format == f.format ? BST_CHECKED : BST_UNCHECKED);
            // With nothing to save, only the document format stays available.
            if (f.format != CjeSave::kDocument)
                CdgEnableControl(this, f.id, count > 0);
        }
        CheckDlgButton(IDC_SAVE_ALL_ITEMS, m_options.allItems ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_SAVE_MAXIMUM, m_options.allItems ? BST_UNCHECKED : BST_CHECKED);
        CdgEnableControl(this, IDC_SAVE_ALL_ITEMS, !document);
        CdgEnableControl(this, IDC_SAVE_MAXIMUM, !document && count > kFewItems);
        CheckDlgButton(IDC_SAVE_DISPLAYED, m_options.displayedOnly ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_SAVE_ZONE, m_options.zoneOnly ? BST_CHECKED : BST_UNCHECKED);
        // A filter that is on stays enabled so that it can be switched off, except that choosing
        // the document format clears this one first. One that is off is offered only if it would
        // leave at least one item, given the other filter's state.
        CdgEnableControl(this, IDC_SAVE_DISPLAYED,
                         m_options.displayedOnly ||
                             (!document && m_counter && m_counter(true, m_options.zoneOnly) > 0));
        CdgEnableControl(this, IDC_SAVE_ZONE,
                         m_options.zoneOnly || (m_counter && m_counter(m_options.displayedOnly, true) > 0));
        ComboReset(this, IDC_SAVE_MAXIMUM_LIST);
        for (std::int32_t value : choices) {
            CxxTString text;
            text.Format(u"%d", value);
            ComboAddItem(this, IDC_SAVE_MAXIMUM_LIST, text.c_str(), static_cast<DWORD>(value));
        }
        ComboSetCurSel(this, IDC_SAVE_MAXIMUM_LIST, MaximumIndex(choices, m_options.maxItems));
        CdgEnableControl(this, IDC_SAVE_MAXIMUM_LIST, !m_options.allItems && !document && count > kFewItems);
    }
    // Either way the list's position decides the maximum.
    m_options.maxItems = MaximumAt(choices, ComboGetCurSel(this, IDC_SAVE_MAXIMUM_LIST), count);
}

BOOL CdgSave::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_SAVE_DOCUMENT:
        case IDC_SAVE_SID:
        case IDC_SAVE_CSV:
        case IDC_SAVE_TSV:
        case IDC_SAVE_ALL_ITEMS:
        case IDC_SAVE_MAXIMUM:
        case IDC_SAVE_DISPLAYED:
        case IDC_SAVE_ZONE:
            // The clicked state must be in the options before the branches below change them, and
            // the second UpdateData shows the result.
            if (!UpdateData(TRUE))
                return TRUE;
            if (id == IDC_SAVE_DOCUMENT) {
                // The document holds every channel: only the zone may still restrict it.
                m_options.displayedOnly = false;
                m_options.allItems = true;
                m_options.maxItems = m_counter ? m_counter(false, m_options.zoneOnly) : 0;
            } else if (id == IDC_SAVE_ALL_ITEMS) {
                m_options.allItems = true;
                m_options.maxItems = Count();
            } else if (id == IDC_SAVE_DISPLAYED || id == IDC_SAVE_ZONE) {
                ApplyItemCount();
            }
            UpdateData(FALSE);
            return TRUE;
        default:
            break;
        }
    }
    if (id == IDC_SAVE_MAXIMUM_LIST && code == CBN_SELCHANGE) {
        // Reading turns the new position into a maximum; writing back then refills the list and
        // selects the same step.
        if (UpdateData(TRUE))
            UpdateData(FALSE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
