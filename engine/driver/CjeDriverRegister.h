// Start-up calls this once, before any archive is read, so that the persistent classes of the
// host's driver layer are in the class registry.
#pragma once

void RegisterEngineDriverClasses();

struct CjeDocPartCreators;
// The interface part of every document made from now on: the interface a document was
// recorded with is stored in it.
void InstallDriverParts(CjeDocPartCreators& creators);
