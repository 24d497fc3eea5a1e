/*
 * Runs the edit commands of a real CjeDoc and checks what they leave behind. The EditCommands
 * fixture builds the document from small part doubles and plugs in dialog functions that record
 * what they were offered in globals and answer from other globals. A test sets up items, columns
 * and answers, then calls a document method or sends a command number through OnCommand. It then
 * reads the outcome from the item rows, the channels, the hints caught by HintOwner, or the logs
 * g_asked and EventLog. The constructor resets just some of the globals, so a test must set the
 * other answers it depends on.
 */
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeTable.h"
#include "platform/system/Profile.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cje_doc_commands_edit_test {

namespace {

// Records the hints that reach UpdateViews and answers each save request with false. Calls to
// UpdateAllViews are dropped, so a hint sent that way is not heard here.
class HintOwner : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote&) override {}
    void UpdateViews(const CjeHintNote& note) override {
        hints.push_back(note.hint);
        senders.push_back(note.sender);
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    bool Heard(CjeHint hint) const { return std::find(hints.begin(), hints.end(), hint) != hints.end(); }
    // Gives the sender of the first note with this hint, or null if there was none. The lookup
    // pairs hints and senders by index, which holds only while both vectors grow together. Tests
    // that clear hints alone ask just Heard afterwards.
    const void* SenderOf(CjeHint hint) const {
        const auto found = std::find(hints.begin(), hints.end(), hint);
        return found == hints.end() ? nullptr : senders[static_cast<std::size_t>(found - hints.begin())];
    }
    std::vector<CjeHint> hints;
    std::vector<const void*> senders;
};

// A cursor pair placed at a chosen item, logging the playback it is asked for.
class PlaybackCursor : public CjeCursorPart {
public:
    int GetCursorItem() override { return item; }
    bool CanStepBack() const override { return canBack; }
    bool CanStepForward() override { return canForward; }
    void StepBack() override { Log("back"); }
    void StepForward() override { Log("forward"); }
    // In thousandths, so that the text does not follow the process locale.
    void GoToFraction(double fraction) override {
        // The cast cuts off further digits: 0.25 becomes 250 and is logged as "thumb 250/1000".
        Log("thumb " + std::to_string(static_cast<int>(fraction * 1000)) + "/1000");
    }
    // -1 stands for no cursor; the time origin then comes from the axis instead.
    int item = -1;
    bool canBack = true;
    bool canForward = true;
};

// A graph whose join lines run along a chosen x channel.
class JoinGraph : public CjeGraphPart {
public:
    void GetJoinChannels(CjeChannel*& first, CjeChannel*& second, bool& smooth) const override {
        first = x;
        second = nullptr;
        smooth = false;
    }
    CjeChannel* x = nullptr;
};

// Lets a test choose the source number, on which the playback thumb command depends.
class SourceMonitor : public CjeMonitorPart {
public:
    int GetSource() override { return source; }
    int source = 0;
};

// --- dialog doubles ---

bool g_accept = true;
// Names the dialogs and the relayout in call order, so a test can prove both that something was
// asked and that nothing was.
std::vector<std::string> g_asked;

CjeTimeOriginRequest g_originAsked;
bool g_originShift = true;
double g_originAnswer = 0.0;
bool OriginDialog(CjeTimeOriginRequest& request) {
    g_asked.push_back("origin");
    // The request is copied before the answer overwrites it, so tests can check what the document
    // offered. The answer is written even when g_accept is false, which makes a cancelled dialog
    // prove that the document ignores the changed request.
    g_originAsked = request;
    request.shift = g_originShift;
    request.origin = g_originAnswer;
    return g_accept;
}

CxxTString g_searchOffered;
CxxTString g_searchAnswer;
bool SearchDialog(CxxTString& text) {
    g_asked.push_back("search");
    g_searchOffered = text;
    text = g_searchAnswer;
    return g_accept;
}

CjeSortRequest g_sortOffered;
CjeChannel* g_sortAnswer = nullptr;
bool SortDialog(CjeSortRequest& request) {
    g_asked.push_back("sort");
    g_sortOffered = request;
    request.channel = g_sortAnswer;
    // The answer is always descending, so a later offer with ascending false shows that the
    // document remembered the last sort's direction.
    request.ascending = false;
    return g_accept;
}

CjeChannel* g_duplicateAnswer = nullptr;
bool DuplicateDialog(CjeDuplicateRequest& request) {
    g_asked.push_back("duplicate");
    request.channel = g_duplicateAnswer;
    return g_accept;
}
// Stands behind the enabled state of the duplicate command: there must be a channel list with at
// least one channel in it.
bool DuplicateCanRun(const CjeDuplicateRequest& request) {
    return request.channels && request.channels->Count() > 0;
}

bool g_optionsSave = false;
bool OptionsDialog(CjeOptionsRequest& request) {
    g_asked.push_back("options");
    // Unlike the other dialogs, Cancel returns before touching the request. On OK the edits go
    // through request.user, and save tells the document whether to write them to the profile.
    if (!g_accept)
        return false;
    request.user->m_label = 2;
    request.user->m_timespan.m_block.noLimit = 1;
    request.save = g_optionsSave;
    return true;
}
void Relayout() {
    g_asked.push_back("relayout");
}

bool g_lossAnswer = true;
bool LossDialog(CjeDataLossQuestion& question) {
    g_asked.push_back("data loss");
    // The answer is given twice, as the choice in the question and as the return value, and the
    // two agree.
    question.choice = g_lossAnswer ? 1 : 0;
    return g_lossAnswer;
}

double g_thumb = 0.5;
bool ThumbQuery(double& fraction) {
    fraction = g_thumb;
    return true;
}

class EditCommands : public ::testing::Test {
protected:
    EditCommands() {
        EventLog().clear();
        g_asked.clear();
        g_accept = true;
        g_lossAnswer = true;
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        // The unique_ptr goes to the caller, and the fixture keeps a plain pointer for steering
        // the part. That pointer is valid only as long as the part lives, so it must not be used
        // once the document is gone.
        creators.cursor = [this] {
            auto cursor = std::make_unique<PlaybackCursor>();
            m_cursor = cursor.get();
            return cursor;
        };
        creators.graph = [this] {
            auto graph = std::make_unique<JoinGraph>();
            m_graph = graph.get();
            return graph;
        };
        creators.monitor = [this] {
            auto monitor = std::make_unique<SourceMonitor>();
            m_monitor = monitor.get();
            return monitor;
        };
        m_seams.services.parts = std::move(creators);
        // The registration outlives a single document, so the previous creator is kept and put
        // back in the destructor. It has to be in place before Column asks the document for a
        // Variable column.
        CjeRegisterSOBKind(
            CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); }, &m_previousVariable);
        m_doc = std::make_unique<CjeDoc>(m_seams.services, m_seams.dialogs);
        m_doc->SetOwner(&m_owner);
        EXPECT_TRUE(m_doc->InitNewDocument());
        // These are set after the document was built and still take effect, because it looks them
        // up in the fixture's seams when a command runs. The duplicate test relies on this when it
        // clears canDuplicate midway.
        m_seams.dialogs.timeOrigin = &OriginDialog;
        m_seams.dialogs.search = &SearchDialog;
        m_seams.dialogs.sort = &SortDialog;
        m_seams.dialogs.duplicate = &DuplicateDialog;
        m_seams.dialogs.canDuplicate = &DuplicateCanRun;
        m_seams.dialogs.options = &OptionsDialog;
        m_seams.services.relayoutBars = &Relayout;
        m_seams.dialogs.dataLoss = &LossDialog;
        m_seams.services.playbackThumb = &ThumbQuery;
    }
    ~EditCommands() override {
        // The document goes first, while its owner, the seams and the Variable registration it was
        // built with are still there.
        m_doc.reset();
        CjeRegisterSOBKind(CjeSOBKind::Variable, m_previousVariable);
    }

    CjeChannel* Time() { return m_doc->GetSys()->GetTimeChannel(); }
    // Sets the item count on the document, then on the time channel with fresh values, and last on
    // the item channel whose rows Mark and Marked use. A failed assertion here leaves only this
    // helper, not the calling test.
    void Items(int n) {
        auto* time = static_cast<CjeChannelTime*>(Time());
        ASSERT_TRUE(m_doc->SetItemCount(n));
        time->RecomputeValues();
        time->SetItemCount(n);
        m_doc->GetSys()->GetItemChannel()->SetItemCount(n);
    }
    // A data column holding the values, one per item.
    CjeChannel* Column(const std::vector<double>& values) {
        CjeChannel* column = m_doc->AddColumn(CjeSOBKind::Variable);
        EXPECT_NE(column, nullptr);
        for (std::size_t i = 0; i < values.size(); ++i)
            column->SetValue(static_cast<int>(i), values[i]);
        return column;
    }
    // The cast to a reference throws std::bad_cast if the item channel does not own item data, so
    // a wrong setup cannot go on with a null pointer.
    CjeItemData& Rows() {
        return dynamic_cast<CjeItemDataOwner&>(*m_doc->GetSys()->GetItemChannel()).GetItemData();
    }
    // Adds marks to those already set. The indices must lie below the count given to Items, since
    // the vector access does not check them.
    void Mark(std::initializer_list<int> items) {
        for (int item : items)
            Rows().items.items[static_cast<std::size_t>(item)].Set(CjeTableItem::kMarked, true);
    }
    // Lists the marked rows in ascending order, whatever order they were marked in.
    std::vector<int> Marked() {
        std::vector<int> marked;
        for (int i = 0; i < Rows().items.Count(); ++i)
            if (Rows().items.items[static_cast<std::size_t>(i)].Has(CjeTableItem::kMarked))
                marked.push_back(i);
        return marked;
    }
    static std::vector<double> Values(CjeChannel* channel, int count) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i)
            values.push_back(channel->GetValue(i));
        return values;
    }

    HintOwner m_owner;
    PlaybackCursor* m_cursor = nullptr;
    JoinGraph* m_graph = nullptr;
    SourceMonitor* m_monitor = nullptr;
    CjeSOBCreator m_previousVariable;
    DocDouble m_seams;
    // Declared last so that it is destroyed before the owner and the seams it uses.
    std::unique_ptr<CjeDoc> m_doc;
};

} // namespace

TEST_F(EditCommands, DeleteSelectionRemovesEveryMarkedItemAfterAsking) {
    Items(5);
    CjeChannel* data = Column({10, 11, 12, 13, 14});
    // Set directly, because this flag decides whether DeleteSelection asks before it removes rows.
    m_doc->m_hasData = true;

    // With data and no marked row nothing goes and nobody is asked.
    m_doc->DeleteSelection();
    EXPECT_EQ(m_doc->GetItemCount(), 5);
    EXPECT_TRUE(g_asked.empty());
    // The hint is sent even though no row went, so it has to be cleared before the next step can
    // show its absence.
    EXPECT_TRUE(m_owner.Heard(CjeHint::RowsDeleted));

    Mark({1, 3, 4});
    g_lossAnswer = false;
    m_owner.hints.clear();
    m_doc->DeleteSelection();
    EXPECT_EQ(g_asked, (std::vector<std::string>{"data loss"}));
    EXPECT_EQ(m_doc->GetItemCount(), 5);
    EXPECT_FALSE(m_owner.Heard(CjeHint::RowsDeleted));

    // The refusal left the marks in place, so the same three rows are now deleted. Items 1, 3 and
    // 4 go, and items 0 and 2 move together with the values 10 and 12.
    g_lossAnswer = true;
    m_doc->m_modified = false;
    m_doc->DeleteSelection();
    EXPECT_EQ(m_doc->GetItemCount(), 2);
    EXPECT_EQ(Values(data, 2), (std::vector<double>{10, 12}));
    EXPECT_TRUE(Marked().empty());
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_TRUE(m_owner.Heard(CjeHint::RowsDeleted));

    // Without data the marked rows go without a question: the empty items of a fresh
    // timespan are none.
    m_doc->ClearData();
    Items(3);
    EXPECT_FALSE(m_doc->HasData());
    Mark({0});
    g_asked.clear();
    m_doc->DeleteSelection();
    EXPECT_TRUE(g_asked.empty());
    EXPECT_EQ(m_doc->GetItemCount(), 2);
}

TEST_F(EditCommands, SearchMarksAndShowsTheHitsAndAMissChangesNothing) {
    Items(4);
    Column({12.5, 7.0, 112.5, 3.0});
    Rows().searchText = u"old";
    Mark({1});

    // A cancelled search must leave the mark on row 1 alone, although the dialog has already
    // overwritten the text it was handed.
    g_accept = false;
    m_doc->SearchTable();
    EXPECT_EQ(g_searchOffered, u"old");
    EXPECT_FALSE(m_owner.Heard(CjeHint::TableRows));
    EXPECT_EQ(Marked(), (std::vector<int>{1}));

    g_accept = true;
    // The text is matched inside the shown value, so "12.5" finds 12.5 in row 0 and also 112.5 in
    // row 2. The hits replace the earlier mark on row 1, and the row order shrinks to them.
    g_searchAnswer = u"12.5";
    m_doc->SearchTable();
    EXPECT_EQ(Rows().searchText, u"12.5");
    EXPECT_EQ(Marked(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Rows().rowFilter, 1);
    EXPECT_EQ(Rows().rowOrder.entries, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(m_owner.SenderOf(CjeHint::TableRows), m_doc.get());

    // Nothing found: the user keeps the rows and marks on show.
    g_searchAnswer = u"no such text";
    m_doc->SearchTable();
    EXPECT_EQ(Marked(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Rows().rowOrder.entries, (std::vector<std::int32_t>{0, 2}));
}

TEST_F(EditCommands, SortOffersTheSelectedColumnAndSortsTheRowsByTheChoice) {
    Items(4);
    CjeChannel* first = Column({3, 1, 4, 2});
    CjeChannel* second = Column({0, 0, 0, 0});

    // Without a selected column the last sort's channel is offered.
    Rows().sortChannel = first;
    g_sortAnswer = first;
    m_doc->SortTable();
    EXPECT_EQ(g_sortOffered.channel, first);
    EXPECT_TRUE(g_sortOffered.ascending);
    EXPECT_EQ(g_sortOffered.sys, m_doc->GetSys());
    // Descending by the values 3, 1, 4, 2 gives 4, 3, 2, 1, which sit in items 2, 0, 3 and 1.
    EXPECT_EQ(Rows().sortOrder.entries, (std::vector<std::int32_t>{2, 0, 3, 1}));
    EXPECT_FALSE(Rows().ascending);
    EXPECT_TRUE(m_owner.Heard(CjeHint::TableRows));

    // A selected column takes precedence over the last sort's channel in the offer. The dialog
    // still answers with the first column, so that one stays the sort channel.
    second->GetTableColumn().SetSelected(true);
    m_doc->SortTable();
    EXPECT_EQ(g_sortOffered.channel, second);
    EXPECT_FALSE(g_sortOffered.ascending);

    // A channel that is not the document's, or a cancelled dialog, sorts nothing.
    m_owner.hints.clear();
    g_sortAnswer = nullptr;
    m_doc->SortTable();
    // Here the channel is a valid one and only the cancel stands in the way, so the two refusals
    // are tested separately.
    g_accept = false;
    g_sortAnswer = second;
    m_doc->SortTable();
    EXPECT_EQ(Rows().sortChannel, first);
    EXPECT_FALSE(m_owner.Heard(CjeHint::TableRows));
}

TEST_F(EditCommands, RowVisibilityAndClearingTheSelectionActOnTheItemRows) {
    Items(4);
    Mark({1, 2});
    struct Case {
        int command;
        std::vector<std::int32_t> rows;
    };
    // With rows 1 and 2 marked, the three commands list the marked rows, the unmarked rows and
    // then all rows. They leave the marks alone, which is why the second case can still expect the
    // complement {0, 3}.
    const Case cases[] = {{33570, {1, 2}}, {33571, {0, 3}}, {33569, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_owner.hints.clear();
        EXPECT_TRUE(m_doc->OnCommand(c.command));
        EXPECT_EQ(Rows().rowOrder.entries, c.rows);
        EXPECT_TRUE(m_owner.Heard(CjeHint::TableRows));
    }
    // Clearing the selection takes the marks off the rows; it is sent last because the cases above
    // need them.
    EXPECT_TRUE(m_doc->OnCommand(33572));
    EXPECT_TRUE(Marked().empty());
}

TEST_F(EditCommands, TheTimeOriginDialogStartsAtTheCursorOrTheAxisAndShiftsOrCuts) {
    Items(5);
    CjeChannel* time = Time();
    time->m_decimals = 2;

    // The cursor's item gives the origin offered.
    m_cursor->item = 3;
    // With the dialog cancelled, the offers can be inspected while the five items stay as they
    // are.
    g_accept = false;
    m_doc->AdjustTimeOrigin();
    ASSERT_EQ(g_asked, (std::vector<std::string>{"origin"}));
    EXPECT_TRUE(g_originAsked.shift);
    EXPECT_DOUBLE_EQ(g_originAsked.origin, time->GetValue(3));
    EXPECT_EQ(g_originAsked.unit, time->GetTimeUnit());
    EXPECT_EQ(g_originAsked.decimals, 2);
    EXPECT_EQ(m_doc->GetItemCount(), 5);

    // Without a cursor the axis's lower end.
    m_cursor->item = -1;
    CjeMinMaxReal shown{1.5, 4};
    time->GetScale().SetRange(shown);
    m_doc->AdjustTimeOrigin();
    EXPECT_DOUBLE_EQ(g_originAsked.origin, 1.5);

    // Cutting keeps the items from the origin on.
    g_accept = true;
    g_originShift = false;
    // The origin is the time of item 2, so items 2, 3 and 4 remain out of five.
    g_originAnswer = time->GetValue(2);
    m_doc->AdjustTimeOrigin();
    EXPECT_EQ(m_doc->GetItemCount(), 3);

    // Shifting makes the shifted copy instead.
    g_originShift = true;
    // The object count is taken just before the shift: the copy is one more object in the
    // document, while the number of items stays at three.
    const int objects = m_doc->GetSys()->GetAll().Count();
    m_doc->AdjustTimeOrigin();
    EXPECT_EQ(m_doc->GetSys()->GetAll().Count(), objects + 1);
    EXPECT_EQ(m_doc->GetItemCount(), 3);

    // Not while a logger runs, nor for a time channel the mode does not use.
    g_asked.clear();
    m_doc->GetActiveLogger()->m_state = CjeLoggerState::Running;
    m_doc->AdjustTimeOrigin();
    // The logger goes back to idle first, so that the second refusal can come only from the unused
    // time channel.
    m_doc->GetActiveLogger()->m_state = CjeLoggerState::Idle;
    time->m_inUse = false;
    m_doc->AdjustTimeOrigin();
    EXPECT_TRUE(g_asked.empty());
}

TEST_F(EditCommands, DuplicateDataCopiesTheChosenNumericChannel) {
    Items(3);
    CjeChannel* data = Column({1, 2, 3});
    CjeDoc::CommandState state;
    ASSERT_TRUE(m_doc->GetCommandState(35259, state));
    EXPECT_TRUE(state.enabled);

    const int objects = m_doc->GetSys()->GetAll().Count();
    g_duplicateAnswer = data;
    EXPECT_TRUE(m_doc->OnCommand(35259));
    EXPECT_EQ(m_doc->GetSys()->GetAll().Count(), objects + 1);

    // A channel from elsewhere, or Cancel, copies nothing.
    TestChannel stranger;
    // The dialog accepts this one, so it is the document that has to reject a channel it does not
    // hold. The next call turns it round, with a known channel and a cancelled dialog.
    g_duplicateAnswer = &stranger;
    m_doc->DuplicateData();
    g_accept = false;
    g_duplicateAnswer = data;
    m_doc->DuplicateData();
    EXPECT_EQ(m_doc->GetSys()->GetAll().Count(), objects + 1);

    // When the dialogs have no channel to offer, the command is disabled.
    m_seams.dialogs.canDuplicate = nullptr;
    // The return value says that the command is known; whether it may run is in state.enabled. So
    // the call still succeeds while the command is disabled.
    ASSERT_TRUE(m_doc->GetCommandState(35259, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(m_seams.dialogs.WasDefaulted("CanDuplicate"));
}

TEST_F(EditCommands, OptionsUpdateTheProfileAndTheTimeChannelOnOk) {
    TempDir dir;
    const std::string previousPath = AfxGetProfile().GetPath();
    // The profile is pointed at a file in a temporary directory, so the saved option does not
    // reach the one in use before. The old path is put back at the end.
    AfxGetProfile().SetPath(dir.file("uPEXa.ini"));
    // No engine globals, no profile to edit.
    EXPECT_FALSE(m_doc->EditOptions());
    {
        // EditOptions needs the engine globals, which exist only inside this block. That is why
        // the call just before it fails without asking anything.
        StandInGlobal global;
        auto* time = static_cast<CjeChannelTime*>(Time());
        ASSERT_EQ(time->GetTimespan().m_block.noLimit, 0);

        g_accept = false;
        EXPECT_FALSE(m_doc->EditOptions());
        EXPECT_EQ(g_asked, (std::vector<std::string>{"options"}));
        EXPECT_FALSE(m_owner.Heard(CjeHint::OptionsChanged));

        g_accept = true;
        g_asked.clear();
        m_doc->m_modified = false;
        EXPECT_TRUE(m_doc->OnCommand(33605));
        // The bars are laid out again only after the dialog was accepted; the cancelled run above
        // logged "options" alone.
        EXPECT_EQ(g_asked, (std::vector<std::string>{"options", "relayout"}));
        EXPECT_EQ(time->GetTimespan().m_block.noLimit, 1);
        EXPECT_TRUE(m_doc->IsModified());
        EXPECT_EQ(m_owner.SenderOf(CjeHint::OptionsChanged), m_doc.get());
        // Not saved unless asked.
        EXPECT_EQ(AfxGetProfile().GetInt(u"Option", u"Label", 7), 7u);

        g_optionsSave = true;
        EXPECT_TRUE(m_doc->EditOptions());
        // The fixture does not reset this flag, so it is switched off here for the tests that
        // follow.
        g_optionsSave = false;
        EXPECT_EQ(AfxGetProfile().GetInt(u"Option", u"Label", 7), 2u);
    }
    AfxGetProfile().SetPath(previousPath);
}

TEST_F(EditCommands, DisplaySwitchesFlipTheirFlagsAndSendTheirHints) {
    CjeGraphPart& graph = m_doc->GetGraph();
    // The first argument is the join display and the second the smoothing. The toggle must flip
    // the first and carry the second over unchanged.
    graph.SetJoinDisplay(false, true);
    m_doc->ToggleJoinDisplay();
    EXPECT_TRUE(graph.GetJoinDisplay());
    EXPECT_TRUE(graph.GetSmoothFlag());
    EXPECT_TRUE(m_owner.Heard(CjeHint::JoinDisplay));

    // The point style runs 0, 1, 2 and round; a damaged value comes back into the cycle.
    std::vector<int> styles;
    for (int i = 0; i < 4; ++i) {
        m_doc->OnCommand(33561);
        styles.push_back(graph.GetPointStyle());
    }
    // The first step lands on 2, so the graph started at style 1; from there the cycle wraps to 0.
    EXPECT_EQ(styles, (std::vector<int>{2, 0, 1, 2}));
    // A plain (style + 1) % 3 would turn -5 into -1, as the C++ remainder keeps the sign. The
    // cycle therefore has to bring negative values back into 0 to 2 explicitly.
    graph.SetPointStyle(-5);
    m_doc->CycleGraphPoints();
    EXPECT_GE(graph.GetPointStyle(), 0);
    EXPECT_LE(graph.GetPointStyle(), 2);
    EXPECT_TRUE(m_owner.Heard(CjeHint::PointStyle));

    const bool data = m_doc->GetModelData().GetDataFlag();
    EXPECT_TRUE(m_doc->OnCommand(35131));
    EXPECT_NE(m_doc->GetModelData().GetDataFlag(), data);
    EXPECT_TRUE(m_owner.Heard(CjeHint::ModelDataFlag));
}

TEST_F(EditCommands, ContextScalesFromZeroAndFullScale) {
    Items(3);
    CjeChannel* data = Column({5, 6, 7});
    CjeScale& scale = data->GetScale();

    // Nothing without a context channel.
    m_doc->AutoScaleFromZeroContext();
    m_doc->FullScaleContext();
    EXPECT_FALSE(m_owner.Heard(CjeHint::ScalesChanged));

    // Opening the menu for a channel makes it the context channel. It stays so for both commands
    // below, which carry no channel of their own.
    ASSERT_TRUE(m_doc->ShowObjectMenu(nullptr, data));
    EXPECT_TRUE(m_doc->OnCommand(35406));
    EXPECT_DOUBLE_EQ(scale.GetAscendingShown().min, 0);
    // The upper end may lie above the largest value, 7, so only a lower bound is checked; the
    // lower end must be exactly zero.
    EXPECT_GE(scale.GetAscendingShown().max, 7);
    EXPECT_TRUE(m_owner.Heard(CjeHint::ScalesChanged));

    scale.SetDefaultRange({-20, 20});
    EXPECT_TRUE(m_doc->OnCommand(35407));
    EXPECT_DOUBLE_EQ(scale.GetAscendingShown().min, -20);
    EXPECT_DOUBLE_EQ(scale.GetAscendingShown().max, 20);
}

TEST_F(EditCommands, RefreshAxesPreparesTheJoinsOnlyForAnXChannel) {
    Items(3);
    CjeChannel* x = Column({1, 2, 3});
    CjeChannel* y = Column({4, 5, 6});
    m_graph->x = x;
    // The line is made invalid by hand so that its valid flag shows whether RefreshAxes prepared
    // it again.
    y->GetLine(1).Invalidate();
    m_doc->RefreshAxes(y);
    m_doc->RefreshAxes(nullptr);
    EXPECT_FALSE(y->GetLine(1).valid);
    // Refreshing the join graph's x channel validates the line of y, a different channel. The
    // calls with y itself and with null must leave that line invalid.
    m_doc->RefreshAxes(x);
    EXPECT_TRUE(y->GetLine(1).valid);
}

TEST_F(EditCommands, PlaybackFollowsTheCursorsTestsAndTheThumbOnlyForTheCursorSource) {
    struct Case {
        int command;
        bool canBack;
        bool canForward;
        int source;
        bool enabled;
        std::vector<std::string> log;
    };
    // The refused step cases keep the opposite direction allowed, so a command that tested the
    // wrong flag would fail. The thumb cases differ just in the source: 2 lets the thumb move the
    // cursor, 1 does not.
    const Case cases[] = {
        {35212, true, false, 0, true, {"back"}},          {35212, false, true, 0, false, {}},
        {35213, false, true, 0, true, {"forward"}},       {35213, true, false, 0, false, {}},
        {35164, true, true, 2, true, {"thumb 250/1000"}}, {35164, true, true, 1, false, {}},
    };
    g_thumb = 0.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_cursor->canBack = c.canBack;
        m_cursor->canForward = c.canForward;
        m_monitor->source = c.source;
        CjeDoc::CommandState state;
        ASSERT_TRUE(m_doc->GetCommandState(c.command, state));
        EXPECT_EQ(state.enabled, c.enabled);
        // Cleared after the state query, so that the log holds only what running the command did.
        EventLog().clear();
        // A disabled command is still reported as handled, but the cursor must not be asked for
        // anything, so its expected log is empty.
        EXPECT_TRUE(m_doc->OnCommand(c.command));
        EXPECT_EQ(EventLog(), c.log);
    }
}

TEST_F(EditCommands, TheCommandTableRunsTheHandlersAndReportsTheirStates) {
    // The time-unit commands in menu order.
    const int units[] = {-1000000, -1000, 1, 60, 3600, 86400};
    for (int i = 5; i >= 0; --i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_doc->OnCommand(33534 + i));
        EXPECT_EQ(Time()->GetTimeUnit(), units[i]);
    }

    // The automatic zoom.
    m_doc->GetGraph().SetZoomFlag(false);
    EXPECT_TRUE(m_doc->OnCommand(33504));
    EXPECT_TRUE(m_doc->GetGraph().GetZoomFlag());
    EXPECT_TRUE(m_owner.Heard(CjeHint::ZoomView));

    // Pause and hide: enabled only while sensing idles, ticked when set.
    CjeDoc::CommandState state;
    ASSERT_TRUE(m_doc->SetLoggerMode(CjeDocMode::Modelling));
    ASSERT_TRUE(m_doc->GetCommandState(32834, state));
    EXPECT_FALSE(state.enabled);
    ASSERT_TRUE(m_doc->SetLoggerMode(CjeDocMode::Sensing));
    // Sets one of the two flags; the check on 32834 below shows that the other one is not ticked
    // along with it.
    EXPECT_TRUE(m_doc->OnCommand(32835));
    ASSERT_TRUE(m_doc->GetCommandState(32835, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.checked);
    ASSERT_TRUE(m_doc->GetCommandState(32834, state));
    EXPECT_FALSE(state.checked);

    // A command that is not the engine's is left to the framework.
    EXPECT_FALSE(m_doc->OnCommand(57600));
    EXPECT_FALSE(m_doc->GetCommandState(57600, state));
}

TEST_F(EditCommands, TrialAndSmoothingAreEnabledWhileAValueChannelIsMarked) {
    Items(2);
    CjeChannel* data = Column({1, 2});
    // The cast is not checked at run time, so it relies on the document's dialog part being a
    // CjeDialog.
    auto& dialog = static_cast<CjeDialog&>(m_doc->GetDialog());
    CjeDoc::CommandState state;
    ASSERT_TRUE(m_doc->GetCommandState(33581, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(dialog.CanSmooth());
    // The commands look for a mark among the value channels, so the test first makes sure that the
    // new column is one of them.
    ASSERT_TRUE(m_doc->GetSys()->GetValues().Contains(data));
    // This is the channel's own mark, not the kMarked flag of the item rows. Setting it is enough
    // to enable both commands at the next state query.
    data->m_marked = true;
    ASSERT_TRUE(m_doc->GetCommandState(33581, state));
    EXPECT_TRUE(state.enabled);
    ASSERT_TRUE(m_doc->GetCommandState(33599, state));
    EXPECT_TRUE(state.enabled);
}

} // namespace cje_doc_commands_edit_test
