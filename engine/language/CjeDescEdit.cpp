// The edits of a sentence: placing words, objects, numbers and rule phrases at the cursor
// in overwrite fashion, cutting, resetting, and rebuilding the statement a formula keeps
// about what its owner depends on.
#include "engine/document/objects/CjeSOBList.h"
#include "engine/language/CjeDesc.h"
#include "engine/language/CjeDescText.h"

#include <new>

namespace {

bool IsKindIn(int kind, int low, int high) {
    return kind >= low && kind <= high;
}

} // namespace

// --- basic changes ---

bool CjeDesc::PutAt(const CjeDescToken& token, int index) {
    // An index outside the sentence, negative ones included, appends, so a cursor standing behind
    // the last token extends the sentence.
    if (index >= 0 && index < Count()) {
        (*this)[static_cast<std::size_t>(index)].Assign(token);
        return true;
    }
    return Append(token);
}

bool CjeDesc::InsertAt(const CjeDescToken& token, int index) {
    if (index < 0 || index >= Count())
        return Append(token);
    try {
        insert(begin() + index, token);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CjeDesc::Append(const CjeDescToken& token) {
    try {
        push_back(token);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// An index out of range means the last token: index 7 in a sentence of three tokens removes token
// 2.
void CjeDesc::EraseAt(int index) {
    // An empty sentence has no last token to remove.
    if (empty())
        return;
    if (index < 0 || index >= Count())
        index = Count() - 1;
    erase(begin() + index);
}

void CjeDesc::Clear() {
    clear();
    m_changed = true;
    ParseCondition();
    m_cursor = 0;
}

// --- starting and resetting ---

bool CjeDesc::Begin(CjeSOB* subject, bool withVerb) {
    // A sentence that already has tokens keeps its subject; the argument is used only when the
    // sentence is empty. The verb is added only behind a lone subject.
    if (empty()) {
        if (!Append(CjeDescToken(kDescObject, subject)))
            return false;
        m_cursor = 1;
        m_changed = true;
    }
    if (Count() == 1 && withVerb) {
        if (!Append(CjeDescToken(kDescDependsOn, nullptr)))
            return false;
        m_cursor = 1;
        m_changed = true;
    }
    return true;
}

// m_changed is cleared first, so Begin sets it again only when it had to add a token.
bool CjeDesc::SetSubject(CjeSOB* subject, bool withVerb) {
    m_changed = false;
    const bool ok = Begin(subject, withVerb);
    ParseStatement();
    m_cursor = 1;
    ClampCursor();
    return ok;
}

// A qualified subject keeps its "change in" or "rate of change" if it has one, and gets "change
// in" otherwise: kind 6 stays 6, kind 12 becomes 5. Unqualified, the token goes back to a plain
// object.
bool CjeDesc::SetSubjectToken(CjeSOB* subject, bool qualified) {
    CjeDescToken token(kDescObject, subject);
    if (qualified) {
        const int before = KindAt(0);
        token.m_kind = before == kDescChangeIn || before == kDescRateOfChange ? before : kDescChangeIn;
    }
    if (!PutAt(token, 0))
        return false;
    m_changed = true;
    return true;
}

// The flag is cleared last, so setting the subject this way does not count as a change, even when
// it fails.
bool CjeDesc::SetSubjectAndParse(CjeSOB* subject, bool qualified) {
    const bool ok = SetSubjectToken(subject, qualified);
    ParseStatement();
    m_cursor = Count();
    m_changed = false;
    return ok;
}

bool CjeDesc::FinishCondition() {
    ParseCondition();
    m_cursor = Count();
    m_changed = false;
    return true;
}

// Only the kinds of the first two tokens are put back, to object and "depends on"; the subject's
// object stays. An empty sentence stays empty.
void CjeDesc::ResetStatement() {
    CutFrom(2);
    if (Count() > 0 && (*this)[0].m_kind != kDescObject) {
        (*this)[0].m_kind = kDescObject;
        m_changed = true;
    }
    if (Count() > 1 && (*this)[1].m_kind != kDescDependsOn) {
        (*this)[1].m_kind = kDescDependsOn;
        m_changed = true;
    }
    ParseStatement();
    m_cursor = 1;
    ClampCursor();
}

void CjeDesc::ResetAction() {
    CutFrom(1);
    if (empty()) {
        // An action always keeps a target token to set again.
        if (Append(CjeDescToken(kDescObject, nullptr)))
            m_changed = true;
    } else if ((*this)[0].m_kind != kDescObject || (*this)[0].m_object) {
        (*this)[0].m_kind = kDescObject;
        (*this)[0].m_object = nullptr;
        m_changed = true;
    }
    ParseStatement();
    m_cursor = 0;
}

// --- statements rebuilt from objects ---

bool CjeDesc::Restart(CjeSOB* subject) {
    // Strips the sentence down to subject, verb and plain objects. Kinds 12, 7, 5, 13, 12 become
    // 12, 12, 12 in the loop, and the verb put back at index 1 gives 12, 7, 12, 12.
    if (!Begin(subject, true)) {
        ResetStatement();
        return false;
    }
    // Walking backwards keeps the indices still to be visited valid after an erase. Index 0 is
    // left out because it is the subject.
    for (int i = Count() - 1; i >= 1; --i) {
        CjeDescToken& token = (*this)[static_cast<std::size_t>(i)];
        if (!IsDescObjectKind(token.m_kind))
            erase(begin() + i);
        else
            token.m_kind = kDescObject;
    }
    // The loop removes the verb along with the other words. With only the subject left, index 1 is
    // out of range and InsertAt appends.
    if ((Count() < 2 || KindAt(1) != kDescDependsOn) && !InsertAt(CjeDescToken(kDescDependsOn, nullptr), 1)) {
        ResetStatement();
        return false;
    }
    ParseStatement();
    CursorEnd();
    return true;
}

// Objects that stay in the list keep their place in the sentence, and new ones follow in list
// order: "A depends on B, C" with the list C, D becomes "A depends on C, D".
bool CjeDesc::RebuildDependsUpon(CjeSOB* subject, const CjeSOBList& list) {
    if (!Restart(subject)) {
        ResetStatement();
        return false;
    }
    for (int i = Count() - 1; i >= 1; --i) {
        const CjeDescToken& token = (*this)[static_cast<std::size_t>(i)];
        if (IsDescObjectKind(token.m_kind) && !list.Contains(token.m_object))
            erase(begin() + i);
    }
    for (CjeSOB* object : list) {
        if (IndexOfObject(object) >= 0)
            continue;
        // On failure the sentence falls back to subject and verb, so no half-built list of objects
        // is left.
        if (!Append(CjeDescToken(kDescObject, object))) {
            ResetStatement();
            return false;
        }
    }
    ParseStatement();
    CursorEnd();
    return true;
}

bool CjeDesc::AppendObject(CjeSOB* object) {
    const bool ok = Append(CjeDescToken(kDescObject, object));
    ParseStatement();
    CursorEnd();
    return ok;
}

// The subject at index 0 is spared even when it is the same object. Passing null removes the
// operands that have lost their object.
void CjeDesc::DropObjects(CjeSOB* object) {
    for (int i = Count() - 1; i >= 1; --i) {
        const CjeDescToken& token = (*this)[static_cast<std::size_t>(i)];
        if (IsDescObjectKind(token.m_kind) && token.m_object == object)
            erase(begin() + i);
    }
    ParseStatement();
    CursorEnd();
}

// Operands without an object go first. Otherwise the last object goes with everything behind it:
// kinds 12, 7, 12, 12, 13 are cut at index 3 and leave 12, 7, 12.
void CjeDesc::DeleteLastObject() {
    if (IndexOfObject(nullptr) >= 0) {
        DropObjects(nullptr);
        return;
    }
    for (int i = Count() - 1; i >= 1; --i) {
        if (IsDescObjectKind(KindAt(i))) {
            erase(begin() + i, end());
            break;
        }
    }
    ParseStatement();
    CursorEnd();
}

// --- changes at the cursor ---

bool CjeDesc::PlaceWord(int kind, DescGrammar grammar) {
    if (kind == 0)
        return false;
    // A comparison phrase holds its number in its own token. Splitting it first saves the number:
    // with kind 32 and "30" at the cursor, placing kind 23 leaves 23 followed by the number 30.
    if (grammar == DescGrammar::kCondition && IsKindIn(KindAt(m_cursor), 32, 37) && !SplitRuleText(m_cursor))
        return false;
    // The new token takes over the object at the cursor, so turning a plain object into "change
    // in" keeps what it refers to.
    if (!PutAt(CjeDescToken(kind, ObjectAt(m_cursor)), m_cursor))
        return false;
    m_changed = true;
    CursorRight();
    if (grammar == DescGrammar::kStatement && IsDescOrRelationKind(kind) &&
        IsDescOperandKind(KindAt(m_cursor))) {
        // The relation's operand list is closed by a suffix, which the user may change.
        while (IsDescOperandKind(KindAt(m_cursor)))
            ++m_cursor;
        if (!IsDescSuffixKind(KindAt(m_cursor)) &&
            !InsertAt(CjeDescToken(kDescIncreases, nullptr), m_cursor)) {
            // The word itself is already placed, so the sentence is parsed again even though the
            // call fails.
            Parse(grammar);
            return false;
        }
    }
    Parse(grammar);
    return true;
}

bool CjeDesc::PlaceObject(CjeSOB* object, DescGrammar grammar) {
    // The subject of a statement cannot be exchanged here; placing the same object again is
    // allowed.
    if (grammar == DescGrammar::kStatement && m_cursor == 0 && object != ObjectAt(0))
        return false;
    if (!CanPlaceIn(grammar, kDescObject))
        return false;
    if (!PutAt(CjeDescToken(kDescObject, object), m_cursor))
        return false;
    // The new object may now stand in front of a phrase that belongs to another variable; such a
    // phrase is split into comparison and number.
    CheckRuleTexts();
    m_changed = true;
    CursorRight();
    Parse(grammar);
    return true;
}

bool CjeDesc::PlaceRuleText(CjeSOB* variable, const CjeDescText& entry, DescGrammar grammar) {
    if (grammar == DescGrammar::kStatement || !CanPlaceIn(grammar, entry.m_kind))
        return false;
    // The token keeps the number as written, not the phrase.
    const CjeDescToken token(entry.m_kind, variable, entry.m_text);
    if (grammar == DescGrammar::kCondition) {
        // The phrase replaces comparison and number together, so the operand behind has to go:
        // kinds 12, 22, 30 with the cursor at 1 become 12, 32. If something other than an operand
        // follows, the rest is cut.
        if (IsDescComparisonKind(KindAt(m_cursor))) {
            const int behind = KindAt(m_cursor + 1);
            if (IsDescOperandKind(behind))
                erase(begin() + m_cursor + 1);
            else if (behind != 0)
                CutFrom(m_cursor + 1);
        }
        if (!PutAt(token, m_cursor))
            return false;
    } else {
        if (!PutAt(token, m_cursor))
            return false;
        // In an action the phrase is the last token.
        CutFrom(m_cursor + 1);
    }
    m_changed = true;
    CursorRight();
    Parse(grammar);
    return true;
}

// The cursor stays on the number, so typing "3" and then "0" gives one token "30".
bool CjeDesc::TypeText(const CxxTString& characters, DescGrammar grammar) {
    if (grammar != DescGrammar::kStatement && !CanPlaceIn(grammar, kDescNumber))
        return false;
    if (KindAt(m_cursor) == kDescNumber) {
        (*this)[static_cast<std::size_t>(m_cursor)].m_text += characters;
    } else {
        if (!PutAt(CjeDescToken(kDescNumber, nullptr, characters), m_cursor))
            return false;
        CheckRuleTexts();
    }
    m_changed = true;
    Parse(grammar);
    return true;
}

bool CjeDesc::TruncateAtCursor(DescGrammar grammar) {
    const int count = Count();
    switch (grammar) {
    case DescGrammar::kStatement:
        // The subject stays; with nothing behind it there is nothing to cut.
        if (m_cursor <= 0 || count < 2)
            return false;
        // A cursor behind the last token is pulled back onto it, so with four tokens and the
        // cursor at 4 the token at index 3 is cut.
        m_cursor = std::min(std::max(m_cursor, 1), count - 1);
        CutFrom(m_cursor);
        break;
    case DescGrammar::kCondition:
        if (count < 1)
            return false;
        m_cursor = std::min(std::max(m_cursor, 0), count - 1);
        CutFrom(m_cursor);
        break;
    case DescGrammar::kAction:
        if (m_cursor < 0 || count < 1)
            return false;
        m_cursor = std::min(m_cursor, count - 1);
        if (m_cursor == 0) {
            // The target is kept as an empty object token so that it can be set again.
            CutFrom(1);
            (*this)[0] = CjeDescToken(kDescObject, nullptr);
        } else {
            CutFrom(m_cursor);
        }
        break;
    }
    m_changed = true;
    Parse(grammar);
    ClampCursor();
    return true;
}

// --- rule phrases ---

bool CjeDesc::SplitRuleText(int index) {
    // Turns a phrase into its plain word and a number token behind it. Kind 31 becomes 21, and a
    // comparison moves down by ten, so 34 becomes 24. Any other kind counts as success with
    // nothing done.
    const int kind = KindAt(index);
    if (!IsDescRuleTextKind(kind))
        return true;
    const CxxTString number = (*this)[static_cast<std::size_t>(index)].m_text;
    // The number goes in before the phrase is overwritten, so a failed insert leaves the phrase
    // whole.
    if (!InsertAt(CjeDescToken(kDescNumber, nullptr, number), index + 1))
        return false;
    (*this)[static_cast<std::size_t>(index)] =
        CjeDescToken(kind == kDescRuleVerb ? kDescEqualTo : kind - kDescRuleGreater + kDescGreater, nullptr);
    return true;
}

// A phrase may stand only directly behind a plain object token of the same variable; behind
// "change in" or another object it is split. Going backwards, the loop does not meet the numbers
// that SplitRuleText inserts behind the current index.
void CjeDesc::CheckRuleTexts() {
    for (int i = Count() - 1; i >= 1; --i) {
        if (!IsDescRuleTextKind(KindAt(i)))
            continue;
        CjeSOB* object = ObjectAt(i);
        if (object && KindAt(i - 1) == kDescObject && ObjectAt(i - 1) == object)
            continue;
        SplitRuleText(i);
    }
}

// A phrase changes its object together with the object token in front of it, so the pair stays
// whole. With a null newObject the phrase no longer has a variable and is split.
void CjeDesc::ReplaceObject(CjeSOB* oldObject, CjeSOB* newObject) {
    for (CjeDescToken& token : *this)
        if (token.m_object == oldObject)
            token.m_object = newObject;
    CheckRuleTexts();
}
