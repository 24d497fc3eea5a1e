// The run-time binding of the visual-styles library. The library is bound all or nothing:
// when it cannot be loaded or lacks any one of its functions nothing is bound, every
// wrapper answers its failure value and the controls draw their classic way. The controls
// call the library only through the wrappers.
#pragma once

#include "platform/gdi/UxTheme.h"

struct ThemeApi {
    ThemeLibrary* library = nullptr;
    HTHEME (*OpenThemeData)(HWND, LPCWSTR) = nullptr;
    HRESULT (*CloseThemeData)(HTHEME) = nullptr;
    HRESULT (*DrawThemeBackground)(HTHEME, HDC, int, int, const RECT*, const RECT*) = nullptr;
    ThemeProc DrawThemeBackgroundEx = nullptr;
    HRESULT (*DrawThemeText)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*) = nullptr;
    HRESULT (*GetThemeBackgroundContentRect)(HTHEME, HDC, int, int, const RECT*, RECT*) = nullptr;
    HRESULT (*GetThemeBackgroundExtent)(HTHEME, HDC, int, int, const RECT*, RECT*) = nullptr;
    ThemeProc GetThemeBackgroundRegion = nullptr;
    HRESULT (*GetThemePartSize)(HTHEME, HDC, int, int, const RECT*, THEMESIZE, SIZE*) = nullptr;
    HRESULT (*GetThemeTextExtent)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*) = nullptr;
    HRESULT (*GetThemeTextMetrics)(HTHEME, HDC, int, int, TEXTMETRICW*) = nullptr;
    ThemeProc HitTestThemeBackground = nullptr;
    HRESULT (*DrawThemeEdge)(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*) = nullptr;
    ThemeProc DrawThemeIcon = nullptr;
    BOOL (*IsThemePartDefined)(HTHEME, int, int) = nullptr;
    BOOL (*IsThemeBackgroundPartiallyTransparent)(HTHEME, int, int) = nullptr;
    HRESULT (*GetThemeColor)(HTHEME, int, int, int, COLORREF*) = nullptr;
    HRESULT (*GetThemeMetric)(HTHEME, HDC, int, int, int, int*) = nullptr;
    ThemeProc GetThemeString = nullptr;
    ThemeProc GetThemeBool = nullptr;
    HRESULT (*GetThemeInt)(HTHEME, int, int, int, int*) = nullptr;
    ThemeProc GetThemeEnumValue = nullptr;
    ThemeProc GetThemePosition = nullptr;
    ThemeProc GetThemeFont = nullptr;
    ThemeProc GetThemeRect = nullptr;
    HRESULT (*GetThemeMargins)(HTHEME, HDC, int, int, int, const RECT*, MARGINS*) = nullptr;
    ThemeProc GetThemeIntList = nullptr;
    ThemeProc GetThemePropertyOrigin = nullptr;
    HRESULT (*SetWindowTheme)(HWND, LPCWSTR, LPCWSTR) = nullptr;
    ThemeProc GetThemeFilename = nullptr;
    COLORREF (*GetThemeSysColor)(HTHEME, int) = nullptr;
    HBRUSH (*GetThemeSysColorBrush)(HTHEME, int) = nullptr;
    ThemeProc GetThemeSysBool = nullptr;
    int (*GetThemeSysSize)(HTHEME, int) = nullptr;
    ThemeProc GetThemeSysFont = nullptr;
    ThemeProc GetThemeSysString = nullptr;
    ThemeProc GetThemeSysInt = nullptr;
    BOOL (*IsThemeActive)() = nullptr;
    BOOL (*IsAppThemed)() = nullptr;
    HTHEME (*GetWindowTheme)(HWND) = nullptr;
    ThemeProc EnableThemeDialogTexture = nullptr;
    ThemeProc IsThemeDialogTextureEnabled = nullptr;
    ThemeProc GetThemeAppProperties = nullptr;
    ThemeProc SetThemeAppProperties = nullptr;
    ThemeProc GetCurrentThemeName = nullptr;
    ThemeProc GetThemeDocumentationProperty = nullptr;
    HRESULT (*DrawThemeParentBackground)(HWND, HDC, const RECT*) = nullptr;
    HRESULT (*EnableTheming)(BOOL) = nullptr;

    bool IsBound() const { return library != nullptr; }
};

// Releases any earlier binding, then binds every function or none; true when bound.
bool ThemeApiLoad(ThemeApi& api);
// Releases the library and clears every pointer.
void ThemeApiUnload(ThemeApi& api);

// The program's binding, kept with the framework's global state; bound on first use.
ThemeApi* CaaThemeApi();

// The wrappers: the bound function's answer, or without a binding null, E_FAIL or 0 (the
// yes/no questions answer 0).
HTHEME ThemeOpenThemeData(const ThemeApi* api, HWND hwnd, LPCWSTR classList);
HRESULT ThemeCloseThemeData(const ThemeApi* api, HTHEME theme);
HRESULT ThemeDrawBackground(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                            const RECT* clip);
HRESULT ThemeDrawText(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count,
                      DWORD flags, DWORD flags2, const RECT* rect);
HRESULT ThemeGetBackgroundContentRect(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state,
                                      const RECT* bounds, RECT* content);
HRESULT ThemeGetTextExtent(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state, LPCWSTR text,
                           int count, DWORD flags, const RECT* bounds, RECT* extent);
HRESULT ThemeGetTextMetrics(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state,
                            TEXTMETRICW* metrics);
HRESULT ThemeDrawEdge(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                      UINT edge, UINT flags, RECT* content);
BOOL ThemeIsBackgroundPartiallyTransparent(const ThemeApi* api, HTHEME theme, int part, int state);
HRESULT ThemeSetWindowTheme(const ThemeApi* api, HWND hwnd, LPCWSTR appName, LPCWSTR idList);
HRESULT ThemeDrawParentBackground(const ThemeApi* api, HWND hwnd, HDC dc, const RECT* rect);
BOOL ThemeIsThemeActive(const ThemeApi* api);
BOOL ThemeIsAppThemed(const ThemeApi* api);
