/*
 * Binds the Windows visual-style functions at run time and wraps those the drawing code needs, so
 * that callers work with or without the theme library. ThemeApiLoad fills the whole table or
 * leaves it empty, and CaaThemeApi does this once for a shared table. Each wrapper checks the
 * table and its own slot before calling through, and otherwise returns a value that means failure
 * or "no". Callers therefore need no check of their own before calling, but must allow for output
 * parameters left untouched.
 */
#include "framework/ThemeApi.h"

namespace {

// Stores the address even when it is null, so a slot never keeps an older pointer. The cast takes
// the function type from the slot: a wrong declaration there still compiles and only goes wrong
// when called.
template <typename F>
bool Bind(ThemeLibrary* library, const char* name, F& slot) {
    ThemeProc proc = GetThemeProcAddress(library, name);
    slot = reinterpret_cast<F>(proc);
    return proc != nullptr;
}

} // namespace

// The table is reset together with the library because its pointers lead into that library. Theme
// handles should be closed first, as ThemeCloseThemeData can no longer reach the function
// afterwards. An empty table is accepted.
void ThemeApiUnload(ThemeApi& api) {
    if (api.library)
        FreeThemeLibrary(api.library);
    api = ThemeApi{};
}

// Starts by unloading, so it can be called again on a filled table without losing the earlier
// library reference.
bool ThemeApiLoad(ThemeApi& api) {
    ThemeApiUnload(api);
    ThemeLibrary* library = LoadThemeLibrary();
    if (!library)
        return false;
    bool all = true;
    // In the library's export order; every name is looked up, so one missing function
    // leaves the whole binding empty.
    all &= Bind(library, "OpenThemeData", api.OpenThemeData);
    // The &= operator does not short-circuit, so Bind runs even after an earlier lookup has
    // failed; && would skip the remaining ones.
    all &= Bind(library, "CloseThemeData", api.CloseThemeData);
    all &= Bind(library, "DrawThemeBackground", api.DrawThemeBackground);
    all &= Bind(library, "DrawThemeBackgroundEx", api.DrawThemeBackgroundEx);
    all &= Bind(library, "DrawThemeText", api.DrawThemeText);
    all &= Bind(library, "GetThemeBackgroundContentRect", api.GetThemeBackgroundContentRect);
    all &= Bind(library, "GetThemeBackgroundExtent", api.GetThemeBackgroundExtent);
    all &= Bind(library, "GetThemeBackgroundRegion", api.GetThemeBackgroundRegion);
    all &= Bind(library, "GetThemePartSize", api.GetThemePartSize);
    all &= Bind(library, "GetThemeTextExtent", api.GetThemeTextExtent);
    all &= Bind(library, "GetThemeTextMetrics", api.GetThemeTextMetrics);
    all &= Bind(library, "HitTestThemeBackground", api.HitTestThemeBackground);
    all &= Bind(library, "DrawThemeEdge", api.DrawThemeEdge);
    all &= Bind(library, "DrawThemeIcon", api.DrawThemeIcon);
    all &= Bind(library, "IsThemePartDefined", api.IsThemePartDefined);
    all &= Bind(library, "IsThemeBackgroundPartiallyTransparent", api.IsThemeBackgroundPartiallyTransparent);
    all &= Bind(library, "GetThemeColor", api.GetThemeColor);
    all &= Bind(library, "GetThemeMetric", api.GetThemeMetric);
    all &= Bind(library, "GetThemeString", api.GetThemeString);
    all &= Bind(library, "GetThemeBool", api.GetThemeBool);
    all &= Bind(library, "GetThemeInt", api.GetThemeInt);
    all &= Bind(library, "GetThemeEnumValue", api.GetThemeEnumValue);
    all &= Bind(library, "GetThemePosition", api.GetThemePosition);
    all &= Bind(library, "GetThemeFont", api.GetThemeFont);
    all &= Bind(library, "GetThemeRect", api.GetThemeRect);
    all &= Bind(library, "GetThemeMargins", api.GetThemeMargins);
    all &= Bind(library, "GetThemeIntList", api.GetThemeIntList);
    all &= Bind(library, "GetThemePropertyOrigin", api.GetThemePropertyOrigin);
    all &= Bind(library, "SetWindowTheme", api.SetWindowTheme);
    all &= Bind(library, "GetThemeFilename", api.GetThemeFilename);
    all &= Bind(library, "GetThemeSysColor", api.GetThemeSysColor);
    all &= Bind(library, "GetThemeSysColorBrush", api.GetThemeSysColorBrush);
    all &= Bind(library, "GetThemeSysBool", api.GetThemeSysBool);
    all &= Bind(library, "GetThemeSysSize", api.GetThemeSysSize);
    all &= Bind(library, "GetThemeSysFont", api.GetThemeSysFont);
    all &= Bind(library, "GetThemeSysString", api.GetThemeSysString);
    all &= Bind(library, "GetThemeSysInt", api.GetThemeSysInt);
    all &= Bind(library, "IsThemeActive", api.IsThemeActive);
    all &= Bind(library, "IsAppThemed", api.IsAppThemed);
    all &= Bind(library, "GetWindowTheme", api.GetWindowTheme);
    all &= Bind(library, "EnableThemeDialogTexture", api.EnableThemeDialogTexture);
    all &= Bind(library, "IsThemeDialogTextureEnabled", api.IsThemeDialogTextureEnabled);
    all &= Bind(library, "GetThemeAppProperties", api.GetThemeAppProperties);
    all &= Bind(library, "SetThemeAppProperties", api.SetThemeAppProperties);
    all &= Bind(library, "GetCurrentThemeName", api.GetCurrentThemeName);
    all &= Bind(library, "GetThemeDocumentationProperty", api.GetThemeDocumentationProperty);
    all &= Bind(library, "DrawThemeParentBackground", api.DrawThemeParentBackground);
    all &= Bind(library, "EnableTheming", api.EnableTheming);
    // A name added above becomes a requirement: a library without it turns theming off altogether.
    // The slots filled so far must be cleared too, since they point into the library being freed.
    if (!all) {
        FreeThemeLibrary(library);
        api = ThemeApi{};
        return false;
    }
    // Stored only after full success, so a non-null library means that each function looked up
    // above was found.
    api.library = library;
    return true;
}

// The flag is set before the attempt, so a failed load is not repeated on later calls. The result
// is never null; after a failure it points to an empty table, and the wrappers then report
// failure. The table is static, so callers may keep the pointer but must not free it.
ThemeApi* CaaThemeApi() {
    static ThemeApi api;
    static bool tried = false;
    if (!tried) {
        tried = true;
        ThemeApiLoad(api);
    }
    return &api;
}

// A null result covers both a missing function and a window class without theme data; CwactDraw
// takes it as the sign to draw classically.
HTHEME ThemeOpenThemeData(const ThemeApi* api, HWND hwnd, LPCWSTR classList) {
    return api && api->OpenThemeData ? api->OpenThemeData(hwnd, classList) : nullptr;
}
HRESULT ThemeCloseThemeData(const ThemeApi* api, HTHEME theme) {
    return api && api->CloseThemeData ? api->CloseThemeData(theme) : E_FAIL;
}
HRESULT ThemeDrawBackground(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                            const RECT* clip) {
    return api && api->DrawThemeBackground ? api->DrawThemeBackground(theme, dc, part, state, rect, clip)
                                           : E_FAIL;
}
HRESULT ThemeDrawText(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count,
                      DWORD flags, DWORD flags2, const RECT* rect) {
    return api && api->DrawThemeText
               ? api->DrawThemeText(theme, dc, part, state, text, count, flags, flags2, rect)
               : E_FAIL;
}
// On E_FAIL from here content is not written, so the caller should give it a usable value first,
// as CwactDraw::FinishBegin does by setting m_content to the whole item.
HRESULT ThemeGetBackgroundContentRect(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state,
                                      const RECT* bounds, RECT* content) {
    return api && api->GetThemeBackgroundContentRect
               ? api->GetThemeBackgroundContentRect(theme, dc, part, state, bounds, content)
               : E_FAIL;
}
HRESULT ThemeGetTextExtent(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state, LPCWSTR text,
                           int count, DWORD flags, const RECT* bounds, RECT* extent) {
    return api && api->GetThemeTextExtent
               ? api->GetThemeTextExtent(theme, dc, part, state, text, count, flags, bounds, extent)
               : E_FAIL;
}
// metrics is likewise left alone when the function is missing, which is why FinishBegin presets a
// height of 10.
HRESULT ThemeGetTextMetrics(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state,
                            TEXTMETRICW* metrics) {
    return api && api->GetThemeTextMetrics ? api->GetThemeTextMetrics(theme, dc, part, state, metrics)
                                           : E_FAIL;
}
// content may be null when the interior is not wanted; CwactDraw::DrawEdgeAdjust passes the same
// rectangle for rect and content.
HRESULT ThemeDrawEdge(const ThemeApi* api, HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                      UINT edge, UINT flags, RECT* content) {
    return api && api->DrawThemeEdge ? api->DrawThemeEdge(theme, dc, part, state, rect, edge, flags, content)
                                     : E_FAIL;
}
BOOL ThemeIsBackgroundPartiallyTransparent(const ThemeApi* api, HTHEME theme, int part, int state) {
    return api && api->IsThemeBackgroundPartiallyTransparent
               ? api->IsThemeBackgroundPartiallyTransparent(theme, part, state)
               : FALSE; // a failure code here would read as "transparent"
}
HRESULT ThemeSetWindowTheme(const ThemeApi* api, HWND hwnd, LPCWSTR appName, LPCWSTR idList) {
    return api && api->SetWindowTheme ? api->SetWindowTheme(hwnd, appName, idList) : E_FAIL;
}
HRESULT ThemeDrawParentBackground(const ThemeApi* api, HWND hwnd, HDC dc, const RECT* rect) {
    return api && api->DrawThemeParentBackground ? api->DrawThemeParentBackground(hwnd, dc, rect) : E_FAIL;
}
// The fallback must be 0 and not E_FAIL: the result is a truth value, and a non-zero error code
// would count as an active theme.
BOOL ThemeIsThemeActive(const ThemeApi* api) {
    return api && api->IsThemeActive ? api->IsThemeActive() : 0;
}
// Answers for this application, while ThemeIsThemeActive answers for the system's current style;
// CwactDraw::OpenTheme requires both.
BOOL ThemeIsAppThemed(const ThemeApi* api) {
    return api && api->IsAppThemed ? api->IsAppThemed() : 0;
}
