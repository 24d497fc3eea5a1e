// A scope part stand-in for the spectrum, generator and wave-sound tests: a working frame,
// a timespan, a generator, the input labels, and a count of the redraws asked for.
#pragma once

#include "engine/acquisition/CjeScopeHost.h"
#include "engine/acquisition/CjeScopeSG.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdTimespan.h"

#include <cmath>
#include <memory>

class ScopeHostDouble : public CjeScopeHost {
public:
    ScopeHostDouble() : frame(std::make_unique<ScopeFrameRecord>()) {
        InitScopeFrame(frame.get());
        timespan.SetByDuration(-1000000, 20000, 1001);
        generator.Bind(this);
    }

    const ScopeFrameRecord& GetWorkingFrame() const override { return *frame; }
    const CjdTimespan& GetTimespan() const override { return timespan; }
    CjeScopeSG& GetGenerator() override { return generator; }
    std::int32_t GetInputColour(int which) const override { return which == 0 ? 0x0000FF : 0x00FF00; }
    CxxTString GetInputName(int which) const override { return which == 0 ? u"Voltage" : u"Current"; }
    void RedrawSpectrum(bool wholeView) override { ++(wholeView ? wholeRedraws : paneRedraws); }
    CWnd* GetMainFrame() const override { return nullptr; }

    // A sweep of n points `step` microseconds apart on input 0: a cosine of the amplitude at
    // the frequency (hertz) over a constant.
    void SetSweep(int n, int stepUs, double amplitude, double hertz, double constant = 0) {
        frame->count = n;
        frame->sweepLength = n;
        frame->firstIndex = 0;
        frame->timeStep = stepUs;
        frame->timeUnit = -1000000;
        frame->inputCount = 1;
        const double pi = std::acos(-1.0);
        for (int i = 0; i < n; ++i) {
            frame->times[i] = i * stepUs;
            frame->values0[i] = constant + amplitude * std::cos(2 * pi * hertz * i * stepUs * 1e-6);
        }
    }

    std::unique_ptr<ScopeFrameRecord> frame;
    CjdTimespan timespan;
    CjeScopeSG generator;
    int wholeRedraws = 0;
    int paneRedraws = 0;
};
