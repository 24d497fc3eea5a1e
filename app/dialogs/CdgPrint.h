// The "Print" dialog: which open window to print or preview (Graph, Table or Chart; the Model
// window's choice stays hidden). Its caption and OK button name the mode.
#pragma once

#include "framework/CaaDialog.h"
#include "framework/CaaWindowKind.h"

// Filled with what can be printed; the dialog leaves the chosen window kind in `kind`.
struct PrintViewChoice {
    bool preview = false;
    // Graph, Table, Model or Chart; first the active window's kind.
    WindowKind kind = WindowKind::None;
    bool graph = false;
    bool table = false;
    bool chart = false;
    bool model = false;
};

class CdgPrint : public CaaDialog {
public:
    explicit CdgPrint(CWnd* parent = nullptr);

    // True on OK with the window chosen; the choice is untouched on Cancel.
    static bool Run(PrintViewChoice& choice);

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    PrintViewChoice m_choice;
};
