// The value setter: a small window without a caption through which the user sets the value of
// one model object with the mouse: a vertical slider (top is the upper end of the range), a
// spin button, or, for a value that only switches between two states, a check box or a push
// button. It stands where the user clicked, hides as soon as it loses the activation and goes
// at the next document notification.
#pragma once

#include "app/dialogs/CdgToolWindow.h"
#include "engine/document/parts/CjeDialog.h"
#include "platform/controls/Controls.h"
#include "views/common/CcbtnValue.h"

#include <cstdint>
#include <memory>

struct ValuePopupRequest {
    CjeDialog* owner = nullptr;
    CjeSOB* object = nullptr;
    // Two states only: a check box or a push button in place of the slider or the spin.
    std::uint8_t isSwitch = 0;
    // 1: the slider (or the check box); 0: the spin (or the push button).
    std::uint8_t style = 1;
    // The Model view the window is a child of, or null for a window of its own.
    CWnd* parent = nullptr;
    // The top-left corner in the parent's client area (on the screen without a parent);
    // null: at the mouse pointer.
    const POINT* position = nullptr;
};

// A window rectangle moved back inside the parent's client area: right edge, left edge,
// bottom edge, then top edge.
RECT ValueSetterInside(RECT window, const RECT& client);

class CdgValue : public CdgToolWindow, public CjeValueWindow {
public:
    explicit CdgValue(CjeDialog* owner = nullptr);
    ~CdgValue() override;

    // The window shown, or null (nothing left behind) without an object that offers a
    // slider or a spin, or when the window cannot be made.
    static std::unique_ptr<CdgValue> Open(const ValuePopupRequest& request);

    bool SetFrom(const ValuePopupRequest& request);
    bool HasChannel() const { return m_request.object != nullptr; }
    // The control shown: 1448 slider, 1449 spin, 1450 push button or 1451 check box.
    int ShownControl() const;
    const ValuePopupRequest& Settings() const { return m_request; }
    // The check box's toggle: the value goes to the other end of its range.
    void Toggle();

    // --- the owner's interface ---
    void Close() override { DestroyNow(); }
    void OnDocumentChange(const CjeHintNote& note) override;
    void GetSettings() override {}
    CjeChannel* GetChannel() override;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CjeToolWindow* Face() override { return this; }

private:
    void RefreshSlider();
    void Place();
    void Paint();

    ValuePopupRequest m_request;
    POINT m_position{};
    bool m_hasPosition = false;
    CSliderCtrl m_slider;
    CWnd m_spin;
    CcbtnValue m_button;
    CButton m_check;
};
