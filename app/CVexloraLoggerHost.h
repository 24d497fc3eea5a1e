// The program's side of the loggers: the dialogs a run asks through (the timespan a sensing
// start retries with, the start condition and the control switch). The rest of the host
// keeps the quiet answers of the engine's own.
#pragma once

#include "engine/acquisition/CjeLoggerHost.h"

class CVexloraLoggerHost : public CjeLoggerHost {
public:
    // On the timespans the interface offers, starting on one of them: the driver refused
    // the one the document has.
    bool RunTimespan(CjdTimespan& timespan) override;
    bool RunStartCondition(CjdStart& start, CjeInputs& inputs) override;
    bool RunControl(CjdControl& control, CjeInputs& inputs) override;
};
