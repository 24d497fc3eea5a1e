#include "engine/acquisition/CjeAcquisition.h"

#include "engine/acquisition/CjeScopeSG.h"

void RegisterEngineAcquisitionClasses() {
    CjeScopeSGFunction::Creator();
    CjeScopeSG::Creator();
}
