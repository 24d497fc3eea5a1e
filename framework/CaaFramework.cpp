/*
 * Calls Creator on four list and palette classes, then registers the layout classes.
 */
#include "framework/CaaFramework.h"

#include "framework/CaaPalette.h"
#include "framework/CaaWins.h"

void CaaRegisterFrameworkClasses() {
    CaaLPItem::Creator();
    CaaLPArray::Creator();
    CaaLogicalPalette::Creator();
    CaaPalette::Creator();
    CaaRegisterLayoutClasses();
}
