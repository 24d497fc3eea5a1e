// A two-line tip whose texts come from a provider keyed by the tool: the bars give each of
// their slots (tool id = slot index + 1) a name, units and an extra line.
#pragma once

#include "views/common/CwactTooltipCtrl.h"

// The texts of the tools, each asked for by tool index (the tool id less 1).
class CctTooltipCtrlInfo {
public:
    virtual ~CctTooltipCtrlInfo();
    // True when this tool's tip is drawn by the program; otherwise the plain tip shows.
    virtual bool HasTip(int index);
    // The first line's name and units parts, and the second line.
    virtual void GetName(int index, CxxTString& text);
    virtual void GetUnits(int index, CxxTString& text);
    virtual void GetExtra(int index, CxxTString& text);
};

class CctTooltipCtrl : public CwactTooltipCtrl {
public:
    CctTooltipCtrl();
    ~CctTooltipCtrl() override;

    // Not owned; null gives the plain tip everywhere.
    void SetInfo(CctTooltipCtrlInfo* info) { m_pInfo = info; }
    CctTooltipCtrlInfo* GetInfo() const { return m_pInfo; }

    bool MeasureTip(RECT& rect) override;
    bool PaintTip() override;
    bool CustomPrepaint(NMTTCUSTOMDRAW* record) override;

    // The texts of the current tool; false (the plain tip) without a provider, without a
    // current tool or when the provider has no tip for it.
    bool GetTipTexts(CwactTipTexts& texts) const;

    // The label style of every such tip: the user's profile's (the profile's default while
    // there are no engine globals).
    static int LabelStyle();

protected:
    CctTooltipCtrlInfo* m_pInfo = nullptr;
};
