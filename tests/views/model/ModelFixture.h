// A real engine document with the Model window's layout part and the engine's own model
// objects, an owner that records the hints and the boxes handed to the Model view, and a
// drawing surface with the view's font.
#pragma once

#include "core/CxxArchive.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/language/CjeLanguage.h"
#include "tests/common/DocDouble.h"
#include "tests/core/VectorArchive.h"
#include "tests/views/common/ViewsTestSupport.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelVOB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Gives Model view tests a real document whose outgoing traffic they can inspect. A document is
// built from its seams, its owner from the document, and only then is the owner attached. Hints
// sent to all views go back through the document before they are logged, while hints for the views
// alone are just logged; boxes meant for the Model view collect in a list. Storing and loading
// take the owner off while the archive runs and attach it again afterwards. The rectangle and
// surface helpers support checks on layout and drawing.
class ModelOwner : public CjeDocOwner {
public:
    explicit ModelOwner(CjeDoc& doc) : m_doc(doc) {}
    void UpdateAllViews(const CjeHintNote& note) override {
        // If dispatching raises another hint through this owner, that one is logged before the
        // hint that caused it.
        m_doc.DispatchHint(note);
        UpdateViews(note);
    }
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    bool PassToModelView(CjeVisualObject* visual) override {
        passed.push_back(visual);
        return true;
    }
    int Count(CjeHint hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }

    std::vector<CjeHint> hints;
    std::vector<CjeVisualObject*> passed;

private:
    CjeDoc& m_doc;
};

inline CjeDocPartCreators ModelCreators() {
    // The initialiser runs on the first call only, so many documents in one test program still
    // register the classes once.
    static const bool registered = [] {
        RegisterEngineDocumentClasses();
        RegisterEngineLanguageClasses();
        CvRegisterModelClasses();
        return true;
    }();
    (void)registered;
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    creators.modelData = [] { return std::make_unique<CvModelDataSymbol>(); };
    return creators;
}

// One document of the program's layout part.
struct ModelDoc {
    explicit ModelDoc(CjeDocPartCreators creators = ModelCreators()) : seams(std::move(creators)) {
        doc.SetOwner(&owner);
    }
    // Members are destroyed in reverse order, the owner before the document, so the document has
    // to let go of the owner here.
    ~ModelDoc() { doc.SetOwner(nullptr); }

    // The cast is unchecked: creators passed to the constructor must also make a CvModelDataSymbol
    // as model data.
    CvModelDataSymbol& Data() { return static_cast<CvModelDataSymbol&>(doc.GetModelData()); }
    CjeSOB* Make(CjeSOBKind kind) { return doc.GetSys()->CreateSOB(kind); }
    static CvModelVOB* Box(CjeSOB* object) {
        // Null comes back for a null object, for one without a visual and for a visual of another
        // class.
        return object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr;
    }
    // Stored and read without the owner, which is no stored class here.
    std::vector<unsigned char> Store() {
        VectorArchive out(true);
        doc.SetOwner(nullptr);
        doc.Serialize(out);
        doc.SetOwner(&owner);
        return out.bytes;
    }
    void Load(const std::vector<unsigned char>& bytes) {
        VectorArchive in(bytes);
        CjeDoc::ReadingScope scope(&doc);
        doc.SetOwner(nullptr);
        doc.Serialize(in);
        doc.SetOwner(&owner);
    }

    // The order of these three members matters, as each is built from the one before it.
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    ModelOwner owner{doc};
};

inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline ::testing::AssertionResult RectIs(const RECT& r, LONG l, LONG t, LONG rr, LONG b) {
    if (SameRect(r, RECT{l, t, rr, b}))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect is " << r.left << "," << r.top << "," << r.right << ","
                                         << r.bottom << " not " << l << "," << t << "," << rr << "," << b;
}

// A surface with the font the Model view draws in.
struct ModelSurface : Surface {
    ModelSurface(int w, int h, COLORREF ground = RGB(255, 255, 255)) : Surface(w, h, ground) {
        MakeFont(font, 13);
        previous = dc.SelectObject(&font);
    }
    ~ModelSurface() {
        // The font member is destroyed right after this body, so the drawing context must have its
        // old font back by then.
        if (previous)
            dc.SelectObject(previous);
    }
    CFont font;
    CFont* previous = nullptr;
};
