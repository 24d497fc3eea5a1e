// The entry point through which the program finds a resource library's string table.
#include "platform/system/Resources.h"

HINSTANCE TestLanguageResources();

extern "C" __attribute__((visibility("default"))) const ResourceModule* UpexResourceModule() {
    return TestLanguageResources();
}
