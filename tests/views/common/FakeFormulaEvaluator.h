// The engine's evaluator as the formula painter sees it: tokens, the change flag, the
// wording bytes and a name for every reference (tokens 1000 to 1004).
#pragma once

#include "views/common/FormulaStyle.h"

#include <cstdint>

class FakeEval : public FormulaEvaluator {
public:
    FakeEval& Add(std::int32_t kind, const CxxTString& text) {
        CxxEvalToken t;
        t.kind = kind;
        t.text = text;
        tokens.push_back(t);
        return *this;
    }
    const CxxEvalTokenV& GetTokens() const override { return tokens; }
    bool IsChangeFormula() const override { return change; }
    void GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const override {
        prefix = flags[0];
        becomes = flags[1];
        suffix = flags[2];
    }
    // Every reference is called `name`; with no name, by its token's own text.
    CxxTString GetNameText(const CxxEvalToken& token, const CDocument*) const override {
        if (token.kind < 1000 || token.kind > 1004)
            return CxxTString();
        return name.empty() ? token.text : name;
    }

    CxxEvalTokenV tokens;
    bool change = false;
    BYTE flags[3]{};
    CxxTString name = u"Speed";
};
