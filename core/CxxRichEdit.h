// Rich-edit helpers for the notes pages: start-up of the control, its character and
// paragraph format records from the program's font and tab settings, and streaming a
// control's contents in from memory and out into memory.
#pragma once

#include "platform/richedit/CRichEditCtrl.h"
#include "platform/base/WinGdi.h"

class CxxMemFile;

// True when the rich-edit control is available (it is built in).
bool InitRichEdit();

// Bold (weight 700 and up), italic, underline and strike-out as the font has them.
DWORD FontEffects(const LOGFONT& font);
// The font's face into the record with its terminator; a longer face is cut.
void CopyFaceName(const LOGFONT& font, CHARFORMAT2& format);
// Every effect, face and size of the font at the given height, black on white.
void MakeCharFormat(CHARFORMAT2& format, const LOGFONT& font, LONG heightTwips);
// Left alignment, no indents, and 32 tab stops every tabStep twips; returns 32.
int MakeParaFormat(PARAFORMAT2& format, LONG tabStep);

// Streams count bytes into the control; true when it reports no stream error. A control
// without a window takes nothing, which is a failure.
bool RichEditStreamIn(CRichEditCtrl& control, int format, const void* data, UINT count);
// Streams the control out into the buffer, at most capacity bytes; with a null buffer the
// bytes are only counted. count is what the control reports, the whole stream even when
// the buffer held less of it.
bool RichEditStreamOut(CRichEditCtrl& control, int format, void* buffer, UINT capacity, UINT& count);
// Measures the stream, sizes the memory file to it and streams into it. On failure after
// sizing, the memory file is cleared.
bool RichEditStreamOutToMemFile(CRichEditCtrl& control, int format, CxxMemFile& file);
