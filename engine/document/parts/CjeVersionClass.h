// The version class of the document being read or written: which generation of the layout
// the parts of a document follow. Storing always uses the current class; reading takes it
// from the document's header, and every part that changed between the generations asks it.
// Documents are read and written on the user-interface thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kCurrentVersionClass = 1;
// The layout before the scope part was stored.
constexpr std::int32_t kOlderVersionClass = 9;

std::int32_t GetVersionClass();
void SetVersionClass(std::int32_t versionClass);
