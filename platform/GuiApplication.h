// The toolkit's application object, which every window and font needs. The program makes
// it at start; code that may run first (tests, tools) asks for one here.
#pragma once

// Makes the application object when there is none yet; false when one exists that cannot
// show windows.
bool EnsureGuiApplication();
