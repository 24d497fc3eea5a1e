/*
 * Calls Creator on each listed class and uses no result, since the calls matter only for their
 * effect on the registry; a class not listed is not registered by this step.
 */
#include "core/CxxCore.h"

#include "core/CxxEval.h"
#include "core/CxxFileSpec.h"
#include "core/CxxFontSpec.h"
#include "core/CxxMemFile.h"
#include "core/CxxSID.h"
#include "core/CxxTString.h"

void CxxRegisterCoreClasses() {
    CxxTStringVector::Creator();
    CxxFileSpec::Creator();
    CxxFontSpec::Creator();
    CxxMemFile::Creator();
    CxxEvalTokenExtra::Creator();
    CxxEvalToken::Creator();
    CxxEvalTokenV::Creator();
    CxxEvalPostfixV::Creator();
    CxxEvalKeyword::Creator();
    CxxEvalKeywordV::Creator();
    CxxEval::Creator();
    CxxSIDTextV::Creator();
    CxxSIDCol::Creator();
    CxxSIDColV::Creator();
    CxxSID::Creator();
}
