// The acquisition library's share of start-up: its persistent classes.
#pragma once

void RegisterEngineAcquisitionClasses();

struct CjeDocPartCreators;
// The acquisition library's document parts: the timing logger and the modeller.
void InstallAcquisitionParts(CjeDocPartCreators& creators);
