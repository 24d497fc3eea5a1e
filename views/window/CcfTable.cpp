/*
 * Gives the Table frame its own runtime class, named CcfTable.
 */
#include "views/window/CcfTable.h"

CRuntimeClass* CcfTable::RuntimeClass() {
    return AfxRuntimeClassOf<CcfTable>("CcfTable");
}
