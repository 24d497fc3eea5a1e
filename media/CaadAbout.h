// The about box: the program's name, publisher, version, rights line and a link to the
// publisher's site. It runs modally for the About command and as a modeless, top-most
// splash at start and over the new-document chooser; the splash closes by itself after
// three seconds, or at once on a click or a key.
//
// The link lights up (underlined, hand pointer) under the mouse and is opened by the
// desktop's opener; its address is a setting of the resources.
#pragma once

#include "core/CxxTString.h"
#include "platform/CGdiObject.h"
#include "platform/CWnd.h"

// What the application hands over for both ways of showing the box.
struct CaaAboutRequest {
    CxxTString m_name;      // the program's name
    CxxTString m_publisher; // the publisher line
    CxxTString m_version;   // the version text
    CxxTString m_rights;
    CxxTString m_linkText;    // shown
    CxxTString m_linkAddress; // opened (the link text when empty)
    UINT m_templateId = 22;
};

class CaadAbout : public CWnd {
public:
    static constexpr UINT_PTR kSplashTimer = 1;
    static constexpr UINT kSplashMs = 3000;
    static constexpr COLORREF kLinkColour = 0xC00000;

    explicit CaadAbout(const CaaAboutRequest& request);
    ~CaadAbout() override;

    static void ShowModal(const CaaAboutRequest& request, CWnd* parent);
    // The splash deletes itself once its window is gone; null when it could not be made.
    static CaadAbout* ShowSplash(const CaaAboutRequest& request, CWnd* parent);

    // Closing starts once: the timer stops and a close message is posted.
    void BeginClose();
    void OpenLink();
    bool IsSplash() const { return m_splash; }
    bool IsClosing() const { return m_closing; }
    const RECT& LinkRect() const { return m_linkRect; }
    bool LinkLit() const { return m_linkLit; }
    // Live splash windows (they delete themselves).
    static int SplashCount();

    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnClose() override;
    void OnDestroy() override;

private:
    bool CreateBox(CWnd* parent);
    void Layout();
    // Lights the link while the point is on it; true when it is.
    bool UpdateLink(POINT point);
    void End();

    CaaAboutRequest m_request;
    bool m_splash = false;
    bool m_closing = false;
    bool m_ended = false;
    UINT_PTR m_timer = 0;
    CFont m_textFont;
    CFont m_titleFont;
    CFont m_linkFont;
    CFont m_linkUnderlined;
    bool m_linkLit = false;
    RECT m_linkRect{0, 0, 0, 0};
    RECT m_okRect{0, 0, 0, 0};
};
