// "Open with its program" and web links: the desktop's opener starts the program that the
// user's desktop associates with a file or an address. The file or address is handed over as
// one argument of a started process; no shell ever reads it, so no name can smuggle in a
// command. Tests install a hook that records what would be opened.
#pragma once

#include <functional>
#include <string>

// The argument the opener gets: an address as it stands (encoded), a file as an absolute
// native path (so that no name can pass for an option of the opener). Empty when there is
// nothing to open.
std::string DesktopOpenArgument(const std::u16string& pathOrAddress);

// Answers whether the opener was started for the argument.
using DesktopOpenHook = std::function<bool(const std::string& argument)>;
// Installs the hook and returns the previous one; null starts the real opener again.
DesktopOpenHook SetDesktopOpenHook(DesktopOpenHook hook);

// Opens a file (a stored path with backslashes is fine) or an address; true when the opener
// started. Nothing waits for the program it starts.
bool OpenWithDesktop(const std::u16string& pathOrAddress);
