// Opening a link: the Notes view hands over the address of a link the user clicked, which
// came from someone's document. Only web and mail addresses are opened; a link to a file or
// to any other scheme could start a program the user never meant to run.
#pragma once

#include <string>
#include <string_view>

// http://, https:// or mailto: (without regard to case) with something after it.
bool IsLaunchableAddress(std::u16string_view address);
// Opens the address with the desktop's opener under the wait cursor. Answers 33 when the
// opener started and 0 otherwise; an opener that could not start, or that ends without
// having found a browser, is reported (6606 with the address and the reason). An address of
// another kind opens nothing and says nothing.
int LaunchUrl(const std::u16string& address);
