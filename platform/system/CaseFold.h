// Comparison of names without regard to case, for the places where Windows compares that
// way (file names, registry keys). Simple one-to-one folding of Latin, Greek and Cyrillic,
// independent of the process locale; the core's CxxToLower is this folding.
#pragma once

#include <string_view>

char16_t FoldCaseSimple(char16_t c);
bool EqualsNoCaseSimple(std::u16string_view a, std::u16string_view b);
