/*
 * Serves the theme API for the button and tooltip classes on top of the application's Qt style and
 * palette. OpenThemeData makes a handle and registers it, and the calls that draw or measure with
 * a handle first check it against that register. Button parts are painted by the style into a
 * picture that is then put on the DC, and the measuring calls ask the same style, so sizes and
 * drawing agree. A table near the end hands the functions out by name, as a dynamically loaded
 * library would. Qt's style and palette are used throughout, so drawing belongs on the GUI thread.
 */
#include "platform/gdi/UxTheme.h"

#include "platform/windows/CWnd.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/OwnerDraw.h"
#include "platform/gdi/SysColors.h"
#include "platform/qt/AlphaImage.h"
#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cstring>
#include <map>
#include <set>
#include <string>

// The record behind a theme handle. Its class is settled at opening and decides how later calls
// read a part number.
struct HTHEME__ {
    HWND hwnd = nullptr;
    bool tooltip = false; // the "TOOLTIP" class; "BUTTON" otherwise
};

namespace {

// EnableTheming's switch, read when a theme is opened and by IsThemeActive and IsAppThemed.
// Handles already open go on working when it is turned off.
bool g_themingEnabled = true;
bool g_libraryAvailable = true;
// The one export name GetThemeProcAddress reports as absent; setting another replaces it.
std::string g_missingFunction;

// The handles now open. The set is allocated once and never freed, so it still exists for calls
// made while static objects are being destroyed.
std::set<HTHEME>& Themes() {
    static auto* themes = new std::set<HTHEME>;
    return *themes;
}
// The theme last opened for each window, as GetWindowTheme answers it. A second opening replaces
// the entry, but the first handle stays open and still has to be closed.
std::map<HWND, HTHEME>& WindowThemes() {
    static auto* map = new std::map<HWND, HTHEME>;
    return *map;
}

// Compares the pointer without following it, so it may be asked about a handle whose record is
// already gone.
bool Valid(HTHEME theme) {
    return theme && Themes().count(theme) != 0;
}

// Ignores case for the letters a to z only, where subtracting 32 gives the capital: "Button"
// equals "BUTTON". Other characters must match exactly.
bool SameClass(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
        char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Fetched at each use and not kept, because setting another application style deletes the previous
// QStyle object.
QStyle* Style() {
    EnsureQtApplication();
    return QApplication::style();
}

// Turns a button state into style flags, starting from enabled and raised. Pressed trades raised
// for sunken, since the two exclude each other. Disabled needs both the flag and the palette
// group, as the flag alone does not change which colours the palette gives. States not listed keep
// the starting values.
QStyleOptionButton ButtonOption(int state, const QRect& rect) {
    QStyleOptionButton opt;
    opt.rect = rect;
    opt.palette = QApplication::palette();
    opt.state = QStyle::State_Enabled | QStyle::State_Raised;
    switch (state) {
    case PBS_HOT:
        opt.state |= QStyle::State_MouseOver;
        break;
    case PBS_PRESSED:
        opt.state = (opt.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
        break;
    case PBS_DISABLED:
        opt.state &= ~QStyle::State_Enabled;
        opt.palette.setCurrentColorGroup(QPalette::Disabled);
        break;
    case PBS_DEFAULTED:
        opt.features |= QStyleOptionButton::DefaultButton;
        break;
    default:
        break;
    }
    return opt;
}

// The right and bottom of a RECT lie just outside it, so plain differences give the size:
// 10,10,30,20 becomes 20 x 10 at 10,10.
QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

COLORREF ToRef(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// Shared by DrawThemeText and GetThemeColor, so that the reported text colour is the one drawn.
// Parts other than the push button lie on the window itself and take its text colour.
QColor TextColour(int part, int state, bool grayed) {
    const QPalette p = QApplication::palette();
    const bool disabled = grayed || state == PBS_DISABLED;
    return p.color(disabled ? QPalette::Disabled : QPalette::Active,
                   part == BP_PUSHBUTTON ? QPalette::ButtonText : QPalette::WindowText);
}

} // namespace

HTHEME OpenThemeData(HWND hwnd, LPCWSTR classList) {
    if (!g_themingEnabled || !classList)
        return nullptr;
    // The list is a semicolon-separated choice of class names; the first one known wins.
    std::u16string_view list(classList);
    bool known = false;
    bool tooltip = false;
    while (!list.empty() && !known) {
        // For "Foo;Button" the first pass tests "Foo" and leaves "Button" for the second. Without
        // a semicolon the end is npos: substr takes all that remains, and the list is then emptied
        // so that the loop ends.
        std::size_t end = list.find(u';');
        tooltip = SameClass(list.substr(0, end), u"TOOLTIP");
        known = tooltip || SameClass(list.substr(0, end), u"BUTTON");
        list = end == std::u16string_view::npos ? std::u16string_view() : list.substr(end + 1);
    }
    if (!known)
        return nullptr;
    auto* theme = new HTHEME__;
    theme->hwnd = hwnd;
    theme->tooltip = tooltip;
    Themes().insert(theme);
    // A theme opened without a window is only registered as a handle; GetWindowTheme cannot find
    // it.
    if (hwnd)
        WindowThemes()[hwnd] = theme;
    return theme;
}

HRESULT CloseThemeData(HTHEME theme) {
    if (!Valid(theme))
        return E_INVALIDARG;
    auto& byWindow = WindowThemes();
    // Window entries must go before the record is deleted, or GetWindowTheme would answer a
    // dangling pointer. A window whose entry was replaced by a later opening keeps that newer
    // theme.
    for (auto it = byWindow.begin(); it != byWindow.end();)
        it = it->second == theme ? byWindow.erase(it) : std::next(it);
    Themes().erase(theme);
    delete theme;
    return S_OK;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
    if (!Valid(theme) || !dc || !rect)
        return E_INVALIDARG;
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    // An empty rectangle counts as drawn, and the picture below needs a positive size.
    if (w <= 0 || h <= 0)
        return S_OK;
    QStyle* style = Style();
    // The style draws into a transparent picture that is blended onto the DC, so rounded
    // corners keep what is under them.
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (theme->tooltip) {
        if (part != TTP_STANDARD)
            return E_INVALIDARG;
        // The tip window's border frames it already: the part is the style's tip colour.
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, w, h), QApplication::palette().color(QPalette::ToolTipBase));
    } else {
        QPainter painter(&picture);
        // The picture has its own origin, so the part is drawn at 0,0 and placed at the
        // rectangle's corner only when it goes onto the DC.
        QStyleOptionButton opt = ButtonOption(state, QRect(0, 0, w, h));
        switch (part) {
        case BP_PUSHBUTTON:
            style->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &painter, nullptr);
            break;
        case BP_CHECKBOX:
        case BP_RADIOBUTTON:
            // The checked states are four numbers in a row from CBS_CHECKEDNORMAL; other states
            // show the indicator off.
            if (state >= CBS_CHECKEDNORMAL && state < CBS_CHECKEDNORMAL + 4)
                opt.state |= QStyle::State_On;
            else
                opt.state |= QStyle::State_Off;
            style->drawPrimitive(part == BP_CHECKBOX ? QStyle::PE_IndicatorCheckBox
                                                     : QStyle::PE_IndicatorRadioButton,
                                 &opt, &painter, nullptr);
            break;
        // The group box primitive expects a frame option, not a button one, so rectangle, palette
        // and state are carried over.
        case BP_GROUPBOX: {
            QStyleOptionFrame frame;
            frame.rect = opt.rect;
            frame.palette = opt.palette;
            frame.state = opt.state;
            frame.lineWidth = 1;
            style->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, nullptr);
            break;
        }
        default:
            return E_INVALIDARG;
        }
    }
    // SaveDC answers a non-zero level when it succeeds, so zero at the end means that there is no
    // clip to undo.
    int saved = 0;
    if (clip) {
        saved = SaveDC(dc);
        IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    }
    DrawImageOnDC(dc, rect->left, rect->top, picture);
    if (saved)
        RestoreDC(dc, saved);
    return S_OK;
}

HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count, DWORD flags,
                      DWORD flags2, const RECT* rect) {
    if (!Valid(theme) || !dc || !rect || !text)
        return E_INVALIDARG;
    RECT r = *rect;
    // Text colour and background mode change only between save and restore, which leaves the
    // caller's own settings as they were.
    const int saved = SaveDC(dc);
    SetTextColor(dc, ToRef(TextColour(part, state, flags2 & DTT_GRAYED)));
    SetBkMode(dc, TRANSPARENT);
    // With DT_CALCRECT DrawTextW would measure and draw nothing, so the flag is taken out here;
    // GetThemeTextExtent is the one that adds it.
    DrawTextW(dc, text, count, &r, flags & ~DT_CALCRECT);
    RestoreDC(dc, saved);
    return S_OK;
}

// Finds the area inside a part's frame. GetThemeBackgroundExtent and GetThemeMargins are both
// computed from this answer, so a change of inset here moves all three together.
HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int part, int state, const RECT* bounds,
                                      RECT* content) {
    if (!Valid(theme) || !bounds || !content)
        return E_INVALIDARG;
    if (theme->tooltip) {
        // The air the toolkit's own tips leave around their text.
        *content = RECT{bounds->left + 3, bounds->top + 1, bounds->right - 3, bounds->bottom - 1};
        return S_OK;
    }
    if (part != BP_PUSHBUTTON) {
        *content = *bounds;
        return S_OK;
    }
    QStyleOptionButton opt = ButtonOption(state, ToQRect(*bounds));
    QRect inner = Style()->subElementRect(QStyle::SE_PushButtonContents, &opt, nullptr);
    // A style that names no usable contents rectangle gets an inset of 2 pixels on each side.
    // QRect's right() and bottom() are the last pixels inside, hence the + 1 on the way back to a
    // RECT.
    if (!inner.isValid())
        inner = opt.rect.adjusted(2, 2, -2, -2);
    *content = RECT{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
    return S_OK;
}

HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const RECT* content,
                                 RECT* extent) {
    if (!Valid(theme) || !content || !extent)
        return E_INVALIDARG;
    // Works backwards from a trial part of 100 x 100: its insets are added around the wanted
    // content. A tip's trial gives 3,1,97,99, so the content grows by 3 at the left and right and
    // by 1 at the top and bottom. This holds as long as the insets do not depend on the part's
    // size.
    RECT probe{0, 0, 100, 100};
    RECT inner;
    GetThemeBackgroundContentRect(theme, dc, part, state, &probe, &inner);
    *extent = RECT{content->left - inner.left, content->top - inner.top, content->right + (100 - inner.right),
                   content->bottom + (100 - inner.bottom)};
    return S_OK;
}

HRESULT GetThemePartSize(HTHEME theme, HDC, int part, int state, const RECT* rect, THEMESIZE, SIZE* size) {
    if (!Valid(theme) || !size)
        return E_INVALIDARG;
    QStyle* style = Style();
    switch (part) {
    case BP_CHECKBOX:
        *size = SIZE{style->pixelMetric(QStyle::PM_IndicatorWidth),
                     style->pixelMetric(QStyle::PM_IndicatorHeight)};
        return S_OK;
    case BP_RADIOBUTTON:
        *size = SIZE{style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth),
                     style->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight)};
        return S_OK;
    case BP_PUSHBUTTON: {
        // Asked with empty contents, the style answers the room its frame takes and any minimum it
        // sets.
        QStyleOptionButton opt = ButtonOption(state, rect ? ToQRect(*rect) : QRect(0, 0, 0, 0));
        QSize s = style->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(0, 0), nullptr);
        *size = SIZE{s.width(), s.height()};
        return S_OK;
    }
    // Other parts succeed with 0 x 0, so S_OK does not prove that a part exists;
    // IsThemePartDefined tells that.
    default:
        *size = SIZE{0, 0};
        return S_OK;
    }
}

HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int, int, LPCWSTR text, int count, DWORD flags,
                           const RECT* bounds, RECT* extent) {
    if (!Valid(theme) || !dc || !text || !extent)
        return E_INVALIDARG;
    // Without bounds the width is practically unlimited, so word wrapping finds no reason to break
    // a line.
    RECT r = bounds ? *bounds : RECT{0, 0, 0x7FFFFFFF, 0};
    DrawTextW(dc, text, count, &r, flags | DT_CALCRECT);
    *extent = r;
    return S_OK;
}

HRESULT GetThemeTextMetrics(HTHEME theme, HDC dc, int, int, TEXTMETRICW* metrics) {
    if (!Valid(theme) || !dc || !metrics)
        return E_INVALIDARG;
    return GetTextMetricsW(dc, metrics) ? S_OK : E_FAIL;
}

HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int, int, const RECT* rect, UINT edge, UINT flags,
                      RECT* content) {
    if (!Valid(theme) || !dc || !rect)
        return E_INVALIDARG;
    // The style's frames are the classic edges in the style's palette, which the system
    // colours already follow.
    RECT r = *rect;
    // Asking for the content adds BF_ADJUST, which makes DrawEdge shrink r to the inside of its
    // lines. As r is a copy, the caller's rectangle stays unchanged.
    DrawEdge(dc, &r, edge, flags | (content ? BF_ADJUST : 0));
    if (content)
        *content = r;
    return S_OK;
}

BOOL IsThemePartDefined(HTHEME theme, int part, int) {
    if (Valid(theme) && theme->tooltip)
        return part == TTP_STANDARD;
    // The range test relies on the button parts being numbered without a gap from BP_PUSHBUTTON to
    // BP_GROUPBOX.
    return Valid(theme) && part >= BP_PUSHBUTTON && part <= BP_GROUPBOX;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int) {
    // Push buttons and indicators have rounded corners in the desktop styles; a tip is a
    // plain rectangle.
    return Valid(theme) && !theme->tooltip && part != BP_GROUPBOX;
}

HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour) {
    if (!Valid(theme) || !colour)
        return E_INVALIDARG;
    const QPalette p = QApplication::palette();
    // Fill and border colours know only disabled and everything else; hot and pressed report the
    // normal ones.
    const auto group = state == PBS_DISABLED ? QPalette::Disabled : QPalette::Active;
    switch (property) {
    case TMT_TEXTCOLOR:
        *colour = ToRef(TextColour(part, state, false));
        return S_OK;
    case TMT_FILLCOLOR:
        *colour = ToRef(p.color(group, QPalette::Button));
        return S_OK;
    case TMT_BORDERCOLOR:
        *colour = ToRef(p.color(group, QPalette::Dark));
        return S_OK;
    default:
        return E_FAIL;
    }
}

HRESULT GetThemeMetric(HTHEME theme, HDC, int, int, int property, int* value) {
    if (!Valid(theme) || !value)
        return E_INVALIDARG;
    if (property == TMT_BORDERSIZE) {
        *value = Style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        return S_OK;
    }
    return E_FAIL;
}

// Integer properties are the ones GetThemeMetric serves, and need no DC.
HRESULT GetThemeInt(HTHEME theme, int part, int state, int property, int* value) {
    return GetThemeMetric(theme, nullptr, part, state, property, value);
}

HRESULT GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, const RECT* rect,
                        MARGINS* margins) {
    if (!Valid(theme) || !margins)
        return E_INVALIDARG;
    if (property != TMT_CONTENTMARGINS)
        return E_FAIL;
    // Margins are the gaps between bounds and content, stored as left, right, top, bottom. A tip
    // without a given rectangle has the content 3,1,97,99 in 0,0,100,100, which gives 3, 3, 1, 1.
    RECT bounds = rect ? *rect : RECT{0, 0, 100, 100};
    RECT inner;
    GetThemeBackgroundContentRect(theme, dc, part, state, &bounds, &inner);
    *margins = MARGINS{inner.left - bounds.left, bounds.right - inner.right, inner.top - bounds.top,
                       bounds.bottom - inner.bottom};
    return S_OK;
}

HRESULT SetWindowTheme(HWND hwnd, LPCWSTR, LPCWSTR) {
    return hwnd ? S_OK : E_INVALIDARG;
}

COLORREF GetThemeSysColor(HTHEME, int colourId) {
    return GetSysColor(colourId);
}

// Answers the shared brush of GetSysColorBrush, which the caller must not delete. The handle plays
// no part, so null will do.
HBRUSH GetThemeSysColorBrush(HTHEME, int colourId) {
    return GetSysColorBrush(colourId);
}

int GetThemeSysSize(HTHEME, int sizeId) {
    return GetSystemMetrics(sizeId);
}

BOOL IsThemeActive() {
    return g_themingEnabled;
}

BOOL IsAppThemed() {
    return g_themingEnabled;
}

HTHEME GetWindowTheme(HWND hwnd) {
    auto it = WindowThemes().find(hwnd);
    return it == WindowThemes().end() ? nullptr : it->second;
}

HRESULT DrawThemeParentBackground(HWND hwnd, HDC dc, const RECT* rect) {
    if (!hwnd || !dc)
        return E_INVALIDARG;
    RECT area = rect ? *rect : RECT{};
    if (!rect)
        GetClientRect(hwnd, &area);
    // Laid down first, so the area is covered even when there is no parent or the parent paints
    // nothing.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    HWND parent = GetParent(hwnd);
    if (!parent)
        return S_OK;
    // The parent erases in its own coordinates: shift the origin by the child's place.
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    ScreenToClient(parent, &origin);
    const int saved = SaveDC(dc);
    // Set before the origin moves, because the area is in the child's coordinates. It keeps the
    // parent, which erases its whole client area, inside the part asked for.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    POINT old;
    // For a child at 10,20 in its parent the origin becomes -10,-20, so what the parent paints at
    // 10,20 lands on the child's 0,0.
    SetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    ::SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // SendMessage returns only after the parent has handled the message, so clip and origin can be
    // put back here.
    RestoreDC(dc, saved);
    return S_OK;
}

HRESULT EnableTheming(BOOL enable) {
    g_themingEnabled = enable != FALSE;
    return S_OK;
}

// --- the library -------------------------------------------------------------------------------

struct ThemeLibrary {
    int references = 0;
};

namespace {

// Exported names the program binds but that nothing here serves: they answer "not
// implemented" (callers treat any failure as no theme).
HRESULT NotProvided() {
    return E_NOTIMPL;
}

// Drops the signature so that functions of different types fit into one table; a caller has to
// cast the pointer back to the function's own type before calling it.
template <typename F>
ThemeProc P(F f) {
    return reinterpret_cast<ThemeProc>(f);
}

// Built at first use and never freed. Names served by NotProvided are found and answer E_NOTIMPL
// when called, while a name that is not listed gives a null pointer. A new theme function can be
// looked up only once it is entered here.
const std::map<std::string, ThemeProc>& Exports() {
    static const auto* table = new std::map<std::string, ThemeProc>{
        {"OpenThemeData", P(&OpenThemeData)},
        {"CloseThemeData", P(&CloseThemeData)},
        {"DrawThemeBackground", P(&DrawThemeBackground)},
        {"DrawThemeBackgroundEx", P(&NotProvided)},
        {"DrawThemeText", P(&DrawThemeText)},
        {"GetThemeBackgroundContentRect", P(&GetThemeBackgroundContentRect)},
        {"GetThemeBackgroundExtent", P(&GetThemeBackgroundExtent)},
        {"GetThemeBackgroundRegion", P(&NotProvided)},
        {"GetThemePartSize", P(&GetThemePartSize)},
        {"GetThemeTextExtent", P(&GetThemeTextExtent)},
        {"GetThemeTextMetrics", P(&GetThemeTextMetrics)},
        {"HitTestThemeBackground", P(&NotProvided)},
        {"DrawThemeEdge", P(&DrawThemeEdge)},
        {"DrawThemeIcon", P(&NotProvided)},
        {"IsThemePartDefined", P(&IsThemePartDefined)},
        {"IsThemeBackgroundPartiallyTransparent", P(&IsThemeBackgroundPartiallyTransparent)},
        {"GetThemeColor", P(&GetThemeColor)},
        {"GetThemeMetric", P(&GetThemeMetric)},
        {"GetThemeString", P(&NotProvided)},
        {"GetThemeBool", P(&NotProvided)},
        {"GetThemeInt", P(&GetThemeInt)},
        {"GetThemeEnumValue", P(&NotProvided)},
        {"GetThemePosition", P(&NotProvided)},
        {"GetThemeFont", P(&NotProvided)},
        {"GetThemeRect", P(&NotProvided)},
        {"GetThemeMargins", P(&GetThemeMargins)},
        {"GetThemeIntList", P(&NotProvided)},
        {"GetThemePropertyOrigin", P(&NotProvided)},
        {"SetWindowTheme", P(&SetWindowTheme)},
        {"GetThemeFilename", P(&NotProvided)},
        {"GetThemeSysColor", P(&GetThemeSysColor)},
        {"GetThemeSysColorBrush", P(&GetThemeSysColorBrush)},
        {"GetThemeSysBool", P(&NotProvided)},
        {"GetThemeSysSize", P(&GetThemeSysSize)},
        {"GetThemeSysFont", P(&NotProvided)},
        {"GetThemeSysString", P(&NotProvided)},
        {"GetThemeSysInt", P(&NotProvided)},
        {"IsThemeActive", P(&IsThemeActive)},
        {"IsAppThemed", P(&IsAppThemed)},
        {"GetWindowTheme", P(&GetWindowTheme)},
        {"EnableThemeDialogTexture", P(&NotProvided)},
        {"IsThemeDialogTextureEnabled", P(&NotProvided)},
        {"GetThemeAppProperties", P(&NotProvided)},
        {"SetThemeAppProperties", P(&NotProvided)},
        {"GetCurrentThemeName", P(&NotProvided)},
        {"GetThemeDocumentationProperty", P(&NotProvided)},
        {"DrawThemeParentBackground", P(&DrawThemeParentBackground)},
        {"EnableTheming", P(&EnableTheming)},
    };
    return *table;
}

} // namespace

ThemeLibrary* LoadThemeLibrary() {
    if (!g_libraryAvailable)
        return nullptr;
    // Each load answers this same object and raises its count; bringing the count down to zero
    // frees nothing.
    static ThemeLibrary library;
    ++library.references;
    return &library;
}

void FreeThemeLibrary(ThemeLibrary* library) {
    // The test keeps a surplus free from taking the count below zero.
    if (library && library->references > 0)
        --library->references;
}

ThemeProc GetThemeProcAddress(ThemeLibrary* library, const char* name) {
    // The withheld name is tested before the table, so even a function that is served can be
    // reported as absent.
    if (!library || !name || g_missingFunction == name)
        return nullptr;
    auto it = Exports().find(name);
    return it == Exports().end() ? nullptr : it->second;
}

// Decides later loads only; a library pointer already handed out goes on resolving names.
void SetThemeLibraryAvailable(bool available) {
    g_libraryAvailable = available;
}

// Null clears the withheld name. Function pointers fetched earlier are not affected.
void SetThemeLibraryMissingFunction(const char* name) {
    g_missingFunction = name ? name : "";
}
