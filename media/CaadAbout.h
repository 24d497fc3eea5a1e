// The about box: the program's name, publisher, version, rights line and a link to the
// publisher's site, from its dialog template. It runs modally for the About command and as
// a modeless, top-most splash at start and over the new-document chooser; the splash closes
// by itself after three seconds, or at once on a click or a key.
//
// The link lights up (underlined, hand pointer) under the mouse and is opened by the
// desktop's opener; its address is the template's hidden text beside it, a setting of the
// resources.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaDialog.h"
#include "platform/gdi/CGdiObject.h"

// What the application hands over for both ways of showing the box. Empty texts leave the
// template's own.
struct CaaAboutRequest {
    CxxTString m_name;      // the program's name
    CxxTString m_publisher; // the publisher line
    CxxTString m_version;   // the version text
    CxxTString m_rights;
    CxxTString m_linkText;    // shown
    CxxTString m_linkAddress; // opened (the link text when the template has no address)
    UINT m_templateId = 22;
};

class CaadAbout : public CaaDialog {
public:
    static constexpr UINT_PTR kSplashTimer = 1;
    static constexpr UINT kSplashMs = 3000;
    static constexpr COLORREF kLinkColour = 0xC00000;
    static constexpr int kLinkId = 25147;
    static constexpr int kAddressId = 25148;

    explicit CaadAbout(const CaaAboutRequest& request, CWnd* parent = nullptr);
    ~CaadAbout() override;

    static INT_PTR ShowModal(const CaaAboutRequest& request, CWnd* parent);
    // The splash deletes itself once its window is gone; null when it could not be made.
    static CaadAbout* ShowSplash(const CaaAboutRequest& request, CWnd* parent);

    // A modal box is made by its modal run; only the splash is created here.
    BOOL Create(UINT templateId, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnDestroy() override;
    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

    // Closing starts once: the timer stops and a close message is posted.
    void BeginClose();
    void OpenLink();
    bool IsSplash() const { return m_splash; }
    bool IsClosing() const { return m_closing; }
    // The link control's rectangle in the box's client area.
    RECT LinkRect();
    bool LinkLit();
    // Live splash windows (they delete themselves).
    static int SplashCount();

protected:
    void PostNcDestroy() override;

private:
    // Lights the link while the client point is on it; true when it is.
    bool UpdateLink(POINT point);
    // The link's font back, the copies gone, the timer stopped.
    void End();

    CaaAboutRequest m_request;
    HFONT m_linkFontBefore = nullptr;
    bool m_linkFontTaken = false;
    CFont m_linkPlain;
    CFont m_linkUnderlined;
    bool m_splash = false;
    UINT_PTR m_timer = 0;
    bool m_closing = false;
};
