// The document's pair of data cursors: the tool the Analyse menu, the zoom and zone
// rectangles, the captions and the variable drawing work with, the two ends the Graph,
// Table and Chart windows draw, and the read-outs the analysis monitor shows for them.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeDocParts.h"

#include <array>
#include <cstdint>

class CjeCaption;
class CjeChannel;
class CjeMonitor;
class CjeOrder;
class CjeSOB;
class CxxArchive;
class CxxDynamic;

// One position of the pair: the moving end, the anchor end and what a tool needs of them.
class CjeCursorPosition {
public:
    CjeCursorPosition() = default;
    virtual ~CjeCursorPosition() = default;
    CjeCursorPosition(const CjeCursorPosition&) = default;
    CjeCursorPosition& operator=(const CjeCursorPosition&) = default;

    virtual void Serialize(CxxArchive& ar);
    // The flags that older documents kept at their end.
    virtual void ReadLegacyTail(CxxArchive& ar);
    static CxxDynamic& Creator();

    void DropReference(const CjeSOB* object);
    // The items the mode covers, sorted, into first and second; answers the mode's main
    // item.
    int GetModeItems(int mode, CjeOrder* order, int& first, int& second) const;
    bool IsItemInRange(int mode, CjeOrder* order, int item) const;

    std::int32_t pane = -1;
    CjeChannel* xChannel = nullptr;
    CjeChannel* readChannel = nullptr;
    std::int32_t item = 0;
    std::int32_t reserved1 = 0;
    double x = 0;
    double y = 0;
    double value = 0;
    double anchorY = 0;
    std::int32_t anchorItem = 0;
    std::int32_t reserved2 = 0;
    double anchorValue = 0;
    CjeChannel* secondChannel = nullptr;
    std::int32_t rectStarted = 0;
    std::int32_t rectPane = -1;
    std::int32_t activePoint = 0;
    std::array<double, 8> points{};
    std::int32_t drawCount = 0;
    bool ctrlKey = false;
    bool toolArmed = false;

private:
    // Values from a file index panes and caption points: out-of-range ones are taken back.
    void Sanitise();
};

// The main window's status bar as the cursor drives it: the progress bar that shows where
// the cursor stands, the Cursor pane text and the bar layout. The main frame implements it;
// without one the calls go nowhere.
class CjeCursorStatus {
public:
    virtual ~CjeCursorStatus() = default;
    virtual void SetProgress(double value, double low, double high) = 0;
    virtual void ShowProgress(bool show) = 0;
    virtual void SetCursorText(const CxxTString& text) = 0;
    virtual void RecalcLayout() = 0;
};

// The analysis settings the document's dialog edits; true on OK.
struct CjeAnalysisSettings {
    CjeChannel* timeChannel = nullptr;
    std::int32_t gradientHalfWidth = 4;
    bool ratioLaterOverEarlier = true;
    double gradientPercent = 1.0;
};

// The visible data area a graph caption must stay inside, in the fractions of the shown x
// and y spans that the caption points use.
struct CjeCaptionLimits {
    double xFrom = 0.0;
    double yFrom = 0.0;
    double xTo = 1.0;
    double yTo = 1.0;
};

class CjeCursor : public CjeCursorPart {
public:
    CjeCursor();
    ~CjeCursor() override;

    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    virtual void ReadLegacyTail(CxxArchive& ar);
    static CxxDynamic& Creator();

    // --- what the document and the channels ask ---
    int GetCursorItem() override { return shown ? position.item : -1; }
    int GetToolMode() const override { return toolMode; }
    // The tool remembered to come back to.
    int GetToolMode2() const override { return savedMode; }
    void SetToolMode2(int mode) override { savedMode = mode; }
    CjeChannel* GetAdjustedVariable() const override { return variable; }
    void SetAdjustedVariable(CjeChannel* channel) override { variable = channel; }
    bool IsChartCaptionMode() override { return toolMode == kToolChartCaption; }
    int GetGradientSpan() override { return gradientHalfWidth; }
    int GetStepsDistance() override { return stepSpacing; }
    double GetSnapDistance(CjeChannel* channel) override { return GetGradientWindow(channel); }

    // --- queries ---
    bool HasData();
    bool IsActive() { return HasData(); }
    static bool IsAnalysisMode(int mode);
    bool IsAnalysisTool() const { return IsAnalysisMode(toolMode); }
    static bool IsTwoEndedMode(int mode) {
        return IsAnalysisMode(mode) || mode == kToolZoom || mode == kToolZone;
    }
    int GetIntervalState();
    bool IsZoomOn() const { return shown && toolMode == kToolZoom; }
    bool IsZoneOn() const { return shown && toolMode == kToolZone; }
    bool IsGraphCaptionMode() const { return toolMode == kToolFree; }
    bool IsCaptionMode() const { return toolMode == kToolFree || toolMode == kToolChartCaption; }
    // Whether the Analyse menu item of a tool (readings, gradient, an analysis tool or the
    // interval) or of Lock (0, no tool) is checked.
    bool IsToolChecked(int tool) const;
    int GetActivePane();
    CjeChannel* GetAxisChannel();
    CjeChannel* GetYChannel();
    CjeOrder* GetAxisChannelOrder();
    bool HasOwnChannel();
    CjeChannel* GetReferenceChannel();
    bool IsUsableChannel(CjeChannel* channel);
    double GetGradientWindow(CjeChannel* channel);
    bool GetCursorPaneText(CxxTString& text);

    // --- commands ---
    void SetToolMode(int requested) override;
    int SetMode(int mode, int item) override;
    void SetReadingsMode(int item);
    void SelectChannel(bool lockOn, CjeChannel* channel);
    void ToggleLock() { SelectChannel(!lock, nullptr); }
    void SetIntervalFixed(bool fixed);
    void ToggleIntervalFixed() { SetIntervalFixed(!intervalFixed); }
    void RunAnalysisSettings();
    void NextTool();
    void Show(const CjeCursorPosition& at);
    bool MoveToPoint(bool force, const CjeCursorPosition* at);
    bool SetPosition(const CjeCursorPosition& at);

    // --- life cycle ---
    void Hide();
    void Clear() override;
    void SaveState();
    void SaveAndHide();
    void Restore();
    void Refresh();
    void Suspend();
    // A document just read takes up the tool it was saved with, or rests its monitor.
    void TakeUpLoadedTool();
    void DropReference(const CjeSOB* object);
    void SwitchPaneQuiet(int pane) override;

    // --- read-outs ---
    void SetupMonitor();
    void Recalculate();
    void SetMonitorHeadings();
    void FormatVariableText(CxxTString& text);

    // --- navigation and mouse tools ---
    bool CanStepBack() const override { return position.item == -1 || position.item > 0; }
    bool CanStepForward() override;
    void NudgeLeft(bool other) override { Nudge(-1, other, false); }
    void NudgeRight(bool other) override { Nudge(1, other, false); }
    void NudgeLeftInZone(bool other) override { Nudge(-1, other, true); }
    void NudgeRightInZone(bool other) override { Nudge(1, other, true); }
    void StepBack() override { Step(-1); }
    void StepForward() override { Step(1); }
    void GoToItem(int item);
    void GoToFraction(double fraction) override;
    void Release();
    void SwitchPane(int pane, const CjeCursorPosition& at);
    void MoveTo(CjeChannel* channel, int item);
    void ResetPosition();
    void DrawVariable(bool final, bool announceAdjusted);
    // A click while a graph caption is placed: the next point is fixed, or the caption
    // takes its new place; the chart's caption follows the mouse.
    void Track(const CjeCaptionLimits& limits, bool final, bool force);
    bool TrackChartCaption(bool force, const CjeCursorPosition* at);
    void GetZoneBounds(CjeOrder& order, int& low, int& high, bool reverse);
    int OrderRange(CjeOrder& order, int orderPosition, bool reverse, bool keep);

    // --- stored fields ---
    bool lock = false;
    CjeChannel* lockedChannel = nullptr;
    std::int32_t gradientHalfWidth = 4;
    bool ratioLaterOverEarlier = true;
    double gradientPercent = 1.0;
    std::int32_t stepSpacing = 4;
    std::int32_t toolMode = kToolOff;
    bool intervalFixed = false;
    double fixedInterval = 0;
    CjeCursorPosition position;
    bool shown = false;
    bool dragging = false;
    std::int32_t savedMode = kToolOff;
    CjeCursorPosition savedPosition;
    bool savedFixed = false;
    double savedInterval = 0;
    bool savedDragging = false;
    CjeSOB* caption = nullptr;
    CjeChannel* variable = nullptr;

private:
    CjeMonitor* Monitor();
    bool MonitorIsLive();
    void Send(CjeHint hint, CjeHintPayload payload = {});
    void EnsureLockedChannel();
    bool ReadEnds(int item, CjeChannel* reference, CjeChannel* xChannel, CjeOrder& order);
    void FindSecondChannel(CjeCursorPosition& at);
    void ReadSecondAnchor(CjeCursorPosition& at);
    void PlaceFixedAnchor(CjeCursorPosition& at);
    bool HasPositionChanged(const CjeCursorPosition& current, const CjeCursorPosition& next);
    bool TakePosition(bool force, CjeCursorPosition& next);
    void ShowProgressAt(int item);
    void SetCursorText(const CxxTString& text);
    // The main window's status bar as the document's services give it; null shows nothing.
    CjeCursorStatus* StatusBar() const;
    void BeginDrag();
    // Takes a position whose anchor moved: the move is told, the read-out cleared and the
    // monitor set up again, then `anchorHint`; a drag begins unless one runs.
    void TakeAnchor(const CjeCursorPosition& next, CjeHint anchorHint);
    void Nudge(int direction, bool other, bool inZone);
    void Step(int direction);
    void MoveXByStep(CjeCursorPosition& at, int direction);
    void ReadOwnValue(CjeCursorPosition& at);
    int LastItem();
    int NeighbourItem(int item, int direction, bool inZone);
    int TableNeighbourItem(int item, int direction);
    CjeCaption* PlacingCaption() const;
    void FillCaptionPoints(CjeCursorPosition& at);
    void FollowCaption(CjeCursorPosition& at);
    void FinishCaption();
    void ResetSavedState();
};
