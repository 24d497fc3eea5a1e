// What the document fuzzer and its seed writer share: the program's start-up as far as
// documents need it (every persistent class, the real document parts, an application
// object), message boxes answered at once, and a document made, opened and saved as the
// program makes, opens and saves one.
#pragma once

#include <string>

class CVexloraDoc;

// Once per process.
void DocumentFuzzStartOnce();
// A folder of the process's own for the files it reads and writes.
const std::string& DocumentFuzzFolder();
