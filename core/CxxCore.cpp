#include "core/CxxCore.h"

#include "core/CxxFileSpec.h"
#include "core/CxxMemFile.h"
#include "core/CxxTString.h"

void CxxRegisterCoreClasses() {
    CxxTStringVector::Creator();
    CxxFileSpec::Creator();
    CxxMemFile::Creator();
}
