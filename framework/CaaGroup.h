// Moves the controls of a dialog that lie in one rectangle together, so that a dialog can
// swap panels of controls in and out of view. The members are collected once, at Attach.
#pragma once

#include "platform/base/CObject.h"
#include "platform/windows/CWnd.h"

class CaaGroup : public CObject {
public:
    struct Record {
        HWND dialog = nullptr;
        int originX = 0, originY = 0;
        RECT rect{0, 0, 0, 0}; // dialog client coordinates
        HWND first = nullptr, last = nullptr;
        int targetX = 0, targetY = 0;
    };

    void Attach(CWnd* pDialog, const RECT& rect);
    // To the point, or back to where it was attached.
    void MoveTo(const POINT* point = nullptr);
    // So that control B comes to where control A is (-1: a control at 0,0); without both ids,
    // back to the origin.
    void MoveRelative(int idA, int idB);

    CWnd* m_pDialog = nullptr;
    Record m_group;

private:
    RECT ChildRect(HWND child) const;
};
