#include "core/CxxMemFileLoadOnline.h"

#include "core/CxxGlobal.h"
#include "core/CxxMemFile.h"
#include "core/CxxRuntime.h"
#include "platform/system/Clock.h"
#include "platform/system/HttpDownload.h"
#include "platform/system/Utf.h"

#include <limits>

CxxMemFileLoadOnline::CxxMemFileLoadOnline() : m_transfer(std::make_unique<HttpDownload>()) {}

CxxMemFileLoadOnline::~CxxMemFileLoadOnline() {
    // Before the transfer and the address go.
    Stop();
}

void CxxMemFileLoadOnline::OnStopRequested() {
    m_transfer->Cancel();
}

int CxxMemFileLoadOnline::Run() {
    bool ok = false;
    try {
        if (m_target && !m_stopRequested.load()) {
            HttpRequest request;
            request.url = Utf16ToUtf8(m_address);
            CxxTString agent = CoreGetAppName();
            request.userAgent = Utf16ToUtf8(agent.empty() ? CxxTString(u"uPEXa") : agent);
            request.timeoutMs = m_timeoutMs;
            request.maxBytes = m_maxBytes;
            CxxMemFile& target = *m_target;
            HttpResult result = m_transfer->Run(request, [&target](const void* bytes, std::size_t n) {
                return n <= std::numeric_limits<UINT>::max() &&
                       target.Write(bytes, static_cast<UINT>(n)) == static_cast<UINT>(n);
            });
            ok = result == HttpResult::Ok;
        }
    } catch (...) {
        ok = false;
    }
    m_done.store(ok);
    return 0;
}

bool LoadUrlToMemFile(CxxMemFile& memFile, std::u16string_view address, const std::atomic<bool>* cancel,
                      DWORD timeoutMs, std::uint64_t maxBytes) {
    CxxMemFileLoadOnline worker;
    worker.m_target = &memFile;
    worker.m_address = CxxTString(address);
    worker.m_timeoutMs = timeoutMs;
    worker.m_maxBytes = maxBytes;
    if (!worker.Start())
        return false;
    const DWORD started = timeGetTime();
    // The transfer keeps its own time-out; this one only guards against a transfer that
    // fails to notice it.
    const DWORD limit = timeoutMs > std::numeric_limits<DWORD>::max() - 2000 ? timeoutMs : timeoutMs + 2000;
    while (!worker.WaitForBody(10)) {
        if ((cancel && cancel->load()) || TickDifference(started, timeGetTime()) > limit)
            break;
    }
    // Stop cancels a transfer still running and always waits for the body, so the memory
    // file is never written after we return.
    worker.Stop();
    return worker.m_done.load();
}
