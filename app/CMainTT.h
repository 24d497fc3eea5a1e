// The main frame's tooltip, the thread's tooltip through which every tip of the frame and
// its bars shows: plain one-line tips, except for the tool whose text is the caption the
// control panel last gave, which shows the panel's channel as a label over an extra line.
#pragma once

#include "core/CxxTString.h"
#include "views/common/CwactTooltipCtrl.h"

class CMainTT : public CwactTooltipCtrl {
public:
    CMainTT();
    ~CMainTT() override;

    bool MeasureTip(RECT& rect) override;
    bool PaintTip() override;
    bool CustomPrepaint(NMTTCUSTOMDRAW* record) override;

    // True when the tool under the tip has exactly the caption as its text.
    bool IsOwnTip() const;
    CwactTipTexts Texts() const;

    // One space, so that no ordinary tool matches before the panel sets the texts.
    CxxTString Caption{u" "};
    CxxTString Name;
    CxxTString Units;
    CxxTString Extra;
};

// Replaces the main tooltip's caption and texts (a missing one becomes empty) when the
// thread's tooltip is a CMainTT; any other tooltip is left alone.
void SetMainTipTexts(const CxxTString* caption, const CxxTString* name, const CxxTString* units,
                     const CxxTString* extra);
