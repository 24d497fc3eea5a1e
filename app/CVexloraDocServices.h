// The program's services for its documents: the parts it makes them of, the user's profile in
// the engine globals, the connected interface, the system's clock and keyboard, the model
// language's recalculation pass and the main frame's bars and status bar.
#pragma once

#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeDocServices.h"

class CVexloraDocServices : public CjeDocServices {
public:
    // The real parts, which start-up installs (ProgramDocumentParts): a document made
    // before then, or after the exit, is an error.
    void SetPartCreators(CjeDocPartCreators creators) { m_parts = std::move(creators); }

    const CjeDocPartCreators& PartCreators() override { return m_parts; }
    int LabelStyle() override;
    CjeDocMode DocumentMode() override;
    void SetDocumentMode(CjeDocMode mode) override;
    int DefaultNoLimit() override;
    bool FindInput(int index, CjeInputInfo& info) override;
    bool TimespanList(CjdTimespanList& list) override;
    bool FaceIsStreaming() override;
    CjeFace* Face() override;
    std::int64_t CalendarNow() override;
    bool IsCtrlKeyDown() override;
    std::unique_ptr<CjeVariableTexts> MakeVariableTexts() override;
    void BeginRecalcPass(CjeDoc& doc, int count) override;
    void EndRecalcPass(CjeDoc& doc) override;
    void RelayoutBars() override;
    bool PlaybackThumbPosition(double& fraction) override;
    CjeLoggerHost* LoggerHost() override;
    CjeTimerHost* TimerHost() override;
    CjeFrameBars* FrameBars() override;
    CjeCursorStatus* CursorStatus() override;
    CjeScopeLink* ScopeLink() override;
    CjeScopeScreen* ScopeScreen() override;
    std::int32_t ReplayDuration() override;
    void SetReplayDuration(std::int32_t durationMs) override;

private:
    CjeDocPartCreators m_parts;
    // The profile's default and the program's start value stand in while there are no
    // engine globals or no application object.
    CjeDocMode m_documentMode = kDefaultDocumentMode;
    std::int32_t m_replayDuration = 5000;
};
