/*
 * Takes a calculated channel from its function to filled values, through an archive into a second
 * channel, and on to losing its x channel. The function refers to x by pointer, so that link must
 * survive storing and be cleared on request.
 */
#include "engine/document/channels/CjeChannelCalc.h"

#include "core/CxxArchive.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace channel_bytes;

TEST(CalcChannel, CarriesAndStoresItsFunctionAndFillsFromIt) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    ASSERT_TRUE(doc.SetItemCount(3));
    auto* calc = static_cast<CjeChannelCalc*>(doc.GetSys()->CreateSOB(CjeSOBKind::CalcChannel8));
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->GetKind(), CjeSOBKind::CalcChannel8);
    ASSERT_TRUE(doc.GetSys()->HasItemAndTime());
    CjeChannel* x = doc.GetSys()->GetItemChannel();
    x->SetItemCount(3);
    CjeFunction& fn = calc->GetFunction();
    fn.functionKind = 0;
    fn.a = 2;
    fn.c = 1;
    fn.xChannel = x;
    fn.wholeRange = true;
    // With a at 2 and c at 1, x values of 0, 1 and 2 give 2x + 1, hence 1, 3 and 5.
    calc->Refill();
    EXPECT_EQ(calc->GetValues(), (std::vector<double>{1, 3, 5}));
    EXPECT_TRUE(calc->UsesObject(x));

    CxxArchiveMem out;
    out.m_storing = true;
    ArchiveRegisterObject(out, &doc);
    ArchiveRegisterObject(out, x);
    ArchiveRegisterObject(out, calc);
    calc->Serialize(out);
    CjeChannelCalc back;
    CjeDoc::ReadingScope reading(&doc);
    CxxArchiveMem in;
    LoadInto(in, Stored(out));
    // Registered in the same order as for storing, so the stored reference resolves to the
    // existing x.
    ArchiveRegisterObject(in, &doc);
    ArchiveRegisterObject(in, x);
    ArchiveRegisterObject(in, &back);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(back.GetFunction().a, 2);
    EXPECT_EQ(back.GetFunction().xChannel, x);

    calc->DropReference(x);
    EXPECT_EQ(fn.xChannel, nullptr);
}

} // namespace
