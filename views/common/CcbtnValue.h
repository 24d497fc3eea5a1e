// A push button that works a model object like a momentary switch: the object sits at the
// first end of its slider range while the button shows pushed, at the second end otherwise.
// Dragging off the button while holding it lets the object go back, and returning pushes it
// again, as the button's own look does.
#pragma once

#include "platform/controls/Controls.h"

class CjeSOB;

class CcbtnValue : public CButton {
public:
    void SetObject(CjeSOB* object) { m_object = object; }
    CjeSOB* GetObject() const { return m_object; }

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnCaptureChanged(CWnd* pWnd) override;

private:
    void Follow();

    CjeSOB* m_object = nullptr; // not owned
    // The button is held: it has the mouse from the press to the release, whether the
    // platform routes that through a capture or the toolkit's own grab.
    bool m_held = false;
};
