// A document with the real graph and chart parts, channel doubles made through the
// factory, and an owner that records the hints the views get.
#pragma once

#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSys.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

class RecordingOwner : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote&) override {}
    // Only this call is recorded; a note that arrives through UpdateAllViews leaves no trace, so
    // Sent answers for UpdateViews alone.
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    std::vector<CjeHint> hints;
};

inline CjeDocPartCreators AnalysisCreators() {
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    InstallAnalysisParts(creators);
    return creators;
}

class AnalysisDocFixture : public testing::Test {
protected:
    explicit AnalysisDocFixture(CjeDocPartCreators creators = AnalysisCreators())
        : seams{std::move(creators)} {
        doc.SetOwner(&owner);
    }
    TestChannel* Channel(CjeSOBKind kind, const char16_t* name) {
        // The cast is unchecked: it holds only while the factory doubles hand out a TestChannel
        // for the kind asked for.
        auto* c = static_cast<TestChannel*>(doc.GetSys()->CreateSOB(kind));
        c->SetName(name);
        return c;
    }
    // Call this after the setup steps, so that Sent and the modified flag speak only for what the
    // test does next.
    void Forget() {
        owner.hints.clear();
        doc.m_modified = false;
    }
    bool Sent(CjeHint hint) const { return std::count(owner.hints.begin(), owner.hints.end(), hint) > 0; }

    // The order matters: doc is built from seams and points at owner, so it stands last and is
    // destroyed before them.
    FactoryDoubles factory;
    RecordingOwner owner;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
};
