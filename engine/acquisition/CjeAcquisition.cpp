#include "engine/acquisition/CjeAcquisition.h"

#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeScopeGraph.h"
#include "engine/acquisition/CjeScopeSG.h"
#include "engine/acquisition/CjeScopeSpectrum.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/document/CjeDocParts.h"

void RegisterEngineAcquisitionClasses() {
    CjeScope::Creator();
    CjeScopeGraph::Creator();
    CjeScopeGraphParam::Creator();
    CjeScopeScaleY::Creator();
    CjeScopeScaleT::Creator();
    CjeScopeScaleS::Creator();
    CjeScopeScaleN::Creator();
    CjeScopeSGFunction::Creator();
    CjeScopeSG::Creator();
    CjeScopeSpectrum::Creator();
    CjeScopeSpectrumY::Creator();
    CjeScopeSpectrumX::Creator();
    CjeScopeSpectrumR::Creator();
    CjeLogger::Creator();
    CjeSenser::Creator();
    // The sensor channels read the interface's inputs from the start on.
    InstallFaceInputAccess();
}

void InstallAcquisitionParts(CjeDocPartCreators& creators) {
    creators.scope = [] { return std::make_unique<CjeScope>(); };
}
