// The real-valued channel: the base of the time, sensor, calculated, range, variable and
// timing channels. It keeps one double per item and, for a replay, a copy of the values
// as they stood when the replay was prepared.
#pragma once

#include "engine/document/CjeChData.h"
#include "engine/document/CjeChannel.h"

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

    // -999999 outside the store.
    double GetValue(int item) override;
    // Only inside the store's size: the document sizes every store to its item count.
    void SetValue(int item, double value) override;

    const double* GetValueColumn(int first, int end) override;

    bool CanRecalculateBlock() override;
    bool PrepareRecalculateBlock(int first, int end) override;
    void RecalculateBlock(int first, int end) override;

    virtual double GetStoredValue(int index);
    // The channel for Save Selection As: only the items the test accepts carry values.
    virtual void SerializeWithData(CxxArchive& ar, const std::function<bool(int item)>& isItemSaved);
    virtual int GetCapacity();

    CjeChDataReal& GetValues() { return m_values; }
    CjeChDataReal& GetReplayCopy() { return m_replay; }

protected:
    // The real-channel part as the document is being written: only the saved items during
    // a zone-only Save As, else everything.
    void SerializeForSave(CxxArchive& ar);
    // The channel part and the values, shared by both ways of writing.
    void SerializeChannel(CxxArchive& ar, int& version);
    void StoreQuietValues(int first, int end, const double* values) override;

    CjeChDataReal m_values;
    CjeChDataReal m_replay;
};
