/*
 * Runs the font, colour, page set-up and print dialogs on Qt's own dialogs, while callers keep
 * working with the platform's structures and the answers IDOK and IDCANCEL. Each DoModal picks an
 * owner, opens the modal bracket and disables the owner. Then an installed hook answers in place
 * of the dialog, or a Qt dialog is filled from the structure and, once accepted, its choice is
 * written back. The hooks are shared by the whole program, one for each kind of dialog. Page
 * set-up and print also share the default printer settings: their constructors copy them, and an
 * accepted set-up stores them back, so an object built earlier keeps its older copy.
 */
#include "platform/controls/CommonDialogs.h"

#include "platform/controls/ToolkitDialogRun.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/ModalBracket.h"
#include "platform/qt/QtWindow.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace winqt;

namespace {

// A static inside the function is constructed on the first call, so a hook can be set at any
// moment, even while other statics are still being initialised. It starts empty, which means the
// real dialog is shown.
FontDialogHook& FontHook() {
    static FontDialogHook hook;
    return hook;
}
ColorDialogHook& ColorHook() {
    static ColorDialogHook hook;
    return hook;
}
PageSetupDialogHook& PageSetupHook() {
    static PageSetupDialogHook hook;
    return hook;
}
PrintDialogHook& PrintHook() {
    static PrintDialogHook hook;
    return hook;
}

// A parent without a window counts as no parent, and the application's main window takes its
// place. The answer is null when there is no usable window at all, and the dialog then runs
// without an owner.
CWnd* OwnerOf(CWnd* parent) {
    if (parent && parent->m_hWnd)
        return parent;
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->GetMainWnd() : nullptr;
    return main && main->m_hWnd ? main : nullptr;
}

// Qt is given the top-level window around the owner's widget, so an owner that is itself a child
// control still yields a proper dialog parent.
QWidget* ParentWidget(CWnd* owner) {
    QWidget* w = owner ? WidgetOf(owner->m_hWnd) : nullptr;
    return w ? w->window() : nullptr;
}

// Halves round away from zero, so 82.5 gives 83 and -2.5 gives -3.
int RoundInt(double v) {
    return static_cast<int>(std::lround(v));
}

// The owner takes no input while its dialog runs, as with the template dialogs.
class OwnerDisabled {
public:
    // Remembers whether this object did the disabling. An owner that was already disabled, by an
    // outer dialog for example, is left alone here and in the destructor, so an inner run cannot
    // enable it too early.
    explicit OwnerDisabled(CWnd* owner) : m_owner(owner ? owner->m_hWnd : nullptr) {
        m_enable = m_owner && ::IsWindowEnabled(m_owner);
        if (m_enable)
            ::EnableWindow(m_owner, FALSE);
    }
    // The owner may have been destroyed during the run, so its handle is tested before it is used
    // again.
    ~OwnerDisabled() {
        if (m_enable && IsWindow(m_owner))
            ::EnableWindow(m_owner, TRUE);
    }
    // A copy would enable the owner at its own end, while the first object still needs it
    // disabled.
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    HWND m_owner;
    bool m_enable = false;
};

} // namespace

// Hands back the hook that was in force, so a caller can install its own for a while and then
// restore the old one. The same holds for the three setters below.
FontDialogHook SetFontDialogHook(FontDialogHook hook) {
    FontDialogHook old = std::move(FontHook());
    FontHook() = std::move(hook);
    return old;
}
ColorDialogHook SetColorDialogHook(ColorDialogHook hook) {
    ColorDialogHook old = std::move(ColorHook());
    ColorHook() = std::move(hook);
    return old;
}
PageSetupDialogHook SetPageSetupDialogHook(PageSetupDialogHook hook) {
    PageSetupDialogHook old = std::move(PageSetupHook());
    PageSetupHook() = std::move(hook);
    return old;
}
PrintDialogHook SetPrintDialogHook(PrintDialogHook hook) {
    PrintDialogHook old = std::move(PrintHook());
    PrintHook() = std::move(hook);
    return old;
}

// ---- Font ------------------------------------------------------------------------------------

CFontDialog::CFontDialog(const LOGFONTW* lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd) {
    // The initial font is copied, so the caller's structure need not outlive the constructor.
    // Without one, the flag stays as the caller gave it, and DoModal reads m_lf only when that
    // flag is set.
    m_pParentWnd = pParentWnd;
    m_cf.Flags = dwFlags;
    m_cf.lpLogFont = &m_lf;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

// The bound on the index keeps the loop inside the array even when the name fills it without a
// closing zero.
std::u16string CFontDialog::GetFaceName() const {
    std::u16string face;
    for (int k = 0; k < LF_FACESIZE && m_lf.lfFaceName[k]; ++k)
        face += m_lf.lfFaceName[k];
    return face;
}

// DoModal ignores this answer. The call comes when the Qt dialog is already attached to this
// object but not yet shown, and it does not come at all when a hook answers.
BOOL CFontDialog::OnInitDialog() {
    return TRUE;
}

INT_PTR CFontDialog::DoModal() {
    CWnd* owner = OwnerOf(m_pParentWnd);
    m_cf.hwndOwner = owner ? owner->m_hWnd : nullptr;
    // Set again on each run, so m_cf describes this object's own m_lf even if the pointer was
    // changed since construction.
    m_cf.lpLogFont = &m_lf;
    CModalBracket bracket;
    OwnerDisabled ownerOff(owner);
    // The hook runs inside the bracket and with the owner disabled, as the real dialog would.
    // Whatever it answers other than IDOK becomes IDCANCEL, and any result it wants to give must
    // be put into the structure by the hook itself.
    if (FontHook())
        return FontHook()(m_cf) == IDOK ? IDOK : IDCANCEL;

    // Qt widgets need an application object before the first one is built. The hook path returns
    // earlier and does without it.
    EnsureApplication();
    QFont initial;
    if (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) {
        initial.setFamily(QString::fromUtf16(m_lf.lfFaceName));
        // The dialog works in points of a 96 pixels-per-inch screen.
        double points = m_lf.lfHeight ? std::abs(m_lf.lfHeight) * 72.0 / 96.0 : 8.0;
        // The sign of lfHeight is dropped, so -16 and 16 both give 12 points, and a height of 0
        // gives 8 points.
        initial.setPointSizeF(points);
        // A weight of 0 means "don't care" on the platform, so the normal weight stands in for it.
        initial.setWeight(static_cast<QFont::Weight>(m_lf.lfWeight ? m_lf.lfWeight : FW_NORMAL));
        initial.setItalic(m_lf.lfItalic != 0);
        initial.setUnderline(m_lf.lfUnderline != 0);
        initial.setStrikeOut(m_lf.lfStrikeOut != 0);
    }
    QFontDialog dialog(initial, ParentWidget(owner));
    // The dialog is a window of the program for the time it runs.
    AttachWidget(this, &dialog, WS_POPUP | WS_CAPTION, 0, u"#32770", true, false);
    OnInitDialog();
    // A close asked for from outside cancels the dialog before its owner goes.
    CToolkitDialogRun run([&dialog] { dialog.reject(); });
    int answer = dialog.exec();
    // The window is detached while the Qt dialog still exists on the stack. The test covers a
    // window that already went during the run.
    if (m_hWnd)
        CWnd::DestroyWindow();
    m_hWnd = nullptr;
    if (answer != QDialog::Accepted)
        return IDCANCEL;
    // Reached only on acceptance, so a cancelled run leaves m_lf and the point size as they were.
    QFont chosen = dialog.selectedFont();
    std::u16string face = FromQString(chosen.family());
    // The whole array is cleared first, so no tail of a longer earlier name remains. At most
    // LF_FACESIZE - 1 units are then copied, which leaves the closing zero in place.
    std::fill(std::begin(m_lf.lfFaceName), std::end(m_lf.lfFaceName), u'\0');
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), m_lf.lfFaceName);
    // Qt answers a point size of -1 for a font that was set in pixels, and the size is then worked
    // out from the pixel size.
    double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 72.0 / 96.0;
    // iPointSize counts tenths of a point, and the negative lfHeight asks for character height
    // rather than cell height. A choice of 12 points gives 120 and -16; 8.25 points gives 83 and
    // -11.
    m_cf.iPointSize = RoundInt(points * 10);
    m_lf.lfHeight = -RoundInt(points * 96.0 / 72.0);
    // A width of 0 lets the font mapper choose the width that suits the height; an older width
    // would stretch the newly chosen face.
    m_lf.lfWidth = 0;
    m_lf.lfWeight = chosen.weight();
    m_lf.lfItalic = chosen.italic() ? 1 : 0;
    m_lf.lfUnderline = chosen.underline() ? 1 : 0;
    m_lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    return IDOK;
}

// ---- Colour ----------------------------------------------------------------------------------

COLORREF* CColorDialog::GetSavedCustomColors() {
    // One array serves every colour dialog whose lpCustColors is left as the constructor set it,
    // so custom colours carry over from one dialog to the next until the program ends.
    static COLORREF colors[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) {
    m_pParentWnd = pParentWnd;
    // Black is the value 0, so an initial black does not set CC_RGBINIT. The Qt dialog starts from
    // rgbResult whatever the flag says.
    m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
    m_cc.rgbResult = clrInit;
    m_cc.lpCustColors = GetSavedCustomColors();
}

INT_PTR CColorDialog::DoModal() {
    CWnd* owner = OwnerOf(m_pParentWnd);
    m_cc.hwndOwner = owner ? owner->m_hWnd : nullptr;
    CModalBracket bracket;
    OwnerDisabled ownerOff(owner);
    if (ColorHook())
        return ColorHook()(m_cc) == IDOK ? IDOK : IDCANCEL;
    EnsureApplication();
    // Qt keeps its custom colours for the whole application, so they are loaded from the caller's
    // array before the dialog is built. A null pointer skips the exchange; any other must lead to
    // 16 entries.
    for (int k = 0; k < 16 && m_cc.lpCustColors; ++k) {
        COLORREF c = m_cc.lpCustColors[k];
        QColorDialog::setCustomColor(k, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    COLORREF init = m_cc.rgbResult;
    QColorDialog dialog(QColor(GetRValue(init), GetGValue(init), GetBValue(init)), ParentWidget(owner));
    CToolkitDialogRun run([&dialog] { dialog.reject(); });
    int answer = dialog.exec();
    // Copied back before the answer is looked at, so custom colours edited in the dialog are kept
    // even when it is cancelled. Only rgbResult depends on acceptance.
    for (int k = 0; k < 16 && m_cc.lpCustColors; ++k) {
        QColor c = QColorDialog::customColor(k);
        m_cc.lpCustColors[k] = RGB(c.red(), c.green(), c.blue());
    }
    if (answer != QDialog::Accepted)
        return IDCANCEL;
    QColor c = dialog.selectedColor();
    m_cc.rgbResult = RGB(c.red(), c.green(), c.blue());
    return IDOK;
}

// ---- Page set-up -----------------------------------------------------------------------------

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) {
    m_pParentWnd = pParentWnd;
    m_psd.Flags = dwFlags;
    // The defaults are copied at construction, not at DoModal, so the caller can adjust m_settings
    // in between.
    m_settings = GetDefaultPrinterSettings();
}

void CPageSetupDialog::GetMargins(RECT* lpRectMargins, RECT* lpRectMinMargins) const {
    if (lpRectMargins)
        *lpRectMargins = m_psd.rtMargin;
    if (lpRectMinMargins)
        *lpRectMinMargins = m_psd.rtMinMargin;
}

namespace {
// Tenths of a millimetre to the dialog's unit (thousandths of an inch or hundredths of mm).
int ToDialogUnit(int tenthsMm, DWORD flags) {
    // 254 tenths of a millimetre, one inch, give 1000 in thousandths of an inch or 2540 in
    // hundredths of a millimetre.
    return (flags & PSD_INTHOUSANDTHSOFINCHES) ? RoundInt(tenthsMm * 1000.0 / 254.0) : tenthsMm * 10;
}
// The way back is rounded to whole tenths of a millimetre, so a margin can shift slightly: 100
// thousandths of an inch give 25 tenths, which convert back to 98.
int FromDialogUnit(int value, DWORD flags) {
    return (flags & PSD_INTHOUSANDTHSOFINCHES) ? RoundInt(value * 254.0 / 1000.0) : RoundInt(value / 10.0);
}
} // namespace

INT_PTR CPageSetupDialog::DoModal() {
    CWnd* owner = OwnerOf(m_pParentWnd);
    m_psd.hwndOwner = owner ? owner->m_hWnd : nullptr;
    // The settings hold the paper as it stands upright, and landscape only swaps the sides for the
    // caller. Paper of 2100 by 2970 tenths is reported as 29700 by 21000 hundredths of a
    // millimetre when landscape.
    int w = m_settings.landscape ? m_settings.paperHeight : m_settings.paperWidth;
    int h = m_settings.landscape ? m_settings.paperWidth : m_settings.paperHeight;
    m_psd.ptPaperSize = POINT{ToDialogUnit(w, m_psd.Flags), ToDialogUnit(h, m_psd.Flags)};
    CModalBracket bracket;
    OwnerDisabled ownerOff(owner);
    INT_PTR answer = IDCANCEL;
    if (PageSetupHook()) {
        answer = PageSetupHook()(m_psd, m_settings) == IDOK ? IDOK : IDCANCEL;
    } else {
        EnsureApplication();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(m_settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Qt gets the upright size too, since the orientation set above does the turning; swapped
        // sides here would turn the page twice.
        printer.setPageSize(QPageSize(QSizeF(m_settings.paperWidth / 10.0, m_settings.paperHeight / 10.0),
                                      QPageSize::Millimeter));
        // FromDialogUnit answers tenths of a millimetre, and the last division makes millimetres:
        // 1000 thousandths of an inch become 254, then 25.4.
        QMarginsF margins(FromDialogUnit(m_psd.rtMargin.left, m_psd.Flags) / 10.0,
                          FromDialogUnit(m_psd.rtMargin.top, m_psd.Flags) / 10.0,
                          FromDialogUnit(m_psd.rtMargin.right, m_psd.Flags) / 10.0,
                          FromDialogUnit(m_psd.rtMargin.bottom, m_psd.Flags) / 10.0);
        printer.setPageMargins(margins, QPageLayout::Millimeter);
        QPageSetupDialog dialog(&printer, ParentWidget(owner));
        CToolkitDialogRun run([&dialog] { dialog.reject(); });
        if (dialog.exec() == QDialog::Accepted) {
            QPageLayout layout = printer.pageLayout();
            // The size of the page format is not turned by the orientation, so it fits the upright
            // width and height of the settings directly.
            QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
            m_settings.landscape = layout.orientation() == QPageLayout::Landscape;
            m_settings.paperWidth = RoundInt(size.width() * 10);
            m_settings.paperHeight = RoundInt(size.height() * 10);
            QMarginsF m = layout.margins(QPageLayout::Millimeter);
            m_psd.rtMargin = RECT{ToDialogUnit(RoundInt(m.left() * 10), m_psd.Flags),
                                  ToDialogUnit(RoundInt(m.top() * 10), m_psd.Flags),
                                  ToDialogUnit(RoundInt(m.right() * 10), m_psd.Flags),
                                  ToDialogUnit(RoundInt(m.bottom() * 10), m_psd.Flags)};
            answer = IDOK;
        }
    }
    // Both the hook and the Qt dialog end here. The paper size is worked out anew from the
    // accepted settings, which then become the defaults for dialogs constructed later.
    if (answer == IDOK) {
        int pw = m_settings.landscape ? m_settings.paperHeight : m_settings.paperWidth;
        int ph = m_settings.landscape ? m_settings.paperWidth : m_settings.paperHeight;
        m_psd.ptPaperSize = POINT{ToDialogUnit(pw, m_psd.Flags), ToDialogUnit(ph, m_psd.Flags)};
        SetDefaultPrinterSettings(m_settings);
    }
    return answer;
}

// ---- Print -----------------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) {
    m_pParentWnd = pParentWnd;
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_settings = GetDefaultPrinterSettings();
}

HDC CPrintDialog::CreatePrinterDC() {
    return ::CreatePrinterDC(m_settings);
}

INT_PTR CPrintDialog::DoModal() {
    CWnd* owner = OwnerOf(m_pParentWnd);
    m_pd.hwndOwner = owner ? owner->m_hWnd : nullptr;
    // At least one copy is offered, even when the settings hold 0 or less.
    m_pd.nCopies = static_cast<WORD>(std::max(1, m_settings.copies));
    CModalBracket bracket;
    OwnerDisabled ownerOff(owner);
    INT_PTR answer = IDCANCEL;
    if (PrintHook()) {
        answer = PrintHook()(m_pd, m_settings) == IDOK ? IDOK : IDCANCEL;
    } else {
        EnsureApplication();
        // The dialog offers the system's print queues and a PDF file; it starts on the chosen
        // file, else the chosen queue, else the system's default (a PDF file on a machine
        // without printers).
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QString::fromStdU16String(m_settings.documentName));
        if (!m_settings.outputFile.empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdU16String(m_settings.outputFile));
        } else if (!m_settings.printerName.empty()) {
            printer.setPrinterName(QString::fromStdU16String(m_settings.printerName));
        }
        printer.setPageOrientation(m_settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setCopyCount(m_pd.nCopies);
        QPrintDialog dialog(&printer, ParentWidget(owner));
        if (m_pd.Flags & PD_PRINTSETUP) {
            // Set-up only chooses: nothing is printed from here.
            dialog.setWindowTitle(QStringLiteral("Print Setup"));
            if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
                if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                    ok->setText(QStringLiteral("OK"));
        }
        // The platform's flags say what to hide and Qt's options say what to show, so each test is
        // inverted.
        QAbstractPrintDialog::PrintDialogOptions options;
        if (!(m_pd.Flags & PD_NOPAGENUMS))
            options |= QAbstractPrintDialog::PrintPageRange;
        if (!(m_pd.Flags & PD_NOSELECTION))
            options |= QAbstractPrintDialog::PrintSelection;
        if (!(m_pd.Flags & PD_HIDEPRINTTOFILE))
            options |= QAbstractPrintDialog::PrintToFile;
        options |= QAbstractPrintDialog::PrintShowPageSize;
        dialog.setOptions(options);
        dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
        CToolkitDialogRun run([&dialog] { dialog.reject(); });
        if (dialog.exec() == QDialog::Accepted) {
            // File and printer exclude each other: the one not chosen is emptied, so the next run
            // of this object starts on the latest choice.
            const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
            m_settings.outputFile = toFile ? FromQString(printer.outputFileName()) : std::u16string();
            m_settings.printerName = toFile ? std::u16string() : FromQString(printer.printerName());
            m_settings.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
            m_settings.copies = printer.copyCount();
            m_pd.nCopies = static_cast<WORD>(std::clamp(printer.copyCount(), 1, 0xFFFF));
            // Both range flags are cleared first, so a choice from an earlier run cannot linger.
            // With neither set, the whole document is meant, and the page numbers are written only
            // for a page range.
            m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
            if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
                m_pd.Flags |= PD_PAGENUMS;
                m_pd.nFromPage = static_cast<WORD>(dialog.fromPage());
                m_pd.nToPage = static_cast<WORD>(dialog.toPage());
            } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
                m_pd.Flags |= PD_SELECTION;
            }
            answer = IDOK;
        }
    }
    if (answer == IDOK) {
        // nCopies has the last word on both paths, so a hook sets the number of copies there; a 0
        // becomes 1.
        m_settings.copies = std::max<int>(1, m_pd.nCopies);
        // Only a print set-up changes the program's defaults. After an ordinary print the choice
        // stays in this object's m_settings.
        if (m_pd.Flags & PD_PRINTSETUP)
            SetDefaultPrinterSettings(m_settings);
        // Made last, so that the device context is built from the final settings, copies included.
        if (m_pd.Flags & PD_RETURNDC)
            m_pd.hDC = CreatePrinterDC();
    }
    return answer;
}
