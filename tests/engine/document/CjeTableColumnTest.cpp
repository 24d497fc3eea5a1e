/*
 * Checks that a table column survives a trip through a byte archive and that a channel the reader
 * cannot accept raises. Pointers are stored by the place an object took in the archive's object
 * table, so writer and reader register the same channels in the same order before the column is
 * serialized.
 */
#include "engine/document/parts/CjeTableColumn.h"

#include "engine/document/channels/CjeChannelReal.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"

#include <gtest/gtest.h>

TEST(CjeTableColumn, RoundTripsAndLaterReferencesFindTheColumn) {
    TestChannel channel;
    CjeTableColumn column;
    column.SetChannel(&channel);
    column.SetSelected(true);
    column.m_value = 42;
    VectorArchive out(true);
    ArchiveRegisterObject(out, &channel);
    column.Serialize(out);
    // Written after the column itself, this pointer is only a reference back to it. It resolves to
    // the new column on reading only if Serialize enters the column in the object table.
    ArchiveWriteObjectPtr(out, &column);

    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &channel);
    CjeTableColumn read;
    read.Serialize(in);
    CjeTableColumn* reference = nullptr;
    ArchiveReadObjectPtr(in, reference);
    EXPECT_EQ(reference, &read);
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_EQ(read.GetChannel(), &channel);
    EXPECT_TRUE(read.IsSelected());
    EXPECT_EQ(read.m_value, 42);
}

TEST(CjeTableColumn, AChannelReadInsideTheColumnIsRefused) {
    // A column whose channel is not yet in the stream would make a channel nobody owns.
    CjeChannelReal channel;
    CjeTableColumn column;
    column.SetChannel(&channel);
    VectorArchive out(true);
    column.Serialize(out);
    VectorArchive in(out.bytes);
    CjeTableColumn read;
    EXPECT_THROW(read.Serialize(in), ArchiveRaised);
    EXPECT_EQ(read.GetChannel(), nullptr);

    // A column bound to one channel refuses a file that names another.
    TestChannel other;
    VectorArchive out2(true);
    ArchiveRegisterObject(out2, &other);
    column.SetChannel(&other);
    column.Serialize(out2);
    VectorArchive in2(out2.bytes);
    ArchiveRegisterObject(in2, &other);
    CjeTableColumn bound;
    bound.SetChannel(&channel);
    EXPECT_THROW(bound.Serialize(in2), ArchiveRaised);
}
