// The example-data driver library: its one driver, made when the library is loaded.
#include "drivers/example/none/CjdnoneDriver.h"

namespace {
CjdnoneDriver g_driver;
}
