/*
 * Lays out and draws formulas, rules and actions as runs of text, with operators shown as symbols
 * or, in keyword mode, as words. Every drawing method takes a rectangle to lay out in and replaces
 * it with the area covered, and the same path serves measuring and drawing, so the two agree. Row
 * chains the pieces: each is placed at the right end of the last, and larger texts are built from
 * smaller ones down to DrawTokenText. The wording flags are shared state, so keywordMode is set
 * first, then SetFromRule or SetFromAction, then the matching draw method is called.
 */
#include "views/common/FormulaStyle.h"

#include "framework/CaaTextRuns.h"
#include "platform/gdi/FontGlyphs.h"

#include <algorithm>

// A replaceable hook. When it is null, WithInverseForm takes the first form without testing the
// font.
FormulaGlyphTestFn FormulaStyle::glyphTest = &FontHasGlyphs;

namespace {

enum : UINT {
    kIf = 10971,
    kMake = 10972,
    kBecomesTrue = 10983,
    kItBecomesTrueThat = 10984,
};

struct KeywordText {
    UINT id;
    const char16_t* text;
};

// Fallback texts for FormulaKeyword, used when the resource with the same id cannot be loaded.
const KeywordText kFormulaKeywords[] = {
    {10971, u"If"},
    {10972, u"make"},
    {10973, u"is greater than"},
    {10974, u"is less than"},
    {10975, u"is equal to"},
    {10976, u"is not equal to"},
    {10977, u"and"},
    {10978, u"or"},
    {10979, u"becomes greater than"},
    {10980, u"becomes less than"},
    {10981, u"becomes equal to"},
    {10982, u"becomes not equal to"},
    {10983, u"becomes true"},
    {10984, u"it becomes true that"},
    {10985, u"is greater than or equal to"},
    {10986, u"is less than or equal to"},
    {10987, u"becomes greater than or equal to"},
    {10988, u"becomes less than or equal to"},
};

// The comparison words of token kinds 17 to 22: plain form, becomes form.
const UINT kComparisonWords[][2] = {
    {10973, 10979}, {10974, 10980}, {10985, 10987}, {10986, 10988}, {10975, 10981}, {10976, 10982},
};

// Token kind drawn as the change sign followed by the name that the evaluator supplies, instead of
// the token's own text.
constexpr std::int32_t kReferenceToChange = 1003;

// The inverse power in the texts of the inverse functions, and what stands for it on a
// font that lacks the superscript characters.
const char16_t kInversePower[] = u"\u207B\u00B9";
// Tried in this order, from full superscripts to plain characters. Each form is two characters
// long, and the last one is used even if it fails the test.
const char16_t* const kInverseForms[] = {u"\u207B\u00B9", u"-\u00B9", u"-1"};

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Grows `out` by `r` the way rectangles are united: an empty one adds nothing.
void Unite(RECT& out, const RECT& r) {
    if (IsEmpty(r))
        return;
    if (IsEmpty(out)) {
        out = r;
        return;
    }
    out.left = std::min(out.left, r.left);
    out.top = std::min(out.top, r.top);
    out.right = std::max(out.right, r.right);
    out.bottom = std::max(out.bottom, r.bottom);
}

// The output of one operation: empty at the input's top-left corner, each element laid
// out in the input rectangle from the output's right end (plus a gap).
class Row {
public:
    // The output starts with no size, so the first element replaces it through Unite. The gap also
    // precedes that element: with a left edge of 10 and a gap of 1 it starts at 11, and if it is
    // 20 wide the next one starts at 32.
    Row(const RECT& in, int gap) : m_in(in), m_gap(gap), m_out{in.left, in.top, in.left, in.top} {}

    // The rectangle the next element is laid out in.
    RECT Next() const {
        RECT r = m_in;
        r.left = m_out.right + m_gap;
        return r;
    }
    void Add(const RECT& covered) {
        // Worked out before uniting, because Unite ignores an empty rectangle and would lose the
        // position that element reached.
        const LONG right = std::max(m_out.right, covered.right);
        Unite(m_out, covered);
        // An empty element still moves the pen on by the gap.
        m_out.right = std::max(m_out.right, right);
    }
    const RECT& Out() const { return m_out; }

private:
    RECT m_in;
    int m_gap;
    RECT m_out;
};

CxxTString WithInverseForm(CDC* dc, CxxTString text) {
    const std::size_t at = text.find(kInversePower);
    if (at == CxxTString::npos)
        return text;
    const char16_t* chosen = kInverseForms[2];
    for (const char16_t* form : kInverseForms)
        if (!FormulaStyle::glyphTest || FormulaStyle::glyphTest(dc, form)) {
            chosen = form;
            break;
        }
    for (std::size_t p = at; p != CxxTString::npos; p = text.find(kInversePower, p)) {
        text.replace(p, 2, chosen);
        // Stepping past the inserted form is what ends the loop: when the chosen form is the
        // original one, searching from the same place would find it again forever.
        p += std::char_traits<char16_t>::length(chosen);
    }
    return text;
}

} // namespace

// The resource text wins over the built-in table; an id found in neither gives an empty string.
CxxTString FormulaKeyword(UINT id) {
    CxxTString text;
    if (text.LoadResourceText(id))
        return text;
    for (const KeywordText& k : kFormulaKeywords)
        if (k.id == id)
            return k.text;
    return {};
}

void FormulaStyle::Clear() {
    // This resets keywordMode as well, so it has to be set again before SetFromRule or
    // SetFromAction if words are wanted.
    keywordMode = trigger = prefixWording = becomesWording = suffixWording = 0;
}

namespace {

void SetWording(FormulaStyle& s, bool trigger, const FormulaEvaluator* condition) {
    s.trigger = trigger ? 1 : 0;
    // Without a trigger or a condition these defaults stand. The prefix value of 1 shows nothing
    // on its own, since ConditionLine also requires the trigger flag.
    s.prefixWording = 1;
    s.becomesWording = 0;
    s.suffixWording = 0;
    if (!trigger || !condition)
        return;
    if (s.keywordMode) {
        // In keyword mode the condition decides where the change is worded: before it, inside its
        // comparisons or after it.
        condition->GetFlags(s.prefixWording, s.becomesWording, s.suffixWording);
    } else {
        s.prefixWording = 0;
        s.becomesWording = 0;
        // With symbols there is no "becomes" form of an operator, so the wording goes at the end,
        // as in "If a > b becomes true".
        s.suffixWording = 1;
    }
}

} // namespace

void FormulaStyle::SetFromRule(const FormulaRule& rule) {
    SetWording(*this, rule.trigger, rule.condition);
}

void FormulaStyle::SetFromAction(const FormulaAction& action) {
    SetWording(*this, action.trigger, action.condition);
}

void FormulaStyle::DrawTokenText(CDC* dc, RECT& rect, bool draw, const CxxTString& text) const {
    if (!dc)
        return;
    if (draw) {
        // Drawing works on a copy so that the corner used for measuring below stays as the caller
        // gave it.
        RECT r = rect;
        dc->DrawText(text, &r, DT_SINGLELINE);
    }
    // Starts with no size at the top-left corner; DT_CALCRECT grows it to the text's extent, which
    // becomes the element's covered area.
    RECT measured{rect.left, rect.top, rect.left, rect.top};
    dc->DrawText(text, &measured, DT_SINGLELINE | DT_CALCRECT);
    rect = measured;
}

void FormulaStyle::DrawChangeSign(CDC* dc, RECT& rect, bool draw) const {
    if (!dc)
        return;
    TEXTMETRICW tm{};
    dc->GetTextMetrics(&tm);
    LOGFONTW lf{};
    // Starting from the current font's description gives the symbol the same height and weight as
    // the text around it.
    if (CFont* current = CaaCurrentFont(*dc))
        current->GetLogFont(&lf);
    const char16_t symbolFace[] = u"Symbol";
    // The range includes the terminating null, so nothing of a longer previous face name remains.
    std::copy(std::begin(symbolFace), std::end(symbolFace), lf.lfFaceName);
    CFont symbol;
    if (symbol.CreateFontIndirect(&lf)) {
        CFont* previous = dc->SelectObject(&symbol);
        // Only the real face has the Greek delta at "D"; a substitute would show a Latin D.
        if (CxxTString(GetResolvedTextFace(*dc)).CompareNoCase(symbolFace) == 0) {
            TEXTMETRICW symbolTm{};
            dc->GetTextMetrics(&symbolTm);
            RECT r = rect;
            // With a text ascent of 13 and a symbol ascent of 15 the top moves up by 2, so the
            // covered area can begin above the rectangle passed in.
            r.top += tm.tmAscent - symbolTm.tmAscent; // baselines agree
            DrawTokenText(dc, r, draw, u"D");
            // Deselected before returning, because the local font is destroyed on the way out.
            dc->SelectObject(previous);
            rect = r;
            return;
        }
        dc->SelectObject(previous);
    }
    // Without the real face a triangle is drawn in the space of a "D" in the text font, and this
    // extent is reported whether or not anything is drawn.
    const CSize d = dc->GetTextExtent(u"D");
    const RECT out{rect.left, rect.top, rect.left + d.cx, rect.top + d.cy};
    if (draw) {
        // Saving and restoring the DC confines the clip to this triangle; left in place, it would
        // cut off the elements drawn after it.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&rect);
        const int baseY = out.top + tm.tmAscent - 1;
        // Polyline does not close a figure, so the apex is repeated. For a "D" 11 wide at left 0
        // the apex is at x 4 and the base runs from 9 back to 0, one pixel above the baseline.
        const POINT triangle[] = {
            {out.left + (d.cx - 2) / 2, out.top + tm.tmInternalLeading},
            {out.right - 2, baseY},
            {out.left, baseY},
            {out.left + (d.cx - 2) / 2, out.top + tm.tmInternalLeading},
        };
        dc->Polyline(triangle, 4);
        dc->RestoreDC(saved);
    }
    rect = out;
}

void FormulaStyle::DrawToken(CDC* dc, RECT& rect, bool draw, const FormulaEvaluator& eval,
                             const CxxEvalToken& token, const CDocument* doc) const {
    const std::int32_t kind = token.kind;
    if (keywordMode && kind >= kEvalGreater && kind <= kEvalNotEqual) {
        // The kind's distance from the first comparison picks the row, so the table must keep the
        // order of the token kinds. The third kind, for instance, takes row 2: "is greater than or
        // equal to", or "becomes greater than or equal to" under a trigger with that wording.
        const UINT id = kComparisonWords[kind - kEvalGreater][trigger && becomesWording ? 1 : 0];
        DrawTokenText(dc, rect, draw, u" " + FormulaKeyword(id) + u" ");
        return;
    }
    if (keywordMode && (kind == kEvalAnd || kind == kEvalOr)) {
        // The added spaces keep the word apart from its operands, as tokens are laid out without a
        // gap.
        DrawTokenText(dc, rect, draw, u" " + FormulaKeyword(kind == kEvalAnd ? 10977 : 10978) + u" ");
        return;
    }
    if (kind == kReferenceToChange) {
        Row row(rect, 0);
        RECT sign = row.Next();
        DrawChangeSign(dc, sign, draw);
        row.Add(sign);
        RECT name = row.Next();
        DrawTokenText(dc, name, draw, eval.GetNameText(token, doc));
        row.Add(name);
        rect = row.Out();
        return;
    }
    if (kind >= kEvalAsin && kind <= kEvalAtan)
        DrawTokenText(dc, rect, draw, WithInverseForm(dc, token.text));
    else
        DrawTokenText(dc, rect, draw, token.text);
}

void FormulaStyle::DrawFormulaText(CDC* dc, RECT& rect, bool draw, const CxxTString& name,
                                   const FormulaEvaluator* eval, const CDocument* doc) const {
    Row row(rect, 0);
    // The change sign comes before the name, so it reads as part of the left-hand side of the
    // "name = " text.
    if (eval && eval->IsChangeFormula()) {
        RECT r = row.Next();
        DrawChangeSign(dc, r, draw);
        row.Add(r);
    }
    if (!name.empty()) {
        RECT r = row.Next();
        DrawTokenText(dc, r, draw, name + u" = ");
        row.Add(r);
    }
    // Without an evaluator only the name part is laid out; with neither, the result is an empty
    // rectangle at the top-left corner.
    if (eval)
        for (const CxxEvalToken& token : eval->GetTokens()) {
            RECT r = row.Next();
            DrawToken(dc, r, draw, *eval, token, doc);
            row.Add(r);
        }
    rect = row.Out();
}

namespace {

// Line 1 of rules and actions: "If", the condition and the trigger wording.
RECT ConditionLine(const FormulaStyle& s, CDC* dc, const RECT& in, bool draw,
                   const FormulaEvaluator* condition, const CDocument* doc) {
    // A gap of 1 separates the pieces here, on top of the spaces in the texts. A missing condition
    // covers nothing but still moves the next piece on by that gap.
    Row row(in, 1);
    auto text = [&](const CxxTString& t) {
        RECT r = row.Next();
        s.DrawTokenText(dc, r, draw, t);
        row.Add(r);
    };
    text(FormulaKeyword(kIf) + u" ");
    if (s.trigger && s.prefixWording)
        text(FormulaKeyword(kItBecomesTrueThat) + u" ");
    RECT r = row.Next();
    s.DrawFormulaText(dc, r, draw, CxxTString(), condition, doc);
    row.Add(r);
    if (s.trigger && s.suffixWording)
        text(u" " + FormulaKeyword(kBecomesTrue));
    return row.Out();
}

} // namespace

void FormulaStyle::DrawRuleText(CDC* dc, RECT& rect, bool draw, const FormulaRule& rule,
                                const CDocument* doc) const {
    if (!dc)
        return;
    RECT out = ConditionLine(*this, dc, rect, draw, rule.condition, doc);
    RECT in2 = rect;
    // The second line starts one pixel under what the first one covered: a line ending at 16 puts
    // it at 17. The left edge is again that of the input rectangle.
    in2.top = out.bottom + 1;
    Row row(in2, 1);
    RECT make = row.Next();
    // The rule's action is laid out as a formula after this word, so its operators follow
    // keywordMode and the trigger flags too.
    DrawTokenText(dc, make, draw, FormulaKeyword(kMake) + u" ");
    row.Add(make);
    RECT action = row.Next();
    DrawFormulaText(dc, action, draw, rule.actionName, rule.action, doc);
    row.Add(action);
    Unite(out, row.Out());
    rect = out;
}

void FormulaStyle::DrawActionText(CDC* dc, RECT& rect, bool draw, const FormulaAction& action,
                                  const CDocument* doc) const {
    if (!dc)
        return;
    RECT out = ConditionLine(*this, dc, rect, draw, action.condition, doc);
    RECT in2 = rect;
    in2.top = out.bottom + 1;
    Row row(in2, 1);
    RECT description = row.Next();
    // Unlike a rule, an action shows its description as plain text, with no leading keyword and no
    // token handling.
    DrawTokenText(dc, description, draw, action.description);
    row.Add(description);
    Unite(out, row.Out());
    rect = out;
}

void FormulaStyle::DrawObjectFormula(CDC* dc, RECT& rect, bool draw, const FormulaObject& object,
                                     const CDocument* doc) const {
    // No trigger phrase is added here, but DrawToken still reads the flags, so those left by an
    // earlier rule can give "becomes" comparisons unless they are reset first.
    DrawFormulaText(dc, rect, draw, object.name, object.eval, doc);
}
