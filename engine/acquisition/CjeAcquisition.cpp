#include "engine/acquisition/CjeAcquisition.h"

#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/acquisition/CjeTimerSetup.h"
#include "engine/acquisition/TimingCatalogue.h"
#include "engine/document/CjeGlobal.h"

#include <memory>

namespace {

bool BuildTimingCatalogue() {
    return TimingCatalogue::Build();
}

void ReleaseTimingCatalogue() {
    TimingCatalogue::Release();
}

// The engine globals build the timing catalogue at start-up and release it at exit; they
// sit below this library and reach it through their hooks.
void InstallTimingCatalogue() {
    CjeGlobalHooks hooks = CjeGlobal::SetHooks(CjeGlobalHooks());
    hooks.buildTimingCatalogue = &BuildTimingCatalogue;
    hooks.releaseTimingCatalogue = &ReleaseTimingCatalogue;
    CjeGlobal::SetHooks(hooks);
}

} // namespace

void RegisterEngineAcquisitionClasses() {
    CjeTimerUnit::Creator();
    CjeTimerBase::Creator();
    CjeTimerBases::Creator();
    CjeTimerParam::Creator();
    CjeTimerSetup::Creator();
    CjeTimerMuva::Creator();
    CjeTimerValue::Creator();
    CjeTimerValues::Creator();
    CjeTimerDatum::Creator();
    CjeTimerData::Creator();
    CjeTimerEventData::Creator();
    CjeLogger::Creator();
    CjeTimer::Creator();
    CjeModeller::Creator();
    InstallTimingCatalogue();
    CjeInstallTimingAccess();
    CjeSenser::Creator();
    // The sensor channels read the interface's inputs from the start on.
    InstallFaceInputAccess();
}

void InstallAcquisitionParts(CjeDocPartCreators& creators) {
    creators.timer = [] { return std::make_unique<CjeTimer>(); };
    creators.senser = [] { return std::make_unique<CjeSenser>(); };
    creators.modeller = [] { return std::make_unique<CjeModeller>(); };
}
