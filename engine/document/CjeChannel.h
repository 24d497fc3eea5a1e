// The base of every channel: a named data column with units, symbol, decimals and colour,
// and the range of items that hold data. The base holds no values of its own: its value
// at an item is the item number; the real stores live in the channel classes.
#pragma once

#include "engine/document/CjeSOB.h"

class CjeChannel : public CjeSOB {
public:
    CjeChannel() = default;

    // --- shared slots the channel answers ----------------------------------------------------
    const CxxTString& GetName() override { return m_name; }
    const CxxTString& GetUnits() override { return m_units; }
    const CxxTString& GetSymbol() override { return m_symbol; }
    bool HasValue() override { return true; }
    // Symbol, name and colour of a new channel, and room for the document's items.
    void InitNew() override;
    bool AcceptsKind(int kind) const override;

    void ClearItems() override;
    void Reserve(int count) override;
    void AddItem(int item) override;
    void AddItemAlways(int item) override;
    void DeleteItem(int item) override;
    void Truncate(int count) override;
    void Compact() override;
    void DeleteFirst(int count) override;

    // --- the channel's own slots --------------------------------------------------------------
    virtual void SetFirstItem(int item) { m_firstItem = item; }
    virtual void SetItemCount(int count) { m_itemCount = count; }
    virtual double GetValue(int item) { return static_cast<double>(item); }
    virtual void SetValue(int, double) {}
    // Display order: item channel, time channel, sensors and timing, calculated and the
    // rest; within a group the order of creation (the master list).
    virtual int CompareOrder(CjeChannel* other);
    // Positions in the system part's display-ordered channel list.
    virtual int CompareListOrder(CjeChannel* other);
    virtual bool HasItems() { return m_itemCount != m_firstItem; }
    virtual int GetMaxItems() { return 2147483647; }
    // The unit of a time channel's values (TimeUnit); 0 for channels that hold no times.
    virtual int GetTimeUnit() { return 0; }
    virtual void ApplyTimeUnit(int) {}
    // The items a time channel's timespan covers (its no-limit count when that is set).
    virtual int GetTimespanItemCount() { return 0; }

    int GetFirstItem() const { return m_firstItem; }
    int GetItemCount() const { return m_itemCount; }
    void SetName(const CxxTString& name) { m_name = name; }
    void SetUnits(const CxxTString& units) { m_units = units; }
    void SetSymbol(const CxxTString& symbol) { m_symbol = symbol; }
    // The live value during a run; an item is added only while it is a number.
    void SetLive(double value) { m_liveValue = value; }
    bool IsLiveValid() const;

    // The display group of a kind code (lower groups come first).
    static int DisplayGroup(int kind);

    bool m_shown = true;
    bool m_displayed = true;
    CxxTString m_comment;
    std::int32_t m_decimals = 1;
    std::int32_t m_colour = 0x2000000;
    std::int32_t m_style = 1;
    std::int32_t m_state = 0;
    CaaMedia* m_media = nullptr;

protected:
    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_symbol;
    std::int32_t m_firstItem = 0;
    std::int32_t m_itemCount = 0;
    double m_liveValue = kCjeMissing;
};
