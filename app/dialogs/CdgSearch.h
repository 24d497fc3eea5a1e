// The "Search" dialog: the text to look for in the Table's data. The text is edited in the
// dialog and handed back only on OK.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaDialog.h"

class CdgSearch : public CaaDialog {
public:
    explicit CdgSearch(CWnd* parent = nullptr);

    // True on OK with the text replaced by the one typed; the text is untouched on Cancel.
    static bool Run(CxxTString& text);

    void ExchangeData(DialogExchange& dx) override;

    CxxTString m_text;
};
