// The choice of the window to print and the dialog that makes it.
#pragma once

#include "app/dialogs/CdgPrint.h"

// Shows the choice; false on Cancel. Without a dialog the active window prints, or the
// first of Graph, Table, Chart and Model that is open.
using CVexloraPrintChoiceDialog = bool (*)(PrintViewChoice& choice);
CVexloraPrintChoiceDialog SetPrintChoiceDialog(CVexloraPrintChoiceDialog dialog);
