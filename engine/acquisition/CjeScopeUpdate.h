// Paces the Scope view's redrawing against the sweeps arriving: the view redraws when data
// waits and either half its own average drawing time has passed since the last drawing or
// half a second since the last redraw, so that a slow machine still shows the newest sweep
// and a fast one is not redrawn faster than it can draw. Used on the user-interface thread
// only.
#pragma once

#include "engine/document/parts/CjeDocRoot.h"

#include <cstdint>

class CjeScopeUpdate : public CjeDocRoot {
public:
    static constexpr std::int32_t kMaxInterval = 500;

    // A capture start: no drawings measured, nothing waiting.
    void Reset();
    void MarkDrawStart();
    void MarkDrawEnd();
    // New data from point `first` to `last`; `complete` asks for a full redraw.
    void NoteFrame(bool complete, std::int32_t first, std::int32_t last);
    bool IsRedrawDue() const;
    void MarkRedrawn();

    std::int32_t m_maxInterval = kMaxInterval;
    std::uint32_t m_drawStart = 0;
    std::uint32_t m_drawEnd = 0;
    double m_drawCount = 0;
    double m_drawAverage = 0;
    bool m_dataWaiting = false;
    bool m_fullRedraw = false;
    std::int32_t m_rangeFirst = 0;
    std::int32_t m_rangeLast = 0;
    std::uint32_t m_lastRedraw = 0;
};
