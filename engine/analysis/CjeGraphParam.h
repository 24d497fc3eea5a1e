// What the Graph window shows: the format, the pane layout and, for each of up to three
// panes, the channels on its left, right and x axes. A value object: the settings dialog
// edits a copy, the graph part owns the live one and keeps its choice valid.
#pragma once

#include "core/CxxTString.h"
#include "engine/analysis/CjeChartFormat.h"

#include <array>
#include <cstdint>
#include <vector>

class CjeChannel;
struct CjeGraphAxes;
class CxxArchive;
class CxxDynamic;

using CjeChannelVector = std::vector<CjeChannel*>;

class CjeGraphParam {
public:
    static constexpr int kPanes = 3;

    CjeGraphParam();
    virtual ~CjeGraphParam() = default;
    CjeGraphParam(const CjeGraphParam&) = default;
    CjeGraphParam& operator=(const CjeGraphParam&) = default;

    // Always stores the current layout; reads every older one, giving the fields it lacks
    // their defaults.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // The panes in use for the layout: 1, 2, 3, 2.
    int GetLayoutCount() const;
    // The formats with two axes carry the right y axis.
    bool IsStyle2Or4() const { return ShowsSecondChannel(format); }

    // --- slot operations: true when anything changed ---
    bool SetPane(int pane, CjeChannel* left, CjeChannel* right, CjeChannel* x, ChartFormat newFormat);
    bool SetLeftSlot(int pane, CjeChannel* channel);
    bool SetXSlot(int pane, CjeChannel* channel);
    // Refuses a choice that would put one channel on two axes, with an error box.
    bool SetRightSlot(int pane, CjeChannel* channel);
    bool SetLeft(int pane, CjeChannel* channel);
    bool SetX(int pane, CjeChannel* channel);
    bool SetRight(int pane, CjeChannel* channel);
    // Every other pane takes this pane's x channel, except with separate x axes.
    void ShareXChannel(int pane);
    bool PutOnRightAxisOfPane(int pane, CjeChannel* channel);
    bool PutOnRightAxis(CjeChannel* channel);
    bool AddRightOfPartner(CjeChannel* shown, CjeChannel* channel);
    bool HideRightAxis();
    // The dialog's check of a pane's choice; a refusal shows its error box.
    bool CheckAxes(CjeChannel* left, CjeChannel* right, CjeChannel* x) const;
    // Empty slots of panes 1 and 2 take pane 0's channels.
    void CopyPaneZero();

    // --- queries ---
    bool ShowsChannel(const CjeChannel* channel) const;
    bool IsXChannel(const CjeChannel* channel) const;
    // The x channels of the panes in use and the y slots the automatic zoom and the hit
    // tests start from: the active pane's, or the first pane's when none in use is active.
    void GetAxes(CjeGraphAxes& axes) const;
    int PaneOf(const CjeChannel* channel) const;
    CjeChannel* GetPartner(const CjeChannel* channel) const;
    // Same name, units and default range; two nulls are the same, one null is not.
    static bool SameQuantity(CjeChannel* a, CjeChannel* b);

    // --- choosing channels from the system's list ---
    bool AutoChoose(int pane, const CjeChannelVector& channels);
    bool AutoChooseAll(const CjeChannelVector& channels);
    bool ChooseDefaults(int pane, const CjeChannelVector& channels);
    bool ChooseDefaultsAll(const CjeChannelVector& channels);
    // Places a channel that has just been shown (multi-pane layouts).
    bool AssignNewChannel(CjeChannel* channel, const CjeChannelVector& channels);
    // The program-wide rotation over the panes when no rule places a new channel.
    static int& RotationCounter();

    CxxTString title;
    CxxTString secondText;
    std::int32_t optionWord = 0;
    ChartFormat format = ChartFormat::OneAxisFromZero;
    bool joinPoints = false;
    bool smoothJoin = false;
    std::int32_t joinStyle = 0;
    std::int32_t pointSize = 1;
    bool joinInTimeOrder = false;
    bool optionC = true;
    bool labels = true;
    bool optionD = true;
    bool scales = true;
    bool grid = true;
    bool optionE = true;
    bool zoomView = false;
    std::int32_t paneLayout = 0;
    std::array<CjeChannel*, kPanes> left{};
    std::array<CjeChannel*, kPanes> right{};
    std::array<CjeChannel*, kPanes> x{};
    std::int32_t activePane = 0;
    bool autoScaleWhileLogging = false;

private:
    bool RepeatsEarlierLeft(int pane, const CjeChannel* channel) const;
    bool RepeatsEarlierLeftOrRight(int pane, const CjeChannel* channel) const;
    void ClearPanesAfterZero();
};
