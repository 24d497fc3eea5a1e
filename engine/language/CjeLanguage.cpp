#include "engine/language/CjeLanguage.h"

void RegisterEngineLanguageClasses() {}
