/*
 * Runs the welcome wizard as a loop of commands. Run hands a command to Dispatch, which carries it
 * out and often ends in Step; Step shows a modal page and returns the command its button gave, and
 * 0 ends the loop. WizardPage remembers the page last asked for, so that a cancelled or failed
 * action can show it again. WizardMadeDocument tells ResetDocumentAfterWizard whether the wizard
 * made the document and may clear its marks. Steps that set up a document raise the engine's quiet
 * depth first and lower it afterwards.
 */
#include "app/CVexloraWizard.h"

#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraPlate.h"
#include "app/HelpPages.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeInterface.h"
#include "platform/windows/CCmdTarget.h"
#include "platform/windows/CWnd.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {

// The pages the chain shows; every other id has none.
constexpr UINT kPages[] = {
    ID_WELCOME,         IDC_WELCOME_COLLECTING, IDC_WELCOME_LOGGING,   IDC_WELCOME_SNAPSHOT,
    IDC_WELCOME_TIMING, IDC_WELCOME_DOWNLOAD,   IDC_WELCOME_MODELLING, IDC_WELCOME_SCOPE};

// The commands the chain carries out itself; any other id goes to the main window.
constexpr UINT kCommands[] = {ID_WELCOME,
                              IDC_WELCOME_COLLECTING,
                              IDC_WELCOME_SETUPS,
                              IDC_WELCOME_LOOKING,
                              IDC_WELCOME_SENSORS,
                              IDC_WELCOME_LOGGING,
                              IDC_WELCOME_VIRTUAL,
                              IDC_WELCOME_SNAPSHOT,
                              IDC_WELCOME_TIMING,
                              IDC_WELCOME_DOWNLOAD,
                              IDC_WELCOME_MANUAL,
                              IDC_WELCOME_DEMOS,
                              IDC_WELCOME_MODELLING,
                              IDC_WELCOME_MOVIE_SENSORS,
                              IDC_WELCOME_MOVIE,
                              IDC_WELCOME_INTERFACE,
                              IDC_WELCOME_TIMESPAN,
                              IDC_WELCOME_SNAPSHOT_READY,
                              IDC_WELCOME_DOWNLOAD_READY,
                              IDC_WELCOME_TIMING_READY,
                              IDC_WELCOME_MOVIE_DATA,
                              IDC_WELCOME_MOVIE_SENSORS_GO,
                              IDC_WELCOME_MOVIE_DATA_GO,
                              IDC_WELCOME_MANUAL_GO,
                              ID_VIRTUAL_LOGGING,
                              IDC_WELCOME_SCOPE,
                              IDC_WELCOME_SCOPE_READY,
                              IDC_WELCOME_RUN_MODEL,
                              IDC_WELCOME_RUN_DEMO,
                              IDC_WELCOME_BUILD_DEMO,
                              IDC_WELCOME_BUILD_MODEL,
                              ID_QUICK_HELP};

// What Step returns for an id without a page; Dispatch answers it with 0, which ends the chain.
constexpr UINT kClose = 2;

template <std::size_t N>
bool Contains(const UINT (&ids)[N], UINT id) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Keeps the nesting count of the chain honest even when a step throws.
class DepthGuard {
public:
    explicit DepthGuard(CVexloraWizard& wizard) : m_wizard(wizard) {
        // The count is raised before it is compared, so the maximum includes this level. From Run,
        // Dispatch is level 1 and a Step inside it level 2, however many pages follow one another.
        m_wizard.m_maxDepth = std::max(m_wizard.m_maxDepth, ++m_wizard.m_depth);
    }
    ~DepthGuard() { --m_wizard.m_depth; }
    // A copy would lower the count a second time when it is destroyed.
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    CVexloraWizard& m_wizard;
};

} // namespace

CVexloraWizard::CVexloraWizard(CVexloraApp& app) : m_app(app) {}

// The ranges may span ids that are not the wizard's, so OnWizardCommand checks each id again
// before it runs anything.
void AddWizardCommands(CCommandMap& map) {
    map.OnRangeEx(IDC_WELCOME_MOVIE, IDC_WELCOME_INTERFACE, &CVexloraApp::OnWizardCommand);
    map.OnRangeEx(ID_WELCOME, IDC_WELCOME_MOVIE_SENSORS, &CVexloraApp::OnWizardCommand);
    map.OnRangeEx(ID_QUICK_HELP, ID_QUICK_HELP, &CVexloraApp::OnWizardCommand);
    map.OnRangeEx(IDC_WELCOME_TIMESPAN, IDC_WELCOME_MANUAL_GO, &CVexloraApp::OnWizardCommand);
    map.OnRangeEx(ID_VIRTUAL_LOGGING, ID_VIRTUAL_LOGGING, &CVexloraApp::OnWizardCommand);
    map.OnRangeEx(IDC_WELCOME_SCOPE, IDC_WELCOME_BUILD_MODEL, &CVexloraApp::OnWizardCommand);
    for (UINT id : {ID_VIRTUAL_LOGGING, ID_WELCOME, IDC_WELCOME_VIRTUAL})
        map.OnUpdate(id, &CVexloraApp::OnUpdateWhenIdle);
}

// Made on first use and then kept by the application, so WizardPage and the loaded demonstrations
// table outlast a single run of the chain.
CVexloraWizard& CVexloraApp::Wizard() {
    if (!m_wizard)
        m_wizard = std::make_unique<CVexloraWizard>(*this);
    return *m_wizard;
}

BOOL CVexloraApp::OnWizardCommand(UINT id) {
    if (!CVexloraWizard::Handles(id))
        return FALSE;
    Wizard().Run(id);
    return TRUE;
}

bool CVexloraWizard::Handles(UINT id) {
    return Contains(kCommands, id);
}

bool CVexloraWizard::HasPage(UINT id) {
    return Contains(kPages, id);
}

// A missing document counts as not free, but a missing logger counts as idle. Dispatch asks this
// before it changes the input sensor.
bool CurrentDocumentIsFree() {
    CjeDoc* doc = GetCurrentEngineDoc();
    if (!doc || doc->HasData())
        return false;
    const CjeLoggerPart* logger = doc->GetActiveLogger();
    return !logger || logger->GetState() == CjeLoggerState::Idle;
}

// A count rather than a switch, so that nested pairs add up. Each call needs its LowerDepth on
// every way out; NewDocumentInMode therefore raises it only after its early return.
void CVexloraWizard::RaiseDepth() {
    if (CjeGlobal* global = CjeGlobal::Get())
        global->SetQuietDepth(global->GetQuietDepth() + 1);
}

void CVexloraWizard::LowerDepth() {
    if (CjeGlobal* global = CjeGlobal::Get())
        global->SetQuietDepth(global->GetQuietDepth() - 1);
}

// For example, ID_WELCOME shows the first page; if that answers IDC_WELCOME_LOGGING, the next turn
// makes a sensing document and shows the logging page, whose answer is the turn after that.
void CVexloraWizard::Run(UINT id) {
    for (UINT next = id; next != 0;)
        next = Dispatch(next);
}

UINT CVexloraWizard::Step(UINT page) {
    DepthGuard depth(*this);
    // Stored before the page runs, because Demonstrations and the steps that go back read it
    // afterwards. An id without a page is stored too: IDC_WELCOME_MOVIE shows nothing, returns
    // kClose, and the next turn of Run ends the chain.
    WizardPage = page;
    WizardResult = kClose;
    if (!HasPage(page))
        return WizardResult;
    WizardResult = m_app.RunWelcomePage(page);
    return WizardResult;
}

// Answers 1 when BrowseFiles succeeds and 0 otherwise. The two local strings own the text whose
// pointers it is given, so they have to live until it returns.
UINT CVexloraWizard::Chooser(UINT folderText, UINT promptText) {
    m_app.InitWizardStrings();
    const CxxTString folder = CxxMessages().GetText(folderText);
    const CxxTString prompt = CxxMessages().GetText(promptText);
    return m_app.BrowseFiles(false, 5, folder.c_str(), prompt.c_str()) ? 1 : 0;
}

// Closes what is open and makes one new document in the given mode. The answer is null when
// closing is refused or no document comes of it, and Dispatch then shows the previous page again.
CVexloraDoc* CVexloraWizard::NewDocumentInMode(CjeDocMode mode) {
    auto* plate = dynamic_cast<CMultiDocTemplate*>(m_app.GetMainTemplate());
    // Read before the new document can advance it. The early return below needs no restore, since
    // nothing has been opened by then.
    const UINT untitled = plate ? plate->m_nUntitledCount : 0;
    // Has to come before the closing, while a document left from an earlier step is still there to
    // have its marks cleared.
    ResetDocumentAfterWizard(nullptr);
    if (!m_app.CloseAllDocuments(false))
        return nullptr;
    RaiseDepth();
    // OpenDocumentFile is given no mode, so the mode must be set before it is called.
    m_app.DocServices().SetDocumentMode(mode);
    CDocument* made = plate ? plate->OpenDocumentFile(nullptr, TRUE) : nullptr;
    LowerDepth();
    auto* doc = dynamic_cast<CVexloraDoc*>(made);
    // A failed creation sets this to false, so a later reset leaves whatever document is current
    // alone.
    WizardMadeDocument = doc != nullptr;
    // The page that follows runs modally over the new document, and the frame's idle updates
    // wait for it to end: the Mode pane must not go on naming the mode of the one before.
    if (doc)
        m_app.UpdateModePane();
    // Documents the wizard makes do not use up the numbers of the user's untitled ones.
    if (plate)
        plate->m_nUntitledCount = untitled;
    return doc;
}

// Does nothing unless the wizard made the document. Null stands for the current document.
void CVexloraWizard::ResetDocumentAfterWizard(CVexloraDoc* doc) {
    if (!WizardMadeDocument)
        return;
    if (!doc)
        doc = GetCurrentDocument();
    if (!doc)
        return;
    // Set-up changes made from the wizard leave the untouched document unmodified; a
    // replay's data are the user's, so the engine keeps its marks then.
    CjeDoc& engine = doc->GetEngineDoc();
    const CjeLoggerPart* logger = engine.GetActiveLogger();
    if (logger && logger->IsReplayArmed()) {
        // The qualified name runs CDocument's own version and bypasses any override, so the
        // engine's m_modified and m_hasData are not touched on this path.
        doc->CDocument::SetModifiedFlag(FALSE);
        return;
    }
    doc->SetModifiedFlag(FALSE);
    engine.m_modified = false;
    engine.m_hasData = false;
}

// The table is loaded here as well as in Demonstrations because the run and build buttons come
// straight here. Loading is tried again for as long as the table has no rows.
void CVexloraWizard::LaunchDemo(const std::u16string& key) {
    if (m_demos.GetRowCount() == 0)
        m_demos.Load(IDS_DEMOS_TABLE, IDS_DEMOS_FOLDER);
    // Told once, also when the opener ends without having found a program for the file.
    m_demos.OpenWithShell(key, [](const DesktopOpenOutcome& outcome) {
        if (!outcome.opened)
            AfxMessageBox(CxxMessages().GetText(IDS_DEMO_FAILED).c_str(), MB_OK | MB_ICONWARNING);
    });
}

// Picks by WizardPage. A page with a demonstration of its own sets the key, as logging sets
// CSensors, and it opens at once; modelling sets only the category S, and the user chooses from a
// list. ID_WELCOME leaves both empty, so its list is asked for without a category.
UINT CVexloraWizard::Demonstrations() {
    if (m_demos.GetRowCount() == 0)
        m_demos.Load(IDS_DEMOS_TABLE, IDS_DEMOS_FOLDER);
    std::u16string key;
    std::u16string category;
    bool listed = true;
    switch (WizardPage) {
    case IDC_WELCOME_MOVIE:
        category = u"M";
        break;
    case ID_WELCOME:
        break;
    case IDC_WELCOME_COLLECTING:
        category = u"C";
        break;
    case IDC_WELCOME_MODELLING:
        category = u"S";
        break;
    case IDC_WELCOME_LOGGING:
        key = u"CSensors";
        break;
    case IDC_WELCOME_SNAPSHOT:
        key = u"CSnapshot";
        break;
    case IDC_WELCOME_TIMING:
        key = u"CTiming";
        break;
    case IDC_WELCOME_DOWNLOAD:
        key = u"CDownload";
        break;
    case IDC_WELCOME_MANUAL:
        key = u"CManual";
        break;
    case IDC_WELCOME_MOVIE_SENSORS:
        key = u"MSensors";
        break;
    case IDC_WELCOME_MOVIE_DATA:
        key = u"MData";
        break;
    case IDC_WELCOME_SCOPE:
        key = u"CScope";
        break;
    default:
        listed = false;
        break;
    }
    if (!listed)
        return Step(WizardPage);
    if (key.empty()) {
        int row = -1;
        const int result = m_app.RunDemosPage(row, m_demos, category);
        // Cancelling the list leaves the wizard altogether. Any other result but OK, or a row
        // outside the table such as the initial -1, goes back to the page.
        if (result == IDCANCEL)
            return 0;
        if (result != IDOK || row < 0 || row >= m_demos.GetRowCount())
            return Step(WizardPage);
        key = m_demos.GetFirstColumnCell(row).c_str();
    }
    LaunchDemo(key);
    return Step(WizardPage);
}

UINT CVexloraWizard::Dispatch(UINT id) {
    DepthGuard depth(*this);
    // The document at entry. Cases that open a file ask for the current document again afterwards,
    // since this pointer may no longer name it.
    CVexloraDoc* doc = GetCurrentDocument();
    switch (id) {
    case kClose:
    case IDC_WELCOME_MANUAL_GO:
    case IDC_WELCOME_BUILD_MODEL:
        return 0;
    case ID_WELCOME:
        // Disowns a document from an earlier pass: resets leave it alone until NewDocumentInMode
        // makes another.
        WizardMadeDocument = false;
        return Step(ID_WELCOME);
    case IDC_WELCOME_COLLECTING:
    case IDC_WELCOME_MOVIE:
    case IDC_WELCOME_MOVIE_DATA:
        return Step(id);
    case IDC_WELCOME_SETUPS:
        // Here and in the next two cases a chosen file ends the chain, and 0 from the chooser
        // brings the page back.
        return Chooser(IDS_CHOOSER_FOLDER_SETUP, IDS_CHOOSER_PROMPT_SETUP) ? 0 : Step(WizardPage);
    case IDC_WELCOME_LOOKING:
        return Chooser(IDS_CHOOSER_FOLDER_DATA, IDS_CHOOSER_PROMPT_DATA_LOCAL) ? 0 : Step(WizardPage);
    case IDC_WELCOME_RUN_MODEL:
        return Chooser(IDS_CHOOSER_FOLDER_MODELS, IDS_CHOOSER_PROMPT_MODELS) ? 0 : Step(WizardPage);
    case IDC_WELCOME_SENSORS:
        RaiseDepth();
        if (CurrentDocumentIsFree() && m_app.m_interface)
            m_app.m_interface->m_face.ChangeInputSensor(0, WizardPage == IDC_WELCOME_SCOPE ? 1 : 0);
        // Follows the sensor change, so that a modified mark set by it is cleared as well.
        ResetDocumentAfterWizard(nullptr);
        LowerDepth();
        return Step(WizardPage);
    case IDC_WELCOME_INTERFACE:
        RaiseDepth();
        if (m_app.m_interface)
            m_app.m_interface->m_face.ChooseAndConnect();
        ResetDocumentAfterWizard(nullptr);
        LowerDepth();
        return Step(WizardPage);
    case IDC_WELCOME_LOGGING:
    case IDC_WELCOME_SNAPSHOT:
    case IDC_WELCOME_DOWNLOAD:
    case IDC_WELCOME_MOVIE_SENSORS:
    case IDC_WELCOME_SCOPE:
        // WizardPage still names the page whose button was pressed, as Step has not run yet, so a
        // refused close returns there.
        return NewDocumentInMode(CjeDocMode::Sensing) ? Step(id) : Step(WizardPage);
    case IDC_WELCOME_TIMING:
        return NewDocumentInMode(CjeDocMode::Timing) ? Step(id) : Step(WizardPage);
    // Manual entry has no page, so its Step returns kClose and the chain ends with the new
    // document open.
    case IDC_WELCOME_MANUAL:
    case IDC_WELCOME_MODELLING:
        return NewDocumentInMode(CjeDocMode::Modelling) ? Step(id) : Step(WizardPage);
    case IDC_WELCOME_VIRTUAL:
    case ID_VIRTUAL_LOGGING: {
        const bool opened = Chooser(IDS_CHOOSER_FOLDER_DATA, IDS_CHOOSER_PROMPT_VIRTUAL) != 0;
        CVexloraDoc* current = GetCurrentDocument();
        if (opened && current) {
            // A document without a logger starts no replay, but the chain ends all the same.
            if (CjeLoggerPart* logger = current->GetEngineDoc().GetActiveLogger())
                logger->StartReplay();
            return 0;
        }
        // With nothing opened, the wizard's own button goes back to its page, while
        // ID_VIRTUAL_LOGGING just ends.
        return id == ID_VIRTUAL_LOGGING ? 0 : Step(WizardPage);
    }
    case IDC_WELCOME_DEMOS:
        return Demonstrations();
    case IDC_WELCOME_RUN_DEMO:
        LaunchDemo(u"SRun");
        return Step(WizardPage);
    case IDC_WELCOME_BUILD_DEMO:
        LaunchDemo(u"SBuild");
        return Step(WizardPage);
    case IDC_WELCOME_TIMESPAN:
        if (doc) {
            RaiseDepth();
            doc->GetEngineDoc().EditTimespan(0);
            LowerDepth();
            // Given the edited document itself, so that the reset does not depend on which one is
            // current by now.
            ResetDocumentAfterWizard(doc);
        }
        return Step(WizardPage);
    case IDC_WELCOME_SNAPSHOT_READY:
        if (!doc)
            return Step(WizardPage);
        doc->GetEngineDoc().Step();
        return 0;
    case IDC_WELCOME_DOWNLOAD_READY:
        if (!doc)
            return Step(WizardPage);
        RaiseDepth();
        doc->OnHubCommand(ID_DOWNLOAD);
        LowerDepth();
        return 0;
    case IDC_WELCOME_TIMING_READY: {
        auto* timer = doc ? dynamic_cast<CjeTimer*>(&doc->GetEngineDoc().GetTimer()) : nullptr;
        // The chain ends only when ApplyParameters succeeds; no document, a timer of another class
        // or a refusal shows the page again.
        return timer && timer->ApplyParameters() ? 0 : Step(WizardPage);
    }
    case IDC_WELCOME_MOVIE_SENSORS_GO:
        if (!doc)
            return Step(WizardPage);
        doc->OpenModelWindow();
        return 0;
    case IDC_WELCOME_MOVIE_DATA_GO:
        if (Chooser(IDS_CHOOSER_FOLDER_MOVIES, IDS_CHOOSER_PROMPT_MOVIES) && GetCurrentDocument()) {
            GetCurrentDocument()->OpenModelWindow();
            return 0;
        }
        return Step(WizardPage);
    case IDC_WELCOME_SCOPE_READY:
        if (!doc)
            return Step(WizardPage);
        doc->CollectScope();
        return 0;
    case ID_QUICK_HELP:
        OpenHelpPage(HelpPage::Quick);
        return 0;
    default:
        // A page button that stands for a menu command.
        if (CWnd* main = m_app.m_pMainWnd; main && main->m_hWnd)
            main->PostMessage(WM_COMMAND, id, 0);
        // The command was posted, not sent, so the main window handles it after the chain has
        // ended.
        return 0;
    }
}
