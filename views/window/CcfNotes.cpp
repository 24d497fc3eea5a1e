/*
 * Gives the Notes frame its own runtime class, named CcfNotes.
 */
#include "views/window/CcfNotes.h"

#include "platform/docview/CDocTemplate.h"

CRuntimeClass* CcfNotes::RuntimeClass() {
    return AfxRuntimeClassOf<CcfNotes>("CcfNotes");
}
