#include "engine/records/CjdGlobal.h"

CjdGlobal::CjdGlobal() = default;

CjdGlobal::~CjdGlobal() = default;

bool CjdGlobal::Start() {
    return CxxGlobal::Start();
}

void CjdGlobal::Warning(UINT messageId, int /*value*/) {
    WarningBoxById(messageId);
}

CjdGlobal* CjdGlobal::Get() {
    return dynamic_cast<CjdGlobal*>(CxxGlobal::Get());
}
