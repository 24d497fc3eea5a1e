// Start-up of the graph library.
#pragma once

// Registers the graph library's persistent classes with the class registry, so that
// documents holding scales, graph parameters and cursor data can be read.
void CaaRegisterGraphClasses();
