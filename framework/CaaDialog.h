// The base of every dialog of the program: a modal run that never lets an exception out,
// a data-exchange hook with a small exchange record, placement on a reference window inside
// the monitor's work area, and control operations by id that work on any window.
#pragma once

#include "core/CxxTString.h"
#include "platform/controls/CDialog.h"

// What the exchange hook gets: the framework's exchange object, whose direction flag tells
// whether controls are read (true) or shown (false) and whose window holds the controls.
struct DialogExchange {
    CDataExchange* pDX = nullptr;
    bool Saving() const { return pDX && pDX->m_bSaveAndValidate; }
    CWnd* Window() const { return pDX ? pDX->m_pDlgWnd : nullptr; }
};

class CaaDialog : public CDialog {
public:
    CaaDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Without a template, for dialogs made later from a template of their own.
    CaaDialog();
    void ConstructDefault() {}

    void DoDataExchange(CDataExchange* pDX) override;
    // The framework's modal run inside the application's bracket; any exception that escapes
    // it ends the dialog with IDCANCEL, so a caller's record is never half-written.
    INT_PTR DoModal() override;
    // The framework's set-up, then centred on the placement owner; focus to the first control.
    BOOL OnInitDialog() override;
    // The exchange hook; nothing here.
    virtual void ExchangeData(DialogExchange& dx);
    // The exchange body of dialogs without their own: the hook with the exchange object.
    void CallDataExchangeHook(CDataExchange* pDX) {
        DialogExchange dx{pDX};
        ExchangeData(dx);
    }

    // Control operations by id on any window; a missing control makes them do nothing.
    using CWnd::GetDlgItemText;
    using CWnd::SetDlgItemText;
    static void SetDlgItemText(CWnd* pWnd, int nID, const CxxTString& text);
    static void GetDlgItemText(CWnd* pWnd, int nID, CxxTString& text);
    static void DDX_Text(DialogExchange& dx, int nID, CxxTString& value);
    static void DDX_TextMax(DialogExchange& dx, int nID, CxxTString& value, int nMaxChars);
    static void DDX_RealGeneral(DialogExchange& dx, int nID, double& value);
    static void DDX_Real(DialogExchange& dx, int nID, double& value, int nDecimals);
    static void DDX_ComboCurSel(DialogExchange& dx, int nID, int& index);
    static int ComboGetCount(CWnd* pWnd, int nID);
    static void ComboReset(CWnd* pWnd, int nID);
    static int ComboAddItem(CWnd* pWnd, int nID, const char16_t* text, DWORD itemData);
    static int ComboSetCurSel(CWnd* pWnd, int nID, int index);
    static int ComboGetCurSel(CWnd* pWnd, int nID);
    static void ShowDropDown(CWnd* pWnd, int nID, BOOL bShow);
    static BOOL GetDlgItemRect(CWnd* pWnd, int nID, RECT* rect);
    static BOOL SetDlgItemRect(CWnd* pWnd, int nID, const RECT& rect);
    static void FitToChildren(CWnd* pWnd);
    static void FillComboFromText(CWnd* pWnd, int nComboID, int nSourceID);

    // Placement on a reference window (none: the application's placement owner).
    void CenterOnOwner(CWnd* pReference = nullptr);
    void PlaceAt(int x, int y, CWnd* pReference = nullptr);
    void KeepInside(CWnd* pReference = nullptr);
    void PlaceAtCursor(CWnd* pReference = nullptr);
};

// The same placements on a bare window handle. Without a reference the window's parent
// (child windows) or owner is used; a hidden or minimised reference counts as none, and then
// the monitor of the application's main window gives the area.
void CenterWindowOn(HWND hWnd, HWND hReference);
void PlaceWindowAt(HWND hWnd, int x, int y, HWND hReference);
void KeepWindowInside(HWND hWnd, HWND hReference);
void PlaceWindowAtCursor(HWND hWnd, HWND hReference);
void FitWindowToChildren(HWND hWnd);

// The reference rectangle and the two limits a placement uses, in the coordinates the window
// is positioned in (its parent's client area for a child, else the screen).
void GetPlacementRects(HWND hWnd, HWND hReference, RECT* reference, RECT* firstLimit, RECT* secondLimit);
