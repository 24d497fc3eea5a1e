#include "engine/acquisition/CjeAcquisition.h"

#include "engine/acquisition/CjeLogger.h"

void RegisterEngineAcquisitionClasses() {
    CjeLogger::Creator();
}
