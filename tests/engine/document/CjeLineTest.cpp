/*
 * Checks what a CjeLine keeps when it is read from an archive: the channel and the function come
 * back, while the computed points are dropped and must be prepared again. Writer and reader both
 * register the channel before the line, so the stored reference resolves to the same object.
 */
#include "engine/document/channels/CjeLine.h"

#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cje_line_test {

namespace {

// The length counts the letters only; no terminator is written.
void WriteHeader(CxxArchive& ar, const char* name, int version) {
    ar.WriteUInt16(static_cast<std::uint16_t>(version));
    ar.WriteUInt16(static_cast<std::uint16_t>(std::strlen(name)));
    ar.WriteOrFail(name, 1, std::strlen(name));
}

} // namespace

TEST(CjeLine, ALoadedLineIsNeverValidWhateverKindWasStored) {
    TestChannel channel;
    CjeLine line;
    line.SetChannel(&channel);
    line.function.lineKind = 3;
    line.preparedKind = 4;
    line.points = {1, 2, 3};
    line.valid = true;
    VectorArchive out(true);
    ArchiveRegisterObject(out, &channel);
    line.Serialize(out);

    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &channel);
    CjeLine read;
    // Leftover points and a set flag show that reading clears them.
    read.points = {9};
    read.valid = true;
    read.Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(read.GetChannel(), &channel);
    EXPECT_EQ(read.function.lineKind, 3);
    EXPECT_EQ(read.preparedKind, 0);
    EXPECT_FALSE(read.valid);
    EXPECT_TRUE(read.points.empty());

    // Version 1 holds the channel part only.
    VectorArchive old(true);
    WriteHeader(old, "CjeLine", 1);
    CjeChRoot().Serialize(old);
    VectorArchive oldIn(old.bytes);
    CjeLine fromOld;
    // Set beforehand, the 2 shows that a version 1 stream leaves the function untouched.
    fromOld.function.lineKind = 2;
    fromOld.Serialize(oldIn);
    EXPECT_EQ(oldIn.pos, oldIn.bytes.size());
    EXPECT_EQ(fromOld.function.lineKind, 2);
    EXPECT_FALSE(fromOld.valid);
}

} // namespace cje_line_test
