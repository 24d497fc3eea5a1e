/*
 * Compares the text of the tool under the tip with the stored caption each time the tip is
 * measured, painted or prepainted, and lays out the two-line tip when they match; for other tools
 * the overrides answer false and draw nothing. SetMainTipTexts feeds them by replacing all four
 * texts together.
 */
#include "app/CMainTT.h"

#include "engine/document/settings/CjeGlobal.h"
#include "platform/windows/CPaintDC.h"

CMainTT::CMainTT() = default;
CMainTT::~CMainTT() = default;

// An empty caption matches nothing, so a tool without text is not taken for the panel's.
bool CMainTT::IsOwnTip() const {
    if (Caption.empty() || !m_hWnd)
        return false;
    TOOLINFOW tool;
    if (!GetCurrentTool(&tool))
        return false;
    std::u16string text;
    GetText(text, CWnd::FromHandle(tool.hwnd), tool.uId);
    return text == Caption;
}

CwactTipTexts CMainTT::Texts() const {
    CwactTipTexts texts;
    texts.name = Name;
    texts.units = Units;
    texts.extra = Extra;
    texts.labelStyle = CjeGlobal::UserLabelStyle();
    return texts;
}

bool CMainTT::MeasureTip(RECT& rect) {
    return IsOwnTip() && MeasureTwoLine(Texts(), rect);
}

bool CMainTT::PaintTip() {
    if (!IsOwnTip())
        return false;
    CPaintDC dc(this);
    PaintTwoLineClassic(dc, Texts());
    return true;
}

bool CMainTT::CustomPrepaint(NMTTCUSTOMDRAW* record) {
    if (!record || !IsOwnTip())
        return false;
    CustomPrepaintTwoLine(record, Texts(), ThemedExtra::AtMiddle);
    return true;
}

void SetMainTipTexts(const CxxTString* caption, const CxxTString* name, const CxxTString* units,
                     const CxxTString* extra) {
    // The cast gives null both for no tooltip and for one of another class.
    auto* tip = dynamic_cast<CMainTT*>(AfxGetThreadToolTip());
    if (!tip)
        return;
    auto copy = [](const CxxTString* text) { return text ? *text : CxxTString(); };
    tip->Caption = copy(caption);
    tip->Name = copy(name);
    tip->Units = copy(units);
    tip->Extra = copy(extra);
}
