/*
 * Checks how the option part and its fonts are read from and written to an archive, against byte
 * streams built by hand. The helpers append class headers, texts and fonts to a byte vector, and a
 * memory archive then carries those bytes into the Serialize or LoadTrailer call under test.
 * Fixture fonts are numbered, so a comparison of their texts shows which stored font ended in
 * which slot. Which layout is read depends on the version in the class header and on the version
 * class set through SetVersionClass, which outlives a single test and so is put back by the
 * fixture.
 */
#include "engine/document/settings/CjeOption.h"

#include "core/CxxArchiveMem.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "tests/common/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cje_option_test {

namespace {

using Bytes = std::vector<std::uint8_t>;
using F = CjeProfileFonts;

// --- stored forms, written out by hand --------------------------------------------------

void Header(Bytes& b, int version, const char* name) {
    // A class header is a 16-bit version, a 16-bit name length and the name without its
    // terminating zero. Version 1 of "CjeOption" thus takes 2 + 2 + 9 = 13 bytes.
    Put16(b, static_cast<unsigned>(version));
    Put16(b, static_cast<unsigned>(std::strlen(name)));
    b.insert(b.end(), name, name + std::strlen(name));
}

// Writes the marker FF, FFFE, then a count of 16-bit units and the units themselves. The count has
// a single byte, so a longer text would be cut by the cast; the fixture fonts stay near 40 units.
void Text(Bytes& b, const std::u16string& text) {
    b.push_back(0xFF);
    Put16(b, 0xFFFE);
    b.push_back(static_cast<std::uint8_t>(text.size()));
    for (char16_t c : text)
        Put16(b, c);
}

// The n-th font of a fixture: its own size and face, so that a font read into the wrong
// slot shows.
std::u16string FontText(int n) {
    std::string text =
        std::to_string(90 + 10 * n) + ",-12,0,0,0,400,0,0,0,0,0,0,0,0,Face" + std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

// `count` fonts numbered from 0; the font class header comes with the first font of a stream.
void Fonts(Bytes& b, int count, bool fontHeader = true) {
    for (int n = 0; n < count; ++n) {
        if (n == 0 && fontHeader)
            Header(b, 1, "CxxFontSpec");
        Text(b, FontText(n));
    }
}

void NullDocument(Bytes& b) {
    Header(b, 1, "CjeDocRoot");
    Put16(b, 0); // no document
}

// Fonts are compared through their text form, which also makes a failed expectation readable.
CxxTString TextOf(const CxxFontSpec& font) {
    CxxTString text;
    font.ToText(text);
    return text;
}

// Fills the archive while it is storing, then turns it to loading. Without the seek back to 0,
// reading would begin behind the last byte written.
void LoadInto(CxxArchiveMem& ar, const Bytes& bytes) {
    ar.m_storing = true;
    ar.RawWrite(bytes.data(), 1, bytes.size());
    ar.m_storing = false;
    ar.Seek(0);
}

Bytes Stored(const CxxArchiveMem& ar) {
    return Bytes(ar.GetData(), ar.GetData() + ar.GetSize());
}

// Restores the current version class after a test that reads older documents.
class OptionArchive : public testing::Test {
protected:
    // Runs after a failed ASSERT as well, so a version class set in one test doesn't leak into the
    // next.
    ~OptionArchive() override { SetVersionClass(kCurrentVersionClass); }
    const CjeOptionFonts defaults;
};

TEST_F(OptionArchive, FontsReadByVersionAndVersionClass) {
    constexpr int kDefault = -1;
    struct Case {
        const char* what;
        int version;
        std::int32_t versionClass;
        // Number of fonts written to the stream; it must match what the version reads, or bytes
        // are left over or run out.
        int stored;
        // Which stored font lands in each of the eight slots, in list order.
        int slot[F::kFontCount];
    } cases[] = {
        {"version 3", 3, 1, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"version 2: chart heading last", 2, 1, 7, {0, 1, 2, 3, 4, 6, 5, kDefault}},
        {"version 1: six fonts", 1, 1, 6, {0, 1, 2, 3, 4, kDefault, 5, kDefault}},
        {"version 2 of the older generation", 2, 9, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"version 1 of the older generation", 1, 9, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVersionClass(c.versionClass);
        Bytes b;
        Header(b, c.version, "CjeOptionFonts");
        Fonts(b, c.stored);
        CxxArchiveMem ar;
        LoadInto(ar, b);
        CjeOptionFonts fonts;
        fonts.Serialize(ar);
        // Nothing left over shows that exactly the stored number of fonts was consumed.
        EXPECT_EQ(ar.BytesLeft(), 0u);
        for (int i = 0; i < F::kFontCount; ++i) {
            CxxTString expected =
                c.slot[i] == kDefault ? TextOf(defaults.GetFont(i)) : CxxTString(FontText(c.slot[i]));
            EXPECT_EQ(TextOf(fonts.GetFont(i)), expected) << "slot " << i;
        }
    }
}

TEST_F(OptionArchive, FontsAreStoredAsVersion3InListOrder) {
    CjeOptionFonts fonts;
    for (int i = 0; i < F::kFontCount; ++i)
        ASSERT_EQ(fonts.GetFont(i).FromText(FontText(i)), 14);
    Bytes expected;
    Header(expected, 3, "CjeOptionFonts");
    Fonts(expected, 8);
    // Unlike reading, storing ignores the version class: the bytes are the same for both.
    for (std::int32_t versionClass : {kCurrentVersionClass, kOlderVersionClass}) {
        SetVersionClass(versionClass);
        CxxArchiveMem ar;
        ar.m_storing = true;
        fonts.Serialize(ar);
        EXPECT_EQ(Stored(ar), expected) << "version class " << versionClass;
    }
}

// The fonts must still be read to reach the value behind them: 7 arrives, while the font slots
// keep their defaults.
TEST_F(OptionArchive, Version1TakesTheOldRecordsValueButNotItsFonts) {
    Bytes b;
    Header(b, 1, "CjeOption");
    NullDocument(b);
    Header(b, 1, "CjeOptionDoc");
    Header(b, 1, "CjeOptionFonts");
    Fonts(b, 6);
    Put32(b, 7);
    CxxArchiveMem ar;
    LoadInto(ar, b);
    CjeOption option;
    option.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(option.m_optionDoc.m_value, 7);
    for (int i = 0; i < F::kFontCount; ++i)
        EXPECT_EQ(TextOf(option.m_optionDoc.m_fonts.GetFont(i)), TextOf(defaults.GetFont(i))) << i;
    EXPECT_EQ(option.GetDoc(), nullptr);
}

// The expected bytes hold just the header and the null document, so the 5 set in m_value is not
// part of the stored form.
TEST_F(OptionArchive, StoringWritesVersion2AndReadsBackIdentically) {
    CjeOption option;
    option.m_optionDoc.m_value = 5;
    Bytes expected;
    Header(expected, 2, "CjeOption");
    NullDocument(expected);

    CxxArchiveMem first;
    first.m_storing = true;
    option.Serialize(first);
    ASSERT_EQ(Stored(first), expected);

    CxxArchiveMem back;
    LoadInto(back, expected);
    CjeOption read;
    read.Serialize(back);
    EXPECT_EQ(back.BytesLeft(), 0u);
    // Storing the object just read must give the same bytes again, which shows that reading left
    // nothing behind that changes the output.
    CxxArchiveMem again;
    again.m_storing = true;
    read.Serialize(again);
    EXPECT_EQ(Stored(again), expected);
}

TEST_F(OptionArchive, TrailerReadsAnOldRecordOnlyForVersion1) {
    const Bytes junk = {0xAB, 0xCD, 0xEF};
    struct Case {
        const char* what;
        bool mainPart; // the part was read before its trailer, so its classes are known
        int optionVersion;
        int fontsVersion;
        std::size_t left;
    } cases[] = {
        {"version 1 after its part: the chart heading font", true, 1, 1, junk.size()},
        {"version 2 after its part: nothing", true, 2, 0, junk.size()},
        {"version 1 alone", false, 1, 1, junk.size()},
        {"version 1 alone, fonts of version 2: no font", false, 1, 2, junk.size()},
        {"version 2 alone: the header only", false, 2, 0, junk.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b;
        // Whether the trailer's font must bring its own class header; it must not once the part
        // has already introduced that class.
        bool fontHeader = true;
        if (c.mainPart) {
            Header(b, c.optionVersion, "CjeOption");
            NullDocument(b);
            if (c.optionVersion == 1) {
                Header(b, 1, "CjeOptionDoc");
                Header(b, c.fontsVersion, "CjeOptionFonts");
                Fonts(b, 6);
                Put32(b, 3);
                fontHeader = false;
            }
        } else {
            Header(b, c.optionVersion, "CjeOption");
            if (c.optionVersion == 1) {
                Header(b, 1, "CjeOptionDoc");
                Header(b, c.fontsVersion, "CjeOptionFonts");
            }
        }
        // Taken before the trailer's font is added: it is where Serialize has to stop so that
        // LoadTrailer starts at the right byte.
        const std::size_t partEnd = b.size();
        // A trailer font exists when both versions are 1; in the other cases the junk follows at
        // once.
        if (c.optionVersion == 1 && c.fontsVersion == 1)
            Fonts(b, 1, fontHeader);
        b.insert(b.end(), junk.begin(), junk.end());

        CxxArchiveMem ar;
        LoadInto(ar, b);
        CjeOption option;
        if (c.mainPart) {
            option.Serialize(ar);
            ASSERT_EQ(ar.GetPosition(), partEnd);
        }
        option.LoadTrailer(ar, 1);
        // The three junk bytes must remain, so reading too much or too little of the old record
        // shows here.
        EXPECT_EQ(ar.BytesLeft(), c.left);
        // The old record is dropped: nothing of it reaches the part.
        EXPECT_EQ(TextOf(option.m_optionDoc.m_fonts.GetFont(F::kChartHeading)),
                  TextOf(defaults.GetFont(F::kChartHeading)));
    }
}

TEST_F(OptionArchive, DamagedOrNewerPartsAreRefused) {
    Bytes whole;
    Header(whole, 1, "CjeOption");
    NullDocument(whole);
    Header(whole, 1, "CjeOptionDoc");
    Header(whole, 1, "CjeOptionFonts");
    Fonts(whole, 6);
    Put32(whole, 7);
    Bytes newer;
    Header(newer, 3, "CjeOption");
    NullDocument(newer);
    Bytes wrongClass;
    // The version is one that is accepted for the right class, so the name alone causes the
    // refusal.
    Header(wrongClass, 2, "CjeOptionDoc");

    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut in the value", Bytes(whole.begin(), whole.end() - 2)},
        {"cut in a font", Bytes(whole.begin(), whole.end() - 12)},
        {"a version after ours", newer},
        {"another class", wrongClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CxxArchiveMem ar;
        LoadInto(ar, c.bytes);
        CjeOption option;
        EXPECT_ANY_THROW(option.Serialize(ar));
        // The complete stream would have brought 7; a refused read must leave the 2 in place, even
        // when half of the value was there.
        EXPECT_EQ(option.m_optionDoc.m_value, 2);
    }
}

} // namespace

} // namespace cje_option_test
