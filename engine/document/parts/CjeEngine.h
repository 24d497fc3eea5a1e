// Start-up calls this once, before any document is read, so that every persistent class
// of the engine is in the class registry (the linker would otherwise drop what no code
// names).
#pragma once

void RegisterEngineDocumentClasses();
// The model-object kinds of the channel classes, in the factory's table (part of the
// above; tests that install their own creators call it to restore the real ones).
void RegisterEngineChannelKinds();

struct CjeDocPartCreators;
// The document library's own real parts: the system, the Table, the dialog, save, options
// and notes parts.
void InstallDocumentParts(CjeDocPartCreators& creators);
