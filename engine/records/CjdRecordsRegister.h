// Start-up (of the program and of every driver library) calls this once, before any archive
// is read, so that the persistent classes of the driver layer are in the class registry.
#pragma once

void RegisterDriverRecordsClasses();
