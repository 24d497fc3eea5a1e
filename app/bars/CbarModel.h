// The Model window's run bar and its two small tool bars. The run bar holds the model's run
// mode ("Free" or "Run"), the number of increments of a run and a speed slider; the create
// bar makes model objects (its buttons can be dragged onto the model), the model tool bar
// switches the view between zoom to fit and normal size and between values and labels. The
// bar follows the document on every idle update and touches a control only when it differs.
#pragma once

#include "app/bars/CbarBase.h"
#include "app/bars/CbarPanel.h"
#include "framework/CaaEdit.h"
#include "platform/controls/Controls.h"
#include "views/window/CcfModel.h"

#include <cstdint>
#include <string>

class CjeDoc;
class CjeModeller;

// Creates model objects; dragging a button out lets the Model view place the new object.
class CbarCreate : public CbarBase {
public:
    UINT GetDragCommand(UINT command) const override;
};

// Zoom to fit and values-or-labels: two switches whose pictures show the Model view's state.
class CbarModelTool : public CbarBase {
public:
    static constexpr int kZoomToFitOn = 0;
    static constexpr int kZoomToFitOff = 1;
    static constexpr int kValuesShown = 2;
    static constexpr int kLabelsShown = 3;

    // The two buttons after the bar's resource is loaded.
    void SetButtonsFromView();
    // The view's flags, for the pictures of the next update.
    void SetViewFlags(bool zoomToFit, bool valuesShown);
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    bool m_zoomToFit = false;
    bool m_valuesShown = true;
};

class CbarModel : public CbarPanel, public CcfModelRunBar {
public:
    static constexpr UINT kBarId = 44;
    static constexpr int kDefaultIncrements = 100;
    static constexpr int kIncrementsWithoutDocument = 600;
    // Typed increments outside this are refused: the count stays.
    static constexpr int kMaxTypedIncrements = 1000000;

    CbarModel();
    ~CbarModel() override;

    // --- the frame's view of the bar ---
    BOOL Create(CWnd* frame) override;
    void SetDocument(CjeDoc* doc) override;
    CControlBar& GetControlBar() override { return *this; }
    void SetViewFlags(bool zoomToFit, bool valuesShown) override {
        m_modelToolBar.SetViewFlags(zoomToFit, valuesShown);
    }
    static std::unique_ptr<CcfModelRunBar> Make();

    CjeDoc* GetDocument() const { return m_doc; }
    CbarCreate& GetCreateBar() { return m_createBar; }
    CbarModelTool& GetModelToolBar() { return m_modelToolBar; }
    int GetLayoutState() const { return m_layoutState; }

    // --- the rules the bar follows, apart from its windows ---
    // 0 without a document; 4 while the active logger is idle, plus 3 while modelling in run
    // mode 1, 2 in another non-zero run mode, 1 in run mode 0.
    static int LayoutStateOf(CjeDoc* doc);
    // The next entry of the increments table: a negative step goes to the next larger one.
    static int StepIncrements(int value, int delta);
    // The slider position for a speed factor, and the factor for a position (0 when none).
    static int SpeedToPosition(double factor);
    static double PositionToSpeed(int position);
    // A typed count: a whole number from 1 to the maximum, else false.
    static bool ParseIncrements(const std::u16string& text, int& value);

    // --- what the user does ---
    void OnIncrementsTyped();
    void OnIncrementsSpin(int delta);
    void OnSpeedReleased();
    void OnModeChosen();
    void OnModeListOpening();

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    CjeModeller* Modeller() const;
    // The modeller's item count less one (the increments), or the count without a document.
    int IncrementsFromModeller() const;
    void SetModellerIncrements(int increments);
    void ShowIncrements(int value);
    // The notifications of the bar's own controls; false for any other command.
    bool OnControlCommand(UINT id, UINT code);
    void Refresh();
    void Layout();

    CjeDoc* m_doc = nullptr;
    CComboBox m_mode;
    CSliderCtrl m_speed;
    int m_speedShown = -1; // none given yet
    int m_speedTaken = -1;
    CaaEdit m_increments;
    bool m_guard = false;
    int m_lastIncrements = kDefaultIncrements;
    std::u16string m_lastIncrementsText = u"100";
    CbarCreate m_createBar;
    CbarModelTool m_modelToolBar;
    bool m_barsMade = false;
    int m_layoutState = 255;
    // The template's height: the bar's one row. The bar grows a second row for its tool bars
    // when its window is too narrow to hold them beside the controls.
    int m_rowHeight = 0;
    bool m_growing = false;
};
