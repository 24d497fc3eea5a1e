// The picture readers share their sources with functions that draw, which the fuzzer never
// calls; these stand in for the drawing layer so that it need not be built with the fuzzer
// (which is also why the fuzzer leaves out the vptr check, which would want its classes).
#include "platform/gdi/CDC.h"
#include "platform/metafile/MetaFileDC.h"

#include <cstdlib>

int CDC::SaveDC() {
    std::abort();
}
BOOL CDC::RestoreDC(int) {
    std::abort();
}
void CDC::LPtoDP(POINT*, int) const {
    std::abort();
}
int CDC::SetMapMode(int) {
    std::abort();
}
CPoint CDC::SetWindowOrg(int, int) {
    std::abort();
}
CSize CDC::SetWindowExt(int, int) {
    std::abort();
}
CPoint CDC::SetViewportOrg(int, int) {
    std::abort();
}
CSize CDC::SetViewportExt(int, int) {
    std::abort();
}
HPALETTE CreatePalette(const LOGPALETTE*) {
    std::abort();
}
BOOL PlayEnhMetaFile(HDC, HENHMETAFILE, const RECT*) {
    std::abort();
}
BOOL PlayMetaFile(HDC, HMETAFILE) {
    std::abort();
}
