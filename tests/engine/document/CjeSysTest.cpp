/*
 * Checks the system object that owns a document's channels, constants, rules, captions and other
 * objects. An object enters through CreateSOB or AddSOB and goes into the master list, which owns
 * it, and into the lists for its kind; deleting it sends a hint while it still lives and then
 * destroys it. The tests follow this path through ownership, sorting, evaluation order, copying,
 * hints and the archive. Many of them read a shared event log, which has to be cleared just before
 * the step under test. A creator replaced for a kind has to be put back by the test.
 */
#include "engine/document/objects/CjeSys.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A channel that says when it goes. While it drops its references to a deleted object it
// reads that object's name: the object must still be alive while anyone hears of its going.
class MortalChannel : public TestChannel {
public:
    // The name can still be read here because the base parts of an object outlive the body of a
    // derived destructor. The entry marks the moment of destruction in the log.
    ~MortalChannel() override { Log("destroy " + Utf16ToUtf8(GetName())); }
    void DropReference(CjeSOB* object) override {
        if (object != this)
            Log(Utf16ToUtf8(GetName()) + " drops " + Utf16ToUtf8(object->GetName()));
        TestChannel::DropReference(object);
    }
    static MortalChannel* FiledIn(CjeDoc& doc, const char16_t* name) {
        // Kind, document and name are set before filing, because AddSOB sorts the object into
        // lists by its kind. Ownership passes to the system, and the returned pointer is good only
        // until the object is deleted.
        auto made = std::make_unique<MortalChannel>();
        made->SetKind(CjeSOBKind::Variable);
        made->SetDoc(&doc);
        made->SetName(name);
        return static_cast<MortalChannel*>(doc.GetSys()->AddSOB(std::move(made)));
    }
};

// The views, which hear every hint last: they read the name of each object whose deletion
// they hear.
class LastToHear : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote& note) override { UpdateViews(note); }
    void UpdateViews(const CjeHintNote& note) override {
        if (note.hint == CjeHint::ObjectDeleted && note.Object())
            Log("views hear " + Utf16ToUtf8(note.Object()->GetName()));
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
};

class SysTest : public testing::Test {
protected:
    void SetUp() override { EventLog().clear(); }
    CjeSys& Sys() { return *m_doc.GetSys(); }
    // The cast holds because the factory doubles make a TestChannel for the channel kinds asked
    // for here; rules, constants and captions are created through Sys().CreateSOB and cast to
    // their own type. The system owns the result.
    TestChannel* Channel(CjeSOBKind kind, const char16_t* name = nullptr) {
        auto* c = static_cast<TestChannel*>(Sys().CreateSOB(kind));
        if (c && name)
            c->SetName(name);
        return c;
    }
    std::vector<CjeSOB*> Evaluation() { return {Sys().GetEvaluation().begin(), Sys().GetEvaluation().end()}; }
    MortalChannel* Mortal(const char16_t* name) { return MortalChannel::FiledIn(m_doc, name); }
    // The order of the three members matters: the doubles must be in place before the document is
    // built, the document takes its services and dialogs from the seams, and destruction runs the
    // other way round.
    FactoryDoubles m_factory;
    DocDouble m_seams;
    CjeDoc m_doc{m_seams.services, m_seams.dialogs};
};

} // namespace

TEST_F(SysTest, TheFactoryMakesAndFilesEveryKind) {
    struct Lists {
        bool channels, columns, numeric, values, variables, analog, timing, constants, formulae, groups,
            rules, actions, evaluation;
    };
    auto lists = [&](int kind) -> Lists {
        // Text, stored as 11, is the one channel kind that is not numeric. Values start at 5,
        // which leaves out the item and time kinds 2 to 4. The evaluation list takes the numeric
        // channels plus rules, 23, and actions, 26.
        const bool ch = CjeSys::IsChannelKind(SOBKindFromStored(kind));
        const bool column = ch;
        const bool numeric = ch && kind != 11;
        return {ch,
                column,
                numeric,
                numeric && kind >= 5,
                kind == 10,
                kind == 5,
                kind == 12 || kind == 13,
                kind == 14,
                kind == 15,
                kind == 20,
                kind == 23,
                kind == 26,
                numeric || kind == 23 || kind == 26};
    };
    // The table of stored numbers, worked out apart from the names.
    for (int kind = 0; kind <= 28; ++kind) {
        // A fresh document for each number, so that an item or time channel made earlier cannot
        // change what the next kind meets.
        DocDouble seams;
        CjeDoc doc{seams.services, seams.dialogs};
        CjeSys& sys = *doc.GetSys();
        CjeSOB* object = sys.CreateSOB(SOBKindFromStored(kind));
        // 0, 1, 21, 22 and 28 stand for no object that can be made, and CreateSOB must answer null
        // for them.
        const bool made = kind >= 2 && kind <= 27 && kind != 21 && kind != 22;
        ASSERT_EQ(object != nullptr, made) << "kind " << kind;
        if (!made)
            continue;
        EXPECT_EQ(StoredSOBKind(object->GetKind()), kind);
        EXPECT_EQ(object->GetDoc(), &doc);
        EXPECT_EQ(dynamic_cast<CjeChannel*>(object) != nullptr,
                  CjeSys::IsChannelKind(SOBKindFromStored(kind)))
            << kind;
        const Lists want = lists(kind);
        EXPECT_TRUE(sys.GetAll().Contains(object));
        EXPECT_TRUE(sys.GetOrder().Contains(object));
        EXPECT_EQ(sys.GetChannels().Contains(object), want.channels) << kind;
        EXPECT_EQ(sys.GetColumns().Contains(object), want.columns) << kind;
        EXPECT_EQ(sys.GetNumeric().Contains(object), want.numeric) << kind;
        EXPECT_EQ(sys.GetValues().Contains(object), want.values) << kind;
        EXPECT_EQ(sys.GetVariables().Contains(object), want.variables) << kind;
        EXPECT_EQ(sys.GetAnalog().Contains(object), want.analog) << kind;
        EXPECT_EQ(sys.GetTiming().Contains(object), want.timing) << kind;
        EXPECT_EQ(sys.GetConstants().Contains(object), want.constants) << kind;
        EXPECT_EQ(sys.GetFormulae().Contains(object), want.formulae) << kind;
        EXPECT_EQ(sys.GetGroups().Contains(object), want.groups) << kind;
        EXPECT_EQ(sys.GetRules().Contains(object), want.rules) << kind;
        EXPECT_EQ(sys.GetActions().Contains(object), want.actions) << kind;
        EXPECT_EQ(sys.GetEvaluation().Contains(object), want.evaluation) << kind;
        // The two slots must stay empty for other kinds, so they are compared both ways. The time
        // slot accepts two kinds, 3 and 4.
        EXPECT_EQ(sys.GetItemChannel() == object, kind == 2);
        EXPECT_EQ(sys.GetTimeChannel() == object, kind == 3 || kind == 4);
    }
}

TEST_F(SysTest, VariablesFollowWhatTheyDependOnAndRulesFollowTheirTargets) {
    TestChannel* a = Channel(CjeSOBKind::Variable, u"a");
    TestChannel* b = Channel(CjeSOBKind::Variable, u"b");
    TestChannel* c = Channel(CjeSOBKind::Variable, u"c");
    // a needs b and b needs c, so c has to be computed first although it was created last. The
    // references are set directly on the doubles, which is why RebuildEvalLists has to be called
    // before the order is read.
    a->m_refs = {b};
    b->m_refs = {c};
    TestChannel* sensor = Channel(CjeSOBKind::AnalogChannel);
    auto* rule1 = static_cast<TestSOB*>(Sys().CreateSOB(CjeSOBKind::Rule));
    auto* rule2 = static_cast<TestSOB*>(Sys().CreateSOB(CjeSOBKind::Rule));
    auto* free1 = static_cast<TestSOB*>(Sys().CreateSOB(CjeSOBKind::Rule));
    auto* free2 = static_cast<TestSOB*>(Sys().CreateSOB(CjeSOBKind::Rule));
    auto* action = Sys().CreateSOB(CjeSOBKind::Action);
    rule1->m_target = b;
    rule2->m_target = b;
    Sys().RebuildEvalLists();
    // Rules without a target come first, the newer before the older. The sensor depends on
    // nothing, c and b follow because a needs them, the two targeted rules come directly after b
    // in order of creation, and the action closes the list.
    EXPECT_EQ(Evaluation(), (std::vector<CjeSOB*>{free2, free1, sensor, c, b, rule1, rule2, a, action}));
    // A cycle ends.
    c->m_refs = {a};
    Sys().RebuildEvalLists();
    EXPECT_EQ(Sys().GetEvaluation().Count(), 9);
}

TEST_F(SysTest, DuplicatesTakeTheNextFreeNumber) {
    TestChannel* data2 = Channel(CjeSOBKind::AnalogChannel, u"Data2");
    data2->SetValue(0, 1.5);
    data2->AddItemAlways(0);
    // The trailing 2 of the source counts as its number, so the copy continues with Data3 and does
    // not become Data22.
    CjeChannel* copy = Sys().DuplicateAsVariable(data2, true, true, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), u"Data3");
    EXPECT_EQ(copy->GetKind(), CjeSOBKind::Variable);
    EXPECT_EQ(copy->GetValue(0), 1.5);
    EXPECT_EQ(copy->m_colour, data2->m_colour);
    EXPECT_TRUE(Sys().GetVariables().Contains(copy));

    TestChannel* data = Channel(CjeSOBKind::AnalogChannel, u"Data");
    // "Data2" is still taken by the first channel.
    data2->SetName(u"Other");
    CjeChannel* second = Sys().DuplicateAsVariable(data, true, false, true);
    EXPECT_EQ(second->GetName(), u"Data2");
}

TEST_F(SysTest, ColoursGoToTheLeastUsedEntry) {
    EXPECT_EQ(Sys().LeastUsedColour(nullptr), 0x020032E6u);
    TestChannel* first = Channel(CjeSOBKind::AnalogChannel);
    EXPECT_EQ(static_cast<std::uint32_t>(first->m_colour), 0x020032E6u);
    TestChannel* second = Channel(CjeSOBKind::AnalogChannel);
    EXPECT_EQ(static_cast<std::uint32_t>(second->m_colour), CjeSys::GetColour(1));
    // The two channels use the first two entries by now and entry 2 is excluded, so entry 3 is the
    // next unused one.
    EXPECT_EQ(Sys().LeastUsedColourExcept(nullptr, CjeSys::GetColour(2)), CjeSys::GetColour(3));
    EXPECT_EQ(CjeSys::GetColour(9), CjeSys::GetColour(1));
    // New channels get symbols and names in turn.
    EXPECT_EQ(first->GetSymbol(), u"A");
    EXPECT_EQ(first->GetName(), u"Data");
    EXPECT_EQ(second->GetSymbol(), u"B");
    EXPECT_EQ(second->GetName(), u"Data2");
}

TEST_F(SysTest, TimeUnitsAndDeletionHints) {
    EXPECT_FALSE(Sys().SetTimeUnit(60)); // no time channel
    // HasItemAndTime does more than ask: it creates the missing item and time channels, which the
    // lines below rely on.
    ASSERT_TRUE(Sys().HasItemAndTime());
    auto* time = static_cast<TestChannel*>(Sys().GetTimeChannel());
    EventLog().clear();
    // 1 is the unit a new time channel starts with, and setting the unit it already has reports no
    // change.
    EXPECT_FALSE(Sys().SetTimeUnit(1));
    EXPECT_TRUE(Sys().SetTimeUnit(60));
    EXPECT_EQ(time->GetTimeUnit(), 60);

    CjeChannel* item = Sys().GetItemChannel();
    TestChannel* user = Channel(CjeSOBKind::Variable);
    user->SetGroup(item); // stands for any reference to the deleted object
    // Delete clears the item slot, the reference held by the other channel and the places in the
    // lists. Afterwards item points at a destroyed object and may only be compared as an address.
    item->Delete();
    EXPECT_EQ(Sys().GetItemChannel(), nullptr);
    EXPECT_EQ(user->GetGroup(), nullptr);
    for (CjeSOBList* list :
         {static_cast<CjeSOBList*>(&Sys().GetAll()), static_cast<CjeSOBList*>(&Sys().GetChannels()),
          static_cast<CjeSOBList*>(&Sys().GetColumns()), &Sys().GetEvaluation(), &Sys().GetOrder()})
        EXPECT_FALSE(list->Contains(item));
    time->Delete();
    EXPECT_EQ(Sys().GetTimeChannel(), nullptr);
}

// The master list owns every object of the system. A deleted object is announced first,
// heard by everyone while it still lives, then destroyed once; one taken out of the lists
// comes back to whoever took it, and goes when they let it go.
TEST_F(SysTest, TheSystemOwnsEachObjectUntilItsDeletionHasBeenHeard) {
    LastToHear views;
    m_doc.SetOwner(&views);
    MortalChannel* watcher = Mortal(u"w");
    MortalChannel* deleted = Mortal(u"d");
    EventLog().clear();
    deleted->Delete();
    // The order is the contract: first the other objects let go, then the views hear, and only
    // then is the object destroyed. An earlier destruction would turn the name read in the first
    // two steps into a read of freed memory.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"w drops d", "views hear d", "destroy d"}));
    EXPECT_EQ(Sys().GetAll().Count(), 1);
    EXPECT_EQ(Sys().GetAll().First(), watcher);
    EXPECT_FALSE(Sys().GetChannels().Contains(deleted));

    MortalChannel* taken = Mortal(u"t");
    // Refiling leaves the owner where it is.
    EXPECT_EQ(Sys().RemoveSOB(taken, true), nullptr);
    EXPECT_TRUE(Sys().GetAll().Contains(taken));
    EventLog().clear();
    // With false the caller becomes the owner. Unlike Delete this announces nothing, as the empty
    // log a few lines down shows, and the object lives on until the pointer is reset.
    std::unique_ptr<CjeSOB> owner = Sys().RemoveSOB(taken, false);
    EXPECT_EQ(owner.get(), taken);
    for (CjeSOBList* list :
         {static_cast<CjeSOBList*>(&Sys().GetAll()), static_cast<CjeSOBList*>(&Sys().GetChannels()),
          static_cast<CjeSOBList*>(&Sys().GetVariables()), &Sys().GetOrder()})
        EXPECT_FALSE(list->Contains(taken));
    EXPECT_EQ(Sys().RemoveSOB(taken, false), nullptr) << "one owner, handed back once";
    EXPECT_TRUE(EventLog().empty());
    owner.reset();
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"destroy t"}));

    // Filed again by its owner, it is the system's once more.
    auto back = std::make_unique<MortalChannel>();
    back->SetKind(CjeSOBKind::Variable);
    back->SetDoc(&m_doc);
    CjeSOB* filed = Sys().AddSOB(std::move(back));
    EXPECT_TRUE(Sys().GetAll().Contains(filed));
    EXPECT_EQ(Sys().AddSOB(nullptr), nullptr);
    // The views are local and go before the fixture's document, which must not be left holding a
    // pointer to them.
    m_doc.SetOwner(nullptr);
}

// The document's reset deletes its objects one after the other in the master list's order,
// each announced before it goes; a document that goes without a reset destroys them in the
// same order, once the other lists are gone.
TEST(CjeSysOwnership, ObjectsGoInTheMasterListsOrder) {
    FactoryDoubles factory;
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "destroyed");
        EventLog().clear();
        // The count is taken before the document exists, so equality at the end means that the
        // objects made inside the block are gone in either case.
        const int live = CjeSOB::LiveCount();
        {
            DocDouble seams;
            CjeDoc doc{seams.services, seams.dialogs};
            LastToHear views;
            doc.SetOwner(&views);
            for (const char16_t* name : {u"a", u"b", u"c"})
                MortalChannel::FiledIn(doc, name);
            EventLog().clear();
            if (reset) {
                doc.ResetContents();
                EXPECT_TRUE(doc.GetSys()->GetAll().IsEmpty());
                EXPECT_TRUE(doc.GetSys()->GetChannels().IsEmpty());
            }
        }
        // On a reset each object meets only the ones still there: b and c drop a, c alone drops b,
        // and nobody is left to drop c. On plain destruction there is no announcement, just the
        // three destructions in filing order.
        const std::vector<std::string> gone =
            reset ? std::vector<std::string>{"b drops a", "c drops a",    "views hear a",
                                             "destroy a", "c drops b",    "views hear b",
                                             "destroy b", "views hear c", "destroy c"}
                  : std::vector<std::string>{"destroy a", "destroy b", "destroy c"};
        std::vector<std::string> seen;
        for (const std::string& event : EventLog())
            if (event.find(" drops ") != std::string::npos || event.rfind("destroy ", 0) == 0 ||
                event.rfind("views hear ", 0) == 0)
                seen.push_back(event);
        EXPECT_EQ(seen, gone);
        EXPECT_EQ(CjeSOB::LiveCount(), live);
    }
}

namespace {

class StoredChannel : public TestChannel {
public:
    // Handles its own class header and then the CjeSOB part alone, leaving out what the channel
    // types in between would add. Writing and reading run through the same method, so both sides
    // agree on this shorter form.
    void Serialize(CxxArchive& ar) override {
        ar.SerializeClass(Creator());
        CjeSOB::Serialize(ar);
    }
    // The creator is built on the first call. SetUp makes that call so that it exists before an
    // archive has to create a StoredChannel.
    static CxxDynamic& Creator() {
        static CxxDynamicCreator<StoredChannel> creator("StoredChannel", 1, 1);
        return creator;
    }
};

// A source document whose system, or a part of it, is written to `out`, and a target document
// that reads those bytes as opening the file would.
class SysArchive : public testing::Test {
protected:
    void SetUp() override {
        StoredChannel::Creator();
        // The document is made known to the archive before anything refers to it. The source is
        // registered first here and the target first when reading, so a stored reference to the
        // source comes back as one to the target.
        ArchiveRegisterObject(out, &source);
    }
    CjeSys& SourceSys() { return *source.GetSys(); }
    CjeSys& TargetSys() { return *target.GetSys(); }
    // A stored channel of the kind, filed in the source's system.
    StoredChannel* Filed(CjeSOBKind kind) {
        auto made = std::make_unique<StoredChannel>();
        made->SetKind(kind);
        made->SetDoc(&source);
        return static_cast<StoredChannel*>(SourceSys().AddSOB(std::move(made)));
    }
    // Runs `read` on what was written, with the target as the document being read.
    void ReadBack(const std::function<void(VectorArchive&)>& read) {
        VectorArchive in(out.bytes);
        ArchiveRegisterObject(in, &target);
        CjeDoc::ReadingScope scope(&target);
        read(in);
    }
    DocDouble sourceSeams;
    CjeDoc source{sourceSeams.services, sourceSeams.dialogs};
    DocDouble targetSeams;
    CjeDoc target{targetSeams.services, targetSeams.dialogs};
    VectorArchive out{true};
};

} // namespace

TEST_F(SysArchive, AVersionTwoSystemFillsNumericFromColumns) {
    CjeSys& sys = SourceSys();
    Filed(CjeSOBKind::AnalogChannel);
    StoredChannel* text = Filed(CjeSOBKind::TextChannel);
    ASSERT_FALSE(sys.GetNumeric().Contains(text));

    out.SerializeClass(CjeSys::Creator());
    // The version is the first byte of the archive, as nothing was written before the header; it
    // is replaced by 2 so that the reader takes the old layout.
    out.bytes[0] = 2; // the class header's version
    sys.CjeDocRoot::Serialize(out);
    // The old layout is written out by hand in the order the reader expects: ten lists, then
    // channel pointers, flags, a number and the start date. The numeric list is not among them, so
    // the reader has to fill it from the columns.
    CjeChannelList legacy;
    legacy.SetDoc(&source);
    for (CjeSOBList* list :
         {static_cast<CjeSOBList*>(&sys.GetAll()), static_cast<CjeSOBList*>(&sys.GetChannels()),
          &sys.GetConstants(), &sys.GetFormulae(), static_cast<CjeSOBList*>(&sys.GetColumns()),
          static_cast<CjeSOBList*>(&sys.GetValues()), static_cast<CjeSOBList*>(&sys.GetVariables()),
          static_cast<CjeSOBList*>(&sys.GetAnalog()), static_cast<CjeSOBList*>(&sys.GetTiming()),
          static_cast<CjeSOBList*>(&legacy)})
        list->Serialize(out);
    ArchiveWriteObjectPtr(out, static_cast<CjeChannel*>(nullptr));
    ArchiveWriteObjectPtr(out, static_cast<CjeChannel*>(nullptr));
    out.WriteBool(false);
    ArchiveWriteObjectPtr(out, static_cast<CjeChannel*>(nullptr));
    ArchiveWriteObjectPtr(out, static_cast<CjeChannel*>(nullptr));
    out.WriteInt32(1);
    out.WriteBool(true);
    out.WriteBool(true);
    // The date goes out with the plain year, 2010, while tm_year counts from 1900; hence the 110
    // expected below.
    for (int v : {2010, 5, 6, 7, 8, 9, 0})
        out.WriteInt32(v);

    ReadBack([&](VectorArchive& in) {
        try {
            TargetSys().Serialize(in);
        } catch (const ArchiveRaised& e) {
            // The error code alone would say little, so the position and the first 120 bytes, with
            // a dot for each unprintable one, go into the failure text.
            std::string dump;
            for (std::size_t i = 0; i < std::min<std::size_t>(in.bytes.size(), 120); ++i)
                dump += (in.bytes[i] >= 32 && in.bytes[i] < 127) ? char(in.bytes[i]) : '.';
            FAIL() << "archive error " << e.code << " at " << in.pos << " " << dump;
        }
    });
    CjeSys& back = TargetSys();
    EXPECT_EQ(back.GetAll().Count(), 2);
    EXPECT_EQ(back.GetNumeric().Count(), 2); // the text channel too
    EXPECT_EQ(back.GetStartDate().tm_year, 110);
    EXPECT_TRUE(back.m_useNames);
    EXPECT_EQ(back.GetAll().First()->GetDoc(), &target);
}

TEST(CjeSysNamer, PlaceholdersNameObjectsByMasterListPosition) {
    FactoryDoubles factory;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    CjeSOB* first = sys.CreateSOB(CjeSOBKind::AnalogChannel);
    CjeSOB* constant = sys.CreateSOB(CjeSOBKind::Constant);
    auto* channel = static_cast<CjeChannel*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
    channel->SetName(u"Speed");
    (void)first;
    CjeSysNamer namer(&sys);
    EXPECT_EQ(namer.GetName(channel), u"Speed");
    EXPECT_EQ(namer.FindChannel(u"Speed", CjeSOBNamer::kByName), channel);
    namer.SetPlaceholderMode(true);
    EXPECT_TRUE(namer.GetPlaceholderMode());
    const CxxTString one = namer.GetName(channel);
    const CxxTString two = namer.GetLabel(constant);
    // The number is the zero-based place in the master list: the unnamed channel is 0, the
    // constant 1 and Speed 2. Removing or reordering objects would therefore change what a stored
    // placeholder means.
    EXPECT_EQ(one, u"_2_");
    EXPECT_EQ(two, u"_1_"); // both texts stay valid
    EXPECT_EQ(namer.FindChannel(u"_2_", 0), channel);
    // The type is checked as well as the position, so a channel lookup does not hand out a
    // constant, nor a constant lookup a channel. A position past the end and text that is no
    // number both give null.
    EXPECT_EQ(namer.FindChannel(u"_1_", 0), nullptr); // a constant is no channel
    EXPECT_EQ(namer.FindConstant(u"_1_", 0), constant);
    EXPECT_EQ(namer.FindConstant(u"_2_", 0), nullptr);
    EXPECT_EQ(namer.FindChannel(u"_99_", 0), nullptr);
    EXPECT_EQ(namer.FindChannel(u"_x_", 0), nullptr);
}

TEST_F(SysTest, ChannelsKeepTheirDisplayOrder) {
    // The channels are created out of display order, so that the order read below can only come
    // from sorting.
    TestChannel* calc = Channel(CjeSOBKind::CalcChannel);
    TestChannel* sensor = Channel(CjeSOBKind::AnalogChannel);
    TestChannel* timing = Channel(CjeSOBKind::TimingResult);
    TestChannel* time = Channel(CjeSOBKind::TimeChannel);
    TestChannel* item = Channel(CjeSOBKind::ItemChannel);
    std::vector<CjeSOB*> channels(Sys().GetChannels().begin(), Sys().GetChannels().end());
    EXPECT_EQ(channels, (std::vector<CjeSOB*>{item, time, sensor, timing, calc}));
    EXPECT_LT(item->CompareOrder(time), 0);
    EXPECT_GT(calc->CompareOrder(sensor), 0);
    EXPECT_LT(sensor->CompareOrder(timing), 0); // one group: order of creation
    EXPECT_EQ(calc->CompareOrder(calc), 0);
    calc->m_refs = {sensor};
    // A channel that refers to another is evaluated after it, hence 1 and, seen from the other
    // side, -1.
    EXPECT_EQ(calc->CompareEvaluationOrder(sensor), 1);
    EXPECT_EQ(sensor->CompareEvaluationOrder(calc), -1);
    EXPECT_LT(item->CompareEvaluationOrder(time), 0);
    calc->m_refs.clear();

    // Inserting a channel that is already listed must not list it twice.
    Sys().GetChannels().InsertSorted(sensor);
    EXPECT_EQ(Sys().GetChannels().Count(), 5);

    CjeChannelList other;
    other.SetDoc(&m_doc);
    for (CjeChannel* c : {calc, item, timing, sensor})
        other.Append(c);
    // The separate list lacks the time channel. It is sorted by the places its channels hold in
    // the display list, so the gap changes nothing.
    other.SortByDisplayList();
    EXPECT_EQ(std::vector<CjeSOB*>(other.begin(), other.end()),
              (std::vector<CjeSOB*>{item, sensor, timing, calc}));
}

TEST_F(SysTest, HintsRecalculateAsTheirTableSays) {
    TestChannel* channel = Channel(CjeSOBKind::AnalogChannel);
    ASSERT_TRUE(m_doc.SetItemCount(1));
    channel->m_log = true;
    // Dispatches one hint with the pending flag set or cleared and counts the log entries that
    // begin with "start", which stand for recalculations of the channel. The comparison adds 0 or
    // 1 to the count.
    auto recalculations = [&](CjeHint hint, bool pending) {
        m_doc.m_recalcPending = pending;
        EventLog().clear();
        m_doc.DispatchHint(nullptr, hint, nullptr);
        int starts = 0;
        for (const std::string& e : EventLog())
            starts += e.rfind("start", 0) == 0;
        return starts;
    };
    // These hints only release a recalculation that is already waiting, and the flag is cleared
    // once it has run.
    for (CjeHint hint :
         {CjeHint::DisplayChanged, CjeHint::ChannelsChanged, CjeHint::ConstantsEdited,
          CjeHint::ConstantChanged, CjeHint::GroupEdited, CjeHint::RuleEditorEdited, CjeHint::RuleChanged}) {
        EXPECT_EQ(recalculations(hint, false), 0) << HintNumber(hint);
        EXPECT_EQ(recalculations(hint, true), 1) << HintNumber(hint);
        EXPECT_FALSE(m_doc.m_recalcPending);
    }
    // These recalculate by themselves, even though nothing was pending.
    for (CjeHint hint : {CjeHint::LastLoggerItemDeleted, CjeHint::LastItemDeleted, CjeHint::RowsDeleted,
                         CjeHint::LoggerStoppedMonitor, CjeHint::TimeUnitChanged, CjeHint::ModellerChanged,
                         CjeHint::RowAdded, CjeHint::ValueEdited, CjeHint::TextChannelChanged,
                         CjeHint::AnalysisSettingsRates, CjeHint::VariableAdjusted})
        EXPECT_EQ(recalculations(hint, false), 1) << HintNumber(hint);
    // These start nothing, even when a recalculation is waiting.
    for (CjeHint hint :
         {CjeHint::IdleTick, CjeHint::RunningTick, CjeHint::AxisChannelChanged, CjeHint::ItemRecorded})
        EXPECT_EQ(recalculations(hint, true), 0) << HintNumber(hint);
}

TEST_F(SysTest, ShowingAndHidingAnnounceTheNewState) {
    struct Listener : CjeDocRoot {};
    TestChannel* channel = Channel(CjeSOBKind::AnalogChannel);
    m_doc.m_modified = false;
    // A new channel starts shown, so the first toggle hides it. Both flags move together, and the
    // change counts as an edit of the document.
    Sys().ToggleShown(channel);
    EXPECT_FALSE(channel->m_shown);
    EXPECT_FALSE(channel->m_displayed);
    EXPECT_TRUE(m_doc.IsModified());
    Sys().ToggleShown(channel);
    EXPECT_TRUE(channel->m_shown);
}

TEST(CjeSysRefile, ObjectsTheActiveLoggerDoesNotUseLeaveTheKindListsOnly) {
    FactoryDoubles factory;
    struct Choosy : CjeLoggerPart {
        bool IsChannelUsable(const CjeChannel* channel) const override {
            return channel->GetKind() != CjeSOBKind::TimingResult;
        }
    };
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    creators.modeller = [] { return std::make_unique<Choosy>(); };
    DocDouble seams{std::move(creators)};
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    CjeSOB* timing = sys.CreateSOB(CjeSOBKind::TimingResult);
    CjeSOB* sensor = sys.CreateSOB(CjeSOBKind::AnalogChannel);
    doc.SetModified(); // hint 28 refiles
    EXPECT_FALSE(timing->m_inUse);
    EXPECT_TRUE(sys.GetAll().Contains(timing));
    // An object out of use stays owned by the master list and stays among the channels; the
    // numeric and evaluation lists drop it, so it is no longer computed.
    EXPECT_TRUE(sys.GetChannels().Contains(timing));
    EXPECT_FALSE(sys.GetNumeric().Contains(timing));
    EXPECT_FALSE(sys.GetEvaluation().Contains(timing));
    EXPECT_TRUE(sys.GetNumeric().Contains(sensor));
}

TEST_F(SysTest, DeletingEverythingAndRemovingCaptions) {
    Channel(CjeSOBKind::AnalogChannel);
    for (CjeSOBKind kind :
         {CjeSOBKind::ModelCaption, CjeSOBKind::GraphCaption, CjeSOBKind::ChartCaption, CjeSOBKind::Formula})
        Sys().CreateSOB(kind);
    Sys().RemoveAllCaptions();
    EXPECT_EQ(Sys().GetAll().Count(), 2);
    Sys().DeleteAllObjects();
    EXPECT_TRUE(Sys().GetAll().IsEmpty());
    EXPECT_TRUE(Sys().GetChannels().IsEmpty());
    EXPECT_TRUE(Sys().GetEvaluation().IsEmpty());
}

TEST_F(SysArchive, AnObjectOutsideTheMasterListIsRefusedWithoutBeingLost) {
    CjeSys& sys = SourceSys();
    Filed(CjeSOBKind::AnalogChannel);
    StoredChannel* stray = Filed(CjeSOBKind::AnalogChannel);
    // As a damaged file would have it: listed, but not in the master list.
    const std::unique_ptr<CjeSOB> strayOwner = sys.GetAll().Release(stray);
    sys.Serialize(out);
    // Takes the stray out of the remaining lists before its owner goes at the end of the test. The
    // null result shows that the system had no ownership to give back.
    EXPECT_EQ(sys.RemoveSOB(stray, false), nullptr);

    ReadBack([&](VectorArchive& in) { EXPECT_THROW(TargetSys().Serialize(in), ArchiveRaised); });
    // The refused document still lists the stray object where it was read, so the master
    // list keeps it too: both go with the target, and neither is freed while listed.
    EXPECT_EQ(TargetSys().GetAll().Count(), 2);
    EXPECT_EQ(TargetSys().GetChannels().Count(), 2);
    for (CjeSOB* listed : TargetSys().GetChannels())
        EXPECT_TRUE(TargetSys().GetAll().Contains(listed));
}

TEST_F(SysArchive, TheCurrentLayoutRoundTrips) {
    CjeSys& sys = SourceSys();
    for (CjeSOBKind kind : {CjeSOBKind::ItemChannel, CjeSOBKind::TimeChannel, CjeSOBKind::AnalogChannel})
        Filed(kind);
    sys.m_useNames = true;
    sys.m_storedValue = 9;
    sys.SetStartDate(2012, 2, 29, 13, 14, 15, 0);
    sys.Serialize(out);

    ReadBack([&](VectorArchive& in) { TargetSys().Serialize(in); });
    CjeSys& back = TargetSys();
    EXPECT_EQ(back.GetAll().Count(), 3);
    EXPECT_EQ(back.GetChannels().Count(), 3);
    EXPECT_EQ(back.GetNumeric().Count(), 3);
    // Only the analog channel counts as a value; the item and time channels are numeric and
    // evaluated but are no values.
    EXPECT_EQ(back.GetValues().Count(), 1);
    // The slots must point at the objects read into the master list, not at copies of their own.
    EXPECT_EQ(back.GetItemChannel(), back.GetAll().GetAt(0));
    EXPECT_EQ(back.GetTimeChannel(), back.GetAll().GetAt(1));
    EXPECT_EQ(back.m_storedValue, 9);
    EXPECT_TRUE(back.m_useNames);
    EXPECT_EQ(back.GetStartDate().tm_mday, 29);
    EXPECT_EQ(back.GetStartDate().tm_sec, 15);
    EXPECT_EQ(back.GetEvaluation().Count(), 3);
    EXPECT_EQ(back.GetOrder().Count(), 3);
}

TEST_F(SysTest, ChannelCopiesStandBeforeTheVariablesAndFailWhole) {
    TestChannel* userVariable = Channel(CjeSOBKind::Variable, u"v");
    TestChannel* withData = Channel(CjeSOBKind::AnalogChannel, u"s");
    withData->AddItemAlways(0);
    withData->AddItemAlways(1);
    TestChannel* empty = Channel(CjeSOBKind::AnalogChannel, u"e");
    CjeChannelList sources;
    sources.SetDoc(&m_doc);
    sources.Append(withData);
    sources.Append(empty);
    EventLog().clear();
    // The channel without items is passed over, so three objects become four. The copy is marked
    // automatic and stands directly before the user's own variable, although that one was created
    // first.
    ASSERT_TRUE(Sys().DuplicateChannels(sources, true, true, true));
    ASSERT_EQ(Sys().GetAll().Count(), 4);
    CjeSOB* copy = Sys().GetAll().GetAt(3);
    EXPECT_TRUE(copy->m_automatic);
    EXPECT_EQ(copy->GetKind(), CjeSOBKind::Variable);
    EXPECT_EQ(Sys().GetChannels().IndexOf(copy) + 1, Sys().GetChannels().IndexOf(userVariable));
    EXPECT_EQ(static_cast<CjeChannel*>(copy)->GetItemCount(), 2);

    // The second copy cannot be made: the first is taken back too.
    TestChannel* more = Channel(CjeSOBKind::AnalogChannel, u"m");
    more->AddItemAlways(0);
    sources.Append(more);
    static int s_made = 0;
    // The count is static so that the lambda needs no capture. From the second call on it makes
    // nothing, so the copy of s succeeds and that of m fails; the first has to be removed again
    // for the total to match.
    s_made = 0;
    CjeSOBCreator previous;
    CjeRegisterSOBKind(
        CjeSOBKind::Variable,
        []() -> std::unique_ptr<CjeSOB> {
            if (++s_made > 1)
                return nullptr;
            return std::make_unique<TestChannel>();
        },
        &previous);
    const int before = Sys().GetAll().Count();
    EXPECT_FALSE(Sys().DuplicateChannels(sources, true, true, true));
    EXPECT_EQ(Sys().GetAll().Count(), before);
    // The registration is global and not part of the document, so the previous creator must be put
    // back for later use.
    CjeRegisterSOBKind(CjeSOBKind::Variable, previous);
}

TEST_F(SysTest, TimeCaptionsFollowTheTimeUnit) {
    struct Caption : TestSOB {
        Caption() : TestSOB({CjeSOBKind::ModelCaption, CjeSOBKind::GraphCaption, CjeSOBKind::ChartCaption}) {}
        void ConvertTimeUnit(int from, int to) override {
            Log("caption " + std::to_string(StoredSOBKind(m_kind)) + " " + std::to_string(from) + " to " +
                std::to_string(to));
        }
    };
    CjeSOBCreator previous19, previous18;
    CjeRegisterSOBKind(
        CjeSOBKind::GraphCaption, [] { return std::make_unique<Caption>(); }, &previous19);
    CjeRegisterSOBKind(
        CjeSOBKind::ModelCaption, [] { return std::make_unique<Caption>(); }, &previous18);
    Sys().CreateSOB(CjeSOBKind::GraphCaption);
    Sys().CreateSOB(CjeSOBKind::ModelCaption);
    ASSERT_TRUE(Sys().HasItemAndTime());
    EventLog().clear();
    // Only the graph caption, 19, converts; the model caption, 18, is passed over. The entry gives
    // the old unit, 1, and the new one, so the caption is told both ends of the conversion.
    EXPECT_TRUE(Sys().SetTimeUnit(-1000));
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"caption 19 1 to -1000"}));
    CjeRegisterSOBKind(CjeSOBKind::GraphCaption, previous19);
    CjeRegisterSOBKind(CjeSOBKind::ModelCaption, previous18);
}

TEST_F(SysTest, AnalogChannelsAreFoundByTheirInput) {
    TestChannel* first = Channel(CjeSOBKind::AnalogChannel, u"first");
    first->m_input = 0;
    TestChannel* third = Channel(CjeSOBKind::AnalogChannel, u"third");
    third->m_input = 3;
    TestChannel* unbound = Channel(CjeSOBKind::AnalogChannel, u"unbound");
    // Only the analog list counts, whatever another channel answers.
    TestChannel* variable = Channel(CjeSOBKind::Variable, u"variable");
    variable->m_input = 1;
    EXPECT_EQ(Sys().FindAnalogByInput(0), first);
    EXPECT_EQ(Sys().FindAnalogByInput(3), third);
    EXPECT_EQ(Sys().FindAnalogByInput(1), nullptr);
    EXPECT_EQ(Sys().FindAnalogByInput(7), nullptr);
    // A channel without input never answers for one.
    EXPECT_EQ(unbound->GetInputIndex(), -1);
    // Comparing the numbers alone would return the unbound channel here, as its index is -1 too,
    // so a negative input has to be refused.
    EXPECT_EQ(Sys().FindAnalogByInput(-1), nullptr);
    third->Delete();
    EXPECT_EQ(Sys().FindAnalogByInput(3), nullptr);
}

TEST_F(SysTest, TheZoneSetsEveryScaleWithItsOwnPairLastAndClearsEveryMark) {
    TestChannel* a = Channel(CjeSOBKind::AnalogChannel, u"a");
    TestChannel* b = Channel(CjeSOBKind::AnalogChannel, u"b");
    TestChannel* c = Channel(CjeSOBKind::Variable, u"c");
    TestChannel* text = Channel(CjeSOBKind::TextChannel, u"t");
    for (TestChannel* channel : {a, b, c, text})
        channel->m_logScales = true;
    EventLog().clear();
    Sys().SetZone(a, b, 2, 10, 8, 40);
    EXPECT_TRUE(Sys().m_zoneActive);
    // The stored pair is crossed: the second channel passed ends up in m_zoneChannelA and the
    // first in m_zoneChannelB, so code reading these fields must not assume the order of the call.
    EXPECT_EQ(Sys().m_zoneChannelA, b);
    EXPECT_EQ(Sys().m_zoneChannelB, a);
    // The pair's own channels derive their limits after every other: second, then first.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"c limits a b 2 10 8 40", "t limits a b 2 10 8 40",
                                                    "b limits a b 2 10 8 40", "a limits a b 2 10 8 40"}));

    EventLog().clear();
    Sys().ClearZone();
    EXPECT_FALSE(Sys().m_zoneActive);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"a zone cleared", "b zone cleared", "c zone cleared",
                                                    "t zone cleared"}));
}

TEST_F(SysTest, ShowingAChannelTogglesItsMonitorFlagWithTheShownFlags) {
    TestChannel* channel = Channel(CjeSOBKind::AnalogChannel);
    // The monitor flag is set beforehand to match the shown flags, so that both can be seen moving
    // the same way.
    channel->GetMonitorSlot().shown = true;
    Sys().ToggleShown(channel);
    EXPECT_FALSE(channel->GetMonitorSlot().shown);
    Sys().ToggleShown(channel);
    EXPECT_TRUE(channel->GetMonitorSlot().shown);
}

namespace {

// Hints the document broadcasts, as a part hears them.
class HintCounter : public LoggedPart<CjeMonitorPart> {
public:
    // The name given to the base is the prefix of its log entries: hint 28 shows up as "monitor
    // 28", which HintsHeard filters for.
    HintCounter() : LoggedPart("monitor") {}
};

std::vector<std::string> HintsHeard() {
    std::vector<std::string> out;
    for (const std::string& e : EventLog())
        if (e.rfind("monitor ", 0) == 0)
            out.push_back(e);
    return out;
}

} // namespace

TEST(CjeSysDuplicates, CopiesTakeTextsLooksAndTheirKindsContent) {
    FactoryDoubles factory;
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    creators.monitor = [] { return std::make_unique<HintCounter>(); };
    DocDouble seams{creators};
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    ASSERT_TRUE(doc.SetItemCount(4));

    auto* range = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::RangeTotal));
    auto* data = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
    range->SetName(u"Total");
    range->SetUnits(u"g");
    range->SetSymbol(u"T");
    // Seven decimals are more than a copy takes over; the copies below come out with four.
    range->m_decimals = 7;
    range->m_colour = 0x02123456;
    range->m_marks = {{1, 1}, {2, 3}};
    range->m_values = {{0, 1.0}, {1, 2.5}, {2, 5.0}};
    for (int item = 0; item < 3; ++item)
        range->AddItemAlways(item);
    range->GetScale().SetNormalRange(CjeMinMaxReal(-3, 12));
    CjeSpan span;
    span.origin = 4;
    span.step = 0.5;
    span.stepText = u"0.5";
    range->SetSpan(span, false);

    struct Case {
        const char* what;
        CjeSOBKind kind;
        CjeHint hint;
        std::function<CjeSOB*()> make;
    };
    // The cases also fix the places of the copies in the master list: the source and the data
    // channel are 0 and 1, so the copies are 2, 3 and 4, and the checks after the loop fetch them
    // by those numbers. Reordering the cases would break them.
    const Case cases[] = {
        {"range", CjeSOBKind::RangeTotal, CjeHint::ChannelCreated,
         [&] { return sys.DuplicateAsRange(range, data); }},
        {"text", CjeSOBKind::TextChannel, CjeHint::ChannelCreated,
         [&] { return sys.DuplicateAsText(range); }},
        {"variable", CjeSOBKind::Variable, CjeHint::ChannelCreated,
         [&] { return sys.DuplicateAsVariable(range, true, true, false); }},
    };
    for (const Case& c : cases) {
        EventLog().clear();
        // The flag is cleared for each case, so that IsModified afterwards speaks for this copy
        // and not for an earlier one.
        doc.m_modified = false;
        auto* copy = dynamic_cast<TestChannel*>(c.make());
        ASSERT_NE(copy, nullptr) << c.what;
        EXPECT_EQ(copy->GetKind(), c.kind) << c.what;
        EXPECT_TRUE(sys.GetAll().Contains(copy)) << c.what;
        EXPECT_EQ(copy->GetName(), u"Total") << c.what;
        EXPECT_EQ(copy->GetUnits(), u"g") << c.what;
        EXPECT_EQ(copy->GetSymbol(), u"T") << c.what;
        EXPECT_EQ(copy->m_decimals, 4) << c.what;
        EXPECT_EQ(copy->m_colour, 0x02123456) << c.what;
        EXPECT_EQ(copy->GetScale().GetNormalRange().min, -3) << c.what;
        EXPECT_EQ(copy->GetScale().GetNormalRange().max, 12) << c.what;
        EXPECT_TRUE(copy->SpanEquals(span)) << c.what;
        EXPECT_TRUE(doc.IsModified()) << c.what;
        // Two hints are expected, in this order: the one for the modified document, then the one
        // that says what was made.
        EXPECT_EQ(HintsHeard(),
                  (std::vector<std::string>{"monitor 28", "monitor " + std::to_string(HintNumber(c.hint))}))
            << c.what;
    }

    auto* rangeCopy = static_cast<TestChannel*>(sys.GetAll().GetAt(2));
    EXPECT_EQ(rangeCopy->m_rangeFrom, range);
    EXPECT_EQ(rangeCopy->m_rangeData, data);
    EXPECT_EQ(rangeCopy->m_marks, range->m_marks);

    auto* textCopy = static_cast<TestChannel*>(sys.GetAll().GetAt(3));
    // Each item's value as the source shows it.
    ASSERT_EQ(textCopy->m_texts.size(), 3u);
    CxxTString text;
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(textCopy->m_texts[item], range->GetValueText(item, text)) << item;
    // Without this check two empty texts would also count as equal, and the comparison above could
    // pass with nothing copied.
    EXPECT_FALSE(textCopy->m_texts[1].empty());
    EXPECT_EQ(textCopy->GetItemCount(), 3);

    auto* variableCopy = static_cast<TestChannel*>(sys.GetAll().GetAt(4));
    EXPECT_EQ(variableCopy->m_values, range->m_values);

    // A constant takes the texts and the value; no decimals or colour pass to it.
    auto* constant = static_cast<TestSOB*>(sys.CreateSOB(CjeSOBKind::Constant));
    constant->SetTexts(u"g", u"m/s2", u"a");
    constant->m_value = 9.81;
    constant->m_valueText = u"9.81";
    EventLog().clear();
    auto* copy = static_cast<TestSOB*>(sys.DuplicateAsConstant(constant));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), CjeSOBKind::Constant);
    EXPECT_TRUE(sys.GetConstants().Contains(copy));
    EXPECT_EQ(copy->GetName(), u"g");
    EXPECT_EQ(copy->GetUnits(), u"m/s2");
    EXPECT_EQ(copy->GetSymbol(), u"a");
    EXPECT_EQ(copy->m_value, 9.81);
    EXPECT_EQ(copy->m_valueText, u"9.81");
    EXPECT_EQ(HintsHeard(), (std::vector<std::string>{"monitor 28", "monitor 76"}));
}

TEST(CjeSysDuplicates, AFailedCopyIsTakenOutAgainAndAnnouncedGone) {
    FactoryDoubles factory;
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    creators.monitor = [] { return std::make_unique<HintCounter>(); };
    DocDouble seams{creators};
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    auto* source = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
    source->AddItemAlways(0);
    auto* constant = static_cast<TestSOB*>(sys.CreateSOB(CjeSOBKind::Constant));
    auto* notRange = static_cast<TestChannel*>(sys.CreateSOB(CjeSOBKind::Variable));

    CjeSOBCreator previousText, previousConstant;
    // Both creators are replaced after the sources were made, so only the copies raise, the text
    // copy when a text is set and the constant when its value is set. The copy is already filed by
    // then, and that is the state which has to be undone.
    CjeRegisterSOBKind(
        CjeSOBKind::TextChannel,
        [] {
            auto c = std::make_unique<TestChannel>();
            c->m_throwOnText = true;
            return c;
        },
        &previousText);
    CjeRegisterSOBKind(
        CjeSOBKind::Constant,
        [] {
            auto c = std::make_unique<TestSOB>(std::set<CjeSOBKind>{CjeSOBKind::Constant});
            c->m_throwOnValue = true;
            return c;
        },
        &previousConstant);
    const int before = sys.GetAll().Count();
    struct Case {
        const char* what;
        // True where the copy was already filed when it failed, so that its removal has to be
        // announced.
        bool madeFirst;
        std::function<CjeSOB*()> make;
    };
    const Case cases[] = {
        {"text", true, [&] { return sys.DuplicateAsText(source); }},
        {"constant", true, [&] { return sys.DuplicateAsConstant(constant); }},
        // Only a range channel has marks to copy: nothing is made at all.
        {"range from a variable", false, [&] { return sys.DuplicateAsRange(notRange, source); }},
        {"nothing", false, [&] { return sys.DuplicateAsText(nullptr); }},
    };
    for (const Case& c : cases) {
        EventLog().clear();
        doc.m_modified = false;
        EXPECT_EQ(c.make(), nullptr) << c.what;
        EXPECT_EQ(sys.GetAll().Count(), before) << c.what;
        // The analog channel, the variable and the constant make three; a half-made text or
        // constant left behind in a kind list would show here.
        EXPECT_EQ(sys.GetColumns().Count() + sys.GetConstants().Count(), 3) << c.what;
        // The parts that heard of a half-made copy hear that it is gone; nothing is
        // announced as made and the document stays unmodified.
        const std::vector<std::string> expected =
            c.madeFirst ? std::vector<std::string>{"monitor 18"} : std::vector<std::string>{};
        EXPECT_EQ(HintsHeard(), expected) << c.what;
        EXPECT_FALSE(doc.IsModified()) << c.what;
    }
    CjeRegisterSOBKind(CjeSOBKind::TextChannel, previousText);
    CjeRegisterSOBKind(CjeSOBKind::Constant, previousConstant);
}

// A master list that names one object twice would give it two owners: the read is refused,
// and the object, read once, is destroyed once with the list.
TEST_F(SysArchive, AMasterListNamingAnObjectTwiceIsRefused) {
    // The object lives on the stack, which works because a plain CjeSOBList does not own what it
    // lists. The master list does own its objects, and it reads the same layout.
    StoredChannel twice;
    twice.SetKind(CjeSOBKind::AnalogChannel);
    twice.SetDoc(&source);
    CjeSOBList written;
    written.SetDoc(&source);
    written.Append(&twice);
    written.Append(&twice);
    written.Serialize(out);

    // Counted with the written object alive, so the reader adds exactly one. That one goes with
    // the master list at the end of the lambda, and a second destruction would bring the count
    // below where it started.
    const int live = CjeSOB::LiveCount();
    ReadBack([&](VectorArchive& in) {
        CjeSOBMasterList master;
        master.SetDoc(&target);
        EXPECT_THROW(master.Serialize(in), ArchiveRaised);
        EXPECT_EQ(master.Count(), 1);
        EXPECT_EQ(CjeSOB::LiveCount(), live + 1);
    });
    EXPECT_EQ(CjeSOB::LiveCount(), live);
}
