// A channel's answer to the scenes that show and move one value: the value now (the
// model's initial value, the live value or the value at the data cursor, as the document's
// monitor says), its range, colour, decimals, name and units, and the way back to set it.
// Every channel holds one by value; the archive may also make one of its own.
#pragma once

#include "engine/document/CjrSceneSource.h"

class CjeChannel;
class CjeDoc;

class CjeSceneSource : public CjrSceneSource {
public:
    CjeSceneSource() = default;
    ~CjeSceneSource() override;

    // From version 2 on the source stands in the archive's object table, so that the
    // scenes' references to it resolve to the channel's own source.
    void Serialize(CxxArchive& ar) override;
    std::int32_t GetColour() override;
    std::int32_t GetDecimals() override;
    void GetName(CxxTString& text) override;
    void GetUnits(CxxTString& text) override;

    void SetChannel(CjeChannel* channel) { m_channel = channel; }
    CjeChannel* GetChannel() const { return m_channel; }

    static CxxDynamic& Creator();

private:
    CjeChannel* m_channel = nullptr;
};

// Writes a part's channel as a reference, or reads one: the channel must already be in the
// stream (a new one read here would belong to nobody), and a part bound to its channel
// must name that channel.
void CjeExchangeOwnerChannel(CxxArchive& ar, CjeChannel*& channel);
