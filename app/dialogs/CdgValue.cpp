/*
 * Turns mouse input on one of four stacked controls into value changes of the object held in
 * m_request. SetFrom has to accept the request before the window is created, because ShownControl
 * and the later handlers work from the settled m_request. Slider, spin and check box events write
 * straight to the object, and UpdateData(FALSE) or RefreshSlider then brings the controls back in
 * line with it. Losing the activation merely hides the window; the next document notification ends
 * it. The object pointer is borrowed, so it is tested before use and cleared when the document
 * reports the object gone.
 */
#include "app/dialogs/CdgValue.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgSpin.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/windows/CPaintDC.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

constexpr int kValueControls[] = {IDC_VALUE_SLIDER, IDC_VALUE_SPIN, IDC_VALUE_BUTTON, IDC_VALUE_CHECK};

bool OffersSlider(CjeSOB* object) {
    return object && object->CanSetValue();
}

// An object whose value can be set can be stepped too, so it offers both controls. One that can
// merely step its model gets the spin without the slider.
bool OffersSpin(CjeSOB* object) {
    return object && (object->CanSetValue() || object->CanStepModel());
}

} // namespace

// The order of the tests decides what happens to a window larger than the client area: the left
// and top edges come last and win. With a client of 0 to 200, a window from 180 to 240 moves to
// 140 to 200. One 300 wide is first pushed to -100 to 200 and then set to 0 to 300, so its left
// part stays in view.
RECT ValueSetterInside(RECT window, const RECT& client) {
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    if (window.right > client.right) {
        window.right = client.right;
        window.left = window.right - width;
    }
    if (window.left < client.left) {
        window.left = client.left;
        window.right = window.left + width;
    }
    if (window.bottom > client.bottom) {
        window.bottom = client.bottom;
        window.top = window.bottom - height;
    }
    if (window.top < client.top) {
        window.top = client.top;
        window.bottom = window.top + height;
    }
    return window;
}

CdgValue::CdgValue(CjeDialog* owner) : CdgToolWindow(IDD_VALUE_POPUP, owner) {}

CdgValue::~CdgValue() {
    Detach();
}

std::unique_ptr<CdgValue> CdgValue::Open(const ValuePopupRequest& request) {
    auto window = std::make_unique<CdgValue>(request.owner);
    try {
        if (!window->SetFrom(request))
            return nullptr;
        // The constructor sets the popup template, so the choice for a child window has to be made
        // before CreateAndShow reads it.
        window->m_nIDTemplate = request.parent ? IDD_VALUE_CHILD : IDD_VALUE_POPUP;
        if (!window->CreateAndShow(request.parent))
            return nullptr;
    } catch (...) {
        // An exception counts as a failed opening: the unique_ptr releases the half-made window
        // and the caller gets null.
        return nullptr;
    }
    return window;
}

bool CdgValue::SetFrom(const ValuePopupRequest& request) {
    m_request = request;
    m_hasPosition = request.position != nullptr;
    if (m_hasPosition)
        m_position = *request.position;
    // The position belongs to the caller and may not outlive the call. Its value is in m_position
    // by now, so the copied pointer is dropped.
    m_request.position = nullptr;
    CjeSOB* object = request.object;
    if (!object || (!OffersSlider(object) && !OffersSpin(object)))
        return false;
    // An object that can only be stepped gets the spin, whatever style was asked for.
    if (!OffersSlider(object))
        m_request.style = 0;
    if (!OffersSpin(object))
        m_request.style = 1;
    m_request.style = m_request.style ? 1 : 0;
    return true;
}

int CdgValue::ShownControl() const {
    if (m_request.isSwitch)
        return m_request.style ? IDC_VALUE_CHECK : IDC_VALUE_BUTTON;
    return m_request.style ? IDC_VALUE_SLIDER : IDC_VALUE_SPIN;
}

CjeChannel* CdgValue::GetChannel() {
    return dynamic_cast<CjeChannel*>(m_request.object);
}

void CdgValue::Toggle() {
    CjeSOB* object = m_request.object;
    if (!object)
        return;
    int low = 0, high = 100, position = 0;
    object->GetSliderRange(low, high, position);
    // At the upper end of the slider the value is at its lower end: it goes to the other.
    object->SetValueFromSlider(position == high ? low : high, low, high);
}

BOOL CdgValue::OnInitDialog() {
    m_slider.SubclassDlgItem(IDC_VALUE_SLIDER, this);
    m_spin.SubclassDlgItem(IDC_VALUE_SPIN, this);
    m_button.SubclassDlgItem(IDC_VALUE_BUTTON, this);
    m_check.SubclassDlgItem(IDC_VALUE_CHECK, this);
    m_button.SetObject(m_request.object);
    // The slider must be subclassed by now, since RefreshSlider returns early without its window
    // handle.
    RefreshSlider();
    CaaDialog::OnInitDialog();
    // The four lie on one another at the corner; only one is ever shown.
    for (int id : kValueControls)
        if (CWnd* control = GetDlgItem(id))
            control->SetWindowPos(nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The size must be final before Place, which measures the window to keep it inside the parent.
    FitToChildren(this);
    Place();
    return TRUE;
}

void CdgValue::Place() {
    if (!m_hasPosition) {
        PlaceAtCursor(nullptr);
        return;
    }
    // With a parent the position is in client coordinates, which is also what SetWindowPos expects
    // for a child window. Without one it is a screen position and is used unchanged.
    RECT window{};
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    RECT at{m_position.x, m_position.y, m_position.x + width, m_position.y + height};
    if (m_request.parent && m_request.parent->m_hWnd) {
        RECT client{};
        m_request.parent->GetClientRect(&client);
        at = ValueSetterInside(at, client);
    }
    SetWindowPos(nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CdgValue::RefreshSlider() {
    CjeSOB* object = m_request.object;
    if (!object || !m_slider.m_hWnd)
        return;
    int low = 0, high = 100, position = 0;
    object->GetSliderRange(low, high, position);
    int shownLow = 0, shownHigh = 0;
    // This runs at each idle and running tick, so range and position are sent to the control only
    // when they differ, which spares needless redraws.
    m_slider.GetRange(shownLow, shownHigh);
    if (shownLow != low || shownHigh != high)
        m_slider.SetRange(low, high, TRUE);
    if (m_slider.GetPos() != position)
        m_slider.SetPos(position);
    m_slider.SetLineSize(1);
    m_slider.SetPageSize(10);
    // The upper end of the slider's range is the low end of the value, so a range of 0 to 100 with
    // position 100 clears the box and any other position checks it.
    if (m_check.m_hWnd)
        m_check.SetCheck(position != high ? BST_CHECKED : BST_UNCHECKED);
}

// Data goes one way, from the object to the controls. Nothing is read on saving, because the
// scroll, spin and click handlers have already changed the object.
void CdgValue::ExchangeData(DialogExchange& dx) {
    if (dx.Saving() || !m_request.object)
        return;
    const int shown = ShownControl();
    for (int id : kValueControls)
        CdgShowControl(this, id, id == shown);
    RefreshSlider();
    FitToChildren(this);
}

BOOL CdgValue::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_VALUE_CHECK && code == BN_CLICKED) {
        Toggle();
        // The box is set from the object's new position, not from the click, so it shows what the
        // object accepted.
        UpdateData(FALSE);
        return TRUE;
    }
    return CdgToolWindow::OnCommand(wParam, lParam);
}

BOOL CdgValue::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_VALUE_SPIN && header->code == UDN_DELTAPOS) {
        if (CjeSOB* object = m_request.object) {
            const int step = CdgSpinStep(header);
            auto* channel = dynamic_cast<CjeChannel*>(object);
            // A channel passes its number of decimals along with the step; other objects pass 0.
            if (step != 0)
                object->StepValue(step, channel ? channel->m_decimals : 0, false);
        }
        if (result)
            *result = 0;
        return TRUE;
    }
    return CdgToolWindow::OnNotify(wParam, lParam, result);
}

void CdgValue::Paint() {
    // The paint context is made even when nothing is drawn, because it validates the window.
    // Without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    auto* channel = GetChannel();
    if (!channel || !CjeSys::IsChannelKind(channel->GetKind()))
        return;
    CRect client;
    GetClientRect(&client);
    // Palette-relative colours keep their red, green and blue in the low three bytes.
    const auto colour = static_cast<COLORREF>(channel->m_colour & 0xFFFFFF);
    dc.FillSolidRect(&client, colour);
}

LRESULT CdgValue::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (m_slider.m_hWnd && reinterpret_cast<HWND>(lParam) == m_slider.m_hWnd) {
            if (CjeSOB* object = m_request.object) {
                int low = 0, high = 0;
                m_slider.GetRange(low, high);
                const UINT code = LOWORD(static_cast<DWORD>(wParam));
                // While the thumb is dragged the position comes in the high word of wParam and is
                // read as signed 16 bits, so 0xFFF6 means -10. For the other codes, such as line
                // and page steps, the control is asked.
                const int position =
                    code == TB_THUMBTRACK || code == TB_THUMBPOSITION
                        ? static_cast<int>(static_cast<short>(HIWORD(static_cast<DWORD>(wParam))))
                        : m_slider.GetPos();
                object->SetValueFromSlider(position, low, high);
            }
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
        // A right click swaps slider and spin when the object offers both. For a two-state value
        // it toggles the check box form and leaves the push button form alone.
        if (!m_request.isSwitch) {
            if (OffersSlider(m_request.object) && OffersSpin(m_request.object))
                m_request.style = m_request.style ? 0 : 1;
        } else if (m_request.style) {
            Toggle();
        }
        UpdateData(FALSE);
        // The focus moves to the control now shown, since the one that had it may just have been
        // hidden.
        if (CWnd* shown = GetDlgItem(ShownControl()))
            shown->SetFocus();
        return 0;
    case WM_ACTIVATE: {
        const LRESULT result = CdgToolWindow::WindowProc(message, wParam, lParam);
        // The handle is tested again because the base handling may have destroyed the window.
        if (LOWORD(static_cast<DWORD>(wParam)) == WA_INACTIVE && m_hWnd)
            ShowWindow(SW_HIDE);
        return result;
    }
    default:
        break;
    }
    return CdgToolWindow::WindowProc(message, wParam, lParam);
}

void CdgValue::OnDocumentChange(const CjeHintNote& note) {
    if (Ending())
        return;
    if (!m_hWnd) {
        DestroyNow();
        return;
    }
    // Once hidden (it lost the activation), the next word from the document ends it.
    if (!IsWindowVisible()) {
        EndSoon();
        return;
    }
    if (EndsEveryToolWindow(note.hint)) {
        EndSoon();
        return;
    }
    if (IsObjectGoneHint(note.hint)) {
        if (note.Object() && note.Object() == m_request.object) {
            // The pointer is cleared before EndSoon, so that messages arriving before the window
            // ends find no object rather than a dead one.
            m_request.object = nullptr;
            m_button.SetObject(nullptr);
            EndSoon();
        }
        return;
    }
    switch (note.hint) {
    case CjeHint::IdleTick:
    case CjeHint::RunningTick:
        RefreshSlider();
        return;
    case CjeHint::AxisChannelChanged:
        if (!m_request.object)
            EndSoon();
        else
            UpdateData(FALSE);
        return;
    default:
        return;
    }
}
