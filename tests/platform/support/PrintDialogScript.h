// Answers the toolkit's print dialog as a user does, for tests that print through the same
// dialog code the program shows: picks "Print to File (PDF)" and types the file's name, or
// keeps what the dialog proposes; sets a page range and the copies; presses Print or Cancel.
// Each dialog that shows takes the next answer; what it showed is kept.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PrintDialogAnswer {
    // Print to the PDF file typed, pages `from` to `to` when `from` is not 0, with the number
    // of copies when it is not 0.
    static PrintDialogAnswer Pdf(std::string file, unsigned from = 0, unsigned to = 0, int copies = 0) {
        return PrintDialogAnswer{true, std::move(file), from, to, copies};
    }
    // Print as the dialog proposes.
    static PrintDialogAnswer AsShown() { return PrintDialogAnswer{true, {}, 0, 0, 0}; }
    static PrintDialogAnswer Cancel() { return PrintDialogAnswer{false, {}, 0, 0, 0}; }

    bool accept = true;
    std::string pdf;           // typed as the file to print to; empty keeps the dialog's choice
    unsigned from = 0, to = 0; // a page range when from is not 0
    int copies = 0;            // 0 keeps the dialog's number
};

struct PrintDialogSeen {
    std::string title;
    std::string okText;
    std::vector<std::string> printers; // the entries of the printer list, in order
    std::string printer;               // the entry chosen when the dialog showed
    std::string file;                  // the file name it proposed
    bool rangeOffered = false;
    unsigned maxPage = 0;               // the highest page the range accepts
    std::vector<std::string> questions; // what it asked on the way (answered yes)
};

class PrintDialogScript {
public:
    explicit PrintDialogScript(std::vector<PrintDialogAnswer> answers);
    ~PrintDialogScript();
    PrintDialogScript(const PrintDialogScript&) = delete;
    PrintDialogScript& operator=(const PrintDialogScript&) = delete;

    // The dialogs answered so far, with what each showed.
    const std::vector<PrintDialogSeen>& Seen() const;

private:
    struct State;
    std::unique_ptr<State> m;
};
