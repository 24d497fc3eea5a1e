// 8-bit code pages. The program's 8-bit text (text files of the original, clipboard text)
// is Windows-1252 whatever the locale, so that files move between systems unchanged;
// UTF-8 is the other code page in use.
#pragma once

#include "platform/base/WinDef.h"

#include <string>
#include <string_view>

constexpr UINT CP_ACP = 0;        // the system's ANSI code page: Windows-1252 here
constexpr UINT CP_OEMCP = 1;      // taken as the ANSI code page
constexpr UINT CP_THREAD_ACP = 3; // taken as the ANSI code page
constexpr UINT CP_WINDOWS_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

// The code page that CP_ACP stands for.
UINT GetACP();
// True for the code pages this layer converts (after replacing the ANSI aliases).
bool IsCodePageSupported(UINT codePage);

// Bytes to UTF-16. UTF-8 errors become U+FFFD; Windows-1252 maps every byte (the five
// unassigned ones to the C1 controls of the same value). False for an unknown code page.
bool DecodeCodePage(UINT codePage, std::string_view bytes, std::u16string& out);
// UTF-16 to bytes. Characters that Windows-1252 lacks become '?' (and set *lossy);
// unpaired surrogates become U+FFFD in UTF-8. False for an unknown code page.
bool EncodeCodePage(UINT codePage, std::u16string_view text, std::string& out, bool* lossy = nullptr);
