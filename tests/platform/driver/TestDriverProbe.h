// What the test driver saw of the process during one call into it.
#pragma once

class CWinApp;

struct TestDriverProbe {
    const CWinApp* app = nullptr;         // the application object as the driver sees it
    int boxAnswer = 0;                    // the answer of the message box it showed
    char16_t sharedText[64] = {};         // string 27110, which the program has too
    char16_t ownText[64] = {};            // string 61711, which only the driver has
    const void* resourceModule = nullptr; // the current resource module during the call
    const void* ownModule = nullptr;      // the driver's own module
};

// The driver's only export. Answers 1, or throws when asked to, to show the module is
// switched back on the way out of a failed call too.
using TestDriverEntry = int (*)(TestDriverProbe* probe, int fail);
