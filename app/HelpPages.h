// The program's help pages: plain HTML in the program data folder, opened by the desktop's
// browser. They are named outright, not made from the program's path, whose name on this
// platform has no extension to replace.
#pragma once

#include <string>

enum class HelpPage {
    Contents,      // F1 and the help commands: Help/index.html
    Quick,         // the welcome page's quick help: Help/Quick.html
    OnlineSupport, // uPEXa.htm
};

// The page's absolute path in the program data folder.
std::u16string HelpPagePath(HelpPage page);
// Opens the page with the desktop under the wait cursor; when nothing opens it (the page is
// missing, or the opener is missing or finds no browser), the framework's message 61703 with
// the page's file and the reason. False when it failed at once; an opener that ends in
// failure is reported later, from the event loop.
bool OpenHelpPage(HelpPage page);
