/*
 * Checks that the cursor, its position record and the monitor read their stored layouts, old and
 * current. Older layouts are built field by field, because the classes write only the current one;
 * the reader then gets the bytes in a second archive with the same objects registered. Most tests
 * compare the end position with the size, which catches a field read too often or not at all. The
 * last test spoils a slot list in several ways and expects reading to throw.
 */
#include "tests/engine/analysis/CursorFixture.h"

#include "engine/document/parts/CjeVersionClass.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Writes a class header by hand: version, name length, then the name without a closing zero. The
// version is free to choose, which makes the older layouts possible.
void WriteHeader(CxxArchive& ar, const char* name, int version) {
    ar.WriteUInt16(static_cast<std::uint16_t>(version));
    ar.WriteUInt16(static_cast<std::uint16_t>(std::strlen(name)));
    ar.WriteOrFail(name, 1, std::strlen(name));
}

// Callers cast to the type under which the object was registered, so that the pointer matches its
// entry in the object table. A null pointer can be written too.
template <class T>
void WriteRef(CxxArchive& ar, T* object) {
    ArchiveWriteObjectPtr(ar, object);
}

// The version class is global state. The destructor puts the old value back even when a failed
// assertion leaves the test early, so later tests are not read under the wrong generation.
class VersionClassScope {
public:
    explicit VersionClassScope(std::int32_t value) : m_saved(GetVersionClass()) { SetVersionClass(value); }
    ~VersionClassScope() { SetVersionClass(m_saved); }

private:
    std::int32_t m_saved;
};

class CursorArchiveTest : public CursorFixture {
protected:
    // The document and its channels (with their monitor slots) stand in the archive's
    // object table before any part refers to them, as they do in a document file.
    void Register(CxxArchive& ar) {
        // Writer and reader must both call this first and in the same order, since a reference is
        // found again by its place in the table.
        ArchiveRegisterObject(ar, &doc);
        for (TestChannel* c : {time, chA, chB}) {
            ArchiveRegisterObject(ar, static_cast<CjeChannel*>(c));
            ArchiveRegisterObject(ar, &c->GetMonitorSlot());
        }
    }
    // The position fields every version begins with, up to rectStarted.
    void WritePositionHead(CxxArchive& ar, int version) {
        WriteHeader(ar, "CjeCursorPosition", version);
        ar.WriteInt32(7);
        ar.WriteInt32(0);
        for (double d : {7.0, 70.0, 70.0, 70.0})
            ar.WriteDouble(d);
        // The values that tests look for are item 7 above, anchor item 3 here, chB as the second
        // channel and 1 for rectStarted. They differ from the defaults or from each other so that
        // a shifted read shows.
        ar.WriteInt32(3);
        ar.WriteInt32(0);
        ar.WriteDouble(30.0);
        WriteRef(ar, static_cast<CjeChannel*>(chB));
        ar.WriteInt32(1);
    }
};

TEST_F(CursorArchiveTest, PositionVersionFourFollowsTheDocumentGeneration) {
    for (int versionClass : {kOlderVersionClass, kCurrentVersionClass}) {
        VersionClassScope scope(versionClass);
        // Both archives live inside the scope, because the reader also asks the version class how
        // much of a version 4 record to expect.
        VectorArchive out(true);
        Register(out);
        WritePositionHead(out, 4);
        out.WriteInt32(9); // active point out of range
        out.WriteInt32(1);
        out.WriteBool(true);
        out.WriteBool(false);
        // The version number is 4 in both generations; only the version class tells whether two
        // channels and two panes follow the flags.
        if (versionClass != kOlderVersionClass) {
            WriteRef(out, static_cast<CjeChannel*>(time));
            WriteRef(out, static_cast<CjeChannel*>(chA));
            out.WriteInt32(77); // pane out of range
            out.WriteInt32(1);
        }
        VectorArchive in(out.bytes);
        Register(in);
        CjeCursorPosition p;
        p.Serialize(in);
        EXPECT_EQ(in.pos, in.bytes.size()) << versionClass;
        EXPECT_EQ(p.item, 7);
        EXPECT_EQ(p.anchorItem, 3);
        EXPECT_EQ(p.secondChannel, chB);
        // Numbers out of range do not fail the read: active point 9 becomes 0 and pane 77 becomes
        // -1, which stands for no pane.
        EXPECT_EQ(p.activePoint, 0);
        EXPECT_EQ(p.drawCount, 1);
        EXPECT_TRUE(p.ctrlKey);
        EXPECT_EQ(p.pane, -1);
        if (versionClass == kOlderVersionClass) {
            EXPECT_EQ(p.xChannel, nullptr);
            EXPECT_EQ(p.rectPane, -1);
        } else {
            EXPECT_EQ(p.xChannel, time);
            EXPECT_EQ(p.readChannel, chA);
            EXPECT_EQ(p.rectPane, 1);
        }
    }
}

TEST_F(CursorArchiveTest, OlderPositionsResetWhatTheyLack) {
    for (int version : {2, 3}) {
        VectorArchive out(true);
        Register(out);
        // Version 2 ends with this head and version 3 adds only the active point, so the draw
        // count and the pane have no stored value in either.
        WritePositionHead(out, version);
        if (version == 3)
            out.WriteInt32(2);
        VectorArchive in(out.bytes);
        Register(in);
        CjeCursorPosition p;
        // These are set to other values first; otherwise the checks could not tell a reset from a
        // field left alone.
        p.drawCount = 5;
        p.pane = 2;
        p.Serialize(in);
        EXPECT_EQ(in.pos, in.bytes.size());
        EXPECT_EQ(p.activePoint, version == 3 ? 2 : 0);
        EXPECT_EQ(p.drawCount, 0);
        EXPECT_EQ(p.pane, -1);
        EXPECT_EQ(p.rectStarted, 1);
    }
}

TEST_F(CursorArchiveTest, OlderCursorsTakeTheirDefaults) {
    CjeCursor& cursor = Cursor();
    // Version 1: nothing after the part's own header and document.
    {
        VectorArchive out(true);
        Register(out);
        WriteHeader(out, "CjeCursor", 1);
        // The qualified call writes only the base part. A plain Serialize would write the whole
        // current cursor with a header of its own.
        cursor.CjeDocRoot::Serialize(out);
        CjeCursor read;
        read.SetDoc(&doc);
        read.gradientHalfWidth = 9;
        read.stepSpacing = 9;
        read.toolMode = 1024;
        VectorArchive in(out.bytes);
        Register(in);
        read.Serialize(in);
        EXPECT_EQ(in.pos, in.bytes.size());
        EXPECT_EQ(read.gradientHalfWidth, 4);
        EXPECT_EQ(read.stepSpacing, 4);
        EXPECT_EQ(read.toolMode, 0);
        EXPECT_TRUE(read.ratioLaterOverEarlier);
        EXPECT_EQ(read.savedMode, 0);
    }
    // Version 3: no step spacing; it takes the half-width, kept within the dialog's range.
    for (auto [stored, expected] : {std::pair{7, 7}, std::pair{100000, 500}, std::pair{-3, 1}}) {
        VectorArchive out(true);
        Register(out);
        WriteHeader(out, "CjeCursor", 3);
        cursor.CjeDocRoot::Serialize(out);
        out.WriteBool(true);
        WriteRef(out, static_cast<CjeChannel*>(chB));
        // One stored number fills both fields after it is limited to 1 to 500: 7 stays, 100000
        // becomes 500 and -3 becomes 1.
        out.WriteInt32(stored);
        out.WriteBool(false);
        out.WriteDouble(2.5);
        out.WriteInt32(128);
        out.WriteBool(false);
        out.WriteDouble(0);
        CjeCursorPosition p;
        // The position is written by the current code and read by its own version, not by that of
        // the cursor around it. It is needed twice, for the live and the saved position.
        p.Serialize(out);
        out.WriteBool(true);
        out.WriteBool(false);
        out.WriteInt32(0);
        out.WriteBool(false);
        out.WriteDouble(0);
        out.WriteBool(false);
        p.Serialize(out);
        WriteRef(out, static_cast<CjeSOB*>(nullptr));
        WriteRef(out, static_cast<CjeChannel*>(nullptr));
        CjeCursor read;
        read.SetDoc(&doc);
        VectorArchive in(out.bytes);
        Register(in);
        read.Serialize(in);
        EXPECT_EQ(in.pos, in.bytes.size());
        EXPECT_EQ(read.gradientHalfWidth, expected);
        EXPECT_EQ(read.stepSpacing, expected);
        EXPECT_EQ(read.lockedChannel, chB);
        EXPECT_FALSE(read.ratioLaterOverEarlier);
        EXPECT_EQ(read.toolMode, 128);
    }
}

TEST_F(CursorArchiveTest, LegacyTailReadsTheFlagsOfBothPositions) {
    VectorArchive out(true);
    Register(out);
    WriteHeader(out, "CjeCursor", 2);
    // A version 3 position ends with its active point, so the tail supplies what it lacks: a
    // number and two flags, first for the live position and then for the saved one. This header is
    // written once for both.
    WriteHeader(out, "CjeCursorPosition", 3);
    out.WriteInt32(1);
    out.WriteBool(true);
    out.WriteBool(true);
    out.WriteInt32(1);
    out.WriteBool(false);
    out.WriteBool(true);
    WriteRef(out, static_cast<CjeChannel*>(chB));
    VectorArchive in(out.bytes);
    Register(in);
    // The tail is read into the fixture's cursor and not a new one, as it completes a part that
    // already exists. The flags differ between the two positions, so mixing them up would show.
    Cursor().ReadLegacyTail(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_TRUE(Cursor().position.ctrlKey);
    EXPECT_FALSE(Cursor().savedPosition.ctrlKey);
    EXPECT_TRUE(Cursor().savedPosition.toolArmed);
    EXPECT_EQ(Cursor().variable, chB);
}

TEST_F(CursorArchiveTest, CurrentLayoutsRoundTripByteForByte) {
    Cursor().SetMode(2064, 2);
    Cursor().SetPosition([&] {
        CjeCursorPosition p = Cursor().position;
        p.item = 8;
        p.pane = 0;
        return p;
    }());
    // Saving after the position is changed puts the new values into the saved state as well, so
    // both positions are stored with something other than defaults.
    Cursor().SaveState();
    Cursor().lock = true;
    Cursor().stepSpacing = 6;

    VectorArchive out(true);
    Register(out);
    Cursor().Serialize(out);
    Monitor().Serialize(out);

    VectorArchive in(out.bytes);
    Register(in);
    CjeCursor cursor;
    CjeMonitor monitor;
    {
        // These two parts are not given the document through SetDoc; the scope stands for it while
        // they are read and ends before the checks.
        CjeDoc::ReadingScope reading(&doc);
        cursor.Serialize(in);
        monitor.Serialize(in);
    }
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(cursor.position.item, 8);
    EXPECT_EQ(cursor.stepSpacing, 6);
    EXPECT_EQ(monitor.source, 2);
    EXPECT_EQ(monitor.slots, Monitor().slots);

    VectorArchive again(true);
    Register(again);
    cursor.Serialize(again);
    monitor.Serialize(again);
    EXPECT_EQ(again.bytes, out.bytes);
}

TEST_F(CursorArchiveTest, OlderMonitorRestsWithNoSlots) {
    Monitor().ResetRate();
    // The monitor must hold slots before the read, or finding none afterwards would not show that
    // reading cleared them.
    ASSERT_FALSE(Monitor().slots.empty());
    VectorArchive out(true);
    Register(out);
    WriteHeader(out, "CjeMonitor", 1);
    Monitor().CjeDocRoot::Serialize(out);
    out.WriteBool(false);
    out.WriteBool(true);
    CxxTString title(u"T"), y(u"Y"), x(u"X");
    out.Exchange(title, y, x);
    out.WriteInt32(12); // a slot count of the old layout, not used
    out.WriteBool(false);
    // Source and period are changed after the bytes are written, so 0 and 99000 can only come from
    // the read.
    Monitor().source = 2;
    Monitor().period = 5;
    VectorArchive in(out.bytes);
    Register(in);
    Monitor().Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(Monitor().source, 0);
    EXPECT_EQ(Monitor().period, 99000);
    EXPECT_TRUE(Monitor().slots.empty());
    // The y slot has to point at the monitor's own slot again, since the old layout names no
    // other.
    EXPECT_EQ(Monitor().ySlot, &Monitor().GetOwnY());
    EXPECT_FALSE(Monitor().displayFlag);
    EXPECT_EQ(Monitor().title, u"T");
}

TEST_F(CursorArchiveTest, DamagedMonitorSlotListsAreRefused) {
    // Writes a current monitor whose slot list the case spoils.
    auto write = [&](auto&& slotList) {
        // What is written ahead of the slot list is valid and the same for each case, so a throw
        // can only be blamed on the list.
        VectorArchive out(true);
        Register(out);
        // The current header through the archive, so that the class takes its place in the
        // object table as it does when read.
        out.SerializeClass(CjeMonitor::Creator());
        Monitor().CjeDocRoot::Serialize(out);
        out.WriteBool(true);
        out.WriteBool(false);
        CxxTString empty;
        out.Exchange(empty, empty, empty);
        out.WriteInt32(0);
        out.WriteBool(true);
        out.WriteInt32(99000);
        Monitor().GetOwnY().Serialize(out);
        Monitor().GetOwnX().Serialize(out);
        WriteRef(out, &Monitor().GetOwnY());
        WriteRef(out, &Monitor().GetOwnX());
        slotList(out);
        return out.bytes;
    };
    CjeMonitorSlot stray;
    const std::function<void(VectorArchive&)> cases[] = {
        // A count far beyond the bytes left, with a capacity to match.
        [](VectorArchive& out) {
            // The capacity comes first and the count second. The reader must refuse such a count
            // before it reserves room for it.
            out.WriteInt32(2000000000);
            out.WriteInt32(2000000000);
        },
        [](VectorArchive& out) {
            // A count of -1 with a capacity of 1: checking only the upper limit would let it
            // through.
            out.WriteInt32(1);
            out.WriteInt32(-1);
        },
        // A slot that no channel owns.
        [&](VectorArchive& out) {
            out.WriteInt32(1);
            out.WriteInt32(1);
            WriteRef(out, &stray);
        },
        // A null entry.
        [](VectorArchive& out) {
            out.WriteInt32(1);
            out.WriteInt32(1);
            WriteRef(out, static_cast<CjeMonitorSlot*>(nullptr));
        },
    };
    for (const auto& spoil : cases) {
        VectorArchive in(write(spoil));
        Register(in);
        // A new monitor for each case, so nothing from a read that broke off halfway reaches the
        // next one.
        CjeMonitor monitor;
        CjeDoc::ReadingScope reading(&doc);
        EXPECT_THROW(monitor.Serialize(in), ArchiveRaised);
    }
    // The same list with a channel's slot reads.
    const std::vector<unsigned char> bytes = write([&](VectorArchive& o) {
        // The control case: room for four but one entry, so the list ends up with one slot. It
        // shows that the refusals above come from the spoiled lists.
        o.WriteInt32(4);
        o.WriteInt32(1);
        WriteRef(o, &chB->GetMonitorSlot());
    });
    VectorArchive in(bytes);
    Register(in);
    CjeMonitor monitor;
    CjeDoc::ReadingScope reading(&doc);
    monitor.Serialize(in);
    EXPECT_EQ(monitor.slots, std::vector<CjeMonitorSlot*>{&chB->GetMonitorSlot()});
}

} // namespace
