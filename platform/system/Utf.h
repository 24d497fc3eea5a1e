// UTF-8 / UTF-16 conversions for the boundaries where text leaves or enters the program
// (file names, the toolkit). Unpaired surrogates and bad bytes become U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
