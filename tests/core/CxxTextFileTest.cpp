/*
 * Checks that text held in streams survives the trip to files, code pages and global memory
 * blocks. The file tests write a stream or raw bytes into a fresh temporary directory, compare
 * bytes, and read the file back into a second stream. One rule runs through them: a text that is
 * not empty is closed by a single zero, in the file as in the stream read from it, while an empty
 * text stays empty on both sides.
 */
#include "core/CxxFileSpec.h"
#include "core/CxxTextFile.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cxx_text_file_test {

namespace {
CxxFileSpec Spec(const std::string& native) {
    return CxxFileSpec(Utf8ToUtf16(native));
}
std::vector<unsigned char> Bytes(const std::string& s) {
    return std::vector<unsigned char>(s.begin(), s.end());
}
} // namespace

TEST(CxxTextFile, Utf8FilesEndWithOneZeroAndReadBackAsLines) {
    TempDir dir;
    CxxTStringStream text;
    text << u"a,b\r\n";
    ASSERT_TRUE(WriteTextFileUtf8(text, Spec(dir.file("t.csv"))));
    // Five characters give six bytes: the line break stays CR LF and the closing zero follows it.
    EXPECT_EQ(ReadBytes(dir.file("t.csv")), (std::vector<unsigned char>{0x61, 0x2C, 0x62, 0x0D, 0x0A, 0x00}));

    CxxTStringStream back;
    ASSERT_TRUE(ReadTextFileUtf8(back, Spec(dir.file("t.csv"))));
    CxxTString line;
    ASSERT_TRUE(ReadWideLine(back, line));
    EXPECT_EQ(line, u"a,b");
    // Only the closing zero is left after the line break, and it must not count as a second line.
    EXPECT_FALSE(ReadWideLine(back, line));

    // A byte-order mark is skipped: the same text as without it.
    WriteBytes(dir.file("bom.txt"), Bytes("\xEF\xBB\xBFx \xC2\xB0"
                                          "C\n"));
    // The literal is split because C is a hex digit and would otherwise be taken into the escape
    // before it.
    WriteBytes(dir.file("plain.txt"), Bytes("x \xC2\xB0"
                                            "C\n"));
    CxxTStringStream withBom, without;
    ASSERT_TRUE(ReadTextFileUtf8(withBom, Spec(dir.file("bom.txt"))));
    ASSERT_TRUE(ReadTextFileUtf8(without, Spec(dir.file("plain.txt"))));
    EXPECT_EQ(withBom.str(), without.str());
    // The two bytes C2 B0 become one unit. The file has no zero of its own, so the one at the end
    // comes from reading.
    EXPECT_EQ(without.str(), std::u16string(u"x \u00B0C\n") + u'\0');

    // An empty file is an empty text; a missing one a failure.
    WriteBytes(dir.file("empty.txt"), {});
    CxxTStringStream empty;
    EXPECT_TRUE(ReadTextFileUtf8(empty, Spec(dir.file("empty.txt"))));
    EXPECT_TRUE(empty.str().empty());
    EXPECT_FALSE(ReadTextFileUtf8(empty, Spec(dir.file("missing.txt"))));
    CxxTStringStream nothing;
    ASSERT_TRUE(WriteTextFileUtf8(nothing, Spec(dir.file("none.txt"))));
    EXPECT_TRUE(ReadBytes(dir.file("none.txt")).empty());
}

TEST(CxxTextFile, TheAnsiCodePageIsWindows1252) {
    TempDir dir;
    CxxTStringStream text;
    text << u"\u00B0C \u20AC\u0178 \u03A9";
    ASSERT_TRUE(WriteTextFileAnsi(text, Spec(dir.file("w.txt"))));
    // The euro sign and the Y with diaeresis go to 0x80 and 0x9F, which are controls in Latin-1,
    // so this tells the two code pages apart.
    EXPECT_EQ(ReadBytes(dir.file("w.txt")),
              (std::vector<unsigned char>{0xB0, 'C', ' ', 0x80, 0x9F, ' ', '?', 0x00})); // no omega in 1252
    CxxTStringStream back;
    ASSERT_TRUE(ReadTextFileAnsi(back, Spec(dir.file("w.txt"))));
    EXPECT_EQ(back.str(), std::u16string(u"\u00B0C \u20AC\u0178 ?") + u'\0');

    // Every byte decodes; the unassigned ones to the controls of the same value.
    std::u16string wide;
    ASSERT_TRUE(DecodeCodePage(CP_ACP, "\x81\x8D\x41", wide));
    EXPECT_EQ(wide, u"\u0081\u008DA");

    char narrow[8];
    // The count includes the closing zero: two characters give 3 here, and 4 in UTF-8, where the
    // degree sign takes two bytes.
    EXPECT_EQ(WideToMultiByteText(narrow, u"\u00B0C", sizeof narrow, CP_ACP), 3);
    EXPECT_STREQ(narrow, "\xB0"
                         "C");
    EXPECT_EQ(WideToMultiByteText(narrow, u"\u00B0C", sizeof narrow, CP_UTF8), 4);
    // Twelve characters and a zero do not fit into 8 bytes. The result is 0 and an emptied buffer,
    // not a text cut short.
    EXPECT_EQ(WideToMultiByteText(narrow, u"far too long", sizeof narrow, CP_UTF8), 0);
    EXPECT_STREQ(narrow, "");
    char16_t buffer[4];
    // The mark takes no room: three letters and the zero fill the four units exactly.
    EXPECT_TRUE(MultiByteToWideText(buffer,
                                    "\xEF\xBB\xBF"
                                    "abc",
                                    4, CP_UTF8));
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // Four letters would need a fifth unit for the zero.
    EXPECT_FALSE(MultiByteToWideText(buffer, "abcd", 4, CP_UTF8));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(MultiByteToWideText(buffer, "a", 4, 437)); // a code page we do not have
}

TEST(CxxTextFile, ClipboardBlocksHoldTheWholeStreamAndAZero) {
    CxxTStringStream empty;
    EXPECT_EQ(WideStreamToGlobalText(empty), nullptr);

    CxxTStringStream wide;
    wide << u"a\tb";
    // Moves the read position to 1; the block must still begin with the first unit.
    wide.get();
    HGLOBAL block = WideStreamToGlobalText(wide);
    ASSERT_NE(block, nullptr);
    // Three units and the zero, two bytes each.
    EXPECT_EQ(GlobalSize(block), 8u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(block))), u"a\tb");
    GlobalUnlock(block);
    // This conversion leaves the source read to its end, unlike WideStreamToNarrowStream below,
    // which keeps the position.
    EXPECT_EQ(wide.tellg(), 3u);
    EXPECT_EQ(GlobalFree(block), nullptr);

    CxxStringStream narrow;
    narrow << "x,y";
    block = NarrowStreamToGlobalText(narrow);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 4u);
    // Comparing four bytes takes in the closing zero.
    EXPECT_EQ(std::memcmp(GlobalLock(block), "x,y", 4), 0);
    GlobalUnlock(block);
    GlobalFree(block);

    // Stream conversions leave the source's read position alone.
    CxxTStringStream source;
    source << u"\u00B0";
    source.get();
    CxxStringStream out;
    ASSERT_TRUE(WideStreamToNarrowStream(out, source, CP_ACP));
    EXPECT_EQ(out.str(), std::string("\xB0\0", 2));
    EXPECT_EQ(source.tellg(), 1u);
}

// A stream that holds its ASCII text as bytes goes to the file as it is; the file must be
// the one a stream of units gives, in every code page, up to a zero, and when the stream
// was widened half-way.
TEST(CxxTextFile, StreamsHoldingBytesWriteTheSameFiles) {
    TempDir dir;
    // The explicit lengths keep the zeros inside the texts: 6 + 1 + 5 = 12 and 1 + 4 = 5.
    const std::u16string texts[] = {
        u"",
        u"a,b\r\n1.25,-3e-300\r\n",
        std::u16string(u"before\0after", 12),
        std::u16string(u"\0lead", 5),
        u"ascii then \u00B0C",
        u"\u20AC only",
    };
    for (const UINT codePage : {CP_ACP, CP_UTF8, CP_WINDOWS_1252}) {
        for (const std::u16string& text : texts) {
            SCOPED_TRACE(::testing::Message() << codePage << " " << text.size());
            CxxTStringStream bytes;
            CxxTStringStream units{std::u16string()};
            // Written in pieces, as the table writers do.
            for (std::size_t at = 0; at < text.size(); at += 4) {
                // In "ascii then" the degree sign has index 11, so it arrives with the third
                // piece, when eight ASCII units are already in the stream.
                bytes << std::u16string_view(text).substr(at, 4);
                units << std::u16string_view(text).substr(at, 4);
            }
            ASSERT_TRUE(WriteTextFile(bytes, Spec(dir.file("bytes.txt")), codePage));
            ASSERT_TRUE(WriteTextFile(units, Spec(dir.file("units.txt")), codePage));
            EXPECT_EQ(ReadBytes(dir.file("bytes.txt")), ReadBytes(dir.file("units.txt")));
        }
    }
    CxxTStringStream ascii;
    ascii << u"x";
    // An empty file spec names no file, so writing fails although there is text.
    EXPECT_FALSE(WriteTextFileUtf8(ascii, CxxFileSpec()));
}

} // namespace cxx_text_file_test
