// Visual styles: themed drawing of the standard control parts, served by the desktop's own
// widget style so that owner-drawn controls look like the toolkit's. The program binds
// these functions at run time by name through the theme library (LoadThemeLibrary), all
// or none, and falls back to its classic drawing when the binding fails or theming is off.
//
// The "BUTTON" class (push button, check box, radio button and group box parts) and the
// "TOOLTIP" class (the tip's background) are drawn; OpenThemeData answers null for other
// classes, so their callers stay classic.
#pragma once

#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

struct HTHEME__;
using HTHEME = HTHEME__*;

// Parts and states of the "BUTTON" class.
constexpr int BP_PUSHBUTTON = 1;
constexpr int BP_RADIOBUTTON = 2;
constexpr int BP_CHECKBOX = 3;
constexpr int BP_GROUPBOX = 4;
constexpr int PBS_NORMAL = 1;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;
constexpr int CBS_UNCHECKEDNORMAL = 1;
constexpr int CBS_CHECKEDNORMAL = 5;

// The part and state of the "TOOLTIP" class's background.
constexpr int TTP_STANDARD = 1;
constexpr int TTSS_NORMAL = 1;

// Properties asked for by number.
constexpr int TMT_BORDERSIZE = 2403;
constexpr int TMT_CONTENTMARGINS = 3602;
constexpr int TMT_BORDERCOLOR = 3801;
constexpr int TMT_FILLCOLOR = 3802;
constexpr int TMT_TEXTCOLOR = 3803;

// DrawThemeText's second flags.
constexpr DWORD DTT_GRAYED = 0x1;

enum THEMESIZE { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };

struct MARGINS {
    int cxLeftWidth = 0;
    int cxRightWidth = 0;
    int cyTopHeight = 0;
    int cyBottomHeight = 0;
};

HTHEME OpenThemeData(HWND hwnd, LPCWSTR classList);
HRESULT CloseThemeData(HTHEME theme);
HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
// The text in the part's text colour for the state, on a transparent background, with the
// DT_ flags and the DC's font.
HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count, DWORD flags,
                      DWORD flags2, const RECT* rect);
HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                      RECT* content);
HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const RECT* content,
                                 RECT* extent);
HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect, THEMESIZE kind,
                         SIZE* size);
HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count, DWORD flags,
                           const RECT* bounds, RECT* extent);
HRESULT GetThemeTextMetrics(HTHEME theme, HDC dc, int part, int state, TEXTMETRICW* metrics);
HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT* rect, UINT edge, UINT flags,
                      RECT* content);
BOOL IsThemePartDefined(HTHEME theme, int part, int state);
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);
HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour);
HRESULT GetThemeMetric(HTHEME theme, HDC dc, int part, int state, int property, int* value);
HRESULT GetThemeInt(HTHEME theme, int part, int state, int property, int* value);
HRESULT GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, const RECT* rect,
                        MARGINS* margins);
HRESULT SetWindowTheme(HWND hwnd, LPCWSTR appName, LPCWSTR idList);
COLORREF GetThemeSysColor(HTHEME theme, int colourId);
HBRUSH GetThemeSysColorBrush(HTHEME theme, int colourId);
int GetThemeSysSize(HTHEME theme, int sizeId);
BOOL IsThemeActive();
BOOL IsAppThemed();
HTHEME GetWindowTheme(HWND hwnd);
// Paints the parent's background under the rectangle of the child window: the face colour,
// then the parent's own erasing, so the corners of a rounded part show what is behind it.
HRESULT DrawThemeParentBackground(HWND hwnd, HDC dc, const RECT* rect);
// Switches themed drawing off for the whole program (IsThemeActive then answers FALSE).
HRESULT EnableTheming(BOOL enable);

// --- the theme library ---------------------------------------------------------------------
struct ThemeLibrary;
using ThemeProc = void (*)();

// Loads the library: null when it is not available. Unloading a null library does nothing.
ThemeLibrary* LoadThemeLibrary();
void FreeThemeLibrary(ThemeLibrary* library);
// The function of that name (as the library exports it: "OpenThemeData", ...), or null.
ThemeProc GetThemeProcAddress(ThemeLibrary* library, const char* name);

// Test switches: a library that cannot be loaded, or one that lacks one function (null
// restores the full library).
void SetThemeLibraryAvailable(bool available);
void SetThemeLibraryMissingFunction(const char* name);
