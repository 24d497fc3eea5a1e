// Dialogs built from the templates of the resource script, and data exchange between a
// dialog's controls and the program's variables.
//
// A dialog is laid out in dialog units: one horizontal unit is a quarter of the dialog font's
// average character width and one vertical unit an eighth of its height, so that a template
// keeps its proportions whatever the font. DoModal runs the dialog inside the modal bracket
// (the main window's other windows take no input meanwhile) and answers the code given to
// EndDialog: IDOK, IDCANCEL or any other. Create makes a modeless dialog.
//
// Enter presses the default button, Escape and the close box answer IDCANCEL, as the
// platform's dialogs do.
#pragma once

#include "platform/windows/CWnd.h"
#include "platform/base/Exceptions.h"
#include "platform/windows/MessageBox.h"
#include "platform/system/Resources.h"
#include "platform/base/WinCtrls.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

class CDataExchange;

// Thrown by data exchange when a value fails its check; the message has been shown already.
class CUserException : public CException {
public:
    CUserException() = default;
};

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modal run: -1 when the template cannot be found or the dialog cannot be made. An
    // exception that escapes a handler during the run (the dialog's or any other window's)
    // ends the run and leaves DoModal after the window is gone and the bracket closed.
    virtual INT_PTR DoModal();
    // Modeless dialog from a template; shown when the template has WS_VISIBLE.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const ResDialog* pTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);
    // Ends every modal dialog run that is going on, the innermost first, as Cancel would;
    // the answer is how many there were.
    static int CancelAllModal();
    // The dialog whose modal run began last and still goes on (the one the user answers
    // now), or null; as the system's last active popup of the main window tells.
    static CDialog* GetInnermostModal();

    virtual BOOL OnInitDialog();
    // Called when the modal run's queue is empty, with a count that starts at 0 and grows
    // while the answer is TRUE: a dialog that keeps the program's idle work going behind it
    // (a recording, the bars) hands the call on. Nothing by default.
    virtual BOOL OnModalIdle(LONG count);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // Controls to variables (TRUE, with checks) or variables to controls (FALSE). A failed
    // check has told the user and put the focus on the control; the answer is FALSE.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Dialog units to pixels with this dialog's font.
    void MapDialogRect(RECT* lpRect) const;
    // The font's average character width and height, the base of the dialog units.
    SIZE GetBaseUnits() const { return SIZE{m_baseX, m_baseY}; }
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl();
    void PrevDlgCtrl();
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    UINT m_nIDHelp = 0;

protected:
    void PostNcDestroy() override;
    // Called by DoModal before the run and after it (for dialogs that run their own way).
    virtual void PreInitDialog() {}

    bool m_bInModal = false;
    bool m_bModalDone = false;
    int m_nModalResult = -1;

private:
    BOOL HandleDialogKey(const MSG& msg);
    void DeleteFont();

    HFONT m_font = nullptr;
    int m_baseX = 6;
    int m_baseY = 13;
    UINT m_defId = IDOK;
    std::exception_ptr m_escaped;
    // The objects of the template's controls (every window has one); a control subclassed
    // by the program's own object gives its window to that object.
    std::vector<std::unique_ptr<CWnd>> m_items;
};

// The dialog units of a template's font: its average character width (of the letters A-Z
// and a-z, rounded) and its cell height, for the font of that point size and face.
SIZE DialogBaseUnitsOf(int pointSize, const char16_t* face, UINT weight = 400, bool italic = false);

// ---- Data exchange ---------------------------------------------------------------------------

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The control a DDX function works on (remembered for Fail); null when there is none.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Focuses the last control (selecting an edit box's text) and throws CUserException.
    [[noreturn]] void Fail();
};

// Texts: the window text of the control.
void DDX_Text(CDataExchange* pDX, int nIDC, std::u16string& value);
// Numbers in edit boxes: shown with '.', read with leading and trailing blanks allowed; a
// text that is not such a number shows the platform's message and fails.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
// Check boxes: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A group of radio buttons starting at nIDC: the index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Combo and list boxes: the selected index, or the text.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, std::u16string& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::u16string& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, std::u16string& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// Subclasses the control into the object the first time (a member control of the dialog).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Checks, in the reading direction; DDV_MaxChars also limits the edit box when showing.
void DDV_MaxChars(CDataExchange* pDX, const std::u16string& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
