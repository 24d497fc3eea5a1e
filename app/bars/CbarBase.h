// The base of the program's picture tool bars whose buttons can also be dragged out: the main
// tool bar and the Model window's two small bars. Pressing a button and moving the mouse past
// the system's drag distance sends the button's drag command to the bar's owner instead of
// the click (the Model window creates an object where the mouse lets go).
#pragma once

#include "framework/ToolbarImages.h"
#include "platform/docview/CControlBar.h"

class CbarBase : public CToolBar {
public:
    // The colour around each picture of the strips.
    static constexpr COLORREF kMaskColour = RGB(236, 233, 216);

    CbarBase();
    ~CbarBase() override;

    // The command that dragging a button of this command out sends, 0 for none.
    virtual UINT GetDragCommand(UINT command) const;

    // A flat, visible bar with tips, its buttons from a tool-bar resource and its normal and
    // disabled pictures from two 24-pixel strips; false when any of it cannot be made.
    bool CreateBar(CWnd* parent, UINT id, UINT resource, UINT normalBitmap, UINT disabledBitmap);

    // The drag command armed by the last press, 0 when none is.
    UINT GetArmedDragCommand() const { return m_dragCommand; }

protected:
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnDestroy() override;

    // The command of the button under a point of the bar, 0 for none or a separator.
    UINT CommandAt(CPoint point) const;
    // Ends whatever the mouse was doing (the pressed button included, so it sends no click)
    // and sends the command to the bar's owner.
    void CancelModesAndSend(UINT command);
    // Takes the image lists off the bar and deletes them.
    void DeleteImages();

    ToolbarImages m_images;
    UINT m_dragCommand = 0;
    CPoint m_dragStart;
};
