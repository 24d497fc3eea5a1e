#include "engine/document/CjeEngine.h"

#include "engine/document/CjeDocRoot.h"
#include "engine/document/CjeOption.h"

void RegisterEngineDocumentClasses() {
    CjeDocRoot::Creator();
    RegisterEngineOptionClasses();
}
