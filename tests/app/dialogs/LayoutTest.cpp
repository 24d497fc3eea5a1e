// The layout of every dialog template of the dialogs' folder, checked as the program builds
// it in the font it really uses: each control inside the client area, no two overlapping
// (a group box holds its controls wholly; the pairs named here lie on top of each other on
// purpose and are never shown together), every label, button, check box and group caption
// with room for its text. A dialog added to the folder adds its template to the table.
#include "tests/app/dialogs/DialogTestSupport.h"

#include "resources/resource.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

const std::vector<std::pair<int, int>> kValueSetterStack = {
    {IDC_VALUE_SLIDER, IDC_VALUE_SPIN},  {IDC_VALUE_SLIDER, IDC_VALUE_BUTTON},
    {IDC_VALUE_SLIDER, IDC_VALUE_CHECK}, {IDC_VALUE_SPIN, IDC_VALUE_BUTTON},
    {IDC_VALUE_SPIN, IDC_VALUE_CHECK},   {IDC_VALUE_BUTTON, IDC_VALUE_CHECK},
};

const LayoutCase kTemplates[] = {
    {IDD_FACE, {{IDC_FACE_IDENTIFY, IDC_FACE_CANCEL_ID}}},
    {IDD_INPUTS, {}},
    {IDD_TIMESPAN, {{IDC_SPAN_ITEMS_LABEL, IDC_SPAN_MAX_ITEMS_LABEL}, {IDC_SPAN_ITEMS, IDC_SPAN_MAX_ITEMS}}},
    {IDD_START_CONDITION, {}},
    {IDD_CONTROL_SWITCH, {}},
    {IDD_CALIBRATION, {}},
    {IDD_GRAPH, {}},
    {IDD_RANGE, {}},
    {IDD_TIME_ORIGIN, {}},
    {IDD_SAVE, {}},
    {IDD_SEARCH, {}},
    {IDD_SORT, {}},
    {IDD_RECALCULATE, {}},
    {IDD_REPLAY, {}},
    {IDD_DELETE, {}},
    {IDD_DUPLICATE, {}},
    {IDD_PRINT, {}},
    {IDD_OPTIONS, {}},
    {IDD_TIMER_PARAM, {{IDC_TPARAM_SEGMENTS_FIXED, IDC_TPARAM_SEGMENTS}}},
    {IDD_TIMER_UNITS, {}},
    {IDD_WELCOME, {}},
    {IDD_WELCOME_COLLECTING, {}},
    {IDD_WELCOME_LOGGING, {}},
    {IDD_WELCOME_SNAPSHOT, {}},
    {IDD_WELCOME_DOWNLOAD, {}},
    {IDD_WELCOME_TIMING, {}},
    {IDD_WELCOME_DEMOS, {}},
    {IDD_WELCOME_MODEL, {}},
    {IDD_WELCOME_SCOPE, {}},
    {IDD_ANALYSE, {}},
    {IDD_CAPTION, {}},
    {IDD_TRIAL, {}},
    {IDD_SMOOTH, {}},
    {IDD_GROUP, {}},
    // The value setter shows one of its four controls, all at the same corner (the child
    // window of the Model view has the same ones).
    {IDD_VALUE_POPUP, kValueSetterStack},
    {IDD_MAP_VAR, {}},
    {IDD_MAP_TIME, {{IDC_MAP_STEP_UNIT, IDC_MAP_STEP_UNIT_TEXT}}},
    {IDD_MAP_ITEM, {}},
    {IDD_MAP_DEFINE, {{IDC_MAP_SENTENCE, IDC_MAP_DISPLAY_FORMULA}}},
    {IDD_MAP_IDENTIFY, {}},
    {IDD_MAP_DESCRIBE, {}},
    {IDD_MAP_TEXT, {}},
    {IDD_CHANNELS, {}},
    {IDD_CONSTANTS, {}},
    {IDD_CONSTANT, {}},
    {IDD_NEW_CHANNEL, {}},
    {IDD_GET_CHANNEL, {}},
    // The rule's text and the tabs stay hidden where the formula and its lead button show.
    {IDD_RULE_CONDITION, {{IDC_MAP_TABS, IDC_RULE_IF}, {IDC_MAP_SENTENCE, IDC_MAP_DISPLAY_FORMULA}}},
    {IDD_RULE_ACTION, {{IDC_MAP_TABS, IDC_RULE_IF}, {IDC_MAP_SENTENCE, IDC_MAP_DISPLAY_FORMULA}}},
    {IDD_RULE_DESCRIBE, {}},
    {IDD_RULE_COVER, {}},
};

std::string Lines(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& f : faults)
        text += "\n  " + f;
    return text;
}

// A template with one fault of each kind the check must find, and one pair stacked on purpose.
constexpr UINT kFaultyTemplate = 61001;
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
const ResDialogItem kFaultyItems[] = {
    {u"STATIC", u"A label far too long for its little box", 0, false, 101, 7, 7, 30, 8, kShown | SS_LEFT, 0,
     0},
    {u"BUTTON", u"Left", 0, false, 102, 7, 20, 50, 14, kShown | BS_PUSHBUTTON, 0, 0},
    {u"BUTTON", u"Right", 0, false, 103, 40, 24, 50, 14, kShown | BS_PUSHBUTTON, 0, 0},
    {u"BUTTON", u"Beyond", 0, false, 104, 150, 7, 50, 14, kShown | BS_PUSHBUTTON, 0, 0},
    {u"BUTTON", u"Group", 0, false, 105, 7, 45, 100, 30, kShown | BS_GROUPBOX, 0, 0},
    {u"BUTTON", u"In", 0, false, 106, 14, 55, 40, 14, kShown | BS_PUSHBUTTON, 0, 0},
    {u"BUTTON", u"One", 0, false, 107, 60, 55, 40, 14, kShown | BS_PUSHBUTTON, 0, 0},
    {u"BUTTON", u"Two", 0, false, 108, 60, 55, 40, 14, WS_CHILD | BS_PUSHBUTTON, 0, 0},
};
const ResDialog kFaultyDialogs[] = {
    {kFaultyTemplate, true, 0, 0, 160, 80, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, u"Faulty", 0, u"", 8,
     400, false, 1, u"MS Shell Dlg", kFaultyItems, std::size(kFaultyItems)},
};
const ResourceModule kFaultyModule = [] {
    ResourceModule m;
    m.name = "layout check fixture";
    m.dialogs = kFaultyDialogs;
    m.dialogCount = std::size(kFaultyDialogs);
    return m;
}();

bool Mentions(const std::vector<std::string>& faults, const std::string& a, const std::string& b = "") {
    for (const std::string& f : faults)
        if (f.find(a) != std::string::npos && (b.empty() || f.find(b) != std::string::npos))
            return true;
    return false;
}

} // namespace

TEST(DialogLayout, EveryTemplateKeepsItsControlsInsideApartAndReadable) {
    for (const LayoutCase& c : kTemplates) {
        SCOPED_TRACE(c.templateId);
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(c.templateId, nullptr));
        const std::vector<std::string> faults = CheckDialogLayout(dialog, c.stacked);
        EXPECT_TRUE(faults.empty()) << "template " << c.templateId << Lines(faults);
        dialog.DestroyWindow();
    }
}

TEST(DialogLayout, TheCheckFindsEachKindOfFault) {
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(&kFaultyModule);
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(kFaultyTemplate, nullptr));
    const std::vector<std::string> faults = CheckDialogLayout(dialog, {{107, 108}});
    dialog.DestroyWindow();
    AfxSetResourceHandle(previous);

    EXPECT_TRUE(Mentions(faults, "101 \"A label far too long", "needs")) << Lines(faults);
    EXPECT_TRUE(Mentions(faults, "102 \"Left\"", "overlaps 103")) << Lines(faults);
    EXPECT_TRUE(Mentions(faults, "104 \"Beyond\"", "outside")) << Lines(faults);
    // The group box holds its button wholly; the stacked pair is named; neither is a fault.
    EXPECT_FALSE(Mentions(faults, "105", "106")) << Lines(faults);
    EXPECT_FALSE(Mentions(faults, "107", "108")) << Lines(faults);
    EXPECT_EQ(faults.size(), 3u) << Lines(faults);
}

// Each template as it is laid out, before any dialog fills it: the first picture a new dialog
// gets, and the one to look at when its layout changes.
TEST(DialogTemplatesGallery, EachTemplateAsLaidOut) {
    for (const LayoutCase& c : kTemplates) {
        SCOPED_TRACE(c.templateId);
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(c.templateId, nullptr));
        dialog.ShowWindow(SW_SHOW);
        const WindowPicture picture = TakePicture(dialog);
        EXPECT_GT(picture.Colours(), 2u);
        SaveGalleryPicture(picture, "template-" + std::to_string(c.templateId));
        dialog.DestroyWindow();
    }
}
