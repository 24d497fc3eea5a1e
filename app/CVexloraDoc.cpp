#include "app/CVexloraDoc.h"

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraPlate.h"
#include "core/CxxArchiveMFC.h"
#include "core/CxxArchiveMem.h"
#include "core/CxxFileSpec.h"
#include "core/CxxMemFile.h"
#include "core/CxxMemFileLoadOnline.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/document/parts/CjeSave.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "engine/document/parts/CjeViewHint.h"
#include "media/CaaPic.h"
#include "platform/base/Exceptions.h"
#include "platform/controls/FileDialog.h"
#include "platform/docview/CDocManager.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/system/CArchive.h"
#include "platform/system/CFile.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/WindowCapture.h"
#include "resources/resource.h"
#include "views/window/CvModelViewInput.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

// The longest path a file specification holds. A longer one is refused: cut, it would name
// another file.
constexpr std::size_t kMaxPath = 1024;
// The chooser reads an online document's thumbnail from this much of its head.
constexpr std::uint64_t kOnlineThumbnailBytes = 30720;

bool FileIsReadOnly(const std::u16string& path) {
    struct stat st {};
    if (path.empty() || ::stat(ToNativePath(path).c_str(), &st) != 0)
        return false;
    return (st.st_mode & S_IWUSR) == 0;
}

bool FileExists(const std::u16string& path) {
    struct stat st {};
    return !path.empty() && ::stat(ToNativePath(path).c_str(), &st) == 0;
}

struct DiskStamp {
    long long seconds = 0;
    long long nanoseconds = 0;
    long long size = -1;
    unsigned long long inode = 0;
};

bool ReadDiskStamp(const std::u16string& path, DiskStamp& stamp) {
    struct stat st {};
    if (path.empty() || ::stat(ToNativePath(path).c_str(), &st) != 0)
        return false;
    stamp.seconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

std::u16string LoadString16(UINT id) {
    CxxTString text;
    if (!CxxMessages().LoadText(id, text))
        return {};
    return std::u16string(text.c_str());
}

void TellPathTooLong(const std::u16string& path) {
    std::u16string text = LoadString16(IDS_PATH_TOO_LONG);
    const std::size_t at = text.find(u"%1");
    if (at != std::u16string::npos)
        text.replace(at, 2, path.substr(0, 80) + u"...");
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
}

} // namespace

CxxDynamic& CVexloraDoc::Creator() {
    return CxxDynamicCreator<CVexloraDoc>::Instance("CVexloraDoc");
}

CRuntimeClass* CVexloraDoc::RuntimeClass() {
    return AfxRuntimeClassOf<CVexloraDoc>("CVexloraDoc");
}

namespace {

// The program's services and dialogs, as the application object gives them to its documents.
// A document made without the program's application object (a tool, a test of its own)
// has the program's implementations all the same.
CjeDocServices& ProgramServices() {
    if (CVexloraApp* app = dynamic_cast<CVexloraApp*>(AfxGetApp()))
        return app->DocServices();
    static CVexloraDocServices services;
    return services;
}

CjeDocDialogs& ProgramDialogs() {
    if (CVexloraApp* app = dynamic_cast<CVexloraApp*>(AfxGetApp()))
        return app->DocDialogs();
    static CVexloraDocDialogs dialogs;
    return dialogs;
}

} // namespace

CVexloraDoc::CVexloraDoc() : m_engine(ProgramServices(), ProgramDialogs()) {
    m_engine.SetOwner(this);
}

CVexloraDoc::~CVexloraDoc() {
    m_engine.SetOwner(nullptr);
}

const CCommandMap& CVexloraDoc::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CDocument::ClassCommandMap());
        m.On(ID_FILE_SAVE, &CVexloraDoc::OnFileSave);
        m.On(ID_FILE_SAVE_AS, &CVexloraDoc::OnSaveAs);
        AddHubCommands(m);
        return m;
    }();
    return map;
}

// --- modified state and path ---------------------------------------------------------------

BOOL CVexloraDoc::IsModified() {
    return m_bModified || m_engine.IsModified();
}

void CVexloraDoc::SetModifiedFlag(BOOL bModified) {
    CDocument::SetModifiedFlag(bModified);
    m_engine.m_modified = bModified != FALSE;
}

void CVexloraDoc::SetPathName(const char16_t* lpszPathName, BOOL bAddToMRU) {
    // Files the program ships, files picked in the chooser and documents of an older
    // generation open untitled, so that Save asks where to put the user's own copy. Such a
    // document does not enter the recent-file list either: its entry would open a file the
    // user never saved.
    const std::u16string path = lpszPathName ? lpszPathName : u"";
    const CVexloraApp* app = GetVexloraApp();
    const bool keep = GetVersionClass() == kCurrentVersionClass && !(app && app->OpeningFromChooser) &&
                      !CVexloraApp::IsInProgramFolder(path);
    CDocument::SetPathName(path.c_str(), bAddToMRU && keep);
    if (!path.empty())
        SetTitle(GetDisplayNameOfPath(path).c_str());
    if (!keep)
        m_strPathName.clear();
}

// --- life ----------------------------------------------------------------------------------

void CVexloraDoc::DeleteContents() {
    m_thumb.Clear();
    m_engine.ResetContents();
    CDocument::DeleteContents();
}

BOOL CVexloraDoc::OnNewDocument() {
    m_thumb.Clear();
    if (!CDocument::OnNewDocument())
        return FALSE;
    if (!ResetLayout(false))
        return FALSE;
    if (!m_engine.InitNewDocument())
        return FALSE;
    // Every print, preview and page set-up lays its views out for the printer again before
    // it uses the layout, so a new document does not start the system's print service (its
    // libraries, and a call to a print server) only to learn the default printer; a printer
    // chosen or asked for before is still sent.
    SendPrinterDC(nullptr, nullptr, false);
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CVexloraDoc::RememberDiskCopy(const std::u16string& path) {
    DiskStamp stamp;
    m_diskCopy = DiskCopy();
    if (!ReadDiskStamp(path, stamp))
        return;
    m_diskCopy.path = path;
    m_diskCopy.seconds = stamp.seconds;
    m_diskCopy.nanoseconds = stamp.nanoseconds;
    m_diskCopy.size = stamp.size;
    m_diskCopy.inode = stamp.inode;
    m_diskCopy.known = true;
}

bool CVexloraDoc::ConfirmReplacingChangedFile(const std::u16string& path) {
    if (!m_diskCopy.known || path != m_diskCopy.path)
        return true;
    DiskStamp now;
    // Gone since: nothing of the other program's is lost by writing it.
    if (!ReadDiskStamp(path, now))
        return true;
    // A save replaces the file by a new one, so another program's save shows as another
    // file even when its time and size happen to agree.
    if (now.seconds == m_diskCopy.seconds && now.nanoseconds == m_diskCopy.nanoseconds &&
        now.size == m_diskCopy.size && now.inode == m_diskCopy.inode)
        return true;
    std::u16string text = LoadString16(IDS_FILE_CHANGED_ELSEWHERE);
    const std::size_t at = text.find(u"%1");
    if (at != std::u16string::npos)
        text.replace(at, 2, path);
    return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

namespace {

// The framework's own words for a file whose bytes are not what its reader expects.
void TellNotADocument(const std::u16string& path) {
    AfxMessageBox(CArchiveException(CArchiveException::badClass, path).GetErrorMessage().c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

bool CVexloraDoc::CheckDocumentFile(const std::u16string& path) {
    CFile file;
    CFileException error;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error)) {
        AfxMessageBox(error.GetErrorMessage().c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    try {
        // An empty file holds no document: opened as a new one, a save would write over it
        // with one the user never asked for.
        if (file.GetLength() == 0) {
            TellNotADocument(path);
            return false;
        }
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
        ar.m_strFileName = path;
        CxxArchiveMFC archive(ar);
        archive.SerializeClass(Creator());
        ar.Abort();
    } catch (const CFileException& e) {
        // The file's own failure is told as it is; a head that does not read as a
        // document's (one too short for its class name, say) is no document.
        if (e.m_cause != CFileException::genericException || e.m_lOsError != -1) {
            AfxMessageBox(e.GetErrorMessage().c_str(), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        TellNotADocument(path);
        return false;
    } catch (const CMemoryException& e) {
        AfxMessageBox(e.GetErrorMessage().c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    } catch (...) {
        TellNotADocument(path);
        return false;
    }
    return true;
}

BOOL CVexloraDoc::OnOpenDocument(const char16_t* lpszPathName) {
    ContentNotRead = true;
    m_thumb.Clear();
    m_diskCopy = DiskCopy();
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    // The framework takes an empty file for an empty document; for this program it is no
    // document at all, refused as the application's open refuses it.
    if (ContentNotRead) {
        TellNotADocument(lpszPathName);
        return FALSE;
    }
    RememberDiskCopy(lpszPathName);
    m_engine.AfterOpen();
    return TRUE;
}

BOOL CVexloraDoc::OnSaveDocument(const char16_t* lpszPathName) {
    // What was changed since the last idle pass goes into the file: settled now, it is saved
    // with it instead of coming back as a change at the next pass.
    m_engine.SettleChanges();
    return CDocument::OnSaveDocument(lpszPathName);
}

void CVexloraDoc::OnCloseDocument() {
    m_closing = true;
    // The scope's display stands in the main frame, which must not go with the document.
    if (auto* scope = dynamic_cast<CjeScope*>(&m_engine.GetScope()))
        scope->Stop();
    if (CVexloraApp* app = GetVexloraApp())
        if (CMainFrame* main = app->GetMainFrame(); main && main->GetScopeFrame().GetDocument() == this)
            main->GetScopeFrame().Close();
    CDocument::OnCloseDocument();
}

BOOL CVexloraDoc::CanCloseFrame(CFrameWnd* pFrame) {
    for (CView* view : m_views)
        if (view->GetParentFrame() != pFrame)
            return TRUE;
    return SaveModified();
}

void CVexloraDoc::OnChangedViewList() {
    CView* hidden = nullptr;
    for (CView* view : m_views)
        if (dynamic_cast<CvJSM*>(view))
            hidden = view;
    if (!hidden) {
        CDocument::OnChangedViewList();
        return;
    }
    if (m_closing)
        return;
    CFrameWnd* frame = hidden->GetParentFrame();
    if (!frame || !frame->m_hWnd)
        return;
    if (m_views.size() > 1) {
        if (frame->IsWindowVisible())
            frame->ShowWindow(SW_HIDE);
    } else {
        frame->ActivateFrame();
    }
}

void CVexloraDoc::OnIdle() {
    if (m_inIdle)
        return;
    if (CVexloraApp* app = GetVexloraApp())
        app->LastTemplateIdle = timeGetTime();
    m_inIdle = true;
    try {
        m_engine.Tick();
    } catch (...) {
        m_inIdle = false;
        throw;
    }
    m_inIdle = false;
}

// --- update hints --------------------------------------------------------------------------

void CVexloraDoc::UpdateAllViews(const CjeHintNote& note) {
    m_engine.DispatchHint(note);
    UpdateViews(note);
}

void CVexloraDoc::UpdateViews(const CjeHintNote& note) {
    // No sender: the view that caused a change shows it like every other.
    CjeViewHint wrapped(note);
    CDocument::UpdateAllViews(nullptr, HintNumber(note.hint), &wrapped);
}

void CVexloraDoc::OnPopupMenuCommand(unsigned id) {
    OnPopupCommand(id);
}

// --- the file ------------------------------------------------------------------------------

void CVexloraDoc::Serialize(CArchive& ar) {
    ContentNotRead = false;
    CxxArchiveMFC archive(ar);
    SerializeDocument(archive);
}

void CVexloraDoc::SerializeDocument(CxxArchive& ar) {
    if (ar.IsStoring()) {
        ar.SerializeClass(Creator());
        EnsureThumbnail();
        m_thumb.Serialize(ar);
        if (!ArchiveRegisterObject(ar, this))
            ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
        m_engine.Serialize(ar);
        CaptureLayout();
        m_currentLayout.Serialize(ar);
        return;
    }
    const int schema = ar.SerializeClass(Creator());
    if (schema >= 3)
        m_thumb.Serialize(ar);
    if (!ArchiveRegisterObject(ar, this))
        ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
    m_engine.Serialize(ar);
    // Older generations kept bytes of their own between the engine document and the
    // layout; the layout is found by its class header.
    if (schema >= 3 || GetVersionClass() != kCurrentVersionClass)
        ar.SeekToClass("CaaWins");
    ResetLayout(true);
    m_loadedLayout.RemoveAll();
    if (schema >= 3) {
        m_loadedLayout.Serialize(ar);
        m_engine.LoadTrailer(ar);
    } else if (schema == 2) {
        try {
            m_loadedLayout.Serialize(ar);
        } catch (...) {
            ar.SetError(CxxArchive::kErrorNone);
            m_loadedLayout.RemoveAll();
        }
        if (m_loadedLayout.m_bars.size() != 4 || m_loadedLayout.m_wins.size() != 7)
            m_loadedLayout.RemoveAll();
    }
    m_engine.SerializeTail(ar);
}

bool CVexloraDoc::ReadThumbnail(CxxArchive& ar, CaaPic*& picture) {
    picture = nullptr;
    try {
        auto doc = std::make_unique<CVexloraDoc>();
        const int schema = ar.SerializeClass(Creator());
        if (schema >= 4) {
            doc->m_thumb.Serialize(ar);
            picture = doc->m_thumb.TakePicture();
        }
        return true;
    } catch (...) {
        delete picture;
        picture = nullptr;
        return false;
    }
}

bool CVexloraDoc::ReadThumbnailFromFile(const std::u16string& path, CaaPic*& picture, bool online) {
    picture = nullptr;
    try {
        if (online) {
            // Only the head is fetched: a transfer that goes on past it is stopped, and the
            // bytes that arrived are what the thumbnail is read from.
            CxxMemFile memory;
            LoadUrlToMemFile(memory, path, nullptr, kDownloadTimeoutMs, kOnlineThumbnailBytes);
            const UINT size = std::min<UINT>(memory.GetSize(), static_cast<UINT>(kOnlineThumbnailBytes));
            if (size == 0)
                return false;
            CxxArchiveMem archive;
            archive.m_storing = true;
            archive.RawWrite(memory.GetData(), 1, size);
            archive.m_storing = false;
            archive.Seek(0);
            return ReadThumbnail(archive, picture);
        }
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite) || file.GetLength() == 0)
            return false;
        CArchive ar(&file, CArchive::load, 4096);
        CxxArchiveMFC archive(ar);
        const bool ok = ReadThumbnail(archive, picture);
        ar.Abort();
        file.Close();
        return ok;
    } catch (...) {
        delete picture;
        picture = nullptr;
        return false;
    }
}

void CVexloraDoc::EnsureThumbnail() {
    if (m_thumb.m_userSet && m_thumb.m_picture)
        return;
    // Without a main window there is nothing to picture: a blank picture would only stand
    // in the chooser's way.
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pMainWnd || !app->m_pMainWnd->m_hWnd) {
        m_thumb.Clear();
        m_thumb.m_userSet = false;
        return;
    }
    m_thumb.MakeFromWindow(&m_engine.GetMedia(), &CVexloraDoc::CaptureMainWindow, nullptr, nullptr);
}

bool CVexloraApp::RunThumbnailDialog(CaaThumb& thumb, CaaMediaManager* media, PictureDrawFunction draw) {
    return thumb.Edit(media, draw, nullptr);
}

void CVexloraDoc::EditThumbnail() {
    EnsureThumbnail();
    // A picture the user chose is part of the document: leaving without saving must ask.
    CVexloraApp* app = GetVexloraApp();
    const bool changed =
        app ? app->RunThumbnailDialog(m_thumb, &m_engine.GetMedia(), &CVexloraDoc::CaptureMainWindow)
            : m_thumb.Edit(&m_engine.GetMedia(), &CVexloraDoc::CaptureMainWindow, nullptr);
    if (changed)
        SetModifiedFlag(TRUE);
}

bool CVexloraDoc::PassToModelView(CjeVisualObject* visual) {
    auto* model = dynamic_cast<CvModelViewInput*>(FindViewOfKind(WindowKind::Model));
    if (!model || !visual)
        return false;
    model->ReceiveVisual(visual);
    return true;
}

bool CVexloraDoc::CaptureMainWindow(CWnd* hide, CDC* dc, int width, int height, void*) {
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    if (!main || !main->m_hWnd || !dc || width <= 0 || height <= 0)
        return false;
    if (hide)
        hide->ShowWindow(SW_HIDE);
    RECT client{};
    main->GetClientRect(&client);
    const int cw = client.right - client.left;
    const int ch = client.bottom - client.top;
    bool drawn = false;
    if (cw > 0 && ch > 0) {
        // The windows draw themselves into the picture: a copy of the screen would need a
        // screen, and would take whatever covers the frame.
        CDC memory;
        CBitmap bitmap;
        if (memory.CreateCompatibleDC(dc) && bitmap.CreateCompatibleBitmap(dc, cw, ch)) {
            CBitmap* previous = memory.SelectObject(&bitmap);
            if (PrintWindow(main->m_hWnd, memory.GetSafeHdc(), PW_CLIENTONLY)) {
                // Fitted into the picture with the proportions kept, centred.
                const double scale = std::min(double(width) / cw, double(height) / ch);
                const int w = std::max(1, int(cw * scale + 0.5));
                const int h = std::max(1, int(ch * scale + 0.5));
                const int oldMode = dc->SetStretchBltMode(HALFTONE);
                drawn =
                    dc->StretchBlt((width - w) / 2, (height - h) / 2, w, h, &memory, 0, 0, cw, ch, SRCCOPY);
                dc->SetStretchBltMode(oldMode);
            }
            memory.SelectObject(previous);
        }
    }
    if (hide)
        hide->ShowWindow(SW_SHOW);
    return drawn;
}

// --- saving --------------------------------------------------------------------------------

bool CVexloraDoc::SaveWithDialog(const SaveRequest& request) {
    // Changes not yet taken in by an idle pass count as modified already, so that a copy that
    // restores the modified state afterwards does not lose them.
    m_engine.SettleChanges();
    const BOOL wasModified = IsModified();
    std::u16string name = request.name;
    if (name.empty() && request.fallback != SaveNameFallback::None)
        name = m_strPathName;
    if (name.empty() && request.fallback == SaveNameFallback::PathThenTitle)
        DefaultFileName(name);
    if (request.alwaysAsk || name.empty())
        if (!PromptFileName(name, request.titleId))
            return false;
    if (!ConfirmReplacingChangedFile(name))
        return false;
    if (!WriteToFile(name))
        return false;
    const bool ownFile = request.target == SaveTarget::Document;
    if (ownFile || name == m_diskCopy.path)
        RememberDiskCopy(name);
    if (ownFile)
        SetPathName(name.c_str(), TRUE);
    else
        SetModifiedFlag(wasModified);
    return true;
}

bool CVexloraDoc::SaveAs() {
    return SaveWithDialog({});
}

bool CVexloraDoc::SaveCopyAs() {
    // The document's own file still lacks what the copy holds: it stays modified.
    return SaveWithDialog(
        {.fallback = SaveNameFallback::Path, .titleId = AFX_IDS_SAVEFILECOPY, .target = SaveTarget::Copy});
}

bool CVexloraDoc::SaveSelectionAs() {
    return SaveWithDialog({.name = LoadString16(IDS_SELECTION_FILE_NAME),
                           .fallback = SaveNameFallback::None,
                           .titleId = IDS_SAVE_SELECTION_AS,
                           .target = SaveTarget::Copy});
}

BOOL CVexloraDoc::DoFileSave() {
    const bool ask = m_strPathName.empty() || !FileExists(m_strPathName) || FileIsReadOnly(m_strPathName);
    return SaveWithDialog({.name = m_strPathName, .alwaysAsk = ask}) ? TRUE : FALSE;
}

BOOL CVexloraDoc::DoSave(const char16_t* lpszPathName, BOOL bReplace) {
    const std::u16string path = lpszPathName ? lpszPathName : u"";
    if (bReplace)
        return SaveWithDialog({.name = path, .alwaysAsk = path.empty()}) ? TRUE : FALSE;
    return SaveWithDialog({.name = path,
                           .fallback = SaveNameFallback::Path,
                           .alwaysAsk = path.empty(),
                           .titleId = AFX_IDS_SAVEFILECOPY,
                           .target = SaveTarget::Copy})
               ? TRUE
               : FALSE;
}

bool CVexloraDoc::WriteToFile(const std::u16string& path) {
    if (path.size() >= kMaxPath) {
        TellPathTooLong(path);
        return false;
    }
    if (FileExists(path) && FileIsReadOnly(path)) {
        std::u16string text = LoadString16(AFX_IDP_SAVE_READONLY);
        const std::size_t at = text.find(u"%1");
        if (at != std::u16string::npos)
            text.replace(at, 2, path);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    CWinApp* app = AfxGetApp();
    if (app)
        app->DoWaitCursor(1);
    const BOOL ok = OnSaveDocument(path.c_str());
    if (app)
        app->DoWaitCursor(-1);
    // A failed save never touched the target: the new bytes went to a file of their own,
    // which the save removed. What the user had on disk is the last good copy and stays.
    return ok != FALSE;
}

void CVexloraDoc::DefaultFileName(std::u16string& name) {
    name = m_strTitle.substr(0, m_strTitle.find_first_of(u":/\\."));
    std::u16string ext;
    if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.empty())
        name += ext.substr(0, ext.find(u';'));
}

bool CVexloraDoc::PromptFileName(std::u16string& name, UINT titleId) {
    CDocManager fallback;
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app && app->m_pDocManager ? app->m_pDocManager : &fallback;
    return manager->DoPromptFileName(name, titleId, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE,
                                     m_pDocTemplate) != FALSE;
}

bool CVexloraDoc::PromptExportFileName(CxxFileSpec& file, int exportKind) {
    std::u16string name = m_strPathName;
    if (name.empty())
        DefaultFileName(name);
    // Only the file name's extension goes: a full stop in a folder name stays.
    const std::size_t slash = name.find_last_of(u"/\\");
    const std::size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        name.erase(dot);
    CDocTemplate* exportTemplate = nullptr;
    if (CVexloraApp* app = GetVexloraApp()) {
        const UINT id = exportKind == 4   ? IDR_SIDTYPE
                        : exportKind == 5 ? IDR_CSVTYPE
                        : exportKind == 6 ? IDR_TSVTYPE
                                          : 0;
        exportTemplate = id ? app->GetTemplate(id) : nullptr;
    }
    std::u16string ext;
    if (exportTemplate && exportTemplate->GetDocString(ext, CDocTemplate::filterExt))
        name += ext;
    CDocManager fallback;
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app && app->m_pDocManager ? app->m_pDocManager : &fallback;
    if (!manager->DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE,
                                   exportTemplate))
        return false;
    if (name.size() >= kMaxPath - 1) {
        TellPathTooLong(name);
        return false;
    }
    file = CxxFileSpec(CxxTString(name));
    return true;
}

void CVexloraDoc::OnSaveAs() {
    // The save part asks for the format and the items first (its Save as dialog), then comes
    // back for the file; a document without a real save part has only the plain Save As.
    if (auto* save = dynamic_cast<CjeSave*>(&m_engine.GetSave())) {
        save->RunSaveAs();
        return;
    }
    SaveAs();
}

void CVexloraDoc::OnFileSave() {
    DoFileSave();
}
