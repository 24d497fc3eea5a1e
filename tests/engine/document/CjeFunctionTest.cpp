/*
 * Pins down the defaults of CjeFunction, how it drops a channel, how it copies and, above all, its
 * archive layout in versions 1 to 5. The older layouts are written by hand, field by field, and
 * then read through Serialize. Such a read is checked for its values and for ending exactly on the
 * last byte. Where channels are stored, the same ones are registered in the same order with the
 * writing and the reading archive, so that a stored reference leads back to the same object.
 */
#include "engine/document/channels/CjeFunction.h"

#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes the record that opens a stored object: a 16-bit version, a 16-bit name length and the
// name without its closing zero. Version 4 of "CjeFunction" gives the numbers 4 and 11, then
// eleven characters. Both numbers are narrowed, so they must fit 16 bits.
void WriteHeader(CxxArchive& ar, const char* name, int version) {
    ar.WriteUInt16(static_cast<std::uint16_t>(version));
    ar.WriteUInt16(static_cast<std::uint16_t>(std::strlen(name)));
    ar.WriteOrFail(name, 1, std::strlen(name));
}

// A function with every field away from its default.
CjeFunction Busy(CjeChannel* x, CjeChannel* y, CjeChannel* third) {
    CjeFunction f;
    f.lineKind = 2;
    f.functionKind = 8;
    f.xChannel = x;
    f.yChannel = y;
    f.thirdChannel = third;
    f.a = 2.5;
    f.b = -0.5;
    f.c = 1;
    f.x0 = 3;
    // The texts are fields of their own beside the numbers, so both are set here and must be kept
    // in step by hand.
    f.aText = u"2.5";
    f.bText = u"-0.5";
    f.cText = u"1";
    f.x0Text = u"3";
    f.xRange.Set(0, 10);
    f.yRange.Set(-1, 1);
    f.wholeRange = true;
    f.smoothingPasses = 2;
    f.optionA = 4;
    f.optionB = 5;
    // Kind 8 alone would give flag C the value 1, so a stored 0 can be told apart from one derived
    // from the kind.
    f.flagC = 0;
    return f;
}

} // namespace

TEST(CjeFunction, DefaultsAndForgettingAChannel) {
    CjeFunction f;
    EXPECT_EQ(f.a, 1);
    EXPECT_EQ(f.b, 1);
    EXPECT_EQ(f.aText, u"1");
    EXPECT_EQ(f.cText, u"0");
    EXPECT_TRUE(f.xRange.Equals(CjeMinMaxReal(0, 1)));
    TestChannel x, y;
    // x fills two of the three references, so forgetting it has to clear both and leave y alone.
    f = Busy(&x, &y, &x);
    EXPECT_TRUE(f.UsesChannel(&x));
    EXPECT_FALSE(f.UsesChannel(nullptr));
    f.ForgetChannel(&x);
    EXPECT_EQ(f.xChannel, nullptr);
    EXPECT_EQ(f.thirdChannel, nullptr);
    EXPECT_EQ(f.yChannel, &y);
}

TEST(CjeFunction, OlderVersionsFillWhatTheyLackByTheKind) {
    TestChannel x, y;
    // Each version's layout is the current one cut short; everything after the cut takes
    // its default, and flag C follows the kind.
    struct Case {
        int version;
        int passes;
        int flagC;
        double x0;
    };
    // The columns are version, passes, flag C and x0. Versions 5 and 4 carry the stored flag 0,
    // versions 3 and 2 derive 1 from the stored kind 8, and version 1 derives 0 from the kind 3
    // set below.
    const Case cases[] = {{5, 2, 0, 3}, {4, 2, 0, 0}, {3, 2, 1, 0}, {2, 0, 1, 0}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        CjeFunction source = Busy(&x, &y, nullptr);
        VectorArchive out(true);
        ArchiveRegisterObject(out, &x);
        ArchiveRegisterObject(out, &y);
        WriteHeader(out, "CjeFunction", c.version);
        if (c.version >= 2) {
            // These writes are the layout itself: moving one would shift the fields after it for
            // the reader.
            out.WriteInt32(source.lineKind);
            out.WriteInt32(source.functionKind);
            ArchiveWriteObjectPtr(out, source.xChannel);
            ArchiveWriteObjectPtr(out, source.yChannel);
            out.Exchange(source.a, source.b, source.c, source.aText, source.bText, source.cText,
                         source.xRange, source.yRange, source.wholeRange);
            ArchiveWriteObjectPtr(out, source.thirdChannel);
        }
        if (c.version >= 3)
            out.WriteInt32(source.smoothingPasses);
        if (c.version >= 4)
            out.Exchange(source.optionA, source.optionB, source.flagC);
        if (c.version >= 5)
            out.Exchange(source.x0, source.x0Text);

        VectorArchive in(out.bytes);
        ArchiveRegisterObject(in, &x);
        ArchiveRegisterObject(in, &y);
        CjeFunction read;
        if (c.version == 1)
            read.functionKind = 3;
        // These values differ from both the stored ones and the defaults, so a field that
        // Serialize leaves untouched shows up.
        read.x0 = 7;
        read.x0Text = u"7";
        read.smoothingPasses = 9;
        read.Serialize(in);
        // A reader that takes a field its version lacks, or skips one it has, misses the exact end
        // of the bytes.
        EXPECT_EQ(in.pos, in.bytes.size()) << c.version;
        EXPECT_EQ(read.smoothingPasses, c.passes) << c.version;
        EXPECT_EQ(read.flagC, c.flagC) << c.version;
        EXPECT_EQ(read.x0, c.x0) << c.version;
        // The text has to follow its number: "3" where version 5 stored it, "0" where it was
        // filled in.
        EXPECT_EQ(read.x0Text, c.x0 == 0 ? CxxTString(u"0") : CxxTString(u"3")) << c.version;
        if (c.version >= 2) {
            EXPECT_EQ(read.xChannel, &x);
            EXPECT_EQ(read.yChannel, &y);
            EXPECT_EQ(read.functionKind, 8);
            EXPECT_EQ(read.bText, u"-0.5");
            EXPECT_TRUE(read.yRange.Equals(CjeMinMaxReal(-1, 1)));
            EXPECT_TRUE(read.wholeRange);
        }
        if (c.version >= 4)
            EXPECT_EQ(read.optionB, 5);
        else
            EXPECT_EQ(read.optionB, 0);
    }
}

TEST(CjeFunction, CurrentVersionRoundTripsByteForByte) {
    TestChannel x, y;
    // y stands in two references, so the archive has to bring the same object back in both places.
    CjeFunction f = Busy(&x, &y, &y);
    VectorArchive out(true);
    ArchiveRegisterObject(out, &x);
    ArchiveRegisterObject(out, &y);
    f.Serialize(out);
    VectorArchive in(out.bytes);
    ArchiveRegisterObject(in, &x);
    ArchiveRegisterObject(in, &y);
    CjeFunction read;
    read.Serialize(in);
    EXPECT_EQ(read.thirdChannel, &y);
    VectorArchive again(true);
    ArchiveRegisterObject(again, &x);
    ArchiveRegisterObject(again, &y);
    read.Serialize(again);
    // Comparing bytes also covers the stored fields that no expectation names: a value lost on
    // reading would change the second archive.
    EXPECT_EQ(again.bytes, out.bytes);
}

TEST(CjeFunction, AStoredSmoothingCountOutsideItsBoundsLoadsClamped) {
    // INT32_MAX comes down to 1000 and -7 comes up to 0, while 1000 is itself allowed and stays.
    for (const auto& [stored, loaded] :
         {std::pair{INT32_MAX, 1000}, std::pair{-7, 0}, std::pair{1000, 1000}}) {
        CjeFunction f;
        f.smoothingPasses = stored;
        VectorArchive out(true);
        f.Serialize(out);
        VectorArchive in(out.bytes);
        CjeFunction read;
        read.Serialize(in);
        EXPECT_EQ(read.smoothingPasses, loaded) << stored;
        EXPECT_EQ(in.pos, in.bytes.size());
    }
}

TEST(CjeFunction, FilesWithoutFlagCTakeItFromTheKind) {
    // Versions 2 and 3 store the kind; version 1 stores nothing, so the kind already held
    // decides.
    for (int version : {1, 2, 3}) {
        // Kinds 4 and 8 stand for a derived flag of 1. Kinds 0 and 9 have to give 0.
        for (int kind : {0, 4, 8, 9}) {
            CjeFunction source;
            source.functionKind = kind;
            VectorArchive out(true);
            WriteHeader(out, "CjeFunction", version);
            if (version >= 2) {
                out.WriteInt32(source.lineKind);
                out.WriteInt32(source.functionKind);
                ArchiveWriteObjectPtr(out, source.xChannel);
                ArchiveWriteObjectPtr(out, source.yChannel);
                out.Exchange(source.a, source.b, source.c, source.aText, source.bText, source.cText,
                             source.xRange, source.yRange, source.wholeRange);
                ArchiveWriteObjectPtr(out, source.thirdChannel);
            }
            if (version >= 3)
                out.WriteInt32(source.smoothingPasses);
            VectorArchive in(out.bytes);
            CjeFunction read;
            // Version 1 cannot carry the kind, so it is set beforehand. In versions 2 and 3 the
            // stored kind has the same value.
            read.functionKind = kind;
            // 7 is neither of the two possible results, so a flag that was not assigned cannot
            // pass for a derived one.
            read.flagC = 7;
            read.optionA = 7;
            read.Serialize(in);
            EXPECT_EQ(in.pos, in.bytes.size());
            EXPECT_EQ(read.flagC, kind == 4 || kind == 8 ? 1 : 0) << version << " " << kind;
            EXPECT_EQ(read.optionA, 0);
        }
    }
}

TEST(CjeFunction, CopyingTakesEveryField) {
    TestChannel x, y, third;
    const CjeFunction source = Busy(&x, &y, &third);
    CjeFunction copy;
    copy = source;
    // Whatever the archive stores must be the same in both, byte for byte.
    auto bytes = [&](const CjeFunction& f) {
        VectorArchive out(true);
        for (CjeChannel* c :
             {static_cast<CjeChannel*>(&x), static_cast<CjeChannel*>(&y), static_cast<CjeChannel*>(&third)})
            ArchiveRegisterObject(out, c);
        // Serialize also loads and so changes its object, which rules out calling it on a const
        // function. A temporary copy is stored in its place.
        CjeFunction(f).Serialize(out);
        return out.bytes;
    };
    EXPECT_EQ(bytes(copy), bytes(source));
    // Shows that the bytes react to the fields. Without this the equality above could hold for any
    // two functions.
    EXPECT_NE(bytes(CjeFunction()), bytes(source));
    EXPECT_EQ(copy.thirdChannel, &third);
}
