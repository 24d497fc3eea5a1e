// Named stand-ins for model objects, a model variable with rule phrases, a namer, and a
// shorthand for writing a sentence as a list of (kind, object, text) triples.
#pragma once

#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "engine/language/CjeDesc.h"
#include "engine/language/CjeDescText.h"
#include "engine/document/parts/CjeDoc.h"
#include "tests/engine/language/LanguageServices.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class NamedObject : public CjeSOB {
public:
    NamedObject(const char16_t* name, const char16_t* symbol) : m_name(name), m_symbol(symbol) {}
    const CxxTString& GetName() override { return m_name; }
    const CxxTString& GetSymbol() override { return m_symbol; }
    CxxTString m_name;
    CxxTString m_symbol;
};

// Writes every object as its name in brackets, so that a text shows the namer was asked.
class BracketNamer : public CjeSOBNamer {
public:
    bool GetPlaceholderMode() const override { return false; }
    void SetPlaceholderMode(bool) override {}
    CxxTString GetName(CjeSOB* object) override { return object->GetName(); }
    CxxTString GetUnits(CjeSOB*) override { return {}; }
    CxxTString GetSymbol(CjeSOB* object) override { return object->GetSymbol(); }
    CxxTString GetLabel(CjeSOB* object) override { return u"[" + object->GetName() + u"]"; }
    CjeChannel* FindChannel(const CxxTString&, int) override { return nullptr; }
    CjeSOB* FindConstant(const CxxTString&, int) override { return nullptr; }
};

struct Tok {
    int kind;
    CjeSOB* object = nullptr;
    const char16_t* text = u"";
};

inline CjeDesc Sentence(std::initializer_list<Tok> tokens, int cursor = -1) {
    CjeDesc desc;
    for (const Tok& t : tokens)
        desc.push_back(CjeDescToken(t.kind, t.object, t.text));
    desc.m_cursor = cursor < 0 ? desc.Count() : cursor;
    return desc;
}

inline std::vector<int> Kinds(const CjeDesc& desc) {
    std::vector<int> kinds;
    for (const CjeDescToken& t : desc)
        kinds.push_back(t.m_kind);
    return kinds;
}

inline std::vector<int> Joiners(const CjeDesc& desc) {
    std::vector<int> joiners;
    for (const CjeDescToken& t : desc)
        joiners.push_back(t.m_joiner);
    return joiners;
}

inline std::vector<CjeSOB*> Objects(const CjeDesc& desc) {
    std::vector<CjeSOB*> objects;
    for (const CjeDescToken& t : desc)
        objects.push_back(t.m_object);
    return objects;
}

// The texts here are plain ASCII, which reads better in a failure than UTF-16.
inline std::string Utf8(const CxxTString& text) {
    return std::string(text.begin(), text.end());
}

inline CxxTString Text(const CjeDesc& desc, bool actionForm = false, CjeSOBNamer* namer = nullptr) {
    CxxTString text;
    desc.GetText(text, 0, -1, true, namer, actionForm);
    return text;
}

// The objects most sentences are written about; A is also a model variable whose rule
// phrases read "the tank is full" (A > 30) and "fill the tank" (A set to 100).
class SentenceTest : public testing::Test {
protected:
    SentenceTest() {
        // Both variables take their (empty) tables of rule phrases from a document they
        // joined once.
        UseLanguage(seams.services);
        for (CjeChannelVariable* variable : {&a, &plain}) {
            variable->SetDoc(&doc);
            variable->SetDoc(nullptr);
        }
        a.SetName(u"A");
        a.SetSymbol(u"a");
        auto* texts = DescTextsOf(&a);
        texts->SetEntry(32, 30, u"30", u"the tank is full");
        texts->SetEntry(31, 100, u"100", u"fill the tank");
        plain.SetName(u"P");
    }
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelVariable a;
    // A variable without rule phrases.
    CjeChannelVariable plain;
    NamedObject b{u"B", u"b"}, c{u"C", u"c"}, d{u"D", u"d"};
};
