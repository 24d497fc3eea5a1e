/*
 * Lets the user choose an interface type and a connection, or has a worker thread search for one.
 * m_spec is the choice being edited: StoreChoice reads it from the two lists, and Refresh rebuilds
 * the lists, picture and buttons from it, so a handler that wants to keep what the lists show must
 * store before it refreshes. The search shares m_drivers with the dialog; a timer watches the
 * worker's m_running flag and takes over the result once it is false. StopIdentification ends a
 * search, and lets the worker finish before it releases the drivers.
 */
#include "app/dialogs/CdgFace.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "engine/driver/CjeDriver.h"
#include "engine/driver/CjeDrivers.h"
#include "engine/driver/CjeInterface.h"
#include "platform/system/Clock.h"
#include "platform/windows/Monitors.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstring>

// --- the worker ----------------------------------------------------------------------------------

CdgFaceID::~CdgFaceID() {
    // The thread works with this object's members, so it is stopped before they are destroyed.
    Stop();
}

int CdgFaceID::Run() {
    // The stop request is looked at between steps, so it takes effect only once the current
    // IdentifyStep returns. The loop ends by itself when a step returns false.
    if (m_drivers.StartIdentify())
        while (!m_stopRequested.load() && m_drivers.IdentifyStep()) {
        }
    m_drivers.ReleaseAll();
    // Cleared after the release: the dialog's timer takes false as the end of the search and goes
    // on to use m_drivers itself.
    m_running = false;
    return 0;
}

// --- the dialog ----------------------------------------------------------------------------------

CdgFace::CdgFace(CjeDrivers& drivers, CWnd* parent, RegimeSource regime)
    : CaaDialog(IDD_FACE, parent), m_drivers(drivers), m_worker(drivers), m_regime(std::move(regime)) {}

CdgFace::~CdgFace() {
    // A dialog that never showed may still own a scan only if something went wrong on the
    // way out; the drivers are given back after it, never under it.
    if (m_worker.HasThread()) {
        m_worker.Stop();
        m_drivers.ReleaseAll();
    }
}

bool CdgFace::Run(InterfaceChoiceRequest& request, const RegimeSource& regime) {
    CjeInterface* layer = CjeInterface::Get();
    if (!layer || !request.spec)
        return false;
    CdgFace dialog(layer->m_drivers, nullptr, regime);
    return dialog.RunOn(request);
}

bool CdgFace::RunOn(InterfaceChoiceRequest& request) {
    if (!request.spec)
        return false;
    // The dialog edits a copy, so a cancel leaves the caller's spec, accepted and prompt as they
    // were.
    m_spec = *request.spec;
    m_allowCancel = request.byUser;
    m_showAtStart = request.prompt ? 1 : 0;
    m_presentPortsOnly = true;
    m_drivers.RememberPort(m_spec);
    if (DoModal() != IDOK)
        return false;
    *request.spec = m_spec;
    request.accepted = 1;
    request.prompt = m_showAtStart != 0 ? 1 : 0;
    return true;
}

int CdgFace::ProgressRange(int drivers) {
    // Three passes over the drivers, less one step; the floor of 1 keeps the range from turning
    // negative when there are no drivers.
    return std::max(3 * drivers - 1, 1);
}

int CdgFace::ProgressPosition(int drivers, int pass, int position) {
    // With 4 drivers the range is 11: pass 1, position 2 gives 1 * 4 + 2 + 1 = 7, while pass 2,
    // position 3 gives 12 and is held at 11.
    return std::clamp(pass * drivers + position + 1, 0, ProgressRange(drivers));
}

bool CdgFace::IsBusy(bool identifying, DWORD started, DWORD now) {
    // The unsigned difference survives the wrap of the millisecond counter: started at 0xFFFFFFF0,
    // a now of 0x100 gives 272, which is busy. The first 250 ms do not count, so a short search
    // leaves the buttons alone.
    return identifying && static_cast<DWORD>(now - started) > 250;
}

BOOL CdgFace::OnInitDialog() {
    CaaMediaButtonIds ids;
    ids.ownId = IDC_FACE_PICTURE;
    // Bound before the base's OnInitDialog, so the control is ready when Refresh first shows a
    // picture.
    m_picture.SubclassDlgItem(this, ids);
    CaaDialog::OnInitDialog();
    PlaceAboveTheTypeList();
    return TRUE;
}

void CdgFace::PlaceAboveTheTypeList() {
    CWnd* type = GetDlgItem(IDC_FACE_TYPE);
    if (!type)
        return;
    CRect box, dialog;
    type->GetWindowRect(&box);
    GetWindowRect(&dialog);
    MONITORINFO info;
    if (!GetMonitorInfo(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
        return;
    const int items = ComboGetCount(this, IDC_FACE_TYPE);
    const int itemHeight = static_cast<int>(type->SendMessage(CB_GETITEMHEIGHT, 0));
    const int listBottom = box.bottom + items * itemHeight;
    if (listBottom <= info.rcWork.bottom)
        return;
    // Moves the dialog up by the overshoot plus the box's height. With a work area ending at 1040,
    // a box from 900 to 920 and 10 items of 16, the list would end at 1080, so the dialog goes up
    // by 40 + 20 = 60.
    const int top = dialog.top + info.rcWork.bottom - box.bottom - items * itemHeight - box.Height();
    if (top < dialog.top) {
        SetWindowPos(nullptr, dialog.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        KeepInside(nullptr);
    }
}

void CdgFace::ExchangeData(DialogExchange& dx) {
    if (dx.Saving())
        StoreChoice();
    else
        Refresh();
    DDX_Check(dx.pDX, IDC_FACE_SHOW_AT_START, m_showAtStart);
    m_showAtStart = m_showAtStart != 0 ? 1 : 0;
}

void CdgFace::StoreChoice() {
    const int type = ComboGetCurSel(this, IDC_FACE_TYPE);
    const int port = ComboGetCurSel(this, IDC_FACE_CONNECTION);
    // The port is a position in the shown list, so m_presentPortsOnly must have the value that
    // list was filled with. Code that changes the flag has to refill the list before the next
    // StoreChoice.
    m_drivers.GetFaceSpecWithPort(m_spec, nullptr, type, port, m_presentPortsOnly);
}

void CdgFace::Refresh() {
    int type = -1, port = -1;
    if (m_drivers.GetFaceCount() > 0 &&
        !m_drivers.FindFaceSpec(m_spec, nullptr, type, port, m_presentPortsOnly)) {
        int anyType = -1, anyPort = -1;
        if (m_drivers.FindFaceSpec(m_spec, nullptr, anyType, anyPort, false)) {
            // The port exists but is not present: the list shows every port from now on.
            m_presentPortsOnly = false;
            type = anyType;
            port = anyPort;
        } else {
            // No port matches at all: a type the first search left is kept, otherwise the first
            // type is taken, and m_spec is rebuilt from it so that the lists and m_spec agree.
            type = std::max(type, 0);
            port = std::max(port, 0);
            m_drivers.GetFaceSpecAt(m_spec, nullptr, type);
            m_drivers.FindFaceSpec(m_spec, nullptr, type, port, m_presentPortsOnly);
        }
    }
    // FillConnections reads m_presentPortsOnly, which may have changed above, so the lists are
    // filled only now. With no interface types both indexes are still -1 and nothing is selected.
    FillTypes(type);
    FillConnections(type, port);
    CdgEnableControl(this, IDC_FACE_OPTIONS, !m_identifying && (m_spec.m_faceInfo.capabilities & 0x10) != 0);
    CdgEnableControl(this, IDCANCEL, m_allowCancel != 0);
    ShowPicture(type);
    UpdateIdentifyControls();
}

void CdgFace::FillTypes(int type) {
    ComboReset(this, IDC_FACE_TYPE);
    // Entries are added in index order because StoreChoice and OnTypeChosen use the list position
    // as the type index.
    for (int k = 0; k < m_drivers.GetFaceCount(); ++k) {
        CjeFaceSpec named;
        m_drivers.GetFaceSpecWithPort(named, nullptr, k, 0, false);
        ComboAddItem(this, IDC_FACE_TYPE, named.GetInterfaceName().c_str(), static_cast<DWORD>(k));
    }
    ComboSetCurSel(this, IDC_FACE_TYPE, type);
}

void CdgFace::FillConnections(int type, int port) {
    ComboReset(this, IDC_FACE_CONNECTION);
    m_allPortsPresent = true;
    if (type >= 0 && type < m_drivers.GetFaceCount()) {
        const CjdPortVector& ports = m_drivers.GetFaceInfoAt(type).m_ports;
        // For ports A present, B absent and C present, the filtered list is A, C and the "more"
        // entry at position 2; unfiltered it is A, B, C without that entry.
        int shown = 0;
        for (const CjdPort& p : ports.m_ports) {
            const bool present = p.m_record.present != 0;
            if (!present)
                m_allPortsPresent = false;
            if (!m_presentPortsOnly || present)
                ComboAddItem(this, IDC_FACE_CONNECTION, p.GetName().c_str(), static_cast<DWORD>(shown++));
        }
        if (!m_allPortsPresent && m_presentPortsOnly)
            ComboAddItem(this, IDC_FACE_CONNECTION, CxxMessages().GetText(IDS_PICK_MORE).c_str(),
                         static_cast<DWORD>(shown));
    }
    ComboSetCurSel(this, IDC_FACE_CONNECTION, port);
}

void CdgFace::ShowPicture(int type) {
    const int shown = type >= 0 && type < m_drivers.GetFaceCount() ? type : -1;
    // WindowProc may ask again whenever the open list is painted, so an unchanged picture is not
    // set anew.
    if (shown == m_shownPicture)
        return;
    m_shownPicture = shown;
    m_picture.SetMedia(shown >= 0 ? m_drivers.GetFaceInfoAt(shown).m_picture.get() : nullptr);
}

void CdgFace::UpdateIdentifyControls() {
    const bool busy = IsBusy(m_identifying, m_identifyStart, timeGetTime());
    CdgShowControl(this, IDC_FACE_IDENTIFY, !busy);
    CdgShowControl(this, IDC_FACE_CANCEL_ID, busy);
    CdgShowControl(this, IDC_FACE_PROGRESS, busy);
}

void CdgFace::UpdateProgress() {
    const int drivers = m_drivers.GetDriverCount();
    const int range = ProgressRange(drivers);
    const int position = ProgressPosition(drivers, m_drivers.GetPass(), m_drivers.GetPosition());
    // The range goes first, because the progress bar limits a position to the range it has.
    if (range != m_progressRange) {
        m_progressRange = range;
        SendDlgItemMessage(IDC_FACE_PROGRESS, PBM_SETRANGE32, 0, range);
    }
    if (position != m_progressPosition) {
        m_progressPosition = position;
        SendDlgItemMessage(IDC_FACE_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(position));
    }
}

void CdgFace::OnConnectionChosen() {
    const int chosen = ComboGetCurSel(this, IDC_FACE_CONNECTION);
    const int last = ComboGetCount(this, IDC_FACE_CONNECTION) - 1;
    // The last entry stands for more ports only when a port is absent and the list is filtered;
    // otherwise it is a real port.
    if (m_allPortsPresent || !m_presentPortsOnly || chosen != last) {
        StoreChoice();
        m_drivers.RememberPort(m_spec);
        return;
    }
    // "More...": every port from now on, and the list open again to choose from them.
    m_presentPortsOnly = false;
    // StoreChoice was not called, so m_spec still holds the connection chosen before and Refresh
    // looks for that one in the longer list.
    Refresh();
    ShowDropDown(this, IDC_FACE_CONNECTION, TRUE);
}

void CdgFace::OnTypeChosen() {
    const int type = ComboGetCurSel(this, IDC_FACE_TYPE);
    m_drivers.GetFaceSpecAt(m_spec, nullptr, type);
    Refresh();
}

void CdgFace::OnOptions() {
    CjeDriver driver;
    // Connect gets a copy, so m_spec stays the dialog's choice whatever happens to the spec there.
    CjeFaceSpec spec = m_spec;
    if (!driver.Connect(spec))
        return;
    LoggingRegimeRecord regime;
    std::memset(&regime, 0, sizeof regime);
    InitLoggingRegime(&regime);
    if (m_regime)
        m_regime(regime);
    // The result is only the driver layer's last result; the temporary binding goes with
    // the driver.
    driver.OptionsDialog(regime);
}

void CdgFace::OnIdentify() {
    StoreChoice();
    // An earlier search must be over before the ports are read again, since both use m_drivers.
    StopIdentification(false);
    m_drivers.RefreshPorts();
    m_identifyStart = timeGetTime();
    // Set before Start: a worker that finishes at once clears the flag, and setting it afterwards
    // would leave the timer waiting for a thread that has ended.
    m_worker.m_running = true;
    if (m_worker.Start()) {
        m_identifying = true;
        m_timer.Start(this, 100);
    } else {
        m_worker.m_running = false;
    }
    Refresh();
}

void CdgFace::StopIdentification(bool waitCursor) {
    // The timer goes first, so that no later tick takes the stopped worker for a finished search
    // and replaces the user's choice.
    m_timer.Stop(this);
    if (waitCursor)
        BeginWaitCursor();
    // The worker ends first; only then are the drivers it loaded given back.
    m_worker.Stop();
    m_drivers.ReleaseAll();
    m_worker.m_running = false;
    m_identifying = false;
    if (waitCursor)
        EndWaitCursor();
}

void CdgFace::OnTimer(UINT_PTR id) {
    if (id != kTimerId) {
        CaaDialog::OnTimer(id);
        return;
    }
    StoreChoice();
    if (m_worker.m_running.load()) {
        CWnd* identify = GetDlgItem(IDC_FACE_IDENTIFY);
        const bool identifyShown = identify && (identify->GetStyle() & WS_VISIBLE) != 0;
        // While Identify is still visible the switch to the cancel button and progress bar is
        // outstanding; once it is made, later ticks only move the bar.
        if (IsBusy(m_identifying, m_identifyStart, timeGetTime()) && identifyShown)
            UpdateIdentifyControls();
        UpdateProgress();
        return;
    }
    ShowDropDown(this, IDC_FACE_TYPE, FALSE);
    ShowDropDown(this, IDC_FACE_CONNECTION, FALSE);
    // m_identifying has to be false before Refresh, which then brings back Identify and no longer
    // holds Options disabled.
    StopIdentification(false);
    int type = 0, port = 0;
    if (m_drivers.FindFirstIdentified(type, port)) {
        // The port is counted among all ports here, whatever the list shows; Refresh lifts the
        // filter if that port is not present.
        m_drivers.GetFaceSpecWithPort(m_spec, nullptr, type, port, false);
    } else {
        // Nothing was identified, so the choice moves to the entry found for a freshly initialised
        // record.
        FaceInfoRecord none;
        std::memset(&none, 0, sizeof none);
        InitFaceInfoRecord(&none);
        m_drivers.GetFaceSpecAt(m_spec, nullptr, m_drivers.FindFaceIndex(none));
    }
    Refresh();
}

void CdgFace::OnDestroy() {
    // The timer belongs to the window, so it and the thread are ended before the base handles the
    // destruction. The wait cursor appears only if a search was under way.
    StopIdentification(m_identifying);
    CaaDialog::OnDestroy();
}

BOOL CdgFace::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    switch (id) {
    case IDC_FACE_TYPE:
        if (code == CBN_SELCHANGE)
            OnTypeChosen();
        else if (code == CBN_DROPDOWN)
            m_typeListOpen = true;
        else if (code == CBN_CLOSEUP) {
            m_typeListOpen = false;
            // Closing the list without a choice would leave the picture of the last highlighted
            // entry, so it is set back to the type in m_spec.
            int type = -1, port = -1;
            m_drivers.FindFaceSpec(m_spec, nullptr, type, port, false);
            ShowPicture(type);
        }
        return TRUE;
    case IDC_FACE_CONNECTION:
        if (code == CBN_SELCHANGE)
            OnConnectionChosen();
        return TRUE;
    case IDC_FACE_OPTIONS:
        OnOptions();
        return TRUE;
    case IDC_FACE_IDENTIFY:
        OnIdentify();
        return TRUE;
    case IDC_FACE_CANCEL_ID:
        // Unlike the end that OnTimer detects, a cancelled search does not have its results taken
        // over: the choice in the lists is stored and shown again.
        StoreChoice();
        StopIdentification(true);
        Refresh();
        return TRUE;
    default:
        return CaaDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CdgFace::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // While the Type list is open the picture follows the item it highlights.
    if (message == WM_CTLCOLORLISTBOX && m_typeListOpen) {
        CWnd* type = GetDlgItem(IDC_FACE_TYPE);
        if (type && reinterpret_cast<HWND>(lParam) == type->m_hWnd)
            ShowPicture(static_cast<int>(type->SendMessage(CB_GETCURSEL)));
    }
    // The message still goes to the base, because the answer to WM_CTLCOLORLISTBOX is the brush
    // the list is painted with.
    return CaaDialog::WindowProc(message, wParam, lParam);
}
