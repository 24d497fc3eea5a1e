/*
 * Gives the Movie frame its own runtime class, named CcfMovie.
 */
#include "views/window/CcfMovie.h"

#include "platform/docview/CDocTemplate.h"

CRuntimeClass* CcfMovie::RuntimeClass() {
    return AfxRuntimeClassOf<CcfMovie>("CcfMovie");
}
