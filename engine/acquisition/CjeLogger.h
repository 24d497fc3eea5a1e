// The base of the document's loggers: the logging state and waiting phase, the item
// counter and clock marks every run measures from, the status texts and lamp codes of the
// control panel, and virtual logging, which replays the items already stored in the
// document at the pace of the clock as if they arrived live.
//
// Everything runs on the user-interface thread: the document's tick calls Poll, or
// ReplayTick while virtual logging is armed.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/objects/CjeSOBKind.h"
#include "engine/document/parts/CjeDocParts.h"

#include <cstdint>
#include <initializer_list>

class CxxArchive;
class CxxDynamic;

class CjeLogger : public CjeLoggerPart {
public:
    CjeLogger();
    ~CjeLogger() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    // --- the loggers' virtual interface ---
    virtual bool ReservedQuery() { return false; }
    std::int32_t GetLastItemTick() const override { return static_cast<std::int32_t>(m_lastItemTick); }
    bool PrepareForDocument() override { return true; }
    bool IsChannelUsable(const CjeChannel*) const override { return true; }
    void Test() override;
    virtual void ReservedEmpty19() {}
    virtual void SetUpRemote() {}
    // Each text operation loads its text and answers the control panel's lamp code: 0 off,
    // 1 on, 2 and 3 running.
    virtual bool IsControlActive();
    virtual int GetControlText(CxxTString& text);
    virtual int GetStateText(CxxTString& text);
    virtual int GetActivityText(CxxTString& text);
    void ClearItems() override { m_itemsDone = 0; }
    void Reserve(int) override {}
    virtual void ItemAt(int) {}
    void GetDatum(int) override {}
    void ItemDeleted(int index) override;
    void ItemDeletedAlt(int index) override;
    void ItemsRemoved(int count) override;
    void ItemCountSet(int count) override;
    void ReservedEmpty33() override {}
    virtual void NotifyRunning();
    virtual void NotifyStopped();
    virtual void NotifyStarted();
    virtual void SetFlag17(bool value) { m_flag17 = value; }
    virtual void SetFlag16(bool value) { m_flag16 = value; }
    virtual void RestartMonitor();
    virtual void SetMonitorRate(bool flag);
    void Stop() override;
    void Start() override;
    void Step() override;
    void Pause2() override;
    void Pause() override {}
    void Poll() override {}
    virtual bool IsReplayControlActive() { return false; }
    virtual int GetReplayControlText(CxxTString& text);
    virtual int GetReplayStateText(CxxTString& text);
    virtual int GetReplayActivityText(CxxTString& text);
    virtual void ResetState();
    virtual void SetMonitoredInput(int value);

    // --- state ---
    // Stores the state; the engine's fast flag follows whether a run goes.
    void SetState(CjeLoggerState state);
    void ArmReplay();
    void BeginReplayRun(int source);

    // --- virtual logging ---
    bool StartReplay() override;
    bool ReplayTick() override;
    bool AppendReplayItem();
    void StopReplay() override;
    bool CancelReplay() override;
    bool RunReplayDialog(bool wasArmed);

    bool IsStopEnabled() const { return m_stopEnabled; }
    int GetPhase() const { return m_phase; }

    std::int32_t m_phase = 0;
    bool m_flag16 = false;
    bool m_flag17 = false;
    bool m_flag18 = false;
    bool m_flag19 = false;
    bool m_flag20 = false;
    bool m_flag21 = false;
    bool m_flag22 = false;
    bool m_flag23 = false;
    bool m_flag24 = false;
    bool m_stopEnabled = false;
    bool m_flag26 = false;
    bool m_flag27 = false;
    bool m_flag28 = false;
    bool m_flag29 = false;
    bool m_flag30 = false;
    std::int32_t m_tickOffset = 0;
    std::uint32_t m_startTick = 0;
    std::uint32_t m_lastItemTick = 0;
    std::int32_t m_pausedTime = 0;
    std::int32_t m_replayTotal = 0;

protected:
    // The document's active logger in a waiting phase answers "Trigger" or "Delay" with
    // lamp 1; false when it waits for nothing.
    bool GetWaitingText(CxxTString& text) const;
    bool IsActiveLogger() const;
    // No logger of the document runs or replays and the scope is idle: what every start
    // asks before the questions of its own mode.
    bool AllLoggersIdle() const;
    // A channel of one of the given recorded kinds (or a time channel that is no time
    // variable) is usable only when it holds items or something refers to it; every other
    // channel, and no channel, is usable.
    bool IsChannelUsableWithRecorded(const CjeChannel* channel,
                                     std::initializer_list<CjeSOBKind> recordedKinds) const;
    // As above, and the interface is connected and free, for the starts that talk to it.
    bool ReadyToStartWithInterface() const;
    // What a logger does on the document's mode and axis hints: a run of its own mode stops
    // as the mode is about to change, a changed mode or document starts its state afresh,
    // and the monitor restarts on the new axes. False for a hint it leaves to the logger.
    bool FollowDocumentHint(CjeHint hint, bool inOwnMode);
};

// The reason the data-loss question gives before stored data is replayed into a document
// that holds data: 0 when no channel holds recorded items, 3 when the document's item grid
// would be replaced as well, else 4.
int CjeReplayLossReason(CjeDoc& doc);
