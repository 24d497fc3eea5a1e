/*
 * Passes when two registration calls in a row both return.
 */
#include "engine/document/CjeEngine.h"

#include <gtest/gtest.h>

TEST(CjeEngine, RegistersItsClassesMoreThanOnceWithoutHarm) {
    RegisterEngineDocumentClasses();
    RegisterEngineDocumentClasses();
    SUCCEED();
}
