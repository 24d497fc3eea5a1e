/*
 * Holds one number for the whole program, the current class until set.
 */
#include "engine/document/parts/CjeVersionClass.h"

namespace {
std::int32_t g_versionClass = kCurrentVersionClass;
}

std::int32_t GetVersionClass() {
    return g_versionClass;
}

void SetVersionClass(std::int32_t versionClass) {
    g_versionClass = versionClass;
}
