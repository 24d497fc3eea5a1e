/*
 * Turns the button's pushed look into one of two values of the object. The mouse handlers let the
 * base class act first and then post a private message, and Follow reads the button's state when
 * that message arrives.
 */
#include "views/common/CcbtnValue.h"

#include "engine/document/objects/CjeSOB.h"

namespace {
constexpr UINT kFollowMessage = WM_APP + 0x2A1;
}

void CcbtnValue::OnLButtonDown(UINT nFlags, CPoint point) {
    CButton::OnLButtonDown(nFlags, point);
    m_held = true;
    FollowSoon();
}

void CcbtnValue::OnLButtonUp(UINT nFlags, CPoint point) {
    CButton::OnLButtonUp(nFlags, point);
    m_held = false;
    FollowSoon();
}

void CcbtnValue::OnMouseMove(UINT nFlags, CPoint point) {
    CButton::OnMouseMove(nFlags, point);
    // The capture test covers a drag in which m_held has already been cleared.
    if (m_held || GetCapture() == this)
        FollowSoon();
}

void CcbtnValue::OnCaptureChanged(CWnd* pWnd) {
    CButton::OnCaptureChanged(pWnd);
    if (pWnd != this)
        m_held = false;
}

LRESULT CcbtnValue::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kFollowMessage) {
        Follow();
        return 0;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

void CcbtnValue::FollowSoon() {
    // Posting rather than calling lets the current mouse message finish before the pushed state is
    // read.
    if (m_object)
        PostMessage(kFollowMessage);
}

void CcbtnValue::Follow() {
    // Tested again because SetObject may have cleared the object after the message was posted.
    if (!m_object)
        return;
    int first = 0, second = 0, position = 0;
    m_object->GetSliderRange(first, second, position);
    // With a range of 0 to 100, pushed sets 0 and released sets 100; the current position is not
    // used.
    const bool pushed = (GetState() & BST_PUSHED) != 0;
    m_object->SetValueFromSlider(pushed ? first : second, first, second);
}
