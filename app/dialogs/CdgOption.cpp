/*
 * Edits a few settings of a user profile in a working copy. Load fills the copy, ExchangeData
 * moves values between it and the controls, and Store writes it back after OK. The buttons that
 * change fonts save the controls first, alter the copy and then show it again, so edits made
 * elsewhere in the dialog are not lost on the refresh. Controls that are hidden still take part in
 * the exchange, which is how their values get checked and rounded.
 */
#include "app/dialogs/CdgOption.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxFontSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "framework/CaadFont.h"
#include "resources/resource.h"

#include <algorithm>

namespace {
// The label styles the check box moves between.
constexpr std::int32_t kPlainLabels = 1;
// Values other than this one show as an unticked box and are saved as plain labels.
constexpr std::int32_t kNameUnitsLabels = 2;
// The scope count shown for one beyond every value of the table.
constexpr std::int32_t kScopeFallback = CjeProfileUser::kDefaultScopeMaxItems;
} // namespace

// The order is that of the list box: m_fontItem is a position here, and the entry is what selects
// the font in the profile.
const std::array<CdgOption::FontItem, 6> CdgOption::kFontItems = {{
    {IDS_OPTIONS_FONT_GRAPH, CjeProfileFonts::kGraph},
    {IDS_OPTIONS_FONT_TABLE, CjeProfileFonts::kTable},
    {IDS_OPTIONS_FONT_CHART, CjeProfileFonts::kChart},
    {IDS_OPTIONS_FONT_CHART_H, CjeProfileFonts::kChartHeading},
    {IDS_OPTIONS_FONT_MODEL, CjeProfileFonts::kModel},
    {IDS_OPTIONS_FONT_DIGITS, CjeProfileFonts::kDigits},
}};

// The profile stores the position, not the size: a stored 2 means 32. Inserting a size in the
// middle would change the meaning of the positions after it.
const std::array<const char16_t*, 6> CdgOption::kToolbarSizes = {u"20", u"24", u"32", u"36", u"40", u"48"};

// Must stay in ascending order, because ScopeIndexOf takes the first value that is large enough.
const std::array<std::int32_t, 19> CdgOption::kScopeSamples = {
    101, 201, 301, 401, 501, 601, 701, 801, 901, 1001, 2001, 3001, 4001, 5001, 6001, 7001, 8001, 9001, 10001};

CdgOption::CdgOption(CWnd* parent) : CaaDialog(IDD_OPTIONS, parent), m_chooser(&ChooseFontSpec) {}

bool CdgOption::Run(OptionsRequest& request, FontChooser chooser) {
    if (!request.profile)
        return false;
    CdgOption dialog;
    dialog.Load(request);
    // An empty chooser leaves the standard font dialog set by the constructor.
    if (chooser)
        dialog.SetFontChooser(std::move(chooser));
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.Store(request);
    return true;
}

void CdgOption::Load(const OptionsRequest& request) {
    if (request.profile) {
        const CjeProfileUser& profile = *request.profile;
        // Just the settings handled here are copied; the rest of the working profile keeps its
        // defaults and must not be written back as a whole.
        m_working.m_fonts = profile.m_fonts;
        m_working.m_timespan = profile.m_timespan;
        m_working.m_label = profile.m_label;
        m_working.m_scopeMaxItems = profile.m_scopeMaxItems;
        m_working.m_toolbarSize = profile.m_toolbarSize;
        // Kept apart from the working copy, since "Reset all" resets that copy before Store needs
        // the old value.
        m_originalNoLimit = profile.m_timespan.m_block.noLimit;
    }
    m_saveAsDefault = request.saveAsDefault ? 1 : 0;
    m_timeLimitEditable = request.timeLimitEditable;
    m_fontItem = 0;
}

void CdgOption::Store(OptionsRequest& request) const {
    if (!request.profile)
        return;
    CjeProfileUser& profile = *request.profile;
    // Copied setting by setting, so whatever else the caller's profile holds is left alone.
    profile.m_fonts = m_working.m_fonts;
    profile.m_timespan = m_working.m_timespan;
    // A logger in state 1 holds the timespan: its "no time limit" stays as it was, even
    // after "Reset all".
    if (!m_timeLimitEditable)
        profile.m_timespan.m_block.noLimit = m_originalNoLimit;
    profile.m_label = m_working.m_label;
    profile.m_scopeMaxItems = m_working.m_scopeMaxItems;
    profile.m_toolbarSize = m_working.m_toolbarSize;
    request.saveAsDefault = m_saveAsDefault != 0;
}

// Rounds up to a table value: 450 gives position 4, which is 501, and 1001 gives its own position
// 9. Zero and negative counts give position 0. A count such as 20000 is above the whole table and
// takes the fallback's position.
int CdgOption::ScopeIndexOf(std::int32_t samples) {
    for (std::size_t k = 0; k < kScopeSamples.size(); ++k)
        if (kScopeSamples[k] >= samples)
            return static_cast<int>(k);
    const auto fallback = std::find(kScopeSamples.begin(), kScopeSamples.end(), kScopeFallback);
    return static_cast<int>(fallback - kScopeSamples.begin());
}

bool CdgOption::ScopeSamplesAt(int index, std::int32_t& samples) {
    // On failure the caller's samples stay unchanged, so the save in ExchangeData keeps the
    // earlier count.
    if (index < 0 || index >= static_cast<int>(kScopeSamples.size()))
        return false;
    const std::int32_t value = kScopeSamples[static_cast<std::size_t>(index)];
    if (value < 1 || value > CjeProfileUser::kMaxScopeMaxItems)
        return false;
    samples = value;
    return true;
}

BOOL CdgOption::OnInitDialog() {
    CaaDialog::OnInitDialog();
    // Hidden before the dialog is fitted, so the fit sees the final set of visible controls.
    CdgShowControl(this, IDC_OPTIONS_SCOPE_LABEL, false);
    CdgShowControl(this, IDC_OPTIONS_SCOPE_SAMPLES, false);
    CdgShowControl(this, IDC_OPTIONS_NO_TIME_LIMIT, false);
    FitToChildren(this);
    return TRUE;
}

CxxFontSpec& CdgOption::SelectedFont() {
    // The clamp keeps the table access valid for any stored position.
    const int item = std::clamp(m_fontItem, 0, static_cast<int>(kFontItems.size()) - 1);
    return m_working.m_fonts.GetFont(kFontItems[static_cast<std::size_t>(item)].entry);
}

void CdgOption::ExchangeData(DialogExchange& dx) {
    CxxMsg& texts = CxxMessages();
    // The fonts.
    if (dx.Saving()) {
        // With nothing selected the list box answers -1, and the earlier item stays selected.
        const int item = static_cast<int>(SendDlgItemMessage(IDC_OPTIONS_FONTS, LB_GETCURSEL));
        if (item >= 0 && item < static_cast<int>(kFontItems.size()))
            m_fontItem = item;
    } else {
        // The list is rebuilt on each load. Clearing it also drops the selection, so that has to
        // be set again after the items are in.
        SendDlgItemMessage(IDC_OPTIONS_FONTS, LB_RESETCONTENT);
        for (const FontItem& f : kFontItems)
            SendDlgItemMessage(IDC_OPTIONS_FONTS, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(texts.GetText(f.textId).c_str()));
        SendDlgItemMessage(IDC_OPTIONS_FONTS, LB_SETCURSEL, static_cast<WPARAM>(m_fontItem));
        CxxTString sample;
        SelectedFont().GetDisplayText(sample);
        CdgSetTextIfChanged(this, IDC_OPTIONS_SAMPLE, sample);
    }
    DDX_Check(dx.pDX, IDC_OPTIONS_SAVE_DEFAULT, m_saveAsDefault);
    // The label style: only its two forms are ever stored.
    int nameUnits = m_working.m_label == kNameUnitsLabels ? 1 : 0;
    DDX_Check(dx.pDX, IDC_OPTIONS_LABELS, nameUnits);
    if (dx.Saving())
        m_working.m_label = nameUnits ? kNameUnitsLabels : kPlainLabels;
    // The tool bar: a damaged profile's size shows (and is saved) as the default.
    if (ComboGetCount(this, IDC_OPTIONS_TOOLBAR) == 0)
        for (const char16_t* size : kToolbarSizes)
            ComboAddItem(this, IDC_OPTIONS_TOOLBAR, size, 0);
    const int sizes = static_cast<int>(kToolbarSizes.size());
    // This runs in both directions and before the position is used, so the box gets a valid one
    // and a failed selection on saving still leaves a valid size behind.
    if (m_working.m_toolbarSize < 0 || m_working.m_toolbarSize >= sizes)
        m_working.m_toolbarSize = CjeProfileUser::kDefaultToolbarSize;
    int toolbar = m_working.m_toolbarSize;
    DDX_ComboCurSel(dx, IDC_OPTIONS_TOOLBAR, toolbar);
    if (dx.Saving() && toolbar >= 0 && toolbar < sizes)
        m_working.m_toolbarSize = toolbar;
    // The scope's maximum samples.
    if (ComboGetCount(this, IDC_OPTIONS_SCOPE_SAMPLES) == 0)
        for (std::int32_t value : kScopeSamples) {
            CxxTString text;
            text.Format(u"%d", value);
            ComboAddItem(this, IDC_OPTIONS_SCOPE_SAMPLES, text.c_str(), static_cast<DWORD>(value));
        }
    // On loading this is the position to show; on saving the list's selection replaces it. A
    // profile with 450 samples is therefore shown as 501 and saved as 501 on OK, even if the user
    // touches nothing.
    int scope = ScopeIndexOf(m_working.m_scopeMaxItems);
    DDX_ComboCurSel(dx, IDC_OPTIONS_SCOPE_SAMPLES, scope);
    if (dx.Saving()) {
        std::int32_t samples = 0;
        if (ScopeSamplesAt(scope, samples))
            m_working.m_scopeMaxItems = samples;
    }
    // The timespan's "no time limit", while no logger holds it.
    CdgEnableControl(this, IDC_OPTIONS_NO_TIME_LIMIT, m_timeLimitEditable);
    // When the setting is held, the box is neither filled nor read, and Store restores the
    // original value.
    if (m_timeLimitEditable) {
        int noLimit = m_working.m_timespan.m_block.noLimit != 0 ? 1 : 0;
        DDX_Check(dx.pDX, IDC_OPTIONS_NO_TIME_LIMIT, noLimit);
        if (dx.Saving())
            m_working.m_timespan.m_block.noLimit = noLimit;
    }
}

void CdgOption::OnChangeFont() {
    // The chooser works on a copy, so a cancelled font dialog leaves the selected font as it was.
    CxxFontSpec chosen = SelectedFont();
    if (m_chooser && m_chooser(chosen, this))
        SelectedFont() = chosen;
}

void CdgOption::OnResetFont() {
    // A freshly built set of fonts supplies the defaults; one entry is taken from it, and the
    // other fonts keep their changes.
    const CjeProfileFonts defaults;
    const int item = std::clamp(m_fontItem, 0, static_cast<int>(kFontItems.size()) - 1);
    const int entry = kFontItems[static_cast<std::size_t>(item)].entry;
    m_working.m_fonts.GetFont(entry) = defaults.GetFont(entry);
}

void CdgOption::OnResetAll() {
    // Resets the settings but not the "save as default" flag or the selected font item, which are
    // members of the dialog.
    m_working.Reset();
}

BOOL CdgOption::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_OPTIONS_FONTS && code == LBN_SELCHANGE) {
        // The save takes over the new list position, and the load then shows that font's sample.
        if (UpdateData(TRUE))
            UpdateData(FALSE);
        return TRUE;
    }
    if (code == BN_CLICKED &&
        (id == IDC_OPTIONS_CHANGE || id == IDC_OPTIONS_RESET || id == IDC_OPTIONS_RESET_ALL)) {
        // Without this save the refresh below would undo changes, such as a newly ticked box, that
        // are still in the controls alone.
        if (!UpdateData(TRUE))
            return TRUE;
        if (id == IDC_OPTIONS_CHANGE)
            OnChangeFont();
        else if (id == IDC_OPTIONS_RESET)
            OnResetFont();
        else
            OnResetAll();
        UpdateData(FALSE);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
