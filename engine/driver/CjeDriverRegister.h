// Start-up calls this once, before any archive is read, so that the persistent classes of the
// host's driver layer are in the class registry.
#pragma once

void RegisterEngineDriverClasses();
