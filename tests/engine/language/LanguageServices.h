// What the program's services give a document from the model language, for the tests of the
// language: the variables' tables of rule phrases and the recalculation's column pass.
#pragma once

#include "engine/language/CjeDescText.h"
#include "engine/language/CjeRecalcColumns.h"
#include "tests/common/DocDouble.h"

// The tables, and the column pass unless `columns` is false (every formula then goes item by
// item, the way the stored values are defined).
inline void UseLanguage(RecordingDocServices& services, bool columns = true) {
    services.variableTexts = &CjeDescTextV::Make;
    if (columns) {
        services.beginRecalcPass = &CjeRecalcColumns::BeginPass;
        services.endRecalcPass = &CjeRecalcColumns::EndPass;
    } else {
        services.beginRecalcPass = nullptr;
        services.endRecalcPass = nullptr;
    }
}
