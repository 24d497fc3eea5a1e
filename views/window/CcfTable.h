// The Table window's frame: the data windows' frame under a class of its own, through which
// the document template makes it and the program tells a Table window from the others.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "views/window/CcfBase.h"

class CcfTable : public CcfBase {
public:
    static CRuntimeClass* RuntimeClass();
};
