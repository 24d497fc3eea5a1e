/*
 * Checks the rich edit helpers at two levels. The format tests fill paragraph and character
 * records directly and need no window. The stream tests share a fixture whose live control starts
 * each test holding "hello world", then pass text in and out through raw buffers and a memory
 * file. Sizes and return values are checked along with content, since empty input and a failed
 * call must stay distinguishable.
 */
#include "core/CxxMemFile.h"
#include "core/CxxRichEdit.h"
#include "tests/common/RichEditSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies at most LF_FACESIZE units and adds no terminator, so a longer name fills the whole field.
// Italic, charset and pitch are fixed at nonzero values that the tests look for in the resulting
// record.
LOGFONT Font(const char16_t* face, LONG weight) {
    LOGFONT f;
    f.lfWeight = weight;
    f.lfItalic = 1;
    f.lfCharSet = 2;
    f.lfPitchAndFamily = 0x22;
    std::u16string name(face);
    std::copy(name.begin(), name.begin() + std::min<std::size_t>(name.size(), LF_FACESIZE), f.lfFaceName);
    return f;
}

TEST(RichEditFormats, ParagraphFormatHasThirtyTwoStops) {
    PARAFORMAT2 pf;
    // A nonzero start shows that the indent is really reset, not just left alone.
    pf.dxStartIndent = 99;
    EXPECT_EQ(MakeParaFormat(pf, 288), 32);
    EXPECT_EQ(pf.cTabCount, 32);
    EXPECT_EQ(pf.rgxTabs[0], 288);
    // Stops are evenly spaced: stop n, counted from zero, lies at (n + 1) * 288, so the last is 32
    // * 288 = 9216.
    EXPECT_EQ(pf.rgxTabs[31], 9216);
    EXPECT_EQ(pf.wAlignment, PFA_LEFT);
    EXPECT_EQ(pf.dxStartIndent, 0);
    EXPECT_EQ(pf.dwMask, PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                             PFM_NUMBERING | PFM_RTLPARA | PFM_OFFSETINDENT);
}

TEST(RichEditFormats, CharacterFormatFollowsTheFontInBlackOnWhite) {
    CHARFORMAT2 cf;
    MakeCharFormat(cf, Font(u"Arial", 700), 240);
    EXPECT_EQ(cf.cbSize, sizeof(CHARFORMAT2));
    EXPECT_EQ(cf.dwEffects, CFE_BOLD | CFE_ITALIC);
    EXPECT_EQ(cf.crTextColor, RGB(0, 0, 0));
    EXPECT_EQ(cf.crBackColor, RGB(255, 255, 255));
    EXPECT_EQ(cf.yHeight, 240);
    EXPECT_EQ(cf.yOffset, 0);
    EXPECT_EQ(cf.bCharSet, 2);
    EXPECT_EQ(cf.bPitchAndFamily, 0x22);
    EXPECT_EQ(std::u16string(cf.szFaceName), u"Arial");
    EXPECT_TRUE((cf.dwMask & (CFM_COLOR | CFM_BACKCOLOR | CFM_OFFSET | CFM_FACE | CFM_CHARSET)) ==
                (CFM_COLOR | CFM_BACKCOLOR | CFM_OFFSET | CFM_FACE | CFM_CHARSET));
    // One below the bold threshold of 700; reusing the record also proves that the earlier bold
    // bit is cleared.
    MakeCharFormat(cf, Font(u"Arial", 699), 200);
    EXPECT_FALSE(cf.dwEffects & CFE_BOLD);

    // A face that fills the font's whole field is cut so the record keeps its terminator.
    MakeCharFormat(cf, Font(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 400), 200);
    EXPECT_EQ(std::u16string(cf.szFaceName), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

class RichEditStreams : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitRichEdit());
        ASSERT_TRUE(ctrl.Create(ES_MULTILINE, RECT{0, 0, 200, 100}, &host, 1));
        ASSERT_TRUE(RichEditStreamIn(ctrl, SF_TEXT, "hello world", 11));
    }
    // Declared before the control so that it is destroyed after it: the parent must outlive its
    // child.
    ControlHost host;
    CRichEditCtrl ctrl;
};

TEST_F(RichEditStreams, NothingStreamedInEmptiesTheControl) {
    ASSERT_EQ(ctrl.GetTextLength(), 11);
    EXPECT_TRUE(RichEditStreamIn(ctrl, SF_RTF, "", 0));
    EXPECT_EQ(ctrl.GetTextLength(), 0);
    ASSERT_TRUE(RichEditStreamIn(ctrl, SF_TEXT, "x", 1));
    // A null pointer counts as empty input whatever length is given.
    EXPECT_TRUE(RichEditStreamIn(ctrl, SF_TEXT, nullptr, 5));
    EXPECT_EQ(ctrl.GetTextLength(), 0);
}

TEST_F(RichEditStreams, ASmallBufferKeepsItsCapacityAndTheCountIsWhole) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    UINT count = 0;
    ASSERT_TRUE(RichEditStreamOut(ctrl, SF_TEXT, buffer, 5, count));
    EXPECT_EQ(count, 11u);
    // Five bytes are copied and the sixth is still '#', so no terminator is added.
    EXPECT_EQ(std::string(buffer, 8), "hello###");

    // With no buffer at all, the call measures the stream.
    ASSERT_TRUE(RichEditStreamOut(ctrl, SF_RTF, nullptr, 0, count));
    EXPECT_EQ(count, StreamOutString(ctrl, SF_RTF).size());
}

TEST_F(RichEditStreams, MemoryFileTakesTheWholeStream) {
    CxxMemFile file;
    file.Write("old bytes", 9);
    ASSERT_TRUE(RichEditStreamOutToMemFile(ctrl, SF_RTF, file));
    const std::string rtf = StreamOutString(ctrl, SF_RTF);
    ASSERT_EQ(file.GetSize(), rtf.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()), rtf);

    ASSERT_TRUE(RichEditStreamIn(ctrl, SF_TEXT, "", 0));
    ASSERT_TRUE(RichEditStreamOutToMemFile(ctrl, SF_TEXT, file));
    EXPECT_EQ(file.GetSize(), 0u);

    // A control whose window is gone is a failure, not an empty page: the file keeps
    // what it held.
    file.Write("kept", 4);
    ctrl.DestroyWindow();
    EXPECT_FALSE(RichEditStreamOutToMemFile(ctrl, SF_RTF, file));
    EXPECT_EQ(file.GetSize(), 4u);
    EXPECT_FALSE(RichEditStreamIn(ctrl, SF_TEXT, "x", 1));
}

} // namespace
