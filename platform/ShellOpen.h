// "Open with its program": a document or a web address goes to the desktop's opener, which
// starts whatever the user has chosen for it. The target is handed over as one argument and
// never through a shell, so nothing in it can become a command.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// True when the opener accepted the target (a web address or a path of an existing file).
bool OpenWithDesktop(std::u16string_view target);

// Tests (and embedders) see the targets instead of the desktop; an empty hook restores it.
using DesktopOpenerHook = std::function<bool(const std::u16string& target)>;
void SetDesktopOpenerHook(DesktopOpenerHook hook);
