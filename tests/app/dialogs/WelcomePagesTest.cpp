// The welcome wizard's pages: what each button ends a page with, when "Ready" may be pressed,
// what the set-up boxes say and how they are laid out, the identification that runs while a
// page is open, the snapshot page's display choice, and the demonstrations list that shows
// one category but answers rows of the whole list.
#include "app/dialogs/CdgWelcome.h"

#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxSID.h"
#include "framework/CaaResFileVector.h"
#include "platform/gdi/CDC.h"
#include "resources/resource.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "views/common/SensorIcons.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace welcome_pages_test {

namespace {

// The caption checks expect this name followed by " - " and a page title, so changing it means
// changing those expected captions too.
const char16_t kAppName[] = u"Vexlora Analysis";

// Sets no colour, so the box stands for a sensor whose channel has none. OnChannel adds the colour
// on top of this.
WelcomeSensorBox Sensor(int icon) {
    WelcomeSensorBox box;
    box.hasSensor = true;
    box.icon = icon;
    return box;
}

// The example interface connected, nothing identified yet, an idle document open.
WelcomeSetup Connected() {
    WelcomeSetup setup;
    // Status 2 reads as connected. The tests put other values here to take the interface away
    // again.
    setup.interfaceStatus = 2;
    setup.interfaceName = u"Example data";
    setup.documentOpen = true;
    setup.documentIdle = true;
    // Four default boxes, so that tests can fill inputs 0 to 3 by index. None of them counts as a
    // sensor until one is assigned.
    setup.documentInputs.resize(4);
    return setup;
}

WelcomeSensorBox OnChannel(int icon, COLORREF colour) {
    WelcomeSensorBox box = Sensor(icon);
    box.coloured = true;
    box.colour = colour;
    return box;
}

// Two sensors found and taken into the document, whose channels on them have their colours.
WelcomeSetup Identified() {
    WelcomeSetup setup = Connected();
    setup.identified = {OnChannel(11, RGB(200, 0, 0)), OnChannel(14, RGB(0, 128, 0))};
    setup.documentInputs[0] = setup.identified[0];
    setup.documentInputs[1] = setup.identified[1];
    // Arrangement 1 needs both gates, and bytes 1 and 2 both count as detected, so the timing
    // page's Ready can be pressed with this setup.
    setup.gateA = 1;
    setup.gateB = 2;
    setup.arrangement = 1;
    setup.measurement = 0;
    return setup;
}

WelcomePageRequest Request(const WelcomeSetup& setup) {
    WelcomePageRequest request;
    request.appName = kAppName;
    // The lambda holds its own copy, so the page reads the same setup for as long as it is open.
    // Tests that change the setup under an open page replace this with a lambda that captures by
    // reference.
    request.readSetup = [setup] { return setup; };
    return request;
}

// Runs the page, presses the button (then Close, in case the button ended nothing) and
// answers the page's end.
unsigned PressOn(unsigned page, int button, const WelcomeSetup& setup = Identified()) {
    // The script must exist before Run, because Run does not return until a step ends the page. If
    // the first button ends it, its command is the answer. Otherwise IDCANCEL, which is 2, closes
    // the page, so an answer of 2 for another button means that it did nothing.
    ModalScript script({Press(button), Press(IDCANCEL)});
    return CdgWelcomePage::Run(page, Request(setup));
}

constexpr unsigned kAllPages[] = {33649, 33650, 33654, 33657, 33658, 33659, 33662, 35322};
// The pages whose Back leads to 33650. The same five have a Ready button, each with its own
// command.
constexpr unsigned kOneActivityPages[] = {33654, 33657, 33659, 33658, 35322};

} // namespace

TEST(WelcomeSetupBoxes, StatesFollowTheIdentificationRecord) {
    // The top bit, 0x80, is a change mark and no part of the status: 0x83 without it is 3, which
    // reads as connected just like 2. The icon turns to 1 only for the statuses shown as not
    // connected.
    const struct {
        int status;
        UINT text;
        int icon;
    } faces[] = {{0, IDS_WELCOME_NONE_SELECTED, 0}, {1, IDS_WELCOME_NONE_SELECTED, 0},
                 {2, IDS_WELCOME_CONNECTED, 0},     {0x83, IDS_WELCOME_CONNECTED, 0},
                 {4, IDS_WELCOME_NOT_CONNECTED, 1}, {127, IDS_WELCOME_NOT_CONNECTED, 1}};
    for (const auto& f : faces) {
        EXPECT_EQ(WelcomeFaceStateText(f.status), f.text) << f.status;
        EXPECT_EQ(WelcomeFaceStateIcon(f.status), f.icon) << f.status;
    }

    // A gate counts with the interface connected (or none chosen) and a byte of 1 or 2, its
    // change mark aside. The driver's 127 for "no gate" is none: image 0 (3 for gate B).
    const struct {
        // The mark is removed before the byte is judged: 0x81 becomes 1 and is detected, 0xFF
        // becomes 127 and is none. Gate B's images are gate A's plus 3, so byte 2 gives image 2
        // for A and 5 for B. With status 4 or 5 even a good byte counts for nothing.
        int status, gate;
        bool detected;
        int imageA, imageB;
    } gates[] = {{2, 1, true, 1, 4},    {3, 2, true, 2, 5},    {0, 1, true, 1, 4},     {2, 0, false, 0, 3},
                 {2, 127, false, 0, 3}, {2, 0x81, true, 1, 4}, {2, 0xFF, false, 0, 3}, {2, 3, false, 0, 3},
                 {4, 1, false, 0, 3},   {5, 2, false, 0, 3}};
    for (const auto& g : gates) {
        SCOPED_TRACE(testing::Message() << "status " << g.status << " gate " << g.gate);
        EXPECT_EQ(WelcomeGateDetected(g.status, g.gate), g.detected);
        EXPECT_EQ(WelcomeGateImage(g.status, g.gate, false), g.imageA);
        EXPECT_EQ(WelcomeGateImage(g.status, g.gate, true), g.imageB);
    }

    // "at A" and "sequence at A" need gate A only; the others, and no document, need both.
    WelcomeSetup timing = Connected();
    // Gate A is seen and gate B reports none, so in the two loops below only the arrangement
    // decides the answer.
    timing.gateA = 1;
    timing.gateB = 127;
    // The numbers are positions in the timing page's arrangement list: 0 is "at A" and 4 is
    // "sequence at A".
    for (int arrangement : {0, 4}) {
        timing.arrangement = arrangement;
        EXPECT_TRUE(WelcomeGatesReady(timing)) << arrangement;
        EXPECT_EQ(WelcomeGatesText(timing), static_cast<UINT>(IDS_WELCOME_SIGNAL));
    }
    for (int arrangement : {-1, 1, 2, 3}) {
        timing.arrangement = arrangement;
        EXPECT_FALSE(WelcomeGatesReady(timing)) << arrangement;
        EXPECT_EQ(WelcomeGatesText(timing), static_cast<UINT>(IDS_WELCOME_NO_SIGNALS));
    }
    // The arrangement is still 3, "at A or B", from the last round of the loop. With gate B seen
    // as well, the text changes to the one for several signals.
    timing.gateB = 2;
    EXPECT_EQ(WelcomeGatesText(timing), static_cast<UINT>(IDS_WELCOME_SIGNALS));
}

TEST(WelcomeSetupBoxes, LayoutFollowsTheFontAndTheInputCount) {
    // The inset h/8 (at least 1) and the gap h/4 (at least 2), for a small and a large font.
    const RECT client{0, 0, 120, 90};
    // Integer division with a lower limit: for h = 7, 7/8 is 0 and is raised to 1, and 7/4 is 1
    // and is raised to 2. For h = 24 the plain results 3 and 6 stand.
    const struct { int h, inset, gap; } fonts[] = {{7, 1, 2}, {13, 1, 3}, {16, 2, 4}, {24, 3, 6}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.h);
        const WelcomeBoxLayout layout = LayoutWelcomeBox(client, f.h);
        EXPECT_EQ(layout.inner.left, f.inset);
        EXPECT_EQ(layout.inner.bottom, 90 - f.inset);
        EXPECT_EQ(layout.gap, f.gap);
        EXPECT_EQ(layout.heading.bottom - layout.heading.top, f.h);
        EXPECT_EQ(layout.state.bottom, layout.inner.bottom);
        // The middle part gets what the heading and the state line leave over, with one gap on
        // each side, so a larger font makes it smaller while the client area stays the same.
        EXPECT_EQ(layout.middle.top, layout.heading.bottom + f.gap);
        EXPECT_EQ(layout.middle.bottom, layout.state.top - f.gap);
    }

    // Eleven inputs give nine boxes, centred, none larger than the icon and 4 pixels.
    const RECT area{10, 20, 210, 60};
    const std::vector<RECT> boxes = LayoutSensorBoxes(area, 11, SIZE{16, 16});
    ASSERT_EQ(boxes.size(), 9u);
    // The 16 pixel icon and 4 more give 20. Nine such boxes take 180 of the 200 pixels, so they
    // keep their full size here.
    EXPECT_EQ(boxes[0].right - boxes[0].left, 20);
    // Equal space to the left of the first box and to the right of the last one is what centred
    // means here.
    EXPECT_EQ(boxes[0].left - area.left, area.right - boxes[8].right);
    // A narrow area shrinks the boxes instead of spilling out of it.
    const std::vector<RECT> narrow = LayoutSensorBoxes(RECT{0, 0, 45, 40}, 9, SIZE{20, 20});
    ASSERT_EQ(narrow.size(), 9u);
    // At full size nine boxes would need 9 * 24 = 216 pixels. With only 45 to share, each can have
    // 5 at most.
    EXPECT_LE(narrow[8].right, 45);
    EXPECT_TRUE(LayoutSensorBoxes(area, 0, SIZE{16, 16}).empty());

    // Two gates: a third of the free width between them, the rest split at the sides.
    const std::vector<RECT> two = LayoutGateBoxes(RECT{0, 0, 100, 40}, true, SIZE{16, 16});
    ASSERT_EQ(two.size(), 2u);
    // Each box is 16 + 4 = 20 wide, so two of them leave 60 of the 100 pixels free. A third of
    // that, 20, goes between them and 20 stays at each side: the boxes start at 20 and at 60.
    EXPECT_EQ(two[0].left, 20);
    EXPECT_EQ(two[1].left - two[0].right, 20);
    const std::vector<RECT> one = LayoutGateBoxes(RECT{0, 0, 100, 40}, false, SIZE{16, 16});
    ASSERT_EQ(one.size(), 1u);
    // A single 20 pixel box is centred: (100 - 20) / 2 = 40.
    EXPECT_EQ(one[0].left, 40);
}

// A sensor icon as the Sensors box draws it, on a plain ground: its pixels as 0xRRGGBB.
std::vector<unsigned> IconOn(COLORREF ground, int icon, SIZE size) {
    // Draws in a memory device context, so the result does not depend on a window being visible or
    // uncovered.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    const RECT all{0, 0, size.cx, size.cy};
    dc.FillSolidRect(&all, ground);
    EXPECT_TRUE(DrawSensorIcon(&dc, all, icon));
    std::vector<unsigned> pixels;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            // A COLORREF keeps red in its lowest byte, while the pictures taken of windows are
            // compared as 0xRRGGBB. The channels are therefore put in that order here.
            pixels.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    // The bitmap is destroyed before the device context, and GDI does not delete a bitmap that is
    // still selected, so the old one has to go back first.
    dc.SelectObject(old);
    return pixels;
}

// The shift picks the channel of a 0xRRGGBB pixel: 16 for red, 8 for green, 0 for blue. The result
// is signed so that two channels can be subtracted either way round.
int Channel(unsigned pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// An input whose channel has a colour shows its icon blended on that colour: where the icon
// is dark the colour shows, where it is light the icon does, and its shades mix the two by
// the icon's own alpha. An input without a colour keeps the plain, shadow-tinted icon. The
// rule holds for the document's inputs (selection mode) and for what was identified.
TEST(WelcomeSetupBoxes, SensorIconsAreBlendedOnTheirChannelsColour) {
    const COLORREF colour = RGB(40, 160, 90);
    // The same colour as above in the pixel order of the pictures, 0x28A05A, so that it can be
    // compared with a whole pixel.
    const unsigned colourPixel = (40u << 16) | (160u << 8) | 90u;
    const int icon = 11;
    const CSize size = GetSensorIconSize();
    // On black the icon gives its premultiplied colour, on white that plus its transparency.
    const std::vector<unsigned> onBlack = IconOn(RGB(0, 0, 0), icon, size);
    const std::vector<unsigned> onWhite = IconOn(RGB(255, 255, 255), icon, size);
    std::vector<unsigned> expected;
    int dark = 0;
    int light = 0;
    for (std::size_t k = 0; k < onBlack.size(); ++k) {
        unsigned pixel = 0;
        for (int shift : {16, 8, 0}) {
            // White adds 255 minus alpha to what black gives, so the difference is the part of the
            // ground that shows through. With 100 on black and 227 on white it is 127, and a
            // ground of 160 gives 100 + 160 * 127 / 255 = 179. An opaque pixel gives 0 and keeps
            // the icon's value, an empty one gives 255 and shows the ground alone.
            const int transparency = Channel(onWhite[k], shift) - Channel(onBlack[k], shift);
            const int ground = Channel(colourPixel, shift);
            pixel |= static_cast<unsigned>(Channel(onBlack[k], shift) + ground * transparency / 255) << shift;
        }
        expected.push_back(pixel);
        // Counts the pixels where the channel's colour stands unchanged. The next count takes the
        // icon's own green value, before any blending.
        dark += pixel == colourPixel;
        light += Channel(onBlack[k], 8) > 200;
    }
    // Both kinds of pixel must be present, or the comparison further down could not tell a blended
    // icon from one drawn without its ground, or from a bare coloured box.
    ASSERT_GT(dark, 20) << "the icon leaves room for the colour";
    ASSERT_GT(light, 20) << "the icon has light parts";

    // Only the first input has a colour. The plain sensors and the empty input beside it show that
    // the colour does not spread to other boxes.
    const std::vector<WelcomeSensorBox> inputs = {OnChannel(icon, colour), Sensor(14), WelcomeSensorBox{},
                                                  Sensor(3)};
    const struct {
        unsigned page;
        bool selecting;
    } scenes[] = {{33654, true}, {33649, false}};
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.page);
        // Only the list that the page should show is filled. The other stays without sensors, so a
        // page that reads the wrong one finds no colour to draw.
        WelcomeSetup setup = Connected();
        (scene.selecting ? setup.documentInputs : setup.identified) = inputs;
        WindowPicture box;
        // The picture has to be taken by a step of the script, while the page is still open and
        // its Sensors box exists.
        ModalScript script({Act([&](CDialog& d) { box = TakePicture(*d.GetDlgItem(IDC_WELCOME_SENSORS)); }),
                            Press(IDCANCEL)});
        CdgWelcomePage::Run(scene.page, Request(setup));
        ASSERT_GT(box.width, 0);

        // The colour stands in one box only, the first.
        int left = box.width, top = box.height, right = -1, bottom = -1;
        // The bounds start inside out, so the first matching pixel sets all four. If none matches,
        // right stays at -1, which the check after the loop looks for.
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                if (box.At(x, y) == colourPixel) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "the channel's colour shows";
        // Both bounds are inclusive, so a box as wide as the icon and 4 more pixels gives a
        // difference one below that sum.
        EXPECT_LT(right - left, size.cx + 4);
        EXPECT_LT(bottom - top, size.cy + 4);
        EXPECT_LT(left, box.width / 2) << "in the first of the row's boxes";

        // Somewhere over it every pixel of the icon is the blend.
        bool blended = false;
        // The icon's exact place in its box is not assumed. Its light edges may reach beyond the
        // coloured pixels, so the search starts up to one icon size above and to the left of them
        // and stops at the first position that fits.
        for (int oy = std::max(0, top - size.cy); oy <= bottom && !blended; ++oy)
            for (int ox = std::max(0, left - size.cx); ox <= right && !blended; ++ox) {
                // A position where the icon would stick out of the picture is passed over, which
                // keeps the pixel reads below inside it.
                if (ox + size.cx > box.width || oy + size.cy > box.height)
                    continue;
                bool all = true;
                for (int y = 0; y < size.cy && all; ++y)
                    for (int x = 0; x < size.cx && all; ++x) {
                        const unsigned want = expected[static_cast<std::size_t>(y * size.cx + x)];
                        const unsigned got = box.At(ox + x, oy + y);
                        // Each channel may differ by 2, because the drawing and the calculation
                        // above may round the blend differently.
                        for (int shift : {16, 8, 0})
                            all = all && std::abs(Channel(want, shift) - Channel(got, shift)) <= 2;
                    }
                blended = all;
            }
        EXPECT_TRUE(blended) << "the icon is alpha-blended on the channel's colour";
    }
}

TEST(WelcomePages, ReadyWaitsForAConnectedInterfaceTheSensorsAndTheGatesNeeded) {
    // The connected interface alone is not enough for the logging page, since its four document
    // inputs are all empty.
    WelcomeSetup setup = Connected();
    EXPECT_FALSE(CdgWelcomePage::ReadyAllowed(33654, setup, true)) << "logging without a sensor";
    setup.documentInputs[2] = Sensor(3);
    EXPECT_TRUE(CdgWelcomePage::ReadyAllowed(33654, setup, true)) << "a selected sensor";
    EXPECT_FALSE(CdgWelcomePage::ReadyAllowed(33654, setup, false))
        << "selection counts only in selection mode";
    setup.identified = {Sensor(3)};
    EXPECT_TRUE(CdgWelcomePage::ReadyAllowed(33654, setup, false)) << "an identified sensor";
    // Sensors are present both in the document and among the identified ones by now, so the status
    // is the only reason left to refuse. Page 33659 is refused on the same ground.
    for (int status : {4, 5, 127}) {
        setup.interfaceStatus = status;
        EXPECT_FALSE(CdgWelcomePage::ReadyAllowed(33654, setup, true)) << status;
        EXPECT_FALSE(CdgWelcomePage::ReadyAllowed(33659, setup, true)) << status;
    }
    setup.interfaceStatus = 0x83;
    EXPECT_TRUE(CdgWelcomePage::ReadyAllowed(33659, setup, true)) << "the change mark is no status";

    WelcomeSetup timing = Connected();
    timing.arrangement = 0;
    timing.gateA = 1;
    EXPECT_TRUE(CdgWelcomePage::ReadyAllowed(33658, timing, false)) << "at A with gate A";
    timing.arrangement = 1;
    // Gate B has not been set yet, and its default does not count as detected.
    EXPECT_FALSE(CdgWelcomePage::ReadyAllowed(33658, timing, false)) << "from A to B without gate B";
    timing.gateB = 2;
    EXPECT_TRUE(CdgWelcomePage::ReadyAllowed(33658, timing, false));
    timing.gateB = 127;
    EXPECT_FALSE(CdgWelcomePage::ReadyAllowed(33658, timing, false)) << "gate B reported as none";
    // Pages without a Ready button never allow it.
    EXPECT_FALSE(CdgWelcomePage::ReadyAllowed(33649, Identified(), true));
    // The setup used here has a connected interface, sensors and both gates, so it is the page
    // itself that makes the answer false.
    EXPECT_FALSE(CdgWelcomePage::ReadyAllowed(33662, Identified(), true));
}

TEST(WelcomePages, EachButtonEndsItsPageWithItsCommand) {
    for (unsigned page : kAllPages)
        EXPECT_EQ(PressOn(page, IDCANCEL), 2u) << page;
    for (unsigned page : kOneActivityPages)
        EXPECT_EQ(PressOn(page, IDC_WELCOME_BACK), 33650u) << page;
    // From an activity page Back goes to 33650 and from there to 33649, so pressing it repeatedly
    // leads to the welcome page. The modelling page goes there directly.
    EXPECT_EQ(PressOn(33650, IDC_WELCOME_BACK), 33649u);
    EXPECT_EQ(PressOn(33662, IDC_WELCOME_BACK), 33649u);

    // Some of these commands are page numbers themselves: 33650 from the welcome page opens the
    // collecting page, and 33654 from there the logging page.
    const struct {
        unsigned page;
        int button;
        unsigned command;
    } activities[] = {
        {33649, IDC_WELCOME_SETUPS, 33651},     {33649, IDC_WELCOME_COLLECTING, 33650},
        {33649, IDC_WELCOME_LOOKING, 33652},    {33649, IDC_WELCOME_MODELLING, 33662},
        {33649, IDC_WELCOME_INTERFACE, 1458},   {33650, IDC_WELCOME_LOGGING, 33654},
        {33650, IDC_WELCOME_VIRTUAL, 33656},    {33650, IDC_WELCOME_SNAPSHOT, 33657},
        {33650, IDC_WELCOME_SCOPE, 35322},      {33650, IDC_WELCOME_TIMING, 33658},
        {33650, IDC_WELCOME_DOWNLOAD, 33659},   {33650, IDC_WELCOME_DEMOS, 33661},
        {33654, IDC_WELCOME_TIMESPAN, 35221},   {33654, IDC_WELCOME_DEMOS, 33661},
        {33659, IDC_WELCOME_INTERFACE, 1458},   {33662, IDC_WELCOME_RUN_MODEL, 35324},
        {33662, IDC_WELCOME_RUN_DEMO, 35325},   {33662, IDC_WELCOME_BUILD_MODEL, 35328},
        {33662, IDC_WELCOME_BUILD_DEMO, 35327},
    };
    for (const auto& a : activities)
        EXPECT_EQ(PressOn(a.page, a.button), a.command) << a.page << " " << a.button;

    const struct {
        unsigned page, command;
    } goes[] = {{33654, 35218}, {33657, 35222}, {33659, 35223}, {33658, 35224}, {35322, 35323}};
    for (const auto& g : goes)
        EXPECT_EQ(PressOn(g.page, IDC_WELCOME_READY), g.command) << g.page;
    // A disabled Ready ends nothing: the page is then closed.
    EXPECT_EQ(PressOn(33654, IDC_WELCOME_READY, Connected()), 2u);

    // The Sensors box takes a click only in selection mode: never on the welcome and
    // collecting pages, and not while the document is logging.
    EXPECT_EQ(PressOn(33649, IDC_WELCOME_SENSORS), 2u);
    EXPECT_EQ(PressOn(33650, IDC_WELCOME_SENSORS), 2u);
    EXPECT_EQ(PressOn(33654, IDC_WELCOME_SENSORS), 33653u);
    // The same setup as in the line above, with only the idle flag taken away, so the refused
    // click is due to the running document.
    WelcomeSetup logging = Identified();
    logging.documentIdle = false;
    EXPECT_EQ(PressOn(33654, IDC_WELCOME_SENSORS, logging), 2u);
    // The header and title pictures are no way out.
    EXPECT_EQ(PressOn(33649, IDC_WELCOME_HEADER), 2u);
    EXPECT_EQ(PressOn(33654, IDC_WELCOME_TITLE), 2u);
}

TEST(WelcomePages, ThePageIdentifiesWhileOpenAndFollowsTheChangeMarks) {
    // Each callback adds its name here, so one comparison at the end checks which calls were made,
    // how often and in what order.
    std::vector<std::string> calls;
    WelcomeSetup now = Connected();
    WelcomePageRequest request = Request(now);
    // Replaces the copy that Request made, so that the changes made to the setup while the page is
    // open are seen at its next reading.
    request.readSetup = [&] { return now; };
    request.startIdentify = [&](int kind) { calls.push_back("start " + std::to_string(kind)); };
    request.pollIdentify = [&] { calls.push_back("poll"); };
    request.stopIdentify = [&] { calls.push_back("stop"); };
    request.clearChangeMarks = [&] {
        calls.push_back("clear");
        // Removes only the 0x80 mark and keeps the status below it. A mark left standing would
        // make the next tick treat the same sensors as newly found.
        now.interfaceStatus &= 0x7F;
        now.sensorsChanged &= 0x7F;
    };
    request.takeIdentifiedSensors = [&] {
        calls.push_back("take");
        // Page 33654 counts the document's inputs in selection mode, so it is this assignment, not
        // the identified list, that lets Ready be pressed.
        now.documentInputs[0] = Sensor(11);
    };
    std::u16string caption;
    bool readyBefore = true;
    bool readyAfter = false;
    ModalScript script({
        Act([&](CDialog& d) {
            caption = d.GetWindowText();
            readyBefore = IsEnabled(d, IDC_WELCOME_READY);
            calls.push_back("open");
            // The interface finds a sensor: in selection mode it goes into the idle document.
            now.identified = {Sensor(11)};
            now.sensorsChanged = 0x80;
            // Runs one tick directly instead of waiting for the timer. The script hands over a
            // plain CDialog, and the cast holds because the page opened by Run is a
            // CdgWelcomePage.
            static_cast<CdgWelcomePage&>(d).Tick();
            readyAfter = IsEnabled(d, IDC_WELCOME_READY);
        }),
        Press(IDCANCEL),
    });
    EXPECT_EQ(CdgWelcomePage::Run(33654, request), 2u);
    EXPECT_EQ(caption, u"Vexlora Analysis - Collecting data");
    EXPECT_FALSE(readyBefore);
    EXPECT_TRUE(readyAfter);
    // Identification starts before the page is first seen and stops when it ends. Within a tick
    // the sensors are taken before the marks are cleared, because the mark is what says that there
    // is something to take.
    EXPECT_EQ(calls, (std::vector<std::string>{"start 3", "open", "poll", "take", "clear", "stop"}));

    // The welcome page's Sensors box only shows what was found: nothing is taken.
    calls.clear();
    // Starts again from an unidentified setup. The request can be used again because its callbacks
    // refer to this variable and not to a copy.
    now = Connected();
    ModalScript welcome({
        Act([&](CDialog& d) {
            now.sensorsChanged = 0x80;
            now.identified = {Sensor(2)};
            static_cast<CdgWelcomePage&>(d).Tick();
        }),
        Press(IDCANCEL),
    });
    CdgWelcomePage::Run(33649, request);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 0", "poll", "clear", "stop"}));

    // The modelling page identifies nothing; the timing page watches the gates closely.
    calls.clear();
    ModalScript model({Press(IDCANCEL)});
    CdgWelcomePage::Run(33662, request);
    EXPECT_TRUE(calls.empty());
    // The period depends on the kind of identification, not directly on the page: the timing
    // page's kind is polled four times as often as the others.
    EXPECT_EQ(CdgWelcomePage::TickPeriod(CdgWelcomePage::IdentifyKind(33658)), 50u);
    for (unsigned page : {33649u, 33650u, 33654u, 33657u, 33659u, 35322u})
        EXPECT_EQ(CdgWelcomePage::TickPeriod(CdgWelcomePage::IdentifyKind(page)), 200u) << page;
    EXPECT_EQ(CdgWelcomePage::IdentifyKind(33662), -1);
}

TEST(WelcomePages, TheModalLoopLeavesTheProgramItsIdleWork) {
    int idleCalls = 0;
    WelcomePageRequest request = Request(Identified());
    request.idle = [&](LONG) {
        ++idleCalls;
        // By MFC's convention FALSE says that no more idle work is wanted for now.
        return FALSE;
    };
    // The step waits (over later turns of the loop) until the idle work has run once.
    ModalScript script({[&](CDialog&) { return idleCalls > 0; }, Press(IDCANCEL)});
    EXPECT_EQ(CdgWelcomePage::Run(33649, request), 2u);
    EXPECT_GT(idleCalls, 0);
}

TEST(WelcomePages, TheTimingPageSetsTheDocumentsMeasurementAndGates) {
    WelcomeSetup now = Identified();
    // At first only gate A is needed and only gate A is seen. Changing the arrangement during the
    // test is then enough to turn Ready off.
    now.arrangement = 0;
    now.gateB = 127;
    std::vector<std::string> calls;
    WelcomePageRequest request = Request(now);
    request.readSetup = [&] { return now; };
    request.setMeasurement = [&](int value) {
        calls.push_back("measure " + std::to_string(value));
        // Writes the choice back as a document would, so that the page finds the new value when it
        // reads the setup again.
        now.measurement = value;
    };
    request.setArrangement = [&](int value) {
        calls.push_back("gates " + std::to_string(value));
        now.arrangement = value;
    };
    std::vector<std::u16string> measures;
    std::vector<std::u16string> arrangements;
    bool readyAtA = false;
    bool readyAToB = true;
    ModalScript script({
        Act([&](CDialog& d) {
            measures = ComboEntries(d, IDC_WELCOME_MEASURE);
            arrangements = ComboEntries(d, IDC_WELCOME_ARRANGEMENT);
            readyAtA = IsEnabled(d, IDC_WELCOME_READY);
            ChooseComboEntry(d, IDC_WELCOME_MEASURE, 2);
            ChooseComboEntry(d, IDC_WELCOME_ARRANGEMENT, 1);
            // No tick is run in between: the choice itself must bring the Ready button up to date.
            readyAToB = IsEnabled(d, IDC_WELCOME_READY);
        }),
        Press(IDCANCEL),
    });
    CdgWelcomePage::Run(33658, request);
    EXPECT_EQ(measures, (std::vector<std::u16string>{u"Time", u"Speed", u"Velocity", u"Acceleration",
                                                     u"Kinetic Energy", u"Momentum"}));
    EXPECT_EQ(arrangements, (std::vector<std::u16string>{u"at A", u"from A to B", u"at A then B",
                                                         u"at A or B", u"sequence at A"}));
    EXPECT_TRUE(readyAtA) << "at A needs gate A only";
    EXPECT_FALSE(readyAToB) << "from A to B needs gate B, which reports 127";
    // The values passed on are positions in the lists, counted from 0: 2 is "Velocity" and 1 is
    // "from A to B". The exact match also shows that filling the lists on opening sets nothing in
    // the document.
    EXPECT_EQ(calls, (std::vector<std::string>{"measure 2", "gates 1"}));
}

TEST(WelcomePages, TheSnapshotChoiceHoldsOnReadyAndCloseAndTheScopeNeverApplies) {
    std::array<bool, 3> display{true, false, true};
    std::vector<std::array<bool, 3>> applied;
    WelcomePageRequest request = Request(Identified());
    // The page reads its first state from this array and writes the choice back into it, so the
    // array must outlive each Run.
    request.display = &display;
    request.applyDisplay = [&](const std::array<bool, 3>& d) { applied.push_back(d); };

    ModalScript ready({Press(IDC_WELCOME_CHART), Press(IDC_WELCOME_TABLE), Press(IDC_WELCOME_READY)});
    EXPECT_EQ(CdgWelcomePage::Run(33657, request), 35222u);
    ASSERT_EQ(applied.size(), 1u);
    // The chart button switches the first flag, from true to false, and the table button the
    // second, from false to true. The third is not touched.
    EXPECT_EQ(applied[0], (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(display, applied[0]) << "the choice is kept for the next page";

    ModalScript close({Press(IDCANCEL)});
    EXPECT_EQ(CdgWelcomePage::Run(33657, request), 2u);
    // Closing applies the display as well, once more for this run, although nothing was changed.
    EXPECT_EQ(applied.size(), 2u);

    // Starts as true, so that the check below also fails if the script never reaches the step that
    // looks.
    bool shown = true;
    ModalScript scope(
        {Act([&](CDialog& d) { shown = IsShown(d, IDC_WELCOME_TABLE); }), Press(IDC_WELCOME_READY)});
    EXPECT_EQ(CdgWelcomePage::Run(35322, request), 35323u);
    ModalScript scopeClose({Press(IDCANCEL)});
    CdgWelcomePage::Run(35322, request);
    EXPECT_FALSE(shown);
    // Neither Ready nor Close on the scope page has added an entry, although it was given the same
    // callback and display.
    EXPECT_EQ(applied.size(), 2u);
}

TEST(WelcomePages, APendingLinkOpensOnceFromTheWelcomePage) {
    bool pending = true;
    int launched = 0;
    WelcomePageRequest request = Request(Identified());
    request.pendingLink = &pending;
    request.launchLink = [&] { ++launched; };
    ModalScript collecting({Press(IDCANCEL)});
    CdgWelcomePage::Run(33650, request);
    EXPECT_EQ(launched, 0) << "only the welcome page opens it";
    // The first round opens the link and clears the flag through the pointer. The second finds it
    // cleared and opens nothing, so the count stays at 1.
    for (int k = 0; k < 2; ++k) {
        ModalScript welcome({Press(IDCANCEL)});
        CdgWelcomePage::Run(33649, request);
    }
    EXPECT_EQ(launched, 1);
    EXPECT_FALSE(pending);
}

TEST(WelcomePages, TheDemonstrationsListShowsOneCategoryAndAnswersRowsOfTheWholeList) {
    CaaResFileVector list;
    CxxTStringStream table(
        u"SRun,Running a model,a.upx\r\nCTiming,Timing,b.upx\r\nSBuild,Building a model,c.upx\r\n"
        u"CSensors,Logging,d.upx\r\n");
    ASSERT_TRUE(list.m_table.ReadTable(table, CxxSID::kCsvSeparator));
    // The category is compared as a prefix of a row's first column: "C" fits "CTiming" and
    // "CSensors", which are rows 1 and 3. A longer text such as "CTimingLonger" does not fit the
    // shorter "CTiming".
    EXPECT_EQ(CdgWDemos::RowsOf(list, u"C"), (std::vector<int>{1, 3}));
    EXPECT_EQ(CdgWDemos::RowsOf(list, u""), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(CdgWDemos::RowsOf(list, u"CTimingLonger").empty());

    int row = -1;
    std::vector<std::u16string> shown;
    std::u16string caption;
    ModalScript choose({
        Act([&](CDialog& d) {
            caption = d.GetWindowText();
            const int count = static_cast<int>(d.SendDlgItemMessage(IDC_WELCOME_DEMO_LIST, LB_GETCOUNT));
            for (int k = 0; k < count; ++k) {
                // LB_GETTEXT is given no buffer size, so the titles in this test's table must stay
                // below 64 characters.
                char16_t text[64] = {};
                d.SendDlgItemMessage(IDC_WELCOME_DEMO_LIST, LB_GETTEXT, static_cast<WPARAM>(k),
                                     reinterpret_cast<LPARAM>(text));
                shown.emplace_back(text);
            }
            // Selects the second entry shown, "Logging". A list box sends no selection notice for
            // this message, so the dialog has to read the selection when OK is pressed.
            d.SendDlgItemMessage(IDC_WELCOME_DEMO_LIST, LB_SETCURSEL, 1);
        }),
        Press(IDOK),
    });
    EXPECT_EQ(CdgWDemos::Run(row, list, u"C", kAppName), IDOK);
    EXPECT_EQ(caption, u"Vexlora Analysis - Welcome");
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Timing", u"Logging"}));
    // Position 1 in the filtered list is row 3 of the whole list. The caller can use the answer on
    // the list it passed in without knowing the filter.
    EXPECT_EQ(row, 3);

    ModalScript back({Press(IDC_WELCOME_BACK)});
    // The row still holds 3 from the run before. Leaving by Back must reset it to -1, so that an
    // old choice is not taken for a new one.
    EXPECT_EQ(CdgWDemos::Run(row, list, u"S", kAppName), 35216);
    EXPECT_EQ(row, -1);
}

// Every page with the example interface connected: sensors identified on the logging page,
// the timing page for "at A" and for "from A to B" with both gates seen.
TEST(WelcomePagesGallery, EveryPage) {
    const struct {
        unsigned page;
        int arrangement;
        const char* name;
    } scenes[] = {
        {33649, -1, "welcome"},
        {33650, -1, "welcome-collecting"},
        {33654, -1, "welcome-logging"},
        {33657, -1, "welcome-snapshot"},
        {33659, -1, "welcome-download"},
        {33658, 0, "welcome-timing-at-a"},
        {33658, 1, "welcome-timing-a-to-b"},
        {35322, -1, "welcome-scope"},
        {33662, -1, "welcome-modelling"},
    };
    for (const auto& scene : scenes) {
        WelcomeSetup setup = Identified();
        setup.timespan = u"10 seconds";
        // An arrangement of -1 marks the scenes that keep the identified setup as it is. Only the
        // two timing scenes set their own measurement, gates and description.
        if (scene.arrangement >= 0) {
            setup.measurement = 1;
            setup.arrangement = scene.arrangement;
            setup.gateA = 1;
            setup.gateB = 2;
            setup.timingDescription = u"The speed of a card as it passes through a gate.";
        }
        std::array<bool, 3> display{true, false, true};
        WelcomePageRequest request = Request(setup);
        request.display = &display;
        WindowPicture picture;
        ModalScript script({
            Act([&](CDialog& d) {
                picture = TakePicture(d);
                // Only the controls that are shown are checked, since a page may hide some, as the
                // scope page does with the table button.
                const std::vector<std::string> faults = CheckDialogLayout(d, {}, LayoutScope::ShownControls);
                EXPECT_TRUE(faults.empty()) << scene.name << ": " << (faults.empty() ? "" : faults[0]);
            }),
            Press(IDCANCEL),
        });
        CdgWelcomePage::Run(scene.page, request);
        // A page that was not painted, or only filled with its background, would have too few
        // colours to pass.
        EXPECT_GT(picture.Colours(), 8u) << scene.name;
        SaveGalleryPicture(picture, scene.name);
    }

    CaaResFileVector list;
    // Both categories begin with "C", so the filter used below keeps both rows and the picture
    // shows a list with two entries.
    CxxTStringStream table(u"CTiming,Timing a trolley,b.upx\r\nCSensors,Logging temperature,d.upx\r\n");
    ASSERT_TRUE(list.m_table.ReadTable(table, CxxSID::kCsvSeparator));
    int row = 0;
    WindowPicture demos;
    ModalScript script({Act([&](CDialog& d) { demos = TakePicture(d); }), Press(IDCANCEL)});
    CdgWDemos::Run(row, list, u"C", kAppName);
    // The limit is lower than for the pages.
    EXPECT_GT(demos.Colours(), 2u);
    SaveGalleryPicture(demos, "welcome-demonstrations");
}

} // namespace welcome_pages_test
