// The document's options part, stored with every document. The current version stores only
// the part's own header and document; documents of version 1 carried an options record
// whose value is still taken (its fonts are not).
#pragma once

#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/settings/CjeOptionDoc.h"

class CjeOption : public CjeDocRoot {
public:
    CjeOption();
    ~CjeOption() override;

    void Serialize(CxxArchive& ar) override;
    // The legacy trailer of old documents (loading only): the part's class header and, for
    // version 1, an options record that is read past and dropped.
    void LoadTrailer(CxxArchive& ar, int kind) override;

    static CxxDynamic& Creator();

    CjeOptionDoc m_optionDoc;
};

// Puts the options classes into the class registry; the engine's registration calls it.
void RegisterEngineOptionClasses();
