/*
 * Draws one channel as a line of text inside a sunken edge. SetChannel stores the channel and the
 * namer, and DrawItem reads both afresh at each paint through LabelText and UnitsText, so both
 * objects must outlive their use here.
 */
#include "views/common/CcbLabelButton.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "platform/gdi/CDC.h"
#include "views/common/CdwDC.h"

void CcbLabelButton::SetChannel(CjeChannel* channel, CjeSOBNamer* namer) {
    m_channel = channel;
    m_namer = namer;
    // There is no test for an unchanged channel, so passing the same pair again repaints the
    // button after the namer's texts have changed.
    if (m_hWnd)
        Invalidate(FALSE);
}

CxxTString CcbLabelButton::LabelText() const {
    if (!m_channel)
        return {};
    const CxxTString name = m_namer ? m_namer->GetName(m_channel) : m_channel->GetName();
    const CxxTString symbol = m_namer ? m_namer->GetSymbol(m_channel) : m_channel->GetSymbol();
    if (symbol.empty())
        return name;
    return symbol + u" : " + name;
}

CxxTString CcbLabelButton::UnitsText() const {
    if (!m_channel)
        return {};
    return m_namer ? m_namer->GetUnits(m_channel) : m_channel->GetUnits();
}

void CcbLabelButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    RECT rect = item->rcItem;
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    // BF_ADJUST shrinks rect to the inside of the edge, and that smaller rect later becomes the
    // clip area.
    DrawEdge(dc->GetSafeHdc(), &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (!m_channel)
        return;
    COLORREF colour = GetSysColor(COLOR_BTNTEXT);
    if (item->itemState & ODS_DISABLED) {
        colour = GetSysColor(COLOR_GRAYTEXT);
        // A grey of 0 would be plain black, so the shadow colour stands in to keep the disabled
        // look.
        if (colour == 0)
            colour = GetSysColor(COLOR_BTNSHADOW);
    }
    const COLORREF oldText = dc->SetTextColor(colour);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CFont* font = GetFont();
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    const CxxTString label = LabelText();
    const CxxTString units = UnitsText();
    CdwDC text;
    text.Bind(dc);
    const int style = m_channel->GetLabelStyle();
    const CSize size = text.MeasureAxisLabel(label, units, style);
    const int height = item->rcItem.bottom - item->rcItem.top;
    // Centres the text, or starts it at the top when it is too tall: a height of 20 and text of 14
    // give an offset of 3.
    const int y = size.cy > height ? item->rcItem.top : item->rcItem.top + (height - size.cy) / 2;
    // Saving the DC here lets RestoreDC drop the clip while the font and colours stay set until
    // they are put back below.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    text.DrawAxisLabel(item->rcItem.left + 3, y, label, units, style);
    dc->RestoreDC(saved);
    text.Bind(nullptr);
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
}
