// The "Interface" dialog over a driver list the test describes: the connections offered with
// and without "More...", the identification that shows its progress only once it takes a
// while, what it selects when it ends, Cancel and the close box, the options button and the
// picture that follows the open Type list. The scan runs on its worker's thread while the
// test stands for the program's tick, with the millisecond clock in the test's hand.
#include "app/dialogs/CdgFace.h"

#include "core/CxxFileSpec.h"
#include "engine/driver/CjeDrivers.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The time the dialog reads as the millisecond clock. It stands still unless a test moves it and
// is not reset between tests, so tests add to it and rely on differences, not on its value.
DWORD g_now = 1000;

// Replaces the program's clock for the length of one test and puts the previous one back
// afterwards. The fake box supplies the driver library, `drivers` is the list inside that box, and
// `spec` is the set-up the dialog edits, so tests read the outcome of a run from `spec` and from
// the request.
class FaceDialog : public ::testing::Test {
protected:
    FaceDialog() {
        m_previousClock = SetMillisecondClock([] { return g_now; });
    }
    ~FaceDialog() override { SetMillisecondClock(m_previousClock); }

    // The box's library listed with the given types; the set-up edited starts on the first
    // type's first port.
    void List(std::vector<FakeFace::Type> types) {
        // The types have to be in the box before it joins the driver list, and the list has to be
        // filled before a set-up can be taken from it.
        box.types = std::move(types);
        ASSERT_TRUE(box.AddToDriverList());
        ASSERT_TRUE(drivers.GetFaceSpecWithPort(spec, nullptr, 0, 0, false));
    }
    // `byUser` decides whether the dialog may be cancelled: 1 allows it, 0 disables Cancel.
    // `prompt` starts at 0 so that a click on the show-at-start box is visible as 1 after OK.
    InterfaceChoiceRequest Request(std::uint8_t byUser = 1) {
        InterfaceChoiceRequest request;
        request.spec = &spec;
        request.byUser = byUser;
        request.prompt = 0;
        return request;
    }
    // A cast to a reference throws when the innermost dialog is another one, so a step cannot go
    // on with the wrong dialog.
    static CdgFace& Face(CDialog& d) { return dynamic_cast<CdgFace&>(d); }
    // The program's tick once: the dialog's timer.
    static void Tick(CDialog& d) { d.SendMessage(WM_TIMER, CdgFace::kTimerId); }
    // Ticks until the identification has ended.
    static ModalScript::Step UntilIdentified() {
        // Each try sends one tick and then asks; false makes the script try again on a later turn
        // of the message loop. A scan held up by a test must be released before this step, or it
        // never ends.
        return [](CDialog& d) {
            Tick(d);
            return !Face(d).IsIdentifying();
        };
    }

    FakeFace box;
    // Bound to a member of `box`, which is why `box` has to be declared first.
    CjeDrivers& drivers = box.layer.m_drivers;
    CjeFaceSpec spec;

private:
    MillisecondClock m_previousClock;
};

// The example driver's own picture of its interface.
std::u16string PicturePath() {
    return CxxFileSpec::GetProgramDataFolder() + u"Drivers/Krevane/NULDEX/NONE.PNG";
}

} // namespace

// The fourth argument of MakeType lists absent ports by index, so {1} leaves "Gate box" without P2
// until "More..." is chosen.
TEST_F(FaceDialog, ConnectionsOfferMoreOnlyWhenAPortIsAbsentAndKeepAllPortsOnceAsked) {
    List({FakeFace::MakeType(40, u"Box", 3), FakeFace::MakeType(41, u"Gate box", 3, {1}),
          FakeFace::MakeType(7, u"None", 1)});
    std::vector<std::u16string> allPresent, someAbsent, afterMore, afterTypeAgain;
    bool droppedAgain = false, presentOnlyAfter = true;
    ModalScript script({
        Act([&](CDialog& d) {
            allPresent = ComboEntries(d, IDC_FACE_CONNECTION);
            ChooseComboEntry(d, IDC_FACE_TYPE, 1);
            someAbsent = ComboEntries(d, IDC_FACE_CONNECTION);
            // With P1 and P3 present, index 2 is "More...". Choosing it fills in all three ports
            // and opens the list again, so no connection has been picked yet.
            ChooseComboEntry(d, IDC_FACE_CONNECTION, 2);
            afterMore = ComboEntries(d, IDC_FACE_CONNECTION);
            droppedAgain = d.SendDlgItemMessage(IDC_FACE_CONNECTION, CB_GETDROPPEDSTATE) != 0;
            // The reopened list is closed by hand before index 1 is chosen, which is now P2, the
            // absent port.
            d.SendDlgItemMessage(IDC_FACE_CONNECTION, CB_SHOWDROPDOWN, FALSE);
            ChooseComboEntry(d, IDC_FACE_CONNECTION, 1);
            // Going to the other type and back refills the connections. The wish to see all ports
            // has to survive this, so "More..." must not return.
            ChooseComboEntry(d, IDC_FACE_TYPE, 0);
            ChooseComboEntry(d, IDC_FACE_TYPE, 1);
            afterTypeAgain = ComboEntries(d, IDC_FACE_CONNECTION);
            presentOnlyAfter = Face(d).PresentPortsOnly();
            ClickButton(d, IDC_FACE_SHOW_AT_START);
        }),
        Press(IDOK),
    });
    InterfaceChoiceRequest request = Request();
    CdgFace dialog(drivers);
    ASSERT_TRUE(dialog.RunOn(request));
    EXPECT_EQ(allPresent, (std::vector<std::u16string>{u"P1", u"P2", u"P3"}));
    EXPECT_EQ(someAbsent, (std::vector<std::u16string>{u"P1", u"P3", u"More..."}));
    EXPECT_EQ(afterMore, (std::vector<std::u16string>{u"P1", u"P2", u"P3"}));
    EXPECT_TRUE(droppedAgain);
    EXPECT_EQ(afterTypeAgain, afterMore);
    EXPECT_FALSE(presentOnlyAfter);
    EXPECT_EQ(request.accepted, 1);
    EXPECT_EQ(request.prompt, 1);
    EXPECT_EQ(spec.GetInterfaceName(), u"Gate box");
}

// The clock stands still throughout, so no time passes for the dialog however long the scan really
// takes, and the progress must stay hidden.
TEST_F(FaceDialog, AQuickIdentificationNeverShowsItsProgressAndSelectsWhatItFound) {
    List({FakeFace::MakeType(40, u"Box", 3), FakeFace::MakeType(7, u"None", 1)});
    // Type index 0, port index 2: the scan reports "Box" on P3.
    box.finds = {{0, 2}};
    bool progressEverShown = false;
    std::u16string port;
    ModalScript script({
        Press(IDC_FACE_IDENTIFY),
        [&](CDialog& d) {
            Tick(d);
            // Checked after each tick and kept once true, so even a short flash of the progress,
            // or of a hidden Identify button, fails the test.
            progressEverShown = progressEverShown || IsShown(d, IDC_FACE_CANCEL_ID) ||
                                IsShown(d, IDC_FACE_PROGRESS) || !IsShown(d, IDC_FACE_IDENTIFY);
            return !Face(d).IsIdentifying();
        },
        Act([&](CDialog& d) { port = TextOf(d, IDC_FACE_CONNECTION); }),
        Press(IDOK),
    });
    InterfaceChoiceRequest request = Request();
    CdgFace dialog(drivers);
    ASSERT_TRUE(dialog.RunOn(request));
    EXPECT_FALSE(progressEverShown);
    EXPECT_EQ(port, u"P3");
    EXPECT_EQ(spec.GetPortName(), u"P3");
    // One driver is listed, and one press must scan it exactly once.
    EXPECT_EQ(box.Count(DriverCommand::kScanForFaces), 1);
}

TEST_F(FaceDialog, ALongIdentificationSwapsTheButtonsAndShowsItsProgressUntilNothingIsFound) {
    List({FakeFace::MakeType(40, u"Box", 2, {}, 0x10), FakeFace::MakeType(7, u"None", 1)});
    std::atomic<bool> release{false}, entered{false};
    // Runs on the scan's thread and keeps it inside the library until the test lets go, so the
    // states in between can be looked at without a race. The flags are atomic because both threads
    // use them.
    box.onScan = [&] {
        entered = true;
        while (!release.load())
            std::this_thread::yield();
    };
    struct Seen {
        bool identify, cancelId, progress, options;
    };
    Seen before{}, early{}, late{}, after{};
    LRESULT high = 0, position = 0;
    // A button counts only when it is both shown and enabled; the progress needs only to be shown,
    // and Options only to be enabled.
    auto look = [](CDialog& d) {
        return Seen{IsShown(d, IDC_FACE_IDENTIFY) && IsEnabled(d, IDC_FACE_IDENTIFY),
                    IsShown(d, IDC_FACE_CANCEL_ID) && IsEnabled(d, IDC_FACE_CANCEL_ID),
                    IsShown(d, IDC_FACE_PROGRESS), IsEnabled(d, IDC_FACE_OPTIONS)};
    };
    std::u16string type;
    ModalScript script({
        Act([&](CDialog& d) {
            before = look(d);
            ClickButton(d, IDC_FACE_IDENTIFY);
        }),
        [&](CDialog&) { return entered.load(); },
        Act([&](CDialog& d) {
            // The limit is passed in two moves: 250 ms after the click is still quick, 251 ms is
            // long. The dialog notices only on a tick, so each move is followed by one.
            g_now += 250;
            Tick(d);
            early = look(d);
            g_now += 1;
            Tick(d);
            late = look(d);
            // With FALSE as its wParam, PBM_GETRANGE returns the upper limit of the range.
            high = d.SendDlgItemMessage(IDC_FACE_PROGRESS, PBM_GETRANGE, FALSE);
            position = d.SendDlgItemMessage(IDC_FACE_PROGRESS, PBM_GETPOS);
            // Released only after the late state has been read, since the scan may end at once and
            // swap the buttons back.
            release = true;
        }),
        UntilIdentified(),
        Act([&](CDialog& d) {
            after = look(d);
            type = TextOf(d, IDC_FACE_TYPE);
        }),
        Press(IDOK),
    });
    InterfaceChoiceRequest request = Request();
    CdgFace dialog(drivers);
    ASSERT_TRUE(dialog.RunOn(request));
    // At 250 ms nothing has changed; just after, Cancel ID and the progress stand in place.
    EXPECT_TRUE(before.identify && !before.cancelId && !before.progress && before.options);
    EXPECT_TRUE(early.identify && !early.cancelId && !early.progress);
    EXPECT_FALSE(early.options); // never while identifying
    EXPECT_TRUE(!late.identify && late.cancelId && late.progress && !late.options);
    // One driver: the range is max(3 x 1 - 1, 1), the first pass of the first driver 1.
    EXPECT_EQ(high, 2);
    EXPECT_EQ(position, 1);
    // Nothing was found: the example-data "None" interface, which has no options.
    EXPECT_TRUE(after.identify && !after.cancelId && !after.progress && !after.options);
    EXPECT_EQ(type, u"None");
    // `box.finds` was left empty, so the dialog moves from "Box" (40) to "None" (7), and OK writes
    // that into the set-up.
    EXPECT_EQ(spec.m_faceInfo.interfaceId, 7);
}

// The expected positions fit second argument x 4 + third + 1, kept between 0 and the range. For
// four drivers the range is 3 x 4 - 1 = 11: (0, 0) gives 1, (2, 3) gives 12 and is cut to 11, (5,
// 3) gives 24 and is cut too, and (-1, 0) gives -3 and becomes 0. With no drivers the range is
// still 1, not -1.
TEST_F(FaceDialog, TheProgressOfAScanOverManyDrivers) {
    EXPECT_EQ(CdgFace::ProgressRange(0), 1);
    EXPECT_EQ(CdgFace::ProgressRange(4), 11);
    EXPECT_EQ(CdgFace::ProgressPosition(4, 0, 0), 1);
    EXPECT_EQ(CdgFace::ProgressPosition(4, 2, 3), 11);
    EXPECT_EQ(CdgFace::ProgressPosition(4, 5, 3), 11);
    EXPECT_EQ(CdgFace::ProgressPosition(4, -1, 0), 0);
    // The quarter second is measured across the clock's wrap.
    EXPECT_FALSE(CdgFace::IsBusy(true, 0xFFFFFF80u, 0x00000010u));
    // Unsigned subtraction carries over the wrap: from 0xFFFFFF80 to 0x10 is 0x90, or 144 ms,
    // still below 250, while to 0x100 it is 0x180, or 384 ms, and so above it.
    EXPECT_TRUE(CdgFace::IsBusy(true, 0xFFFFFF80u, 0x00000100u));
    // Without an identification running, no length of time counts as busy.
    EXPECT_FALSE(CdgFace::IsBusy(false, 0, 100000));
}

TEST_F(FaceDialog, WithoutCancelNeitherTheCloseBoxNorEscapeEndsIt) {
    List({FakeFace::MakeType(40, u"Box", 2), FakeFace::MakeType(7, u"None", 1)});
    bool cancelEnabled = true, stillOpen = false;
    ModalScript script({
        Act([&](CDialog& d) {
            cancelEnabled = IsEnabled(d, IDCANCEL);
            d.SendMessage(WM_CLOSE);
            // Escape is posted so that it passes through the message loop, where a dialog's keys
            // are translated; sent straight to the window it would skip that. WM_CLOSE needs no
            // such detour.
            d.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        }),
        Act([&](CDialog&) { stillOpen = true; }),
        Press(IDOK),
    });
    // 0 for `byUser` is what takes Cancel away here.
    InterfaceChoiceRequest request = Request(0);
    CdgFace dialog(drivers);
    EXPECT_TRUE(dialog.RunOn(request));
    EXPECT_FALSE(cancelEnabled);
    EXPECT_TRUE(stillOpen);
}

TEST_F(FaceDialog, CancelLeavesTheRequestAlone) {
    List({FakeFace::MakeType(40, u"Box", 2), FakeFace::MakeType(41, u"Gate box", 2)});
    // A copy by value, taken after List has chosen the first type and port, to compare with once
    // the dialog has closed.
    const CjeFaceSpec before = spec;
    bool optionsEnabled = true;
    ModalScript script({
        Act([&](CDialog& d) {
            optionsEnabled = IsEnabled(d, IDC_FACE_OPTIONS); // the type has no options of its own
            // Both the type and the show-at-start box are changed before Cancel, so the checks
            // below would notice either one leaking into the set-up or the request.
            ChooseComboEntry(d, IDC_FACE_TYPE, 1);
            ClickButton(d, IDC_FACE_SHOW_AT_START);
        }),
        Press(IDCANCEL),
    });
    InterfaceChoiceRequest request = Request();
    CdgFace dialog(drivers);
    EXPECT_FALSE(dialog.RunOn(request));
    EXPECT_FALSE(optionsEnabled);
    EXPECT_EQ(request.accepted, 0);
    EXPECT_EQ(request.prompt, 0);
    EXPECT_EQ(spec.m_faceInfo.interfaceId, before.m_faceInfo.interfaceId);
    EXPECT_EQ(spec.GetPortName(), before.GetPortName());
}

// The expected pictures are 0 at rest, 2 and then 1 as the highlight moves, and 0 again once the
// list closes on the type that is still chosen.
TEST_F(FaceDialog, ThePictureFollowsTheHighlightedTypeWhileTheListIsOpen) {
    List({FakeFace::MakeType(40, u"Box", 1), FakeFace::MakeType(41, u"Gate box", 1),
          FakeFace::MakeType(42, u"Bench", 1)});
    std::vector<int> shown;
    ModalScript script({
        Act([&](CDialog& d) {
            shown.push_back(Face(d).ShownPicture());
            d.SendDlgItemMessage(IDC_FACE_TYPE, CB_SHOWDROPDOWN, TRUE);
            // CB_SETCURSEL moves the highlight without sending a selection notice, unlike
            // ChooseComboEntry, so the dialog sees no choice being made and has to follow the open
            // list itself.
            d.SendDlgItemMessage(IDC_FACE_TYPE, CB_SETCURSEL, 2);
            shown.push_back(Face(d).ShownPicture());
            d.SendDlgItemMessage(IDC_FACE_TYPE, CB_SETCURSEL, 1);
            shown.push_back(Face(d).ShownPicture());
            d.SendDlgItemMessage(IDC_FACE_TYPE, CB_SHOWDROPDOWN, FALSE);
            shown.push_back(Face(d).ShownPicture());
        }),
        Press(IDCANCEL),
    });
    InterfaceChoiceRequest request = Request();
    CdgFace dialog(drivers);
    dialog.RunOn(request);
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 1, 0}));
}

// The scan calls into the driver library on its own thread while the program's tick calls
// the open interface of the same library: never both at once.
TEST_F(FaceDialog, TheScanAndTheProgramsTickNeverMeetInsideTheLibrary) {
    box.inputs = {RecordOf(MakeInput(0, u"Voltage", u"V", -10, 10))};
    List({FakeFace::MakeType(40, u"Box", 2), FakeFace::MakeType(7, u"None", 1)});
    // The interface is opened first, so that there is a live link for the tick to poll while the
    // scan runs.
    ASSERT_TRUE(box.Connect());
    std::atomic<bool> tickAttempted{false};
    // The scan stays in the library until the tick is about to call, then lingers for many yields,
    // giving an overlapping call every chance to show itself.
    box.onScan = [&] {
        while (!tickAttempted.load())
            std::this_thread::yield();
        for (int k = 0; k < 20000; ++k)
            std::this_thread::yield();
    };
    // Reset after connecting, so that only the scan and the polls count towards the highest number
    // of calls inside at once.
    box.mostInside = 0;
    ModalScript script({
        Press(IDC_FACE_IDENTIFY),
        Act([&](CDialog&) {
            // Waits until the scan has really entered the library; polls made before that could
            // not meet it.
            while (box.Count(DriverCommand::kScanForFaces) == 0)
                std::this_thread::yield();
            // Set before the polls, not after them: a poll that has to wait for the scan, and a
            // scan waiting for this flag, would hold each other up for good.
            tickAttempted = true;
            for (int k = 0; k < 50; ++k)
                box.face.PollLink();
        }),
        UntilIdentified(),
        Press(IDOK),
    });
    InterfaceChoiceRequest request = Request();
    CdgFace dialog(drivers);
    ASSERT_TRUE(dialog.RunOn(request));
    // Exactly 1: calls did get inside, and no two were there together.
    EXPECT_EQ(box.mostInside.load(), 1);
    // All fifty polls have to arrive, so the two may not be kept apart by dropping ticks.
    EXPECT_GE(box.Count(DriverCommand::kPollLink), 50);
}

// The scan is held inside the library until the dialog is being closed, so the close happens with
// the worker still busy.
TEST_F(FaceDialog, ClosingTheDialogDuringAScanWaitsForItAndGivesTheDriversBack) {
    List({FakeFace::MakeType(40, u"Box", 2), FakeFace::MakeType(7, u"None", 1)});
    std::atomic<bool> entered{false}, closing{false};
    box.onScan = [&] {
        entered = true;
        while (!closing.load())
            std::this_thread::yield();
    };
    ModalScript script({
        Press(IDC_FACE_IDENTIFY),
        [&](CDialog&) { return entered.load(); },
        Act([&](CDialog& d) {
            // The flag goes up before Cancel is sent, because closing waits for the worker and the
            // worker waits for the flag; the other way round neither would move.
            closing = true;
            d.SendMessage(WM_COMMAND, IDCANCEL);
        }),
    });
    InterfaceChoiceRequest request = Request();
    {
        // The inner block destroys the dialog before the driver is examined, so anything it gives
        // back on destruction is counted too.
        CdgFace dialog(drivers);
        EXPECT_FALSE(dialog.RunOn(request));
        EXPECT_FALSE(dialog.IsIdentifying());
    }
    // No call is left inside the library, and the driver is unloaded with its load count back at
    // 0, so the dialog holds on to nothing.
    EXPECT_EQ(box.inside.load(), 0);
    EXPECT_FALSE(drivers.GetDriverAt(0).IsLoaded());
    EXPECT_EQ(drivers.GetDriverAt(0).m_loadCount, 0);
}

// The dialog at rest on a type with its picture, and while a long identification runs.
TEST_F(FaceDialog, Gallery) {
    // Made apart from the list because its picture path has to be written into the record before
    // List takes the type over.
    FakeFace::Type type = FakeFace::MakeType(40, u"Example data", 2, {}, 0x10);
    const std::u16string picture = PicturePath();
    SetRecordText(type.info.picturePath, picture);
    List({type, FakeFace::MakeType(7, u"None", 1)});
    std::atomic<bool> release{false}, entered{false};
    box.onScan = [&] {
        entered = true;
        while (!release.load())
            std::this_thread::yield();
    };
    WindowPicture idle, identifying;
    ModalScript script({
        Act([&](CDialog& d) {
            idle = TakePicture(d);
            // Identify and Cancel ID share one place and are never shown together, so they are
            // named as a stacked pair.
            EXPECT_TRUE(
                CheckDialogLayout(d, {{IDC_FACE_IDENTIFY, IDC_FACE_CANCEL_ID}}, LayoutScope::ShownControls)
                    .empty());
            ClickButton(d, IDC_FACE_IDENTIFY);
        }),
        [&](CDialog&) { return entered.load(); },
        Act([&](CDialog& d) {
            // 400 ms is well past the quarter second, so the next tick brings up Cancel ID and the
            // progress for the second picture.
            g_now += 400;
            Tick(d);
            identifying = TakePicture(d);
            // Without this the scan would spin on and the next step would wait without end.
            release = true;
        }),
        UntilIdentified(),
        Press(IDCANCEL),
    });
    InterfaceChoiceRequest request = Request();
    CdgFace dialog(drivers);
    dialog.RunOn(request);
    // The bare controls use few colours, so more than 20 shows that the driver's picture was found
    // and drawn.
    EXPECT_GT(idle.Colours(), 20u); // the picture's colours
    SaveGalleryPicture(idle, "interface-idle");
    SaveGalleryPicture(identifying, "interface-identifying");
}
