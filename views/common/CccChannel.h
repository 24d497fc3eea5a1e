// An owner-drawn combo box of channels, with the filters of the channel picker menu: each
// entry shows the channel's label the way the axes show it (name, or symbol and name, with
// the units in the profile's label style). Positions in the box are positions among the
// objects that pass the filters, in list order.
#pragma once

#include "core/CxxTString.h"
#include "platform/controls/Controls.h"

#include <vector>

class CDataExchange;
class CjeSOB;
class CjeSOBList;

// Supplies the symbol, name and units shown for an object in place of its own.
class CccLabelSource {
public:
    virtual ~CccLabelSource() = default;
    virtual void GetLabelParts(CjeSOB* object, CxxTString& symbol, CxxTString& name, CxxTString& units) = 0;
};

// An entry of a selection: a mark the selection keeps, and the object.
struct CccChannelEntry {
    int mark = 0;
    CjeSOB* object = nullptr;
};

// The filters the channel combo shares with the channel picker menu.
struct CccChannelFilter {
    CjeSOB* excluded = nullptr;
    bool visibleOnly = false;
    bool itemOrTimeOnly = false;
    bool noFormulaVariables = false;
    bool noBoundVariables = false;
    bool noOptionVariables = false;
};
bool ChannelPassesFilter(CjeSOB* object, const CccChannelFilter& filter);

class CccChannel : public CComboBox {
public:
    CccChannel();

    // Loading fills the box from the objects and selects the selected object's position (no
    // selection when it is filtered out); saving takes the box's selection. Either way the
    // selected object becomes the object at that position when there is one, and stays as
    // it was when there is none.
    void FillChannels(CDataExchange* pDX, CjeSOB*& selected);
    // -1 when the object does not pass the filters or is not listed.
    int IndexOf(CjeSOB* object) const;
    // Null past the end.
    CjeSOB* ObjectAt(int position) const;
    bool Passes(CjeSOB* object) const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    // Not owned. The object list, or when it is null the selection's entries.
    CjeSOBList* m_objects = nullptr;
    const std::vector<CccChannelEntry>* m_entries = nullptr;
    CccLabelSource* m_labels = nullptr;
    bool m_visibleOnly = false;
    bool m_itemOrTimeOnly = false;
    bool m_noFormulaVariables = false;
    bool m_noBoundVariables = false;
    bool m_noOptionVariables = false;
    CjeSOB* m_excluded = nullptr;

private:
    template <class Fn>
    void ForEachListed(Fn fn) const;
    void Parts(CjeSOB* object, CxxTString& symbol, CxxTString& name, CxxTString& units) const;
    // The name, or "symbol : name" when the object has a symbol.
    static CxxTString EntryName(const CxxTString& symbol, const CxxTString& name);
};
