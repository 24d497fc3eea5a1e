// The welcome wizard's pages: large activity buttons on the left, the current set-up on the
// right (interface, sensors, timespan or light gates), Ready, Back and Close at the bottom.
// A page never changes the document itself: the button pressed ends it with a command, which
// the program's wizard carries out (the next page, a set-up dialog, the activity). While a
// page is open the interface keeps identifying what is plugged in and the boxes follow it.
#pragma once

#include "app/dialogs/CctWelcomeSetup.h"
#include "core/CxxTString.h"
#include "framework/CaaDialog.h"
#include "platform/gdi/CGdiObject.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CaaResFileVector;

// What a page needs from the program; every part may be left empty.
struct WelcomePageRequest {
    CxxTString appName;
    // The interface's automatic identification: start with the page's kind, one poll, the end,
    // and the change marks cleared after each tick.
    std::function<void(int kind)> startIdentify;
    std::function<void()> pollIdentify;
    std::function<void()> stopIdentify;
    std::function<void()> clearChangeMarks;
    // The set-up as it stands now.
    std::function<WelcomeSetup()> readSetup;
    // The identified sensors taken into an idle, unmodified document's inputs.
    std::function<void()> takeIdentifiedSensors;
    // The timing page's choices; the page reads the set-up again after each.
    std::function<void(int measurement)> setMeasurement;
    std::function<void(int arrangement)> setArrangement;
    // The snapshot page's display choice (Table, Chart, Graph), kept by the program between
    // pages, and its application to the open document.
    std::array<bool, 3>* display = nullptr;
    std::function<void(const std::array<bool, 3>&)> applyDisplay;
    // A link waiting to be opened when the welcome page shows.
    bool* pendingLink = nullptr;
    std::function<void()> launchLink;
    // The main window's idle work, done on every pass of the page's modal loop.
    std::function<BOOL(LONG)> idle;
};

class CdgWelcomePage : public CaaDialog {
public:
    // The page of a page-running command (33649, 33650, 33654, 33657, 33658, 33659, 33662,
    // 35322); null for any other.
    static std::unique_ptr<CdgWelcomePage> Make(unsigned page, const WelcomePageRequest& request);
    // Runs the page modally: the command its button stored, 2 when it was closed.
    static unsigned Run(unsigned page, const WelcomePageRequest& request);

    // --- the rules, without a window ---
    static unsigned TemplateOf(unsigned page);
    // The identification kind of a page; -1 for none.
    static int IdentifyKind(unsigned page);
    // The timer period of an identification kind, in milliseconds.
    static unsigned TickPeriod(int kind);
    // What a button ends the page with; 0 when the button ends nothing. The Sensors box
    // counts only in selection mode.
    static unsigned CommandOf(unsigned page, int button, bool sensorsSelecting);
    // Whether "Ready" may be pressed with this set-up.
    static bool ReadyAllowed(unsigned page, const WelcomeSetup& setup, bool sensorsSelecting);

    unsigned Page() const { return m_page; }
    unsigned Result() const { return m_result; }
    const WelcomeSetup& CurrentSetup() const { return m_setup; }
    CctWSensors& SensorsBox() { return m_sensors; }

    // One turn of the identification timer.
    void Tick();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnCancel() override;
    BOOL OnModalIdle(LONG count) override;

protected:
    CdgWelcomePage(unsigned page, const WelcomePageRequest& request);

private:
    void AttachButtons();
    void LoadTimingLists();
    void ShowTimingChoice();
    void UpdateReady();
    void ApplyDisplay();
    void EndWithCommand(unsigned command);
    bool Has(int id);

    unsigned m_page;
    WelcomePageRequest m_request;
    WelcomeSetup m_setup;
    unsigned m_result = 2;
    bool m_identifying = false;

    // The activity strips: pictures and their icons, on the welcome page's and the collecting
    // page's lists.
    struct Strip {
        HIMAGELIST list = nullptr;
        CBitmap bitmap;
    };
    std::array<Strip, 4> m_strips;
    HIMAGELIST StripList(int which);
    std::vector<std::unique_ptr<CwactButton>> m_buttons;

    CctWFace m_face;
    CctWSensors m_sensors;
    CctWTimespan m_timespan;
    CctWTiming m_gates;

public:
    ~CdgWelcomePage() override;
};

// The pages by the program's names; each is the common page on its own template.
class CdgWelcome : public CdgWelcomePage {
public:
    explicit CdgWelcome(const WelcomePageRequest& request) : CdgWelcomePage(33649, request) {}
};
class CdgWCollecting : public CdgWelcomePage {
public:
    explicit CdgWCollecting(const WelcomePageRequest& request) : CdgWelcomePage(33650, request) {}
};
class CdgWCSensors : public CdgWelcomePage {
public:
    explicit CdgWCSensors(const WelcomePageRequest& request) : CdgWelcomePage(33654, request) {}
};
class CdgWCSnapshot : public CdgWelcomePage {
public:
    explicit CdgWCSnapshot(const WelcomePageRequest& request) : CdgWelcomePage(33657, request) {}
};
class CdgWCDownload : public CdgWelcomePage {
public:
    explicit CdgWCDownload(const WelcomePageRequest& request) : CdgWelcomePage(33659, request) {}
};
class CdgWCTiming : public CdgWelcomePage {
public:
    explicit CdgWCTiming(const WelcomePageRequest& request) : CdgWelcomePage(33658, request) {}
};
class CdgWCScope : public CdgWelcomePage {
public:
    explicit CdgWCScope(const WelcomePageRequest& request) : CdgWelcomePage(35322, request) {}
};
class CdgWCModel : public CdgWelcomePage {
public:
    explicit CdgWCModel(const WelcomePageRequest& request) : CdgWelcomePage(33662, request) {}
};

// The demonstrations page: the titles of the list's rows whose key begins with the category.
// IDOK with the chosen row's index in the whole list, IDCANCEL on Close, 35216 on Back (the
// row then -1).
class CdgWDemos : public CaaDialog {
public:
    CdgWDemos(const CaaResFileVector& list, std::u16string category, CxxTString appName);
    ~CdgWDemos() override;

    // The rows of the whole list that the page shows, in list order.
    static std::vector<int> RowsOf(const CaaResFileVector& list, const std::u16string& category);
    static int Run(int& row, const CaaResFileVector& list, const std::u16string& category,
                   const CxxTString& appName, const std::function<BOOL(LONG)>& idle = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    BOOL OnModalIdle(LONG count) override;

    int m_chosen = -1;
    std::function<BOOL(LONG)> m_idle;

private:
    const CaaResFileVector& m_list;
    std::u16string m_category;
    CxxTString m_appName;
    std::vector<int> m_rows;
    HIMAGELIST m_icons = nullptr;
    CBitmap m_iconStrip;
    CwactButtonIMGText m_title;
};
