// What a formula depends upon, the cycles it closes through its owner, what happens to it
// when an object it refers to goes, and the texts made from it.
#include "engine/language/CjeEval.h"

#include "core/CxxGlobal.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "resources/resource.h"

namespace {

// The first four values are flags the caller passes in; the two cycle and clear bits are results
// reported through bits, beside the kind bits 64 to 2048 that DependsOn hands to DependsStep.
constexpr int kFollow = 1;
constexpr int kSkipMarked = 2;
constexpr int kIgnoreCycle = 4;
constexpr int kIgnoreClear = 8;
constexpr int kCycleBit = 0x10;
constexpr int kClearBit = 0x20;

} // namespace

// Follows one reference: 0 means no dependency, 1 that it names the target itself, and more that
// the target is reached through other objects. If References on the object returns 1, the result
// here is 2.
int CjeEval::DependsStep(CjeSOB* object, bool cycle, int kindBit, CjeSOB* target, int flags, int& bits) {
    if (cycle && (flags & kIgnoreCycle))
        return 0;
    if (!cycle && (flags & kIgnoreClear))
        return 0;
    const int pathBit = cycle ? kCycleBit : kClearBit;
    // A missing object matches a missing target, so that dropped references can be found.
    if (object == target) {
        bits |= kindBit | pathBit;
        return 1;
    }
    // The mark only stops the walk from entering an object; the direct match has been tested by
    // then. A null object ends the walk too, so References is called on real objects only.
    if (!(flags & kFollow) || !object || ((flags & kSkipMarked) && object->IsMarked()))
        return 0;
    const int depth = object->References(target, flags, bits);
    // Without this test a depth of -1 would still return 0 through the addition below, but the
    // kind and path bits would already have been set.
    if (depth == 0 || depth == -1)
        return 0;
    bits |= kindBit | pathBit;
    return depth + 1;
}

// Stops at the first token that leads to the target, so the depth and bits describe that path,
// which need not be the shortest. If the first operand reaches the target in 2 steps and the
// second names it directly, the result is 2. Bits are only added, so the caller must start from
// zero.
int CjeEval::DependsOn(CjeSOB* target, int flags, int& bits) {
    if ((flags & kSkipMarked) && target && target->IsMarked())
        return 0;
    for (const CxxEvalToken& t : m_tokens) {
        CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x)
            continue;
        int depth = 0;
        switch (t.kind) {
        case kEvalArea:
            depth = DependsStep(x->first, x->firstCycle, 64, target, flags, bits);
            // The second channel is tried only when the first does not lead to the target, so at
            // this level an area sets 64 or 128, not both.
            if (!depth)
                depth = DependsStep(x->second, x->secondCycle, 128, target, flags, bits);
            break;
        case kEvalRate:
            depth = DependsStep(x->first, x->firstCycle, 256, target, flags, bits);
            break;
        case kEvalChannel:
            depth = DependsStep(x->first, x->firstCycle, 1024, target, flags, bits);
            break;
        case kEvalChange:
            depth = DependsStep(x->first, x->firstCycle, 512, target, flags, bits);
            break;
        case kEvalConstant:
            // Constants carry no cycle mark and always count as clear, so kIgnoreClear passes over
            // them.
            depth = DependsStep(x->constant, false, 2048, target, flags, bits);
            break;
        default:
            break;
        }
        if (depth)
            return depth;
    }
    return 0;
}

// With no flags set, only objects named in the tokens count, not those behind them. The owner
// counts as used even if no token names it. A null object asks whether a reference is missing, and
// the test for null keeps an absent owner from answering that.
bool CjeEval::Uses(CjeSOB* object) {
    if (object && object == m_owner)
        return true;
    int bits = 0;
    return DependsOn(object, 0, bits) != 0;
}

// A direct reference through the first channel is recognised by itself; a longer way round is
// known only from the marks, so MarkCycles must have run for those to count.
bool CjeEval::ReadsOwnValue() const {
    for (const CxxEvalToken& t : m_tokens) {
        const CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x || !EvalIsReference(t.kind) || t.kind == kEvalConstant)
            continue;
        if ((m_owner && x->first == m_owner) || x->firstCycle || x->secondCycle)
            return true;
    }
    return false;
}

// Only sets marks and never clears one; UnmarkCycles does that. If the owner A is B + 1 and B is A
// * 2, B leads back to A, so the token for B in A's formula is marked.
void CjeEval::MarkCycles(CjeSOB* owner) {
    if (!owner)
        return;
    auto closes = [&](CjeChannel* channel) {
        int bits = 0;
        // Ignoring references already marked keeps the search from going round a cycle that is
        // already known.
        return channel && channel->References(owner, kFollow | kIgnoreCycle, bits) != 0;
    };
    for (CxxEvalToken& t : m_tokens) {
        CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x || !EvalIsReference(t.kind) || t.kind == kEvalConstant)
            continue;
        if (closes(x->first))
            x->firstCycle = true;
        if (t.kind == kEvalArea && closes(x->second))
            x->secondCycle = true;
    }
    RenderAll(nullptr);
}

// Clears a mark only when its channel no longer leads back to the owner, so it has to run after
// the change that breaks the cycle. Without an owner nothing can close a cycle, and every mark
// goes.
void CjeEval::UnmarkCycles(CjeSOB* owner) {
    auto closes = [&](CjeChannel* channel) {
        int bits = 0;
        return owner && channel && channel->References(owner, kFollow | kIgnoreCycle, bits) != 0;
    };
    for (CxxEvalToken& t : m_tokens) {
        CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x || !EvalIsReference(t.kind) || t.kind == kEvalConstant)
            continue;
        if (x->firstCycle && !closes(x->first))
            x->firstCycle = false;
        if (x->secondCycle && !closes(x->second))
            x->secondCycle = false;
    }
    RenderAll(nullptr);
}

bool CjeEval::AllReferencesValid() const {
    // A null object passes as valid here; absent references are counted by CountMissing instead.
    // Only an object that is still pointed to but no longer in use makes the formula invalid.
    auto invalid = [](const CjeSOB* object) { return object && !object->m_inUse; };
    for (const CxxEvalToken& t : m_tokens) {
        const CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x || !EvalIsReference(t.kind))
            continue;
        if (t.kind == kEvalConstant) {
            if (invalid(x->constant))
                return false;
        } else if (invalid(x->first) || (t.kind == kEvalArea && invalid(x->second))) {
            return false;
        }
    }
    return true;
}

// The tokens stay in place with an empty pointer, so the formula keeps its shape and the gap can
// later be found as a missing reference.
void CjeEval::DropObject(CjeSOB* object) {
    if (!object)
        return;
    for (CxxEvalToken& t : m_tokens) {
        CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x)
            continue;
        if (x->first == object)
            x->first = nullptr;
        if (x->second == object)
            x->second = nullptr;
        if (x->constant == object)
            x->constant = nullptr;
    }
    RenderAll(nullptr);
    Changed();
    if (m_owner == object)
        m_owner = nullptr;
    m_sentence.DropObject(object);
    // Counted last, because the counts come from the pointers emptied above.
    CountMissing();
}

void CjeEval::ReplaceObject(CjeSOB* oldObject, CjeSOB* newObject) {
    m_sentence.ReplaceObject(oldObject, newObject);
    // The new object goes only into slots that fit its kind. Replacing a channel by a constant
    // therefore leaves the channel slots empty, as does a null replacement.
    CjeChannel* channel = newObject && CjeSys::IsChannelKind(newObject->GetKind())
                              ? dynamic_cast<CjeChannel*>(newObject)
                              : nullptr;
    CjeSOB* constant = newObject && newObject->GetKind() == CjeSOBKind::Constant ? newObject : nullptr;
    for (CxxEvalToken& t : m_tokens) {
        CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x || !oldObject)
            continue;
        if (x->first == oldObject)
            x->first = channel;
        if (x->second == oldObject)
            x->second = channel;
        if (x->constant == oldObject)
            x->constant = constant;
    }
    Changed();
    RebuildSentence();
}

// A plain request is answered from the sentence; flags or the whole document need the tokens.
void CjeEval::CollectObjects(CjeSOBList& list, int flags, bool all) {
    if (all || flags != 0)
        CollectReferenced(list, flags, all);
    else
        m_sentence.CollectObjects(list);
}

// With all set, every object of the document is tested, so kFollow can also bring in objects the
// formula reaches indirectly. Otherwise only objects named by a token are considered, in token
// order.
void CjeEval::CollectReferenced(CjeSOBList& list, int flags, bool all) {
    if (all) {
        if (!m_doc || !m_doc->GetSys())
            return;
        for (CjeSOB* object : m_doc->GetSys()->GetAll()) {
            int bits = 0;
            if (DependsOn(object, flags, bits))
                list.Append(object);
        }
        return;
    }
    // Going through DependsOn applies the flags to the named object: with kIgnoreCycle, one
    // referred to only by marked references is left out.
    auto add = [&](CjeSOB* object) {
        int bits = 0;
        // The list keeps no empty entries; an absent object shows in the sentence instead.
        if (object && DependsOn(object, flags, bits))
            list.Append(object);
    };
    for (const CxxEvalToken& t : m_tokens) {
        const CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x || !EvalIsReference(t.kind))
            continue;
        if (t.kind == kEvalArea) {
            add(x->first);
            add(x->second);
        } else if (t.kind == kEvalConstant) {
            add(x->constant);
        } else {
            add(x->first);
        }
    }
}

void CjeEval::RebuildSentence() {
    // ParseSentence raises m_busy while it parses text taken from this very sentence, which must
    // not be rebuilt meanwhile.
    if (m_busy)
        return;
    if (m_sentence.IndexOfObject(nullptr) >= 0)
        m_sentence.ResetStatement();
    CjeSOBList list;
    CollectReferenced(list, 0, false);
    m_sentence.RebuildDependsUpon(m_owner, list);
    bool absent = false;
    for (const CxxEvalToken& t : m_tokens) {
        const CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x || !EvalIsReference(t.kind))
            continue;
        if (t.kind == kEvalConstant)
            absent = absent || !x->constant;
        else
            absent = absent || !x->first || (t.kind == kEvalArea && !x->second);
    }
    // One empty entry stands for all absent objects, so an area lacking both channels still adds
    // just one.
    if (absent && m_sentence.IndexOfObject(nullptr) < 0)
        m_sentence.AppendObject(nullptr);
}

CxxTString& CjeEval::GetDependsUponText(CxxTString& out, CjeSOB* owner, CjeSOBNamer* namer, bool all,
                                        bool useSentence) {
    if (useSentence) {
        m_sentence.GetText(out, 0, -1, m_namesMode, namer, false);
        return out;
    }
    CjeSOBList list;
    CollectObjects(list, 0, all);
    CxxTString head, andWord;
    CxxMessages().LoadText(IDS_DEPENDS_UPON, head);
    CxxMessages().LoadText(IDS_DEPENDS_AND, andWord);
    // Format replaces whatever out held, and the object names are then appended. Objects A, B and
    // C give "A, B and C." with the loaded joining word before the last; an empty list gets no
    // full stop.
    out.Format(head.c_str(), GetObjectText(owner, namer).c_str());
    const int n = list.Count();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i == n - 1)
            out += u" " + andWord;
        else if (i > 0)
            out += u",";
        out += u" " + GetObjectText(list.GetAt(i), namer);
    }
    if (n > 0)
        out += u".";
    return out;
}

// Appends to out without clearing it. The "becomes" wording replaces the comparison words only in
// a simple condition; a compound one keeps the "is" words behind a lead-in, and a formula that is
// no condition gets a closing phrase.
CxxTString& CjeEval::GetConditionText(CxxTString& out, bool becomes) const {
    const CjeEvalWords& w = CjeEvalWordTexts();
    auto words = [&](std::int32_t kind, bool useBecomes) -> const CxxTString* {
        if (EvalIsComparison(kind))
            return &(useBecomes ? w.becomesWords : w.isWords)[kind - kEvalGreater];
        if (kind == kEvalAnd)
            return &w.isWords[6];
        if (kind == kEvalOr)
            return &w.isWords[7];
        return nullptr;
    };
    bool compound = false, simple = false, notCondition = false;
    GetFlags(compound, simple, notCondition);
    const bool becomesWords = becomes && simple;
    if (becomes && compound)
        out += w.itBecomesTrue;
    for (const CxxEvalToken& t : m_tokens) {
        const CxxTString* text = words(t.kind, becomesWords);
        if (!text) {
            out += t.text;
            continue;
        }
        // Parsed operands keep the spaces typed after them; the words bring their own.
        if (!out.empty() && out.back() == u' ' && !text->empty() && text->front() == u' ')
            out += text->substr(1);
        else
            out += *text;
    }
    if (becomes && notCondition)
        out += w.becomesTrue;
    return out;
}

// When the sentence yields no formula text, the result is false and the present text and tokens
// stay. The namer is lent to the parse and then put back, while the names mode is kept.
bool CjeEval::ParseSentence(bool mode, CjeSOBNamer* namer) {
    m_sentence.DropObjects(nullptr);
    m_busy = true;
    CxxTString text;
    int position = 0;
    bool result = false;
    if (m_sentence.GetConditionFormula(text, position, mode, namer) && !text.empty()) {
        m_changeMode = false;
        m_text = text;
        m_namesMode = mode;
        CjeSOBNamer* saved = m_namer;
        m_namer = namer;
        result = ParseText();
        m_namer = saved;
    }
    m_busy = false;
    return result;
}

// Starts from zero, so it can be repeated after any change. An area without both channels adds 2
// to the missing channels and 1 to the independent count; a rate without its channel adds only to
// the channels.
void CjeEval::CountMissing() {
    m_missingChannels = 0;
    m_missingIndependent = 0;
    m_missingConstants = 0;
    for (const CxxEvalToken& t : m_tokens) {
        const CjeEvalTokenExtra* x = ExtraOf(t);
        if (!x)
            continue;
        switch (t.kind) {
        case kEvalArea:
            if (!x->first)
                ++m_missingChannels;
            if (!x->second) {
                ++m_missingChannels;
                ++m_missingIndependent;
            }
            break;
        case kEvalRate:
            if (!x->first)
                ++m_missingChannels;
            break;
        case kEvalChannel:
        case kEvalChange:
            if (!x->first) {
                ++m_missingChannels;
                ++m_missingIndependent;
            }
            break;
        case kEvalConstant:
            if (!x->constant)
                ++m_missingConstants;
            break;
        default:
            break;
        }
    }
}
