// The "Delete" question: data is about to be deleted; save it first, continue without
// saving, or cancel. The document gives the four texts. Cancel is the default button, so a
// hasty Enter deletes nothing.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaDialog.h"

struct DeleteQuestion {
    CxxTString message;
    CxxTString query;
    CxxTString saveText;
    CxxTString continueText;
    // Out: 1 continue, 2 save, 0 cancel.
    int result = 0;
};

class CdgDelete : public CaaDialog {
public:
    explicit CdgDelete(CWnd* parent = nullptr);

    // True with result 1 (continue) or 2 (save); false with result 0.
    static bool Run(DeleteQuestion& question);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    DeleteQuestion m_question;
};
