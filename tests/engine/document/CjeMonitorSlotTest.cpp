/*
 * Covers copying and storing a monitor slot with its four values. The current layout is written
 * and read by the slot itself, while older layouts are put together by hand, field by field, and
 * then read by today's code. Archives number the objects they meet, so writer and reader must
 * enter the same things in the same order; a pointer stored behind the slot shows whether the two
 * tables still agree.
 */
#include "engine/document/channels/CjeMonitorSlot.h"

#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cje_monitor_slot_test {

namespace {

// A class header as a stored file holds it, with the version the test chooses.
void WriteHeader(CxxArchive& ar, const char* name, int version) {
    // Version, name length and name follow each other without a terminator. These bytes bypass the
    // archive's own class handling, so the writer's table does not learn of the class from them.
    ar.WriteUInt16(static_cast<std::uint16_t>(version));
    ar.WriteUInt16(static_cast<std::uint16_t>(std::strlen(name)));
    ar.WriteOrFail(name, 1, std::strlen(name));
}

// All three flags are raised so that one lost in copying or storing shows up in ExpectSameValue.
CjeMonitorValue Value(int tag, double value, const char16_t* text) {
    CjeMonitorValue v;
    v.tag = tag;
    v.value = value;
    v.SetText(text);
    v.textValid = true;
    v.changed = true;
    v.extraFlag = true;
    return v;
}

// The last argument names the value in the failure message, as several values are compared in one
// test.
void ExpectSameValue(const CjeMonitorValue& a, const CjeMonitorValue& b, const char* what) {
    EXPECT_EQ(a.tag, b.tag) << what;
    EXPECT_EQ(a.value, b.value) << what;
    EXPECT_EQ(a.Text(), b.Text()) << what;
    EXPECT_EQ(a.textValid, b.textValid) << what;
    EXPECT_EQ(a.changed, b.changed) << what;
    EXPECT_EQ(a.extraFlag, b.extraFlag) << what;
}

} // namespace

TEST(CjeMonitorSlot, DefaultsAndCopies) {
    CjeMonitorSlot slot;
    EXPECT_FALSE(slot.shown);
    EXPECT_EQ(slot.slotTag, 1);
    EXPECT_EQ(slot.reading.value, 0);
    EXPECT_FALSE(slot.reading.textValid);
    TestChannel a, b;
    slot.SetChannel(&a);
    slot.reading = Value(3, 2.5, u"2.5");
    slot.lowText = u"0.0";
    CjeMonitorSlot other;
    other.SetChannel(&b);
    // Assignment takes over the readings and texts but not the channel: the target stays attached
    // to the one it had.
    other = slot;
    EXPECT_EQ(other.GetChannel(), &b);
    ExpectSameValue(other.reading, slot.reading, "copied reading");
    EXPECT_EQ(other.lowText, u"0.0");
}

TEST(CjeMonitorSlot, CurrentVersionRoundTripsAndLaterReferencesFindTheSlot) {
    TestChannel channel;
    CjeMonitorSlot slot;
    slot.SetChannel(&channel);
    slot.shown = true;
    slot.rangeLow = -1;
    slot.rangeHigh = 9;
    slot.lowText = u"-1.0";
    slot.highText = u"9.0";
    slot.slotTag = 7;
    // Each value has its own tag, number and text, so two values stored in the wrong order cannot
    // pass for each other.
    slot.firstValue = Value(1, 1, u"one");
    slot.reading = Value(2, 2, u"two");
    slot.thirdValue = Value(3, 3, u"three");
    slot.fourthValue = Value(4, 4, u"four");

    VectorArchive out(true);
    ArchiveRegisterObject(out, &channel);
    slot.Serialize(out);
    // Writes a reference to a slot that is already in the archive. It can be resolved on reading
    // only if Serialize entered the slot in the object table on both sides.
    ArchiveWriteObjectPtr(out, &slot);

    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &channel);
    CjeMonitorSlot read;
    read.Serialize(in);
    CjeMonitorSlot* reference = nullptr;
    ArchiveReadObjectPtr(in, reference);
    EXPECT_EQ(reference, &read);
    // Ending exactly at the last byte shows that reading took neither more nor less than was
    // written.
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(read.GetChannel(), &channel);
    EXPECT_TRUE(read.shown);
    EXPECT_EQ(read.rangeLow, -1);
    EXPECT_EQ(read.highText, u"9.0");
    EXPECT_EQ(read.slotTag, 7);
    ExpectSameValue(read.firstValue, slot.firstValue, "first");
    ExpectSameValue(read.reading, slot.reading, "reading");
    ExpectSameValue(read.thirdValue, slot.thirdValue, "third");
    ExpectSameValue(read.fourthValue, slot.fourthValue, "fourth");
}

TEST(CjeMonitorSlot, OlderSlotsMakeUpTheirSavedCopies) {
    for (int version : {1, 2}) {
        VectorArchive out(true);
        WriteHeader(out, "CjeMonitorSlot", version);
        // The reader counts the hand-written header in the table; the writer must too.
        int classPlace = 0;
        // The address serves only to use up one table number, so any distinct object would do.
        ArchiveRegisterObject(out, &classPlace);
        CjeMonitorSlot dummy;
        // From version 2 on the slot has a table number of its own. The dummy takes that number in
        // the writer, so the reference written at the end points to the slot being read; version 1
        // has no such entry and gets no reference.
        if (version >= 2)
            ArchiveRegisterObject(out, &dummy);
        CjeChRoot().Serialize(out);
        // Older layouts hold just two values, the reading before the first value, followed by a
        // flag, the two range bounds, their texts and the slot tag.
        CjeMonitorValue reading = Value(5, 0.5, u"half");
        CjeMonitorValue first = Value(6, 6, u"six");
        reading.Serialize(out);
        first.Serialize(out);
        out.WriteBool(true);
        out.WriteDouble(-2);
        out.WriteDouble(2);
        out.WriteTString(u"lo");
        out.WriteTString(u"hi");
        out.WriteInt32(9);
        if (version >= 2)
            ArchiveWriteObjectPtr(out, &dummy);

        VectorArchive in(out.bytes);
        CjeMonitorSlot read;
        // Old contents that reading has to overwrite even though the stream holds no fourth value.
        read.fourthValue = Value(99, 99, u"stale");
        read.Serialize(in);
        if (version >= 2) {
            CjeMonitorSlot* reference = nullptr;
            ArchiveReadObjectPtr(in, reference);
            EXPECT_EQ(reference, &read);
        }
        EXPECT_EQ(in.pos, in.bytes.size()) << version;
        // The two values absent from the stream are filled from the two that are there: the fourth
        // from the reading, the third from the first value.
        ExpectSameValue(read.fourthValue, reading, "fourth is the reading");
        ExpectSameValue(read.thirdValue, first, "third is the first value");
        EXPECT_EQ(read.slotTag, 9);
        EXPECT_EQ(read.highText, u"hi");
    }
}

TEST(CjeMonitorValue, VersionOneHasNoExtraFlag) {
    VectorArchive out(true);
    WriteHeader(out, "CjeMonitorValue", 1);
    out.WriteBool(true);
    out.WriteInt32(12);
    out.WriteDouble(3.25);
    out.WriteBool(true);
    out.WriteTString(u"3.25");
    VectorArchive in(out.bytes);
    CjeMonitorValue v;
    // Raised beforehand to show that reading version 1 clears the flag and does not merely skip
    // it.
    v.extraFlag = true;
    v.Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_TRUE(v.changed);
    EXPECT_FALSE(v.extraFlag);
    EXPECT_EQ(v.tag, 12);
    EXPECT_EQ(v.value, 3.25);
    EXPECT_TRUE(v.textValid);
    EXPECT_EQ(v.Text(), u"3.25");
}

} // namespace cje_monitor_slot_test
