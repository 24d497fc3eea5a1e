// Start-up calls this once, before any document is read, so that every persistent class
// of the engine is in the class registry (the linker would otherwise drop what no code
// names).
#pragma once

void RegisterEngineDocumentClasses();
// The model-object kinds of the channel classes, in the factory's table (part of the
// above; tests that install their own creators call it to restore the real ones).
void RegisterEngineChannelKinds();
