// Metafiles and device contexts: playing enhanced and Windows metafiles into any context
// (screen images, memory bitmaps, printers, another metafile), and recording an enhanced
// metafile through a context of its own (CreateEnhMetaFileW ... CloseEnhMetaFile, or the
// CMetaFileDC object in platform/metafile/CMetaFileDC.h).
#pragma once

#include "platform/metafile/MetaFile.h"
#include "platform/base/WinGdi.h"

// Plays the metafile so that its frame fills `rect` (logical units of dc). The context's
// state is the same afterwards; the objects the metafile made are deleted. Records that
// cannot be drawn are skipped. False for a null handle or context.
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE emf, const RECT* rect);
// Plays a Windows metafile in the context's current mapping (the caller sets the mapping
// up, as a placeable header asks).
BOOL PlayMetaFile(HDC dc, HMETAFILE mf);

// A context that records what is drawn on it as an enhanced metafile. `reference` gives
// the device the picture is made for (resolution, size, fonts; the screen when null);
// `frame` is the picture's extent in 0.01 mm (computed from what was drawn when null);
// `description` is the application name and the picture name, each ended by a zero.
// With a file name the metafile is also written to that file when it is closed.
HDC CreateEnhMetaFileW(HDC reference, LPCWSTR fileName, const RECT* frame, LPCWSTR description);
// Ends the recording and deletes the context; null when dc is not a metafile context or
// the file could not be written.
HENHMETAFILE CloseEnhMetaFile(HDC dc);
