/*
 * Runs one text channel through its life inside a document: texts are added, sorted, replayed,
 * deleted and archived. Each item's text goes in through the live text, which AddItem then files
 * under an index. What is left after the deletions is what the archive round trip must return.
 */
#include "engine/document/channels/CjeChannelText.h"

#include "core/CxxArchive.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace cje_channel_text_test {

namespace {

using namespace channel_bytes;

constexpr double m = -999999.0;

TEST(TextChannel, TextsSortWithoutRegardToCaseAndHaveNoValue) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    ASSERT_TRUE(doc.SetItemCount(4));
    auto* text = static_cast<CjeChannelText*>(doc.GetSys()->CreateSOB(CjeSOBKind::TextChannel));
    ASSERT_NE(text, nullptr);
    const std::vector<CxxTString> notes = {u"beta", u"Alpha", u"alpha", u"Gamma"};
    for (int i = 0; i < 4; ++i) {
        text->SetLiveText(notes[static_cast<std::size_t>(i)]);
        text->AddItem(i);
    }
    EXPECT_EQ(text->GetItemCount(), 4);
    EXPECT_EQ(text->GetText(3), u"Gamma");
    EXPECT_EQ(text->GetValue(1), m);
    // Alpha and alpha compare equal, so the sorted order below keeps them by index: 1, 2, then
    // beta at 0 and Gamma at 3.
    EXPECT_EQ(text->CompareItems(1, 2, true), 0);
    EXPECT_EQ(text->GetValidOrder().GetSortedItems(), (std::vector<std::int32_t>{1, 2, 0, 3}));
    CxxTString shown;
    EXPECT_EQ(text->GetValueTextOrEmpty(0, shown), u"beta");
    // An index past the four items yields an empty text.
    EXPECT_EQ(text->GetText(9), u"");

    // The run shows the previous item's text; stepping reads each stored one.
    text->PrepareItem(2);
    EXPECT_EQ(text->GetLiveText(), u"Alpha");
    text->StepItem(3);
    EXPECT_EQ(text->GetLiveText(), u"Gamma");

    text->DeleteItem(0);
    EXPECT_EQ(text->GetText(0), u"Alpha");
    text->DeleteFirst(1);
    EXPECT_EQ(text->GetText(0), u"alpha");

    CxxArchiveMem out;
    out.m_storing = true;
    ArchiveRegisterObject(out, &doc);
    ArchiveRegisterObject(out, text);
    text->Serialize(out);
    CjeChannelText back;
    CjeDoc::ReadingScope reading(&doc);
    CxxArchiveMem in;
    LoadInto(in, Stored(out));
    // Same registration order as when writing, with back standing where text stood.
    ArchiveRegisterObject(in, &doc);
    ArchiveRegisterObject(in, &back);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    // Two deletions left alpha and Gamma, so Gamma is now item 1.
    EXPECT_EQ(back.GetText(1), u"Gamma");
    EXPECT_EQ(back.GetItemCount(), 2);
}

} // namespace

} // namespace cje_channel_text_test
