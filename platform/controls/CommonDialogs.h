// The font, colour, page set-up and print dialogs. Each runs inside the modal bracket: on
// screen as the toolkit's dialog, or, when a hook is installed (tests, scripted runs), the
// hook answers it with IDOK or IDCANCEL after changing the request as the user would.
//
// A font dialog is a window of its own while it runs, so a derived class's OnInitDialog
// can place it (the framework centres it over the main window).
#pragma once

#include "platform/controls/CDialog.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/base/WinGdi.h"

#include <functional>

class CDC;

// ---- Font ------------------------------------------------------------------------------------
constexpr DWORD CF_SCREENFONTS = 0x1;
constexpr DWORD CF_PRINTERFONTS = 0x2;
constexpr DWORD CF_BOTH = 0x3;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr DWORD CF_EFFECTS = 0x100;
constexpr DWORD CF_LIMITSIZE = 0x2000;
constexpr DWORD CF_FORCEFONTEXIST = 0x10000;
constexpr DWORD CF_TTONLY = 0x40000;
constexpr DWORD CF_NOVERTFONTS = 0x01000000;

struct CHOOSEFONTW {
    DWORD lStructSize = sizeof(CHOOSEFONTW);
    HWND hwndOwner = nullptr;
    HDC hDC = nullptr;
    LOGFONTW* lpLogFont = nullptr;
    INT iPointSize = 0; // tenths of a point, set by the dialog
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
    INT nSizeMin = 0;
    INT nSizeMax = 0;
};

using FontDialogHook = std::function<INT_PTR(CHOOSEFONTW&)>;
FontDialogHook SetFontDialogHook(FontDialogHook hook);

class CFontDialog : public CDialog {
public:
    CFontDialog(const LOGFONTW* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    // The chosen size in tenths of a point.
    int GetSize() const { return m_cf.iPointSize; }
    std::u16string GetFaceName() const;
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    void GetCurrentFont(LOGFONTW* lplf) const {
        if (lplf)
            *lplf = m_lf;
    }

    CHOOSEFONTW m_cf;
    LOGFONTW m_lf{};
};

// ---- Colour ----------------------------------------------------------------------------------
constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_PREVENTFULLOPEN = 0x4;
constexpr DWORD CC_ANYCOLOR = 0x100;
constexpr DWORD CC_SOLIDCOLOR = 0x80;

struct CHOOSECOLORW {
    DWORD lStructSize = sizeof(CHOOSECOLORW);
    HWND hwndOwner = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr; // 16 colours kept between runs
    DWORD Flags = 0;
};

using ColorDialogHook = std::function<INT_PTR(CHOOSECOLORW&)>;
ColorDialogHook SetColorDialogHook(ColorDialogHook hook);

class CColorDialog : public CDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    // The custom colours the dialogs share for the run of the program.
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLORW m_cc;
};

// ---- Page set-up -----------------------------------------------------------------------------
constexpr DWORD PSD_MARGINS = 0x2;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x4;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x8;
constexpr DWORD PSD_DISABLEMARGINS = 0x10;
constexpr DWORD PSD_DISABLEPRINTER = 0x20;
constexpr DWORD PSD_DISABLEORIENTATION = 0x100;
constexpr DWORD PSD_DISABLEPAPER = 0x200;

struct PAGESETUPDLGW {
    DWORD lStructSize = sizeof(PAGESETUPDLGW);
    HWND hwndOwner = nullptr;
    DWORD Flags = 0;
    POINT ptPaperSize{0, 0}; // in the unit of the flags
    RECT rtMinMargin{0, 0, 0, 0};
    RECT rtMargin{0, 0, 0, 0};
};

// The hook also gets the printer settings the dialog edits (paper, orientation).
using PageSetupDialogHook = std::function<INT_PTR(PAGESETUPDLGW&, PrinterSettings&)>;
PageSetupDialogHook SetPageSetupDialogHook(PageSetupDialogHook hook);

class CPageSetupDialog : public CDialog {
public:
    explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS,
                              CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    // Margins in the unit of the flags; the paper size in the same unit.
    void GetMargins(RECT* lpRectMargins, RECT* lpRectMinMargins) const;
    SIZE GetPaperSize() const { return SIZE{m_psd.ptPaperSize.x, m_psd.ptPaperSize.y}; }

    PAGESETUPDLGW m_psd;
    // Starts as the default printer settings; OK makes the result the new default.
    PrinterSettings m_settings;
};

// ---- Print -----------------------------------------------------------------------------------
constexpr DWORD PD_ALLPAGES = 0x0;
constexpr DWORD PD_SELECTION = 0x1;
constexpr DWORD PD_PAGENUMS = 0x2;
constexpr DWORD PD_NOSELECTION = 0x4;
constexpr DWORD PD_NOPAGENUMS = 0x8;
constexpr DWORD PD_COLLATE = 0x10;
constexpr DWORD PD_PRINTTOFILE = 0x20;
constexpr DWORD PD_PRINTSETUP = 0x40;
constexpr DWORD PD_RETURNDC = 0x100;
constexpr DWORD PD_USEDEVMODECOPIES = 0x40000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x100000;

struct PRINTDLGW {
    DWORD lStructSize = sizeof(PRINTDLGW);
    HWND hwndOwner = nullptr;
    HDC hDC = nullptr; // with PD_RETURNDC: a printer DC the caller deletes
    DWORD Flags = 0;
    WORD nFromPage = 1;
    WORD nToPage = 1;
    WORD nMinPage = 1;
    WORD nMaxPage = 0xFFFF;
    WORD nCopies = 1;
};

// Stands in for the toolkit's print dialog (tests): answers IDOK or IDCANCEL and edits the
// request and the settings as the user would. Null shows the toolkit's dialog again.
using PrintDialogHook = std::function<INT_PTR(PRINTDLGW&, PrinterSettings&)>;
PrintDialogHook SetPrintDialogHook(PrintDialogHook hook);

class CPrintDialog : public CDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    BOOL PrintAll() const { return !(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    int GetCopies() const { return m_pd.nCopies; }
    // A printer DC for the chosen settings (the caller deletes it); null when none opens.
    HDC CreatePrinterDC();

    PRINTDLGW m_pd;
    PrinterSettings m_settings;
};
