// The common root of the driver-layer classes that need a polymorphic base (ports,
// timespans and classes of the driver libraries).
#pragma once

class CjdRoot {
public:
    virtual ~CjdRoot() = default;
};
