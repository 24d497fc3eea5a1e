#include "engine/acquisition/CjeAcquisition.h"

void RegisterEngineAcquisitionClasses() {}
