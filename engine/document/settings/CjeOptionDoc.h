// The options that documents of the first versions kept in a part of their own; read only
// from such documents, whose fonts are no longer used.
#pragma once

#include "engine/document/settings/CjeOptionFonts.h"

#include <cstdint>

class CxxArchive;
class CxxDynamic;

class CjeOptionDoc {
public:
    CjeOptionDoc();
    virtual ~CjeOptionDoc();

    // Class header, the fonts, then the value.
    virtual void Serialize(CxxArchive& ar);
    // The legacy trailer: the class header, then the fonts' trailer.
    void LoadTrailer(CxxArchive& ar);

    static CxxDynamic& Creator();

    // Read by the framework and the main window.
    std::int32_t m_value = 2;
    CjeOptionFonts m_fonts;
};
