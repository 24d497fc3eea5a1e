// Dialogs the program's commands ask through before the dialog is part of the program: each
// tells the user which dialog is missing and answers "cancelled", so that a command that
// cannot go on says why instead of doing nothing.
#pragma once

#include <cstdint>

// Shows that the dialog named by the string id is not part of this version.
void TellDialogMissing(std::uint32_t nameId);
