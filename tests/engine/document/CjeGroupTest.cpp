/*
 * Tests which objects a CjeGroup takes, how it is named, stored and read back, and how a deleted
 * channel leaves the boxes that show it. Membership is recorded twice, in the group's member list
 * and in the object's own group pointer. The tests check that the two agree, and one of them
 * breaks the agreement on purpose to see what loading makes of it.
 */
#include "engine/document/objects/CjeGroup.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cje_group_test {

namespace {

using namespace channel_bytes;

// `keep` owns the object and the caller gets a plain pointer. That pointer stays valid when the
// vector grows, because only the unique_ptr moves.
TestSOB* Object(std::vector<std::unique_ptr<TestSOB>>& keep, CjeSOBKind kind) {
    keep.push_back(std::make_unique<TestSOB>(std::set<CjeSOBKind>{kind}));
    keep.back()->SetKind(kind);
    return keep.back().get();
}

TEST(CjeGroup, TakesOnlyUngroupedModelObjectsAndLetsGoOnlyOfItsOwn) {
    std::vector<std::unique_ptr<TestSOB>> keep;
    CjeGroup group;
    CjeGroup other;
    struct Case {
        CjeSOBKind kind;
        bool accepted;
    };
    // The seven model kinds are taken. Channels and groups are refused, and a refused object must
    // keep its null group pointer.
    for (const Case& c : {Case{CjeSOBKind::Variable, true}, Case{CjeSOBKind::Constant, true},
                          Case{CjeSOBKind::Formula, true}, Case{CjeSOBKind::SteppedVariable, true},
                          Case{CjeSOBKind::FormulaVariable, true}, Case{CjeSOBKind::Rule, true},
                          Case{CjeSOBKind::Action, true}, Case{CjeSOBKind::AnalogChannel, false},
                          Case{CjeSOBKind::Group, false}, Case{CjeSOBKind::ItemChannel, false}}) {
        SCOPED_TRACE(StoredSOBKind(c.kind));
        TestSOB* object = Object(keep, c.kind);
        EXPECT_EQ(group.AddMember(object), c.accepted);
        EXPECT_EQ(object->GetGroup(), c.accepted ? &group : nullptr);
    }
    EXPECT_FALSE(group.AddMember(&group));

    TestSOB* theirs = Object(keep, CjeSOBKind::Constant);
    // A constant is a kind that groups accept, so the refusals below can only come from its
    // belonging to the other group.
    ASSERT_TRUE(other.AddMember(theirs));
    EXPECT_FALSE(group.AddMember(theirs));
    EXPECT_FALSE(group.RemoveMember(theirs));
    EXPECT_EQ(theirs->GetGroup(), &other);
    EXPECT_TRUE(other.GetMembers().Contains(theirs));

    EXPECT_TRUE(group.UsesObject(keep[0].get()));
    // This takes the first object out of the list, so RemoveAll below works on the remaining ones,
    // keep[1] among them.
    group.DropReference(keep[0].get());
    EXPECT_FALSE(group.UsesObject(keep[0].get()));

    EXPECT_TRUE(group.RemoveAll());
    EXPECT_TRUE(group.GetMembers().IsEmpty());
    EXPECT_EQ(keep[1]->GetGroup(), nullptr);
    // Nothing is left to remove, and the result says so.
    EXPECT_FALSE(group.RemoveAll());
}

TEST(CjeGroup, NewGroupsTakeTheNextFreeName) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    auto* first = static_cast<CjeGroup*>(doc.GetSys()->CreateSOB(CjeSOBKind::Group));
    auto* second = static_cast<CjeGroup*>(doc.GetSys()->CreateSOB(CjeSOBKind::Group));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetName(), u"Object");
    // The first group gets the bare name, and numbering starts with 2 at the next one.
    EXPECT_EQ(second->GetName(), u"Object2");
    CxxTString label;
    EXPECT_EQ(second->GetValueLabel(label), u"Object2");
    EXPECT_TRUE(first->IsOpenGroup());
}

TEST(CjeGroup, TheArchiveKeepsNameAndOpenFlagAndDropsMembersOfOtherGroups) {
    std::vector<std::unique_ptr<TestSOB>> keep;
    CjeGroup group;
    group.SetName(u"Forces");
    group.m_open = false;
    TestSOB* own = Object(keep, CjeSOBKind::Variable);
    TestSOB* foreign = Object(keep, CjeSOBKind::Constant);
    ASSERT_TRUE(group.AddMember(own));
    // A member list that a damaged file could hold: one of another group, and the group.
    CjeGroup other;
    // Setting the pointer and appending directly bypass AddMember, which would refuse both
    // entries. The list then holds three members, of which only `own` may survive loading.
    foreign->SetGroup(&other);
    group.GetMembers().Append(foreign);
    group.GetMembers().Append(&group);

    CxxArchiveMem out;
    out.m_storing = true;
    ArchiveRegisterObject(out, static_cast<CjeSOB*>(own));
    ArchiveRegisterObject(out, static_cast<CjeSOB*>(foreign));
    // On the reading side `back` is registered in this place, so the group's reference to itself
    // turns into a reference to `back`.
    ArchiveRegisterObject(out, &group);
    group.Serialize(out);

    CjeGroup back;
    // The member's own group reference reads as the group being read.
    own->SetGroup(&back);
    CxxArchiveMem in;
    LoadInto(in, Stored(out));
    ArchiveRegisterObject(in, static_cast<CjeSOB*>(own));
    ArchiveRegisterObject(in, static_cast<CjeSOB*>(foreign));
    ArchiveRegisterObject(in, &back);
    // A member is kept only if its group pointer names the group being read. `own` points to
    // `back` and stays, while `foreign` points to `other` and is dropped.
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(back.GetName(), u"Forces");
    EXPECT_FALSE(back.IsOpenGroup());
    EXPECT_EQ(back.GetMembers().Count(), 1);
    EXPECT_TRUE(back.GetMembers().Contains(own));
    EXPECT_TRUE(back.RemoveAll());
    EXPECT_TRUE(back.GetMembers().IsEmpty());
    // Dropping the foreign member must not touch its tie to its real group.
    EXPECT_EQ(foreign->GetGroup(), &other);
}

// A box that shows one channel and forgets it when told.
class TestBox : public CjeModelBox {
public:
    // Holds a reference to the caller's variable, so the test can watch the change after the box
    // has been handed over. The variable has to outlive the box's use.
    explicit TestBox(CjeSOB*& shown) : m_shown(shown) {}
    void Serialize(CxxArchive&) override {}
    // A null channel counts as not shown, even after m_shown has itself become null.
    bool ShowsChannel(const CjeSOB* channel) override { return channel && channel == m_shown; }
    void RefreshChannel(CjeSOB* channel) override {
        if (channel == m_shown)
            m_shown = nullptr;
    }
    CjeSOB*& m_shown;
};

TEST(CjeGroup, DeletingAChannelDetachesItFromTheBarAndGraphBoxes) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    auto* channel = doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel);
    ASSERT_NE(channel, nullptr);
    CjeSOB* barShows = channel;
    CjeSOB* graphShows = channel;
    CjeSOB* bar = doc.GetSys()->CreateSOB(CjeSOBKind::ModelBar);
    CjeSOB* graph = doc.GetSys()->CreateSOB(CjeSOBKind::ModelGraph);
    ASSERT_TRUE(bar && graph);
    bar->SetVisual(std::make_unique<TestBox>(barShows));
    graph->SetVisual(std::make_unique<TestBox>(graphShows));
    EXPECT_TRUE(bar->UsesObject(channel));
    EXPECT_TRUE(graph->UsesObject(channel));

    // Only RefreshChannel clears the two variables, so Delete has to reach the boxes of both the
    // bar and the graph.
    channel->Delete();
    EXPECT_EQ(barShows, nullptr);
    EXPECT_EQ(graphShows, nullptr);
}

} // namespace

} // namespace cje_group_test
