#include "views/common/CdwDC.h"

UnitTableTestFn UnitTableContains = nullptr;

CdwDC::CdwDC() = default;

CdwDC::~CdwDC() {
    DeleteBitmap();
}

void CdwDC::DeleteBitmap() {
    m_invertCacheValid = false;
    m_invertCacheBitmap.DeleteObject();
}

CdwGraphDC::~CdwGraphDC() = default;
