#include "engine/analysis/CjeAnalysis.h"

#include "engine/analysis/CjeGraphParam.h"
#include "engine/document/CjeDocParts.h"

void RegisterEngineAnalysisClasses() {
    CjeGraphParam::Creator();
}

void InstallAnalysisParts(CjeDocPartCreators&) {}
