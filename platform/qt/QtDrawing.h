// Device contexts over Qt images, for the window layer. Every window keeps a backing
// image; its paint and client DCs draw straight into it and the widget shows it.
//
//     HDC dc = CreateImageDC(&window.backing, 96, 96);   // the window's own image
//     SetImageDCVisibleRegion(dc, &updateRegion);         // paint DCs: the update region
//     CDC cdc; cdc.Attach(dc);                            // CDC owns it from here on
//     ...                                                 // ~CDC (or DeleteDC) ends it
//
// CPaintDC and CClientDC are built by the window layer on these calls: a client DC takes
// the whole image (no visible region), a paint DC the update region. The DC never owns the
// image; the image must outlive the DC and must not be reallocated while the DC exists
// (make a new DC after a resize). The image is converted to Format_RGB32 if it is in
// another format.
#pragma once

#include "platform/base/WinGdi.h"

#include <QImage>
#include <QRegion>

// A DC drawing into `image` with the given resolution (96 on screen images); HORZRES and
// VERTRES answer 1920 x 1080 until SetImageDCDeviceSize says otherwise (the screen's size,
// as a window DC reports it). Null for a null image.
HDC CreateImageDC(QImage* image, int dpiX = 96, int dpiY = 96);
// Nothing outside `region` (device pixels) is drawn, whatever the DC's own clip region;
// null lifts the restriction. SelectClipRgn and RestoreDC do not change it.
void SetImageDCVisibleRegion(HDC dc, const QRegion* region);
void SetImageDCDeviceSize(HDC dc, int horzRes, int vertRes);
// The image an image DC draws into, null for other DCs.
QImage* GetImageDCTarget(HDC dc);
// Whether anything may have been drawn with the DC (true for a DC it does not know).
bool ImageDCWasWritten(HDC dc);
