// Advice for large blocks of memory that are about to be filled: a loaded document's texts
// and values, a table written as text. On a machine where every fresh page costs a fault
// that takes longer than filling it (virtual machines above all), a block filled through
// huge pages costs a few hundred faults where it would otherwise cost tens of thousands.
// The advice changes nothing that the block holds; where the system cannot follow it, it is
// ignored.
#pragma once

#include <cstddef>

// For a block of at least a few megabytes: the whole huge pages inside it are asked to be
// backed by huge pages. Call it before the block is first written.
void AdviseLargeBlock(void* data, std::size_t bytes);
