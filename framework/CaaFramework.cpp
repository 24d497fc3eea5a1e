#include "framework/CaaFramework.h"

#include "framework/CaaPalette.h"

void CaaRegisterFrameworkClasses() {
    CaaLPItem::Creator();
    CaaLPArray::Creator();
    CaaLogicalPalette::Creator();
    CaaPalette::Creator();
}
