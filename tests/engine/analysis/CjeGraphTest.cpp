/*
 * Checks how a document's graph reacts to direct calls, display commands, the settings dialog and
 * hints sent through UpdateAllViews. Most tests create channels, call Forget to clear the modified
 * flag and the recorded hints, act once, and then look at the parameters, the flag and what was
 * sent. A change that takes effect should mark the document and announce itself, while a refused
 * or repeated one should do neither. One test builds its own document, because it needs a modeller
 * that supplies an x channel.
 */
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeGraph.h"

#include "tests/engine/analysis/AnalysisDocFixture.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Gives the tests typed access to the graph of the fixture's document and to its live parameters;
// changes made through Params bypass the graph's own marking and announcing.
class GraphDoc : public AnalysisDocFixture {
protected:
    // The cast to a reference throws if the document holds another kind of graph, so a wrong setup
    // fails at once.
    CjeGraph& Graph() { return dynamic_cast<CjeGraph&>(doc.GetGraph()); }
    CjeGraphParam& Params() { return Graph().GetParams(); }
};

} // namespace

TEST_F(GraphDoc, ANewDocumentPlotsTimeAgainstItsFirstDataChannels) {
    TestChannel* time = Channel(CjeSOBKind::TimeChannel, u"Time");
    TestChannel* a = Channel(CjeSOBKind::AnalogChannel, u"A");
    TestChannel* b = Channel(CjeSOBKind::AnalogChannel, u"B");
    Channel(CjeSOBKind::AnalogChannel, u"C");
    // Clears what creating the channels left behind, so the flag and the hint checked below come
    // from ChooseAll.
    Forget();
    Graph().ChooseAll();
    EXPECT_EQ(Params().x[0], time);
    EXPECT_EQ(Params().left[0], a);
    EXPECT_EQ(Params().right[0], b);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Sent(CjeHint::AxisChannelChanged));
}

// Deleting a channel must not leave its pointer in any of the three slot arrays. The item channel
// takes over the left slot of pane 0.
TEST_F(GraphDoc, AChannelThatGoesLeavesTheItemChannelInItsSlots) {
    TestChannel* item = Channel(CjeSOBKind::ItemChannel, u"Item");
    Channel(CjeSOBKind::TimeChannel, u"Time");
    TestChannel* a = Channel(CjeSOBKind::AnalogChannel, u"A");
    Graph().ChooseAll();
    ASSERT_EQ(Params().left[0], a);
    ASSERT_EQ(doc.GetSys()->GetItemChannel(), item);
    // Kept only for comparing addresses after the deletion; it must not be dereferenced then.
    const CjeChannel* gone = a;
    a->Delete();
    for (std::size_t k = 0; k < CjeGraphParam::kPanes; ++k) {
        EXPECT_NE(Params().left[k], gone) << k;
        EXPECT_NE(Params().right[k], gone) << k;
        EXPECT_NE(Params().x[k], gone) << k;
    }
    EXPECT_EQ(Params().left[0], item);
}

TEST_F(GraphDoc, EveryChangeMarksTheDocumentAndAnnouncesIt) {
    TestChannel* time = Channel(CjeSOBKind::TimeChannel, u"Time");
    TestChannel* a = Channel(CjeSOBKind::AnalogChannel, u"A");
    TestChannel* b = Channel(CjeSOBKind::AnalogChannel, u"B");
    TestChannel* c = Channel(CjeSOBKind::AnalogChannel, u"C");
    // Shown by nobody: the partner operation has something to place.
    TestChannel* d = Channel(CjeSOBKind::AnalogChannel, u"D");
    d->m_shown = false;
    Graph().ChooseAll();
    // Two panes make index 1 valid for the active pane and index 2 a refused one.
    Params().paneLayout = 1;
    struct Case {
        const char* what;
        std::function<void()> run;
        CjeHint hint; // None: nothing changes and nothing is sent
    };
    // The rows run in order on the same graph, and several depend on the row before: hiding the
    // right axis a second time, choosing c for the left again or activating pane 1 again changes
    // nothing. Adding next to a partner announces AxisChannelsSet, where the other changes send
    // AxisChannelChanged.
    const Case cases[] = {
        {"hide the right axis", [&] { Graph().HideRightAxis(); }, CjeHint::AxisChannelChanged},
        {"hide it again", [&] { Graph().HideRightAxis(); }, CjeHint::None},
        {"put on the right axis", [&] { Graph().PutOnRightAxis(b); }, CjeHint::AxisChannelChanged},
        {"next to a partner", [&] { Graph().AddRightOfPartner(a, d); }, CjeHint::AxisChannelsSet},
        {"left channel", [&] { Graph().SetLeftChannel(0, c); }, CjeHint::AxisChannelChanged},
        {"the same left channel again", [&] { Graph().SetLeftChannel(0, c); }, CjeHint::None},
        {"x channel", [&] { Graph().SetXChannel(1, a); }, CjeHint::AxisChannelChanged},
        {"x channel back", [&] { Graph().SetXChannel(1, time); }, CjeHint::AxisChannelChanged},
        {"active pane", [&] { EXPECT_TRUE(Graph().SetActivePane(1)); }, CjeHint::AxisChannelChanged},
        {"the active pane again", [&] { EXPECT_FALSE(Graph().SetActivePane(1)); }, CjeHint::None},
        {"a third pane of two", [&] { EXPECT_FALSE(Graph().SetActivePane(2)); }, CjeHint::None},
        {"a negative pane", [&] { EXPECT_FALSE(Graph().SetActivePane(-1)); }, CjeHint::None},
    };
    for (const Case& k : cases) {
        // Cleared per row, otherwise the flag set by one change would hide that the next row
        // changed nothing.
        Forget();
        k.run();
        EXPECT_EQ(doc.IsModified(), k.hint != CjeHint::None) << k.what;
        if (k.hint != CjeHint::None) {
            EXPECT_TRUE(Sent(k.hint)) << k.what;
        } else {
            EXPECT_FALSE(Sent(CjeHint::AxisChannelChanged)) << k.what;
        }
    }
}

TEST_F(GraphDoc, ARunKeepsTheThrottleOnlyWhileItLasts) {
    // The graph learns of a run through the hint alone: the start turns the throttle on with a
    // step of 4, and the stop turns it off.
    doc.UpdateAllViews(nullptr, CjeHint::LoggerStarted, nullptr);
    EXPECT_TRUE(Graph().GetThrottle().m_active);
    EXPECT_EQ(Graph().GetThrottle().m_everyN, 4);
    doc.UpdateAllViews(nullptr, CjeHint::LoggerStoppedMonitor, nullptr);
    EXPECT_FALSE(Graph().GetThrottle().m_active);
}

TEST_F(GraphDoc, TheSettingsDialogWorksOnACopyAndOnOkReturnsToTheNormalView) {
    TestChannel* a = Channel(CjeSOBKind::AnalogChannel, u"A");
    // Applying a zoom range of 10 to 20 makes the shown range differ from the normal one, so the
    // return to the normal view can be seen.
    a->GetScale().SetZoomRange(CjeMinMaxReal(10, 20));
    a->GetScale().ApplyRanges(true);
    Params().zoomView = true;
    CjeGraphParam* seen = nullptr;
    CjeSys* offered = nullptr;
    bool answer = false;
    // Edits whatever parameters it is handed and returns the current answer, which is captured by
    // reference so that the loop can switch it.
    seams.dialogs.graphSettings = [&](CjeGraphParam& params, CjeSys* sys) {
        seen = &params;
        offered = sys;
        params.format = ChartFormat::BothFromZero;
        params.title = u"edited";
        return answer;
    };
    // Cancel comes first because OK changes the live parameters for good. After cancel the format,
    // the zoom view and the modified flag are untouched; after OK the edits are copied back and
    // the zoom ends.
    for (bool ok : {false, true}) {
        answer = ok;
        Forget();
        EXPECT_EQ(Graph().RunSettings(), ok);
        // Only the address is compared, as the copy may be gone once RunSettings has returned.
        EXPECT_NE(seen, &Params()) << "the dialog edits a copy";
        EXPECT_EQ(offered, doc.GetSys()) << "with the document's channels";
        EXPECT_EQ(Params().format == ChartFormat::BothFromZero, ok);
        EXPECT_EQ(Params().zoomView, !ok);
        EXPECT_EQ(a->GetScale().GetShownRange().Equals(a->GetScale().GetNormalRange()), ok);
        EXPECT_EQ(doc.IsModified(), ok);
        EXPECT_EQ(Sent(CjeHint::AxisChannelChanged), ok);
    }
    EXPECT_EQ(seams.dialogs.CallCount("GraphSettings"), 2);
}

TEST(CjeGraph, TheModellersXChannelAndAShownChannelTakeTheirPlaces) {
    // Reports whichever x channel the test stores in it, or null until then.
    struct XModeller : CjeLoggerPart {
        CjeChannel* GetXChannel() override { return x; }
        CjeChannel* x = nullptr;
    };
    FactoryDoubles factory;
    CjeDocPartCreators creators = AnalysisCreators();
    // The creator has to be replaced before the creators are moved into the seams, since the
    // document takes its parts from there.
    creators.modeller = [] { return std::make_unique<XModeller>(); };
    // Declared before the document, which refers to its services and dialogs, and therefore
    // destroyed after it.
    DocDouble seams{std::move(creators)};
    CjeDoc doc{seams.services, seams.dialogs};
    auto& graph = dynamic_cast<CjeGraph&>(doc.GetGraph());
    auto* time = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::TimeChannel));
    auto* a = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    auto* b = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    graph.GetParams().x[0] = time;
    graph.GetParams().left[0] = time;
    // Leaves a as the one shown value channel for the first hint.
    b->m_shown = false;

    // One pane: the one shown value channel becomes the left channel.
    doc.UpdateAllViews(nullptr, CjeHint::ObjectShown, static_cast<CjeSOB*>(a));
    EXPECT_EQ(graph.GetParams().left[0], a);

    // The modeller's channel is set first and the hint sent afterwards, as the graph asks for it
    // when the hint arrives. Channel b goes to x although it is hidden.
    dynamic_cast<XModeller&>(doc.GetModeller()).x = b;
    doc.UpdateAllViews(nullptr, CjeHint::ModellerChanged, nullptr);
    EXPECT_EQ(graph.GetParams().x[0], b);
}

TEST_F(GraphDoc, AChannelShownOnTwoPanesFindsAPaneOfItsOwn) {
    TestChannel* time = Channel(CjeSOBKind::TimeChannel, u"Time");
    TestChannel* a = Channel(CjeSOBKind::AnalogChannel, u"A");
    TestChannel* b = Channel(CjeSOBKind::AnalogChannel, u"B");
    CjeGraphParam& p = Params();
    p.paneLayout = 1;
    p.x = {time, time, time};
    // No left slot is empty, so the new channel can only get a pane by replacing a repeated
    // channel.
    p.left = {a, a, a};
    p.right = {a, a, a};
    b->m_shown = true;
    Forget();
    doc.UpdateAllViews(nullptr, CjeHint::ObjectShown, static_cast<CjeSOB*>(b));
    // Pane 1 only repeated pane 0's left channel.
    EXPECT_EQ(p.left[0], a);
    EXPECT_EQ(p.left[1], b);
    EXPECT_TRUE(Sent(CjeHint::AxisChannelChanged));
}

TEST_F(GraphDoc, TheDocumentsDisplayCommandsWorkOnTheParameters) {
    Channel(CjeSOBKind::TimeChannel, u"Time");
    Channel(CjeSOBKind::AnalogChannel, u"A");
    TestChannel* b = Channel(CjeSOBKind::AnalogChannel, u"B");
    Graph().ChooseAll();
    Params().pointSize = 1;
    Forget();

    struct Case {
        int command;
        bool join;
        bool smooth;
        bool zoom;
        // These four values are the state expected after the command, not the change it makes.
        int points;
        CjeHint hint;
    };
    // Join, Best, Points/Line, point size, zoom view, automatic zoom.
    const Case cases[] = {
        {33505, true, false, false, 1, CjeHint::SimpleJoins},
        {33506, true, true, false, 1, CjeHint::SmoothJoins},
        {33503, false, true, false, 1, CjeHint::JoinDisplay},
        {33561, false, true, false, 2, CjeHint::PointStyle},
        {33541, false, true, true, 2, CjeHint::ZoomView},
        {33541, false, true, false, 2, CjeHint::ZoomView},
        {33504, false, true, true, 2, CjeHint::ZoomView},
    };
    // The state carries over from row to row: smooth join stays on after the joins are turned off,
    // the point size goes from 1 to 2, and the zoom view is switched on, off by the same command,
    // then on by another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Forget();
        ASSERT_TRUE(doc.OnCommand(c.command));
        EXPECT_EQ(Params().joinPoints, c.join);
        EXPECT_EQ(Params().smoothJoin, c.smooth);
        EXPECT_EQ(Params().zoomView, c.zoom);
        EXPECT_EQ(Params().pointSize, c.points);
        EXPECT_TRUE(Sent(c.hint));
    }

    // The context menu's first and second axis are the first pane's x and left axis.
    ASSERT_TRUE(doc.ShowObjectMenu(nullptr, b));
    // The call names only an axis; the channel is the one for which the object menu was opened
    // just before.
    doc.SetAxisChannelFromContext(0);
    EXPECT_EQ(Params().x[0], b);
    TestChannel* c = Channel(CjeSOBKind::AnalogChannel, u"C");
    ASSERT_TRUE(doc.ShowObjectMenu(nullptr, c));
    // Makes sure that the choice below is a real change, since setting the same channel again
    // would send nothing.
    ASSERT_NE(Params().left[0], c);
    Forget();
    doc.SetAxisChannelFromContext(1);
    EXPECT_EQ(Params().left[0], c);
    EXPECT_TRUE(Sent(CjeHint::AxisChannelChanged));
}
