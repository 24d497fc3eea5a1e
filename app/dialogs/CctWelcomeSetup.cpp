/*
 * Draws the boxes of a welcome panel that sum up the setup: the interface, the sensors, the
 * timespan and the light gates. Small rule functions turn status codes into texts and image
 * numbers, and layout functions turn a client rectangle into parts; neither kind touches a window.
 * The box classes read the shared setup through Setup(), lay out their client area by the text
 * height and paint with m_draw. The interface and gate boxes load their image strips when they are
 * attached to a dialog item and free them on destruction.
 */
#include "app/dialogs/CctWelcomeSetup.h"

#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "media/CaaMedia.h"
#include "media/CaaPic.h"
#include "resources/resource.h"
#include "views/common/SensorIcons.h"

#include <algorithm>

namespace {

constexpr COLORREF kFaceStateMask = RGB(224, 224, 224);
constexpr COLORREF kGatesMask = RGB(236, 233, 216);
constexpr int kMaxSensorBoxes = 9;
// DT_VCENTER takes effect only together with DT_SINGLELINE. DT_NOPREFIX keeps an ampersand in the
// text from becoming an underline.
constexpr UINT kWelcomeLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

int WelcomeWidth(const RECT& r) {
    return r.right - r.left;
}
int WelcomeHeight(const RECT& r) {
    return r.bottom - r.top;
}

// Does not clip: a width of 40 in an area of 100 starts at 30, but a width of 120 starts at -10
// and overhangs both sides. Callers that must stay inside limit the size first.
RECT CentredIn(const RECT& area, int width, int height) {
    RECT r;
    r.left = area.left + (WelcomeWidth(area) - width) / 2;
    r.top = area.top + (WelcomeHeight(area) - height) / 2;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

SIZE ImageSizeOf(HIMAGELIST list) {
    int cx = 0;
    int cy = 0;
    // A missing list or an unusable size falls back to 20 by 20, so the layouts still get a
    // positive size when a strip did not load.
    if (!list || !ImageList_GetIconSize(list, &cx, &cy) || cx <= 0 || cy <= 0)
        return SIZE{20, 20};
    return SIZE{cx, cy};
}

CxxTString WelcomeString(UINT id) {
    return CxxMessages().GetText(id);
}

} // namespace

// --- the rules -----------------------------------------------------------------------------

bool WelcomeAnySensor(const std::vector<WelcomeSensorBox>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(), [](const WelcomeSensorBox& box) { return box.hasSensor; });
}

UINT WelcomeFaceStateText(int status) {
    // Only the low seven bits count, so 0x82 reads as 2 and is connected. Any value above 3 after
    // masking is not connected.
    status &= 0x7F;
    if (status == 0 || status == 1)
        return IDS_WELCOME_NONE_SELECTED;
    if (status == 2 || status == 3)
        return IDS_WELCOME_CONNECTED;
    return IDS_WELCOME_NOT_CONNECTED;
}

int WelcomeFaceStateIcon(int status) {
    // Derived from the text rather than the status, so the icon and the line beside it cannot
    // disagree. Image 0 serves both the connected state and the one with nothing selected.
    return WelcomeFaceStateText(status) == IDS_WELCOME_NOT_CONNECTED ? 1 : 0;
}

bool WelcomeNeedsTwoGates(int arrangement) {
    // Arrangements 0 and 4 use one gate; any other value, an unknown one included, asks for two.
    return arrangement != 0 && arrangement != 4;
}

bool WelcomeGateDetected(int status, int gate) {
    // A gate counts when its masked value is 1 or 2 and the interface is in one of the states 0 to
    // 3, those that WelcomeFaceStateText does not call unconnected.
    const int value = gate & 0x7F;
    return (status & 0x7F) <= 3 && (value == 1 || value == 2);
}

int WelcomeGateImage(int status, int gate, bool gateB) {
    // Images 0 to 2 belong to gate A and 3 to 5 to gate B, the first of each three meaning not
    // detected. A detected gate B of value 2 gives image 5, an undetected one image 3.
    const int value = WelcomeGateDetected(status, gate) ? (gate & 0x7F) : 0;
    return gateB ? value + 3 : value;
}

bool WelcomeGatesReady(const WelcomeSetup& setup) {
    // Gate B is left out when the arrangement needs one gate, so its value cannot hold back the
    // ready text.
    const bool a = WelcomeGateDetected(setup.interfaceStatus, setup.gateA);
    if (!WelcomeNeedsTwoGates(setup.arrangement))
        return a;
    return a && WelcomeGateDetected(setup.interfaceStatus, setup.gateB);
}

UINT WelcomeGatesText(const WelcomeSetup& setup) {
    const bool ready = WelcomeGatesReady(setup);
    if (!WelcomeNeedsTwoGates(setup.arrangement))
        return ready ? IDS_WELCOME_SIGNAL : IDS_WELCOME_NO_SIGNAL;
    return ready ? IDS_WELCOME_SIGNALS : IDS_WELCOME_NO_SIGNALS;
}

WelcomeBoxLayout LayoutWelcomeBox(const RECT& client, int textHeight) {
    WelcomeBoxLayout layout;
    // For a text height of 16 the inset is 2 and the gap 4. A client 100 high then has its heading
    // from 2 to 18, the middle from 22 to 78 and the state line from 82 to 98.
    const int inset = std::max(textHeight / 8, 1);
    layout.gap = std::max(textHeight / 4, 2);
    layout.inner = client;
    layout.inner.left += inset;
    layout.inner.top += inset;
    layout.inner.right -= inset;
    layout.inner.bottom -= inset;
    layout.heading = layout.inner;
    layout.heading.bottom = layout.inner.top + textHeight;
    layout.state = layout.inner;
    layout.state.top = layout.inner.bottom - textHeight;
    layout.middle = layout.inner;
    layout.middle.top = layout.heading.bottom + layout.gap;
    // In a box too low for both lines the middle shrinks to zero height instead of turning upside
    // down.
    layout.middle.bottom = std::max(layout.middle.top, layout.state.top - layout.gap);
    return layout;
}

std::vector<RECT> LayoutSensorBoxes(const RECT& area, int count, SIZE icon) {
    std::vector<RECT> boxes;
    // At most nine boxes are returned, and none for an empty list or area, so callers must loop
    // over the result and not over their inputs.
    count = std::min(count, kMaxSensorBoxes);
    if (count <= 0 || WelcomeWidth(area) <= 0)
        return boxes;
    // The side is the smallest of the share of the width, the height and the icon plus 4, but at
    // least 1. Four boxes with icons of 20 in an area of 200 by 40 get min(50, 40, 24) = 24, and
    // the row starts at (200 - 96) / 2 = 52.
    const int side = std::max(1, std::min({WelcomeWidth(area) / count, WelcomeHeight(area),
                                           static_cast<int>(std::max(icon.cx, icon.cy)) + 4}));
    const int left = area.left + (WelcomeWidth(area) - side * count) / 2;
    const int top = area.top + (WelcomeHeight(area) - side) / 2;
    for (int k = 0; k < count; ++k)
        boxes.push_back(RECT{left + k * side, top, left + (k + 1) * side, top + side});
    return boxes;
}

std::vector<RECT> LayoutGateBoxes(const RECT& area, bool twoGates, SIZE image) {
    // The 4 extra pixels leave room for a sunken edge of two pixels on each side of the image.
    const int width = std::min<int>(WelcomeWidth(area), image.cx + 4);
    const int height = std::min<int>(WelcomeHeight(area), image.cy + 4);
    if (!twoGates)
        return {CentredIn(area, width, height)};
    // Two boxes and a third of the free width between them: the rest split at the sides.
    const int free = std::max(0, WelcomeWidth(area) - 2 * width);
    // With an area 200 wide and boxes of 36, 128 is free: 42 goes between the boxes and 43 to each
    // side, so they span 43 to 79 and 121 to 157.
    const int between = free / 3;
    const int side = (free - between) / 2;
    const int top = area.top + (WelcomeHeight(area) - height) / 2;
    RECT a{area.left + side, top, area.left + side + width, top + height};
    RECT b{a.right + between, top, a.right + between + width, top + height};
    return {a, b};
}

// --- the common box ------------------------------------------------------------------------

const WelcomeSetup& CctWSetupBox::Setup() const {
    // Without a setup the box draws a default one, so the drawing code needs no null test. The
    // reference is meant for the current draw, as m_setup may be set anew.
    static const WelcomeSetup none;
    return m_setup ? *m_setup : none;
}

int CctWSetupBox::TextHeight() const {
    // At least 1, so that the layouts work even while the text metrics are still zero.
    return std::max<int>(m_draw.m_textMetrics.tmHeight, 1);
}

void CctWSetupBox::DrawLine(const RECT& rect, const CxxTString& text) {
    m_draw.DrawText(rect, text, kWelcomeLine, m_draw.m_partState, m_draw.m_disabled);
}

// --- Interface ---------------------------------------------------------------------------------

CctWFace::CctWFace() = default;

CctWFace::~CctWFace() {
    // The list stays null when the box was never attached or the strip did not load.
    if (m_images)
        ImageList_Destroy(m_images);
}

BOOL CctWFace::SubclassDlgItem(UINT id, CWnd* parent) {
    // Loads before the control is taken over, so the images are there for its first drawing. The
    // test keeps a second call from replacing a list that would then never be freed.
    if (!m_images)
        LoadImageListFromBitmap(m_images, m_strip, IDB_WELCOME_FACE_STATE, 2, kFaceStateMask, 0);
    return CctWSetupBox::SubclassDlgItem(id, parent);
}

void CctWFace::DrawContent() {
    const WelcomeSetup& setup = Setup();
    RECT client;
    GetClientRect(&client);
    const WelcomeBoxLayout layout = LayoutWelcomeBox(client, TextHeight());
    DrawLine(layout.heading, WelcomeString(IDS_WELCOME_INTERFACE));
    DrawLine(layout.state, WelcomeString(WelcomeFaceStateText(setup.interfaceStatus)));
    m_stateIcon = WelcomeFaceStateIcon(setup.interfaceStatus);
    const SIZE icon = ImageSizeOf(m_images);
    RECT iconRect{layout.state.right - icon.cx, layout.state.bottom - icon.cy, layout.state.right,
                  layout.state.bottom};
    // Drawn after the state line, so the icon lies on top of it in the lower right corner.
    m_draw.DrawImage(iconRect, m_images, m_stateIcon);

    RECT nameRect = layout.middle;
    CaaMedia* picture = setup.interfacePicture.get();
    if (picture && m_draw.m_dc) {
        RECT pictureRect = layout.middle;
        // A picture takes the left half of the middle and the name the right half; without one the
        // name has the whole width and is centred.
        const int centre = (layout.middle.left + layout.middle.right) / 2;
        pictureRect.right = centre;
        nameRect.left = centre;
        int width = WelcomeWidth(pictureRect);
        int height = WelcomeHeight(pictureRect);
        if (CaaPic* pic = picture->GetPicture()) {
            const double dpi = m_draw.m_dc->GetDeviceCaps(LOGPIXELSX);
            // Width and height are each limited by the picture's size at the device's resolution,
            // so a small picture is centred in its half and not enlarged.
            width = std::min(width, pic->GetScaledWidth(dpi));
            height = std::min(height, pic->GetScaledHeight(dpi));
        }
        picture->Draw(m_draw.m_dc, CentredIn(pictureRect, width, height), false);
    }
    const UINT format = DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX | (picture ? DT_LEFT : DT_CENTER);
    m_draw.DrawText(nameRect, setup.interfaceName, format, m_draw.m_partState, m_draw.m_disabled);
}

// --- Sensors -----------------------------------------------------------------------------------

bool CctWSensors::Selecting() const {
    const WelcomeSetup& setup = Setup();
    // A document must be open and idle as well; otherwise the box falls back to showing the
    // identified sensors.
    return m_selectionMode && setup.documentOpen && setup.documentIdle;
}

// The choice is renewed at each draw, since the document can open, close or become busy between
// two draws.
void CctWSensors::Draw() {
    // Only a box that takes clicks looks like a button; otherwise it is a sunken panel.
    m_drawFrame = Selecting();
    CctWSetupBox::Draw();
}

void CctWSensors::DrawContent() {
    const WelcomeSetup& setup = Setup();
    RECT client;
    GetClientRect(&client);
    const bool selecting = Selecting();
    if (!selecting)
        m_draw.DrawEdgeRect(client, EDGE_SUNKEN, BF_RECT);
    const WelcomeBoxLayout layout = LayoutWelcomeBox(client, TextHeight());
    DrawLine(layout.heading, WelcomeString(IDS_WELCOME_SENSORS));
    UINT state;
    if (selecting)
        state =
            WelcomeAnySensor(setup.documentInputs) ? IDS_WELCOME_SELECTED : IDS_WELCOME_NO_SENSOR_SELECTED;
    else
        state = WelcomeAnySensor(setup.identified) ? IDS_WELCOME_IDENTIFIED : IDS_WELCOME_NONE_IDENTIFIED;
    DrawLine(layout.state, WelcomeString(state));

    // Follows the same switch as the state line above, so the boxes and the text describe the same
    // list.
    const std::vector<WelcomeSensorBox>& inputs = selecting ? setup.documentInputs : setup.identified;
    // The icons are loaded before their size is asked for, because the layout depends on it.
    LoadSensorIcons();
    const std::vector<RECT> boxes =
        LayoutSensorBoxes(layout.middle, static_cast<int>(inputs.size()), GetSensorIconSize());
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        RECT box = boxes[k];
        // The edge is taken off the rectangle, so the fill and the icon below stay inside it. An
        // input without a sensor keeps just this empty frame.
        m_draw.DrawEdgeAdjust(&box, EDGE_SUNKEN, BF_RECT);
        const WelcomeSensorBox& input = inputs[k];
        if (!input.hasSensor || !m_draw.m_dc)
            continue;
        if (input.coloured) {
            CBrush fill(input.colour);
            m_draw.m_dc->FillRect(&box, &fill);
            DrawSensorIcon(m_draw.m_dc, box, input.icon);
        } else {
            DrawSensorIconEx(m_draw.m_dc, box, input.icon);
        }
    }
}

// --- Timespan ----------------------------------------------------------------------------------

void CctWTimespan::DrawContent() {
    const WelcomeSetup& setup = Setup();
    RECT client;
    GetClientRect(&client);
    const WelcomeBoxLayout layout = LayoutWelcomeBox(client, TextHeight());
    DrawLine(layout.heading, WelcomeString(IDS_WELCOME_TIMESPAN));
    RECT area = layout.middle;
    // This box has no state line, so the area runs on to the bottom of the inner rectangle.
    area.bottom = layout.inner.bottom;
    const SIZE text = setup.timespan.empty() ? SIZE{0, TextHeight()} : m_draw.GetTextExtent(setup.timespan);
    // Leaves four gaps on each side of the text and one above and below: with a gap of 4, a text
    // of 60 by 16 gets a box of 92 by 24. An empty timespan still gets a box one line high.
    const int width = std::min<int>(WelcomeWidth(area), text.cx + 8 * layout.gap);
    const int height = std::min<int>(WelcomeHeight(area), text.cy + 2 * layout.gap);
    RECT box = CentredIn(area, width, height);
    m_draw.DrawEdgeRect(box, EDGE_SUNKEN, BF_RECT);
    DrawLine(box, setup.timespan);
}

// --- light gates -------------------------------------------------------------------------------

CctWTiming::CctWTiming() = default;

CctWTiming::~CctWTiming() {
    if (m_images)
        ImageList_Destroy(m_images);
}

BOOL CctWTiming::SubclassDlgItem(UINT id, CWnd* parent) {
    // The strip holds six images, three for each gate, in the order that WelcomeGateImage numbers
    // them.
    if (!m_images)
        LoadImageListFromBitmap(m_images, m_strip, IDB_WELCOME_GATES, 6, kGatesMask, 0);
    return CctWSetupBox::SubclassDlgItem(id, parent);
}

void CctWTiming::Draw() {
    // Set before the common drawing, because this box is a sunken panel that draws its own edge in
    // DrawContent.
    m_drawFrame = false;
    CctWSetupBox::Draw();
}

void CctWTiming::DrawContent() {
    const WelcomeSetup& setup = Setup();
    RECT client;
    GetClientRect(&client);
    m_draw.DrawEdgeRect(client, EDGE_SUNKEN, BF_RECT);
    const WelcomeBoxLayout layout = LayoutWelcomeBox(client, TextHeight());
    DrawLine(layout.heading, WelcomeString(IDS_WELCOME_GATES));
    DrawLine(layout.state, WelcomeString(WelcomeGatesText(setup)));
    const bool two = WelcomeNeedsTwoGates(setup.arrangement);
    const SIZE image = ImageSizeOf(m_images);
    const std::vector<RECT> boxes = LayoutGateBoxes(layout.middle, two, image);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        RECT box = boxes[k];
        m_draw.DrawEdgeAdjust(&box, EDGE_SUNKEN, BF_RECT);
        // LayoutGateBoxes returns gate A first, so the second box, when there is one, is gate B.
        const bool gateB = k == 1;
        const int index = WelcomeGateImage(setup.interfaceStatus, gateB ? setup.gateB : setup.gateA, gateB);
        m_draw.DrawImage(CentredIn(box, image.cx, image.cy), m_images, index);
    }
}
