// A table written straight to a file as delimited text, for tables too long to stand whole
// in memory as text.
#pragma once

#include "core/CxxTString.h"

class CxxFileSpec;
class CxxSID;

// The names lines and the rows of `table`, as CxxSID::WriteNameLines and WriteRows give
// them, written to a file in the code page: the same bytes as that text written by
// WriteTextFile (up to its first zero, then a zero) or, without `endWithZero`, the whole
// text's bytes. The text never stands whole in memory: the rows go to the file a block of
// bytes at a time. The file is replaced only once complete; false when it could not be.
bool WriteDelimitedFile(const CxxSID& table, const CxxFileSpec& file, const CxxTString& separator,
                        const CxxTString& lineEnd, bool quoteTextColumns, UINT codePage, bool endWithZero);
