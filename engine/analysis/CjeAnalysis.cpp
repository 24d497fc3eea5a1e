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

namespace {

CjeMonitor* MonitorOf(CjeDoc* doc) {
    return doc ? dynamic_cast<CjeMonitor*>(&doc->GetMonitor()) : nullptr;
}

// The channels' labels and units follow the monitor's tool.
CxxTString MonitorSlotText(CjeDoc* doc, int slot) {
    CxxTString prefix;
    CxxTString label;
    if (CjeMonitor* monitor = MonitorOf(doc))
        monitor->FormatSlotTexts(prefix, label);
    return slot == 1 ? prefix : label;
}

CxxTString MonitorUnits(CjeChannel* channel) {
    CxxTString text;
    if (CjeMonitor* monitor = MonitorOf(channel ? channel->GetDoc() : nullptr))
        monitor->GetChannelUnits(text, channel);
    else if (channel)
        text = channel->GetUnits();
    return text;
}

bool MonitorShowsFactors(CjeDoc* doc) {
    CjeMonitor* monitor = MonitorOf(doc);
    return !monitor || monitor->IsScaledReading();
}

} // namespace

void InstallAnalysisParts(CjeDocPartCreators& creators) {
    creators.graph = [] { return std::make_unique<CjeGraph>(); };
    creators.chart = [] { return std::make_unique<CjeChart>(); };
    creators.monitor = [] { return std::make_unique<CjeMonitor>(); };
    creators.cursor = [] { return std::make_unique<CjeCursor>(); };
    CjeMonitorAccess access;
    access.slotText = &MonitorSlotText;
    access.slotUnits = &MonitorUnits;
    access.showsFactorTexts = &MonitorShowsFactors;
    CjeSetMonitorAccess(access);
}
