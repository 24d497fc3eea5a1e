// The analysis library's share of start-up: its persistent classes and the document parts
// it makes in place of the document's stand-ins.
#pragma once

struct CjeDocPartCreators;

void RegisterEngineAnalysisClasses();
// Sets the graph, chart, monitor and cursor creators (the other creators are left as they
// are) and lets the channels ask the monitor for their labels and units.
void InstallAnalysisParts(CjeDocPartCreators& creators);
