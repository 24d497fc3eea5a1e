/*
 * Answers system colours from the application's Qt palette and keeps one solid brush for each
 * colour handed out. GetSysColor is the single source: the brush cache and the reading of class
 * background brushes both go through it, so a palette change reaches them at the next call.
 */
#include "platform/gdi/SysColors.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <QPalette>

#include <map>

namespace {
// A COLORREF has no alpha, so the palette colour's transparency is dropped.
COLORREF Ref(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}
} // namespace

DWORD GetSysColor(int nIndex) {
    EnsureQtApplication();
    // Taken anew at each call instead of being cached, so the answer follows the current desktop
    // theme.
    const QPalette p = QApplication::palette();
    switch (nIndex) {
    case COLOR_WINDOW:
        return Ref(p.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
    case COLOR_CAPTIONTEXT:
        return Ref(p.color(QPalette::Active, QPalette::WindowText));
    case COLOR_BTNTEXT:
        return Ref(p.color(QPalette::Active, QPalette::ButtonText));
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_MENUBAR:
    case COLOR_SCROLLBAR:
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
        return Ref(p.color(QPalette::Active, QPalette::Button));
    case COLOR_BTNSHADOW:
        return Ref(p.color(QPalette::Active, QPalette::Dark));
    case COLOR_BTNHIGHLIGHT:
        return Ref(p.color(QPalette::Active, QPalette::Light));
    case COLOR_3DDKSHADOW:
    case COLOR_WINDOWFRAME:
        return Ref(p.color(QPalette::Active, QPalette::Shadow));
    case COLOR_3DLIGHT:
        return Ref(p.color(QPalette::Active, QPalette::Midlight));
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT:
    case COLOR_ACTIVECAPTION:
    case COLOR_GRADIENTACTIVECAPTION:
        return Ref(p.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return Ref(p.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_GRAYTEXT:
    // Grey text is the one group read from the disabled palette.
    case COLOR_INACTIVECAPTIONTEXT:
        return Ref(p.color(QPalette::Disabled, QPalette::Text));
    case COLOR_INFOTEXT:
        return Ref(p.color(QPalette::Active, QPalette::ToolTipText));
    case COLOR_INFOBK:
        return Ref(p.color(QPalette::Active, QPalette::ToolTipBase));
    case COLOR_HOTLIGHT:
        return Ref(p.color(QPalette::Active, QPalette::Link));
    case COLOR_INACTIVECAPTION:
    case COLOR_GRADIENTINACTIVECAPTION:
        return Ref(p.color(QPalette::Inactive, QPalette::Highlight));
    case COLOR_BACKGROUND:
    case COLOR_APPWORKSPACE:
        return Ref(p.color(QPalette::Active, QPalette::Mid));
    // An unknown index answers 0, which cannot be told from black.
    default:
        return 0;
    }
}

HBRUSH GetSysColorBrush(int nIndex) {
    // The map is never freed, and its brushes are shared by their users, so none may be deleted.
    static auto* brushes = new std::map<std::pair<int, COLORREF>, HBRUSH>;
    COLORREF colour = GetSysColor(nIndex);
    // The colour is part of the key: after a palette change the same index gets a new brush, while
    // the old one stays valid for whoever still holds it.
    auto key = std::make_pair(nIndex, colour);
    auto it = brushes->find(key);
    if (it == brushes->end())
        it = brushes->emplace(key, CreateSolidBrush(colour)).first;
    return it->second;
}

COLORREF BrushPaintColour(HBRUSH brush) {
    if (!brush)
        return CLR_INVALID;
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small values are not handles but a colour index plus one, the shift keeping index 0 apart
    // from null. COLOR_WINDOW + 1 thus gives the colour of COLOR_WINDOW. This has to be decided
    // before GetObjectW, which needs a real object.
    if (value <= COLOR_MENUBAR + 1)
        return GetSysColor(static_cast<int>(value) - 1);
    LOGBRUSH lb;
    if (GetObjectW(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID)
        return lb.lbColor;
    // Brushes without one solid colour, such as patterns, count as white.
    return RGB(255, 255, 255);
}
