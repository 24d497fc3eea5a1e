// The clipboard, over the desktop's: the program opens it, empties it, gives it data by
// format and closes it, or reads a format while it is open. Formats travel as the desktop's
// types, so other programs take and give them: Unicode and 8-bit (Windows-1252) text as
// plain text (tab-separated tables are plain text with tabs, as spreadsheets exchange them),
// "PNG" pictures as image/png, enhanced metafiles as image/x-emf, other named formats under
// their own names.
#pragma once

#include "platform/system/GlobalMemory.h"
#include "platform/richedit/Ole.h"
#include "platform/base/WinUser.h"

// One opener at a time; FALSE while it is open already. hWnd may be null.
BOOL OpenClipboard(HWND hWnd);
BOOL CloseClipboard();
// Removes everything from the clipboard; FALSE when it is not open.
BOOL EmptyClipboard();
// The clipboard takes the data (and frees it): an HGLOBAL for text, DIB and named formats,
// an HENHMETAFILE for CF_ENHMETAFILE. Null when the clipboard is not open or the data is
// unusable; the caller keeps the data then.
HANDLE SetClipboardData(UINT format, HANDLE hData);
// The data of a format (an HGLOBAL, or an HENHMETAFILE for CF_ENHMETAFILE), owned by the
// clipboard and valid until it is closed (copy what is needed before); null when the format is not there or
// the clipboard is not open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
