#include "engine/analysis/CjeAnalysis.h"

#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeGraphParam.h"
#include "engine/document/CjeDocParts.h"

void RegisterEngineAnalysisClasses() {
    CjeGraphParam::Creator();
    CjeGraph::Creator();
}

void InstallAnalysisParts(CjeDocPartCreators& creators) {
    creators.graph = [] { return std::make_unique<CjeGraph>(); };
}
