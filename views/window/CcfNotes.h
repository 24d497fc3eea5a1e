// The Notes window's frame: a data-window frame and nothing more; its caption is the one the
// Notes view sets for the page shown.
#pragma once

#include "views/window/CcfBase.h"

class CcfNotes : public CcfBase {
public:
    static CRuntimeClass* RuntimeClass();
};
