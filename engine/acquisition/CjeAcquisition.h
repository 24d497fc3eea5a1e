// The acquisition library's share of start-up: its persistent classes and the document parts
// it makes.
#pragma once

struct CjeDocPartCreators;

void RegisterEngineAcquisitionClasses();
// The scope, the three loggers, the display parts and the interface part the loggers record
// through, of every document made from now on.
void InstallAcquisitionParts(CjeDocPartCreators& creators);
