#include "engine/analysis/CjeAnalysis.h"

#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeChartScale.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeGraphParam.h"
#include "engine/document/CjeDocParts.h"

void RegisterEngineAnalysisClasses() {
    CjeGraphParam::Creator();
    CjeGraph::Creator();
    CjeChartScale::Creator();
    CjeChartScaleX::Creator();
    CjeChartParam::Creator();
    CjeChart::Creator();
}

void InstallAnalysisParts(CjeDocPartCreators& creators) {
    creators.graph = [] { return std::make_unique<CjeGraph>(); };
    creators.chart = [] { return std::make_unique<CjeChart>(); };
}
