// Whole texts between files, memory files, addresses and the program's wide text streams,
// converted on the way between UTF-16 and a code page (Windows-1252, the original's 8-bit
// code page, or UTF-8), and handed to the clipboard as global memory blocks.
//
// Text files written here end with one zero character after the text (the original's
// format); readers stop at the first zero, and a UTF-8 byte-order mark is skipped on
// reading and never written.
#pragma once

#include "core/CxxTString.h"
#include "platform/system/CodePage.h"
#include "platform/system/GlobalMemory.h"

#include <atomic>

class CxxFileSpec;
class CxxMemFile;

// --- zero-terminated texts ---------------------------------------------------------------

// Converts up to the terminator (a UTF-8 byte-order mark is skipped); `outSize` counts
// characters with the terminator. False, with an empty out text, when it does not fit or
// the code page is unknown.
bool MultiByteToWideText(char16_t* out, const char* text, std::size_t outSize, UINT codePage);
// Returns the bytes written with the terminator; 0, with an empty out text, on failure.
int WideToMultiByteText(char* out, const char16_t* text, std::size_t outSize, UINT codePage);
bool WideToAnsiText(char* out, const char16_t* text, std::size_t outSize);

// --- whole streams -----------------------------------------------------------------------
// Each returns true on success; an empty source succeeds and writes nothing. The source's
// read position is left where it was.

bool NarrowStreamToWideStream(CxxTStringStream& out, CxxStringStream& in, UINT codePage);
bool WideStreamToNarrowStream(CxxStringStream& out, CxxTStringStream& in, UINT codePage);
bool MemFileToWideStream(CxxTStringStream& out, CxxMemFile& memFile, UINT codePage);

// The whole file in one read (its length asked once); false when it cannot be read.
bool ReadFileBytes(std::string& out, const CxxFileSpec& file);
// Appends the file's bytes to the stream; false when it cannot be read.
bool ReadFileToNarrowStream(CxxStringStream& out, const CxxFileSpec& file);
// Writes the whole stream to the file, which is replaced only when the new one is complete.
bool WriteNarrowStreamToFile(CxxStringStream& in, const CxxFileSpec& file);

bool ReadTextFile(CxxTStringStream& out, const CxxFileSpec& file, UINT codePage);
bool ReadTextFileAnsi(CxxTStringStream& out, const CxxFileSpec& file);
bool ReadTextFileUtf8(CxxTStringStream& out, const CxxFileSpec& file);
// A UTF-8 file of the program data folder named by a message text.
bool ReadTextFileByMessage(CxxTStringStream& out, UINT id);

bool WriteTextFile(CxxTStringStream& in, const CxxFileSpec& file, UINT codePage);
bool WriteTextFileAnsi(CxxTStringStream& in, const CxxFileSpec& file);
bool WriteTextFileUtf8(CxxTStringStream& in, const CxxFileSpec& file);

// Downloads the address (LoadUrlToMemFile) and converts it.
bool ReadTextUrl(CxxTStringStream& out, std::u16string_view address, UINT codePage,
                 const std::atomic<bool>* cancel);
bool ReadTextUrlUtf8(CxxTStringStream& out, std::u16string_view address, const std::atomic<bool>* cancel);

// --- clipboard ---------------------------------------------------------------------------
// The whole stream and a terminating zero in a moveable block (2n + 2 bytes for n wide
// characters, n + 1 for 8-bit ones); null for an empty stream or when memory fails. The
// stream is read from its start and left at its end; the clipboard owns the block.
HGLOBAL WideStreamToGlobalText(CxxTStringStream& in);
HGLOBAL NarrowStreamToGlobalText(CxxStringStream& in);
