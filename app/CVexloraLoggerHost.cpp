#include "app/CVexloraLoggerHost.h"

#include "app/dialogs/CdgSetupDialogs.h"

bool CVexloraLoggerHost::RunTimespan(CjdTimespan& timespan) {
    return CdgRunTimespan(timespan, true);
}

bool CVexloraLoggerHost::RunStartCondition(CjdStart& start, CjeInputs& inputs) {
    return CdgRunStartCondition(start, inputs);
}

bool CVexloraLoggerHost::RunControl(CjdControl& control, CjeInputs& inputs) {
    return CdgRunControl(control, inputs);
}
