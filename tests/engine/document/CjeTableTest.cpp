#include "engine/document/parts/CjeTable.h"

#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeItemData.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cje_table_test {

namespace {

// The item channel as the Table sees it: a channel that holds the rows.
class RowChannel : public TestChannel, public CjeItemDataOwner {
public:
    // Hands out the member by reference, so a test can compare the address the table reports with
    // that of m_rows.
    CjeItemData& GetItemData() override { return m_rows; }
    CjeItemData m_rows;
};

class TableTest : public testing::Test {
protected:
    TableTest()
        : m_seams([] {
              CjeDocPartCreators c = CjeDocPartCreators::StandIns();
              c.table = [] { return std::make_unique<CjeTable>(); };
              return c;
          }()) {}

    CjeTable& Table() { return static_cast<CjeTable&>(m_doc.GetTable()); }
    CjeSys& Sys() { return *m_doc.GetSys(); }
    TestChannel* Channel() { return static_cast<TestChannel*>(Sys().CreateSOB(CjeSOBKind::Variable)); }
    // Swaps in a creator for RowChannel just long enough to create one channel, then puts the
    // previous creator back. The downcast depends on the swap being in place during
    // CreateItemChannel, and later tests depend on the restore.
    RowChannel* ItemChannel(int rows) {
        CjeSOBCreator previous;
        CjeRegisterSOBKind(
            CjeSOBKind::ItemChannel, [] { return std::make_unique<RowChannel>(); }, &previous);
        auto* item = static_cast<RowChannel*>(Sys().CreateItemChannel());
        CjeRegisterSOBKind(CjeSOBKind::ItemChannel, previous);
        item->m_rows.SetItemCount(rows);
        return item;
    }
    // Lists the channels in column order, so one comparison checks both which columns are present
    // and their sequence.
    std::vector<CjeChannel*> Shown() {
        std::vector<CjeChannel*> channels;
        for (int i = 0; i < Table().GetColumns().Count(); ++i)
            channels.push_back(Table().GetColumns().At(i)->GetChannel());
        return channels;
    }

    FactoryDoubles m_factory;
    DocDouble m_seams;
    // Declared last because its initializer uses m_seams; members are built in declaration order
    // and destroyed in reverse, so the document goes first.
    CjeDoc m_doc{m_seams.services, m_seams.dialogs};
};

// Writes the head of a stored class by hand: version, name length, then the name without a
// terminator. For "CjeTableColumns" the length is 15, so 19 bytes in all. It lets a test choose
// the version freely.
void WriteHeader(CxxArchive& ar, const char* name, int version) {
    ar.WriteUInt16(static_cast<std::uint16_t>(version));
    ar.WriteUInt16(static_cast<std::uint16_t>(std::strlen(name)));
    ar.WriteOrFail(name, 1, std::strlen(name));
}

} // namespace

TEST_F(TableTest, ColumnsFollowTheChannelListAndTheCompactFlag) {
    TestChannel* a = Channel();
    TestChannel* b = Channel();
    EXPECT_EQ(Shown(), (std::vector<CjeChannel*>{a, b})) << "each new channel gets its column at once";
    Table().InitNew();
    EXPECT_EQ(Shown(), (std::vector<CjeChannel*>{a, b}));

    a->m_displayed = false;
    b->m_displayed = false;
    // The hint toggles the flag: this first one turns compact on, the second one below turns it
    // off again.
    m_doc.UpdateAllViews(nullptr, CjeHint::TableCompacted, nullptr);
    EXPECT_TRUE(Table().GetColumns().m_compact);
    EXPECT_TRUE(Shown().empty()) << "compact with no displayed channel leaves no column";
    b->m_displayed = true;
    // Setting m_displayed directly sends no hint, so the rebuild has to be asked for. With a
    // hidden and b displayed, b alone remains.
    Table().RebuildColumns();
    EXPECT_EQ(Shown(), (std::vector<CjeChannel*>{b}));
    m_doc.UpdateAllViews(nullptr, CjeHint::TableCompacted, nullptr);
    EXPECT_EQ(Shown(), (std::vector<CjeChannel*>{a, b})) << "compact/expand twice restores every column";
}

TEST_F(TableTest, TheCursorStaysOnARealCell) {
    Channel();
    Table().InitNew();
    // One column and no item channel: the cursor ends on column 1 (column 0 is never
    // current) and row 0.
    Table().m_currentColumn = 5;
    Table().m_currentRow = 7;
    EXPECT_TRUE(Table().ClampCursor());
    EXPECT_EQ(Table().m_currentColumn, 1);
    EXPECT_EQ(Table().m_currentRow, 0);
    // The return value tells whether the cursor moved; it already stands at column 1, row 0, so a
    // second call reports no change.
    EXPECT_FALSE(Table().ClampCursor());

    // The item channel gets a column too, so with the two plain channels there are three, and the
    // four rows now bound the cursor. From 9 and 9 it goes to the last of each, column 2 and row
    // 3.
    RowChannel* item = ItemChannel(4);
    Channel();
    Table().RebuildColumns();
    ASSERT_EQ(Table().GetColumns().Count(), 3);
    ASSERT_EQ(Table().GetItemData(), &item->m_rows);
    Table().m_currentColumn = 9;
    Table().m_currentRow = 9;
    Table().ClampCursor();
    EXPECT_EQ(Table().m_currentColumn, 2);
    EXPECT_EQ(Table().m_currentRow, 3);
    item->m_rows.SetRowFilter(1);
    m_doc.UpdateAllViews(nullptr, CjeHint::RowsDeleted, nullptr);
    EXPECT_EQ(Table().m_currentRow, 0);
    // Column 2 is still valid among three columns, so the move to 1 shows that this hint resets
    // the column instead of merely clamping it.
    Table().m_currentColumn = 2;
    m_doc.UpdateAllViews(nullptr, CjeHint::TableRows, nullptr);
    EXPECT_EQ(Table().m_currentColumn, 1);
}

TEST_F(TableTest, DeletingTheCurrentColumnsChannelRebuildsAndClampsOnTheNextHint) {
    TestChannel* a = Channel();
    TestChannel* b = Channel();
    TestChannel* c = Channel();
    Table().InitNew();
    Table().m_currentColumn = 2;
    // Deleting the channel drops its column at once, leaving indexes 0 and 1, while the cursor
    // still says 2. The next hint that clamps brings it to 1.
    c->Delete();
    EXPECT_EQ(Shown(), (std::vector<CjeChannel*>{a, b}));
    EXPECT_EQ(Table().m_currentColumn, 2) << "kept until the next clamping hint";
    m_doc.UpdateAllViews(nullptr, CjeHint::LastItemDeleted, nullptr);
    EXPECT_EQ(Table().m_currentColumn, 1);
    Table().RemoveColumn(a);
    EXPECT_EQ(Shown(), (std::vector<CjeChannel*>{b}));
}

TEST_F(TableTest, StoresColumnsAndCursorAndReadsTheChannelsOwnColumns) {
    TestChannel* a = Channel();
    TestChannel* b = Channel();
    Table().InitNew();
    // Both values lie outside what ClampCursor would allow here, with two columns and no item
    // channel. Getting 2 and 5 back shows that reading restores the cursor as stored, without
    // clamping.
    Table().m_currentColumn = 2;
    Table().m_currentRow = 5;
    Table().AddPair(a, 3);
    VectorArchive out(true);
    ArchiveRegisterObject(out, &m_doc);
    ArchiveRegisterObject(out, static_cast<CjeChannel*>(a));
    ArchiveRegisterObject(out, static_cast<CjeChannel*>(b));
    Table().Serialize(out);

    CjeTable read;
    read.SetDoc(&m_doc);
    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &m_doc);
    ArchiveRegisterObject(in, static_cast<CjeChannel*>(a));
    ArchiveRegisterObject(in, static_cast<CjeChannel*>(b));
    read.Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    ASSERT_EQ(read.GetColumns().Count(), 2);
    // Compares addresses: the list read back must point at the columns the channels own, not at
    // copies.
    EXPECT_EQ(read.GetColumns().At(0), &a->GetTableColumn());
    EXPECT_EQ(read.GetColumns().At(1), &b->GetTableColumn());
    EXPECT_EQ(read.m_currentColumn, 2);
    EXPECT_EQ(read.m_currentRow, 5);
    EXPECT_FALSE(read.HasPair(a, 3)) << "highlighted cells are not stored";
    EXPECT_TRUE(Table().HasPair(a, 3));
    EXPECT_FALSE(Table().HasPair(b, 3));
}

TEST_F(TableTest, ARecordOfTheNeutralStandInReadsAsANewTableAndWhatFollowsStaysInStep) {
    TestChannel* a = Channel();
    TestChannel* b = Channel();
    // What documents saved before the Table part was built hold in its place: the neutral
    // part's record, then whatever the document stores next.
    CjeDocRoot standIn;
    standIn.SetDoc(&m_doc);
    VectorArchive out(true);
    ArchiveRegisterObject(out, &m_doc);
    standIn.Serialize(out);
    // A marker straight after the record. Reading too much or too little of the record would make
    // the value read here differ.
    out.WriteUInt16(0xBEEF);

    CjeTable read;
    read.SetDoc(&m_doc);
    // A value that neither the record nor a new table would give, so the 1 expected below proves
    // that the cursor was really reset.
    read.m_currentColumn = 7;
    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &m_doc);
    read.Serialize(in);
    EXPECT_EQ(in.ReadUInt16(), 0xBEEF) << "the stand-in's record is read to its end, no further";
    ASSERT_EQ(read.GetColumns().Count(), 2);
    EXPECT_EQ(read.GetColumns().At(0), &a->GetTableColumn());
    EXPECT_EQ(read.GetColumns().At(1), &b->GetTableColumn());
    EXPECT_EQ(read.m_currentColumn, 1);
    EXPECT_EQ(read.m_currentRow, 0);

    // A real record is not mistaken for one.
    VectorArchive again(true);
    ArchiveRegisterObject(again, &m_doc);
    ArchiveRegisterObject(again, static_cast<CjeChannel*>(a));
    ArchiveRegisterObject(again, static_cast<CjeChannel*>(b));
    // Row 4 differs from the row 0 a new table gets, so finding it in the copy shows the record
    // was read as a real one.
    read.m_currentRow = 4;
    read.Serialize(again);
    CjeTable copy;
    copy.SetDoc(&m_doc);
    VectorArchive back(again.bytes);
    ArchiveRegisterObject(back, &m_doc);
    ArchiveRegisterObject(back, static_cast<CjeChannel*>(a));
    ArchiveRegisterObject(back, static_cast<CjeChannel*>(b));
    copy.Serialize(back);
    EXPECT_EQ(back.pos, back.bytes.size());
    EXPECT_EQ(copy.m_currentRow, 4);
}

TEST_F(TableTest, AVersionOneColumnListMapsEachColumnToItsChannels) {
    TestChannel* a = Channel();
    TestChannel* b = Channel();
    // Columns of their own, as old files stored them, naming the channels.
    CjeTableColumn first, second;
    // The order is the reverse of the channel list, so the result can come only from the stored
    // columns and not from a rebuild.
    first.SetChannel(b);
    second.SetChannel(a);
    VectorArchive out(true);
    ArchiveRegisterObject(out, static_cast<CjeChannel*>(a));
    ArchiveRegisterObject(out, static_cast<CjeChannel*>(b));
    // WriteHeader puts out bare bytes and registers nothing. This dummy takes up one place in the
    // writer's object table, so that the columns written next get the numbers the reader expects
    // after it has read the header.
    int classPlace = 0;
    ArchiveRegisterObject(out, &classPlace);
    WriteHeader(out, "CjeTableColumns", 1);
    // Room for four columns, then the count of two in use.
    out.WriteInt32(4);
    out.WriteInt32(2);
    ArchiveWriteObjectPtr(out, &first);
    ArchiveWriteObjectPtr(out, &second);

    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, static_cast<CjeChannel*>(a));
    ArchiveRegisterObject(in, static_cast<CjeChannel*>(b));
    CjeTableColumns columns;
    // Set beforehand so that a read which wrongly cleared the flag would show.
    columns.m_compact = true;
    columns.Serialize(in);
    EXPECT_EQ(in.pos, in.bytes.size());
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.At(0), &b->GetTableColumn());
    EXPECT_EQ(columns.At(1), &a->GetTableColumn());
    EXPECT_TRUE(columns.m_compact) << "version 1 holds no compact flag";
}

// A document saved again unchanged writes the same bytes: the column list writes the room it
// was read with, and two lists of the same columns write the same, however they were filled.
TEST_F(TableTest, AColumnListWritesTheSameBytesForTheSameColumns) {
    TestChannel* a = Channel();
    TestChannel* b = Channel();
    TestChannel* c = Channel();
    // Makes an archive for either direction with a, b and c registered in one fixed order, so
    // bytes from different archives can be compared and read by one another.
    const auto archive = [&](bool storing, const std::vector<unsigned char>& bytes = {}) {
        auto ar = storing ? std::make_unique<VectorArchive>(true) : std::make_unique<VectorArchive>(bytes);
        for (TestChannel* channel : {a, b, c})
            ArchiveRegisterObject(*ar, static_cast<CjeChannel*>(channel));
        return ar;
    };
    const auto written = [&](CjeTableColumns& columns) {
        auto out = archive(true);
        columns.Serialize(*out);
        return out->bytes;
    };

    // As another program's save left it: room for seven columns, two of them used.
    auto stored = archive(true);
    int classPlace = 0;
    ArchiveRegisterObject(*stored, &classPlace);
    WriteHeader(*stored, "CjeTableColumns", 2);
    stored->WriteBool(false);
    stored->WriteInt32(7);
    stored->WriteInt32(2);
    ArchiveWriteObjectPtr(*stored, &a->GetTableColumn());
    ArchiveWriteObjectPtr(*stored, &b->GetTableColumn());
    CjeTableColumns read;
    auto in = archive(false, stored->bytes);
    read.Serialize(*in);
    ASSERT_EQ(read.Count(), 2);
    // Equal bytes mean that the room of 7 was kept with the list, not recomputed from its two
    // columns.
    EXPECT_EQ(written(read), stored->bytes);

    // Filled one by one, or with a column that went again: the same three columns.
    CjeTableColumns added, trimmed;
    for (TestChannel* channel : {a, b, c})
        added.Add(channel);
    for (TestChannel* channel : {a, b, c})
        trimmed.Add(channel);
    // These two extra channels are not registered in the archives, so their columns must be gone
    // before the list is written.
    trimmed.Add(Channel());
    trimmed.Add(Channel());
    // Removes from the end: of five columns index 4 goes, then index 3. In the other order index 4
    // would no longer exist for the second call.
    trimmed.Remove(trimmed.At(4)->GetChannel());
    trimmed.Remove(trimmed.At(3)->GetChannel());
    ASSERT_EQ(trimmed.Count(), 3);
    // The trimmed list once held five columns, yet its past size must leave no trace in the bytes.
    EXPECT_EQ(written(added), written(trimmed));
}

TEST_F(TableTest, ARecordingSetsUpTheThrottle) {
    CjeLoggerPart* logger = m_doc.GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    // A count other than zero, so the throttle's m_ownerValue can be seen to come from the logger
    // when the recording starts.
    logger->m_itemsDone = 12;
    m_doc.UpdateAllViews(nullptr, CjeHint::LoggerStarted, nullptr);
    EXPECT_EQ(Table().GetUpdate().m_ownerValue, 12);
    EXPECT_EQ(Table().GetUpdate().m_period, 100);
    EXPECT_EQ(Table().GetUpdate().m_everyN, 4);
    EXPECT_TRUE(Table().GetUpdate().m_active);
    m_doc.UpdateAllViews(nullptr, CjeHint::LoggerStoppedMonitor, nullptr);
    EXPECT_FALSE(Table().GetUpdate().m_active);
}

TEST_F(TableTest, AColumnListNamingUnknownChannelsIsRefusedWithoutLeftovers) {
    // A column whose channel is not in the stream yet, and a count the bytes cannot hold.
    CjeChannelReal stranger;
    CjeTableColumn column;
    column.SetChannel(&stranger);
    VectorArchive out(true);
    WriteHeader(out, "CjeTableColumns", 1);
    out.WriteInt32(1);
    out.WriteInt32(1);
    ArchiveWriteObjectPtr(out, &column);
    VectorArchive in(out.bytes);
    CjeTableColumns columns;
    EXPECT_THROW(columns.Serialize(in), ArchiveRaised);
    // The column was being read when the channel was refused; the list must not keep it half
    // loaded.
    EXPECT_EQ(columns.Count(), 0);

    VectorArchive big(true);
    WriteHeader(big, "CjeTableColumns", 2);
    big.WriteBool(false);
    // Neither the room nor the count is plausible: the room is negative and the count is about a
    // billion, with no column bytes following. The read must raise instead of sizing the list from
    // them.
    big.WriteInt32(INT32_MIN);
    big.WriteInt32(1 << 30);
    VectorArchive bigIn(big.bytes);
    EXPECT_THROW(columns.Serialize(bigIn), ArchiveRaised);
}

} // namespace cje_table_test
