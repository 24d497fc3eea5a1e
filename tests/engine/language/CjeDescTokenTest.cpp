/*
 * Checks the pieces a sentence is made of: the table that maps a token kind to its words, the
 * tokens and their vector, and the phrases a variable keeps for particular values. Archive checks
 * write through one VectorArchive and read its bytes through a second, or spell out the bytes by
 * hand for an older layout and for damaged counts. Targets are often filled beforehand, because
 * reading has to replace old contents and not add to them.
 */
#include "engine/language/CjeDescToken.h"

#include "core/CxxArchive.h"
#include "engine/language/CjeDescText.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/language/SentenceFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Several kinds may share a slot: 22 and 32 both use 30, and 12 and 30 both use 15. The two forms
// differ only for kinds 8, 9, 15 to 21 and 31, so a new wording for actions belongs in one of
// those slots and leaves the rest alone.
TEST(DescWord, EveryKindAndFormHasItsSlot) {
    // Slots by kind 0 to 37 in the statement form and the action form.
    const int statement[38] = {0,  2,  3, 4,  5,  6,  7,  8,  10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                               22, 23, 9, 30, 31, 32, 33, 34, 35, 36, 37, 15, 9,  30, 31, 32, 33, 34, 35};
    const int action[38] = {0,  2,  3,  4,  5,  6,  7,  8,  13, 14, 13, 14, 15, 16, 17, 24, 25, 26, 27,
                            28, 29, 12, 30, 31, 32, 33, 34, 35, 36, 37, 15, 12, 30, 31, 32, 33, 34, 35};
    for (int kind = 0; kind < 38; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(GetDescWord(kind, false), statement[kind]);
        EXPECT_EQ(GetDescWord(kind, true), action[kind]);
    }
    // In an action, kind 8 drops its verb and so falls on the slot that kind 10 has in a
    // statement; both tables give 13.
    EXPECT_EQ(GetDescWord(8, true), GetDescWord(10, false));
    // A kind outside 0 to 37 is answered with slot 0, the one kind 0 has, whose word is "?". The
    // lookup must not run past the table.
    for (int outside : {-1, 38, 1000})
        EXPECT_EQ(GetDescWord(outside, true), 0);
    // Slot 1 belongs to no kind.
    for (int kind = -1; kind < 40; ++kind)
        for (bool form : {false, true})
            EXPECT_NE(GetDescWord(kind, form), 1);
}

// Where the slot test fixes numbers, this one fixes the words behind them. Kinds 2 and 28 have
// slots of their own with the same word, while kind 31 borrows the words of kind 21 in either
// form.
TEST(DescWord, SlotsHoldThePhrasesOfTheSentenceLanguage) {
    struct Case {
        int kind;
        bool actionForm;
        const char16_t* word;
    };
    for (const Case& c :
         {Case{0, false, u"?"}, Case{2, false, u"and"}, Case{5, false, u"the change in"},
          Case{7, false, u"depends on"}, Case{8, false, u"is the sum of"}, Case{8, true, u"the sum of"},
          Case{9, true, u"the difference between"}, Case{13, false, u"increases"},
          Case{15, false, u"increases as"}, Case{15, true, u"increase as"},
          Case{20, true, u"vary inversely proportional to"}, Case{21, false, u"is equal to"},
          Case{31, true, u"equal to"}, Case{24, false, u"is greater than or equal to"},
          Case{37, false, u"is not equal to"}, Case{28, false, u"and"}, Case{29, true, u"or"}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(DescWordOf(c.kind, c.actionForm), CxxTString(c.word));
    }
}

// The stored forms are read back through the same archive that wrote them, after the
// objects they name were registered on both sides.
std::vector<unsigned char> Store(CjeDescTokenV& tokens, std::initializer_list<CjeSOB*> objects) {
    VectorArchive out(true);
    for (CjeSOB* o : objects)
        ArchiveRegisterObject(out, o);
    tokens.Serialize(out);
    return out.bytes;
}

TEST(DescTokenArchive, TokensRoundTripAndAnOlderTokenReadsWithoutText) {
    NamedObject b(u"B", u"b");
    CjeDescTokenV tokens;
    tokens.push_back(CjeDescToken(12, &b));
    tokens.push_back(CjeDescToken(30, nullptr, u"2.5"));
    tokens[0].m_clauseKind = 7;
    tokens[0].m_joiner = 2;
    const auto bytes = Store(tokens, {&b});

    CjeDescTokenV back;
    // Five tokens stand in the vector before it reads two, so the count in the archive has to
    // shrink it.
    back.resize(5);
    VectorArchive in(bytes);
    ArchiveRegisterObject(in, static_cast<CjeSOB*>(&b));
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0].m_object, &b);
    EXPECT_EQ(back[0].m_clauseKind, 7);
    EXPECT_EQ(back[0].m_joiner, 2);
    EXPECT_EQ(back[1].m_text, CxxTString(u"2.5"));

    // Version 1 of a token: kind, object, clause kind, joiner; no text.
    VectorArchive old(true);
    // Written by hand as a class header, version 1 and the name's length of 12 before the name
    // itself, followed by the fields in stored order. Changing that order would make older
    // documents unreadable.
    old.WriteUInt16(1);
    old.WriteUInt16(12);
    old.WriteSwapped("CjeDescToken", 1, 12);
    old.WriteInt32(30);
    ArchiveWriteObjectPtr(old, static_cast<CjeSOB*>(nullptr));
    old.WriteInt32(21);
    old.WriteInt32(1);
    // Starts with another kind, an object and a text, so that each expectation shows a field being
    // overwritten. The text must be cleared although the old layout has nothing to say about it.
    CjeDescToken token(12, &b, u"kept?");
    VectorArchive oldIn(old.bytes);
    token.Serialize(oldIn);
    EXPECT_EQ(oldIn.BytesLeft(), 0u);
    EXPECT_EQ(token.m_kind, 30);
    EXPECT_EQ(token.m_object, nullptr);
    EXPECT_EQ(token.m_clauseKind, 21);
    EXPECT_EQ(token.m_joiner, 1);
    EXPECT_TRUE(token.m_text.empty());
}

// Both vectors share one archive and are read in the order they were written. A count of zero must
// still clear the three tokens and the phrase that were there before.
TEST(DescTokenArchive, AnEmptyStoredVectorEmptiesAFullOne) {
    CjeDescTokenV empty;
    CjeDescTextV noTexts;
    VectorArchive out(true);
    empty.Serialize(out);
    noTexts.Serialize(out);

    CjeDescTokenV tokens;
    tokens.resize(3);
    CjeDescTextV texts;
    texts.SetEntry(32, 1, u"1", u"one");
    VectorArchive in(out.bytes);
    tokens.Serialize(in);
    texts.Serialize(in);
    EXPECT_TRUE(tokens.empty());
    EXPECT_TRUE(texts.empty());
}

// A count the rest of the file cannot hold is refused before anything is allocated.
TEST(DescTokenArchive, DamagedCountsAreFormatErrors) {
    // The first two counts would be negative as signed 32-bit numbers and the third is the largest
    // positive one. The 2 looks harmless, but no bytes follow it, so a check on size alone would
    // miss it.
    for (std::uint32_t count : {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 2u}) {
        SCOPED_TRACE(count);
        for (bool phrases : {false, true}) {
            VectorArchive out(true);
            out.WriteUInt16(1);
            out.WriteUInt16(phrases ? 12 : 13);
            out.WriteSwapped(phrases ? "CjeDescTextV" : "CjeDescTokenV", 1, phrases ? 12 : 13);
            out.WriteUInt32(count);
            VectorArchive in(out.bytes);
            try {
                if (phrases) {
                    CjeDescTextV texts;
                    texts.Serialize(in);
                } else {
                    CjeDescTokenV tokens;
                    tokens.Serialize(in);
                }
                // Reached only when the read returned normally, which is itself the failure.
                ADD_FAILURE() << "read";
            } catch (const ArchiveRaised& e) {
                EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
            }
        }
    }
}

// Dropping an object clears the pointers to it and keeps the tokens, so indices, texts and the
// length of the sentence stay as they were. An object that no token names changes nothing.
TEST(DescTokenV, DropObjectForgetsOnlyThatObject) {
    NamedObject b(u"B", u"b"), c(u"C", u"c"), unused(u"U", u"u");
    CjeDescTokenV tokens;
    tokens.push_back(CjeDescToken(12, &b));
    tokens.push_back(CjeDescToken(5, &c, u"x"));
    tokens.push_back(CjeDescToken(12, &b));
    tokens.DropObject(&unused);
    EXPECT_EQ(tokens[0].m_object, &b);
    EXPECT_EQ(tokens[1].m_object, &c);
    tokens.DropObject(&b);
    EXPECT_EQ(tokens[0].m_object, nullptr);
    EXPECT_EQ(tokens[1].m_object, &c);
    EXPECT_EQ(tokens[1].m_text, CxxTString(u"x"));
    EXPECT_EQ(tokens[2].m_object, nullptr);

    CxxTString label;
    tokens[0].GetLabel(label, nullptr, true);
    EXPECT_EQ(label, CxxTString(u"?"));
    tokens[1].GetLabel(label, nullptr, false);
    EXPECT_EQ(label, CxxTString(u"c"));
    BracketNamer namer;
    tokens[1].GetLabel(label, &namer, false);
    EXPECT_EQ(label, CxxTString(u"[C]"));
}

// Values are compared exactly and together with the kind: 0.1 + 0.2 is 0.30000000000000004 in
// doubles and does not find 0.3. Texts are exact too, so "0.30" is not "0.3".
TEST(DescTextV, EntriesAreFoundByExactValueOrTextAndReplacedInPlace) {
    CjeDescTextV texts;
    EXPECT_TRUE(texts.SetEntry(32, 0.3, u"0.3", u"warm"));
    EXPECT_TRUE(texts.SetEntry(33, 0.3, u"0.3", u"cool"));
    EXPECT_EQ(texts.FindByValue(32, 0.3), 0);
    EXPECT_EQ(texts.FindByValue(33, 0.3), 1);
    EXPECT_EQ(texts.FindByValue(32, 0.1 + 0.2), -1);
    EXPECT_EQ(texts.FindByText(33, u"0.3"), 1);
    EXPECT_EQ(texts.FindByText(33, u"0.30"), -1);

    // Kind and value match the first entry, so its text and phrase are replaced and the count
    // stays 2. The position is kept, which matters to callers holding an index.
    EXPECT_TRUE(texts.SetEntry(32, 0.3, u".3", u"hot"));
    ASSERT_EQ(texts.Count(), 2);
    EXPECT_EQ(texts[0].m_text, CxxTString(u".3"));
    EXPECT_EQ(texts[0].m_phrase, CxxTString(u"hot"));
    EXPECT_TRUE(texts.SetEntry(32, 0.1 + 0.2, u"0.30000000000000004", u"odd"));
    EXPECT_EQ(texts.Count(), 3);

    // An index outside the list is refused and erases nothing. After the first entry goes, the
    // later ones move down by one.
    EXPECT_FALSE(texts.EraseAt(3));
    EXPECT_FALSE(texts.EraseAt(-1));
    EXPECT_TRUE(texts.EraseAt(0));
    EXPECT_EQ(texts[0].m_phrase, CxxTString(u"cool"));

    const CjeDescText made;
    EXPECT_EQ(made.m_kind, 31);
    EXPECT_EQ(made.m_text, CxxTString(u"0"));

    VectorArchive out(true);
    texts.Serialize(out);
    CjeDescTextV back;
    VectorArchive in(out.bytes);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(back.Count(), 2);
    // The value must survive storage to the last bit, or a lookup by exact value would fail once
    // the document is reopened.
    EXPECT_EQ(back[1].m_value, 0.1 + 0.2);
    EXPECT_EQ(back[1].m_phrase, CxxTString(u"odd"));
    EXPECT_EQ(back[0].m_kind, 33);
}

} // namespace
