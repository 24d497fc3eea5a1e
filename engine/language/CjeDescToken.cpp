/*
 * Stores the tokens of a sentence and supplies the wording for each kind. A kind passes through
 * GetDescWord to a slot number, and DescWords holds the phrase of that slot, so several kinds can
 * share one phrase. Objects are written as references, while the text of a token travels with it.
 */
#include "engine/language/CjeDescToken.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "engine/document/objects/CjeSOB.h"
#include "resources/resource.h"

namespace {

// The smallest stored token after the first: kind, clause kind and joiner, the null
// object's tag and an empty text.
constexpr std::uint64_t kMinTokenBytes = 14;

const CxxTString& Unknown() {
    static const CxxTString text(u"?");
    return text;
}

} // namespace

CxxDynamic& CjeDescToken::Creator() {
    return CxxDynamicCreator<CjeDescToken>::Instance("CjeDescToken");
}

// Reading must follow the order of writing: kind, object, clause kind, joiner, text.
void CjeDescToken::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(m_kind);
        ArchiveWriteObjectPtr(ar, m_object);
        ar.Exchange(m_clauseKind, m_joiner, m_text);
        return;
    }
    m_kind = ar.ReadInt32();
    CjeSOB* object = nullptr;
    ArchiveReadReference(ar, object);
    m_object = object;
    ar.Exchange(m_clauseKind, m_joiner);
    // Layouts before version 2 hold no text; clearing it also removes whatever the token held
    // before.
    if (version >= 2)
        ar.Exchange(m_text);
    else
        m_text.clear();
}

void CjeDescToken::GetLabel(CxxTString& text, CjeSOBNamer* namer, bool useName) const {
    text = m_object ? m_object->GetLabel(namer, useName) : Unknown();
}

CxxDynamic& CjeDescTokenV::Creator() {
    return CxxDynamicCreator<CjeDescTokenV>::Instance("CjeDescTokenV");
}

void CjeDescTokenV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(Count());
        for (CjeDescToken& token : *this)
            token.Serialize(ar);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    // A damaged count must not make the program allocate what the file cannot hold.
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(count), kMinTokenBytes);
    // The tokens are created empty first and then filled in place, replacing the earlier contents
    // of the vector.
    assign(static_cast<std::size_t>(count), CjeDescToken());
    for (CjeDescToken& token : *this)
        token.Serialize(ar);
}

void CjeDescTokenV::DropObject(CjeSOB* object) {
    for (CjeDescToken& token : *this)
        if (token.m_object == object)
            token.m_object = nullptr;
}

// Maps a kind to a slot from 0 to 37, so the result can index DescWords without a further check.
// Slot 0 stands for kinds outside 1 to 37. The action form matters only for kinds 8, 9, 15 to 21
// and 31.
int GetDescWord(int kind, bool actionForm) {
    if (kind <= 0 || kind > 37)
        return 0;
    // Kinds 1 to 7 lie one slot higher, because slot 1 is left out: kind 1 takes slot 2 and kind 7
    // slot 8.
    if (kind <= 7)
        return kind + 1;
    switch (kind) {
    // Kind 8 has one slot for statements and one for actions; the action slot, 13, is also the one
    // kind 10 uses in either form.
    case 8:
        return actionForm ? 13 : 10;
    case 9:
        return actionForm ? 14 : 11;
    case 10:
        return 13;
    case 11:
        return 14;
    // Objects and numbers share the operand slot.
    case 12:
    case 30:
        return 15;
    case 13:
        return 16;
    case 14:
        return 17;
    // A verb phrase takes the same slots as the plain "equal to": 9 in a statement, 12 in an
    // action.
    case 21:
    case 31:
        return actionForm ? 12 : 9;
    case 28:
        return 36;
    case 29:
        return 37;
    default:
        break;
    }
    // The six relations fill 18 to 23 in a statement and 24 to 29 in an action: kind 15 gives 18
    // or 24, kind 20 gives 23 or 29.
    if (kind >= 15 && kind <= 20)
        return actionForm ? kind + 9 : kind + 3;
    // The comparisons fill slots 30 to 35: kind 22 gives 30 and kind 27 gives 35.
    if (kind >= 22 && kind <= 27)
        return kind + 8;
    // A phrase kind shares the slot of the comparison it stands for: 32 gives 30, as 22 does, and
    // 37 gives 35, as 27 does.
    return kind - 2; // 32 to 37: the comparisons' own slots
}

// The texts are loaded once, on the first call, and kept until the program ends; a string table
// changed later does not reach them.
const std::array<CxxTString, kDescWordSlots>& DescWords() {
    // Slot by slot the string that holds its phrase; slot 1 is never asked for.
    static const std::array<CxxTString, kDescWordSlots> words = [] {
        // The position in this list is the slot number that GetDescWord returns, so an entry added
        // or moved here needs the same change there.
        static constexpr UINT ids[kDescWordSlots] = {IDS_DESC_UNKNOWN,
                                                     IDS_DESC_UNKNOWN,
                                                     IDS_DESC_COMMA,
                                                     IDS_DESC_AND,
                                                     IDS_DESC_OR,
                                                     IDS_DESC_THE,
                                                     IDS_DESC_CHANGE_IN,
                                                     IDS_DESC_RATE_OF_CHANGE,
                                                     IDS_DESC_DEPENDS_ON,
                                                     IDS_DESC_IS_EQUAL_TO,
                                                     IDS_DESC_IS_SUM_OF,
                                                     IDS_DESC_IS_DIFFERENCE,
                                                     IDS_DESC_EQUAL_TO,
                                                     IDS_DESC_SUM_OF,
                                                     IDS_DESC_DIFFERENCE,
                                                     IDS_DESC_OPERAND,
                                                     IDS_DESC_INCREASES,
                                                     IDS_DESC_DECREASES,
                                                     IDS_DESC_INCREASES_AS,
                                                     IDS_DESC_DECREASES_AS,
                                                     IDS_DESC_INCREASES_RATIO,
                                                     IDS_DESC_DECREASES_RATIO,
                                                     IDS_DESC_PROPORTIONAL,
                                                     IDS_DESC_INVERSELY,
                                                     IDS_DESC_INCREASE_AS,
                                                     IDS_DESC_DECREASE_AS,
                                                     IDS_DESC_INCREASE_RATIO,
                                                     IDS_DESC_DECREASE_RATIO,
                                                     IDS_DESC_VARY_PROPORTIONAL,
                                                     IDS_DESC_VARY_INVERSELY,
                                                     IDS_DESC_GREATER,
                                                     IDS_DESC_LESS,
                                                     IDS_DESC_GREATER_EQUAL,
                                                     IDS_DESC_LESS_EQUAL,
                                                     IDS_DESC_EQUAL,
                                                     IDS_DESC_NOT_EQUAL,
                                                     IDS_DESC_JOIN_AND,
                                                     IDS_DESC_JOIN_OR};
        std::array<CxxTString, kDescWordSlots> texts;
        // A string that cannot be loaded shows as "?" and does not stop the others.
        for (int i = 0; i < kDescWordSlots; ++i)
            if (!CxxMessages().LoadText(ids[i], texts[static_cast<std::size_t>(i)]))
                texts[static_cast<std::size_t>(i)] = Unknown();
        return texts;
    }();
    return words;
}

// Works for any kind: one out of range gets the phrase of slot 0.
const CxxTString& DescWordOf(int kind, bool actionForm) {
    return DescWords()[static_cast<std::size_t>(GetDescWord(kind, actionForm))];
}
