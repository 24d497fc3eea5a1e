// "Analysis settings": the span of the two gradient tools, in items on each side (shown as
// the time it covers) and in percent of the x range, and which way round the ratio tool
// divides. The cursors run it from Analysis > Settings... and store what comes back on OK.
#pragma once

#include "framework/CaaDialog.h"

#include <cstdint>

class CjeChannel;

struct AnalysisSettings {
    // The document's time channel, or null: it gives the time one item stands for.
    CjeChannel* timeChannel = nullptr;
    std::int32_t gradientItems = 4;
    std::uint8_t ratioY2OverY1 = 1;
    double gradientPercent = 1.0;
};

class CdgAnalyse : public CaaDialog {
public:
    explicit CdgAnalyse(CWnd* parent = nullptr);

    // True on OK, with the values written back; the record is left alone otherwise.
    static bool Run(AnalysisSettings& settings);

    void Load(const AnalysisSettings& settings);
    const AnalysisSettings& Working() const { return m_settings; }

    // --- the rules, without a window ---
    // +1 the up arrow, -1 the down arrow: items stop at 1 and 500; the percentage moves by
    // the single-precision tenth and stays within 0.1 and 100.
    void StepItems(int step);
    void StepPercent(int step);
    void Defaults();
    // The dt text ("20.00s"), or empty without a time channel to measure it by.
    CxxTString TimeText() const;
    CxxTString PercentText() const;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    static constexpr std::int32_t kMostItems = 500;

private:
    AnalysisSettings m_settings;
};
