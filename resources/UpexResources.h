// The program's own resource module, compiled from uPEXa.rc. Start-up (and every test
// program) hands it to the platform layer as the main module.
#pragma once

#include "platform/system/Resources.h"

HINSTANCE UpexMainResources();
