// The real-valued channel: the base of the time, sensor, calculated, range, variable and
// timing channels. It keeps one double per item and, for a replay, a copy of the values
// as they stood when the replay was prepared.
#pragma once

#include "engine/document/channels/CjeBlockExtremes.h"
#include "engine/document/channels/CjeChData.h"
#include "engine/document/channels/CjeChannel.h"

#include <functional>

class CjeChannelReal : public CjeChannel {
public:
    CjeChannelReal() = default;
    ~CjeChannelReal() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool PrepareReplay(int argument, int& length) override;
    void ReplayItem(int item) override;

    void ClearItems() override;
    void Reserve(int count) override;
    void AddItem(int item) override;
    void DeleteItem(int item) override;
    void Truncate(int count) override;
    void Compact() override;
    void DeleteFirst(int count) override;
    bool EraseFrom(int item) override;

    // -999999 outside the store. Final: the fits, lines and hit tests read the store of a
    // real channel directly (GetValues), which holds only while this is the whole story.
    double GetValue(int item) final;
    // Only inside the store's size: the document sizes every store to its item count.
    void SetValue(int item, double value) override;

    const double* GetValueColumn(int first, int end) override;
    bool HoldsReadings() override;

    bool CanRecalculateBlock() override;
    bool PrepareRecalculateBlock(int first, int end) override;
    void RecalculateBlock(int first, int end) override;

    virtual double GetStoredValue(int index);
    // The channel for Save Selection As: only the items the test accepts carry values.
    virtual void SerializeWithData(CxxArchive& ar, const std::function<bool(int item)>& isItemSaved);
    virtual int GetCapacity();

    // Whoever asks for the store to write may write anywhere in it: the block extremes are
    // read again from the whole store the next time they are asked for. The reference is
    // for writing there and then, not to be kept across a search.
    CjeChDataReal& GetValues() {
        m_extremes.Invalidate(0);
        return m_values;
    }
    const CjeChDataReal& GetValues() const { return m_values; }
    // The extremes of the store's blocks of CjeBlockExtremes::kBlock items, current.
    const std::vector<CjeValueSpan>& GetBlockExtremes() {
        return m_extremes.Update(m_values.data(), m_values.size());
    }
    CjeChDataReal& GetReplayCopy() { return m_replay; }

protected:
    // The real-channel part as the document is being written: only the saved items during
    // a zone-only Save As, else everything.
    void SerializeForSave(CxxArchive& ar);
    // The channel part and the values, shared by both ways of writing.
    void SerializeChannel(CxxArchive& ar, int& version);
    void StoreQuietValues(int first, int end, const double* values) override;
    // Where a sensed block's values for items first to end - 1 are to be written: straight
    // into the store when the block continues it (its room taken without a fill that the
    // block would overwrite), else a column kept between blocks.
    double* SensedColumn(int first, int end);
    // Stores the block as StoreBlock does, the store grown to hold it first; values from
    // SensedColumn.
    void StoreSensedColumn(int first, int end, const double* values);
    // One sensed item stored as the two above store a block of one: a recording takes one
    // item a tick most of the time, and appends it in the room the run made.
    void StoreSensedValue(int item, double value);

    CjeChDataReal m_values;
    CjeChDataReal m_replay;
    // Every write to m_values from an item on marks the blocks from there (a change of the
    // store's size needs no mark).
    CjeBlockExtremes m_extremes;
};

// A channel's values by item, for the loops over whole recordings: a real channel's store
// is read in place, any other channel through GetValue. Valid while the store keeps its
// size.
class CjeValueReader {
public:
    explicit CjeValueReader(CjeChannel* channel) : m_channel(channel) {
        if (const auto* real = dynamic_cast<const CjeChannelReal*>(channel)) {
            m_direct = true;
            m_values = real->GetValues().data();
            m_size = real->GetValues().size();
        }
    }
    double operator()(int item) const {
        if (m_direct)
            return item >= 0 && static_cast<std::size_t>(item) < m_size ? m_values[item]
                                                                        : CjeChDataReal::Missing();
        return m_channel->GetValue(item);
    }
    // The store itself, or null for a channel without one.
    const double* Store() const { return m_direct ? m_values : nullptr; }
    std::size_t StoreSize() const { return m_size; }

private:
    CjeChannel* m_channel;
    bool m_direct = false;
    const double* m_values = nullptr;
    std::size_t m_size = 0;
};
