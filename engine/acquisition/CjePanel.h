// The document part behind the control panel: it fills the control bar's eight channel
// slots and its x and y reading slots from the document (the channels while nothing is
// analysed, the analysis monitor's readings otherwise), keeps them current at a throttled
// rate while data is recorded, shows the active logger's status texts and lamps, supplies
// the texts of the bar's buttons by document mode, and turns clicks on the bar into
// document actions. It stores nothing but its class version.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/parts/CjeUpdate.h"

#include <array>
#include <cstdint>

class CaaPopupMenu;
class CjeChannel;
class CjeCursor;
class CjeLogger;
class CjeLoggerPart;
class CjeMonitor;
class CjeMonitorPart;

class CjePanel : public CjeDocRoot {
public:
    static constexpr int kSlots = 8;
    // The flag bytes the bar shows and enables its buttons by.
    using ButtonState = std::array<std::uint8_t, 13>;

    CjePanel();

    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    static CxxDynamic& Creator();

    // --- filling and refreshing ---
    void SetEntryCount(int count);
    int ClampFirstSlot(int n) const;
    // The bar's spin control: -1 and +1.
    void Scroll(int delta);
    void ClearSlot(int slot);
    void FillFromChannels();
    void FillFromMonitor();
    void RefreshValues();
    void RefreshStatus();
    void RefreshStatusLine();
    // The document's idle tick: the second lamp alone.
    void RefreshStatusLamp();
    void RefreshAll();
    void GetButtonState(ButtonState& record);

    // --- texts of the bar's buttons, by command number; false for a button without text ---
    bool GetButtonTexts(int command, CxxTString& prompt, CxxTString& tip);
    // The texts of a channel's button or value wherever a bar shows the channel (the Key bar's
    // slots as well as the rows).
    void GetChannelTexts(CjeChannel* channel, bool valueField, CxxTString& prompt, CxxTString& tip);
    void GetXReadingLabel(CxxTString& text);
    void GetXReadingTip(CxxTString& text);

    // --- clicks ---
    void OnSlotCommand(int slot);
    void OnSlotButton(int slot);
    void OnSlotMenu(CaaPopupMenu* menu, int slot);
    void OnMonitorButton();
    void OnMonitorButtonMenu();
    void OnYReadingButton();
    void OnYReadingButtonMenu();
    void ClearCursor();
    void SelectReadings();
    void ShowCursorReadings();
    void ToggleCursorFlag();
    void CursorReadingIndices();
    void OnTimingChoice(int choice);
    void OnTimingChoice2(int choice);

    int GetFirstSlot() const { return m_firstSlot; }
    int GetEntryCount() const { return m_entryCount; }

    CjeUpdate m_update;
    std::uint32_t m_statusTime = 0;
    std::int32_t m_firstSlot = 0;
    std::int32_t m_entryCount = 0;

private:
    // Whether Ctrl is held while the user clicks a slot or reading.
    bool CtrlKeyDown() const;
    CjeMonitor* Monitor() const;
    // The active logger as a logger, none for a stand-in.
    CjeLogger* ActiveLogger() const;
    CjeCursor* Cursor() const;
    int MonitorKind() const;
    // The channel shown in a bar slot: the channel list's entry while nothing is analysed,
    // the monitor slot's channel otherwise.
    CjeChannel* SlotChannel(int slot) const;
    void StepReadingDecimals(bool xReading, bool up);
    void OnReadingClick(bool xReading, bool up);
    void SetLamp(int lamp, int code);

    // The typed parts the running tick reads, cast once per part: a document's parts live
    // as long as the document, and the panel is told of a document change.
    mutable const CjeMonitorPart* m_monitorPart = nullptr;
    mutable CjeMonitor* m_monitor = nullptr;
    mutable const CjeLoggerPart* m_loggerPart = nullptr;
    mutable CjeLogger* m_logger = nullptr;
};
