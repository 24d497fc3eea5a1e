#include "views/common/CcbtnValue.h"

#include "engine/document/CjeSOB.h"

void CcbtnValue::OnLButtonDown(UINT nFlags, CPoint point) {
    CButton::OnLButtonDown(nFlags, point);
    m_held = true;
    Follow();
}

void CcbtnValue::OnLButtonUp(UINT nFlags, CPoint point) {
    CButton::OnLButtonUp(nFlags, point);
    m_held = false;
    Follow();
}

void CcbtnValue::OnMouseMove(UINT nFlags, CPoint point) {
    CButton::OnMouseMove(nFlags, point);
    if (m_held || GetCapture() == this)
        Follow();
}

void CcbtnValue::OnCaptureChanged(CWnd* pWnd) {
    CButton::OnCaptureChanged(pWnd);
    if (pWnd != this)
        m_held = false;
}

void CcbtnValue::Follow() {
    if (!m_object)
        return;
    int first = 0, second = 0, position = 0;
    m_object->GetSliderRange(first, second, position);
    const bool pushed = (GetState() & BST_PUSHED) != 0;
    m_object->SetValueFromSlider(pushed ? first : second, first, second);
}
