/*
 * Checks which hint numbers count as rebuilding a window, how the update throttle counts calls and
 * measures time, and how a part's reference to its document passes through an archive. The
 * throttle tests share a fixture that swaps the millisecond clock for one reading a global, so
 * time moves only when a test assigns it. The round-trip test writes one part to bytes and reads
 * them through several fresh archives, registering the document with each before the part is
 * serialized. The last test assembles its bytes by hand to put a wrong object in the reference's
 * place.
 */
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdate.h"
#include "platform/system/Clock.h"
#include "tests/core/VectorArchive.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Nothing resets this between tests, so a test that measures time assigns it before the first call
// it measures from.
DWORD g_now = 1000;
DWORD Now() {
    return g_now;
}

// A throttle of a document whose services say whether the interface streams, on a clock the
// test sets.
class FaceAndClock : public testing::Test {
protected:
    void SetUp() override {
        // The former clock is kept so that TearDown can put it back; otherwise later tests in the
        // process would go on reading g_now.
        m_clock = SetMillisecondClock(&Now);
        update.SetDoc(&doc);
    }
    void TearDown() override { SetMillisecondClock(m_clock); }
    DocDouble seams;
    // Declared after seams because it is built from its members, and so is also destroyed before
    // them.
    CjeDoc doc{seams.services, seams.dialogs};
    CjeUpdate update;
    MillisecondClock m_clock = nullptr;
};

// Gives the numbers of the calls that were due, counted from 1 within this batch; the throttle's
// own count runs on from one batch to the next.
std::vector<int> DueCalls(CjeUpdate& update, int calls) {
    std::vector<int> due;
    for (int i = 1; i <= calls; ++i)
        if (update.IsDue())
            due.push_back(i);
    return due;
}

} // namespace

TEST(IsRedrawHint, AcceptsExactlyTheRebuildingHints) {
    // The hints after which a whole window is rebuilt, as runs from first to last; every
    // number outside them, named or not, is handled piecemeal.
    const std::pair<CjeHint, CjeHint> rebuilding[] = {
        {CjeHint::None, CjeHint::NewDocument},
        {CjeHint::PathChanged, CjeHint::PathChanged},
        {CjeHint::ClearedForInterface, CjeHint::ObjectShown},
        {CjeHint::VariableEdited, CjeHint::RowsDeleted},
        {CjeHint::TimeUnitChanged, CjeHint::RuleEditorDeleted},
        {CjeHint::RuleChanged, CjeHint::RuleChanged},
        {CjeHint::ChannelCreated, CjeHint::Reserved80},
        {CjeHint::ModellerChanged, CjeHint::RowAdded},
        {CjeHint::ValueEdited, CjeHint::TextChannelChanged},
        {CjeHint::AnalysisSettings, CjeHint::AnalysisSettingsRates},
        {CjeHint::OptionsChanged, CjeHint::OptionsChanged},
    };
    // Both ends of a run belong to it, so a run whose ends are equal stands for a single hint.
    const auto rebuilds = [&](int number) {
        return std::any_of(std::begin(rebuilding), std::end(rebuilding), [number](const auto& run) {
            return number >= HintNumber(run.first) && number <= HintNumber(run.second);
        });
    };
    // The range starts below zero and goes on to 300 so that numbers without a name are classified
    // too.
    for (int h = -5; h <= 300; ++h)
        EXPECT_EQ(IsRedrawHint(CjeHint{h}), rebuilds(h)) << "hint " << h;
    for (CjeHint hint : {CjeHint::DocumentLoaded, CjeHint::IdleTick, CjeHint::ModeChanged,
                         CjeHint::ItemRecorded, CjeHint::AxisChannelsSet, CjeHint::MovieObjectChanged})
        EXPECT_FALSE(IsRedrawHint(hint)) << "hint " << HintNumber(hint);
}

TEST_F(FaceAndClock, ThrottleIsDueEveryFourthCallOnlyWhileTheFaceStreams) {
    update.Init(100, 4, false);
    seams.services.faceStreaming = true;
    EXPECT_EQ(DueCalls(update, 12), (std::vector<int>{4, 8, 12}));
    // The total counts the calls held back as well: 12 calls, of which 3 were due.
    EXPECT_EQ(update.m_totalCount, 12);

    seams.services.faceStreaming = false;
    EXPECT_EQ(DueCalls(update, 3), (std::vector<int>{1, 2, 3}));

    seams.services.faceStreaming = true;
    update.Init(100, 4, true);
    EXPECT_EQ(DueCalls(update, 3), (std::vector<int>{1, 2, 3}));
    // Init set the total back from 12 to 0, and with its last argument true the three calls after
    // it were due without being counted.
    EXPECT_EQ(update.m_totalCount, 0);
    EXPECT_TRUE(update.m_active);
    EXPECT_EQ(update.m_period, 100);

    // A throttle of no document never holds back.
    CjeUpdate lone;
    lone.Init(100, 4, false);
    EXPECT_EQ(DueCalls(lone, 3), (std::vector<int>{1, 2, 3}));
}

TEST_F(FaceAndClock, ElapsedMeasuresFromTheLastCallAndKeepsTheLargest) {
    update.Init(100, 4, false);
    g_now = 0xFFFFFFF0u; // across the clock's wrap
    update.IsDue();
    g_now = 0x10;
    // Unsigned subtraction carries across the wrap: 0x10 ticks up to zero and 0x10 beyond it give
    // 0x20.
    EXPECT_EQ(update.Elapsed(), 0x20u);
    g_now = 0x15;
    // Still measured from the IsDue call at 0xFFFFFFF0, as Elapsed does not move the starting
    // point.
    EXPECT_EQ(update.Elapsed(), 0x25u);
    // Moves the starting point to 0x15, so the reading at 0x16 is 1 while the maximum stays at
    // 0x25.
    update.IsDue();
    g_now = 0x16;
    EXPECT_EQ(update.Elapsed(), 1u);
    EXPECT_EQ(update.m_maxElapsed, 0x25u);
    update.ClearActive();
    EXPECT_FALSE(update.m_active);
}

TEST(CjeDocRoot, StoresItsDocumentAsAReferenceToTheDocumentBeingRead) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeDocRoot part;
    part.SetDoc(&doc);
    VectorArchive out(true);
    // Must come before Serialize: the part's reference can then name an object the archive already
    // knows.
    ASSERT_TRUE(ArchiveRegisterObject(out, &doc));
    part.Serialize(out);

    {
        VectorArchive in(out.bytes);
        // Mirrors the registration made when writing, so that the stored reference resolves to the
        // same document.
        ASSERT_TRUE(ArchiveRegisterObject(in, &doc));
        CjeDocRoot back;
        back.SetDoc(&doc);
        back.Serialize(in);
        EXPECT_EQ(back.GetDoc(), &doc);
    }
    {
        // A part read for another document than the one its reference names is damage.
        DocDouble otherSeams;
        CjeDoc other{otherSeams.services, otherSeams.dialogs};
        VectorArchive in(out.bytes);
        ASSERT_TRUE(ArchiveRegisterObject(in, &doc));
        CjeDocRoot back;
        back.SetDoc(&other);
        EXPECT_THROW(back.Serialize(in), ArchiveRaised);
    }
    {
        // Not attached: the reference must name the document being read.
        VectorArchive in(out.bytes);
        ASSERT_TRUE(ArchiveRegisterObject(in, &doc));
        CjeDocRoot back;
        // Stands in for SetDoc: the part takes the document named by this scope, which must be
        // alive while the part is read.
        CjeDoc::ReadingScope scope(&doc);
        back.Serialize(in);
        EXPECT_EQ(back.GetDoc(), &doc);
    }
}

TEST(CjeDocRoot, RefusesAPartWhoseReferenceIsAnotherObject) {
    // The reference slot holds a second copy of a part instead of a back-reference.
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeDocRoot inner;
    VectorArchive innerOut(true);
    ArchiveWriteObjectPtr(innerOut, &inner);
    CjeDocRoot outer;
    VectorArchive out(true);
    out.SerializeClass(CjeDocRoot::Creator());
    // Appended as raw bytes, so the whole inner part lies where the reader expects the reference
    // to the document.
    out.bytes.insert(out.bytes.end(), innerOut.bytes.begin(), innerOut.bytes.end());

    VectorArchive in(out.bytes);
    CjeDocRoot back;
    back.SetDoc(&doc);
    EXPECT_THROW(back.Serialize(in), ArchiveRaised);
}
