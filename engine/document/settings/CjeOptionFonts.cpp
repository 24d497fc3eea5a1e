/*
 * Moves a document's window fonts through an archive in the order its version used, choosing a
 * list of font indexes by class version and document generation and exchanging the fonts along it.
 */
#include "engine/document/settings/CjeOptionFonts.h"

#include "core/CxxArchive.h"
#include "engine/document/parts/CjeVersionClass.h"

#include <span>

namespace {
using F = CjeProfileFonts;
constexpr int kAllFonts[] = {F::kDigits, F::kGraph,        F::kTable, F::kModel,
                             F::kChart,  F::kChartHeading, F::kNotes, F::kScript};
constexpr int kVersion2Fonts[] = {F::kDigits, F::kGraph, F::kTable,       F::kModel,
                                  F::kChart,  F::kNotes, F::kChartHeading};
constexpr int kVersion1Fonts[] = {F::kDigits, F::kGraph, F::kTable, F::kModel, F::kChart, F::kNotes};
} // namespace

CjeOptionFonts::CjeOptionFonts() = default;

CjeOptionFonts::~CjeOptionFonts() = default;

CxxDynamic& CjeOptionFonts::Creator() {
    return CxxDynamicCreator<CjeOptionFonts>::Instance("CjeOptionFonts");
}

void CjeOptionFonts::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    std::span<const int> order = kAllFonts;
    // A version 2 document has the notes font sixth and the chart heading seventh. Read in the
    // full list's order, the two would change places and an eighth font would be expected. Fonts
    // outside the chosen list keep what they held.
    if (version < 3 && GetVersionClass() != kOlderVersionClass)
        order = version == 2 ? std::span<const int>(kVersion2Fonts) : std::span<const int>(kVersion1Fonts);
    for (int font : order)
        ar.Exchange(m_fonts[font]);
}

void CjeOptionFonts::LoadTrailer(CxxArchive& ar) {
    if (ar.SerializeClass(Creator()) <= 1)
        ar.Exchange(m_fonts[kChartHeading]);
}
