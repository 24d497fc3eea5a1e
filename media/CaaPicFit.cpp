/*
 * Works out where a picture lands in device pixels and supplies the resolutions that calculation
 * needs, with 96 dpi standing in where a device reports nothing usable.
 */
#include "media/CaaPicFit.h"

#include "platform/gdi/CDC.h"

namespace CaaFit {

RECT FitBoxInDevice(const RECT& box, double boxDpiX, double boxDpiY, const RECT& deviceTarget,
                    double deviceDpiX, double deviceDpiY, UINT mode) {
    // The fit is worked out from corner 0,0 and moved back afterwards: for a target from 100 to
    // 300, a result of 50 to 150 ends at 150 to 250.
    const RECT origin{0, 0, deviceTarget.right - deviceTarget.left, deviceTarget.bottom - deviceTarget.top};
    PicTransform t;
    PicFitTransform(box, boxDpiX, boxDpiY, origin, deviceDpiX, deviceDpiY, mode, 1.0, t);
    RECT out;
    PicTransformRect(t, box, out);
    NormalizeRect(out);
    out.left += deviceTarget.left;
    out.right += deviceTarget.left;
    out.top += deviceTarget.top;
    out.bottom += deviceTarget.top;
    return out;
}

int EnterDevicePixels(CDC* dc, const RECT& logical, RECT& device) {
    const int saved = dc->SaveDC();
    device = logical;
    // Must run before SetMapMode and the origin calls, which replace the mapping it converts with.
    dc->LPtoDP(&device);
    NormalizeRect(device);
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    return saved;
}

void LogicalDpi(CDC* dc, double& x, double& y) {
    x = dc->GetDeviceCaps(LOGPIXELSX);
    y = dc->GetDeviceCaps(LOGPIXELSY);
    if (x <= 0)
        x = 96;
    if (y <= 0)
        y = 96;
}

void PhysicalDpi(CDC* dc, double& x, double& y) {
    // About 25.4 mm; 1920 pixels over 508 mm give about 96 dpi.
    const double mmPerInch = 96000.0 / 3779.0;
    const int hs = dc->GetDeviceCaps(HORZSIZE);
    const int vs = dc->GetDeviceCaps(VERTSIZE);
    x = hs > 0 ? dc->GetDeviceCaps(HORZRES) * mmPerInch / hs : 96;
    y = vs > 0 ? dc->GetDeviceCaps(VERTRES) * mmPerInch / vs : 96;
    if (x <= 0)
        x = 96;
    if (y <= 0)
        y = 96;
}

} // namespace CaaFit
