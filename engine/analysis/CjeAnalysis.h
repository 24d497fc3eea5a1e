// The analysis library's share of start-up: its persistent classes and the document parts
// it makes in place of the document's stand-ins.
#pragma once

struct CjeDocPartCreators;

void RegisterEngineAnalysisClasses();
// Sets the graph and chart creators; the other creators are left as they are.
void InstallAnalysisParts(CjeDocPartCreators& creators);
