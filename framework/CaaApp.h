// The application base of the program and of every driver library, and the framework's
// global object.
//
// CaaApp adds what windows and dialogs ask of "the application": the application palette,
// the guarded message box, the modal bracket that spares a modeless about box, the file
// dialogs, the low-memory checks and the window that dialogs are placed on.
#pragma once

#include "framework/CaaBackBuffer.h"
#include "platform/windows/CWinApp.h"

#include <memory>
#include <string>

class CaaLogicalPalette;
class CaaPalette;
class CDC;
class CPalette;
class CxxFileSpec;
struct ThemeApi;

class CaaApp : public CWinApp {
public:
    explicit CaaApp(const char16_t* lpszAppName = nullptr);
    ~CaaApp() override;

    // The framework's message box with the program's rules: a box without an icon that
    // asks or tells (OK, OK/Cancel, Yes/No/Cancel, Yes/No) gets the exclamation icon; the
    // help context is set from the prompt id for the time of the box and restored.
    int DoMessageBox(const char16_t* lpszPrompt, UINT nType, UINT nIDPrompt) override;
    // The framework's idle work; when it has none left, the low-memory check.
    BOOL OnIdle(LONG lCount) override;
    // The modeless about box stays usable during modal runs.
    BOOL IsSparedByModal(CWnd* pWnd) override;

    // True unless the low-memory monitor reports low memory (it warns the user itself).
    virtual bool CheckMemoryAtStart();
    virtual bool CheckMemoryOnIdle();

    // The application palette, built on first use; null when it cannot be made.
    virtual CaaPalette* GetPalette();
    // The palette when it exists; never builds it.
    virtual CaaPalette* GetBuiltPalette();
    // Deletes the palette; the next GetPalette builds it again (after a change of the
    // system colours).
    virtual void DeletePalette();
    virtual void BuildPalette();
    // The colours the palette is to hold: here the 256 default colours with weight 1.
    virtual void AddPaletteColours(CaaLogicalPalette& palette);
    // Called by windows' palette-change handlers: realises the palette as a background
    // palette when another window caused the change, and repaints while the changed flag
    // is set.
    virtual void OnPaletteChanged(CWnd* pWnd, CWnd* pFocusWnd);

    // The window dialogs are placed on when no reference is given: the main window.
    virtual HWND GetPlacementOwner();
    virtual CWnd* GetMainWindow();
    // The main window's client area on the screen; without one, the full-screen client area
    // plus a caption's height.
    virtual void GetWorkspaceRect(RECT* rect);
    // The splash window belongs to the program's application object; nothing here.
    virtual void ShowSplash(CWnd* pWnd);

    // Selects the application palette into the device context as a foreground palette and
    // realises it. TRUE means the realisation changed the system palette: the previous
    // palette is back, the changed flag is set and the caller draws nothing now (the
    // broadcast repaints). FALSE: draw, then RestorePalette. Virtual because a true-colour
    // display never remaps, so only a derived application can show views what one does.
    virtual bool SelectPalette(CDC* pDC, CPalette*& pPrevious);
    // Selects the previous palette back as a background palette; the realisation count.
    UINT RestorePalette(CDC* pDC, CPalette*& pPrevious);

    // The first top-level window (in Z order) whose object is of the named class.
    CWnd* FindWindowByClassName(const char16_t* lpszClassName);

    // The resource library (texts, dialogs and menus in another language).
    bool LoadResourceLibrary(const char16_t* lpszFileName);
    void FreeResourceLibrary();

    bool m_bPaletteBroadcast = false;
    bool m_bPaletteForeground = false;
    bool m_bPaletteChanged = false;
    std::u16string m_strSearchClass;
    CWnd* m_pSearchResult = nullptr;
    // The one off-screen paint buffer that every view borrows while it paints.
    CaaBackBuffer m_backBuffer;

protected:
    std::unique_ptr<CaaPalette> m_palette;
};

// The application object as a CaaApp, or null.
CaaApp* CaaGetApp();

// Runs the open dialog: title from the framework's "Open" text, the file must exist, the
// dialog can be resized. The path of `file` becomes the chosen name (empty after Cancel);
// true only for OK. The owner is the given window, else the main window.
bool PromptOpenFile(CxxFileSpec& file, const char16_t* filter, CWnd* owner = nullptr);
// Runs the save dialog: title from the framework's "Save As" text, overwriting asks first,
// the folder must exist; the default extension is the filter's first pattern without "*.".
bool PromptSaveFile(CxxFileSpec& file, const char16_t* filter, CWnd* owner = nullptr);

// A base with a virtual destructor, for objects owned through a pointer to it.
class CaaRoot {
public:
    virtual ~CaaRoot() = default;
};

// The framework's global object: one, a member of the program's application object.
class CaaGlobal : public CaaRoot {
public:
    CaaGlobal();
    ~CaaGlobal() override;
    CaaGlobal(const CaaGlobal&) = delete;
    CaaGlobal& operator=(const CaaGlobal&) = delete;

    // Sets the drawing coordinate limits and binds the visual styles; a missing style
    // library does not make it fail, so the answer is always true.
    virtual bool Init();

    // The visual-styles binding the controls draw through (all of it or none bound).
    ThemeApi* m_pThemeApi = nullptr;
    bool m_bInitialised = false;

    // The one instance, or null outside its lifetime.
    static CaaGlobal* Instance;
};
