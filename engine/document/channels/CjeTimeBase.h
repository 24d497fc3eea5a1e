// The time channel's store of item times: either a regular grid (item x period) or an
// explicit time per item, held as integer ticks or, outside tick mode, as doubles in the
// base unit. A missing time is an INT32_MIN tick or a -999999 time, and stays missing
// through every conversion and rebasing.
#pragma once

#include "engine/document/channels/CjeChData.h"

#include <cstdint>

class CxxArchive;
class CxxDynamic;

class CjeTimeBase {
public:
    virtual ~CjeTimeBase() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // The time of the item in the base unit; -999999 when missing.
    double GetTime(int item) const;
    void SetTick(int item, std::int32_t tick);
    void SetAt(int item, std::int32_t tick, double time);
    void SetMissing(int item);
    void FillRegular();
    // Items first to end - 1 set as a recording sets them (SetAt), each at its place on the
    // grid of the period: appended when they continue the stores, with nothing written
    // first for them to overwrite, else set in place in stores grown to hold them.
    void SetGridItems(int first, int end);
    void ClearTicks();
    // True when the unit, the period or the explicit flag changed.
    bool SetBase(std::int32_t unit, std::int32_t period, bool isExplicit);
    void Resize(int count);
    void Reserve(int count);
    void Clear();
    void EraseFrom(int item);
    void DeleteAt(int item);
    void Compact();
    void DropFirst(int n);
    int Count() const { return static_cast<int>(m_ticks.size()); }

    bool m_explicit = false;
    bool m_tickMode = true;
    std::int32_t m_unit = 0;
    std::int32_t m_period = 0;
    CjeChDataTick m_ticks;
    CjeChDataReal m_times;

private:
    // Writes the grid from `first` on, up to the end of the stores.
    void FillRegularFrom(int first);
    // Nothing before `item` is known to be off the grid any more than it was.
    void Touched(int item);

    // The first m_gridCount ticks are known to be the grid of m_gridPeriod: a regular base
    // that grows by one item writes the new item's tick only, not every tick again.
    int m_gridCount = 0;
    std::int32_t m_gridPeriod = 0;
};
