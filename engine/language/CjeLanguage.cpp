#include "engine/language/CjeLanguage.h"

#include "engine/document/CjeChannelVariable.h"
#include "engine/document/CjeSOBFactory.h"
#include "engine/language/CjeDesc.h"
#include "engine/language/CjeDescText.h"

void RegisterEngineLanguageClasses() {
    CjeDescToken::Creator();
    CjeDescTokenV::Creator();
    CjeDesc::Creator();
    CjeDescText::Creator();
    CjeDescTextV::Creator();
    // Variables carry their rule phrases from here on, so new ones can be made and stored.
    CjeSetVariableTextsCreator(&CjeDescTextV::Make);
    CjeRegisterSOBKind(10, [] { return new CjeChannelVariable; });
}
