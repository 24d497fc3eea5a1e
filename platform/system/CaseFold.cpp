/*
 * Folds single UTF-16 units by fixed ranges and offsets, and compares names unit by unit on the
 * result. Surrogates are returned unchanged, so characters beyond the basic plane match only
 * exactly.
 */
#include "platform/system/CaseFold.h"

char16_t FoldCaseSimple(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    if (c == 0x178)
        return 0xFF;
    // Latin Extended-A pairs upper/lower case as even/odd or odd/even code points.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return static_cast<char16_t>(c | 1);
    // Upper case is odd here: 0x139 becomes 0x13A, while 0x13A is already lower case and stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    return c;
}

bool EqualsNoCaseSimple(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldCaseSimple(a[i]) != FoldCaseSimple(b[i]))
            return false;
    return true;
}
