// The picker menus: small popup menus listing what the user can choose at a spot (channels,
// constants, sensors, time units, graph formats, join styles, pane layouts, scope durations).
// Listed entries carry the ids 57000 upward in list order, at most 500 of them so that they
// never reach the commands beyond; each menu's lookup walks the same list with the same
// filters, so an entry's position names its object.
#pragma once

#include "core/CxxBitmap.h"
#include "core/CxxTString.h"
#include "framework/CaaPopupMenu.h"
#include "platform/gdi/CGdiObject.h"

#include <array>
#include <cstdint>

class CjdSenList;
class CjdSensor;
class CjeSOB;
class CjeSOBList;
struct FaceInfoRecord;

// The listed entries' ids and how many there may be.
constexpr UINT kPickerFirstId = 57000;
constexpr int kPickerMaxEntries = 500;

// Supplies the symbol, name and units shown for an object in place of its own.
class CcmLabelSource {
public:
    virtual ~CcmLabelSource() = default;
    virtual void GetLabelParts(CjeSOB* object, CxxTString& symbol, CxxTString& name, CxxTString& units) = 0;
};

class CcmChannel : public CaaPopupMenu {
public:
    CcmChannel() { ResetFilters(); }
    void ResetFilters();
    // True when the menu has at least one entry.
    virtual bool Build();
    // The position-th object that passes the filters; false past the end.
    bool GetChannelAt(CjeSOB*& object, int position) const;
    void OnMeasureItem(MEASUREITEMSTRUCT* item);
    void OnDrawItem(DRAWITEMSTRUCT* item);
    // The entries as the menu shows them.
    void MeasureItem(LPMEASUREITEMSTRUCT item) override { OnMeasureItem(item); }
    void DrawItem(LPDRAWITEMSTRUCT item) override { OnDrawItem(item); }

    bool m_editChannels = false;
    CjeSOBList* m_objects = nullptr;
    CcmLabelSource* m_labels = nullptr;
    bool m_timeUnits = false;
    bool m_axis = false;
    bool m_digits = false;
    bool m_visibleOnly = false;
    bool m_itemOrTimeOnly = false;
    bool m_noFormulaVariables = false;
    bool m_noBoundVariables = false;
    bool m_noOptionVariables = false;
    CjeSOB* m_excluded = nullptr;
    CjeSOB* m_checked = nullptr;
    bool m_none = false;
    bool m_textEntries = false;

private:
    bool Passes(CjeSOB* object) const;
    void Parts(CjeSOB* object, CxxTString& symbol, CxxTString& name, CxxTString& units) const;
};

class CcmConstant : public CaaPopupMenu {
public:
    virtual bool Build();
    bool GetConstantAt(CjeSOB*& object, int position) const;
    bool m_editConstants = false;
    CjeSOBList* m_objects = nullptr;
};

class CcmSensor : public CaaPopupMenu {
public:
    virtual bool Build();
    // Copies the position-th listed sensor into the record; false past the end (no copy).
    bool GetSensorAt(CjdSensor& sensor, int position) const;
    const CjdSenList* m_sensors = nullptr;
    bool m_includeFirst = true;
    bool m_includeSecond = true;
    bool m_more = false;

private:
    bool Listed(int index) const;
};

class CcmUnit : public CaaPopupMenu {
public:
    virtual bool Build();
};

// Picture menus: the pictures are loaded on the first build and kept.
template <int N>
class CcmPictureMenu : public CaaPopupMenu {
public:
    virtual bool Build();
    // The position of a code: the same for the menu's codes, 0 for any other.
    static bool ItemFromCode(int& item, int code) {
        item = code >= 0 && code < N ? code : 0;
        return true;
    }

protected:
    explicit CcmPictureMenu(std::array<UINT, N> ids) : m_ids(ids) {}
    std::array<UINT, N> m_ids;
    std::array<CxxBitmap, N> m_bitmaps;
};

class CcmFormat : public CcmPictureMenu<5> {
public:
    CcmFormat();
    static bool ItemFromFormat(int& item, int code) { return ItemFromCode(item, code); }
};

class CcmJoinStyle : public CcmPictureMenu<4> {
public:
    CcmJoinStyle();
    static bool ItemFromStyle(int& item, int code) { return ItemFromCode(item, code); }
};

class CcmPanes : public CcmPictureMenu<4> {
public:
    CcmPanes();
};

class CcmScopeDuration : public CaaPopupMenu {
public:
    // Walks from the interface's shortest sweep to its longest; false without the interface.
    virtual bool Build();
    bool DurationAt(std::int32_t& duration, int position) const;
    // The entry text of a candidate, or empty when the candidate is not listed.
    static CxxTString EntryText(std::int32_t duration);
    const FaceInfoRecord* m_face = nullptr;

private:
    template <class Fn>
    void Walk(Fn fn) const;
};
