/*
 * Fetches the current tool's texts from the provider and hands them to the two-line drawing of the
 * base class. MeasureTip, PaintTip and CustomPrepaint each start with GetTipTexts, so they agree
 * on whether a tool has such a tip.
 */
#include "views/common/CctTooltipCtrl.h"

#include "engine/document/settings/CjeGlobal.h"
#include "platform/windows/CPaintDC.h"

// ---- CctTooltipCtrlInfo ------------------------------------------------------------------------

CctTooltipCtrlInfo::~CctTooltipCtrlInfo() = default;

// A provider must override this to show anything, since the default refuses every tool and its
// texts are then not asked for.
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

int CctTooltipCtrl::LabelStyle() {
    return CjeGlobal::UserLabelStyle();
}

bool CctTooltipCtrl::GetTipTexts(CwactTipTexts& texts) const {
    int index = 0;
    // The order matters: HasTip needs both a provider and the index that GetCurrentToolIndex fills
    // in.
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
    // Constructed only once the texts are known, because CPaintDC begins painting and so validates
    // the window's update region; a false return above leaves that region untouched.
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
