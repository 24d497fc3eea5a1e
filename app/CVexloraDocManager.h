// The program's document manager: its file dialogs follow the desktop's conventions. They
// start in the user's documents folder that the program made, unless the first name says
// where the document already lives; the program's own documents are the first filter,
// every file the last, and a typed name takes the extension of the kind it is saved as.
#pragma once

#include "framework/CaaResFileVector.h"

class CVexloraDocManager : public CaaDocManager {
public:
    // The main template's documents (and, without a template, the program's documents):
    // "uPEXa documents (*.jsm)"; the export templates their own kind; then "All files (*)".
    std::u16string GetPromptFilter(CDocTemplate* pTemplate) override;
    // The user's documents folder the program made (the "uPEX ... files" folder of the
    // user's documents); the documents folder itself, or the home folder, while it is
    // missing.
    std::u16string GetPromptFolder(CDocTemplate* pTemplate) override;
};
