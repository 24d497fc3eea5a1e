#include "framework/graph/CaaGraphRegister.h"

#include "framework/graph/CaaGraphScale.h"

void CaaRegisterGraphClasses() {
    CaaGraphScaleMinMax::Creator();
    CaaGraphScaleFigs::Creator();
    CaaGraphScale::Creator();
}
