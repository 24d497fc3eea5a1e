/*
 * Supplies the engine globals with what they ask for at start-up and puts the acquisition classes
 * and document parts within the program's reach. CjeEngineParts hands its requests on to the
 * timing catalogue and the formula language, and CjeEngineGlobal is at once that parts object and
 * the globals using it. The two free functions work on the library's classes: one calls their
 * Creator functions, the other fills the table of functions that make a document's parts.
 */
#include "engine/acquisition/CjeAcquisition.h"

#include "engine/acquisition/CjeBars.h"
#include "engine/acquisition/CjeDigits.h"
#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/acquisition/CjePanel.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeScopeGraph.h"
#include "engine/acquisition/CjeScopeSG.h"
#include "engine/acquisition/CjeScopeSpectrum.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/acquisition/CjeTimerSetup.h"
#include "engine/acquisition/TimingCatalogue.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeDriverRegister.h"
#include "engine/language/CjeEval.h"
#include "engine/records/CjdDriverEntry.h"

#include <memory>

bool CjeEngineParts::BuildTimingCatalogue() {
    return TimingCatalogue::Build();
}

void CjeEngineParts::ReleaseTimingCatalogue() {
    TimingCatalogue::Release();
}

bool CjeEngineParts::LoadFormulaTexts() {
    return CjeEval::LoadKeywords();
}

namespace {
// CjeEngineParts keeps a reference to its waiter, not a copy, so the default one has static
// storage; a waiter passed in must likewise outlive the globals.
CjdPlainDriverWait g_plainDriverWait;
} // namespace

CjeEngineGlobal::CjeEngineGlobal() : CjeEngineGlobal(g_plainDriverWait) {}

// CjeEngineParts is the first base, so it is complete when CjeGlobal receives it, and it is
// destroyed after CjeGlobal. Swapping the bases would break both.
CjeEngineGlobal::CjeEngineGlobal(CjdDriverCallWaiter& waiter)
    : CjeEngineParts(waiter), CjeGlobal(static_cast<CjeEngineParts&>(*this)) {}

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
    CjeSenser::Creator();
    CjeTimer::Creator();
    CjeModeller::Creator();
    CjePanel::Creator();
    CjeDigits::Creator();
    CjeBars::Creator();
}

// The driver parts go in first, so an entry set below replaces one they may have set. Each call of
// an entry makes a new part, which the caller owns.
void InstallAcquisitionParts(CjeDocPartCreators& creators) {
    InstallDriverParts(creators);
    creators.scope = [] { return std::make_unique<CjeScope>(); };
    creators.timer = [] { return std::make_unique<CjeTimer>(); };
    creators.senser = [] { return std::make_unique<CjeSenser>(); };
    creators.modeller = [] { return std::make_unique<CjeModeller>(); };
    creators.panel = [] { return std::make_unique<CjePanel>(); };
    creators.digits = [] { return std::make_unique<CjeDigits>(); };
    creators.bars = [] { return std::make_unique<CjeBars>(); };
}
