// The "Options" dialog: the user's profile settings the program offers to change — the
// font of each kind of window, axis labels in the name / units form, the tool bar's size,
// and whether the profile is saved as the default. It also carries the scope's maximum
// number of samples and the default timespan's "no time limit" (their controls are hidden),
// bringing values out of range back into it. It edits a working copy and writes it back on
// OK.
#pragma once

#include "engine/document/settings/CjeProfileUser.h"
#include "framework/CaaDialog.h"

#include <array>
#include <cstdint>
#include <functional>

class CxxFontSpec;

struct OptionsRequest {
    CjeProfileUser* profile = nullptr;
    // "Save as default": the profile is written at once.
    bool saveAsDefault = false;
    // False while an open document's logger is in state 1: the timespan's "no time limit" is
    // then neither shown nor changed.
    bool timeLimitEditable = true;
};

class CdgOption : public CaaDialog {
public:
    // The font dialog on one font; true when the user confirmed (the font is then changed).
    using FontChooser = std::function<bool(CxxFontSpec& font, CWnd* owner)>;

    // The six fonts offered, in list order, with the profile entry each edits.
    struct FontItem {
        UINT textId;
        int entry;
    };
    static const std::array<FontItem, 6> kFontItems;
    // The tool bar sizes offered and the scope's sample counts the hidden list holds.
    static const std::array<const char16_t*, 6> kToolbarSizes;
    static const std::array<std::int32_t, 19> kScopeSamples;

    explicit CdgOption(CWnd* parent = nullptr);

    // True on OK with the request's profile and flag written back; untouched on Cancel.
    static bool Run(OptionsRequest& request, FontChooser chooser = nullptr);

    void Load(const OptionsRequest& request);
    void SetFontChooser(FontChooser chooser) { m_chooser = std::move(chooser); }
    const CjeProfileUser& Working() const { return m_working; }
    bool SaveAsDefault() const { return m_saveAsDefault != 0; }
    // Writes the working copy into the profile as OK does.
    void Store(OptionsRequest& request) const;

    // --- the rules, without a window ---
    // The position the scope list shows for a count: the first value not below it, or
    // 1001's when it exceeds them all.
    static int ScopeIndexOf(std::int32_t samples);
    // The count a position gives; false for a position or value outside the table.
    static bool ScopeSamplesAt(int index, std::int32_t& samples);

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CxxFontSpec& SelectedFont();
    void OnChangeFont();
    void OnResetFont();
    void OnResetAll();

    CjeProfileUser m_working;
    int m_saveAsDefault = 0;
    bool m_timeLimitEditable = true;
    std::int32_t m_originalNoLimit = 0;
    int m_fontItem = 0;
    FontChooser m_chooser;
};
