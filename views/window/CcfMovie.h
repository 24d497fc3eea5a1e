// The Movie window's frame: a data-window frame and nothing more.
#pragma once

#include "views/window/CcfBase.h"

class CcfMovie : public CcfBase {
public:
    static CRuntimeClass* RuntimeClass();
};
