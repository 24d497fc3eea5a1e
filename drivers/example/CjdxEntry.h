// The library's side of the driver boundary: the exported entry point (declared with the
// records) and the dispatcher that sends each numbered command to the driver or its face.
#pragma once

#include "engine/records/CjdRecords.h"

#include <cstdint>

// Runs one command other than 100 to 102: 0x8001 while another is being dispatched (0 for
// 115 and 139), without a driver, without an open face for a face command, or for a code it
// does not know; else lastResult, with 0x8000 when the operation failed.
std::int32_t DispatchDriverCommand(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b);
