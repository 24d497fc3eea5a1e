// The acquisition library's share of start-up: its persistent classes.
#pragma once

void RegisterEngineAcquisitionClasses();

struct CjeDocPartCreators;
// The acquisition library's document parts: the three loggers.
void InstallAcquisitionParts(CjeDocPartCreators& creators);
