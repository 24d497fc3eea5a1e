// What the tests and the scripted test driver share: the script record that command 114
// hands to the scripted face, telling it what to do during that command.
#pragma once

#include <cstdint>

struct DriverScript {
    enum Action : std::int32_t {
        kNothing = 0,
        kCallHost = 1,    // asks the host (service 9) while the command is being dispatched
        kThrow = 2,       // leaves the operation with an exception
        kFail = 3,        // returns false with `code` as lastResult
        kSucceedCode = 4, // returns true with `code` as lastResult
        kRefuseInput = 5, // input 2 refuses the records of later 111 commands (`code` 1), or not (0)
        kHang = 6,        // the next command `code` does not return until *release is set
                          // (never, without a release), or for `milliseconds` when given
    };
    std::int32_t action = kNothing;
    std::int32_t code = 0;
    std::int32_t hostAnswer = 0; // what the host callback answered
    std::int32_t milliseconds = 0;
    const std::int32_t* release = nullptr;
};

// A driver started in a program hangs from its loading on as this variable says:
// "<command>" never returns from that command, "<command>:<milliseconds>" takes that long.
// The commands it can hang in: 103 (handshake), 106 (open), 115 (link poll), 118 (timed
// read) and 134 (shut-down).
inline constexpr std::int32_t kScriptedInterfaceId = 87;
inline constexpr const char* kScriptedHangVariable = "UPEX_SCRIPTED_DRIVER_HANG";
// A driver started in a program answers the commands this variable lists ("104,105") with
// success at every call: 104 (its type at every index), 105 (a new port at every index) and
// 118 (a full reading at every timed read).
inline constexpr const char* kScriptedFloodVariable = "UPEX_SCRIPTED_DRIVER_FLOOD";
// Set, the driver writes kScriptedStaticsEndText to the standard error when its static objects
// are destroyed (at the end of the process or an unloading).
inline constexpr const char* kScriptedStaticsEndVariable = "UPEX_SCRIPTED_DRIVER_TELL_END";
inline constexpr const char* kScriptedStaticsEndText = "scripted driver statics destroyed";
