/*
 * Calls the Creator of each persistent driver class so that it exists before archives are read,
 * and installs the factory for the documents' interface part.
 */
#include "engine/driver/CjeDriverRegister.h"

#include "engine/document/parts/CjeDocParts.h"
#include "engine/driver/CjeDocFace.h"
#include "engine/driver/CjeFaceSpec.h"
#include "engine/driver/CjeInput.h"
#include "engine/records/CjdRecordsRegister.h"

void RegisterEngineDriverClasses() {
    RegisterDriverRecordsClasses();
    CjeFaceSpec::Creator();
    CjeInputs::Creator();
    CjeDocFace::Creator();
}

void InstallDriverParts(CjeDocPartCreators& creators) {
    creators.face = [] { return std::make_unique<CjeDocFacePart>(); };
}
