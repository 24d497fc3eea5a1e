// Where the face forwards the scope sweeps that a driver delivers from its own thread. The
// scope's frame ring implements it and guards what it touches.
#pragma once

struct ScopeFrameRecord;

class ScopeFrameSink {
public:
    virtual ~ScopeFrameSink() = default;
    // Called on the driver's streaming thread; true when the sweep was taken.
    virtual bool OnFrame(const ScopeFrameRecord& record) = 0;
};
