#include "views/common/CctTooltipCtrl.h"

#include "platform/windows/CPaintDC.h"

namespace {
CctTooltipCtrl::LabelStyleSource g_labelStyle = nullptr;
} // namespace

// ---- CctTooltipCtrlInfo ------------------------------------------------------------------------

CctTooltipCtrlInfo::~CctTooltipCtrlInfo() = default;

bool CctTooltipCtrlInfo::HasTip(int) {
    return false;
}

void CctTooltipCtrlInfo::GetName(int, CxxTString& text) {
    text.clear();
}

void CctTooltipCtrlInfo::GetUnits(int, CxxTString& text) {
    text.clear();
}

void CctTooltipCtrlInfo::GetExtra(int, CxxTString& text) {
    text.clear();
}

// ---- CctTooltipCtrl ----------------------------------------------------------------------------

CctTooltipCtrl::CctTooltipCtrl() = default;
CctTooltipCtrl::~CctTooltipCtrl() = default;

CctTooltipCtrl::LabelStyleSource CctTooltipCtrl::SetLabelStyleSource(LabelStyleSource source) {
    LabelStyleSource previous = g_labelStyle;
    g_labelStyle = source;
    return previous;
}

int CctTooltipCtrl::LabelStyle() {
    return g_labelStyle ? g_labelStyle() : 0;
}

bool CctTooltipCtrl::GetTipTexts(CwactTipTexts& texts) const {
    int index = 0;
    if (!m_pInfo || !GetCurrentToolIndex(index) || !m_pInfo->HasTip(index))
        return false;
    m_pInfo->GetName(index, texts.name);
    m_pInfo->GetUnits(index, texts.units);
    m_pInfo->GetExtra(index, texts.extra);
    texts.labelStyle = LabelStyle();
    return true;
}

bool CctTooltipCtrl::MeasureTip(RECT& rect) {
    CwactTipTexts texts;
    return GetTipTexts(texts) && MeasureTwoLine(texts, rect);
}

bool CctTooltipCtrl::PaintTip() {
    CwactTipTexts texts;
    if (!GetTipTexts(texts))
        return false;
    CPaintDC dc(this);
    PaintTwoLineClassic(dc, texts);
    return true;
}

bool CctTooltipCtrl::CustomPrepaint(NMTTCUSTOMDRAW* record) {
    CwactTipTexts texts;
    if (!record || !GetTipTexts(texts))
        return false;
    CustomPrepaintTwoLine(record, texts, ThemedExtra::BelowLabel);
    return true;
}
