// The base of every channel: a named data column with units, symbol, decimals and colour,
// and the range of items that hold data. The base holds no values of its own: its value
// at an item is the item number; the real stores live in the channel classes.
#pragma once

#include "engine/document/CjeOrder.h"
#include "engine/document/CjeSOB.h"

// The value of a failed evaluation; with kCjeMissing the two sentinels, compared exactly.
constexpr double kCjeFailed = -999999.9;
inline bool CjeIsSentinel(double v) {
    return v == kCjeMissing || v == kCjeFailed;
}

class CjeChannel : public CjeSOB {
public:
    CjeChannel();

    // --- shared slots the channel answers ---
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
    void ResetOrder() override;

    // --- the channel's own slots ---
    virtual void SetFirstItem(int item) { m_firstItem = item; }
    virtual void SetItemCount(int count) { m_itemCount = count; }
    virtual double GetValue(int item) { return static_cast<double>(item); }
    virtual void SetValue(int, double) {}
    // Display order: item channel, time channel, sensors and timing, calculated and the
    // rest; within a group the order of creation (the master list).
    virtual int CompareOrder(CjeChannel* other);
    // A channel that refers to the other comes after it; otherwise the display order.
    virtual int CompareEvaluationOrder(CjeChannel* other);
    // Positions in the system part's display-ordered channel list.
    virtual int CompareListOrder(CjeChannel* other);
    virtual bool HasItems() { return m_itemCount != m_firstItem; }
    virtual bool EraseFrom(int item);
    // Sorting items: by value in the direction asked, the sentinels after every real value,
    // equal values by item number. Never a strict weak order (an item against itself gives
    // -1): sort with it only through CjeOrder.
    virtual int CompareItems(int a, int b, bool ascending);
    // Whether CompareItems orders by GetValue alone, as the base does; a class that compares
    // otherwise answers false so that the order sorts through its comparison.
    virtual bool OrdersByValue() { return true; }
    // The item channel answers whether the Table hides an item's row.
    virtual bool IsRowHidden(int) { return false; }
    virtual int GetMaxItems() { return 2147483647; }
    // The unit of a time channel's values (TimeUnit); 0 for channels that hold no times.
    virtual int GetTimeUnit() { return 0; }
    virtual void ApplyTimeUnit(int) {}
    // The items a time channel's timespan covers (its no-limit count when that is set).
    virtual int GetTimespanItemCount() { return 0; }
    // The time channel takes the interface's timespan nearest its own; false when the
    // interface offers none.
    virtual bool LoadDefaultTimespan() { return false; }
    // The item channel refreshes the picture the Model window shows of it.
    virtual void UpdateModelPicture() {}
    // The item and time channels take their scale from the modeller's stepping channel.
    virtual void ApplyModellerScale() {}

    // The range the channel's axis draws (its scale's displayed range).
    void GetDisplayedRange(double& minimum, double& maximum);
    CjeOrder& GetOrder() { return m_order; }
    // The order, rebuilt first when it is out of date.
    CjeOrder& GetValidOrder();

    int GetFirstItem() const { return m_firstItem; }
    int GetItemCount() const { return m_itemCount; }
    void SetName(const CxxTString& name) { m_name = name; }
    void SetUnits(const CxxTString& units) { m_units = units; }
    void SetSymbol(const CxxTString& symbol) { m_symbol = symbol; }
    // The live value during a run; an item is added only while it is a number.
    void SetLive(double value) { m_liveValue = value; }
    virtual double GetLiveValue() { return m_liveValue; }
    virtual bool SetLiveValue(double value);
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
    // Takes the item into the range of items that hold data.
    void ExtendTo(int item);

    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_symbol;
    std::int32_t m_firstItem = 0;
    std::int32_t m_itemCount = 0;
    double m_liveValue = kCjeMissing;
    CjeOrder m_order;
};
