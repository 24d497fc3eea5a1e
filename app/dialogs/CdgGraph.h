// The "Graph" settings dialog. It edits a copy of the graph's parameters — the title, which
// channels stand on the left Y, right Y and X axes, the format, the panes, labels, scales and
// grid, the points and joins — and beside them a working copy of every channel's name, units
// and axis limits, one channel at a time (the current item). OK checks the axes, writes the
// parameters back and every channel's name, units and limits; Cancel leaves all as it was.
#pragma once

#include "app/bars/CcmChannel.h"
#include "core/CxxTString.h"
#include "engine/analysis/CjeGraphParam.h"
#include "engine/document/channels/CjeMinMax.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "framework/CaaDialog.h"
#include "framework/CwactButton.h"
#include "platform/controls/Controls.h"
#include "views/common/CcbLabelButton.h"

#include <array>
#include <vector>

class CjeChannel;
class CjeSys;

struct GraphSettingsRequest {
    // Copied in, overwritten on OK.
    CjeGraphParam* param = nullptr;
    // The document's model system, whose channels are listed and edited.
    CjeSys* system = nullptr;
};

// The working copy of one channel's texts and limits.
struct GraphItemLimits {
    CjeChannel* channel = nullptr;
    CxxTString name;
    CxxTString units;
    CjeMinMaxReal limits;
};

class CdgGraph;

// Names channels as the dialog has them now: the working name and units where there is a
// working copy, everything else from the channel. Looks nothing up.
class CdgGraphNamer : public CjeSOBNamer, public CcmLabelSource {
public:
    explicit CdgGraphNamer(const CdgGraph& dialog) : m_dialog(dialog) {}
    bool GetPlaceholderMode() const override { return false; }
    void SetPlaceholderMode(bool) override {}
    CxxTString GetName(CjeSOB* object) override;
    CxxTString GetUnits(CjeSOB* object) override;
    CxxTString GetSymbol(CjeSOB* object) override;
    CxxTString GetLabel(CjeSOB* object) override;
    CjeChannel* FindChannel(const CxxTString&, int) override { return nullptr; }
    CjeSOB* FindConstant(const CxxTString&, int) override { return nullptr; }
    void GetLabelParts(CjeSOB* object, CxxTString& symbol, CxxTString& name, CxxTString& units) override;

private:
    const CdgGraph& m_dialog;
};

class CdgGraph : public CaaDialog {
public:
    static constexpr int kTitleLength = 50;

    explicit CdgGraph(CWnd* parent = nullptr);
    ~CdgGraph() override;

    // True on OK with the parameters and the channels written; false when the dialog could
    // not be loaded or was cancelled (nothing changes then).
    static bool Run(GraphSettingsRequest& request);

    // Copies the parameters and makes the working copies; false when that fails.
    bool Load(const GraphSettingsRequest& request);
    // What OK writes: the parameters into the request, the working copies into the channels.
    void CopyBack(GraphSettingsRequest& request) const;

    // --- the working state and its rules, without a window ---
    CjeGraphParam& Params() { return m_params; }
    const CjeGraphParam& Params() const { return m_params; }
    // The working copy of the channel; null for a channel the system does not list.
    GraphItemLimits* ItemOf(const CjeChannel* channel);
    const GraphItemLimits* ItemOf(const CjeChannel* channel) const;
    GraphItemLimits* Current() { return ItemOf(m_current); }
    CjeChannel* CurrentChannel() const { return m_current; }
    const std::vector<GraphItemLimits>& Items() const { return m_items; }

    // The slot choices of the pickers: 0 left Y, 1 right Y, 2 X, 3 the current item. A
    // channel without a working copy changes nothing; false then.
    bool Choose(int target, CjeChannel* channel);
    // The format at a position of the format picker.
    void SetFormat(int position);
    // A layout of more than one pane takes away the right axis: each two-axes format becomes
    // its one-axis partner.
    void SetPaneLayout(int layout);
    void SetJoinStyle(int style);
    void CyclePointSize();
    void ToggleJoinOrder();
    void SwapXAndY();
    // The limit buttons on the current item.
    void FullScale();
    void AutoScale();
    void CopyLimits();
    // The current span moved so that zero sits where it does on the first left axis; nothing
    // when that axis has no span (or the item is its own).
    void CopyOrigin();
    void Defaults();
    // The spins: +1 up, -1 down. The upper spin keeps the range symmetric about zero in
    // the formats from zero, except on the X axis and for item and time channels.
    void StepUpper(int step);
    void StepLower(int step);
    // The checks and settling of OK; false (with the message shown) when the axes clash.
    bool CheckAxes() const;
    void Settle();
    // Whether the upper spin keeps the range symmetric for the current item.
    bool KeepsSymmetric() const;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;

private:
    int Decimals(const CjeChannel* channel) const;
    // Saves the controls, runs the change, shows the result; nothing when the save fails.
    template <class Change>
    void Edit(Change change);
    void ShowLabels();
    void ShowPictures();
    void PopChannelPicker(int target, int buttonId);
    template <class Menu>
    void PopPicture(Menu& menu, int buttonId, int current);
    void OnPicked(UINT id);
    void OnNameTyped();
    void OnUnitsTyped();

    CjeGraphParam m_params;
    CjeSys* m_system = nullptr;
    std::vector<GraphItemLimits> m_items;
    CjeChannel* m_current = nullptr;
    CdgGraphNamer m_namer;

    std::array<CcbLabelButton, 3> m_labels;
    std::array<CwactButtonPopup, 4> m_arrows;
    std::array<CwactButtonPopupBMP, 3> m_pictures;
    CToolTipCtrl m_tips;
    CcmChannel m_channelPicker;
    CcmFormat m_formatPicker;
    CcmJoinStyle m_joinPicker;
    CcmPanes m_panesPicker;
    int m_pickerTarget = -1;
    bool m_loading = false;
};
