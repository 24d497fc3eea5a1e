// The dialogs that work on a document's channels: the Graph settings (its rules on the
// working copy, OK and Cancel), set range, sort and duplicate. The document is the engine's
// own, with the recording double for its services and dialogs.
#include "app/dialogs/CdgDuplicate.h"
#include "app/dialogs/CdgGraph.h"
#include "app/dialogs/CdgRange.h"
#include "app/dialogs/CdgSort.h"

#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/DocumentFixture.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "platform/system/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds a small document and runs the four channel dialogs against it in two ways. Some tests
// load a dialog object and call its rules directly with no window shown, while others call Run
// under a ModalScript, whose Act and Press steps stand for the user and must be set up before Run.
// Results are read from the working copy in the first case, and from the request and the
// document's channels in the second. This fixture serves the graph settings: Alpha sits on the
// first left axis, Beta on the first right one and Time on X, and the worked numbers below rest on
// their ranges.
class GraphDialog : public DialogDocument {
protected:
    GraphDialog() {
        // The item channel comes from the document itself, not from AddChannel, and may be null;
        // the test that uses it checks first.
        item = sys().GetItemChannel();
        time = AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10);
        a = AddChannel(CjeSOBKind::AnalogChannel, u"Alpha", u"V", -10, 30);
        b = AddChannel(CjeSOBKind::AnalogChannel, u"Beta", u"A", 0, 8);
        params.left[0] = a;
        params.right[0] = b;
        params.x[0] = time;
        // The request holds pointers, so a test may change params after this and the next Load or
        // Run sees the change.
        request = GraphSettingsRequest{&params, &sys()};
    }
    // A failed ASSERT leaves this helper only, not the test that called it.
    void Load() { ASSERT_TRUE(dialog.Load(request)); }

    CjeChannel* item = nullptr;
    CjeChannel* time = nullptr;
    CjeChannel* a = nullptr;
    CjeChannel* b = nullptr;
    CjeGraphParam params;
    GraphSettingsRequest request;
    CdgGraph dialog;
};

} // namespace

// A layout other than 0 turns stored format 2 into 0 and 4 into 1. Formats 1 and 3 come through
// unchanged, and layout 0 leaves even format 2 as it is.
TEST_F(GraphDialog, MorePanesTakeAwayTheRightAxis) {
    const struct {
        int format, layout, expected;
    } cases[] = {{2, 1, 0}, {4, 2, 1}, {4, 3, 1}, {2, 0, 2}, {3, 1, 3}, {1, 2, 1}};
    for (const auto& c : cases) {
        // The format is set in params before Load because the layout rule works on what the dialog
        // loaded, not on params afterwards.
        params.format = ChartFormatOfStored(c.format);
        Load();
        dialog.SetPaneLayout(c.layout);
        EXPECT_EQ(StoredChartFormat(dialog.Params().format), c.expected) << c.format << " " << c.layout;
    }
}

// Alpha runs from -10 to 30, so its zero lies 10/40, a quarter, of the way up. Beta keeps its span
// of 8 and is shifted until its zero lies there too: a quarter of 8 is 2 below zero, which leaves
// 6 above, hence -2 to 6.
TEST_F(GraphDialog, CopyOriginPutsZeroWhereTheFirstLeftAxisHasIt) {
    Load();
    ASSERT_TRUE(dialog.Choose(3, b));
    dialog.CopyOrigin();
    EXPECT_DOUBLE_EQ(dialog.Current()->limits.min, -2);
    EXPECT_DOUBLE_EQ(dialog.Current()->limits.max, 6);

    // A first axis without a span has no zero to copy: nothing changes (no division by it).
    dialog.ItemOf(a)->limits.Set(5, 5);
    // The first CopyOrigin left Beta at -2 to 6. Going back to 0 to 8 lets the checks below tell
    // "unchanged" from "copied again".
    dialog.Current()->limits.Set(0, 8);
    dialog.CopyOrigin();
    EXPECT_EQ(dialog.Current()->limits.min, 0);
    EXPECT_EQ(dialog.Current()->limits.max, 8);
}

// Where the range is symmetric, stepping the upper limit also sets the lower one to its exact
// negative. This holds for a value channel in stored formats 1, 3 and 4, but not in 0 and 2, and
// not for the X channel even in format 1.
TEST_F(GraphDialog, TheUpperSpinKeepsTheRangeSymmetricOnlyWhereItShould) {
    const struct {
        int format;
        int target; // the current item: 0 a value channel, 2 the X channel, 3 the item channel
        bool symmetric;
    } cases[] = {{1, 0, true}, {3, 0, true}, {4, 0, true}, {0, 0, false}, {2, 0, false}, {1, 2, false}};
    for (const auto& c : cases) {
        params.format = ChartFormatOfStored(c.format);
        Load();
        // Target 0 picks Beta and the other value in the table picks Time; the item channel has
        // its own block after the loop.
        CjeChannel* current = c.target == 0 ? b : time;
        ASSERT_TRUE(dialog.Choose(3, current));
        dialog.StepUpper(1);
        const CjeMinMaxReal l = dialog.Current()->limits;
        // Beta's upper limit starts at 8, so a larger value shows that the step took effect before
        // the symmetry is judged.
        EXPECT_GT(l.max, 8) << c.format;
        // The comparison is exact, with no tolerance: a symmetric range must hold the same number
        // with its sign turned.
        EXPECT_EQ(l.min == -l.max, c.symmetric) << c.format << " " << c.target;
    }
    if (item) {
        params.format = ChartFormat::OneAxisFromZero;
        Load();
        ASSERT_TRUE(dialog.Choose(3, item));
        dialog.StepUpper(1);
        EXPECT_NE(dialog.Current()->limits.min, -dialog.Current()->limits.max) << "not for the item channel";
    }
}

// Choose answers false both for a channel that is not among the document's and for null. It must
// then leave the axis assignment and the current item as they were, so Alpha is still both.
TEST_F(GraphDialog, AChannelWithoutAWorkingCopyChangesNothing) {
    Load();
    const auto stranger = Stranger();
    EXPECT_FALSE(dialog.Choose(0, stranger.get()));
    EXPECT_FALSE(dialog.Choose(0, nullptr));
    EXPECT_EQ(dialog.Params().left[0], a);
    EXPECT_EQ(dialog.CurrentChannel(), a);
}

// Cancel runs first because OK really renames the channel and changes its range; in the other
// order the Cancel round would no longer find "Alpha", "V" and 30.
TEST_F(GraphDialog, CancelLeavesTheChannelsAndOkWritesThem) {
    for (const bool ok : {false, true}) {
        bool loaded = false;
        ModalScript script({
            Act([&](CDialog& d) {
                loaded = true;
                // Sixty letters are more than is kept: after OK the title is cut to kTitleLength
                // characters.
                SetText(d, IDC_GRAPH_TITLE, std::u16string(60, u'T').c_str());
                SetText(d, IDC_GRAPH_NAME, u"Renamed");
                SetText(d, IDC_GRAPH_UNITS, u"mV");
                // Only the upper limit is typed. With Alpha's lower limit of -10 the pair is
                // already in order, so 100 arrives as the maximum.
                SetText(d, IDC_GRAPH_UPPER, u"100");
            }),
            Press(ok ? IDOK : IDCANCEL),
        });
        // Both fields are set afresh in each round, since a run that ends with OK writes to
        // params.
        params.title = u"before";
        params.activePane = 2; // outside a one-pane layout
        EXPECT_EQ(CdgGraph::Run(request), ok);
        // Shows that the script reached the open dialog; without it the Cancel round could pass
        // with nothing typed at all.
        EXPECT_TRUE(loaded);
        EXPECT_EQ(a->GetName(), ok ? u"Renamed" : u"Alpha");
        EXPECT_EQ(a->GetUnits(), ok ? u"mV" : u"V");
        EXPECT_EQ(a->GetScale().GetNormalRange().max, ok ? 100 : 30);
        EXPECT_EQ(params.title,
                  ok ? std::u16string(CdgGraph::kTitleLength, u'T') : std::u16string(u"before"));
        // OK brings a pane outside the layout back to 0, while Cancel leaves even this
        // out-of-range 2 alone.
        EXPECT_EQ(params.activePane, ok ? 0 : 2);
    }
}

TEST_F(GraphDialog, OkRefusesALimitThatIsNoNumberAndOrdersLimitsTypedTheWrongWayRound) {
    // Boxes emptied or holding no number: refused aloud, the dialog stays and nothing is kept.
    for (const auto& limits : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"-10", u""}, {u"", u"30"}, {u"  ", u"30"}, {u"-10", u"abc"}}) {
        // Named apart from the pair: a lambda may not capture a structured binding (C++20 as
        // clang 14 reads it).
        const std::u16string& lower = limits.first;
        const std::u16string& upper = limits.second;
        SCOPED_TRACE(Utf16ToUtf8(lower + u" / " + upper));
        // Collects the texts of the message boxes, so the test can check both that one came up and
        // what it said.
        BoxRecorder boxes;
        int shownAfterOk = 0;
        // The step after OK can run only if the dialog is still open, which is how the refusal is
        // counted. Cancel then has to end the run, as a refused OK does not.
        ModalScript script({
            Act([&](CDialog& d) {
                SetText(d, IDC_GRAPH_LOWER, lower.c_str());
                SetText(d, IDC_GRAPH_UPPER, upper.c_str());
            }),
            Press(IDOK),
            Act([&](CDialog&) { ++shownAfterOk; }),
            Press(IDCANCEL),
        });
        EXPECT_FALSE(CdgGraph::Run(request));
        EXPECT_EQ(shownAfterOk, 1) << "the dialog stays open";
        // One box and no more: each pair has a single bad limit, and the refusal is reported once.
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"Please enter a number."});
        EXPECT_EQ(a->GetScale().GetNormalRange().min, -10);
        EXPECT_EQ(a->GetScale().GetNormalRange().max, 30);
    }

    // Lower above Upper: the two are taken in order, however large.
    const struct {
        const char16_t *lower, *upper;
        double min, max;
    } typed[] = {
        {u"20", u"-5", -5, 20}, {u"1e300", u"-1e300", -1e300, 1e300}, {u"-1e300", u"1e300", -1e300, 1e300}};
    for (const auto& t : typed) {
        SCOPED_TRACE(Utf16ToUtf8(t.lower));
        BoxRecorder boxes;
        ModalScript script({
            Act([&](CDialog& d) {
                SetText(d, IDC_GRAPH_LOWER, t.lower);
                SetText(d, IDC_GRAPH_UPPER, t.upper);
            }),
            Press(IDOK),
        });
        EXPECT_TRUE(CdgGraph::Run(request));
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(a->GetScale().GetNormalRange().min, t.min);
        EXPECT_EQ(a->GetScale().GetNormalRange().max, t.max);
        // Puts Alpha's range back for the next case. The second and third cases expect the same
        // result, so without this the third would pass even if OK wrote nothing.
        a->GetScale().SetNormalRange(CjeMinMaxReal(-10, 30));
    }
}

// Alpha is on the left axis already, so putting it on the right as well makes the clash. OK then
// shows one message and keeps the dialog open until Cancel.
TEST_F(GraphDialog, OkRefusesAxesThatClash) {
    params.format = ChartFormat::TwoAxes;
    params.right[0] = a; // left and right the same in a format with a right axis
    BoxRecorder boxes;
    int shownAfterOk = 0;
    ModalScript script({
        Press(IDOK),
        Act([&](CDialog&) { ++shownAfterOk; }),
        Press(IDCANCEL),
    });
    EXPECT_FALSE(CdgGraph::Run(request));
    EXPECT_EQ(shownAfterOk, 1) << "the dialog stays open";
    EXPECT_EQ(boxes.texts.size(), 1u);

    // Format 0 has no right axis: the same channel there is no clash.
    params.format = ChartFormat::OneAxis;
    // Run again with Alpha still on both sides; the format alone has changed, and now OK goes
    // through.
    ModalScript fine({Press(IDOK)});
    EXPECT_TRUE(CdgGraph::Run(request));
}

namespace {

unsigned PictureColour(int index) {
    // COLORREF keeps red in the lowest byte, whereas the pictures are compared as red, green, blue
    // from the top down. For example 0x00112233 has red 0x33, green 0x22 and blue 0x11, and
    // becomes 0x332211.
    const COLORREF c = GetSysColor(index);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// How many pixels inside the edge of the picture are of the colour.
int PixelsOf(const WindowPicture& picture, unsigned colour) {
    int count = 0;
    // Two pixels are left out on each side so that the sunken edge is not counted as text. A
    // picture 20 pixels wide is counted from x = 2 to 17, and one of 4 or less in either direction
    // gives 0.
    for (int y = 2; y < picture.height - 2; ++y)
        for (int x = 2; x < picture.width - 2; ++x)
            count += picture.At(x, y) == colour;
    return count;
}

} // namespace

// Stored format 0 has no right axis and format 2 has one. The test reads the state and text while
// the dialog is open, and takes a picture of the button to judge its colours after the dialog has
// closed.
TEST_F(GraphDialog, TheLabelsShowTheAxisChannelsAndTheRightOneOnlyWithARightAxis) {
    // Without a right axis its button still names the channel, in grey.
    for (const int format : {0, 2}) {
        params.format = ChartFormatOfStored(format);
        bool rightEnabled = false;
        std::u16string left;
        WindowPicture right;
        ModalScript script({
            Act([&](CDialog& d) {
                rightEnabled = IsEnabled(d, IDC_GRAPH_RIGHT_LABEL);
                left = TextOf(d, IDC_GRAPH_NAME);
                // The picture must be taken inside the script, because the button's window is gone
                // once Run returns.
                if (CWnd* button = d.GetDlgItem(IDC_GRAPH_RIGHT_LABEL))
                    right = TakePicture(*button);
            }),
            Press(IDCANCEL),
        });
        CdgGraph::Run(request);
        EXPECT_EQ(rightEnabled, format == 2);
        EXPECT_EQ(left, u"Alpha") << "the current item starts on the first left channel";
        // The two size checks make sure that PixelsOf has an inner area to count; without one, a
        // check for the absence of a colour would pass on nothing.
        ASSERT_GT(right.width, 4);
        ASSERT_GT(right.height, 4);
        const bool disabled = format != 2;
        // Smoothed letters in black have grey pixels too: grey alone tells a disabled button.
        if (disabled) {
            EXPECT_GT(PixelsOf(right, PictureColour(COLOR_GRAYTEXT)), 0) << format;
        }
        // Works in both directions: an enabled button must show some pixels of the normal text
        // colour, and a disabled one must show none.
        EXPECT_EQ(PixelsOf(right, PictureColour(COLOR_BTNTEXT)) > 0, !disabled) << format;
        // The sunken edge: dark along the top and left, light along the bottom and right.
        for (int k = 1; k < right.width - 1; ++k) {
            EXPECT_EQ(right.At(k, 0), PictureColour(COLOR_BTNSHADOW)) << format << " top " << k;
            EXPECT_EQ(right.At(k, right.height - 1), PictureColour(COLOR_BTNHIGHLIGHT))
                << format << " bottom " << k;
        }
        for (int k = 1; k < right.height - 1; ++k) {
            EXPECT_EQ(right.At(0, k), PictureColour(COLOR_BTNSHADOW)) << format << " left " << k;
            EXPECT_EQ(right.At(right.width - 1, k), PictureColour(COLOR_BTNHIGHLIGHT))
                << format << " right " << k;
        }
    }
}

// --- set range ---------------------------------------------------------------------------------

namespace {

// Sets up a range request over two channels, with "Average" as the range and "Source" as what it
// is taken from. The range now starts at item 5, may start no lower than item 2, and ends at item
// 9; the tests below count from these three numbers.
class RangeDialog : public DialogDocument {
protected:
    // The parts are handed on to the base constructor, so a derived fixture that needs a real part
    // has to pass it in here.
    explicit RangeDialog(CjeDocPartCreators parts = CjeDocPartCreators::StandIns())
        : DialogDocument(std::move(parts)) {
        source = AddChannel(CjeSOBKind::AnalogChannel, u"Source", u"V", 0, 1);
        average = AddChannel(CjeSOBKind::RangeMean, u"Average", u"V", 0, 1);
        request.channels = &sys().GetChannels();
        request.range = average;
        request.source = source;
        request.lowestItem = 2;
        request.lastItem = 9;
        request.fromItem = 5;
    }
    CjeChannel* source = nullptr;
    CjeChannel* average = nullptr;
    RangeRequest request;
};

// The document with the Table part the program makes, whose marks the dialog sets.
class RangeOverTheTable : public RangeDialog {
protected:
    RangeOverTheTable() : RangeDialog(TableParts()) {}
    // Static because it is called to make the argument of the base constructor, when the object
    // itself does not exist yet.
    static CjeDocPartCreators TableParts() {
        CjeDocPartCreators parts = CjeDocPartCreators::StandIns();
        parts.table = [] { return std::make_unique<CjeTable>(); };
        return parts;
    }
    // Gives null if the document holds some other table than CjeTable, which the test rules out
    // before it reads the marks.
    CjeTable* table() { return dynamic_cast<CjeTable*>(&doc.GetTable()); }
};

} // namespace

TEST_F(RangeOverTheTable, TheTableMarksTheRangeOnlyWhileTheDialogIsOpen) {
    ASSERT_NE(table(), nullptr);
    using Marks = std::vector<std::pair<CjeChannel*, std::int32_t>>;
    // The range's own cell is marked at the last item, 9, followed by the source's cells from the
    // first item to the last: 5 to 9 on opening, and 7 to 9 once 7 is typed. The order counts, as
    // whole vectors are compared.
    const Marks opened = {{average, 9}, {source, 5}, {source, 6}, {source, 7}, {source, 8}, {source, 9}};
    const Marks retyped = {{average, 9}, {source, 7}, {source, 8}, {source, 9}};
    // However the dialog ends, the marks go with it.
    for (const int end : {IDOK, IDCANCEL, IDC_RANGE_REMOVE}) {
        RangeRequest edited = request;
        // Makes the Remove button available, which the third way of ending the dialog needs.
        edited.remove = 1;
        Marks whenOpened, afterTyping;
        ModalScript script({
            Act([&](CDialog& d) {
                whenOpened = table()->m_markedCells;
                SetText(d, IDC_RANGE_FROM, u"7");
                // Read straight after the typing and before any button, so the marks must follow
                // the edit box itself and not wait for OK.
                afterTyping = table()->m_markedCells;
            }),
            Press(end),
        });
        // Remove counts as accepted, just like OK; Cancel alone makes Run return false.
        EXPECT_EQ(CdgRange::Run(edited), end != IDCANCEL) << end;
        EXPECT_EQ(whenOpened, opened) << end;
        EXPECT_EQ(afterTyping, retyped) << end;
        EXPECT_TRUE(table()->m_markedCells.empty()) << end;
    }
}

// With limits of 2 and 9, typing 40 gives 9 and -3 gives 2, both without a message. Refused text
// brings up a box and leaves the request at 5.
TEST_F(RangeDialog, TypedItemsAreBroughtIntoTheRange) {
    const struct {
        const char16_t* typed;
        bool accepted;
        std::int32_t from;
    } cases[] = {
        // A whole number out of the range is brought into it; no whole number (an empty box
        // too) is refused.
        {u"7", true, 7},    {u"40", true, 9},   {u"-3", true, 2},     {u"", false, 5},
        {u"abc", false, 5}, {u"2.5", false, 5}, {u"1e400", false, 5},
    };
    for (const auto& c : cases) {
        BoxRecorder boxes;
        RangeRequest edited = request;
        ModalScript script({
            Act([&](CDialog& d) {
                SetText(d, IDC_RANGE_FROM, c.typed);
                // OK is clicked within the same step as the typing. The Cancel that follows is
                // there for the refused cases, where the dialog is still open.
                ClickButton(d, IDOK);
            }),
            Press(IDCANCEL),
        });
        EXPECT_EQ(CdgRange::Run(edited), c.accepted) << Utf16ToUtf8(c.typed);
        EXPECT_EQ(edited.fromItem, c.from) << Utf16ToUtf8(c.typed);
        EXPECT_EQ(boxes.texts.empty(), c.accepted) << Utf16ToUtf8(c.typed);
    }
}

// From 5, four steps up reach 9 and the other six change nothing; then seven steps down reach 2
// and the remaining thirteen change nothing. The steps beyond an end are not saved up, or the way
// back would start late.
TEST_F(RangeDialog, TheSpinStopsAtBothEnds) {
    CdgRange dialog;
    dialog.Load(request);
    for (int k = 0; k < 10; ++k)
        dialog.Step(1);
    EXPECT_EQ(dialog.Working().fromItem, 9);
    for (int k = 0; k < 20; ++k)
        dialog.Step(-1);
    EXPECT_EQ(dialog.Working().fromItem, 2);
}

TEST_F(RangeDialog, RemoveIsOfferedOnlyForARangeAndTheLabelNamesTheKind) {
    for (const std::uint8_t offered : {0, 1}) {
        RangeRequest edited = request;
        edited.remove = offered;
        // Starts as the opposite of what is expected, so the check fails if the script never
        // looked at the button.
        bool removeEnabled = !offered;
        std::u16string label;
        ModalScript script({
            Act([&](CDialog& d) {
                removeEnabled = IsEnabled(d, IDC_RANGE_REMOVE);
                label = TextOf(d, IDC_RANGE_KIND);
            }),
            Press(offered ? IDC_RANGE_REMOVE : IDOK),
        });
        EXPECT_TRUE(CdgRange::Run(edited));
        EXPECT_EQ(removeEnabled, offered != 0);
        // On the way in, remove says whether the button is offered; on the way out, whether it was
        // pressed. Here the two agree because the button is pressed exactly when it is offered.
        EXPECT_EQ(edited.remove, offered);
        EXPECT_EQ(label, u"Average of:");
    }
    // The label follows the kind of the range channel and not its name: a RangeTotal gives "Total
    // of:", where the RangeMean above gave "Average of:".
    CjeChannel* total = AddChannel(CjeSOBKind::RangeTotal, u"Total", u"V", 0, 1);
    RangeRequest edited = request;
    edited.range = total;
    std::u16string label;
    ModalScript script({Act([&](CDialog& d) { label = TextOf(d, IDC_RANGE_KIND); }), Press(IDCANCEL)});
    EXPECT_FALSE(CdgRange::Run(edited));
    EXPECT_EQ(label, u"Total of:");
    EXPECT_EQ(edited.fromItem, request.fromItem);
}

// --- sort and duplicate ------------------------------------------------------------------------

TEST_F(DialogDocument, SortStartsOnTheProposedColumnOrTheFirst) {
    CjeChannel* a = AddChannel(CjeSOBKind::AnalogChannel, u"Alpha", u"V", 0, 1);
    CjeChannel* b = AddChannel(CjeSOBKind::AnalogChannel, u"Beta", u"V", 0, 1);
    CjeTableColumns columns;
    // The columns are built from the document's channels, so this has to come after both channels
    // are added; the stranger is not among them.
    columns.Rebuild(sys().GetChannels());
    const auto stranger = Stranger();
    CdgSort first;
    // Loaded without a proposal, merely to ask which channel stands first in the list. The test
    // does not assume that it is Alpha, as the document may have channels of its own.
    first.Load(SortRequest{&columns, nullptr, 1});
    const struct {
        CjeChannel* proposed;
        bool listed;
    } cases[] = {{b, true}, {nullptr, true}, {stranger.get(), false}};
    for (const auto& c : cases) {
        SortRequest request{&columns, c.proposed, 1};
        int selected = -2;
        std::vector<std::u16string> offered;
        ModalScript script({
            Act([&](CDialog& d) {
                // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected. That is what
                // a proposed channel missing from the columns leads to.
                selected = static_cast<int>(d.SendDlgItemMessage(IDC_SORT_COLUMN, CB_GETCURSEL));
                offered = ComboEntries(d, IDC_SORT_COLUMN);
                ClickButton(d, IDC_SORT_DESCENDING);
            }),
            Press(IDOK),
        });
        ASSERT_TRUE(CdgSort::Run(request));
        EXPECT_EQ(selected >= 0, c.listed);
        EXPECT_NE(std::find(offered.begin(), offered.end(), u"Alpha"), offered.end());
        // A proposed channel comes back as it was, even the stranger that the list could not
        // select. With none proposed, the first entry is taken.
        EXPECT_EQ(request.column, c.proposed ? c.proposed : first.ChannelAt(0));
        EXPECT_EQ(request.ascending, 0);
    }
    (void)a;
}

// Either a proposed channel or a selected one is enough, but there must be a selection list even
// when a channel is proposed. An empty list and a list holding just a group both fail without a
// proposal.
TEST_F(DialogDocument, DuplicateIsOfferedOnlyForAChannel) {
    CjeChannel* a = AddChannel(CjeSOBKind::AnalogChannel, u"Alpha", u"V", 0, 1);
    CjeSOBList selection;
    EXPECT_FALSE(CdgDuplicate::CanRun(DuplicateRequest{&selection, nullptr}));
    EXPECT_FALSE(CdgDuplicate::CanRun(DuplicateRequest{nullptr, a}));
    CjeSOBList notChannels;
    notChannels.Append(AddObject(CjeSOBKind::Group));
    EXPECT_FALSE(CdgDuplicate::CanRun(DuplicateRequest{&notChannels, nullptr}));
    EXPECT_TRUE(CdgDuplicate::CanRun(DuplicateRequest{&notChannels, a})) << "a channel proposed";
    selection.Append(a);
    // Nothing is proposed here, so the channel found in the request after OK can only have come
    // from the selection.
    DuplicateRequest request{&selection, nullptr};
    ASSERT_TRUE(CdgDuplicate::CanRun(request));
    ModalScript script({Press(IDOK)});
    ASSERT_TRUE(CdgDuplicate::Run(request));
    EXPECT_EQ(request.channel, a);
}
