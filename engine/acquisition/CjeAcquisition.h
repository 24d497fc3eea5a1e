// The acquisition library's share of start-up: its persistent classes and the document parts
// it makes.
#pragma once

struct CjeDocPartCreators;

void RegisterEngineAcquisitionClasses();
// The scope, the timing logger and the modeller of every document made from now on.
void InstallAcquisitionParts(CjeDocPartCreators& creators);
