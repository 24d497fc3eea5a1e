// "Open with its program" and web links: the desktop's opener starts the program that the
// user's desktop associates with a file or an address. The file or address is handed over as
// one argument of a started process; no shell ever reads it, so no name can smuggle in a
// command. The opener's end is waited for beside the program, so that an opener that found
// no program for the file (no browser installed, say) is heard of, never taken for success.
#pragma once

#include <functional>
#include <string>

// The argument the opener gets: an address as it stands (encoded), a file as an absolute
// native path (so that no name can pass for an option of the opener). Empty when there is
// nothing to open.
std::string DesktopOpenArgument(const std::u16string& pathOrAddress);

// How an open ended: opened, or not with the reason in the system's words.
struct DesktopOpenOutcome {
    bool opened = false;
    std::u16string reason;
};
// Told once how the open ended, always on the user-interface thread.
using DesktopOpenDone = std::function<void(const DesktopOpenOutcome& outcome)>;

// Stands in for the whole opener (tests): answers whether the argument opened; false is a
// failure the caller is told of like the opener's own.
using DesktopOpenHook = std::function<bool(const std::string& argument)>;
// Installs the hook and returns the previous one; null starts the real opener again.
DesktopOpenHook SetDesktopOpenHook(DesktopOpenHook hook);

// Opens a file (a stored path with backslashes is fine) or an address. False when it failed
// at once (nothing to open, no opener installed, or the hook said no): `done` has been told
// before the return. True when the opener started: `done` is told later, from the event loop
// of the user-interface thread, once the opener has ended (its exit status says whether it
// found a program). Nothing waits for the program the opener starts.
bool OpenWithDesktop(const std::u16string& pathOrAddress, DesktopOpenDone done);
