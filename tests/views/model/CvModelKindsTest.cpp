// The kinds of boxes: colours, shown tests, relations for the connecting lines, drawing;
// the bar and graph boxes with their scene variables; the scene classes' stored layouts.
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/language/CjeFormula.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPic.h"
#include "platform/windows/CWnd.h"
#include "tests/views/model/ModelFixture.h"
#include "views/model/CjrScene.h"
#include "views/model/CvModelBoxes.h"
#include "views/model/CvModelKinds.h"

#include <map>
#include <tuple>

namespace {

// A channel whose references are scripted: the objects it refers to, with their flags.
class ReferringChannel : public CjeChannelReal {
public:
    // Returns 1 for an object in the map, even when its flags are 0, and 0 for others. The flags
    // are ORed into the caller's value, so a caller that asks for several targets in turn can
    // collect them all.
    int References(CjeSOB* target, int, int& flags) override {
        const auto it = refers.find(target);
        if (it == refers.end())
            return 0;
        flags |= it->second;
        return 1;
    }
    // The objects serve as keys by address only; the map does not own them.
    std::map<CjeSOB*, int> refers;
};

// One reported relation. The three flags stand in the order in which EnumerateLinks passes them.
struct Link {
    CjeSOB* from;
    CjeSOB* to;
    bool solid, out, in;
};

// Runs the box's enumeration and keeps each report in call order, so a test can count the lines as
// well as look for one.
std::vector<Link> LinksOf(CvModelVOB* box) {
    std::vector<Link> links;
    box->EnumerateLinks(
        [&](CjeSOB* f, CjeSOB* t, bool s, bool o, bool i) {
            links.push_back({f, t, s, o, i});
        },
        nullptr);
    return links;
}

// A source with fixed answers.
class FixedSource : public CjrSceneSource {
public:
    // Value 3.5, upper 50 and 3 decimals all differ from what an unbound variable answers, so
    // binding or unbinding this source is visible to Refresh.
    double GetValue() override { return 3.5; }
    double GetUpper() override { return 50.0; }
    std::int32_t GetDecimals() override { return 3; }
};

} // namespace

// A plain variable has one colour for body and title. For a stepped one the display form decides
// which part takes the bound colour: forms 2 and 3 the body, forms 1 and 4 the title.
TEST(ModelKinds, VariableColoursFollowBindingAndDisplayForm) {
    ModelDoc m;
    auto* variable = dynamic_cast<CjeChannelVariable*>(m.Make(CjeSOBKind::Variable));
    ASSERT_TRUE(variable);
    auto* box = dynamic_cast<CvModelVariable*>(ModelDoc::Box(variable));
    ASSERT_TRUE(box);
    struct Case {
        CjeSOBKind kind;
        int form;
        std::int32_t body, title;
    } cases[] = {
        {CjeSOBKind::Variable, 1, kModelVariableColour, kModelVariableColour},
        {CjeSOBKind::Variable, 2, kModelVariableColour, kModelVariableColour},
        {CjeSOBKind::SteppedVariable, 2, kModelBoundColour, kModelVariableColour},
        {CjeSOBKind::SteppedVariable, 3, kModelBoundColour, kModelVariableColour},
        {CjeSOBKind::SteppedVariable, 1, kModelVariableColour, kModelBoundColour},
        {CjeSOBKind::SteppedVariable, 4, kModelVariableColour, kModelBoundColour},
    };
    for (const Case& c : cases) {
        // Kind and form change on the live object with no refresh of the box, so both colours must
        // be worked out from the object at each call.
        variable->SetKind(c.kind);
        variable->m_style = c.form;
        EXPECT_EQ(box->GetBodyColour(), c.body) << StoredSOBKind(c.kind) << " " << c.form;
        EXPECT_EQ(box->GetTitleColour(), c.title) << StoredSOBKind(c.kind) << " " << c.form;
    }
    // Returns the object to the kind it was made with before the document is torn down.
    variable->SetKind(CjeSOBKind::Variable);
}

TEST(ModelKinds, AGroupMadeWhileShiftIsHeldIsTheStrongerYellow) {
    BYTE keys[256] = {};
    // The high bit of a key's byte marks it as down. SetKeyboardState changes only the calling
    // thread's table, which GetKeyState reads and GetAsyncKeyState does not.
    keys[VK_SHIFT] = 0x80;
    ASSERT_TRUE(SetKeyboardState(keys));
    // The key is looked at during construction, so this box must be made while the table says
    // Shift is down. Its colour is read after the release and must still be the stronger one.
    CvModelGroup held;
    // Releasing the key serves the second box and also keeps Shift from appearing held to later
    // tests on this thread.
    keys[VK_SHIFT] = 0;
    ASSERT_TRUE(SetKeyboardState(keys));
    CvModelGroup plain;
    EXPECT_EQ(held.GetBodyColour(), kModelGroupStrongColour);
    EXPECT_EQ(plain.GetBodyColour(), kModelGroupColour);
}

TEST(ModelKinds, AFormulaThatDefinesAChannelIsNotShown) {
    ModelDoc m;
    auto* variable = dynamic_cast<CjeChannelVariable*>(m.Make(CjeSOBKind::Variable));
    auto* formula = dynamic_cast<CjeFormula*>(m.Make(CjeSOBKind::Formula));
    ASSERT_TRUE(variable && formula);
    CvModelVOB* box = ModelDoc::Box(formula);
    ASSERT_TRUE(box);
    // Checked before the output is set, so that the change below is known to come from SetOutput
    // and not from a box that was hidden from the start.
    EXPECT_TRUE(box->IsShown());
    formula->SetOutput(variable);
    EXPECT_FALSE(box->IsShown());
    EXPECT_TRUE(LinksOf(box).empty());
}

TEST(ModelKinds, AClosedGroupReportsEachRelationOnceWithEveryMembersFlags) {
    ModelDoc m;
    auto ownedChannel = std::make_unique<ReferringChannel>();
    // The raw pointer has to be taken before the move into AddSOB, which leaves ownedChannel
    // empty.
    auto* channel = ownedChannel.get();
    channel->SetKind(CjeSOBKind::CalcChannel);
    channel->SetDoc(&m.doc);
    m.doc.GetSys()->AddSOB(std::move(ownedChannel));
    CjeSOB* first = m.Make(CjeSOBKind::Constant);
    CjeSOB* second = m.Make(CjeSOBKind::Constant);
    auto* group = dynamic_cast<CjeGroup*>(m.Make(CjeSOBKind::Group));
    ASSERT_TRUE(group && group->AddMember(first) && group->AddMember(second));
    // The same channel refers to both members, once with 0x20 and once with no flags. That gives
    // two relations to fold into one, with flags that differ by member.
    channel->refers[first] = 0x20;
    channel->refers[second] = 0;
    // Places the group at 500, 500, well away from where its members were placed, so both start
    // outside its box.
    ModelDoc::Box(group)->SetRectNormalized(RECT{500, 500, 564, 548});

    group->m_open = false;
    std::vector<Link> links = LinksOf(ModelDoc::Box(group));
    // Closed, the group speaks for its members: two relations to the same channel come out as one
    // link that starts at the group, not at a member.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].from, group);
    EXPECT_EQ(links[0].to, channel);
    EXPECT_TRUE(links[0].solid);
    // Only the first member's relation carries 0x20, yet the single link has it, so the flags of
    // both members are combined and not just those of the last one asked.
    EXPECT_TRUE(links[0].out);
    EXPECT_FALSE(links[0].in);

    // Open, the group draws a line to each member outside its box; a member inside the
    // group's box gets none, and reports none to the group.
    group->m_open = true;
    // 510 to 540 by 505 to 530 lies within the group's 500 to 564 by 500 to 548, so this member
    // counts as inside. The second one stays outside and is the only target left.
    ModelDoc::Box(first)->SetRectNormalized(RECT{510, 505, 540, 530});
    links = LinksOf(ModelDoc::Box(group));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].to, second);
    for (const Link& link : LinksOf(ModelDoc::Box(first)))
        EXPECT_NE(link.to, group);
    // The member's list may hold other relations, such as the one with the channel, so the test
    // searches it for the group instead of counting entries.
    bool toGroup = false;
    for (const Link& link : LinksOf(ModelDoc::Box(second)))
        toGroup = toGroup || link.to == group;
    EXPECT_TRUE(toGroup);
}

TEST(ModelKinds, AnEmptyCaptionDrawsOnlyFillAndFrame) {
    ModelDoc m;
    auto* caption = dynamic_cast<CjeCaption*>(m.Make(CjeSOBKind::ModelCaption));
    ASSERT_TRUE(caption);
    caption->m_text.clear();
    CvModelVOB* box = ModelDoc::Box(caption);
    box->SetRectNormalized(RECT{10, 10, 74, 58});
    // A green ground keeps untouched pixels apart from the black and white ones counted below.
    ModelSurface s(100, 100, RGB(0, 128, 0));
    box->Draw(&s.dc);
    // The border of a 64 by 48 box: 128 + 96 - 4 = 220 pixels, the four corners being counted
    // once. With the 62 * 46 = 2852 white ones this makes 3072 = 64 * 48, which leaves no pixel
    // for text.
    const int frame = 2 * 64 + 2 * 48 - 4;
    EXPECT_EQ(s.Count(RGB(0, 0, 0)), frame);
    EXPECT_EQ(s.Count(RGB(255, 255, 255)), 62 * 46);

    caption->m_text = u"Hello";
    // A fresh surface, so that black pixels beyond the frame's 220 can only come from the text.
    ModelSurface t(100, 100, RGB(0, 128, 0));
    box->Draw(&t.dc);
    EXPECT_GT(t.Count(RGB(0, 0, 0)), frame);
}

TEST(ModelKinds, ChannelBoxesRepaintOnlyWhenTheirTextChanged) {
    ModelDoc m;
    auto* channel = dynamic_cast<CjeChannel*>(m.Make(CjeSOBKind::AnalogChannel));
    ASSERT_TRUE(channel);
    auto* box = dynamic_cast<CvModelChannel*>(ModelDoc::Box(channel));
    ASSERT_TRUE(box);
    // In this mode and with style 1 the box's value text is the channel's name, so renaming the
    // channel is enough to change what the box shows.
    m.doc.m_mode = CjeDocMode::Modelling;
    channel->m_style = 1;
    channel->SetName(u"Light");
    box->RefreshValue();
    EXPECT_TRUE(box->IsChanged());
    // Clears the flag as a repaint would. Without this the next check could not tell an old change
    // from a new one.
    box->SetChanged(false);
    box->RefreshValue();
    EXPECT_FALSE(box->IsChanged());
    channel->SetName(u"Sound");
    box->RefreshValue();
    EXPECT_TRUE(box->IsChanged());
    EXPECT_EQ(box->LastValueText(), CxxTString(u"Sound"));
}

TEST(SceneVariable, UnboundAnswersAndRefresh) {
    CjrSceneVariable variable;
    EXPECT_EQ(variable.GetUpper(), 100.0);
    EXPECT_EQ(variable.GetLower(), 0.0);
    EXPECT_EQ(variable.GetDecimals(), 1);
    EXPECT_EQ(variable.GetColour(), 0x02000000);
    EXPECT_FALSE(variable.Refresh()) << "a new variable holds the unbound values";
    FixedSource source;
    variable.SetSource(&source);
    EXPECT_TRUE(variable.Refresh());
    EXPECT_EQ(variable.CachedValue(), 3.5);
    variable.SetSource(nullptr);
    // Unbinding changes the values from the source's back to the unbound ones, so the first
    // refresh reports a change and the second finds nothing new.
    EXPECT_TRUE(variable.Refresh());
    EXPECT_FALSE(variable.Refresh());
    // Code 3 on an unbound variable answers false and changes nothing.
    EXPECT_FALSE(variable.OnLinkNotify(nullptr, 3, nullptr));
    variable.SetSource(&source);
    // A notice is obeyed only when it comes from the bound source; one from any other sender must
    // leave the binding alone.
    EXPECT_FALSE(variable.OnLinkNotify(&variable, 0, nullptr)) << "not its source";
    EXPECT_EQ(variable.GetSource(), &source);
    // Code 0 from the source itself unbinds the variable. This keeps it from holding a pointer to
    // a source that is going away.
    EXPECT_TRUE(variable.OnLinkNotify(&source, 0, nullptr));
    EXPECT_EQ(variable.GetSource(), nullptr);
    EXPECT_EQ(variable.CachedUpper(), 100.0);
}

TEST(SceneVariable, AVersionOneVariableReadsOneDecimalPlace) {
    VectorArchive out(true);
    // A class header written by hand: schema 1, then 16, the length of the name.
    const std::uint16_t header[] = {1, 16};
    out.RawWrite(header, 2, 2);
    out.RawWrite("CjrSceneVariable", 1, 16);
    out.WriteUInt16(0); // no source
    // Of these three, 80 is read as the upper value and 42 as the value itself. The colour follows
    // directly, because this version stores no number of decimals.
    for (double v : {80.0, 20.0, 42.0})
        out.WriteDouble(v);
    out.WriteInt32(0x020000FF);
    CjrSceneVariable variable;
    FixedSource source;
    variable.SetSource(&source);
    // Puts 3 into the cached decimals first, so the 1 found after reading must have been set by
    // the reading and is not just the starting value.
    variable.Refresh(); // three decimals from the source
    VectorArchive in(out.bytes);
    variable.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(variable.CachedDecimals(), 1);
    EXPECT_EQ(variable.CachedUpper(), 80.0);
    EXPECT_EQ(variable.CachedValue(), 42.0);
    EXPECT_EQ(variable.CachedColour(), 0x020000FF);
    // The stored null source replaces the binding. That also matters for lifetime, since source is
    // destroyed before variable.
    EXPECT_EQ(variable.GetSource(), nullptr);
}

TEST(SceneGraph, AVersionOneGraphKeepsItsSecondScale) {
    CjrSceneGraphStd written;
    // The two ranges differ in both ends, so a reader that swapped the first and third scales
    // would be caught.
    written.m_first.SetVisibleRangeValues(5, 50);
    written.m_third.SetVisibleRangeValues(7, 70);
    VectorArchive out(true);
    const std::uint16_t header[] = {1, 16};
    out.RawWrite(header, 2, 2);
    out.RawWrite("CjrSceneGraphStd", 1, 16);
    int slot = 0;
    out.RegisterObject(&slot); // the class's place in the archive's table
    written.m_first.Serialize(out);
    written.m_third.Serialize(out);

    CjrSceneGraphStd graph;
    // Version one has no second scale, so this range must survive the reading, while the index set
    // next must be reset to -1. Both start with values that show the difference.
    graph.m_second.SetVisibleRangeValues(1, 2);
    graph.m_index1 = 4;
    VectorArchive in(out.bytes);
    graph.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(graph.m_first.GetVisibleRange().m_max, 50);
    EXPECT_EQ(graph.m_third.GetVisibleRange().m_min, 7);
    EXPECT_EQ(graph.m_second.GetVisibleRange().m_max, 2);
    EXPECT_EQ(graph.m_index1, -1);

    // The current layout carries all three, and reads back into the same bytes.
    VectorArchive now(true);
    // Writes the graph just read from the old layout, so the second range found at the end has
    // travelled through the current one.
    graph.Serialize(now);
    CjrSceneGraphStd back;
    VectorArchive again(now.bytes);
    back.Serialize(again);
    EXPECT_EQ(back.m_second.GetVisibleRange().m_max, 2);
}

TEST(ModelGraphBox, SchemaOneReadsTwoChannelsAndTwoVariables) {
    CvModelGraph source;
    source.SetRectNormalized(RECT{10, 10, 90, 70});
    VectorArchive out(true);
    const std::uint16_t header[] = {1, 12};
    out.RawWrite(header, 2, 2);
    out.RawWrite("CvModelGraph", 1, 12);
    int slot = 0;
    out.RegisterObject(&slot);
    // The qualified call writes only the base part. An unqualified one would run the graph's own
    // Serialize and write the current layout into a stream that claims schema 1.
    source.CvModelVOB::Serialize(out);
    out.WriteUInt16(0); // the first scale's channel
    out.WriteUInt16(0); // the third scale's channel
    // The third scale's variable comes before the first's, the reverse of the two channels above.
    // Schema 1 holds no second variable.
    source.m_variable3.Serialize(out);
    source.m_variable1.Serialize(out);
    source.m_graph.Serialize(out);
    source.m_font.Serialize(out);
    // Five flags of which only the third is false; m_option3 reads back false, which pins the
    // order. The sixth option is not among them and follows after the caption.
    for (int i = 0; i < 5; ++i)
        out.WriteBool(i != 2);
    out.WriteInt32(3);
    CxxTString(u"Growth").Write(out);
    out.WriteBool(true);

    CvModelGraph graph;
    // Schema 1 does not store m_value, so reading has to set it to 0; the 9 shows whether that
    // happens.
    graph.m_value = 9;
    VectorArchive in(out.bytes);
    graph.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(graph.m_value, 0);
    EXPECT_EQ(graph.m_mode, 3);
    EXPECT_FALSE(graph.m_option3);
    EXPECT_TRUE(graph.m_option6);
    EXPECT_EQ(graph.m_caption, CxxTString(u"Growth"));
    EXPECT_TRUE(RectIs(graph.Rect(), 10, 10, 90, 70));
}

TEST(ModelGraphBox, DroppingAChannelItDoesNotShowChangesNothing) {
    ModelDoc m;
    auto* shown = dynamic_cast<CjeChannel*>(m.Make(CjeSOBKind::AnalogChannel));
    auto* other = dynamic_cast<CjeChannel*>(m.Make(CjeSOBKind::AnalogChannel));
    CjeSOB* object = m.Make(CjeSOBKind::ModelGraph);
    ASSERT_TRUE(shown && other && object);
    auto* box = new CvModelGraph();
    box->SetObject(object);
    // The object owns the box from here on, and box is only borrowed. The box already knows its
    // object, so the link holds in both directions.
    object->SetVisual(std::unique_ptr<CjeVisualObject>(box));
    m.Data().Append(object);
    box->m_variable1.SetSource(&shown->GetSceneSource());
    // Three recorded values on the scale fed by m_variable1. They show whether dropping a channel
    // also throws away its curve.
    box->m_graph.m_first.m_values.assign({1.0, 2.0, 3.0});
    EXPECT_TRUE(box->ShowsChannel(shown));
    EXPECT_FALSE(box->ShowsChannel(other));
    EXPECT_TRUE(object->UsesObject(shown)) << "the engine object asks its box";

    m.owner.passed.clear();
    // The channel is not shown, so the call must neither ask for a repaint nor touch the recorded
    // values.
    box->DropChannel(other);
    EXPECT_TRUE(m.owner.passed.empty());
    EXPECT_EQ(box->m_graph.m_first.GetValueCount(), 3);

    // Goes through the engine object this time, which passes the request on to its box: the
    // variable is unbound, its three values are cleared and one repaint is asked for.
    object->DropReference(shown);
    EXPECT_EQ(box->m_variable1.GetSource(), nullptr);
    EXPECT_EQ(box->m_graph.m_first.GetValueCount(), 0);
    EXPECT_EQ(m.owner.passed.size(), 1u);
}

TEST(ModelBarBox, AStoredBarReadsBackItsLinkAndSettings) {
    ModelDoc m;
    auto* channel = dynamic_cast<CjeChannel*>(m.Make(CjeSOBKind::AnalogChannel));
    CjeSOB* object = m.Make(CjeSOBKind::ModelBar);
    ASSERT_TRUE(channel && object);
    auto* bar = new CvModelBar();
    bar->SetObject(object);
    object->SetVisual(std::unique_ptr<CjeVisualObject>(bar));
    m.Data().Append(object);
    bar->m_variable.SetSource(&channel->GetSceneSource());
    // Colour and flag are set by hand to values that the loaded bar is checked against, next to
    // the link to its channel.
    bar->m_barColour = 0x020000FF;
    bar->m_flagB = false;
    EXPECT_TRUE(bar->ShowsChannel(channel));
    const auto bytes = m.Store();

    ModelDoc back;
    back.Load(bytes);
    CvModelBar* read = nullptr;
    CjeChannel* readChannel = nullptr;
    // Finds both objects by kind, so the test does not depend on the order in which loading files
    // them.
    for (CjeSOB* o : back.doc.GetSys()->GetAll()) {
        if (o->GetKind() == CjeSOBKind::ModelBar)
            read = dynamic_cast<CvModelBar*>(o->GetVisual());
        if (o->GetKind() == CjeSOBKind::AnalogChannel)
            readChannel = dynamic_cast<CjeChannel*>(o);
    }
    ASSERT_TRUE(read && readChannel);
    EXPECT_EQ(read->m_barColour, 0x020000FF);
    EXPECT_FALSE(read->GetFlagB());
    // The link must lead to the source of the channel loaded with it. The first document is still
    // alive, so a pointer to the old channel would look valid and only this comparison reveals it.
    EXPECT_EQ(read->GetSource(), &readChannel->GetSceneSource());
    EXPECT_EQ(read->m_icon.GetSource(), nullptr) << "no picture stored, none shown";
    EXPECT_EQ(back.Store(), bytes);
}

namespace {

// A media list that records which items their holders let go of.
struct ReleaseLog : CaaMediaManager {
    // The pointer is noted before the call goes on, because Release takes it by reference and may
    // change it.
    void Release(CaaMedia*& item) override {
        released.push_back(item);
        CaaMediaManager::Release(item);
    }
    std::vector<CaaMedia*> released;
};

} // namespace

// The document's pictures are read before the boxes that show them, so a bar's picture
// arrives as a reference to a picture the archive already knows. Registering the picture
// on both sides maps that reference back onto the very object, which is how a bar can be
// read over the picture it already shows.
TEST(ModelBarBox, ReadingItsPictureKeepsTheIconOnlyWhenThePictureChanges) {
    // Declared before the pictures that name it as their owner and before the bars, so it is
    // destroyed last and can take each release.
    ReleaseLog media;
    CaaPic stored;
    CaaPic other;
    stored.m_owner = &media;
    other.m_owner = &media;

    CvModelBar writer;
    writer.m_icon.SetSource(&stored);
    VectorArchive out(true);
    // Must come before Serialize: the picture is then already in the table, and the bar writes a
    // reference to it instead of the picture itself.
    ASSERT_TRUE(ArchiveRegisterObject(out, &stored));
    writer.Serialize(out);
    // Lets go of the picture before the loop starts, so the writer has no part in the releases
    // logged there.
    writer.m_icon.SetSource(nullptr);

    struct Case {
        const char* name;
        CaaPic* shown;
        bool keepsIcon;
        std::vector<CaaMedia*> released;
    };
    // Reading the stored picture over itself keeps the drawn icon and releases nothing. Over
    // another picture it releases that one, once. Over none there is nothing to release, but the
    // icon must still be rendered.
    const Case cases[] = {
        {"the picture it shows", &stored, true, {}},
        {"another picture", &other, false, {&other}},
        {"no picture", nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar of the previous round lets go of its picture at the end, so the log has to start
        // empty for each case.
        media.released.clear();
        CvModelBar bar;
        bar.m_icon.SetSource(c.shown);
        // A drawn icon: its cache holds the picture and is up to date.
        bar.m_icon.m_valid = true;
        // Valid and not dirty is the state after drawing. A changed source must turn both around,
        // so the two checks below are exact opposites.
        bar.m_icon.m_dirty = false;

        VectorArchive in(out.bytes);
        // Each round reads the same bytes through a new archive with an empty table, so the
        // picture is registered again, and first, to get the number it had when written.
        ASSERT_TRUE(ArchiveRegisterObject(in, &stored));
        bar.Serialize(in);
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_FALSE(in.HasUnclaimed()) << "the reference is the registered picture, not a new one";

        EXPECT_EQ(bar.m_icon.GetSource(), &stored);
        EXPECT_EQ(media.released, c.released);
        EXPECT_EQ(bar.m_icon.m_valid, c.keepsIcon) << "a new source is rendered again";
        EXPECT_EQ(bar.m_icon.m_dirty, !c.keepsIcon);
        // Gives the picture back while the log and the pictures still exist, so the bar goes out
        // of scope holding nothing.
        bar.m_icon.SetSource(nullptr);
    }
}
