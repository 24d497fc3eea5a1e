#include "core/CxxCore.h"

#include "core/CxxTString.h"

void CxxRegisterCoreClasses() {
    CxxTStringVector::Creator();
}
