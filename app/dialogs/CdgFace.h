// The "Interface" dialog: the user chooses the interface type (a driver and one of its
// interface descriptions) and the connection the program will use, may open the interface's
// own options, and may let the program find a connected interface by itself ("Identify").
// The search runs on a worker thread while a 100 ms timer of the dialog watches it; only
// after a quarter of a second does the dialog swap Identify for "Cancel ID" and a progress
// bar, so that a quick search does not flicker. The dialog edits a copy of the interface
// specification and hands it back only on OK; connecting is the caller's business.
//
// The worker calls into driver libraries while the program's tick goes on calling the open
// interface; the driver layer lets only one thread into a library at a time. The drivers
// the scan loaded are given back only once the worker has ended: Cancel ID and closing the
// dialog wait for it.
#pragma once

#include "core/CxxThreadMFC.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeFaceSpec.h"
#include "framework/CaaDialog.h"
#include "framework/CaaWndTimer.h"
#include "media/CaaMediaButton.h"

#include <atomic>
#include <functional>

class CjeDrivers;

// The identification scan over every driver, on its own thread.
class CdgFaceID : public CxxThreadMFC {
public:
    explicit CdgFaceID(CjeDrivers& drivers) : m_drivers(drivers) {}
    ~CdgFaceID() override;
    int Run() override;

    // Set before the start, cleared by the body at its end and by the dialog's stop.
    std::atomic<bool> m_running{false};

private:
    CjeDrivers& m_drivers;
};

class CdgFace : public CaaDialog {
public:
    // Fills the logging set-up the interface's own options dialog is shown with (the first
    // open document's); none leaves the initial one.
    using RegimeSource = std::function<void(LoggingRegimeRecord&)>;

    explicit CdgFace(CjeDrivers& drivers, CWnd* parent = nullptr, RegimeSource regime = nullptr);
    ~CdgFace() override;

    // The dialog over the program's driver list; true on OK with the request filled.
    static bool Run(InterfaceChoiceRequest& request, const RegimeSource& regime = nullptr);
    bool RunOn(InterfaceChoiceRequest& request);

    // --- the rules, without a window ---
    // The progress of a scan over n drivers: its range and position.
    static int ProgressRange(int drivers);
    static int ProgressPosition(int drivers, int pass, int position);
    // Busy (Cancel ID and the progress bar shown): identifying for more than 250 ms by the
    // millisecond clock, across its wrap.
    static bool IsBusy(bool identifying, DWORD started, DWORD now);

    const CjeFaceSpec& Spec() const { return m_spec; }
    bool IsIdentifying() const { return m_identifying; }
    bool PresentPortsOnly() const { return m_presentPortsOnly; }
    // The type whose picture is shown (-1 for none).
    int ShownPicture() const { return m_shownPicture; }

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT_PTR kTimerId = 1;

private:
    void StoreChoice();
    void Refresh();
    void FillTypes(int type);
    void FillConnections(int type, int port);
    void ShowPicture(int type);
    void UpdateIdentifyControls();
    void UpdateProgress();
    void OnConnectionChosen();
    void OnTypeChosen();
    void OnOptions();
    void OnIdentify();
    void StopIdentification(bool waitCursor);
    void PlaceAboveTheTypeList();

    CjeDrivers& m_drivers;
    CdgFaceID m_worker;
    CaaWndTimer m_timer;
    CaaMediaButton m_picture;
    CjeFaceSpec m_spec;
    RegimeSource m_regime;
    int m_showAtStart = 0;
    std::uint8_t m_allowCancel = 1;
    bool m_typeListOpen = false;
    bool m_identifying = false;
    DWORD m_identifyStart = 0;
    bool m_allPortsPresent = true;
    bool m_presentPortsOnly = true;
    int m_shownPicture = -2;
    int m_progressRange = -1;
    int m_progressPosition = -1;
};
