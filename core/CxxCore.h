// Start-up of the core library.
#pragma once

// Registers the persistent classes of the core with the class registry. Start-up calls
// it (and every library's own registration function) before any archive is read.
void CxxRegisterCoreClasses();
