// What the tests and the scripted test driver share: the script record that command 114
// hands to the scripted face, telling it what to do during that command.
#pragma once

#include <cstdint>

// What the program's window services answered the scripted driver when it called them from
// inside a link poll or a timed read (kCallWindows), as a driver written for one thread does
// from its own dialog or wait loop. -1: not asked. `done` is set last, with release order.
struct WindowServiceAnswers {
    std::int32_t pumped = -1;      // AfxPumpWaitingMessages
    std::int32_t looped = -1;      // AfxRunMessageLoop
    std::int32_t windowMade = -1;  // a window of its own made (CreateEx)
    std::int32_t dialog = -1;      // a dialog of its own run modally (DoModal)
    std::int32_t shown = -1;       // the program's window hidden (ShowWindow)
    std::int32_t destroyed = -1;   // the program's window destroyed
    std::int32_t timer = -1;       // a timer on the program's window (SetTimer != 0)
    std::int32_t threadTimer = -1; // a timer without a window
    std::int32_t killed = -1;      // the program's window's timer 1 killed
    std::int32_t quit = -1;        // 1 when PostQuitMessage came back
    std::int32_t posted = -1;      // PostMessage to the program's window
    std::int32_t sent = -1;        // SendMessage to it: its window's answer
    std::int32_t box = -1;         // a message box's answer
    std::int32_t cursorKept = -1;  // 1 when the program's pointer shape stayed after SetCursor
    std::int32_t done = 0;
};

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
        kCallWindows = 7, // the next command `code` (115 or 118) calls the window services on
                          // `window` (a CWnd of the program's) into *answers
    };
    std::int32_t action = kNothing;
    std::int32_t code = 0;
    std::int32_t hostAnswer = 0; // what the host callback answered
    std::int32_t milliseconds = 0;
    const std::int32_t* release = nullptr;
    WindowServiceAnswers* answers = nullptr;
    void* window = nullptr;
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
// The text of the box the scripted driver asks for with kCallWindows.
inline constexpr const char16_t* kScriptedBoxText = u"The scripted driver asks from its own thread.";
// Set, the driver makes the file it names as it begins to hang.
inline constexpr const char* kScriptedHangMarkVariable = "UPEX_SCRIPTED_DRIVER_HANG_MARK";
// Set, the driver writes kScriptedStaticsEndText to the standard error when its static objects
// are destroyed (at the end of the process or an unloading).
inline constexpr const char* kScriptedStaticsEndVariable = "UPEX_SCRIPTED_DRIVER_TELL_END";
inline constexpr const char* kScriptedStaticsEndText = "scripted driver statics destroyed";
