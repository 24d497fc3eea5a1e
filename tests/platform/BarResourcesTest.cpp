// Bar resources read back from the compiled script: a tool bar's buttons, separators and
// image size, and the dialog-bar templates of the scope panels and the model-run bar with
// every control the panels bind.
#include "platform/qt/WindowTestSupport.h"

#include "platform/base/WinCtrls.h"
#include "platform/docview/CControlBar.h"
#include "platform/docview/CDialogBar.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/system/Resources.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Separators stay in the list as 0, so comparing the result checks their places as well as the
// order of the buttons.
std::vector<UINT> ButtonIds(const CToolBar& bar) {
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

// Owns the parent frame for the bars. The destructor also runs when an ASSERT returns early, so
// the frame's window does not outlive its test.
struct FrameHost {
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    FrameHost() { EXPECT_TRUE(frame.Create(nullptr, u"Host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700))); }
    ~FrameHost() { frame.DestroyWindow(); }
    CFrameWnd frame;
};

} // namespace

TEST(BarResources, ToolBarTakesButtonsSeparatorsAndSizesFromItsResource) {
    // Zeros stand for separators, and the 5 in the table below counts them along with the three
    // buttons.
    static const WORD items[] = {101, 0, 102, 0, 103};
    static const ResToolBar bars[] = {{7, 20, 18, items, 5}};
    ResourceModule module;
    module.name = "bars";
    module.toolbars = bars;
    module.toolbarCount = 1;
    // LoadToolBar is given only a number, so the module has to be in force before the call; the
    // scope lasts until the test ends.
    ResourceModuleScope scope(&module);

    FrameHost host;
    CToolBar tool;
    ASSERT_TRUE(tool.Create(&host.frame));
    ASSERT_TRUE(tool.LoadToolBar(7));
    EXPECT_EQ(ButtonIds(tool), (std::vector<UINT>{101, 0, 102, 0, 103}));
    EXPECT_EQ(tool.GetButtonStyle(1), TBBS_SEPARATOR);
    EXPECT_EQ(tool.GetButtonStyle(3), TBBS_SEPARATOR);
    UINT id = 0, style = 0;
    int image = -1;
    // Index 4 is button 103. Buttons 101, 102 and 103 take images 0, 1 and 2, while the separators
    // between them use up positions but no images.
    tool.GetButtonInfo(4, id, style, image);
    EXPECT_EQ(image, 2) << "separators take no image";
    EXPECT_EQ(tool.GetButtonSize(), CSize(27, 25)) << "the image size plus 7 each way";

    // A missing resource leaves the buttons as they were.
    EXPECT_FALSE(tool.LoadToolBar(8));
    EXPECT_EQ(tool.GetCount(), 5);
    tool.DestroyWindow();
}

TEST(BarResources, ModelBarsLoadTheirButtonsInOrder) {
    FrameHost host;
    // Neither list holds a 0, so a separator turning up in one of these bars would fail the
    // comparison too.
    const struct {
        UINT resource;
        std::vector<UINT> buttons;
    } cases[] = {
        {IDR_MODEL_CREATE_BAR, {33562, 33564, 33607, 35004, 35003, 33563}},
        {IDR_MODEL_TOOL_BAR, {35005, 35131}},
    };
    for (const auto& c : cases) {
        CToolBar tool;
        // A new bar is made for each resource and destroyed at the end of the round, so no buttons
        // carry over from the case before.
        ASSERT_TRUE(tool.Create(&host.frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR));
        ASSERT_TRUE(tool.LoadToolBar(c.resource)) << c.resource;
        EXPECT_EQ(ButtonIds(tool), c.buttons) << c.resource;
        EXPECT_EQ(tool.GetButtonSize(), CSize(31, 31)) << "24 by 24 images";
        tool.DestroyWindow();
    }
}

namespace {

// One expected row of a template. The id finds the control, the class is compared without regard
// to case, and `visible` is the control's own WS_VISIBLE style.
struct Control {
    UINT id;
    const char16_t* text; // null: any text (a control the panel fills itself)
    const char16_t* className;
    bool visible;
};

// A label given with IDC_STATIC is found by its text.
CWnd* FindLabel(CWnd& bar, const std::u16string& text) {
    // Walks the direct children only and returns the first whose whole text matches; the
    // comparison is case-sensitive.
    for (CWnd* w = bar.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
        if (w->GetWindowText() == text)
            return w;
    return nullptr;
}

// Checks a template twice: first the resource data, for size and for controls reaching past the
// edges, then a real dialog bar made from it. An ASSERT here leaves only this function, not the
// calling test.
void CheckTemplate(UINT templateId, CSize units, const std::vector<Control>& controls,
                   const std::vector<std::u16string>& labels) {
    const ResDialog* res = FindDialogResource(nullptr, templateId);
    ASSERT_NE(res, nullptr) << templateId;
    // Both sizes are in the template's dialog units, not in pixels.
    EXPECT_EQ(CSize(res->cx, res->cy), units) << templateId;
    for (std::size_t i = 0; i < res->count; ++i) {
        const ResDialogItem& item = res->items[i];
        EXPECT_LE(item.x + item.cx, res->cx) << templateId << " control " << item.id << " leaves the bar";
        // A combo box's height is that of its open list.
        const bool combo = QString::fromStdU16String(item.className).toUpper() == "COMBOBOX";
        // For a combo box 12 units stand in for the closed height. In a bar 322 units high, one at
        // y 300 with a list height of 80 passes as 312, where its full height would give 380.
        EXPECT_LE(item.y + (combo ? 12 : item.cy), res->cy)
            << templateId << " control " << item.id << " leaves the bar";
    }

    FrameHost host;
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(&host.frame, templateId, CBRS_ALIGN_TOP, templateId)) << templateId;
    for (const Control& c : controls) {
        // The ASSERT below stops at the first control not found, since the checks after it use the
        // pointer.
        CWnd* w = bar.GetDlgItem(static_cast<int>(c.id));
        ASSERT_NE(w, nullptr) << templateId << " lacks control " << c.id;
        // A null text skips only this comparison; the control must still exist with the right
        // class and visibility.
        if (c.text) {
            EXPECT_EQ(w->GetWindowText(), std::u16string(c.text)) << c.id;
        }
        EXPECT_EQ(QString::fromStdU16String(w->GetClassName()).toUpper(),
                  QString::fromStdU16String(c.className).toUpper())
            << c.id;
        // The style bit is compared because IsWindowVisible also depends on the parents, and the
        // host frame is created without WS_VISIBLE.
        EXPECT_EQ((w->GetStyle() & WS_VISIBLE) != 0, c.visible) << c.id;
        if (c.className == WC_COMBOBOXW) {
            CRect r;
            w->GetWindowRect(&r);
            EXPECT_LT(r.Height(), 40) << c.id << ": a closed drop-down list is one line high";
        }
    }
    // Pictures are written only when the environment variable names a folder. The bar is shown
    // just for this, after the control checks, and the template number in the file name keeps the
    // panels apart.
    if (const char* folder = std::getenv("UPEX_SCREENSHOT_DIR")) {
        bar.ShowWindow(SW_SHOW);
        const QImage shot = winqt::WidgetOf(bar.m_hWnd)->grab().toImage();
        shot.save(QDir(folder).filePath(QString("upex-bar-template-%1.png").arg(templateId)));
    }
    for (const auto& label : labels)
        EXPECT_NE(FindLabel(bar, label), nullptr)
            << templateId << " lacks the label " << QString::fromStdU16String(label).toStdString();
    bar.DestroyWindow();
}

// Short names for the tables below; kAny is the null text that CheckTemplate does not compare.
constexpr const char16_t* kAny = nullptr;
constexpr const char16_t* kButton = WC_BUTTONW;
constexpr const char16_t* kStatic = WC_STATICW;
constexpr const char16_t* kEdit = WC_EDITW;
constexpr const char16_t* kCombo = WC_COMBOBOXW;
constexpr const char16_t* kSpin = UPDOWN_CLASSW;
constexpr const char16_t* kSlider = TRACKBAR_CLASSW;

} // namespace

// Start is visible and Stop hidden, so the table describes the panel as loaded, before any code
// has changed it. Hidden controls are listed too, because they must exist. Control 1602 is a
// hidden static whose text holds seven choices parted by semicolons; it is compared whole, so a
// changed order or spelling fails. "Stored" and "Sensors" are looked up by text.
TEST(BarResources, ScopePanelTemplateHoldsEveryControl) {
    CheckTemplate(IDD_SCOPE_PANEL, CSize(74, 322),
                  {
                      {35374, u"Ready", kStatic, true},
                      {35379, kAny, kStatic, true},
                      {35375, u"Logging", kStatic, true},
                      {35380, kAny, kStatic, true},
                      {35329, u"Start", kButton, true},
                      {35381, u"Stop", kButton, false},
                      {35385, u"99", kStatic, true},
                      {35366, u"Store", kButton, true},
                      {35367, u"Close", kButton, true},
                      {35371, u"Analyse", kButton, false},
                      {35386, kAny, kCombo, true},
                      {35387, kAny, kCombo, true},
                      {35365, u"Identify", kButton, true},
                      {35363, kAny, kEdit, true},
                      {35364, kAny, kSpin, true},
                      {35368, kAny, kButton, true},
                      {35384, u"Duration", kStatic, true},
                      {35340, kAny, kCombo, true},
                      {35383, u"Trigger", kStatic, true},
                      {35372, kAny, kCombo, true},
                      {35373, kAny, kEdit, true},
                      {35376, kAny, kSpin, true},
                      {35377, kAny, kEdit, true},
                      {35378, kAny, kSpin, true},
                      {35382, u"Delay", kStatic, true},
                      {35390, u"Wave generator", kButton, true},
                      {35391, u"Spectrum", kButton, true},
                      {35411, u"XY", kButton, false},
                      {35388, u"None", kStatic, false},
                      {35389, u"midpoint", kStatic, false},
                      {1602,
                       u"None;Auto - Rising;Auto - Falling;Repeat - Rising;Repeat - Falling;Single - Rising;"
                       u"Single - Falling",
                       kStatic, false},
                  },
                  {u"Stored", u"Sensors"});
}

// Most edits here are followed by their spin control, including the hidden pair 35347 and 35354.
// The four wave shapes sit in the hidden static 1603 as one string. The labels have no rows of
// their own and must match exactly, down to units such as "(ms)".
TEST(BarResources, ScopeWavePanelTemplateHoldsEveryControl) {
    CheckTemplate(
        IDD_SCOPE_WAVE_PANEL, CSize(94, 278),
        {
            {35356, kAny, kCombo, true},        {1603, u"sine;square;triangle;sawtooth", kStatic, false},
            {35346, kAny, kEdit, true},         {35352, kAny, kSpin, true},
            {35344, kAny, kEdit, true},         {35349, kAny, kSpin, true},
            {35345, kAny, kEdit, true},         {35350, kAny, kSpin, true},
            {35357, kAny, kEdit, true},         {35358, kAny, kSpin, true},
            {35351, kAny, kEdit, true},         {35355, kAny, kSpin, true},
            {35359, u"Sound", kButton, true},   {35362, kAny, kSlider, true},
            {35360, u"Save...", kButton, true}, {35361, kAny, kCombo, true},
            {1536, u"Wave", kButton, true},     {35347, kAny, kEdit, false},
            {35354, kAny, kSpin, false},
        },
        {u"Wave generator", u"Period (ms)", u"Freq (Hz)", u"Phase (\u00B0)", u"Amplitude", u"Offset",
         u"Resolution", u"Samples"});
}

// The label list is empty because the captions Mode, Increments, Slow and Fast have ids of their
// own and are checked as controls. The texts "Free;Run" are held in a hidden static.
TEST(BarResources, ModelRunBarTemplateHoldsEveryControl) {
    CheckTemplate(IDD_MODEL_RUN_BAR, CSize(350, 21),
                  {
                      {1497, u"Mode", kStatic, true},
                      {1493, kAny, kCombo, true},
                      {1600, u"Free;Run", kStatic, false},
                      {1498, u"Increments", kStatic, true},
                      {1494, kAny, kEdit, true},
                      {1495, kAny, kSpin, true},
                      {1496, u"Slow", kStatic, true},
                      {1257, kAny, kSlider, true},
                      {1499, u"Fast", kStatic, true},
                  },
                  {});
}
