// A document whose channels are doubles with a name and a symbol, constants that hold a
// value, real model variables and real formula objects.
#pragma once

#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "tests/engine/analysis/AnalysisDocFixture.h"
#include "tests/engine/language/LanguageServices.h"

#include <string>
#include <vector>

// Its accessors hand back plain public members, so a test gives a constant its name, symbol and
// value by assigning them. GetName and GetSymbol return references to those members, so what they
// returned follows a later assignment.
class TestConstant : public CjeSOB {
public:
    const CxxTString& GetName() override { return name; }
    const CxxTString& GetSymbol() override { return symbol; }
    double GetConstantValue() override { return value; }
    CxxTString name, symbol;
    double value = 0.0;
};

// Copies one char per UTF-16 unit without encoding, so only ASCII comes out intact: u"A" gives
// "A", but a degree sign (0x00B0) becomes one lone byte, which is not valid UTF-8.
inline std::string Utf8Of(const CxxTString& text) {
    return std::string(text.begin(), text.end());
}

inline std::vector<int> KindsOf(const CjeEval& eval) {
    std::vector<int> kinds;
    for (const CxxEvalToken& t : eval.GetTokens())
        kinds.push_back(t.kind);
    return kinds;
}

inline std::string JoinedText(const CjeEval& eval) {
    CxxTString text;
    eval.JoinTokenTexts(text);
    return Utf8Of(text);
}

class FormulaFixture : public AnalysisDocFixture {
protected:
    FormulaFixture() {
        UseLanguage(seams.services);
        CjeEval::LoadKeywords();
        // The kinds registered here decide the real type behind CreateSOB. Constant() and
        // Variable() cast its result with an unchecked static_cast, so registering another class
        // for either kind would make those casts undefined behaviour.
        CjeRegisterSOBKind(CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); });
        CjeRegisterSOBKind(CjeSOBKind::Constant, [] { return std::make_unique<TestConstant>(); });
        InstallFormulaObjects();
        a = Named(u"alpha", u"A");
        b = Named(u"beta", u"B");
        t = Named(u"time", u"T");
    }
    TestChannel* Named(const char16_t* name, const char16_t* symbol) {
        TestChannel* c = Channel(CjeSOBKind::AnalogChannel, name);
        c->SetSymbol(symbol);
        return c;
    }
    TestConstant* Constant(const char16_t* name, const char16_t* symbol, double value) {
        auto* k = static_cast<TestConstant*>(doc.GetSys()->CreateSOB(CjeSOBKind::Constant));
        k->name = name;
        k->symbol = symbol;
        k->value = value;
        return k;
    }
    CjeChannelVariable* Variable(const char16_t* name, const char16_t* symbol) {
        auto* v = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
        v->SetName(name);
        v->SetSymbol(symbol);
        return v;
    }
    // A formula object bound to the output and parsed from the text.
    CjeFormula* FormulaFor(CjeChannelVariable* output, const char16_t* text) {
        auto* f = static_cast<CjeFormula*>(doc.GetSys()->CreateSOB(CjeSOBKind::Formula));
        // The link is made from both ends: the formula learns its output, and the output takes the
        // formula as its definition. A null output is allowed and leaves a formula that defines no
        // variable.
        f->SetOutput(output);
        if (output)
            output->AttachDefinition(f);
        f->GetEvaluator()->SetText(text);
        // A text that does not parse is reported as a failure with the text shown, but the formula
        // is still returned and the test goes on.
        EXPECT_TRUE(f->GetEvaluator()->ParseText()) << Utf8Of(CxxTString(text));
        return f;
    }
    // Unlike FormulaFor, this ignores what ParseText returns, so a test can look at the evaluator
    // of a text that is meant to fail. The document and the names mode are set before the text is
    // parsed.
    CjeEval Parsed(const char16_t* text, bool names = false) {
        CjeEval eval;
        eval.SetDoc(&doc);
        eval.m_namesMode = names;
        eval.SetText(text);
        eval.ParseText();
        return eval;
    }

    TestChannel* a = nullptr;
    TestChannel* b = nullptr;
    TestChannel* t = nullptr;
};
