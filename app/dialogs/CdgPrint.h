// The "Print" dialog: which open window to print or preview (Graph, Table or Chart; the Model
// window's choice stays hidden). Its caption and OK button name the mode.
#pragma once

#include "framework/CaaDialog.h"
#include "framework/CaaWindowKind.h"

#include <vector>

// Filled with what can be printed; the dialog leaves the chosen window kind in `kind`.
struct PrintViewChoice {
    // A window the dialog has a button for: whether the window is open, and whether the
    // button is offered at all (one not offered keeps the template's state, hidden).
    struct Window {
        int button = 0;
        WindowKind kind = WindowKind::None;
        bool open = false;
        bool offered = true;
    };

    bool preview = false;
    // First the active window's kind.
    WindowKind kind = WindowKind::None;
    std::vector<Window> windows;

    bool IsOpen(WindowKind k) const {
        for (const Window& w : windows)
            if (w.kind == k)
                return w.open;
        return false;
    }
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
