// Building a formula at its end, one button at a time. Each query tells whether its
// operation would change the formula, so the pages can enable their buttons by them.
#include "engine/language/CjeEval.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSys.h"

#include <new>
#include <stdexcept>

namespace {

// Kinds after which a new operand may start: an operator, a sign, an opening bracket, a comparison
// or function in the given ranges, or kEvalNone. The ranges depend on the numeric order of the
// kind constants, so a constant added between them changes the answer here.
bool IsOperatorLike(std::int32_t k) {
    return (k >= kEvalAdd && k <= kEvalNegate) || k == kEvalOpenBracket || k == kEvalNone ||
           (k >= kEvalGreater && k <= kEvalRand) || k == kEvalInt;
}

// Kinds that complete an operand, so that a binary operator, a comparison or a square may follow.
// Because kEvalSquare is among them, a squared value can be squared again.
bool IsOperand(std::int32_t k) {
    return k == kEvalSquare || k == kEvalCloseBracket || k == kEvalNumber || EvalIsReference(k);
}

// The dynamic_cast confirms what the kind claims; BindPendingReference relies on this for its
// static_cast. A null object gives false.
bool IsChannelObject(CjeSOB* object) {
    return object && CjeSys::IsChannelKind(object->GetKind()) && dynamic_cast<CjeChannel*>(object);
}

} // namespace

// True while a reference has lost its object or the last token still waits for channels. Most
// queries then refuse, which leaves filling the gap or deleting as the ways on.
bool CjeEval::IsPending() const {
    return m_missingChannels > 0 || m_missingIndependent > 0 || m_missingConstants > 0 || m_awaiting != 0;
}

// --- queries --------------------------------------------------------------------------------

bool CjeEval::CanInsertOperand() const {
    return !IsPending() && IsOperatorLike(LastKind());
}

// The first range runs up to kEvalSquare and references count too, so this can be true where
// CanInsertBinary is. InsertPlus and InsertMinus must therefore ask CanInsertBinary first.
bool CjeEval::CanInsertSign() const {
    const std::int32_t k = LastKind();
    return !IsPending() && ((k >= kEvalAdd && k <= kEvalSquare) ||
                            (k >= kEvalOpenBracket && k <= kEvalRand) || k == kEvalInt || EvalIsReference(k));
}

bool CjeEval::CanInsertBinary() const {
    return !IsPending() && IsOperand(LastKind());
}

// Greater and less are accepted besides the operands, because InsertEquals turns them into their
// "or equal" forms.
bool CjeEval::CanInsertEquals() const {
    const std::int32_t k = LastKind();
    return !IsPending() && (k == kEvalSquare || k == kEvalCloseBracket || k == kEvalNumber ||
                            k == kEvalGreater || k == kEvalLess || EvalIsReference(k));
}

bool CjeEval::CanInsertDigits() const {
    return !IsPending() && (IsOperatorLike(LastKind()) || LastKind() == kEvalNumber);
}

bool CjeEval::CanInsertDecimalPoint() const {
    if (IsPending() || LastKind() != kEvalNumber)
        return false;
    // With "." as the decimal text, "3" may take a point and "3.1" may not. An empty decimal text
    // is tested separately, since find() matches an empty string at position 0 and the answer
    // would otherwise be false.
    const CxxTString& point = CxxEvalSymbolTexts().decimal;
    return point.empty() || m_tokens.back().text.find(point) == CxxTString::npos;
}

bool CjeEval::CanInsertOpenBracket() const {
    const std::int32_t k = LastKind();
    return !IsPending() && k <= kEvalLastBase && k != kEvalSquare && k != kEvalCloseBracket &&
           k != kEvalNumber;
}

// Requiring an open bracket keeps m_bracketDepth from going below zero. The last kind must
// complete an operand, so "(" cannot be closed straight away.
bool CjeEval::CanInsertCloseBracket() const {
    const std::int32_t k = LastKind();
    return !IsPending() && m_bracketDepth > 0 &&
           (k == kEvalSquare || k == kEvalCloseBracket || k == kEvalNumber || k > kEvalLastBase);
}

// IsPending is not asked here: a missing or awaited channel is exactly what the insertion can
// supply.
bool CjeEval::CanInsertChannelRef() const {
    return m_missingChannels >= 1 || m_awaiting != 0 || IsOperatorLike(LastKind());
}

bool CjeEval::CanInsertChannel() const {
    if (m_missingIndependent >= 1)
        return true;
    // One channel is still awaited: the second of an area or the only one of a change. A rate is
    // refused here, as is an area still waiting for its first channel, though CanInsertChannelRef
    // accepts both.
    if (m_awaiting == 1)
        return LastKind() == kEvalArea || LastKind() == kEvalChange;
    if (m_awaiting == 2)
        return false;
    return IsOperatorLike(LastKind());
}

bool CjeEval::CanInsertConstant() const {
    if (m_missingConstants >= 1)
        return true;
    return m_awaiting == 0 && IsOperatorLike(LastKind());
}

// --- the common steps -----------------------------------------------------------------------

void CjeEval::AfterEdit(bool changed) {
    ParseTokens();
    m_changed = changed;
    if (changed)
        RebuildSentence();
}

// Appends one token and brings depth, parse and sentence up to date. With withExtra the token gets
// its own CjeEvalTokenExtra, which reference kinds need for their object pointers; these start
// unset and the caller fills them.
bool CjeEval::InsertToken(std::int32_t kind, const CxxTString& text, bool withExtra) {
    try {
        std::unique_ptr<CjeEvalTokenExtra> extra;
        if (withExtra)
            extra = std::make_unique<CjeEvalTokenExtra>();
        Changed();
        // Room is made and the text copied before the push, so running out of memory returns false
        // with the token list and bracket depth as they were.
        m_tokens.reserve(m_tokens.size() + 1);
        CxxEvalToken token;
        token.kind = kind;
        token.text = text;
        token.extra = std::move(extra);
        m_tokens.push_back(std::move(token));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (kind == kEvalOpenBracket)
        ++m_bracketDepth;
    else if (kind == kEvalCloseBracket)
        --m_bracketDepth;
    AfterEdit(true);
    return true;
}

// --- operations -----------------------------------------------------------------------------

bool CjeEval::InsertDigits(const CxxTString& text) {
    if (!CanInsertDigits())
        return false;
    // Digits extend a number that is already last: "12" followed by "3" becomes the single token
    // "123". After an operator they start a new token.
    if (LastKind() == kEvalNumber) {
        m_tokens.back().text += text;
        AfterEdit(true);
        return true;
    }
    return InsertToken(kEvalNumber, text, false);
}

bool CjeEval::InsertDecimalPoint() {
    if (!CanInsertDecimalPoint())
        return false;
    m_tokens.back().text += CxxEvalSymbolTexts().decimal;
    AfterEdit(true);
    return true;
}

// The last token decides the meaning: after "3" the plus is binary and gets spaces around it,
// while after "3 + " it is a sign and is written without them.
bool CjeEval::InsertPlus() {
    const CxxTString& plus = CxxEvalSymbolTexts().plus;
    if (CanInsertBinary())
        return InsertToken(kEvalAdd, u" " + plus + u" ", false);
    if (CanInsertSign())
        return InsertToken(kEvalUnaryPlus, plus, false);
    return false;
}

bool CjeEval::InsertMinus() {
    const CxxTString& minus = CxxEvalSymbolTexts().minus;
    if (CanInsertBinary())
        return InsertToken(kEvalSubtract, u" " + minus + u" ", false);
    if (CanInsertSign())
        return InsertToken(kEvalNegate, minus, false);
    return false;
}

bool CjeEval::InsertOperator(std::int32_t kind, const CxxTString& text) {
    // Only kEvalNegate is placed as a sign; every other kind needs a complete operand before it.
    if (kind == kEvalNegate ? !CanInsertSign() : !CanInsertBinary())
        return false;
    return InsertToken(kind, u" " + text + u" ", false);
}

bool CjeEval::InsertComparison(std::int32_t kind, const CxxTString& text) {
    if (!CanInsertBinary())
        return false;
    return InsertToken(kind, u" " + text + u" ", false);
}

bool CjeEval::InsertEquals() {
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    if (IsPending())
        return false;
    // The comparison token is changed in place, so "a > " followed by equals stays two tokens and
    // becomes "a" with the greater-or-equal symbol.
    if (LastKind() == kEvalGreater || LastKind() == kEvalLess) {
        const bool greater = LastKind() == kEvalGreater;
        m_tokens.back().kind = greater ? kEvalGreaterEqual : kEvalLessEqual;
        m_tokens.back().text = u" " + (greater ? s.greaterEqual : s.lessEqual) + u" ";
        AfterEdit(true);
        return true;
    }
    if (!CanInsertBinary())
        return false;
    return InsertToken(kEvalEqual, u" " + s.equal + u" ", false);
}

bool CjeEval::InsertSquared() {
    if (!CanInsertBinary())
        return false;
    return InsertToken(kEvalSquare, CxxEvalSymbolTexts().square, false);
}

bool CjeEval::InsertOpenBracket() {
    if (!CanInsertOpenBracket())
        return false;
    return InsertToken(kEvalOpenBracket, CxxEvalSymbolTexts().openBracket, false);
}

bool CjeEval::InsertCloseBracket() {
    if (!CanInsertCloseBracket())
        return false;
    return InsertToken(kEvalCloseBracket, CxxEvalSymbolTexts().closeBracket, false);
}

// Adds two tokens, the name and its opening bracket, so m_bracketDepth rises by one and the
// argument can follow at once.
bool CjeEval::InsertFunction(std::int32_t kind, const CxxTString& name) {
    if (!EvalIsFunction(kind) || !CanInsertOperand())
        return false;
    if (!InsertToken(kind, name, false))
        return false;
    if (!InsertToken(kEvalOpenBracket, CxxEvalSymbolTexts().openBracket, false)) {
        // Without its bracket the name must not stay behind. The depth needs no correction,
        // because InsertToken raises it only after a successful push.
        CxxEval::RemoveLastToken();
        AfterEdit(true);
        return false;
    }
    return true;
}

bool CjeEval::InsertArea() {
    if (!CanInsertOperand())
        return false;
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    const CjeEvalWords& w = CjeEvalWordTexts();
    if (!InsertToken(kEvalArea, w.area + s.openBracket + u"?" + s.listSeparator + u"?" + s.closeBracket,
                     true))
        return false;
    // Two channels are to come, one for each "?" in the text. The count is set only after the
    // token exists, so a failed insertion does not leave the formula waiting.
    m_awaiting = 2;
    return true;
}

bool CjeEval::InsertRate() {
    if (!CanInsertOperand())
        return false;
    const CjeEvalWords& w = CjeEvalWordTexts();
    if (!InsertToken(kEvalRate, w.rateD + u"?" + w.rateDt, true))
        return false;
    m_awaiting = 1;
    return true;
}

bool CjeEval::InsertHash() {
    if (!CanInsertOperand())
        return false;
    if (!InsertToken(kEvalChange, CjeEvalWordTexts().hash + u"?", true))
        return false;
    m_awaiting = 1;
    return true;
}

// Tries three uses in order: a reference that lost its channel, the awaited place in the last
// token, then a new channel token. If no lost reference suits the channel, the later uses are
// still tried.
bool CjeEval::InsertChannel(CjeChannel* channel, CjeSOBNamer* namer) {
    if (!channel || !CanInsertChannelRef())
        return false;
    if (m_missingChannels >= 1 && BindPendingReference(channel, namer))
        return true;
    if (m_awaiting != 0) {
        const std::int32_t k = LastKind();
        // Awaited channels belong to the last token, so any other kind there, or a token without
        // extra data, is refused.
        CjeEvalTokenExtra* x = m_tokens.empty() ? nullptr : ExtraOf(m_tokens.back());
        if (!x || (k != kEvalArea && k != kEvalRate && k != kEvalChange))
            return false;
        // An area takes its channels in order: at m_awaiting 2 the channel becomes first and the
        // count drops to 1; the next becomes second and the count reaches 0, which ends the
        // waiting.
        if (k == kEvalArea && m_awaiting == 2)
            x->first = channel;
        else if (k == kEvalArea)
            x->second = channel;
        else
            x->first = channel;
        RenderTokenText(m_tokens.back(), namer);
        Changed();
        --m_awaiting;
        AfterEdit(true);
        return true;
    }
    if (!InsertToken(kEvalChannel, GetObjectText(channel, namer), true))
        return false;
    ExtraOf(m_tokens.back())->first = channel;
    Changed();
    // InsertToken built the sentence before the channel pointer was set, so it is built again now
    // that the token has its channel.
    RebuildSentence();
    return true;
}

// InsertChannel under the narrower CanInsertChannel query. InsertChannel then applies its own
// check and chooses the place.
bool CjeEval::AddChannel(CjeChannel* channel, CjeSOBNamer* namer) {
    if (!channel || !CanInsertChannel())
        return false;
    if (m_missingIndependent >= 1 && BindPendingReference(channel, namer))
        return true;
    return InsertChannel(channel, namer);
}

bool CjeEval::InsertConstant(CjeSOB* constant, const CxxTString& text) {
    if (!constant || !CanInsertConstant())
        return false;
    // Unlike InsertChannel, this does not fall back to a new token: while a constant is missing,
    // the call either fills a gap or fails.
    if (m_missingConstants >= 1)
        return BindPendingReference(constant, nullptr);
    if (!InsertToken(kEvalConstant, text, true))
        return false;
    ExtraOf(m_tokens.back())->constant = constant;
    Changed();
    RebuildSentence();
    return true;
}

// Gives the object to the first token, from the start of the formula, that has a fitting empty
// place. One call fills one place, so a formula with two gaps needs two calls. If nothing fits, it
// returns false and changes nothing.
bool CjeEval::BindPendingReference(CjeSOB* object, CjeSOBNamer* namer) {
    if (!object)
        return false;
    const bool isChannel = IsChannelObject(object);
    CjeChannel* channel = isChannel ? static_cast<CjeChannel*>(object) : nullptr;
    for (CxxEvalToken& t : m_tokens) {
        CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x)
            continue;
        bool bound = false;
        switch (t.kind) {
        case kEvalArea:
            // An item or time channel cannot be an area's first channel and goes to the second
            // place if that is empty. Other channels take the first place, or the second once the
            // first is filled.
            if (isChannel && !object->IsItemOrTimeChannel() && !x->first) {
                x->first = channel;
                bound = true;
            } else if (isChannel && !x->second) {
                x->second = channel;
                bound = true;
            }
            break;
        case kEvalRate:
            if (isChannel && !object->IsItemOrTimeChannel() && !x->first) {
                x->first = channel;
                bound = true;
            }
            break;
        case kEvalConstant:
            if (object->GetKind() == CjeSOBKind::Constant && !x->constant) {
                x->constant = object;
                bound = true;
            }
            break;
        case kEvalChannel:
        case kEvalChange:
            if (isChannel && !x->first) {
                x->first = channel;
                bound = true;
            }
            break;
        default:
            break;
        }
        if (bound) {
            RenderTokenText(t, namer);
            Changed();
            AfterEdit(true);
            // The counters behind IsPending are refreshed after the binding, so that the queries
            // open up again when the last gap is filled.
            CountMissing();
            return true;
        }
    }
    return false;
}

bool CjeEval::DeleteLastToken() {
    if (m_tokens.empty())
        return false;
    // The kind is read before the removal, because the depth and the waiting state are corrected
    // by what was removed.
    const std::int32_t k = LastKind();
    CxxEval::RemoveLastToken();
    if (k == kEvalOpenBracket) {
        --m_bracketDepth;
        const std::int32_t before = LastKind();
        // The bracket of a listed function goes together with its name, so deleting at "sqrt("
        // removes both tokens, as InsertFunction added both. A plain bracket goes alone.
        if ((before >= kEvalSqrt && before <= kEvalLog) || (before >= kEvalTan && before <= kEvalAtan))
            CxxEval::RemoveLastToken();
    } else if (k == kEvalCloseBracket) {
        ++m_bracketDepth;
    } else if (k == kEvalArea || k == kEvalRate || k == kEvalChange) {
        // Deleting the token that waited for channels also ends the waiting, whether one or two
        // were still to come.
        m_awaiting = 0;
    }
    AfterEdit(true);
    CountMissing();
    return true;
}

// Removes one token without touching m_bracketDepth or m_awaiting; DeleteLastToken is the one that
// keeps those in step. It returns true for an empty formula too.
bool CjeEval::RemoveLastToken() {
    CxxEval::RemoveLastToken();
    AfterEdit(true);
    CountMissing();
    return true;
}

// Keeps the tokens but starts the editing state afresh. Passing false clears m_changed and leaves
// the sentence as it is.
void CjeEval::ResetEditState() {
    m_bracketDepth = 0;
    m_awaiting = 0;
    AfterEdit(false);
    CountMissing();
}

bool CjeEval::ClearTokens() {
    // An empty formula returns false before anything is touched, so it is not marked as changed.
    if (m_tokens.empty())
        return false;
    m_tokens.clear();
    m_bracketDepth = 0;
    m_awaiting = 0;
    AfterEdit(true);
    CountMissing();
    return true;
}

bool CjeEval::Recompile() {
    // An unfinished formula is refused before any work: "(3 + 2" has depth 1, and an area without
    // its channels still has m_awaiting above 0. Otherwise the answer is that of the parse.
    if (m_awaiting != 0 || m_bracketDepth != 0)
        return false;
    ScanHashTokens();
    CountMissing();
    return ParseTokens();
}
