/*
 * Runs the welcome pages as modal dialogs, each ending with a command number that tells the caller
 * where to go next. A single table describes the pages, and the rules for templates, clicks and
 * the Ready button read it. While a page is open, OnInitDialog starts the identification and a
 * timer, Tick polls and re-reads m_setup, and OnDestroy stops both. The page's special controls
 * point at that same m_setup, so a new reading reaches them without further copying. Contact with
 * the program goes through optional callbacks in m_request, each tested before its call. A
 * separate dialog lists the demonstrations of one category and hands back the chosen row.
 */
#include "app/dialogs/CdgWelcome.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "framework/CaaResFileVector.h"
#include "resources/resource.h"

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned kWelcomeClose = 2;
constexpr unsigned kWelcomeBackResult = IDC_WELCOME_BACK;
constexpr UINT_PTR kWelcomeTimerId = 1;
constexpr COLORREF kPictureMask = RGB(224, 224, 224);
constexpr COLORREF kIconMask = RGB(236, 233, 216);
constexpr COLORREF kHeaderMask = RGB(240, 240, 240);

// The four strips a page may draw from: the welcome page's pictures and icons, the
// collecting page's pictures and icons.
enum WelcomeStrip { kActivities = 0, kActivityIcons = 1, kCollecting = 2, kCollectingIcons = 3 };
struct StripSource {
    UINT bitmap;
    int count;
    COLORREF mask;
};
// StripList indexes this table with a WelcomeStrip value, so the order here must match that enum.
constexpr StripSource kStripSources[] = {{IDB_WELCOME_ACTIVITIES, 6, kPictureMask},
                                         {IDB_WELCOME_ICONS, 8, kIconMask},
                                         {IDB_WELCOME_COLLECTING, 8, kPictureMask},
                                         {IDB_WELCOME_COLLECTING_ICONS, 8, kIconMask}};

// An activity button: its picture (and icon, when it has one) from the strips.
struct Activity {
    int id;
    int picture; // strip of the picture, -1 for none
    int icon;    // strip of the icon beside the text's end, -1 for none
    // One index serves both strips, so a button's picture and icon must stand at the same place in
    // each. It has to stay below the counts in kStripSources, for instance below 6 for
    // kActivities.
    int index;
};

// One row describes one page. Zero in back, ready or header means the page has none, while in
// identifyKind zero is a real kind and -1 means no identification. The flags face, sensors,
// timespan and gates decide which controls are attached; the first three also decide whether a
// click on them gives a command.
struct PageInfo {
    unsigned page;
    unsigned templateId;
    int identifyKind;
    unsigned back;
    unsigned ready;
    bool face;
    bool sensors;
    bool sensorsSelect;
    bool timespan;
    bool gates;
    std::vector<Activity> activities;
    // The picture of the page's own activity on its title button; -1 for none.
    int titleImage;
    int header;
    UINT headerBitmap;
};

const std::vector<PageInfo>& WelcomePages() {
    // The demonstration button of the one-activity pages shows the icon of demonstrations.
    const Activity demo{IDC_WELCOME_DEMOS, -1, kCollectingIcons, 6};
    // The table is built on the first call and not changed afterwards, so the pointers that
    // WelcomePageInfo hands out stay valid. A new page needs a row here and a case in Make.
    static const std::vector<PageInfo> pages = {
        {ID_WELCOME,
         IDD_WELCOME,
         0,
         0,
         0,
         true,
         true,
         false,
         false,
         false,
         {{IDC_WELCOME_SETUPS, kActivities, kActivityIcons, 0},
          {IDC_WELCOME_COLLECTING, kActivities, kActivityIcons, 1},
          {IDC_WELCOME_LOOKING, kActivities, kActivityIcons, 2},
          {IDC_WELCOME_MODELLING, kActivities, kActivityIcons, 4},
          {IDC_WELCOME_MOVIE, kActivities, kActivityIcons, 5}},
         -1,
         IDC_WELCOME_HEADER,
         IDB_WELCOME_HEADER},
        {IDC_WELCOME_COLLECTING,
         IDD_WELCOME_COLLECTING,
         0,
         ID_WELCOME,
         0,
         true,
         true,
         false,
         false,
         false,
         {{IDC_WELCOME_LOGGING, kCollecting, kCollectingIcons, 0},
          {IDC_WELCOME_VIRTUAL, kCollecting, kCollectingIcons, 1},
          {IDC_WELCOME_SNAPSHOT, kCollecting, kCollectingIcons, 2},
          {IDC_WELCOME_TIMING, kCollecting, kCollectingIcons, 3},
          {IDC_WELCOME_DOWNLOAD, kCollecting, kCollectingIcons, 4},
          {IDC_WELCOME_DEMOS, kCollecting, kCollectingIcons, 6},
          {IDC_WELCOME_SCOPE, kCollecting, kCollectingIcons, 7}},
         -1,
         IDC_WELCOME_COLLECTING_HEADER,
         IDB_WELCOME_COLLECTING_HEADER},
        // clang-format off
        {IDC_WELCOME_LOGGING, IDD_WELCOME_LOGGING, 3, IDC_WELCOME_COLLECTING, IDC_WELCOME_READY, true, true, true, true, false, {demo}, 0, 0, 0},
        {IDC_WELCOME_SNAPSHOT, IDD_WELCOME_SNAPSHOT, 6, IDC_WELCOME_COLLECTING, IDC_WELCOME_SNAPSHOT_READY, true, true, true, false, false, {demo}, 2, 0, 0},
        {IDC_WELCOME_DOWNLOAD, IDD_WELCOME_DOWNLOAD, 0, IDC_WELCOME_COLLECTING, IDC_WELCOME_DOWNLOAD_READY, true, false, false, false, false, {demo}, 4, 0, 0},
        {IDC_WELCOME_TIMING, IDD_WELCOME_TIMING, 8, IDC_WELCOME_COLLECTING, IDC_WELCOME_TIMING_READY, true, false, false, false, true, {demo}, 3, 0, 0},
        {IDC_WELCOME_SCOPE, IDD_WELCOME_SCOPE, 9, IDC_WELCOME_COLLECTING, IDC_WELCOME_SCOPE_READY, true, true, true, false, false, {demo}, 7, 0, 0},
        // clang-format on
        {IDC_WELCOME_MODELLING,
         IDD_WELCOME_MODEL,
         -1,
         ID_WELCOME,
         0,
         false,
         false,
         false,
         false,
         false,
         {{IDC_WELCOME_RUN_MODEL, -1, kActivityIcons, 4},
          {IDC_WELCOME_RUN_DEMO, -1, kCollectingIcons, 6},
          {IDC_WELCOME_BUILD_MODEL, -1, kActivityIcons, 4},
          {IDC_WELCOME_BUILD_DEMO, -1, kCollectingIcons, 6}},
         -1,
         0,
         0},
    };
    return pages;
}

// Null for a page that has no row; the callers test for it and fall back to a neutral answer.
const PageInfo* WelcomePageInfo(unsigned page) {
    for (const PageInfo& info : WelcomePages())
        if (info.page == page)
            return &info;
    return nullptr;
}

// A large activity button: the picture, the text, and the icon at the right end.
class CctWActivity : public CwactButtonIMGIMG {
public:
    // The images take their space from both ends and the text gets the rest, with gaps of 6. In a
    // content 200 wide, a picture 48 wide stands at 6 to 54 and an icon 16 wide at 178 to 194,
    // which leaves 60 to 172 for the text. Each image is centred vertically by its own height.
    void DrawContent() override {
        const RECT& c = m_draw.m_content;
        RECT text = c;
        const int gap = 6;
        if (m_first) {
            int cx = 0;
            int cy = 0;
            ImageList_GetIconSize(m_first, &cx, &cy);
            RECT place{c.left + gap, c.top + (c.bottom - c.top - cy) / 2, 0, 0};
            place.right = place.left + cx;
            place.bottom = place.top + cy;
            m_draw.DrawImage(place, m_first, m_firstIndex);
            text.left = place.right + gap;
        } else {
            text.left += gap;
        }
        if (m_second) {
            int cx = 0;
            int cy = 0;
            ImageList_GetIconSize(m_second, &cx, &cy);
            RECT place{c.right - gap - cx, c.top + (c.bottom - c.top - cy) / 2, 0, 0};
            place.right = place.left + cx;
            place.bottom = place.top + cy;
            m_draw.DrawImage(place, m_second, m_secondIndex);
            text.right = place.left - gap;
        }
        m_draw.DrawText(text, GetWindowText(), DT_LEFT | DT_VCENTER | DT_WORDBREAK, m_draw.m_partState,
                        m_draw.m_disabled);
    }
};

CxxTString WelcomeText(UINT id) {
    return CxxMessages().GetText(id);
}

bool Checked(CWnd* page, int id) {
    return page->SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED;
}

} // namespace

// --- the rules -------------------------------------------------------------------------------

unsigned CdgWelcomePage::TemplateOf(unsigned page) {
    const PageInfo* info = WelcomePageInfo(page);
    return info ? info->templateId : 0;
}

// An unknown page gives -1, like a page without identification, so OnInitDialog starts neither
// callback nor timer for it.
int CdgWelcomePage::IdentifyKind(unsigned page) {
    const PageInfo* info = WelcomePageInfo(page);
    return info ? info->identifyKind : -1;
}

// The result is in milliseconds: kind 8, the timing page's, is polled 20 times a second and the
// others 5 times.
unsigned CdgWelcomePage::TickPeriod(int kind) {
    // Light gates change as a card passes: they are watched more closely.
    return kind == 8 ? 50 : 200;
}

// Translates a click into the command the page ends with; 0 means that the click ends nothing. The
// same Ready button gives a different command on each page: the snapshot page answers
// IDC_WELCOME_SNAPSHOT_READY and the logging page IDC_WELCOME_READY. Whether Ready is permitted at
// the moment is not looked at here; that is ReadyAllowed's part.
unsigned CdgWelcomePage::CommandOf(unsigned page, int button, bool sensorsSelecting) {
    const PageInfo* info = WelcomePageInfo(page);
    if (!info)
        return 0;
    if (button == IDCANCEL)
        return kWelcomeClose;
    if (button == IDC_WELCOME_BACK)
        return info->back;
    if (button == IDC_WELCOME_READY)
        return info->ready;
    if (button == IDC_WELCOME_INTERFACE)
        return info->face ? IDC_WELCOME_INTERFACE : 0;
    if (button == IDC_WELCOME_SENSORS)
        return info->sensors && sensorsSelecting ? IDC_WELCOME_SENSORS : 0;
    if (button == IDC_WELCOME_TIMESPAN)
        return info->timespan ? IDC_WELCOME_TIMESPAN : 0;
    // What is left must be one of the page's own activities. Their control ids double as commands,
    // and often as the number of the page to open next.
    for (const Activity& activity : info->activities)
        if (activity.id == button)
            return static_cast<unsigned>(button);
    return 0;
}

bool CdgWelcomePage::ReadyAllowed(unsigned page, const WelcomeSetup& setup, bool sensorsSelecting) {
    const PageInfo* info = WelcomePageInfo(page);
    if (!info || !info->ready)
        return false;
    // Bit 7 is the change mark that Tick looks at, so it is masked off before the comparison: 0x82
    // counts as status 2 and passes, 0x84 counts as 4 and is refused.
    if ((setup.interfaceStatus & 0x7F) > 3)
        return false;
    if (info->sensors) {
        // Either source of sensors is enough: those chosen in the document, which count only while
        // the box is selecting, or those identified on the interface.
        const bool selected = sensorsSelecting && WelcomeAnySensor(setup.documentInputs);
        if (!selected && !WelcomeAnySensor(setup.identified))
            return false;
    }
    if (info->gates && !WelcomeGatesReady(setup))
        return false;
    return true;
}

// --- the page --------------------------------------------------------------------------------

CdgWelcomePage::CdgWelcomePage(unsigned page, const WelcomePageRequest& request)
    : CaaDialog(TemplateOf(page), nullptr), m_page(page), m_request(request) {
    // The controls keep the address of m_setup. Later readings must therefore be assigned into
    // this same member, and the page object must stay where it is.
    m_face.m_setup = &m_setup;
    m_sensors.m_setup = &m_setup;
    m_timespan.m_setup = &m_setup;
    m_gates.m_setup = &m_setup;
    const PageInfo* info = WelcomePageInfo(page);
    if (info && !info->sensorsSelect)
        m_sensors.m_selectionMode = 0;
}

// The page owns the image lists. StripList makes them on demand, so entries that were never asked
// for are still null.
CdgWelcomePage::~CdgWelcomePage() {
    for (Strip& strip : m_strips)
        if (strip.list)
            ImageList_Destroy(strip.list);
}

std::unique_ptr<CdgWelcomePage> CdgWelcomePage::Make(unsigned page, const WelcomePageRequest& request) {
    switch (page) {
    case ID_WELCOME:
        return std::make_unique<CdgWelcome>(request);
    case IDC_WELCOME_COLLECTING:
        return std::make_unique<CdgWCollecting>(request);
    case IDC_WELCOME_LOGGING:
        return std::make_unique<CdgWCSensors>(request);
    case IDC_WELCOME_SNAPSHOT:
        return std::make_unique<CdgWCSnapshot>(request);
    case IDC_WELCOME_DOWNLOAD:
        return std::make_unique<CdgWCDownload>(request);
    case IDC_WELCOME_TIMING:
        return std::make_unique<CdgWCTiming>(request);
    case IDC_WELCOME_SCOPE:
        return std::make_unique<CdgWCScope>(request);
    case IDC_WELCOME_MODELLING:
        return std::make_unique<CdgWCModel>(request);
    default:
        return nullptr;
    }
}

// A page number that Make does not know ends like a closed page, so the caller needs no separate
// error path.
unsigned CdgWelcomePage::Run(unsigned page, const WelcomePageRequest& request) {
    std::unique_ptr<CdgWelcomePage> dialog = Make(page, request);
    if (!dialog)
        return kWelcomeClose;
    dialog->DoModal();
    return dialog->Result();
}

bool CdgWelcomePage::Has(int id) {
    return GetDlgItem(id) != nullptr;
}

// Loads a strip on first use and keeps it for the page's other buttons. An index outside the
// range, such as the -1 of an activity without an icon, gives null. If loading leaves the list
// null, the next call tries again.
HIMAGELIST CdgWelcomePage::StripList(int which) {
    if (which < 0 || which >= static_cast<int>(m_strips.size()))
        return nullptr;
    Strip& strip = m_strips[static_cast<std::size_t>(which)];
    if (!strip.list) {
        const StripSource& source = kStripSources[which];
        LoadImageListFromBitmap(strip.list, strip.bitmap, source.bitmap, source.count, source.mask, 0);
    }
    return strip.list;
}

void CdgWelcomePage::AttachButtons() {
    const PageInfo* info = WelcomePageInfo(m_page);
    if (!info)
        return;
    for (const Activity& activity : info->activities) {
        // A button that the page's template lacks is passed over, so table and template need not
        // match exactly.
        if (!Has(activity.id))
            continue;
        // Without a picture of its own the button shows its icon where the picture goes.
        auto button = std::make_unique<CctWActivity>();
        button->SubclassDlgItem(static_cast<UINT>(activity.id), this);
        if (activity.picture >= 0)
            button->SetImages(StripList(activity.picture), StripList(activity.icon), activity.index,
                              activity.index);
        else
            button->SetImages(StripList(activity.icon), nullptr, activity.index, 0);
        // The object must live as long as the window it has subclassed, because messages are
        // routed to it. A local one would be gone at the end of this turn of the loop.
        m_buttons.push_back(std::move(button));
    }
    if (info->header && Has(info->header)) {
        auto header = std::make_unique<CwactButtonBMP>();
        header->SubclassDlgItem(static_cast<UINT>(info->header), this);
        header->m_drawFrame = false;
        header->LoadBitmap(info->headerBitmap, false, 0);
        header->m_mask = kHeaderMask;
        m_buttons.push_back(std::move(header));
    }
    if (info->titleImage >= 0 && Has(IDC_WELCOME_TITLE)) {
        auto title = std::make_unique<CwactButtonIMGText>();
        title->SubclassDlgItem(IDC_WELCOME_TITLE, this);
        title->m_drawFrame = false;
        title->SetImage(StripList(kCollectingIcons), info->titleImage);
        m_buttons.push_back(std::move(title));
    }
    if (info->face && Has(IDC_WELCOME_INTERFACE))
        m_face.SubclassDlgItem(IDC_WELCOME_INTERFACE, this);
    if (info->sensors && Has(IDC_WELCOME_SENSORS))
        m_sensors.SubclassDlgItem(IDC_WELCOME_SENSORS, this);
    if (info->timespan && Has(IDC_WELCOME_TIMESPAN))
        m_timespan.SubclassDlgItem(IDC_WELCOME_TIMESPAN, this);
    if (info->gates && Has(IDC_WELCOME_GATES))
        m_gates.SubclassDlgItem(IDC_WELCOME_GATES, this);
}

BOOL CdgWelcomePage::OnInitDialog() {
    const BOOL result = CaaDialog::OnInitDialog();
    CxxTString caption = m_request.appName;
    caption += u" - ";
    caption += GetWindowText();
    SetWindowText(caption.c_str());
    AttachButtons();
    // The setup is read before the timing lists and the Ready button are filled in, since both
    // show what it holds.
    if (m_request.readSetup)
        m_setup = m_request.readSetup();
    if (Has(IDC_WELCOME_MEASURE)) {
        // The entries must be in the lists before a choice is shown, as a combo box cannot select
        // an entry it does not have.
        LoadTimingLists();
        ShowTimingChoice();
    }
    // Boxes that are switched off in the template neither show the display choice here nor apply
    // it in ApplyDisplay.
    if (m_request.display && Has(IDC_WELCOME_TABLE) && GetDlgItem(IDC_WELCOME_TABLE)->IsWindowEnabled()) {
        const std::array<bool, 3>& display = *m_request.display;
        const int ids[] = {IDC_WELCOME_TABLE, IDC_WELCOME_CHART, IDC_WELCOME_GRAPH};
        for (std::size_t k = 0; k < 3; ++k)
            SendDlgItemMessage(ids[k], BM_SETCHECK, display[k] ? BST_CHECKED : BST_UNCHECKED);
    }
    UpdateReady();
    const int kind = IdentifyKind(m_page);
    if (kind >= 0) {
        // Identification starts before the timer, so the first tick already has something to poll.
        // m_identifying records that it began, which lets OnDestroy stop it just once.
        if (m_request.startIdentify)
            m_request.startIdentify(kind);
        m_identifying = true;
        SetTimer(kWelcomeTimerId, TickPeriod(kind));
    }
    // The flag is cleared before the launch, so that a welcome page opened again later, or during
    // the launch, does not start the link a second time.
    if (m_page == ID_WELCOME && m_request.pendingLink && *m_request.pendingLink) {
        *m_request.pendingLink = false;
        if (m_request.launchLink)
            m_request.launchLink();
    }
    return result;
}

void CdgWelcomePage::OnDestroy() {
    if (m_identifying) {
        m_identifying = false;
        // The timer goes first, so that no tick polls an identification that has already been
        // stopped.
        KillTimer(kWelcomeTimerId);
        if (m_request.stopIdentify)
            m_request.stopIdentify();
    }
    CaaDialog::OnDestroy();
}

BOOL CdgWelcomePage::OnModalIdle(LONG count) {
    return m_request.idle ? m_request.idle(count) : FALSE;
}

void CdgWelcomePage::OnTimer(UINT_PTR id) {
    if (id == kWelcomeTimerId) {
        Tick();
        return;
    }
    CaaDialog::OnTimer(id);
}

// The order matters: poll, read the result, redraw what bit 7 marks as changed, update Ready, and
// clear the marks last. Clearing them before the reading would lose the redraws.
void CdgWelcomePage::Tick() {
    if (m_request.pollIdentify)
        m_request.pollIdentify();
    if (m_request.readSetup)
        m_setup = m_request.readSetup();
    const bool statusChanged = (m_setup.interfaceStatus & 0x80) != 0;
    if (statusChanged && m_face.GetSafeHwnd())
        m_face.Invalidate();
    // The gates are redrawn for a change of the interface status as well as for a change of either
    // gate.
    if ((statusChanged || (m_setup.gateA & 0x80) || (m_setup.gateB & 0x80)) && m_gates.GetSafeHwnd())
        m_gates.Invalidate();
    if ((m_setup.sensorsChanged & 0x80) && m_sensors.GetSafeHwnd()) {
        // Newly identified sensors are taken over only while the box is selecting. The setup is
        // then read again, so that the box and Ready go by the result of that step.
        if (m_sensors.Selecting() && m_request.takeIdentifiedSensors) {
            m_request.takeIdentifiedSensors();
            if (m_request.readSetup) {
                const WelcomeSetup marks = m_setup;
                m_setup = m_request.readSetup();
                // The second reading replaced the whole setup, so the status change mark is
                // carried over from the first: a fresh 0x02 with the mark becomes 0x82.
                m_setup.interfaceStatus |= marks.interfaceStatus & 0x80;
            }
        }
        m_sensors.Invalidate();
    }
    UpdateReady();
    if (m_request.clearChangeMarks)
        m_request.clearChangeMarks();
}

void CdgWelcomePage::UpdateReady() {
    if (Has(IDC_WELCOME_READY))
        CdgEnableControl(this, IDC_WELCOME_READY, ReadyAllowed(m_page, m_setup, m_sensors.Selecting()));
}

// Each message text holds its entries separated by semicolons, so "A;B;C" gives three. Their order
// is significant, because the position in the list is the number handed to setMeasurement or
// setArrangement.
void CdgWelcomePage::LoadTimingLists() {
    const std::pair<int, UINT> lists[] = {{IDC_WELCOME_MEASURE, IDS_WELCOME_MEASURES},
                                          {IDC_WELCOME_ARRANGEMENT, IDS_WELCOME_ARRANGEMENTS}};
    for (const auto& [id, text] : lists) {
        SendDlgItemMessage(id, CB_RESETCONTENT);
        const CxxTString entries = WelcomeText(text);
        CxxTString field;
        for (int k = 0; entries.GetField(field, u';', k); ++k)
            SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(field.c_str()));
    }
}

void CdgWelcomePage::ShowTimingChoice() {
    // Setting the selection from code sends no CBN_SELCHANGE, so OnCommand can call this method
    // without being entered again.
    SendDlgItemMessage(IDC_WELCOME_MEASURE, CB_SETCURSEL, static_cast<WPARAM>(m_setup.measurement));
    SendDlgItemMessage(IDC_WELCOME_ARRANGEMENT, CB_SETCURSEL, static_cast<WPARAM>(m_setup.arrangement));
    CdgSetTextIfChanged(this, IDC_WELCOME_DESCRIPTION, m_setup.timingDescription);
}

void CdgWelcomePage::ApplyDisplay() {
    if (!m_request.display || !Has(IDC_WELCOME_TABLE) || !GetDlgItem(IDC_WELCOME_TABLE)->IsWindowEnabled())
        return;
    if (m_request.applyDisplay)
        m_request.applyDisplay(*m_request.display);
}

// Close, Escape and the window's own close box alike. The snapshot page's display choice
// holds however the page ends; the scope page's boxes are off and apply nothing.
void CdgWelcomePage::OnCancel() {
    ApplyDisplay();
    EndWithCommand(kWelcomeClose);
}

void CdgWelcomePage::EndWithCommand(unsigned command) {
    // Run returns the command from m_result rather than from DoModal, so it has to be stored for
    // each way out.
    m_result = command;
    EndDialog(static_cast<int>(command));
}

BOOL CdgWelcomePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == CBN_SELCHANGE && (id == IDC_WELCOME_MEASURE || id == IDC_WELCOME_ARRANGEMENT)) {
        const int chosen = static_cast<int>(SendDlgItemMessage(id, CB_GETCURSEL));
        const bool measure = id == IDC_WELCOME_MEASURE;
        // There are 6 measurements and 5 arrangements. A combo box without a selection reports -1,
        // which fails the test, so no callback is made.
        if (chosen >= 0 && chosen < (measure ? 6 : 5)) {
            if (measure && m_request.setMeasurement)
                m_request.setMeasurement(chosen);
            if (!measure && m_request.setArrangement)
                m_request.setArrangement(chosen);
        }
        // The setup is read back instead of being patched, so that both lists, the description and
        // Ready show what the callback made of the choice.
        if (m_request.readSetup)
            m_setup = m_request.readSetup();
        ShowTimingChoice();
        if (!measure && m_gates.GetSafeHwnd())
            m_gates.Invalidate();
        UpdateReady();
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CaaDialog::OnCommand(wParam, lParam);
    if (id == IDC_WELCOME_TABLE || id == IDC_WELCOME_CHART || id == IDC_WELCOME_GRAPH) {
        // The places 0, 1 and 2 for table, chart and graph must match the order of the ids in
        // OnInitDialog. The click only records the choice; ApplyDisplay passes it on later.
        if (m_request.display)
            (*m_request.display)[id == IDC_WELCOME_TABLE   ? 0
                                 : id == IDC_WELCOME_CHART ? 1
                                                           : 2] = Checked(this, id);
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    // CommandOf answers for Ready without looking at the setup, so a Ready that is not allowed has
    // to be stopped here.
    if (id == IDC_WELCOME_READY && !ReadyAllowed(m_page, m_setup, m_sensors.Selecting()))
        return TRUE;
    if (const unsigned command = CommandOf(m_page, id, m_sensors.Selecting())) {
        if (id == IDC_WELCOME_READY)
            ApplyDisplay();
        EndWithCommand(command);
        return TRUE;
    }
    // The header, the title and a Sensors box that only shows what was found take no click;
    // Enter is not a way out of a page.
    return TRUE;
}

// --- the demonstrations ------------------------------------------------------------------------

CdgWDemos::CdgWDemos(const CaaResFileVector& list, std::u16string category, CxxTString appName)
    : CaaDialog(IDD_WELCOME_DEMOS, nullptr), m_list(list), m_category(std::move(category)),
      m_appName(std::move(appName)) {}

CdgWDemos::~CdgWDemos() {
    if (m_icons)
        ImageList_Destroy(m_icons);
}

// A row belongs to the category when its first cell begins with it: "AB" takes "AB" and "AB1" but
// not "A" or "XAB". The row numbers keep the order of the list.
std::vector<int> CdgWDemos::RowsOf(const CaaResFileVector& list, const std::u16string& category) {
    std::vector<int> rows;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const CxxTString key = list.GetFirstColumnCell(row);
        if (key.size() >= category.size() && key.compare(0, category.size(), category) == 0)
            rows.push_back(row);
    }
    return rows;
}

// The row goes in as the one to preselect and comes out as the one chosen. OK sets it, Back makes
// it -1, and cancelling leaves it as it was. The result tells these endings apart.
int CdgWDemos::Run(int& row, const CaaResFileVector& list, const std::u16string& category,
                   const CxxTString& appName, const std::function<BOOL(LONG)>& idle) {
    CdgWDemos page(list, category, appName);
    page.m_chosen = row;
    page.m_idle = idle;
    const int result = static_cast<int>(page.DoModal());
    row = page.m_chosen;
    return result;
}

BOOL CdgWDemos::OnModalIdle(LONG count) {
    return m_idle ? m_idle(count) : FALSE;
}

BOOL CdgWDemos::OnInitDialog() {
    const BOOL result = CaaDialog::OnInitDialog();
    CxxTString caption = m_appName;
    caption += u" - ";
    caption += GetWindowText();
    SetWindowText(caption.c_str());
    // The icons must be loaded before the title takes its picture from them. Picture 6 is the one
    // the demonstration buttons on the pages use as well.
    LoadImageListFromBitmap(m_icons, m_iconStrip, IDB_WELCOME_COLLECTING_ICONS, 8, kIconMask, 0);
    m_title.SubclassDlgItem(IDC_WELCOME_TITLE, this);
    m_title.m_drawFrame = false;
    m_title.SetImage(m_icons, 6);
    m_rows = RowsOf(m_list, m_category);
    // A title's position in the list box has to equal its position in m_rows, because OnOK uses
    // the one as an index into the other. The box must therefore keep the titles in the order they
    // are added.
    for (int row : m_rows)
        SendDlgItemMessage(IDC_WELCOME_DEMO_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(m_list.GetTitle(row).c_str()));
    // With rows 4, 7 and 9 and a chosen row of 7, entry 1 is selected. A row not in this category,
    // such as -1, selects the first entry.
    const auto at = std::find(m_rows.begin(), m_rows.end(), m_chosen);
    SendDlgItemMessage(IDC_WELCOME_DEMO_LIST, LB_SETCURSEL,
                       at == m_rows.end() ? 0 : static_cast<WPARAM>(at - m_rows.begin()));
    return result;
}

void CdgWDemos::OnOK() {
    const int at = static_cast<int>(SendDlgItemMessage(IDC_WELCOME_DEMO_LIST, LB_GETCURSEL));
    // Without a selection, as in an empty list, the box reports -1 and OK leaves the dialog open.
    if (at < 0 || at >= static_cast<int>(m_rows.size()))
        return;
    m_chosen = m_rows[static_cast<std::size_t>(at)];
    EndDialog(IDOK);
}

BOOL CdgWDemos::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id == IDC_WELCOME_DEMO_LIST && code == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    if (id == IDC_WELCOME_BACK && code == BN_CLICKED) {
        // The -1 tells the caller that no row was chosen, and makes the first entry the
        // preselected one if it is passed in again.
        m_chosen = -1;
        EndDialog(static_cast<int>(kWelcomeBackResult));
        return TRUE;
    }
    // The title is a button in form only, so its clicks stop here instead of reaching the base
    // class.
    if (id == IDC_WELCOME_TITLE)
        return TRUE;
    return CaaDialog::OnCommand(wParam, lParam);
}
