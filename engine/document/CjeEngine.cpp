#include "engine/document/CjeEngine.h"

void RegisterEngineDocumentClasses() {}
