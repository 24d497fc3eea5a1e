// The document's interface part: the interface choice and inputs of the interface the
// document was recorded with. It is a snapshot taken from the face each time the document
// is stored or loaded.
#pragma once

#include "engine/document/parts/CjeDocRoot.h"
#include "engine/driver/CjeFaceSpec.h"
#include "engine/driver/CjeInput.h"

class CxxArchive;
class CxxDynamic;
class CjeFace;

class CjeDocFace {
public:
    CjeDocFace() = default;
    CjeDocFace(const CjeDocFace&) = delete;
    CjeDocFace& operator=(const CjeDocFace&) = delete;
    virtual ~CjeDocFace();

    // Class version; the face's state is copied in first, loading too, so that what the
    // archive does not hold comes from the face.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // spec and inputs := the live face's (nothing changes without one).
    void CopyFromFace();

    CjeFaceSpec m_spec;
    CjeInputs m_inputs;
    // The face the document's services hand out, which the part in a document sets before
    // each store or load; null copies nothing.
    const CjeFace* m_live = nullptr;
};

// The interface part in the engine document's place for it: the document's part creators
// make one of these, and the document stores the part in the interface part's own form
// (no document reference), receiving no hints. Documents written while the program made no
// interface part hold the stand-in's record in its place, a reference to their document:
// such a record reads as a part taken from the face of the moment.
class CjeDocFacePart : public CjeDocRoot {
public:
    void Serialize(CxxArchive& ar) override;

    CjeDocFace m_face;
};
