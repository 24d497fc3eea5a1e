#include "media/CaaPicFit.h"

#include "platform/CDC.h"

#include <algorithm>
#include <cmath>

namespace CaaFit {

void PicFitTransform(const RECT& source, double a, double b, const RECT& target, double c, double d,
                     UINT mode, double s, PicTransform& out) {
    const double w = double(source.right) - source.left;
    const double h = double(source.bottom) - source.top;
    const double wt = double(target.right) - target.left;
    const double ht = double(target.bottom) - target.top;
    // Degenerate boxes and resolutions would divide by zero; they place at natural size.
    if (a <= 0 || b <= 0 || c <= 0 || d <= 0) {
        a = b = c = d = 96;
    }
    double xs = c / a;
    double ys = d / b;
    const UINT fit = mode & 0xF0;
    if (fit != 0 && w != 0 && h != 0) {
        const double kx = (wt * a) / (w * c);
        const double ky = (ht * a) / (h * c);
        if (fit == 0x30) {
            xs = c * kx * s / a;
            ys = d * ky * s / b;
        } else {
            double k = ky;
            if (fit == 0x10)
                k = kx < ky ? kx : ky;
            else if (fit == 0x20)
                k = kx > ky ? kx : ky;
            xs = c * k * s / a;
            ys = d * k * s / b;
        }
    }
    out = PicTransform{};
    out.m11 = xs;
    out.m22 = ys;
    const double left = target.left - std::trunc(source.left * xs);
    const double right = target.right - std::trunc(source.right * xs);
    const double top = target.top - std::trunc(source.top * ys);
    const double bottom = target.bottom - std::trunc(source.bottom * ys);
    switch ((mode >> 12) & 0xF) {
    case 1:
        out.dx = right;
        break;
    case 2:
        out.dx = (left + right) / 2;
        break;
    default:
        out.dx = left;
    }
    switch ((mode >> 8) & 0xF) {
    case 1:
        out.dy = bottom;
        break;
    case 2:
        out.dy = (top + bottom) / 2;
        break;
    default:
        out.dy = top;
    }
}

namespace {
LONG Clamp(double v) {
    return static_cast<LONG>(std::clamp(v, -2147483648.0, 2147483647.0));
}
} // namespace

void PicTransformRect(const PicTransform& t, const RECT& in, RECT& out) {
    const RECT src = in;
    out.left = Clamp(t.m11 * src.left + t.m12 * src.top + t.dx);
    out.top = Clamp(t.m21 * src.left + t.m22 * src.top + t.dy);
    out.right = Clamp(t.m11 * src.right + t.m12 * src.bottom + t.dx);
    out.bottom = Clamp(t.m21 * src.right + t.m22 * src.bottom + t.dy);
}

void NormalizeRect(RECT& r) {
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
}

RECT FitBoxInDevice(const RECT& box, double boxDpiX, double boxDpiY, const RECT& deviceTarget,
                    double deviceDpiX, double deviceDpiY, UINT mode) {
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
