#include "engine/acquisition/CjeAcquisition.h"

#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjeSenser.h"

void RegisterEngineAcquisitionClasses() {
    CjeLogger::Creator();
    CjeSenser::Creator();
    // The sensor channels read the interface's inputs from the start on.
    InstallFaceInputAccess();
}
