#include "engine/document/CjeEngine.h"

#include "engine/document/CjeDocRoot.h"

void RegisterEngineDocumentClasses() {
    CjeDocRoot::Creator();
}
