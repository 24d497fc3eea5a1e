#include "engine/acquisition/CjeAcquisition.h"

#include "engine/acquisition/CjeScopeSG.h"
#include "engine/acquisition/CjeScopeSpectrum.h"

void RegisterEngineAcquisitionClasses() {
    CjeScopeSGFunction::Creator();
    CjeScopeSG::Creator();
    CjeScopeSpectrum::Creator();
    CjeScopeSpectrumY::Creator();
    CjeScopeSpectrumX::Creator();
    CjeScopeSpectrumR::Creator();
}
