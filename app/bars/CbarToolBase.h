// The base of the main tool bar, whose button sets change with the document: a bar names
// the command of each picture of its strip, and its buttons are pictures of that strip. The
// dragging out of buttons is the picture bars' common base's.
#pragma once

#include "app/bars/CbarBase.h"

// One entry of a button list: whether it is shown, and an image (0 or more) or a separator
// as wide as minus the value. A value of -1 ends the list, so a separator is at least 2 wide.
struct CbarButtonEntry {
    bool shown = true;
    int value = -1;
};

class CbarToolBase : public CbarBase {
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

    // The first image showing the command, -1 when none does.
    int ImageOfCommand(UINT command) const;
};
