// The acquisition library's share of start-up: its persistent classes and the document parts
// it makes.
#pragma once

#include "engine/driver/CjeInterface.h"

struct CjeDocPartCreators;

// The engine's own answers to what its globals ask of the libraries above them: the
// timing catalogue of this library, the formula language's texts and the interface layer's
// link poll, drivers and profile entries. It keeps no state: one object serves any number
// of globals, one after the other.
class CjeEngineParts final : public CjeInterfaceParts {
public:
    bool BuildTimingCatalogue() override;
    void ReleaseTimingCatalogue() override;
    bool LoadFormulaTexts() override;
};

// The engine globals with the engine's own parts, as the program and whatever stands on the
// whole engine make them.
class CjeEngineGlobal : public CjeGlobal {
public:
    CjeEngineGlobal();
};

void RegisterEngineAcquisitionClasses();
// The scope, the three loggers, the display parts and the interface part the loggers record
// through, of every document made from now on.
void InstallAcquisitionParts(CjeDocPartCreators& creators);
