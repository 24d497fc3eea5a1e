// A font that many controls share: each user adds a reference while it draws with it, and
// the last release deletes the font, so that the next user makes it again (after a change of
// the system's fonts, say).
#pragma once

#include "platform/gdi/CGdiObject.h"

class CWnd;

class CaaSharedFont : public CFont {
public:
    CaaSharedFont() = default;
    ~CaaSharedFont() override;

    void AddRef() { ++m_refs; }
    // The last release deletes the font; the answer is the deletion's, 0 when nothing went.
    int Release();
    int DeleteFont();
    // The system's menu font, plain or bold.
    bool CreateMenuFont();
    bool CreateBoldMenuFont();
    // A copy of a window's font (WM_GETFONT), plain or bold.
    bool CreateFrom(CWnd* pWnd);
    bool CreateBoldFrom(CWnd* pWnd);

    int m_refs = 0;
    bool m_made = false;  // a create operation ran: users create the font only once
    bool m_valid = false; // a font handle is attached

private:
    bool CreateFromLogFont(LOGFONTW lf, bool bold);
};
