#include "engine/records/CjdGlobal.h"

namespace {
// The latest driver global made and still alive. Get is asked at every driver command, a
// recording's every read among them: when the process global is this object, it is the
// answer the cast would give, without the cast's search through the hierarchy.
std::atomic<CjdGlobal*> g_latest{nullptr};
} // namespace

CjdGlobal::CjdGlobal() {
    g_latest.store(this);
}

CjdGlobal::~CjdGlobal() {
    CjdGlobal* self = this;
    g_latest.compare_exchange_strong(self, nullptr);
}

bool CjdGlobal::Start() {
    return CxxGlobal::Start();
}

void CjdGlobal::Warning(UINT messageId, int /*value*/) {
    WarningBoxById(messageId);
}

CjdGlobal* CjdGlobal::Get() {
    CxxGlobal* global = CxxGlobal::Get();
    CjdGlobal* latest = g_latest.load();
    if (latest && static_cast<CxxGlobal*>(latest) == global)
        return latest;
    return dynamic_cast<CjdGlobal*>(global);
}
