// The document part behind the Digits bar: it decides which readings the bar shows in
// large digits (every reading of the analysis monitor, or the one of a chosen channel),
// fills each readout with its texts, colour and digits skin, and refreshes the values at a
// throttled rate while data is recorded. It acts only while the monitor analyses (its kind
// is not 0). The channel and three layout flags are stored with the document.
#pragma once

#include "core/CxxTString.h"
#include "engine/acquisition/CjeReadoutRoot.h"
#include "engine/document/parts/CjeUpdate.h"

class CaaMedia;
namespace cjebars {
class CbarDigitsSlot;
}
class CjeChannel;
class CjeMonitor;
class CjeMonitorSlot;

// The label of a reading: the channel's symbol, " : " and the name part, which is the
// channel's name followed by a space and the analysis text when there is one; the name part
// is left out when the name is shown apart.
CxxTString CjeReadingLabel(CjeChannel* channel, const CxxTString& analysis, bool nameShownApart);

class CjeDigits : public CjeReadoutRoot {
public:
    CjeDigits() = default;

    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    // The legacy trailer of old documents: the base layout and the channel.
    void LoadTrailer(CxxArchive& ar, int kind) override;
    static CxxDynamic& Creator();

    // The menu's choices: a channel (null: "All") and the "Name", "Unit" and "Label" items.
    void SetChannel(CjeChannel* channel);
    void ToggleName();
    void ToggleUnit();
    void ToggleLabel();
    void ForgetChannel(CjeSOB* object);

    void Rebuild() override;
    void Refresh();
    void Start() override;
    void Stop() override;
    void BuildForAll();
    void BuildForChannel();
    void RefreshAll();
    void RefreshChannel();

    // A click on a readout with the Ctrl key down steps its channel's decimals.
    void OnCtrlClick(int readout, bool up);
    CjeChannel* ReadoutChannel(int index) const;

    // The media list's questions about a skin the readouts may hold.
    bool UsesMedia(const CaaMedia* object) const;
    void DropMedia(const CaaMedia* object);

    CjeChannel* GetChannel() const { return m_channel; }

    CjeUpdate m_update;
    CjeChannel* m_channel = nullptr;
    bool m_showName = false;
    bool m_showUnit = false;
    bool m_showLabel = true;

private:
    // The monitor's texts, rate, title and font onto the bar.
    bool PrepareBar(CxxTString& first, CxxTString& second);
    void FillReadout(cjebars::CbarDigitsSlot& readout, CjeMonitorSlot& slot, const CxxTString& analysis,
                     bool xReading);
};
