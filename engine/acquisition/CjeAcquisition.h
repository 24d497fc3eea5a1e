// The acquisition library's share of start-up: its persistent classes and the document parts
// it makes.
#pragma once

#include "engine/driver/CjeInterface.h"

struct CjeDocPartCreators;

// The engine's own answers to what its globals ask of the libraries above them: the
// timing catalogue of this library, the formula language's texts, the interface layer's
// link poll, drivers and profile entries, and the waiter its maker gives for the driver
// calls.
class CjeEngineParts : public CjeInterfaceParts {
public:
    explicit CjeEngineParts(CjdDriverCallWaiter& waiter) : m_waiter(waiter) {}

    bool BuildTimingCatalogue() override;
    void ReleaseTimingCatalogue() override;
    bool LoadFormulaTexts() override;
    CjdDriverCallWaiter& DriverCallWaiter() override { return m_waiter; }

private:
    CjdDriverCallWaiter& m_waiter;
};

// The engine globals with the engine's own parts, as the program and whatever stands on the
// whole engine make them. The program gives the waiter that keeps its windows painted; a
// program without windows (a tool, a test, a benchmark) makes them with the plain wait.
class CjeEngineGlobal : private CjeEngineParts, public CjeGlobal {
public:
    CjeEngineGlobal();
    explicit CjeEngineGlobal(CjdDriverCallWaiter& waiter);
};

void RegisterEngineAcquisitionClasses();
// The scope, the three loggers, the display parts and the interface part the loggers record
// through, of every document made from now on.
void InstallAcquisitionParts(CjeDocPartCreators& creators);
