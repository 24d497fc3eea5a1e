// The acquisition library's share of start-up: its persistent classes and the document parts
// it makes.
#pragma once

struct CjeDocPartCreators;

void RegisterEngineAcquisitionClasses();
// The scope and the three loggers of every document made from now on.
void InstallAcquisitionParts(CjeDocPartCreators& creators);
