#include "engine/document/channels/CjeTimeBase.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "engine/records/CjdTimespan.h"

#include <algorithm>

namespace {

constexpr std::int32_t kMissingTick = INT32_MIN;

} // namespace

CxxDynamic& CjeTimeBase::Creator() {
    return CxxDynamicCreator<CjeTimeBase>::Instance("CjeTimeBase");
}

void CjeTimeBase::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        m_ticks.Serialize(ar);
        m_times.Serialize(ar);
        ar.Exchange(m_unit, m_period, m_explicit, m_tickMode);
        return;
    }
    // Stored ticks are whatever the file says until the grid is written again.
    m_gridCount = 0;
    if (version < 2) {
        // The first layout kept a whole timespan; only its item unit and period survive.
        CjdTimespan legacy;
        legacy.Serialize(ar);
        ar.Exchange(m_explicit, m_tickMode);
        m_ticks.Serialize(ar);
        m_times.Serialize(ar);
        m_unit = legacy.m_block.itemUnit;
        m_period = legacy.m_block.itemPeriod;
        return;
    }
    m_ticks.Serialize(ar);
    m_times.Serialize(ar);
    ar.Exchange(m_unit, m_period, m_explicit, m_tickMode);
}

double CjeTimeBase::GetTime(int item) const {
    if (m_tickMode) {
        const std::int32_t tick = m_ticks.Get(item);
        return tick == kMissingTick ? CjeChDataReal::Missing() : static_cast<double>(tick);
    }
    return m_times.Get(item);
}

void CjeTimeBase::Touched(int item) {
    m_gridCount = std::clamp(item, 0, m_gridCount);
}

void CjeTimeBase::SetTick(int item, std::int32_t tick) {
    Touched(item);
    if (m_tickMode)
        m_ticks.Set(item, tick);
    else
        m_times.Set(item, tick == kMissingTick ? CjeChDataReal::Missing() : static_cast<double>(tick));
}

void CjeTimeBase::SetAt(int item, std::int32_t tick, double time) {
    Touched(item);
    m_ticks.Set(item, tick);
    m_times.Set(item, time);
}

void CjeTimeBase::SetMissing(int item) {
    Touched(item);
    m_ticks.Set(item, kMissingTick);
    m_times.Set(item, CjeChDataReal::Missing());
    m_explicit = true;
}

void CjeTimeBase::SetGridItems(int first, int end) {
    if (first < 0 || end <= first)
        return;
    const auto count = static_cast<std::size_t>(end - first);
    const bool appended =
        m_ticks.size() == static_cast<std::size_t>(first) && m_times.size() == m_ticks.size();
    std::int32_t* ticks = nullptr;
    double* times = nullptr;
    if (appended) {
        ticks = m_ticks.GrowForOverwrite(count);
        times = m_times.GrowForOverwrite(count);
    } else {
        if (Count() < end || static_cast<int>(m_times.size()) < end)
            Resize(std::max({end, Count(), static_cast<int>(m_times.size())}));
        ticks = m_ticks.data() + first;
        times = m_times.data() + first;
    }
    const auto inRange = [](std::int64_t tick) { return tick <= INT32_MAX && tick > INT32_MIN; };
    const std::int64_t period = m_period;
    if (inRange(first * period) && inRange((end - 1) * period)) {
        // The grid is a straight line: with both ends in range every point between is.
        for (int i = first; i < end; ++i) {
            const std::int32_t tick = static_cast<std::int32_t>(i * period);
            ticks[i - first] = tick;
            times[i - first] = static_cast<double>(tick);
        }
    } else {
        for (int i = first; i < end; ++i) {
            // A grid point beyond the tick range has no tick: it is missing rather than wrapped.
            const std::int64_t tick = static_cast<std::int64_t>(i) * period;
            const bool missing = !inRange(tick);
            ticks[i - first] = missing ? kMissingTick : static_cast<std::int32_t>(tick);
            times[i - first] = missing ? CjeChDataReal::Missing() : static_cast<double>(tick);
        }
    }
    if (appended && !m_explicit && m_tickMode) {
        // What growing the stores (Resize) does before the items are set: the grid is written
        // on from where it is known; the block's ticks are its points already.
        const int from = m_gridPeriod == m_period ? std::min(m_gridCount, first) : 0;
        if (from < first) {
            FillRegularFrom(from);
        } else {
            m_gridCount = end;
            m_gridPeriod = m_period;
        }
    } else {
        Touched(first);
    }
}

void CjeTimeBase::FillRegular() {
    FillRegularFrom(0);
}

void CjeTimeBase::FillRegularFrom(int first) {
    // Each store is written up to its own size, in place: a recording grows the grid by a
    // tick's block every tick.
    const std::int64_t period = m_period;
    const auto tickAt = [period](int i) {
        // A grid point beyond the tick range has no tick: it is missing rather than wrapped.
        const std::int64_t tick = static_cast<std::int64_t>(i) * period;
        return tick > INT32_MAX || tick <= INT32_MIN ? kMissingTick : static_cast<std::int32_t>(tick);
    };
    if (m_tickMode) {
        std::int32_t* ticks = m_ticks.data();
        for (int i = std::max(first, 0), n = Count(); i < n; ++i)
            ticks[i] = tickAt(i);
    } else {
        double* times = m_times.data();
        for (int i = std::max(first, 0), n = static_cast<int>(m_times.size()); i < n; ++i) {
            const std::int32_t value = tickAt(i);
            times[i] = value == kMissingTick ? CjeChDataReal::Missing() : static_cast<double>(value);
        }
    }
    if (m_tickMode) {
        m_gridCount = Count();
        m_gridPeriod = m_period;
    } else {
        m_gridCount = 0;
    }
}

void CjeTimeBase::ClearTicks() {
    m_gridCount = 0;
    m_tickMode = true;
    std::fill(m_ticks.begin(), m_ticks.end(), kMissingTick);
}

bool CjeTimeBase::SetBase(std::int32_t unit, std::int32_t period, bool isExplicit) {
    const bool changed = unit != m_unit || period != m_period || isExplicit != m_explicit;
    m_tickMode = true;
    m_unit = unit;
    m_period = period;
    m_explicit = isExplicit;
    if (m_explicit)
        ClearTicks();
    else
        FillRegular();
    return changed;
}

void CjeTimeBase::Resize(int count) {
    // A recording grows a regular base by a tick's items, within the room the run made: their
    // ticks are the grid's next points, their times missing, as the refill below would leave
    // them, each store written once.
    const int n = Count();
    if (count > n && !m_explicit && m_tickMode && m_gridPeriod == m_period && m_gridCount == n &&
        m_times.size() == m_ticks.size() && m_ticks.capacity() >= static_cast<std::size_t>(count) &&
        m_times.capacity() >= static_cast<std::size_t>(count)) {
        const auto added = static_cast<std::size_t>(count - n);
        m_ticks.GrowForOverwrite(added);
        double* times = m_times.GrowForOverwrite(added);
        std::fill(times, times + added, CjeChDataReal::Missing());
        FillRegularFrom(n);
        return;
    }
    m_ticks.Resize(count, kMissingTick);
    m_times.Resize(count, CjeChDataReal::Missing());
    if (!m_explicit && m_tickMode) {
        // The ticks known to be on the grid already hold what a full refill would write.
        FillRegularFrom(m_gridPeriod == m_period ? std::min(m_gridCount, Count()) : 0);
    } else {
        m_gridCount = std::min(m_gridCount, Count());
    }
}

void CjeTimeBase::Reserve(int count) {
    m_ticks.Reserve(count);
    m_times.Reserve(count);
}

void CjeTimeBase::Clear() {
    m_gridCount = 0;
    m_ticks.clear();
    m_times.clear();
}

void CjeTimeBase::EraseFrom(int item) {
    Touched(item);
    m_ticks.ClearFrom(item);
    m_times.ClearFrom(item);
}

void CjeTimeBase::DeleteAt(int item) {
    Touched(item);
    m_ticks.RemoveAt(item);
    m_times.RemoveAt(item);
    // Closing the gap moves later items off the grid.
    m_explicit = true;
}

void CjeTimeBase::Compact() {
    m_gridCount = 0;
    const std::int64_t doubled = static_cast<std::int64_t>(m_period) * 2;
    m_period = doubled > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(doubled);
    m_ticks.Compact();
    m_times.Compact();
}

void CjeTimeBase::DropFirst(int n) {
    m_gridCount = 0;
    m_ticks.DropFirst(std::min(n, Count()));
    m_times.DropFirst(std::min(n, static_cast<int>(m_times.size())));
    // The recording starts at 0 again from its first real time; missing times have no
    // base and stay missing.
    const auto firstTick =
        std::find_if(m_ticks.begin(), m_ticks.end(), [](std::int32_t t) { return t != kMissingTick; });
    if (firstTick != m_ticks.end()) {
        const std::int64_t base = *firstTick;
        for (std::int32_t& t : m_ticks)
            if (t != kMissingTick)
                t = static_cast<std::int32_t>(std::clamp<std::int64_t>(t - base, INT32_MIN + 1LL, INT32_MAX));
    }
    const auto firstTime =
        std::find_if(m_times.begin(), m_times.end(), [](double t) { return !IsMissing(t); });
    if (firstTime != m_times.end()) {
        const double base = *firstTime;
        for (double& t : m_times)
            if (!IsMissing(t))
                t -= base;
    }
    if (!m_explicit && m_tickMode)
        FillRegular();
}
