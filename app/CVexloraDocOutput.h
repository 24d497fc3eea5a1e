// The choice of the window to print and the dialog that makes it.
#pragma once

// Filled with what can be printed; the dialog leaves the chosen window kind in `kind`.
struct PrintViewChoice {
    bool preview = false;
    // 7 Graph, 8 Table, 9 Model, 10 Chart; first the active window's kind.
    int kind = 0;
    bool graph = false;
    bool table = false;
    bool chart = false;
    bool model = false;
};

// Shows the choice; false on Cancel. Without a dialog the active window prints, or the
// first of Graph, Table, Chart and Model that is open.
using CVexloraPrintChoiceDialog = bool (*)(PrintViewChoice& choice);
CVexloraPrintChoiceDialog SetPrintChoiceDialog(CVexloraPrintChoiceDialog dialog);
