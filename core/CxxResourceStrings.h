// String-table texts without objects, for plain functions (number formatting, dates), and
// the resource library: a companion file beside the program that replaces the program's
// string table (and, made the framework's resource module by the application, its other
// resources) by another language's.
#pragma once

#include "platform/system/Resources.h"

#include <string>
#include <string_view>

// Records the program's module as the main and current resource module; once per run.
void InitStringModules(HINSTANCE instance);
HINSTANCE GetMainStringModule();
HINSTANCE GetCurrentStringModule();

// The resource library exports this function (extern "C"), returning its module.
constexpr const char* kResourceLibraryEntry = "UpexResourceModule";
using ResourceLibraryEntry = const ResourceModule* (*)();

// The companion of a program file: its name without the extension (only the file name's
// own last '.' counts), "R" and the shared-library suffix, in the same folder
// (/opt/x/bin/uPEXa gives /opt/x/bin/uPEXaR.so).
std::u16string ResourceLibraryPathFor(std::u16string_view programFile);

// Frees any loaded library, then loads `fileName` (null: the program's companion); when
// it loads and offers a module, that module becomes the current resource module and the
// result is true. Otherwise the main module stays current.
bool LoadResourceLibrary(const char16_t* fileName);
// Makes the main module current again (when the library was current) and unloads it.
void FreeResourceLibrary();

// The text of `id` from `module`, else the current resource module, else the main module,
// at most 254 characters, in the next of four rotating buffers of the calling thread (a
// pointer stays valid for four further calls). "Missing string resource" when no module
// has a text, or for id 0.
const char16_t* LoadStringRing(HINSTANCE module, UINT id);
// The same in Windows-1252, in four further rotating buffers.
const char* LoadStringRingA(HINSTANCE module, UINT id);
