// New model variables come from the system part's factory with the rule phrases their
// document's services make, and keep those phrases through a stored document.
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeDescText.h"
#include "tests/core/VectorArchive.h"
#include "tests/common/DocDouble.h"
#include "tests/engine/language/LanguageServices.h"

#include <gtest/gtest.h>

namespace {

TEST(NewVariable, IsMadeStoredAndReadBackWithItsRulePhrases) {
    // Declared before the document that uses its services and dialogs, so it is destroyed after
    // it.
    DocDouble sourceSeams;
    // The language must be in place before the document is built and asked for a variable, because
    // the rule phrases are made through these services.
    UseLanguage(sourceSeams.services);
    CjeDoc source{sourceSeams.services, sourceSeams.dialogs};
    CjeSys& sys = *source.GetSys();
    auto* made = dynamic_cast<CjeChannelVariable*>(sys.CreateSOB(CjeSOBKind::Variable));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKind(), CjeSOBKind::Variable);
    EXPECT_TRUE(sys.GetVariables().Contains(made));
    CjeDescTextV* texts = DescTextsOf(made);
    ASSERT_NE(texts, nullptr);
    // A new variable has its phrase list from the start, though without entries; callers can add
    // to it without creating it.
    EXPECT_TRUE(texts->empty());
    made->SetName(u"Level");
    // Entered with kind 32 before kind 31 on purpose to be out of numeric order: the checks after
    // reading expect the same sequence, so the list must not be sorted by kind.
    texts->SetEntry(32, 30, u"30", u"the tank is full");
    texts->SetEntry(31, 0, u"0", u"empty the tank");

    VectorArchive out(true);
    ArchiveRegisterObject(out, &source);
    sys.Serialize(out);

    DocDouble targetSeams;
    UseLanguage(targetSeams.services);
    CjeDoc target{targetSeams.services, targetSeams.dialogs};
    VectorArchive in(out.bytes);
    // The target takes the place the source document had when writing, so stored references to the
    // document lead to the new one.
    ArchiveRegisterObject(in, &target);
    {
        // The scope covers just the reading and has ended before the results are checked.
        CjeDoc::ReadingScope scope(&target);
        target.GetSys()->Serialize(in);
    }
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(target.GetSys()->GetVariables().Count(), 1);
    auto* back = dynamic_cast<CjeChannelVariable*>(target.GetSys()->GetVariables().GetAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetKind(), CjeSOBKind::Variable);
    EXPECT_EQ(back->GetName(), CxxTString(u"Level"));
    const CjeDescTextV* phrases = DescTextsOf(back);
    ASSERT_NE(phrases, nullptr);
    ASSERT_EQ(phrases->Count(), 2);
    EXPECT_EQ((*phrases)[0].m_phrase, CxxTString(u"the tank is full"));
    EXPECT_EQ((*phrases)[0].m_value, 30);
    EXPECT_EQ((*phrases)[1].m_kind, 31);
    EXPECT_EQ((*phrases)[1].m_text, CxxTString(u"0"));
}

// Only model variables have rule phrases, whatever their kind code says.
TEST(NewVariable, OnlyVariableKindsHaveRulePhrases) {
    DocDouble seams;
    UseLanguage(seams.services);
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelVariable variable;
    variable.SetDoc(&doc);
    for (CjeSOBKind kind : {CjeSOBKind::Variable, CjeSOBKind::SteppedVariable, CjeSOBKind::FormulaVariable}) {
        // The object stays the same and only its kind changes, so the answers show that
        // DescTextsOf goes by the kind. With AnalogChannel it gives null, although phrases were
        // available a moment before.
        variable.SetKind(kind);
        EXPECT_NE(DescTextsOf(&variable), nullptr);
    }
    variable.SetKind(CjeSOBKind::AnalogChannel);
    EXPECT_EQ(DescTextsOf(&variable), nullptr);
    // A null object is a permitted argument and gives null.
    EXPECT_EQ(DescTextsOf(nullptr), nullptr);
}

} // namespace
