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
    // A caller with a flag of its own (the downloader's worker, fetching a sample file of any
    // size over a slow line) decides itself when to give up: the transfer gets no time limit.
    worker.m_timeoutMs = cancel ? 0 : timeoutMs;
    worker.m_maxBytes = maxBytes;
    if (!worker.Start())
        return false;
    const DWORD started = timeGetTime();
    while (!worker.WaitForBody(10)) {
        const DWORD elapsed = TickDifference(started, timeGetTime());
        if (cancel ? cancel->load() : elapsed > timeoutMs)
            break;
    }
    // Stop cancels a transfer still running and always waits for the body, so the memory
    // file is never written after we return.
    worker.Stop();
    return worker.m_done.load();
}
