// The base of the program's picture tool bars: the main tool bar and the Model window's
// bars. A bar names the command of each picture of its strip; its buttons are pictures of
// that strip. A button may also start a second command when it is pressed and dragged out
// of the bar (the Model window creates an object where the mouse lets go).
#pragma once

#include "framework/ToolbarImages.h"
#include "platform/docview/CControlBar.h"

// One entry of a button list: whether it is shown, and an image (0 or more) or a separator
// as wide as minus the value. A value of -1 ends the list, so a separator is at least 2 wide.
struct CbarButtonEntry {
    bool shown = true;
    int value = -1;
};

class CbarToolBase : public CToolBar {
public:
    CbarToolBase();
    ~CbarToolBase() override;

    // The command of each image, GetImageCount() of them.
    virtual const UINT* GetImageCommands() const { return nullptr; }
    virtual int GetImageCount() const { return 0; }
    // The buttons of the current set, for bars that keep them as a list.
    virtual const CbarButtonEntry* GetButtonList(int flag) const;
    // Makes the bar in the frame; the base makes none.
    virtual BOOL Create(CWnd* pParentFrame);
    // The window exists and its frame shows no print preview.
    virtual bool CanLayout() const;
    // Reloads the pictures, makes the buttons again and lays the bar out.
    virtual void Relayout();
    virtual void SetImageButton(int index, int image);
    virtual void SetSeparator(int index, int width);
    // A gap with an id, where a control window sits.
    virtual void SetControlSeparator(int index, UINT id, int width);
    // Makes the shown entries the bar's buttons; with centre set they are centred in the
    // bar's width by two equal gaps. False when the buttons cannot be made.
    virtual bool ApplyButtonList(const CbarButtonEntry* list, bool centre);
    virtual bool BuildButtons();
    virtual bool LoadImages() { return false; }
    virtual bool UsesImageLists() const { return true; }
    // The command that dragging a button of this command out sends, 0 for none.
    virtual UINT GetDragCommand(UINT command) const;

    // The first image showing the command, -1 when none does.
    int ImageOfCommand(UINT command) const;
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
