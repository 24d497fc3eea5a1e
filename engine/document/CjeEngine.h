// Start-up calls this once, before any document is read, so that every persistent class
// of the engine is in the class registry (the linker would otherwise drop what no code
// names).
#pragma once

void RegisterEngineDocumentClasses();
