// Resource modules: the tables that the resource compiler makes from resources/uPEXa.rc.
// A module stands where a Windows program has its executable's or a resource library's
// resources; the current resource module is the one look-ups use first.
#pragma once

#include "platform/WinDef.h"

struct ResStringEntry {
    UINT id;
    const char16_t* text;
    UINT length; // in UTF-16 code units
};

struct ResourceModule {
    const char* name;
    const ResStringEntry* strings; // sorted by id
    std::size_t stringCount;
};

using HINSTANCE = const ResourceModule*;
using HMODULE = HINSTANCE;

// The main module is the program's own table; the current resource module is where
// string and other resource look-ups go first (a language library may replace it).
HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE module);
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// The text of a string-table id in a module, or null when the module has none.
const char16_t* FindStringResource(HINSTANCE module, UINT id, UINT* length);

// Copies at most bufferSize - 1 units of the text and a terminator; returns the number of
// units copied (0 when there is no text). A null module means the current resource module.
int LoadStringW(HINSTANCE module, UINT id, char16_t* buffer, int bufferSize);
