#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeReadings.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Objects owned by the test, filed in a list in order.
struct Members {
    std::vector<std::unique_ptr<TestSOB>> objects;
    CjeSOBList list;
    TestSOB* Add(const std::u16string& symbol, const std::u16string& name = u"") {
        objects.push_back(std::make_unique<TestSOB>());
        objects.back()->m_symbol = symbol;
        objects.back()->m_name = name;
        list.Append(objects.back().get());
        return objects.back().get();
    }
};

// Notes each part of a sample it hears; may take another member out of the list while it
// takes the readings.
class SampleProbe : public CjeSOB {
public:
    SampleProbe(std::string name, std::vector<std::string>& heard, bool alone = false)
        : m_name(std::move(name)), m_heard(heard), m_alone(alone) {}
    bool SensesAlone() const override { return m_alone; }
    void BeginSample() override { m_heard.push_back("begin " + m_name); }
    void SensingItemTimed(int item, const CjeReadings&) override {
        m_heard.push_back("sense " + m_name + " " + std::to_string(item));
        if (m_list && m_leaving)
            m_list->Remove(m_leaving);
    }
    int EndSample() override {
        m_heard.push_back("end " + m_name);
        return 0;
    }
    CjeSOBList* m_list = nullptr;
    CjeSOB* m_leaving = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_heard;
    bool m_alone;
};

} // namespace

TEST(CjeSOBList, PickFreeSymbolNeverHandsOutASymbolInUse) {
    const CxxTString letters = u"ABCDEFGHKMPQRW";
    Members m;
    CxxTString symbol;
    m.list.PickFreeSymbol(symbol, letters);
    EXPECT_EQ(symbol, u"A");
    m.Add(u"A");
    m.list.PickFreeSymbol(symbol, letters);
    EXPECT_EQ(symbol, u"B");
    for (char16_t c : letters.substr(1))
        m.Add(std::u16string(1, c));
    m.list.PickFreeSymbol(symbol, letters);
    EXPECT_EQ(symbol, u"AA");
    for (char16_t first : letters)
        for (char16_t second : letters)
            m.Add(std::u16string{first, second});
    EXPECT_EQ(m.list.Count(), 210);
    m.list.PickFreeSymbol(symbol, letters);
    EXPECT_EQ(symbol, u"AAA");
}

TEST(CjeSOBList, UniqueNamesCountOnFromTheFirstFreeNumber) {
    Members m;
    CxxTString name = u"Other";
    m.list.MakeUniqueName(name);
    EXPECT_EQ(name, u"Other");
    m.Add(u"A", u"Data");
    m.Add(u"B", u"Data2");
    name = u"Data";
    m.list.MakeUniqueName(name);
    EXPECT_EQ(name, u"Data3");

    // Numbering starts at 1 even when the plain symbol and name are free.
    CjeSOBList empty;
    CxxTString symbol = u"A";
    name = u"Data";
    empty.MakeUniqueNameAndSymbol(symbol, name, nullptr);
    EXPECT_EQ(symbol, u"A1");
    EXPECT_EQ(name, u"Data1");
    TestSOB* owner = m.Add(u"A1", u"X");
    m.Add(u"Q", u"Data1");
    symbol = u"A";
    name = u"Data";
    m.list.MakeUniqueNameAndSymbol(symbol, name, nullptr);
    EXPECT_EQ(symbol, u"A3"); // A1 and Data2 are taken
    EXPECT_EQ(name, u"Data3");
    // The object being renamed does not count against itself.
    symbol = u"A";
    name = u"Y";
    m.list.MakeUniqueNameAndSymbol(symbol, name, owner);
    EXPECT_EQ(symbol, u"A1");
    symbol = u"A";
    name = u"Y";
    m.list.MakeUniqueNameAndSymbolFor(symbol, name, owner, u"A1", u"");
    EXPECT_EQ(symbol, u"A2"); // the old symbol is skipped
}

TEST(CjeSOBList, PositionsAndAutomaticDeletion) {
    Members m;
    TestSOB* a = m.Add(u"A");
    TestSOB* b = m.Add(u"B");
    TestSOB stranger;
    EXPECT_EQ(m.list.ComparePositions(a, b), -1);
    EXPECT_EQ(m.list.ComparePositions(b, a), 1);
    EXPECT_EQ(m.list.ComparePositions(&stranger, &stranger), 0);
    EXPECT_EQ(m.list.ComparePositions(a, &stranger), -1);

    // Automatic members go, unless they refuse removal: each is deleted through the system
    // of its document, which owns it, while the list only points at it.
    FactoryDoubles factory;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    auto* removable = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::Variable));
    removable->m_automatic = true;
    auto* kept = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::Variable));
    kept->m_automatic = true;
    kept->m_canRemove = false;
    auto* manual = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::Variable));
    CjeSOBList list;
    list.Append(removable);
    list.Append(kept);
    list.Append(manual);
    list.DeleteAutomatic();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.First(), kept);
    EXPECT_EQ(sys.GetAll().Count(), 2);
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(sys.GetAll().IsEmpty());
}

TEST(CjeSOBList, AnObjectInTwoListsIsStoredOnceAndThenReferred) {
    CjeSOB shared;
    CjeSOBList first, second;
    first.Append(&shared);
    second.Append(&shared);
    VectorArchive out(true);
    first.Serialize(out);
    const std::size_t afterFirst = out.bytes.size();
    second.Serialize(out);
    // The second list holds a short back-reference, not the object again.
    EXPECT_LT(out.bytes.size() - afterFirst, afterFirst);

    VectorArchive in(out.bytes);
    CjeSOBList readFirst, readSecond;
    readFirst.Serialize(in);
    readSecond.Serialize(in);
    ASSERT_EQ(readFirst.Count(), 1);
    EXPECT_EQ(readFirst.First(), readSecond.First());
    delete readFirst.First();
}

TEST(CjeSOBList, PrepareReplayStopsAtTheFirstRefusalOrException) {
    for (int failing : {0, 1}) {
        Members m;
        TestSOB* a = m.Add(u"A", u"a");
        TestSOB* b = m.Add(u"B", u"b");
        m.Add(u"C", u"c");
        (void)a;
        if (failing == 0)
            b->m_answer = false;
        else
            b->m_throw = true;
        EventLog().clear();
        int length = 0;
        EXPECT_FALSE(m.list.PrepareReplay(0, length));
        EXPECT_EQ(EventLog(), (std::vector<std::string>{"prepare a", "prepare b"}));
    }
    Members m;
    m.Add(u"A", u"a");
    int length = 0;
    EXPECT_TRUE(m.list.PrepareReplay(0, length));
    EXPECT_EQ(length, 5);
}

TEST(CjeSOBList, ChannelListsHoldChannelsOnlyAndRefuseOthersFromAFile) {
    CjeChannelList channels;
    TestSOB plain;
    TestChannel channel;
    channels.Append(&plain);
    channels.Append(&channel);
    EXPECT_EQ(channels.Count(), 1);

    // A stored list whose member is no channel.
    CjeSOB stranger;
    CjeSOBList list;
    list.Append(&stranger);
    VectorArchive out(true);
    out.SerializeClass(CjeChannelList::Creator());
    list.Serialize(out);
    VectorArchive in(out.bytes);
    CjeChannelList back;
    EXPECT_THROW(back.Serialize(in), ArchiveRaised);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(CjeSOBList, AStoredListMustNameTheDocumentItBelongsTo) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeDoc other{seams.services, seams.dialogs};
    CjeSOBList list;
    list.SetDoc(&doc);
    VectorArchive out(true);
    ArchiveRegisterObject(out, &doc);
    list.Serialize(out);
    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &doc);
    CjeSOBList back;
    back.SetDoc(&other);
    EXPECT_THROW(back.Serialize(in), ArchiveRaised);
}

// One item's sample goes to every member as its three broadcasts would, one after the
// other, but a member that senses alone takes its three parts at once, at its place among
// the readings; a member that leaves the list during a pass still hears that pass, whose
// members were taken when it began, but not the next one. Short lists and long ones alike.
TEST(CjeSOBList, ASampleReachesTheMembersInPassesAndSparesOneThatLeft) {
    for (const int extra : {0, 40}) {
        std::vector<std::string> heard;
        std::vector<std::unique_ptr<SampleProbe>> probes;
        CjeSOBList list;
        for (const char* name : {"a", "b", "c"}) {
            probes.push_back(std::make_unique<SampleProbe>(name, heard, name[0] == 'b'));
            list.Append(probes.back().get());
        }
        std::vector<std::unique_ptr<TestSOB>> quiet(static_cast<std::size_t>(extra));
        for (auto& q : quiet) {
            q = std::make_unique<TestSOB>();
            list.Append(q.get());
        }
        probes[0]->m_list = &list;
        probes[0]->m_leaving = probes[2].get();
        CjeReadings readings;
        list.NotifySensingSample(7, readings);
        const std::vector<std::string> expected = {"begin a",   "begin c", "sense a 7", "begin b",
                                                   "sense b 7", "end b",   "sense c 7", "end a"};
        EXPECT_EQ(heard, expected) << extra;
        EXPECT_EQ(list.Count(), 2 + extra);
    }
}
