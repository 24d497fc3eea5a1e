// The document's output: the printer context the views lay out for, pictures of the data
// windows on the clipboard or in files, the data as text on the clipboard, printing one
// chosen window, and merging another document file into this one.
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraWindows.h"
#include "app/CcfBase.h"
#include "app/dialogs/CdgDocumentDialogs.h"
#include "app/dialogs/CdgPrint.h"
#include "core/CxxFileSpec.h"
#include "core/CxxMsg.h"
#include "engine/document/parts/CjeSave.h"
#include "platform/docview/CDocManager.h"
#include "platform/docview/CDocTemplate.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/richedit/Ole.h"
#include "platform/system/GlobalMemory.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/Clipboard.h"
#include "platform/controls/FileDialog.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvScope.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The Graph view makes its pictures and prints through its own operations.
class GraphOutput : public CVexloraViewOutput {
public:
    void Bind(CvGraph* view) { m_view = view; }
    HENHMETAFILE CreatePicture(bool& declined) override {
        declined = false;
        return m_view->CreatePicture();
    }
    void PrintView(bool preview) override { m_view->PrintOrPreview(preview); }

private:
    CvGraph* m_view = nullptr;
};

// The Table view likewise; a picture the user declined as too big comes back declined.
class TableOutput : public CVexloraViewOutput {
public:
    void Bind(CvTable* view) { m_view = view; }
    HENHMETAFILE CreatePicture(bool& declined) override { return m_view->CreatePicture(declined); }
    void PrintView(bool preview) override { m_view->PrintOrPreview(preview); }

private:
    CvTable* m_view = nullptr;
};

// The Scope view's picture is always 5.5 x 3.5 inches, so it never asks about its size.
class ScopeOutput : public CVexloraViewOutput {
public:
    void Bind(CvScope* view) { m_view = view; }
    HENHMETAFILE CreatePicture(bool& declined) override {
        declined = false;
        return m_view->CreatePicture();
    }
    void PrintView(bool preview) override { m_view->PrintOrPreview(preview); }

private:
    CvScope* m_view = nullptr;
};

// The Model view makes its picture at zoom 1 and prints in pages or fitted to one.
class ModelOutput : public CVexloraViewOutput {
public:
    void Bind(CvModel* view) { m_view = view; }
    HENHMETAFILE CreatePicture(bool& declined) override {
        declined = false;
        return m_view->CreatePicture();
    }
    void PrintView(bool preview) override { m_view->PrintOrPreview(preview); }

private:
    CvModel* m_view = nullptr;
};

// The Chart view's vertical picture is always 5.5 x 3.5 inches; the horizontal one holds
// every row, as the Chart window has never asked about its size.
class ChartOutput : public CVexloraViewOutput {
public:
    void Bind(CvChart* view) { m_view = view; }
    HENHMETAFILE CreatePicture(bool& declined) override {
        declined = false;
        return m_view->CreatePicture();
    }
    void PrintView(bool preview) override { m_view->PrintOrPreview(preview); }

private:
    CvChart* m_view = nullptr;
};

} // namespace

CVexloraViewOutput* ViewOutputOf(CView* view) {
    if (auto* output = dynamic_cast<CVexloraViewOutput*>(view))
        return output;
    // Asked for and used at once by one command at a time on the one thread.
    if (auto* graph = dynamic_cast<CvGraph*>(view)) {
        static GraphOutput adapter;
        adapter.Bind(graph);
        return &adapter;
    }
    if (auto* table = dynamic_cast<CvTable*>(view)) {
        static TableOutput adapter;
        adapter.Bind(table);
        return &adapter;
    }
    if (auto* chart = dynamic_cast<CvChart*>(view)) {
        static ChartOutput adapter;
        adapter.Bind(chart);
        return &adapter;
    }
    if (auto* scope = dynamic_cast<CvScope*>(view)) {
        static ScopeOutput adapter;
        adapter.Bind(scope);
        return &adapter;
    }
    if (auto* model = dynamic_cast<CvModel*>(view)) {
        static ModelOutput adapter;
        adapter.Bind(model);
        return &adapter;
    }
    return nullptr;
}

namespace {

// Pictures larger than this are cut down for the PNG copy: the metafile keeps every detail,
// the PNG is only for programs that cannot take a metafile.
constexpr int kMaxPngSide = 4096;

HWND MainWindowHandle() {
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
}

void TellPictureFailed() {
    AfxMessageBox(CxxMessages().GetText(IDS_PICTURE_FAILED).c_str(), MB_OK | MB_ICONWARNING);
}

// The picture drawn on white at its own size, as PNG file bytes in a block the clipboard can
// take; null when it cannot be drawn.
HGLOBAL RenderPicturePng(HENHMETAFILE picture) {
    ENHMETAHEADER header;
    if (GetEnhMetaFileHeader(picture, sizeof header, &header) == 0)
        return nullptr;
    const int width =
        std::min(kMaxPngSide, static_cast<int>(header.rclBounds.right - header.rclBounds.left + 1));
    const int height =
        std::min(kMaxPngSide, static_cast<int>(header.rclBounds.bottom - header.rclBounds.top + 1));
    if (width <= 0 || height <= 0)
        return nullptr;
    HDC screen = CreateCompatibleDC(nullptr);
    if (!screen)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGLOBAL block = nullptr;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(screen, bitmap);
        const RECT area{0, 0, width, height};
        FillRect(screen, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PlayEnhMetaFile(screen, picture, &area);
        GdiFlush();
        DibPixels pixels;
        pixels.width = width;
        pixels.height = height;
        pixels.pixels.assign(static_cast<const std::uint32_t*>(bits),
                             static_cast<const std::uint32_t*>(bits) +
                                 static_cast<std::size_t>(width) * height);
        SelectObject(screen, old);
        std::vector<unsigned char> png;
        if (ImageCodecEncodePng(pixels, png) && (block = GlobalAlloc(GMEM_MOVEABLE, png.size())) != nullptr) {
            std::memcpy(GlobalLock(block), png.data(), png.size());
            GlobalUnlock(block);
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(screen);
    return block;
}

} // namespace

CVexloraViewOutput* CVexloraApp::ViewOutput(CView* view) {
    return ViewOutputOf(view);
}

CVexloraViewOutput* CVexloraDoc::FindViewOutput(WindowKind kind) const {
    CView* view = FindViewOfKind(kind);
    if (!view)
        return nullptr;
    CVexloraApp* app = GetVexloraApp();
    return app ? app->ViewOutput(view) : ViewOutputOf(view);
}

// --- the printer -----------------------------------------------------------------------------

void CVexloraDoc::BroadcastPrinterDC(CDC* dc, CPrintInfo* info) {
    SendPrinterDC(dc, info, true);
}

void CVexloraDoc::SendPrinterDC(CDC* dc, CPrintInfo* info, bool askSystem) {
    CDC printer;
    if (!dc) {
        // Something printing counts its pages for the printer its dialog will start on (a PDF
        // file where no printer is installed); a new document only for a printer known already.
        PrinterSettings settings;
        if (askSystem)
            settings = GetPrintLayoutDefaults();
        else if (!GetKnownPrinterDeviceDefaults(settings))
            return;
        HDC handle = CreatePrinterDC(settings);
        if (!handle)
            return;
        printer.Attach(handle);
        dc = &printer;
    }
    const CjePrinterDC printerDC{dc, info};
    UpdateAllViews(nullptr, CjeHint::PrinterDC, &printerDC);
}

// --- pictures --------------------------------------------------------------------------------

void CVexloraDoc::PutPictureOnClipboard(HENHMETAFILE picture) {
    if (!picture) {
        TellPictureFailed();
        return;
    }
    // Rendered before the clipboard opens: nothing else may wait on it meanwhile.
    HGLOBAL png = RenderPicturePng(picture);
    bool taken = false;
    if (OpenClipboard(MainWindowHandle())) {
        if (EmptyClipboard()) {
            taken = SetClipboardData(CF_ENHMETAFILE, picture) != nullptr;
            if (png && SetClipboardData(RegisterClipboardFormatW(u"PNG"), png))
                png = nullptr;
        }
        CloseClipboard();
    }
    if (png)
        GlobalFree(png);
    if (!taken)
        DeleteEnhMetaFile(picture);
}

std::u16string CVexloraDoc::DefaultPictureName(UINT templateId) {
    std::u16string name = m_strPathName;
    if (!name.empty()) {
        // Only the file name loses its extension: a full stop in a folder name stays.
        const std::size_t slash = name.find_last_of(u"/\\");
        const std::size_t dot = name.rfind(u'.');
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
            name.erase(dot);
    } else {
        name = GetTitle();
        const std::size_t cut = name.find_first_of(u":/\\.");
        if (cut != std::u16string::npos)
            name.erase(cut);
    }
    CMultiDocTemplate strings(templateId, RuntimeClass(), CcfBase::RuntimeClass(), CvGraph::RuntimeClass());
    std::u16string windowName;
    if (strings.GetDocString(windowName, CDocTemplate::docName) && !windowName.empty())
        name += u" " + windowName;
    std::u16string ext;
    if (strings.GetDocString(ext, CDocTemplate::filterExt))
        name += ext;
    return name;
}

void CVexloraDoc::SavePictureFile(HENHMETAFILE picture, UINT templateId) {
    if (!picture) {
        TellPictureFailed();
        return;
    }
    std::u16string name = DefaultPictureName(templateId);
    CMultiDocTemplate strings(templateId, RuntimeClass(), CcfBase::RuntimeClass(), CvGraph::RuntimeClass());
    CDocManager fallback;
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app && app->m_pDocManager ? app->m_pDocManager : &fallback;
    if (manager->DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE,
                                  &strings)) {
        if (HENHMETAFILE copy = CopyEnhMetaFileW(picture, name.c_str()))
            DeleteEnhMetaFile(copy);
        else
            CxxFileSpec(CxxTString(name)).ReportWriteError();
    }
    DeleteEnhMetaFile(picture);
}

namespace {

// The view's picture for an output command; false when there is no such view or the user
// declined a very large picture. A picture that failed still goes on, to be reported.
bool MakePicture(CVexloraViewOutput* view, HENHMETAFILE& picture) {
    if (!view)
        return false;
    bool declined = false;
    picture = view->CreatePicture(declined);
    return !(declined && !picture);
}

} // namespace

void CVexloraDoc::CopyPictureOfKind(WindowKind kind) {
    HENHMETAFILE picture = nullptr;
    if (MakePicture(FindViewOutput(kind), picture))
        PutPictureOnClipboard(picture);
}

void CVexloraDoc::SavePictureOfKind(WindowKind kind) {
    HENHMETAFILE picture = nullptr;
    const DataWindowRow* row = DataWindowRowOf(kind);
    if (MakePicture(FindViewOutput(kind), picture))
        SavePictureFile(picture, row ? row->pictureText : 0);
}

// --- data ------------------------------------------------------------------------------------

void CVexloraDoc::CopyDataToClipboard() {
    auto* save = dynamic_cast<CjeSave*>(&m_engine.GetSave());
    if (!save)
        return;
    HGLOBAL unicode = nullptr;
    HGLOBAL narrow = nullptr;
    if (!save->BuildClipboardText(unicode, narrow))
        return;
    PutTextOnClipboard(unicode, narrow);
}

void PutTextOnClipboard(HGLOBAL unicode, HGLOBAL narrow) {
    if (OpenClipboard(MainWindowHandle())) {
        if (EmptyClipboard()) {
            if (SetClipboardData(CF_UNICODETEXT, unicode))
                unicode = nullptr;
            if (SetClipboardData(CF_TEXT, narrow))
                narrow = nullptr;
        }
        CloseClipboard();
    }
    if (unicode)
        GlobalFree(unicode);
    if (narrow)
        GlobalFree(narrow);
}

// --- printing --------------------------------------------------------------------------------

void CVexloraDoc::OnPrint(bool preview) {
    PrintViewChoice choice;
    choice.preview = preview;
    choice.kind = GetActiveWindowKind();
    bool anyOpen = false;
    for (const DataWindowRow& row : DataWindowRows())
        if (row.IsPrinted()) {
            const bool open = FindViewOfKind(row.kind) != nullptr;
            choice.windows.push_back({row.printButton, row.kind, open, row.printOffered});
            anyOpen = anyOpen || open;
        }
    if (!anyOpen)
        return;
    // The active window may be one the choice has no button for (Notes, the Movie, the
    // Scope): the choice then proposes the first open window it offers, so that one button
    // is ticked and OK prints the window it shows.
    if (!choice.IsOpen(choice.kind)) {
        const auto first = std::find_if(choice.windows.begin(), choice.windows.end(),
                                        [](const PrintViewChoice::Window& w) { return w.open && w.offered; });
        const auto any = std::find_if(choice.windows.begin(), choice.windows.end(),
                                      [](const PrintViewChoice::Window& w) { return w.open; });
        choice.kind = first != choice.windows.end() ? first->kind : any->kind;
    }
    if (!CdgRunPrintChoice(choice))
        return;
    if (CVexloraViewOutput* view = FindViewOutput(choice.kind))
        view->PrintView(preview);
}

// --- merging ---------------------------------------------------------------------------------

bool CVexloraDoc::MergeFile(const std::u16string& path) {
    // The other file is only read: none of its windows, layout or recent-file entry
    // reaches the screen.
    auto other = std::make_unique<CVexloraDoc>();
    if (!other->OnOpenDocument(path.c_str()))
        return false;
    return m_engine.MergeDataFile(&other->m_engine);
}

void CVexloraDoc::OnMerge() {
    std::u16string name;
    CDocManager fallback;
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app && app->m_pDocManager ? app->m_pDocManager : &fallback;
    if (!manager->DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE,
                                   nullptr))
        return;
    MergeFile(name);
}
