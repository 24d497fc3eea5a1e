/*
 * Covers what model objects have in common: composing labels, naming and tracing references,
 * storing their head and walking up through groups. Some objects are built on the stack, while
 * others come from a document's system, which owns the order in which references are named. The
 * storing tests write into a byte vector and read it back, and StoredHead edits those bytes so
 * that one current object can also play the older layouts.
 */
#include "core/CxxGlobal.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

TEST(CjeSOB, ComposeLabelJoinsByStyleAndDropsEmptyParts) {
    struct Case {
        const char16_t* prefix;
        const char16_t* name;
        const char16_t* qualifier;
        int style;
        const char16_t* expected;
    };
    // Styles 0, 1 and 2 join name and qualifier with two spaces, parentheses and a slash; the
    // unknown 7 gives the same result as 1. With an empty name the qualifier takes its place
    // undecorated, so A, nothing and V give "A : V".
    const Case cases[] = {
        {u"", u"Data", u"V", 0, u"Data  V"},
        {u"", u"Data", u"V", 1, u"Data (V)"},
        {u"", u"Data", u"V", 2, u"Data / V"},
        {u"", u"Data", u"V", 7, u"Data (V)"},
        {u"A", u"Data", u"V", 1, u"A : Data (V)"},
        {u"A", u"", u"V", 1, u"A : V"},
        {u"A", u"Data", u"", 2, u"A : Data"},
        {u"A", u"", u"", 1, u"A"},
        {u"", u"", u"", 1, u""},
        {u"", u"", u"V", 0, u"V"},
    };
    for (const Case& c : cases) {
        // The old text must be replaced even when all parts are empty and the result is too.
        CxxTString out = u"old";
        CjeSOB::ComposeLabel(out, c.prefix, c.name, c.qualifier, c.style);
        EXPECT_EQ(out, CxxTString(c.expected)) << Utf16ToUtf8(c.expected);
    }
}

TEST(CjeSOB, LabelsFollowTheProfileStyle) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    TestChannel channel;
    channel.SetDoc(&doc);
    channel.SetSymbol(u"A");
    channel.SetName(u"Data");
    channel.SetUnits(u"V");
    CxxTString full, bare, units;
    channel.GetLabels(full, bare, units);
    EXPECT_EQ(full, u"A : Data (V)");
    EXPECT_EQ(bare, u"A : Data");
    EXPECT_EQ(units, u"V");
    seams.services.labelStyle = 2;
    EXPECT_EQ(channel.GetFullLabel(full), u"A : Data / V");
    // A channel of no document composes its labels in the profile's default style.
    channel.SetDoc(nullptr);
    EXPECT_EQ(channel.GetFullLabel(full), u"A : Data (V)");
}

TEST(CjeSOB, DependsUponNamesTheReferencedObjectsInListOrder) {
    FactoryDoubles factory;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    auto make = [&](const char16_t* name) {
        // The unchecked cast needs CreateSOB to yield a TestSOB, so the factory doubles have to be
        // in place before the first call.
        auto* o = static_cast<TestSOB*>(sys.CreateSOB(CjeSOBKind::Formula));
        o->m_name = name;
        return o;
    };
    TestSOB* x = make(u"x");
    TestSOB* a = make(u"a");
    TestSOB* b = make(u"b");
    TestSOB* c = make(u"c");
    CxxTString text;
    EXPECT_EQ(x->DependsUponText(text, nullptr, true), u"x depends upon");
    x->m_refs = {a};
    EXPECT_EQ(x->DependsUponText(text, nullptr, true), u"x depends upon a.");
    // Listed as c, a, b but named a, b, c: the order is that of creation in the document's system,
    // not that of m_refs.
    x->m_refs = {c, a, b};
    EXPECT_EQ(x->DependsUponText(text, nullptr, true), u"x depends upon a, b and c.");
    CjeSOBList collected;
    x->CollectReferences(collected, 0);
    EXPECT_EQ(collected.Count(), 3);
    EXPECT_EQ(collected.First(), a);
}

TEST(CjeSOB, ReferenceThroughSetsTheOperandsRoleBits) {
    TestSOB target, middle, far;
    middle.m_refs = {&far};
    struct Case {
        CjeSOB* operand;
        bool first;
        int mode;
        CjeSOB* target;
        int depth;
        int flags;
    };
    // Bit 0x10 goes with the first operand and 0x20 with the second, with 0x01 set for both. A
    // direct hit has depth 1; far, behind middle, is found at depth 2 in mode 1 but not in mode 0,
    // and modes 4 and 8 do not report a direct target. A miss gives 0 and leaves the flags at 0.
    const Case cases[] = {
        {&target, true, 0, &target, 1, 0x11}, {&target, false, 0, &target, 1, 0x21},
        {&target, true, 4, &target, 0, 0},    {&target, false, 8, &target, 0, 0},
        {&middle, true, 0, &far, 0, 0},       {&middle, true, 1, &far, 2, 0x11},
        {&middle, false, 1, &far, 2, 0x21},   {nullptr, true, 1, &far, 0, 0},
    };
    for (const Case& c : cases) {
        int flags = 0;
        EXPECT_EQ(CjeSOB::ReferenceThrough(c.operand, c.first, 1, c.target, c.mode, flags), c.depth);
        EXPECT_EQ(flags, c.flags);
    }
    middle.m_marked = true;
    int flags = 0;
    EXPECT_EQ(CjeSOB::ReferenceThrough(&middle, true, 1, &far, 3, flags), 0); // stops at marked objects
}

namespace {

// The stored head of a model object, with the class version patched in.
std::vector<unsigned char> StoredHead(CjeSOB& object, int version) {
    VectorArchive out(true);
    object.Serialize(out);
    std::vector<unsigned char> bytes = out.bytes;
    // The version is the first two bytes, low byte first.
    bytes[0] = static_cast<unsigned char>(version);
    bytes[1] = 0;
    // Version 2 lacks the automatic byte; version 1 the group reference too.
    if (version <= 2)
        bytes.pop_back();
    // The group reference takes two bytes only because the object has no group; for a grouped
    // object this cut would be wrong. Version 1 loses three bytes in all, counting the one popped
    // above.
    if (version == 1)
        bytes.resize(bytes.size() - 2);
    return bytes;
}

} // namespace

TEST(CjeSOB, HeadRoundTripsAndOlderVersionsReadAsTheyWere) {
    TestSOB stored({CjeSOBKind::Group, CjeSOBKind::ChartCaption});
    stored.SetKind(CjeSOBKind::Group);
    stored.m_spare = false;
    stored.m_changed = true;
    stored.m_automatic = true;
    {
        TestSOB back({CjeSOBKind::Group, CjeSOBKind::ChartCaption});
        VectorArchive in(StoredHead(stored, 3));
        back.Serialize(in);
        EXPECT_EQ(back.GetKind(), CjeSOBKind::Group);
        EXPECT_FALSE(back.m_spare);
        EXPECT_TRUE(back.m_inUse);
        EXPECT_TRUE(back.m_changed);
        EXPECT_TRUE(back.m_automatic);
    }
    for (int version : {1, 2}) {
        TestSOB back({CjeSOBKind::Group, CjeSOBKind::ChartCaption});
        // Version 1 holds neither of these fields and version 2 lacks the automatic byte, so the
        // load has to clear what was set before, not leave it.
        back.m_automatic = true;
        back.SetGroup(&stored);
        VectorArchive in(StoredHead(stored, version));
        back.Serialize(in);
        // Version 1 gives the same stored number another meaning. Since back accepts both kinds,
        // the translation shows here instead of raising.
        EXPECT_EQ(back.GetKind(), version == 1 ? CjeSOBKind::ChartCaption : CjeSOBKind::Group) << version;
        EXPECT_FALSE(back.m_automatic);
        EXPECT_EQ(back.GetGroup(), nullptr);
    }
    // Any non-zero byte reads as set and is written back as 1.
    std::vector<unsigned char> bytes = StoredHead(stored, 3);
    // Five bytes follow m_spare: two others, two for the empty group reference and the automatic
    // byte. It was stored as 0, so the 7 alone makes it true.
    bytes[bytes.size() - 6] = 7;
    TestSOB back({CjeSOBKind::Group, CjeSOBKind::ChartCaption});
    VectorArchive in(bytes);
    back.Serialize(in);
    EXPECT_TRUE(back.m_spare);
    VectorArchive again(true);
    back.Serialize(again);
    EXPECT_EQ(again.bytes[again.bytes.size() - 6], 1);
}

TEST(CjeSOB, AKindItsClassCannotBeIsRefused) {
    TestSOB analog({CjeSOBKind::AnalogChannel});
    analog.SetKind(CjeSOBKind::AnalogChannel);
    TestSOB constant({CjeSOBKind::Constant});
    VectorArchive in(StoredHead(analog, 3));
    EXPECT_THROW(constant.Serialize(in), ArchiveRaised);
    // Kind 20 of the first layout means an old caption, which a group cannot be.
    TestSOB oldCaption({CjeSOBKind::Group});
    oldCaption.SetKind(CjeSOBKind::Group);
    TestSOB group({CjeSOBKind::Group});
    VectorArchive in1(StoredHead(oldCaption, 1));
    EXPECT_THROW(group.Serialize(in1), ArchiveRaised);
}

TEST(CjeSOB, LiveCountFollowsConstructionAndDestruction) {
    const int before = CjeSOB::LiveCount();
    {
        TestSOB a;
        EXPECT_EQ(CjeSOB::LiveCount(), before + 1);
    }
    EXPECT_EQ(CjeSOB::LiveCount(), before);
    EXPECT_GE(CjeSOB::LiveCount(), 0);
}

TEST(CjeSOB, TheShownAncestorIsTheOutermostClosedGroupAndCyclesEnd) {
    TestSOB object, inner({CjeSOBKind::Group}), outer({CjeSOBKind::Group}), openGroup({CjeSOBKind::Group});
    inner.m_open = false;
    outer.m_open = false;
    EXPECT_EQ(object.FindShownAncestor(), &object);
    object.SetGroup(&openGroup);
    EXPECT_EQ(object.FindShownAncestor(), &object);
    object.SetGroup(&inner);
    inner.SetGroup(&outer);
    EXPECT_EQ(object.FindShownAncestor(), &outer);
    // The two groups now hold each other and belong to no document, so the walk has to end without
    // a document's object count to limit it; which of the two it returns is left open.
    outer.SetGroup(&inner); // a damaged file's cycle
    CjeSOB* shown = object.FindShownAncestor();
    EXPECT_TRUE(shown == &inner || shown == &outer);
}

TEST(CjeSOB, AStoredDocumentMustBeTheDocumentBeingRead) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    TestSOB stored;
    stored.SetDoc(&doc);
    VectorArchive out(true);
    // The document is registered before the object is stored, and likewise before each read, so
    // the reference finds the same entry in both archives.
    ArchiveRegisterObject(out, &doc);
    stored.Serialize(out);
    {
        VectorArchive in(out.bytes);
        ArchiveRegisterObject(in, &doc);
        CjeDoc::ReadingScope scope(&doc);
        TestSOB back;
        back.Serialize(in);
        EXPECT_EQ(back.GetDoc(), &doc);
    }
    {
        // The reference names a document, but not the one being read.
        DocDouble otherSeams;
        CjeDoc other{otherSeams.services, otherSeams.dialogs};
        VectorArchive in(out.bytes);
        ArchiveRegisterObject(in, &doc);
        // The reference still resolves to doc, so what raises is the mismatch with the scope's
        // document, not an unreadable archive.
        CjeDoc::ReadingScope scope(&other);
        TestSOB back;
        EXPECT_THROW(back.Serialize(in), ArchiveRaised);
    }
    {
        VectorArchive in(out.bytes);
        ArchiveRegisterObject(in, &doc);
        TestSOB back; // read outside any document
        EXPECT_THROW(back.Serialize(in), ArchiveRaised);
    }
}

TEST(CjeSOB, AGroupCycleInADocumentEndsAfterAsManyStepsAsObjects) {
    FactoryDoubles factory;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    auto* a = static_cast<TestSOB*>(doc.GetSys()->CreateSOB(CjeSOBKind::Group));
    auto* b = static_cast<TestSOB*>(doc.GetSys()->CreateSOB(CjeSOBKind::Group));
    auto* object = static_cast<TestSOB*>(doc.GetSys()->CreateSOB(CjeSOBKind::Formula));
    a->m_open = false;
    b->m_open = false;
    object->SetGroup(a);
    a->SetGroup(b);
    // The starting object lies outside the loop of a and b, so a walk that waited to come back to
    // its start would never end.
    b->SetGroup(a);
    CjeSOB* shown = object->FindShownAncestor();
    EXPECT_TRUE(shown == a || shown == b);
}
