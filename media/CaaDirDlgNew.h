// The new-document chooser: the first thing the user sees. Tabs of thumbnail grids of the
// user's documents, the "New" templates, the sample folders and (when allowed) the online
// samples; it ends with a document to open, a blank document (OK with no path), or the
// request for the ordinary file dialog (its "Browse..." button).
//
// What it shows and decides lives in CaaDirChooser; this class is its window.
#pragma once

#include "framework/CwactButton.h"
#include "media/CaaDirChooser.h"
#include "media/CaaDirCtrl.h"
#include "media/CaaDirMenu.h"
#include "framework/CaaDialog.h"
#include "platform/controls/Controls.h"

#include <atomic>
#include <functional>
#include <memory>

class CaaDirDlgNew;

// The chooser's tab control: a click on the tab already shown is still news to the chooser
// (the online tab then offers its folder menu again).
class CaaDirTab : public CTabCtrl {
public:
    void Attach(UINT id, CaaDirDlgNew* dialog);
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    CaaDirDlgNew* m_dialog = nullptr;
};

class CaaDirDlgNew : public CaaDialog, public CaaDirChooser {
public:
    static constexpr UINT IDD = 25117;
    static constexpr UINT_PTR kTimer = 200;
    static constexpr UINT kTimerMs = 200;

    explicit CaaDirDlgNew(CWnd* parent = nullptr);
    ~CaaDirDlgNew() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The help text above the list reads as a tip: the system's tooltip colours.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

    void TabClicked(int index);
    void OnTabChanged();
    void RefreshAll();
    // One timer step: a few thumbnails, and the grid laid out again when cells changed.
    void TimerStep();
    // The timer runs only while there is something to wait for: thumbnails still to read,
    // the online tab's downloader, a fetch. A chooser left open wakes for nothing else.
    bool TimerHasWork() const;
    bool IsTimerRunning() const { return m_timerRunning; }
    void LayoutControls();
    void WidenCheckBoxes();
    void OnCancel() override;
    bool IsFetching() const { return m_fetching; }

    // Set by the caller.
    bool m_splashAtStart = false;
    // The folders are the caller's (tests); otherwise they come from the data folder.
    bool m_foldersGiven = false;
    int m_captionWord = 1;
    CxxTString m_captionOverride;
    int m_showAtStart = 1;
    int m_createFolder = 1;

    CaaDirTab m_tab;
    CaaDirCtrl m_list;
    // The Browse button's picture (a folder beside its text) and the list that holds it.
    CBitmap m_browseBitmap;
    HIMAGELIST m_browseImages = nullptr;
    CwactButtonIMGText m_browse;
    CaaDirMenu m_menu;

protected:
    bool FetchSample(CaaOnlineFile& file, const std::atomic<bool>* cancel) override;
    bool GetOnlineIndex(CaaOnlineIndex& index, int currentFolder) override;

private:
    void OnListClicked();
    void OnListDoubleClicked();
    void OnBlank();
    void OnBrowse();
    void OnCreateFolder();
    void OnTrackFolderMenu();
    void OnFolderMenu(UINT id);
    // The menu of the online folders the last fill found, placed at the pointer.
    void RememberMenuPlace();
    void BuildTabItems();
    void ShowFreshList();
    void StartTimer();
    // Runs the job on a worker while the chooser keeps answering; its controls wait, and
    // Cancel (or Escape) raises the job's cancel flag and ends the wait at once. False when
    // the user cancelled or the worker could not start.
    bool WaitForWorker(const std::function<void(const std::atomic<bool>* cancel)>& job);

    bool m_firstExchange = true;
    // The online folder when the caller keeps none.
    int m_ownOnlineFolder = -1;
    // The web index or a chosen online sample is being fetched; Cancel stops the fetch,
    // not the chooser.
    bool m_fetching = false;
    std::atomic<bool> m_fetchCancelled{false};
    int m_savedSelection = -1;
    bool m_timerRunning = false;
    // The layout of the template, taken at initialisation.
    RECT m_client0{};
    RECT m_rects0[7]{};
};
