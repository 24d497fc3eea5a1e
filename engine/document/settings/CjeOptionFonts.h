// The document's own copy of the eight window fonts, stored with every document. Older
// documents stored fewer fonts, in another order: see Serialize.
#pragma once

#include "engine/document/settings/CjeProfileFonts.h"

class CxxArchive;
class CxxDynamic;

class CjeOptionFonts : public CjeProfileFonts {
public:
    CjeOptionFonts();
    ~CjeOptionFonts() override;

    // Class header, then the fonts. Version 3 (and any version of the older document
    // generation) holds all eight in their list order; version 2 seven, the chart heading
    // last; version 1 six, without the chart heading and the script font.
    virtual void Serialize(CxxArchive& ar);
    // The legacy trailer of old documents: the class header, then the chart heading font,
    // which version 1 kept there.
    void LoadTrailer(CxxArchive& ar);

    static CxxDynamic& Creator();
};
