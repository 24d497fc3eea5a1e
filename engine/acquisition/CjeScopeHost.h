// What the scope's spectrum, signal generator and wave sound ask of the scope part that
// embeds them. The scope part answers from its own fields; tests answer from a fixture.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>

class CWnd;
class CjdTimespan;
class CjeScopeSG;
struct ScopeFrameRecord;

class CjeScopeHost {
public:
    virtual ~CjeScopeHost() = default;

    // The sweep last taken out for display.
    virtual const ScopeFrameRecord& GetWorkingFrame() const = 0;
    // The sweep's timespan: its items, item period and unit, and the time axis's unit.
    virtual const CjdTimespan& GetTimespan() const = 0;
    virtual CjeScopeSG& GetGenerator() = 0;
    // Colour and channel name of scope input 0 or 1.
    virtual std::int32_t GetInputColour(int which) const = 0;
    virtual CxxTString GetInputName(int which) const = 0;
    // The spectrum pane alone, or the whole Scope view when an axis changed.
    virtual void RedrawSpectrum(bool wholeView) = 0;
    // Owner of the wave output and of the file dialog; null without a main window.
    virtual CWnd* GetMainFrame() const = 0;
};
