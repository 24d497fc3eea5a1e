// Placement of a picture's box in a target rectangle: the affine transform of a fit mode
// (natural size, fit inside, fill, stretch) with horizontal and vertical alignment, and
// the device conversions the picture kinds share when they draw in device pixels.
#pragma once

#include "framework/CaaUtilities.h"
#include "platform/base/WinDef.h"

class CDC;

namespace CaaFit {

// Mode bits: 0x00F0 fit (0 natural, 0x10 inside, 0x20 fill, 0x30 stretch), 0x0F00 vertical
// alignment (0 top, 1 bottom, 2 centre), 0xF000 horizontal alignment (0 left, 1 right,
// 2 centre).
constexpr UINT kFitInsideCentred = 0x2210;
constexpr UINT kStretch = 0x30;

using ::NormalizeRect;
using ::PicFitTransform;
using ::PicTransform;
using ::PicTransformRect;

// The box fitted into `target` (device pixels from its own origin) and moved back there.
RECT FitBoxInDevice(const RECT& box, double boxDpiX, double boxDpiY, const RECT& deviceTarget,
                    double deviceDpiX, double deviceDpiY, UINT mode);

// Saves the context, converts the rectangle to device units and switches the context to
// device pixels (MM_TEXT, origins 0); returns the saved state for RestoreDC.
int EnterDevicePixels(CDC* dc, const RECT& logical, RECT& device);
// The logical pixels per inch of the context.
void LogicalDpi(CDC* dc, double& x, double& y);
// Pixels per inch from the device's size in millimetres (an inch being 96000/3779 mm).
void PhysicalDpi(CDC* dc, double& x, double& y);

} // namespace CaaFit
