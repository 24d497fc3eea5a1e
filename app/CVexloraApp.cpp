/*
 * Keeps the list of document templates and, on top of it, the commands and queries that act on the
 * open document. CreateTemplates has to run first: without a main template GetFirstDocument
 * answers null and opening does nothing. Opening, creating and changing mode pass through
 * CloseAllDocuments, and its refusal ends them before a new document is made. ForEachDocument
 * carries the notifications and the questions about loggers and modes, from which the update
 * handlers decide what to grey.
 */
#include "app/CVexloraApp.h"
#include "views/model/CvModelData.h"

#include "app/dialogs/CdgSetupDialogs.h"
#include "engine/acquisition/CjeLoggerHost.h"

#include "app/CMainFrame.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraLoggerHost.h"
#include "app/CVexloraTimerHost.h"
#include "app/CVexloraWizard.h"
#include "app/CVexloraPlate.h"
#include "app/CVexloraWindows.h"
#include "app/dialogs/CdgWelcome.h"
#include "app/CcfBase.h"
#include "core/CxxCore.h"
#include "core/CxxFileSpec.h"
#include "framework/graph/CaaGraphRegister.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/parts/CjeSave.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeInterface.h"
#include "engine/language/CjeLanguage.h"
#include "framework/CaaFramework.h"
#include "framework/CaaWins.h"
#include "media/CaaMediaRegister.h"
#include "media/CaaThumb.h"
#include "framework/CaaUtilities.h"
#include "platform/docview/CDocManager.h"
#include "platform/system/Clock.h"
#include "platform/windows/CCmdUI.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// The file templates, ahead of the data windows' (CVexloraWindows): the documents' own and
// the file types the program opens and exports, each with the frame and view it was made with.
struct FileTemplate {
    // Also the key by which GetTemplate finds the finished template.
    UINT id;
    // The classes are held as functions and called when the template is made, so the table itself
    // can be a compile-time constant.
    CRuntimeClass* (*frame)();
    CRuntimeClass* (*view)();
};
// The order counts: CreateTemplates gives the first kRegisteredTemplates rows, here
// IDR_DATA_FILES, IDR_JSMTYPE and IDR_GRAPHTYPE, to the framework, so a row put in front would
// push one of them out of its list.
constexpr FileTemplate kFileTemplates[] = {
    {IDR_DATA_FILES, &CcfJSM::RuntimeClass, &CvJSM::RuntimeClass},
    {IDR_JSMTYPE, &CcfJSM::RuntimeClass, &CvJSM::RuntimeClass},
    {IDR_GRAPHTYPE, &CcfBase::RuntimeClass, &CvGraph::RuntimeClass},
    {IDR_SENSINGTYPE, &CcfBase::RuntimeClass, &CvGraph::RuntimeClass},
    {IDR_TIMINGTYPE, &CcfTable::RuntimeClass, &CvTable::RuntimeClass},
    {IDR_SIDTYPE, &CcfBase::RuntimeClass, &CvGraph::RuntimeClass},
    {IDR_CSVTYPE, &CcfBase::RuntimeClass, &CvGraph::RuntimeClass},
    {IDR_TSVTYPE, &CcfBase::RuntimeClass, &CvGraph::RuntimeClass},
};
// The templates the framework's own list holds (the file types it offers).
constexpr int kRegisteredTemplates = 3;

// The slash is added so that only whole folder names match: "/opt/app" becomes "/opt/app/", which
// fits "/opt/app/a" but not "/opt/apple/a". The folder itself does not count as inside, and an
// empty folder contains nothing.
bool StartsWithFolder(std::u16string_view path, std::u16string folder) {
    if (folder.empty())
        return false;
    if (folder.back() != u'/')
        folder += u'/';
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder;
}

} // namespace

void RegisterAppClasses() {
    CxxRegisterCoreClasses();
    CaaRegisterGraphClasses();
    RegisterEngineDocumentClasses();
    RegisterEngineAnalysisClasses();
    RegisterEngineLanguageClasses();
    RegisterEngineAcquisitionClasses();
    CaaRegisterFrameworkClasses();
    CaaRegisterLayoutClasses();
    CaaRegisterMediaClasses();
    CaaThumb::Creator();
    CvRegisterModelClasses();
    CVexloraDoc::Creator();
}

CVexloraApp* GetVexloraApp() {
    // Gives null when there is no application object or it has another class, so callers test the
    // result.
    return dynamic_cast<CVexloraApp*>(AfxGetApp());
}

CVexloraDoc* GetCurrentDocument() {
    CVexloraApp* app = GetVexloraApp();
    return app ? app->GetFirstDocument() : nullptr;
}

CVexloraDoc* FindCurrentDocument() {
    return GetCurrentDocument();
}

CjeDoc* GetCurrentEngineDoc() {
    CVexloraDoc* doc = GetCurrentDocument();
    return doc ? &doc->GetEngineDoc() : nullptr;
}

CVexloraApp::CVexloraApp() = default;

CVexloraApp::~CVexloraApp() {
    // A run that never reached its exit still leaves no host or dialog behind that points
    // at it.
    RemoveSetupDialogs();
    DeleteOwnedTemplates();
}

// Takes each template out of m_templates before deleting it, so that GetTemplate cannot meet a
// dead pointer. The framework's templates are left alone, and a second call finds an empty list
// and does nothing.
void CVexloraApp::DeleteOwnedTemplates() {
    for (CDocTemplate* t : m_ownedTemplates) {
        m_templates.erase(std::remove(m_templates.begin(), m_templates.end(), t), m_templates.end());
        delete t;
    }
    m_ownedTemplates.clear();
}

const CCommandMap& CVexloraApp::ClassCommandMap() {
    // Built once, on the first call, and shared from then on; the wizard's entries must therefore
    // be added inside this lambda, before the map becomes const.
    static const CCommandMap map = [] {
        CCommandMap m(&CWinApp::ClassCommandMap());
        m.On(ID_FILE_NEW, &CVexloraApp::OnFileNew);
        m.On(ID_MODE_SENSING, &CVexloraApp::OnModeSensing);
        m.On(ID_MODE_TIMING, &CVexloraApp::OnModeTiming);
        m.On(ID_MODE_MODELLING, &CVexloraApp::OnModeModelling);
        m.On(ID_MODE_MANUAL, &CVexloraApp::ModeManual);
        m.On(ID_FILE_OPEN, &CVexloraApp::OnFileTemplates);
        m.On(ID_FILE_TEMPLATES, &CVexloraApp::OnFileTemplates);
        m.On(ID_FILE_PRINT_SETUP, &CVexloraApp::OnPrintSetup);
        m.On(ID_APP_ABOUT, &CVexloraApp::OnAbout);
        m.On(ID_ONLINE_SUPPORT, &CVexloraApp::OnOnlineSupport);
        m.On(ID_APP_LAUNCH_URL, &CVexloraApp::OnLaunchUrl);
        m.On(ID_INTERFACE, &CVexloraApp::OnInterface);
        m.On(ID_INPUTS, &CVexloraApp::OnInputs);
        m.On(ID_CALIBRATION, &CVexloraApp::OnCalibration);
        m.OnUpdate(ID_FILE_TEMPLATES, &CVexloraApp::OnUpdateWhenIdle);
        m.OnUpdate(ID_INTERFACE, &CVexloraApp::OnUpdateWhenIdle);
        m.OnUpdate(ID_INPUTS, &CVexloraApp::OnUpdateInputsCommands);
        m.OnUpdate(ID_CALIBRATION, &CVexloraApp::OnUpdateInputsCommands);
        m.OnUpdate(ID_FILE_NEW, &CVexloraApp::OnUpdateWhenIdle);
        m.OnUpdate(ID_FILE_OPEN, &CVexloraApp::OnUpdateWhenIdle);
        // One handler serves the whole range of ids, so the timing and modelling ids must keep
        // numbers between these two.
        m.OnUpdateRange(ID_MODE_SENSING, ID_MODE_MANUAL, &CVexloraApp::OnUpdateModeCommand);
        AddWizardCommands(m);
        return m;
    }();
    return map;
}

void CVexloraApp::CreateTemplates() {
    // A second call must not add every template again.
    if (!m_templates.empty())
        return;
    int made = 0;
    auto add = [&](UINT id, CRuntimeClass* frame, CRuntimeClass* view) {
        auto* t = new CVexloraPlate(id, CVexloraDoc::RuntimeClass(), frame, view);
        m_templates.push_back(t);
        // The count is 0, 1 and 2 for the first three templates, which the framework takes over;
        // from the fourth on, 3 < 3 fails and the application has to delete them itself.
        if (made++ < kRegisteredTemplates)
            AddDocTemplate(t);
        else
            m_ownedTemplates.push_back(t);
    };
    for (const FileTemplate& file : kFileTemplates)
        add(file.id, file.frame(), file.view());
    for (const DataWindowRow& row : DataWindowRows())
        add(row.templateId, row.frame(), row.view());
}

// The first entry with the id wins, so a file type would hide a data window that had the same id.
CDocTemplate* CVexloraApp::GetTemplate(UINT stringId) const {
    for (CDocTemplate* t : m_templates)
        if (t->m_nIDResource == stringId)
            return t;
    return nullptr;
}

// Looks under the main template alone, whereas ForEachDocument goes through every template in
// m_templates.
CVexloraDoc* CVexloraApp::GetFirstDocument() const {
    CDocTemplate* main = GetMainTemplate();
    if (!main)
        return nullptr;
    for (CDocument* doc : main->GetDocuments())
        if (auto* vexlora = dynamic_cast<CVexloraDoc*>(doc))
            return vexlora;
    return nullptr;
}

template <class Fn>
void CVexloraApp::ForEachDocument(Fn fn) const {
    // The documents are gathered before the first call, each one once even if several templates
    // list it, so fn may change the templates' lists without upsetting the walk. It must not
    // delete a document still to be visited. An answer of false from fn ends the walk.
    std::vector<CVexloraDoc*> docs;
    for (CDocTemplate* t : m_templates)
        for (CDocument* doc : t->GetDocuments())
            if (auto* vexlora = dynamic_cast<CVexloraDoc*>(doc))
                if (std::find(docs.begin(), docs.end(), vexlora) == docs.end())
                    docs.push_back(vexlora);
    for (CVexloraDoc* doc : docs)
        if (!fn(*doc))
            return;
}

CMainFrame* CVexloraApp::GetMainFrame() const {
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

void CVexloraApp::GetWorkRect(RECT* rect) {
    // A frame object may exist without its window; the full screen stands in then. GetClientRect
    // counts from the window's own corner, so the result still has to be moved to screen
    // coordinates.
    if (m_pMainWnd && m_pMainWnd->m_hWnd) {
        m_pMainWnd->GetClientRect(rect);
        m_pMainWnd->ClientToScreen(rect);
        return;
    }
    *rect = RECT{0, 0, GetFullScreenWidth(), GetFullScreenHeight()};
}

bool CVexloraApp::IsInProgramFolder(std::u16string_view path) {
    if (path.empty())
        return false;
    std::u16string full;
    // A path that cannot be made full is judged as it was given.
    if (!FullPath(full, path))
        full = std::u16string(path);
    std::u16string dataFolder;
    FullPath(dataFolder, std::u16string(CxxFileSpec::GetProgramDataFolder()));
    if (StartsWithFolder(full, dataFolder))
        return true;
    // A result of the full length plus one is read as a path that stayed whole, thus outside the
    // program's folder: for 20 characters, 21 answers false and any other number true.
    return MakePathRelativeToModule(nullptr, full) != full.size() + 1;
}

// --- documents -----------------------------------------------------------------------------

CDocument* CVexloraApp::OpenDocumentFile(const char16_t* lpszFileName) {
    CDocTemplate* main = GetMainTemplate();
    if (!main)
        return nullptr;
    // A null or empty name is no error: it skips the checks below and ends in a new document.
    std::u16string path = lpszFileName ? lpszFileName : u"";
    // Only an argument that starts with a quote is quoted: a name on this system may hold one.
    if (!path.empty() && path.front() == u'"') {
        path.erase(0, 1);
        // The search runs from the end, so a quote inside the name survives and whatever follows
        // the closing one is dropped: "a"b" x gives a"b. Without a closing quote the rest is kept
        // whole.
        const std::size_t close = path.rfind(u'"');
        if (close != std::u16string::npos)
            path.erase(close);
    }
    // A path is refused before the open document is closed: cut, it would name another file.
    if (path.size() >= kFrameworkPathLimit) {
        std::u16string text = CxxMessages().GetText(IDS_PATH_TOO_LONG);
        // Without this test a message text lacking %1 would make replace throw. The path is cut to
        // 80 characters to keep the box readable.
        const std::size_t at = text.find(u"%1");
        if (at != std::u16string::npos)
            text.replace(at, 2, path.substr(0, 80) + u"...");
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    if (!path.empty()) {
        std::u16string full;
        if (FullPath(full, path))
            path = full;
        std::u16string target;
        // The shortcut is followed before the check, so that the file tested is the file opened.
        // If either step fails, the path stays as it was.
        if (ResolveShortcut(nullptr, path, target))
            path = target;
        // The user chose to open a file, not to close the document: one that cannot be read,
        // or is no document, leaves the open document as it was.
        if (!CVexloraDoc::CheckDocumentFile(path))
            return nullptr;
    }
    if (!CloseAllDocuments(false))
        return nullptr;
    return main->OpenDocumentFile(path.empty() ? nullptr : path.c_str(), TRUE);
}

void CVexloraApp::AddToRecentFileList(const char16_t* lpszPathName) {
    // The null test must come before IsInProgramFolder, because a string view cannot be made from
    // a null pointer.
    if (OpeningFromChooser || !lpszPathName || IsInProgramFolder(lpszPathName))
        return;
    CaaApp::AddToRecentFileList(lpszPathName);
}

bool CVexloraApp::CloseAllDocuments(bool) {
    // Remembers the last document closed, for comparison alone. If the same one is still first
    // after OnCloseDocument, the loop stops instead of running for ever, and the final test
    // reports false.
    CVexloraDoc* previous = nullptr;
    for (;;) {
        CVexloraDoc* doc = GetCurrentDocument();
        if (!doc || doc == previous)
            break;
        // Each document is asked about just before it closes, so a cancel at the second leaves the
        // first one closed.
        if (!doc->SaveModified())
            return false;
        doc->OnCloseDocument();
        previous = doc;
    }
    return GetCurrentDocument() == nullptr;
}

bool CVexloraApp::ConfirmDataLossInAllDocs() {
    bool confirmed = true;
    ForEachDocument([&](CVexloraDoc& doc) {
        // Documents without data are not asked about, and the first refusal spares the user the
        // remaining questions.
        if (doc.GetEngineDoc().HasData() && !doc.GetEngineDoc().ConfirmDataLoss(0))
            confirmed = false;
        return confirmed;
    });
    return confirmed;
}

// Like the two notifications after it, the callback answers true each time so that no document is
// skipped.
void CVexloraApp::NotifyAllDocsInterface() {
    ForEachDocument([](CVexloraDoc& doc) {
        doc.GetEngineDoc().ClearForInterfaceChange();
        return true;
    });
}

void CVexloraApp::NotifyAllDocsInputs() {
    ForEachDocument([](CVexloraDoc& doc) {
        doc.GetEngineDoc().ClearForNewSensors();
        return true;
    });
}

void CVexloraApp::NotifyAllDocsCalibration() {
    ForEachDocument([](CVexloraDoc& doc) {
        doc.GetEngineDoc().ClearForCalibrationChange();
        return true;
    });
}

bool CVexloraApp::AnyLoggerBusy() const {
    bool busy = false;
    ForEachDocument([&](CVexloraDoc& doc) {
        CjeLoggerPart* logger = doc.GetEngineDoc().GetActiveLogger();
        // Assigned afresh for each document, so the walk must stop at the first busy one;
        // otherwise a later idle logger would overwrite the answer.
        busy = logger && logger->GetState() != CjeLoggerState::Idle;
        return !busy;
    });
    return busy;
}

bool CVexloraApp::AnyDocumentSensing() const {
    bool sensing = false;
    ForEachDocument([&](CVexloraDoc& doc) {
        sensing = doc.GetEngineDoc().GetMode() == CjeDocMode::Sensing;
        return !sensing;
    });
    return sensing;
}

// Narrower than the reverse of AnyLoggerBusy: a logger that is neither Idle nor Running counts as
// busy there but leaves this true, as does a running one outside Sensing mode. With no documents
// the answer is true.
bool CVexloraApp::NoDocumentInLoggerState1() const {
    bool none = true;
    ForEachDocument([&](CVexloraDoc& doc) {
        CjeLoggerPart* logger = doc.GetEngineDoc().GetActiveLogger();
        if (doc.GetEngineDoc().GetMode() == CjeDocMode::Sensing && logger &&
            logger->GetState() == CjeLoggerState::Running)
            none = false;
        return none;
    });
    return none;
}

// --- commands ------------------------------------------------------------------------------

void CVexloraApp::OnFileNew() {
    if (!CloseAllDocuments(false))
        return;
    if (CDocTemplate* main = GetMainTemplate())
        main->OpenDocumentFile(nullptr, TRUE);
}

bool CVexloraApp::SwitchMode(CjeDocMode mode) {
    if (!CloseAllDocuments(false))
        return false;
    // Set after the close, so that a cancelled save question keeps the old mode, and before
    // OnFileNew makes the next document. The close inside OnFileNew then finds nothing open.
    DocServices().SetDocumentMode(mode);
    OnFileNew();
    return true;
}

void CVexloraApp::OnModeSensing() {
    SwitchMode(CjeDocMode::Sensing);
}

void CVexloraApp::OnModeTiming() {
    SwitchMode(CjeDocMode::Timing);
}

void CVexloraApp::OnModeModelling() {
    SwitchMode(CjeDocMode::Modelling);
}

void CVexloraApp::ModeManual() {
    SwitchMode(CjeDocMode::Modelling);
}

void CVexloraApp::OnUpdateWhenIdle(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!AnyLoggerBusy());
}

void CVexloraApp::OnUpdateModeCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!AnyLoggerBusy());
    const CjeDocMode mode = DocServices().DocumentMode();
    // Every id other than sensing and timing falls to Modelling, so the modelling and manual
    // commands are checked together, in step with ModeManual, which selects the same mode.
    const CjeDocMode shown = pCmdUI->m_nID == ID_MODE_SENSING  ? CjeDocMode::Sensing
                             : pCmdUI->m_nID == ID_MODE_TIMING ? CjeDocMode::Timing
                                                               : CjeDocMode::Modelling;
    pCmdUI->SetCheck(mode == shown ? 1 : 0);
}

void CVexloraApp::OnUpdateInputsCommands(CCmdUI* pCmdUI) {
    // With no document open AnyDocumentSensing is false, so these commands are greyed then too.
    pCmdUI->Enable(!AnyLoggerBusy() && AnyDocumentSensing());
}

void CVexloraApp::RunIdleOfTemplates() {
    // Stamped before the work, so that intervals count from start to start, and also when there is
    // no document manager to run.
    LastTemplateIdle = timeGetTime();
    if (m_pDocManager)
        m_pDocManager->OnIdle();
}
