// The lists of channels and constants, one constant, a new column and a formula's output, run
// as a user works them on a document of the engine: what each button does to the document
// and what it tells its views, which buttons a row allows, and the first sizing of the list
// columns.
#include "app/dialogs/CdgChannels.h"
#include "app/dialogs/CdgNewChannel.h"

#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/DocumentFixture.h"

#include "core/CxxArchiveMem.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeConstant.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/language/CjeDescText.h"
#include "engine/language/CjeLanguage.h"
#include "platform/system/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Stands in for the owner of the document and records the hints of its notes in order of arrival.
// Both update calls end in the same list, so a test counts a hint without caring which of the two
// the document used. The save requests are answered with false, so nothing is written.
class ListHints : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote& note) override { UpdateViews(note); }
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    int Count(CjeHint hint) const {
        int n = 0;
        for (CjeHint h : hints)
            n += h == hint;
        return n;
    }
    std::vector<CjeHint> hints;
};

// Picks one column out of the rows. A row too short for it gives an empty text instead of being
// skipped, so that an index into the result is still the row number.
std::vector<std::u16string> Column(const std::vector<std::vector<std::u16string>>& rows, std::size_t column) {
    std::vector<std::u16string> texts;
    for (const auto& row : rows)
        texts.push_back(column < row.size() ? row[column] : std::u16string());
    return texts;
}

// Checks the layout and saves the picture. Both checks are EXPECTs, so the picture is saved even
// when the layout is at fault and can be looked at; only the first fault is printed.
void ShootDialog(CDialog& d, const std::string& name) {
    const std::vector<std::string> faults = CheckDialogLayout(d, {}, LayoutScope::ShownControls);
    EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults[0]);
    const WindowPicture picture = TakePicture(d);
    EXPECT_GT(picture.Colours(), 2u) << name;
    SaveGalleryPicture(picture, name);
}

// The document's own dialog part, whose "new column" the channel list runs.
CjeDocPartCreators ListDialogParts() {
    CjeDocPartCreators parts = CjeDocPartCreators::StandIns();
    parts.dialog = [] { return std::make_unique<CjeDialog>(); };
    return parts;
}

} // namespace

// Each width is what a column wants and each heading the least it takes; the difference is its
// growth. With room to spare, each column gets the spare room divided by `parts`: 250 - 200 = 50,
// and 50 / 5 = 10 more for each. When too wide, the excess is taken from the growth: 190 - 150 =
// 40 over a growth of 0 + 40 + 30 = 70 takes 40 * 40 / 70 = 22 and 30 * 40 / 70 = 17, both cut to
// whole pixels.
TEST(ListColumns, TheFirstFillSharesOutTheRoomOrGivesBackTheExcess) {
    struct Case {
        const char* what;
        std::vector<int> widths;
        std::vector<int> headings;
        int client;
        // The divisor is given apart from the number of columns, so a case may have two columns
        // and still pass 5.
        int parts;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"a fifth of the spare room to each",
         {40, 50, 30, 60, 20},
         {40, 40, 30, 40, 20},
         250,
         5,
         {50, 60, 40, 70, 30}},
        {"a quarter for the constants, integer division",
         {40, 50, 30, 20},
         {40, 40, 30, 20},
         143,
         4,
         {40, 50, 30, 20}},
        {"a quarter of 5 is 1", {40, 50, 30, 20}, {40, 40, 30, 20}, 145, 4, {41, 51, 31, 21}},
        {"no room left, none taken", {40, 60}, {40, 40}, 100, 5, {40, 60}},
        {"too wide: the grown columns give back in proportion",
         {40, 80, 70},
         {40, 40, 40},
         150,
         5,
         {40, 58, 53}},
        // Headings alone are wider than the list: nothing grew, nothing to divide by.
        {"too wide without growth", {60, 60}, {60, 60}, 100, 5, {60, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CdgSpreadColumns(c.widths, c.headings, c.client, c.parts), c.expected) << c.what;
}

// A document with an item channel, a time channel, a sensor channel and two variables, watched by
// a recording owner. The dialogs work on this document directly, so tests check both what a dialog
// shows and what has become of the document.
class ChannelLists : public DialogDocument {
protected:
    ChannelLists() : DialogDocument(ListDialogParts()) {
        RegisterEngineLanguageClasses();
        seams.services.variableTexts = [] { return CjeDescTextV::Make(); };
        // The owner is set before the channels are made, so the hints of the setup land in its
        // list too and have to be cleared at the end.
        doc.SetOwner(&owner);
        item = sys().CreateItemChannel();
        time = AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10);
        sensor = AddChannel(CjeSOBKind::AnalogChannel, u"Voltage", u"V", 0, 5);
        first = AddVariable(u"Distance", u"d");
        second = AddVariable(u"Speed", u"v");
        // From here on a hint or a set modified flag comes from the test itself and not from
        // building the document.
        owner.hints.clear();
        doc.m_modified = false;
    }
    // The members of this class are destroyed before the base class that holds the document.
    // Without this the document would keep a pointer to a dead owner while it is being torn down.
    ~ChannelLists() override { doc.SetOwner(nullptr); }

    // ASSERT cannot be used in a function that returns a value, so a failed creation is reported
    // by EXPECT and the null pointer is passed on to the caller.
    CjeChannelVariable* AddVariable(const char16_t* name, const char16_t* symbol) {
        auto* v = dynamic_cast<CjeChannelVariable*>(sys().CreateSOB(CjeSOBKind::Variable));
        EXPECT_NE(v, nullptr);
        if (v) {
            v->SetName(name);
            v->SetSymbol(symbol);
        }
        return v;
    }
    // The rows of the dialog follow the order of the document's channels, so the index found here
    // is also the row. It returns -1 for a channel not in the list. Only pointers are compared, so
    // it may also be asked about a channel that has been deleted.
    int RowOf(CjeChannel* channel) {
        CjeChannelList& channels = sys().GetChannels();
        for (int k = 0; k < channels.Count(); ++k)
            if (channels.ChannelAt(k) == channel)
                return k;
        return -1;
    }
    CjeConstant* AddConstant(const char16_t* name, const char16_t* value) {
        auto* c = dynamic_cast<CjeConstant*>(sys().CreateSOB(CjeSOBKind::Constant));
        EXPECT_NE(c, nullptr);
        if (c) {
            c->SetName(name);
            // A constant keeps its number and the text it was typed as side by side, so both are
            // set from the same input.
            c->SetConstantValue(ParseNumber(value), value);
        }
        return c;
    }

    ListHints owner;
    // These point to objects the document made and keeps; the fixture does not delete them. A test
    // that removes a channel must not follow its pointer afterwards.
    CjeChannel* item = nullptr;
    CjeChannel* time = nullptr;
    CjeChannel* sensor = nullptr;
    CjeChannelVariable* first = nullptr;
    CjeChannelVariable* second = nullptr;
};

// The script visits each row, and before them the state without a selection, and notes which
// buttons are enabled. The rules are checked after the dialog has closed.
TEST_F(ChannelLists, TheRowsShowEveryChannelAndTheButtonsFollowTheSelection) {
    ASSERT_NE(item, nullptr);
    first->m_decimals = 2;
    struct Seen {
        bool edit, remove, up, down;
    };
    std::vector<std::vector<std::u16string>> rows;
    std::vector<Seen> seen;
    ModalScript script({Act([&](CDialog& d) {
                            auto& list = static_cast<CdgChannels&>(d);
                            rows = list.Rows();
                            // Starting at -1 shifts the notes by one: seen[0] is the state without
                            // a selection and row r is found in seen[r + 1].
                            for (int row = -1; row < static_cast<int>(rows.size()); ++row) {
                                list.Select(row);
                                // Select alone is followed by a transfer to the controls, so that
                                // the buttons are read in the state that belongs to the new row.
                                list.UpdateData(FALSE);
                                seen.push_back({IsEnabled(d, IDC_LIST_EDIT), IsEnabled(d, IDC_LIST_DELETE),
                                                IsEnabled(d, IDC_LIST_UP), IsEnabled(d, IDC_LIST_DOWN)});
                            }
                        }),
                        Press(IDOK)});
    EXPECT_TRUE(CdgChannels::Run(sys()));
    ASSERT_TRUE(script.Finished());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(sys().GetChannels().Count()));
    const int d = RowOf(first);
    EXPECT_EQ(rows[d][1], u"Distance");
    // Column 3 shows the number format, here the two decimal places set above.
    EXPECT_EQ(rows[d][3], u"0.00");
    EXPECT_EQ(rows[d][4], first->GetSpan().originText) << "a variable shows its start value";
    EXPECT_EQ(rows[RowOf(sensor)][4], u"") << "only variables have a start value";
    // Nothing selected: nothing to edit, delete or move.
    EXPECT_FALSE(seen[0].edit || seen[0].remove || seen[0].up || seen[0].down);
    // The sensor channel and the item channel can be edited but not deleted.
    for (CjeChannel* fixed : {item, sensor}) {
        const Seen& s = seen[RowOf(fixed) + 1];
        EXPECT_TRUE(s.edit) << RowOf(fixed);
        EXPECT_FALSE(s.remove) << "the item and sensor channels stay";
    }
    EXPECT_FALSE(seen[RowOf(item) + 1].up || seen[RowOf(item) + 1].down) << "the item channel never moves";
    if (RowOf(item) + 1 < static_cast<int>(rows.size())) {
        // The row below the item channel is RowOf(item) + 1, hence + 2 in the shifted list. Moving
        // it up would put it above the item channel.
        EXPECT_FALSE(seen[RowOf(item) + 2].up) << "nothing moves past the item channel";
    }
    EXPECT_TRUE(seen[d + 1].remove);
    // With N rows there are N + 1 notes, so index N is the last row and not one past the end.
    EXPECT_FALSE(seen[static_cast<int>(rows.size())].down) << "the last row has nowhere to go";
}

TEST_F(ChannelLists, UpAndDownMoveTheChannelTellTheViewsAndKeepItSelected) {
    // Taken before the dialog runs, because the script changes the order. Speed was added right
    // after Distance, so moving it up swaps the two.
    const int before = RowOf(second);
    std::vector<int> selected;
    std::vector<std::u16string> names;
    ModalScript script({Act([&](CDialog& d) {
                            auto& list = static_cast<CdgChannels&>(d);
                            list.Select(before);
                            list.UpdateData(FALSE);
                            ClickButton(d, IDC_LIST_UP);
                            selected.push_back(list.Selected());
                            // Read between the two clicks, while the rows are still swapped; after
                            // the second click the old order is back.
                            names = Column(list.Rows(), 1);
                            ClickButton(d, IDC_LIST_DOWN);
                            selected.push_back(list.Selected());
                        }),
                        Press(IDOK)});
    CdgChannels::Run(sys());
    ASSERT_TRUE(script.Finished());
    // The selection goes along with the channel and not with the row number, so a second click
    // acts on the same channel.
    EXPECT_EQ(selected, (std::vector<int>{before - 1, before}));
    ASSERT_GT(names.size(), static_cast<std::size_t>(before));
    EXPECT_EQ(names[before - 1], u"Speed");
    EXPECT_EQ(names[before], u"Distance");
    EXPECT_EQ(RowOf(second), before) << "down put it back";
    // One hint for each move, even though the second restores the first order.
    EXPECT_EQ(owner.Count(CjeHint::ChannelsChanged), 2);
    EXPECT_TRUE(doc.m_modified);
}

TEST_F(ChannelLists, DeleteRemovesTheVariableAndEditRunsTheChannelEditor) {
    int edits = 0;
    // Takes the place of the real editor. The sensor is an analog channel and yet comes through
    // this same hook; returning false stands for a cancelled edit.
    seams.dialogs.variableEditor = [&](CjeVariableEditRequest& r) {
        ++edits;
        EXPECT_EQ(r.channel, sensor);
        return false;
    };
    ModalScript script({Act([&](CDialog& d) {
                            auto& list = static_cast<CdgChannels&>(d);
                            list.Select(RowOf(sensor));
                            ClickButton(d, IDC_LIST_EDIT);
                            list.Select(RowOf(first));
                            // Delete is disabled on the sensor row just used. The transfer brings
                            // the buttons in line with the variable selected now, before Delete is
                            // clicked.
                            list.UpdateData(FALSE);
                            ClickButton(d, IDC_LIST_DELETE);
                        }),
                        Act([](CDialog& d) { d.SendMessage(WM_CLOSE); })});
    // WM_CLOSE gives the same result as the Close button, so a list closed that way is not taken
    // for a cancelled one.
    EXPECT_TRUE(CdgChannels::Run(sys())) << "the close box closes as Close does";
    ASSERT_TRUE(script.Finished());
    EXPECT_EQ(edits, 1);
    // The pointer is only compared here, so it does not matter whether the deleted channel still
    // exists.
    EXPECT_EQ(RowOf(first), -1);
    EXPECT_EQ(RowOf(second) >= 0, true);
}

TEST_F(ChannelLists, LaterFillsKeepTheColumnWidths) {
    std::vector<int> firstFill, later;
    ModalScript script({Act([&](CDialog& d) {
                            auto& list = static_cast<CdgChannels&>(d);
                            firstFill = list.ColumnWidths();
                            // The name is changed behind the dialog's back and the list filled
                            // again. If a later fill measured its texts, the name column would now
                            // grow.
                            second->SetName(u"A much longer name than any column had at first");
                            list.UpdateData(FALSE);
                            later = list.ColumnWidths();
                        }),
                        Press(IDOK)});
    CdgChannels::Run(sys());
    ASSERT_TRUE(script.Finished());
    // Two empty lists would be equal as well, so the number of columns is checked first.
    ASSERT_EQ(firstFill.size(), 5u);
    EXPECT_EQ(firstFill, later);
}

// A list longer than its window shows an upright scroll bar: the first fill shares out only
// the room beside it, so that no sideways bar comes with it.
TEST_F(ChannelLists, TheFirstFillOfALongListFitsTheColumnsBesideItsScrollBar) {
    // Adds Quantity A to Quantity T to both the channels and the constants, so that one setup
    // serves both dialogs.
    for (int k = 0; k < 20; ++k) {
        const std::u16string n = u"Quantity " + std::u16string(1, static_cast<char16_t>(u'A' + k));
        AddVariable(n.c_str(), std::u16string(1, static_cast<char16_t>(u'a' + k)).c_str());
        AddConstant(n.c_str(), u"1.5");
    }
    struct Seen {
        int columns = 0;
        int client = 0;
        int window = 0;
    };
    // Builds a step that measures whichever list dialog is open. The step refers to `seen` and
    // does not copy it, so that object must outlive the script using it.
    auto look = [](Seen& seen) {
        return Act([&seen](CDialog& d) {
            // Waiting messages are handled first, so that the list is measured in its settled
            // state.
            AfxPumpWaitingMessages();
            for (int width : static_cast<CdgObjectListDialog&>(d).ColumnWidths())
                seen.columns += width;
            CWnd* list = d.GetDlgItem(IDC_LIST_ITEMS);
            // Leaves only this step when the list is missing; the widths then stay 0 and the
            // checks below fail.
            ASSERT_NE(list, nullptr);
            RECT client{}, window{};
            list->GetClientRect(&client);
            list->GetWindowRect(&window);
            // The client area leaves out the scroll bar and the border, while the window rectangle
            // includes them. The difference between the two is how the test sees the scroll bar.
            seen.client = client.right - client.left;
            seen.window = window.right - window.left;
        });
    };
    Seen channels, constants;
    {
        ModalScript script({look(channels), Press(IDOK)});
        CdgChannels::Run(sys());
        ASSERT_TRUE(script.Finished());
    }
    {
        ModalScript script({look(constants), Press(IDOK)});
        CdgConstants::Run(sys());
        ASSERT_TRUE(script.Finished());
    }
    for (const auto& [what, seen, parts] :
         {std::tuple{"channels", channels, 5}, std::tuple{"constants", constants, 4}}) {
        EXPECT_LT(seen.client, seen.window - 10) << what << ": the room beside the scroll bar";
        EXPECT_LE(seen.columns, seen.client) << what;
        // Integer division leaves less than `parts` pixels unused. With 23 pixels to spare, five
        // columns get 4 each and 3 are left over.
        EXPECT_GT(seen.columns, seen.client - parts) << what << ": the spare room shared out";
    }
}

TEST_F(ChannelLists, ANewConstantCancelledIsGoneAgain) {
    AddConstant(u"g", u"9.81");
    // Adding g may have told the owner something too; only what the dialog causes is to be
    // counted.
    owner.hints.clear();
    // Stands for the user cancelling the editor that New opens.
    seams.dialogs.constant = [](CjeConstantEditRequest&) { return false; };
    std::vector<std::vector<std::u16string>> rows;
    ModalScript script({Press(IDC_LIST_NEW),
                        Act([&](CDialog& d) { rows = static_cast<CdgConstants&>(d).Rows(); }),
                        Act([](CDialog& d) { d.EndDialog(IDCANCEL); })});
    // The list reports true even when it ends with IDCANCEL, since its changes are made in the
    // document as they happen.
    EXPECT_TRUE(CdgConstants::Run(sys()));
    ASSERT_TRUE(script.Finished());
    // The new constant is in the document while its editor is open and has to be taken out again
    // on cancel. Only g remains, and the views are told of the deletion once.
    EXPECT_EQ(sys().GetConstants().Count(), 1);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(owner.Count(CjeHint::ConstantDeleted), 1);
}

TEST_F(ChannelLists, TheConstantKeepsItsTextAndRefusesOneThatIsNoNumber) {
    CjeConstant* g = AddConstant(u"g", u"9.81");
    {
        // The leading blank is deliberate: the constant keeps the text exactly as typed and still
        // has the value 12.5.
        ModalScript script({Act([&](CDialog& d) { SetText(d, IDC_CONST_VALUE, u" 12.5"); }), Press(IDOK)});
        CjeConstantEditRequest request;
        request.constant = g;
        EXPECT_TRUE(CdgConstant::Run(request));
        CxxTString text;
        EXPECT_EQ(g->GetValueText(text), u" 12.5");
        EXPECT_EQ(g->GetConstantValue(), 12.5);
        // A changed value can affect whatever uses the constant, so a recalculation must be due.
        EXPECT_TRUE(doc.m_recalcPending);
    }
    // A value that is no number: OK is answered "Please enter a number." and the dialog stays
    // open on the box; nothing reaches the constant, and no recalculation is due.
    for (const char16_t* typed : {u"abc", u"1e400", u"", u"2x"}) {
        // The accepted edit above has set the flag, so it is cleared for each round; otherwise the
        // last check could not tell who set it.
        doc.m_recalcPending = false;
        BoxRecorder boxes;
        bool stayed = false;
        std::u16string shown;
        ModalScript script({Act([&](CDialog& d) { SetText(d, IDC_CONST_VALUE, typed); }), Press(IDOK),
                            Act([&](CDialog& d) {
                                // This step runs only if the refused OK has left the dialog open.
                                stayed = d.m_hWnd != nullptr;
                                shown = TextOf(d, IDC_CONST_VALUE);
                            }),
                            Press(IDCANCEL)});
        CjeConstantEditRequest request;
        request.constant = g;
        EXPECT_FALSE(CdgConstant::Run(request)) << Utf16ToUtf8(typed);
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(stayed);
        // The refused text stays in the box for the user to correct and is not replaced by the old
        // value.
        EXPECT_EQ(shown, typed);
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{u"Please enter a number."}) << Utf16ToUtf8(typed);
        CxxTString text;
        // Still the value accepted in the first part: no round may leave a trace for the next.
        EXPECT_EQ(g->GetValueText(text), u" 12.5");
        EXPECT_EQ(g->GetConstantValue(), 12.5);
        EXPECT_FALSE(doc.m_recalcPending);
    }
}

TEST_F(ChannelLists, CancelLeavesTheConstantAndDeleteAppliesAndSaysSo) {
    CjeConstant* g = AddConstant(u"g", u"9.81");
    // Writes the constant to memory just as it would be stored. Comparing these bytes also finds a
    // change in a field that no check names. The document and the constant are registered in the
    // same order on each call, so two results can be compared directly.
    auto bytes = [&] {
        CxxArchiveMem out;
        out.m_storing = true;
        ArchiveRegisterObject(out, &doc);
        ArchiveRegisterObject(out, g);
        g->Serialize(out);
        return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    };
    const auto before = bytes();
    {
        ModalScript script({Act([](CDialog& d) {
                                // The cancelled edit includes a name of 300 characters, so a long
                                // text must not get through to the constant either.
                                SetText(d, IDC_CONST_NAME, std::u16string(300, u'x').c_str());
                                SetText(d, IDC_CONST_VALUE, u"2");
                            }),
                            Press(IDCANCEL)});
        CjeConstantEditRequest request;
        request.constant = g;
        EXPECT_FALSE(CdgConstant::Run(request));
        EXPECT_EQ(bytes(), before);
    }
    // Delete first applies what was typed and then only reports the wish in request.deleted. The
    // constant is still there after Run, which is why its new name can be read; removing it is
    // left to the caller.
    ModalScript script(
        {Act([](CDialog& d) { SetText(d, IDC_CONST_NAME, u"gravity"); }), Press(IDC_CONST_DELETE)});
    CjeConstantEditRequest request;
    request.constant = g;
    EXPECT_TRUE(CdgConstant::Run(request));
    EXPECT_TRUE(request.deleted);
    EXPECT_EQ(g->GetName(), u"gravity");
}

TEST_F(ChannelLists, NewColumnKindsNameTheColumnAndShowTheirRows) {
    // Occupies the name Text, so that the name proposed for a new text column has to give way to
    // Text2.
    AddChannel(CjeSOBKind::TextChannel, u"Text", u"", 0, 1);
    CjeNewChannelRequest request;
    request.sys = &sys();
    request.name = u"Data";
    request.symbol = u"A";
    struct Seen {
        bool decimals, start, formula, averages, totals;
        std::u16string name;
    };
    std::vector<Seen> seen;
    // Run once for the dialog as it opens and once after each change of kind, so seen[0] to
    // seen[2] follow the order of the script.
    auto look = [&](CDialog& d) {
        seen.push_back({IsShown(d, IDC_NEWCH_DECIMALS), IsShown(d, IDC_NEWCH_START),
                        IsShown(d, IDC_NEWCH_FORMULA), IsShown(d, IDC_NEWCH_AVERAGES),
                        IsShown(d, IDC_NEWCH_TOTALS), TextOf(d, IDC_NEWCH_NAME)});
    };
    ModalScript script(
        {Act(look), Press(IDC_NEWCH_TEXT), Act(look), Press(IDC_NEWCH_VALUE), Act(look), Press(IDOK)});
    EXPECT_TRUE(CdgNewChannel::Run(request));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].decimals);
    EXPECT_FALSE(seen[1].decimals) << "a text column has no decimal places";
    EXPECT_EQ(seen[1].name, u"Text2") << "the name is made unique";
    EXPECT_TRUE(seen[2].decimals);
    // The rows for a start value, a formula, averages and totals stay hidden for both kinds
    // offered here.
    for (const Seen& s : seen)
        EXPECT_FALSE(s.start || s.formula || s.averages || s.totals);
    // The kind pressed last counts: text was chosen in between and then given up again.
    EXPECT_EQ(request.kind, CjeSOBKind::Variable);
}

TEST_F(ChannelLists, NewColumnThroughTheDocumentMakesTheColumn) {
    // The document part asks for the dialog through this hook. The script is made inside it, so it
    // is in place just before the real dialog opens and ends with it.
    seams.dialogs.newChannel = [](CjeNewChannelRequest& r) {
        ModalScript script({Act([](CDialog& d) {
                                SetText(d, IDC_NEWCH_UNITS, u"m");
                                ChooseComboEntry(d, IDC_NEWCH_DECIMALS, 3);
                            }),
                            Press(IDOK)});
        return CdgNewChannel::Run(r);
    };
    auto* part = dynamic_cast<CjeDialog*>(&doc.GetDialog());
    ASSERT_NE(part, nullptr);
    CjeChannel* made = part->NewDataColumn();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetUnits(), u"m");
    // Entry 3 of the list means three decimal places, as the entries start at 0.
    EXPECT_EQ(made->m_decimals, 3);
}

TEST_F(ChannelLists, TheOutputListOffersFreeVariablesOnlyAndADoubleClickChooses) {
    {
        // No variable is free: nothing to choose, no OK.
        CdgOutputChoice none;
        none.system = &sys();
        // Removing both variables leaves only channels that cannot take a formula's output. The
        // two pointers are not used again in this test.
        first->Remove();
        second->Remove();
        // Both locals start with values that the checks below reject, so a step that did not run
        // cannot pass for a correct result.
        bool okEnabled = true;
        std::size_t rows = 99;
        ModalScript script({Act([&](CDialog& d) {
                                okEnabled = IsEnabled(d, IDOK);
                                rows = static_cast<CdgGetCh&>(d).Offered().size();
                            }),
                            Press(IDCANCEL)});
        EXPECT_FALSE(CdgGetCh::Run(none));
        EXPECT_FALSE(okEnabled);
        EXPECT_EQ(rows, 0u);
    }
    CjeChannelVariable* a = AddVariable(u"Height", u"h");
    CjeChannelVariable* b = AddVariable(u"Width", u"w");
    CdgOutputChoice choice;
    choice.system = &sys();
    // Row 0 is Height and row 1 Width. The script has no OK step: the double click itself has to
    // choose the row and close the dialog, or Run would not return true.
    ModalScript script({Act([&](CDialog& d) { static_cast<CdgGetCh&>(d).ClickRow(1, true); })});
    EXPECT_TRUE(CdgGetCh::Run(choice));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(choice.channel, b);
    (void)a;
}

TEST_F(ChannelLists, ChannelListsGallery) {
    AddConstant(u"gravity", u"9.81")->SetSymbol(u"g");
    AddConstant(u"mass", u"0.25")->SetSymbol(u"m");
    {
        ModalScript script({Act([&](CDialog& d) {
                                // A variable is selected so that the picture shows the buttons as
                                // they are for a row that can be deleted.
                                static_cast<CdgChannels&>(d).Select(RowOf(first));
                                d.UpdateData(FALSE);
                                ShootDialog(d, "channels-list");
                            }),
                            Press(IDOK)});
        CdgChannels::Run(sys());
    }
    {
        ModalScript script({Act([](CDialog& d) { ShootDialog(d, "constants-list"); }), Press(IDOK)});
        CdgConstants::Run(sys());
    }
    {
        ModalScript script({Act([](CDialog& d) { ShootDialog(d, "constant-edit"); }), Press(IDCANCEL)});
        CjeConstantEditRequest request;
        // The editor is run directly on the first constant of the document and cancelled, so the
        // picture leaves the constant unchanged.
        request.constant = dynamic_cast<CjeConstant*>(sys().GetConstants().GetAt(0));
        CdgConstant::Run(request);
    }
    // One picture for each kind of column. The kind is set in the request, so the dialog opens
    // with it and no button has to be pressed first.
    for (CjeSOBKind kind : {CjeSOBKind::Variable, CjeSOBKind::TextChannel}) {
        CjeNewChannelRequest request;
        request.sys = &sys();
        request.kind = kind;
        request.name = kind == CjeSOBKind::Variable ? u"Data" : u"Text";
        request.symbol = u"A";
        ModalScript script({Act([kind](CDialog& d) {
                                ShootDialog(d, kind == CjeSOBKind::Variable ? "new-column-value"
                                                                            : "new-column-text");
                            }),
                            Press(IDCANCEL)});
        CdgNewChannel::Run(request);
    }
    {
        CdgOutputChoice choice;
        choice.system = &sys();
        // The request already names a variable when the dialog opens, unlike the requests in the
        // test above.
        choice.channel = second;
        ModalScript script(
            {Act([](CDialog& d) { ShootDialog(d, "choose-output-variable"); }), Press(IDCANCEL)});
        CdgGetCh::Run(choice);
    }
}
