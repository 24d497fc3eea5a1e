// The spin convention of every dialog: the up arrow raises the value shown or moves to the
// next entry, the down arrow lowers it or moves back, whatever sign the up-down control gives
// its notice. Each spin of the folder's dialogs is a row of the table, pressed with the mouse
// as a user presses it.
#include "tests/app/dialogs/DialogTestSupport.h"

#include "app/dialogs/CdgSpin.h"
#include "app/dialogs/CdgAnalyse.h"
#include "app/dialogs/CdgRange.h"
#include "app/dialogs/CdgTimeOrigin.h"
#include "app/dialogs/CdgTimespan.h"
#include "resources/resource.h"
#include "platform/windows/SyntheticInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

namespace {

// A dialog opened (modeless) on fixture data, and the position its spin moves: a value, or
// the index of the entry shown.
class OpenSpin {
public:
    virtual ~OpenSpin() = default;
    virtual CWnd& Dialog() = 0;
    virtual double Shown() = 0;
};

struct SpinRow {
    const char* name;
    int spinId;
    std::function<std::unique_ptr<OpenSpin>()> open;
};

// A bare up-down control at its default range, whose notices the dialog reads through the
// convention: what every row below relies on.
constexpr UINT kSpinTemplate = 61002;
constexpr int kSpin = 201;
const ResDialogItem kSpinItems[] = {
    {u"msctls_updown32", u"", 0, false, kSpin, 7, 7, 11, 14, WS_CHILD | WS_VISIBLE, 0, 0},
};
const ResDialog kSpinDialogs[] = {
    {kSpinTemplate, true, 0, 0, 60, 30, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, u"Spin", 0, u"", 8, 400,
     false, 1, u"MS Shell Dlg", kSpinItems, std::size(kSpinItems)},
};
const ResourceModule kSpinModule = [] {
    ResourceModule m;
    m.name = "spin fixture";
    m.dialogs = kSpinDialogs;
    m.dialogCount = std::size(kSpinDialogs);
    return m;
}();

class CountingDialog : public CDialog {
public:
    int shown = 0;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        shown += CdgSpinStep(reinterpret_cast<const NMHDR*>(lParam));
        return CDialog::OnNotify(wParam, lParam, result);
    }
};

class BareSpin : public OpenSpin {
public:
    BareSpin() : m_previous(AfxGetResourceHandle()) {
        AfxSetResourceHandle(&kSpinModule);
        m_dialog.Create(kSpinTemplate, nullptr);
        m_dialog.ShowWindow(SW_SHOW);
    }
    ~BareSpin() override {
        m_dialog.DestroyWindow();
        AfxSetResourceHandle(m_previous);
    }
    CWnd& Dialog() override { return m_dialog; }
    double Shown() override { return m_dialog.shown; }

private:
    HINSTANCE m_previous;
    CountingDialog m_dialog;
};

// The timespan dialog on three timespans, at the middle one: its position is the entry shown.
class TimespanSpin : public OpenSpin {
public:
    TimespanSpin() {
        CjdTimespanList list;
        for (std::int32_t period : {1, 10, 60}) {
            CjdTimespan t;
            t.SetByItemPeriod(-100, period, 101);
            list.push_back(t);
        }
        m_edited = list[1];
        TimespanRequest request{&m_edited, 0};
        m_dialog.Load(request, list);
        m_dialog.Create(IDD_TIMESPAN, nullptr);
        m_dialog.ShowWindow(SW_SHOW);
    }
    ~TimespanSpin() override { m_dialog.DestroyWindow(); }
    CWnd& Dialog() override { return m_dialog; }
    double Shown() override { return m_dialog.Index(); }

private:
    CjdTimespan m_edited;
    CdgTimespan m_dialog;
};

// The time origin dialog at 12.5 with one decimal: its position is the origin shown.
class TimeOriginSpin : public OpenSpin {
public:
    TimeOriginSpin() {
        m_dialog.m_request.origin = 12.5;
        m_dialog.m_request.decimals = 1;
        m_dialog.Create(IDD_TIME_ORIGIN, nullptr);
        m_dialog.ShowWindow(SW_SHOW);
    }
    ~TimeOriginSpin() override { m_dialog.DestroyWindow(); }
    CWnd& Dialog() override { return m_dialog; }
    double Shown() override { return m_dialog.Working().origin; }

private:
    CdgTimeOrigin m_dialog;
};

// The set range dialog from item 5 of 2..9: its position is the first item of the range.
class RangeSpin : public OpenSpin {
public:
    RangeSpin() {
        RangeRequest request;
        request.lowestItem = 2;
        request.lastItem = 9;
        request.fromItem = 5;
        m_dialog.Load(request);
        m_dialog.Create(IDD_RANGE, nullptr);
        m_dialog.ShowWindow(SW_SHOW);
    }
    ~RangeSpin() override { m_dialog.DestroyWindow(); }
    CWnd& Dialog() override { return m_dialog; }
    double Shown() override { return m_dialog.Working().fromItem; }

private:
    CdgRange m_dialog;
};

// The analysis settings at 5 %: the position is the percentage the spin steps. (The items'
// spin needs a time channel; its steps are tested with the dialog's rules.)
class AnalyseSpin : public OpenSpin {
public:
    AnalyseSpin() {
        AnalysisSettings settings;
        settings.gradientItems = 10;
        settings.gradientPercent = 5;
        m_dialog.Load(settings);
        m_dialog.Create(IDD_ANALYSE, nullptr);
        m_dialog.ShowWindow(SW_SHOW);
    }
    ~AnalyseSpin() override { m_dialog.DestroyWindow(); }
    CWnd& Dialog() override { return m_dialog; }
    double Shown() override {
        // Tenths as shown: the single-precision step drifts below the display's rounding.
        return m_items ? m_dialog.Working().gradientItems
                       : std::round(m_dialog.Working().gradientPercent * 10);
    }

private:
    bool m_items = false;
    CdgAnalyse m_dialog;
};

// Presses the upper or the lower half of the spin with the mouse.
void PressArrow(CWnd& dialog, int spinId, bool up) {
    CWnd* spin = dialog.GetDlgItem(spinId);
    ASSERT_NE(spin, nullptr);
    CRect rect;
    spin->GetClientRect(&rect);
    const POINT at{rect.Width() / 2, up ? rect.Height() / 4 : rect.Height() * 3 / 4};
    ASSERT_TRUE(DeliverMouseInput(spin->m_hWnd, WM_LBUTTONDOWN, at));
    ASSERT_TRUE(DeliverMouseInput(spin->m_hWnd, WM_LBUTTONUP, at));
}

} // namespace

TEST(DialogSpins, UpRaisesTheValueShownAndDownLowersItInEveryDialog) {
    const SpinRow rows[] = {
        {"a bare up-down at its default range", kSpin, [] { return std::make_unique<BareSpin>(); }},
        {"the timespan dialog's list", IDC_SPAN_SPIN, [] { return std::make_unique<TimespanSpin>(); }},
        {"the new time origin", IDC_ORIGIN_SPIN, [] { return std::make_unique<TimeOriginSpin>(); }},
        {"the first item of a range", IDC_RANGE_SPIN, [] { return std::make_unique<RangeSpin>(); }},
        {"the gradient's percentage", IDC_ANALYSE_DX_SPIN, [] { return std::make_unique<AnalyseSpin>(); }},
    };
    for (const SpinRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<OpenSpin> open = row.open();
        ASSERT_NE(open, nullptr);
        const double start = open->Shown();
        PressArrow(open->Dialog(), row.spinId, true);
        const double up = open->Shown();
        EXPECT_GT(up, start);
        PressArrow(open->Dialog(), row.spinId, false);
        EXPECT_EQ(open->Shown(), start);
        PressArrow(open->Dialog(), row.spinId, false);
        EXPECT_LT(open->Shown(), start);
    }
}

TEST(DialogSpins, TheConventionReadsTheNoticeNotItsSign) {
    NMUPDOWN notice{};
    notice.hdr.code = UDN_DELTAPOS;
    const struct {
        int delta;
        int step;
    } cases[] = {{-1, 1}, {1, -1}, {-5, 1}, {0, 0}};
    for (const auto& c : cases) {
        notice.iDelta = c.delta;
        EXPECT_EQ(CdgSpinStep(notice), c.step) << c.delta;
        EXPECT_EQ(CdgSpinStep(&notice.hdr), c.step) << c.delta;
    }
    notice.hdr.code = NM_CLICK;
    EXPECT_EQ(CdgSpinStep(&notice.hdr), 0);
    EXPECT_EQ(CdgSpinStep(static_cast<const NMHDR*>(nullptr)), 0);
}
