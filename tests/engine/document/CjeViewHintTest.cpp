#include "engine/document/parts/CjeViewHint.h"
#include "tests/engine/document/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

class OtherObject : public CObject {};

// The views see a number and an object pointer; what the engine sent must come back whole,
// a veto included, and the framework's own updates must still arrive by their number.
TEST(CjeViewHint, AWrappedNoteComesBackWholeAndAnythingElseByItsNumber) {
    TestChannel channel;
    const int sender = 0;
    const CjeHintNote sent{CjeHint::ObjectShown, &sender, &channel};
    CjeViewHint wrapped(sent);
    const CjeHintNote back = CjeViewHint::NoteOf(HintNumber(sent.hint), &wrapped);
    EXPECT_EQ(back.hint, CjeHint::ObjectShown);
    EXPECT_EQ(back.sender, &sender);
    EXPECT_EQ(back.Object(), &channel);

    CjeModeChange change{CjeDocMode::Sensing, CjeDocMode::Modelling, false};
    const CjeHintNote asked{CjeHint::ModeChangeRequested, nullptr, &change};
    CjeViewHint wrappedQuestion(asked);
    CjeViewHint::NoteOf(HintNumber(asked.hint), &wrappedQuestion).ModeChange()->veto = true;
    EXPECT_TRUE(change.veto) << "a view's veto reaches the document's record";

    OtherObject other;
    for (const CObject* object :
         {static_cast<const CObject*>(nullptr), static_cast<const CObject*>(&other)}) {
        const CjeHintNote bare = CjeViewHint::NoteOf(HintNumber(CjeHint::None), object);
        EXPECT_EQ(bare.hint, CjeHint::None);
        EXPECT_EQ(bare.sender, nullptr);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(bare.payload));
    }
}

} // namespace
