/*
 * Fills, measures and draws a combo box whose rows are the listed objects that pass the filters.
 * No row keeps its object: ForEachListed walks the list, Passes filters it, and IndexOf and
 * ObjectAt translate between object and row by counting. The rows therefore match the objects only
 * while the list, the filters and the order of the rows stay as they were when FillChannels loaded
 * the box.
 */
#include "views/common/CccChannel.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOBList.h"
#include "platform/controls/CDialog.h"
#include "platform/gdi/SysColors.h"
#include "views/common/CdwDC.h"

#include <algorithm>

CccChannel::CccChannel() = default;

// The object list wins whenever it is set, even if it is empty; the entries are walked only when
// it is null. The index counts every listed object, including those the filters reject.
template <class Fn>
void CccChannel::ForEachListed(Fn fn) const {
    // fn(object, list index) answers false to stop the walk.
    if (m_objects) {
        int index = 0;
        for (CjeSOB* object : *m_objects)
            if (!fn(object, index++))
                return;
    } else if (m_entries) {
        int index = 0;
        for (const CccChannelEntry& entry : *m_entries)
            if (!fn(entry.object, index++))
                return;
    }
}

bool ChannelPassesFilter(CjeSOB* object, const CccChannelFilter& filter) {
    if (!object || object == filter.excluded)
        return false;
    auto* channel = dynamic_cast<CjeChannel*>(object);
    // Only a CjeChannel carries the displayed flag, so an object of another type passes this
    // filter.
    if (filter.visibleOnly && channel && !channel->m_displayed)
        return false;
    if (filter.itemOrTimeOnly && !object->IsItemOrTimeChannel())
        return false;
    // The last three filters concern the variable kinds alone; any other kind that gets this far
    // passes.
    const CjeSOBKind kind = object->GetKind();
    if (kind == CjeSOBKind::Variable || kind == CjeSOBKind::SteppedVariable ||
        kind == CjeSOBKind::FormulaVariable) {
        auto* variable = dynamic_cast<CjeChannelVariable*>(object);
        if (filter.noFormulaVariables && variable && variable->HasEvalTokens())
            return false;
        // Decided by the kind alone, so it holds even when the cast above gives null.
        if (filter.noBoundVariables && kind == CjeSOBKind::SteppedVariable)
            return false;
        if (filter.noOptionVariables && variable && variable->m_wizardOption)
            return false;
    }
    return true;
}

bool CccChannel::Passes(CjeSOB* object) const {
    return ChannelPassesFilter(object, {m_excluded, m_visibleOnly, m_itemOrTimeOnly, m_noFormulaVariables,
                                        m_noBoundVariables, m_noOptionVariables});
}

int CccChannel::IndexOf(CjeSOB* object) const {
    int position = 0, found = -1;
    if (!object)
        return -1;
    ForEachListed([&](CjeSOB* candidate, int) {
        if (!Passes(candidate))
            return true;
        if (candidate == object) {
            found = position;
            return false;
        }
        // Rejected objects return before this count. With A, B and C listed and B filtered out, C
        // has position 1.
        ++position;
        return true;
    });
    return found;
}

CjeSOB* CccChannel::ObjectAt(int position) const {
    CjeSOB* found = nullptr;
    if (position < 0)
        return nullptr;
    int at = 0;
    ForEachListed([&](CjeSOB* candidate, int) {
        if (!Passes(candidate))
            return true;
        if (at++ == position) {
            found = candidate;
            return false;
        }
        return true;
    });
    return found;
}

void CccChannel::Parts(CjeSOB* object, CxxTString& symbol, CxxTString& name, CxxTString& units) const {
    // A label source replaces all three texts at once; they are never mixed with the object's own.
    if (m_labels) {
        m_labels->GetLabelParts(object, symbol, name, units);
        return;
    }
    symbol = object->GetSymbol();
    name = object->GetName();
    units = object->GetUnits();
}

CxxTString CccChannel::EntryName(const CxxTString& symbol, const CxxTString& name) {
    if (symbol.empty())
        return name;
    CxxTString text = symbol;
    text += u" : ";
    text += name;
    return text;
}

void CccChannel::FillChannels(CDataExchange* pDX, CjeSOB*& selected) {
    // A null pDX counts as loading.
    const bool saving = pDX && pDX->m_bSaveAndValidate;
    if (!saving && GetSafeHwnd()) {
        ResetContent();
        ForEachListed([&](CjeSOB* object, int index) {
            if (!Passes(object))
                return true;
            CxxTString symbol, name, units, label;
            Parts(object, symbol, name, units);
            CjeSOB::ComposeLabel(label, symbol, name, units, object->GetLabelStyle());
            const int added = AddString(label.c_str());
            // The item data holds the index in the unfiltered list, not the row: with the second
            // of three objects filtered out, the third sits in row 1 with data 2.
            if (added >= 0)
                SetItemData(added, static_cast<DWORD_PTR>(index));
            return true;
        });
    }
    // Without a window this position is used as it stands, so a listed object simply stays
    // selected.
    int position = IndexOf(selected);
    if (GetSafeHwnd()) {
        if (saving)
            position = GetCurSel();
        else
            SetCurSel(position);
    }
    // A position of -1, from an empty selection or a filtered-out object, finds nothing and leaves
    // the caller's pointer alone.
    if (CjeSOB* object = ObjectAt(position))
        selected = object;
}

void CccChannel::MeasureItem(LPMEASUREITEMSTRUCT item) {
    if (!item)
        return;
    CjeSOB* object = ObjectAt(static_cast<int>(item->itemID));
    CSize size(0, 0);
    if (object) {
        CxxTString symbol, name, units;
        Parts(object, symbol, name, units);
        // Measuring needs a DC but draws nothing, so a memory DC with the box's font is enough.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* font = GetSafeHwnd() ? GetFont() : nullptr;
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        CdwDC text;
        text.Bind(&dc);
        size = text.MeasureAxisLabel(EntryName(symbol, name), units, object->GetLabelStyle());
        text.Bind(nullptr);
        if (old)
            dc.SelectObject(old);
    }
    // The check mark's size is the least a row gets, also when no object is found for it.
    size.cx = std::max<LONG>(size.cx, GetSystemMetrics(SM_CXMENUCHECK));
    size.cy = std::max<LONG>(size.cy, GetSystemMetrics(SM_CYMENUCHECK));
    // The borders are added after the minimum: with borders of 1 pixel, a 100 by 16 label gives a
    // row of 104 by 18.
    item->itemWidth = static_cast<UINT>(size.cx + 4 * GetSystemMetrics(SM_CXBORDER));
    item->itemHeight = static_cast<UINT>(size.cy + 2 * GetSystemMetrics(SM_CYBORDER));
}

void CccChannel::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF oldText = dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const COLORREF oldBack = dc->SetBkColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const RECT& r = item->rcItem;
    dc->FillSolidRect(&r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An itemID of -1, which Windows sends for an empty box, becomes position -1 and finds no
    // object, so only the background and any focus frame are drawn.
    if (CjeSOB* object = ObjectAt(static_cast<int>(item->itemID))) {
        CxxTString symbol, name, units;
        Parts(object, symbol, name, units);
        const CxxTString label = EntryName(symbol, name);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        CFont* font = GetSafeHwnd() ? GetFont() : nullptr;
        CFont* old = font ? dc->SelectObject(font) : nullptr;
        CdwDC text;
        text.Bind(dc);
        const int style = object->GetLabelStyle();
        const CSize size = text.MeasureAxisLabel(label, units, style);
        const int height = r.bottom - r.top;
        const int y = size.cy > height ? r.top : r.top + (height - size.cy) / 2;
        // The left inset of two borders is half of the extra width MeasureItem adds.
        text.DrawAxisLabel(r.left + 2 * GetSystemMetrics(SM_CXBORDER), y, label, units, style);
        // The text helper is unbound before the old font goes back into the DC.
        text.Bind(nullptr);
        if (old)
            dc->SelectObject(old);
        dc->SetBkMode(oldMode);
    }
    if (item->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&r);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}
