/*
 * Connects the analysis classes to the engine at start-up: one function calls the Creator of each
 * persistent class, the other supplies the functions with which a document makes its analysis
 * parts.
 */
#include "engine/analysis/CjeAnalysis.h"

#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/analysis/CjeChartScale.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeGraphParam.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"

void RegisterEngineAnalysisClasses() {
    CjeGraphParam::Creator();
    CjeGraph::Creator();
    CjeChartScale::Creator();
    CjeChartScaleX::Creator();
    CjeChartParam::Creator();
    CjeChart::Creator();
    CjeCursorPosition::Creator();
    CjeCursor::Creator();
    CjeMonitor::Creator();
}

void InstallAnalysisParts(CjeDocPartCreators& creators) {
    // Each call makes a fresh object and passes its ownership to the caller, so documents do not
    // share parts.
    creators.graph = [] { return std::make_unique<CjeGraph>(); };
    creators.chart = [] { return std::make_unique<CjeChart>(); };
    creators.monitor = [] { return std::make_unique<CjeMonitor>(); };
    creators.cursor = [] { return std::make_unique<CjeCursor>(); };
}
