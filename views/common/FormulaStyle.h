// The formula painter: lays out and draws, on one or two lines, a formula, a rule or an
// action of the model language from its evaluator's tokens, into any DC, and reports the
// rectangle it covered. Callers measure first (draw false), place the text (centred,
// right-aligned) and then draw it, so measuring and drawing take the same path.
//
// The painter reads only a little of the engine's objects: an evaluator's tokens, its
// change flag and wording bytes and the names of its references, and the parts of a rule
// or an action. Those come through FormulaEvaluator and the plain records below, which the
// engine fills from its own evaluators, rules and actions.
#pragma once

#include "core/CxxEvalToken.h"
#include "core/CxxTString.h"
#include "platform/gdi/CDC.h"

class CDocument;

// What the painter reads of a formula evaluator.
class FormulaEvaluator {
public:
    virtual ~FormulaEvaluator() = default;
    virtual const CxxEvalTokenV& GetTokens() const = 0;
    // The formula gives the change added to the previous value.
    virtual bool IsChangeFormula() const = 0;
    // The three wording bytes of a trigger condition: prefix, becomes, suffix.
    virtual void GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const = 0;
    // The name of what a reference token refers to in the document (kinds 1000 to 1003
    // the referenced object, 1004 the second object); empty for other tokens.
    virtual CxxTString GetNameText(const CxxEvalToken& token, const CDocument* doc) const = 0;
};

// A rule as the painter reads it: "If condition" over "make target = action".
struct FormulaRule {
    bool trigger = false;
    const FormulaEvaluator* condition = nullptr;
    const FormulaEvaluator* action = nullptr;
    CxxTString actionName; // the name text of the action's target
};

// An action: "If condition" over its description.
struct FormulaAction {
    bool trigger = false;
    const FormulaEvaluator* condition = nullptr;
    CxxTString description;
};

// A model object with a formula: its name as the document shows it and its evaluator.
struct FormulaObject {
    CxxTString name;
    const FormulaEvaluator* eval = nullptr;
};

// Whether the DC's font can show every character of a text.
using FormulaGlyphTestFn = bool (*)(CDC* dc, const CxxTString& text);

// The keyword texts of the formula language, from the string table (or the built-in
// English words when the table lacks them).
CxxTString FormulaKeyword(UINT id);

struct FormulaStyle {
    BYTE keywordMode = 0;
    BYTE trigger = 0;
    BYTE prefixWording = 0;
    BYTE becomesWording = 0;
    BYTE suffixWording = 0;

    // The font test used for inverse powers; FontHasGlyphs unless a test replaces it.
    static FormulaGlyphTestFn glyphTest;

    void Clear();
    void SetFromRule(const FormulaRule& rule);
    void SetFromAction(const FormulaAction& action);

    // Every operation lays out from the top-left corner of `rect` and leaves in it the
    // area covered; draw false only measures.
    void DrawTokenText(CDC* dc, RECT& rect, bool draw, const CxxTString& text) const;
    void DrawToken(CDC* dc, RECT& rect, bool draw, const FormulaEvaluator& eval, const CxxEvalToken& token,
                   const CDocument* doc) const;
    void DrawChangeSign(CDC* dc, RECT& rect, bool draw) const;
    void DrawFormulaText(CDC* dc, RECT& rect, bool draw, const CxxTString& name, const FormulaEvaluator* eval,
                         const CDocument* doc) const;
    void DrawRuleText(CDC* dc, RECT& rect, bool draw, const FormulaRule& rule, const CDocument* doc) const;
    void DrawActionText(CDC* dc, RECT& rect, bool draw, const FormulaAction& action,
                        const CDocument* doc) const;
    void DrawObjectFormula(CDC* dc, RECT& rect, bool draw, const FormulaObject& object,
                           const CDocument* doc) const;
};
