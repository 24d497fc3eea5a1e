#include "app/CVexloraDocParts.h"

#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeTable.h"

#include <memory>

void AddProgramDocumentParts(CjeDocPartCreators& creators) {
    InstallAnalysisParts(creators);
    InstallAcquisitionParts(creators);
    // A file written with the stand-in in this slot opens with a new, empty table part.
    creators.table = [] { return std::make_unique<CjeTable>(); };
}
