// Downloading an address completely into a memory file. The transfer runs on a worker
// while the caller waits for it, with a time-out and an optional cancel flag of its own.
#pragma once

#include "core/CxxThreadMFC.h"
#include "core/CxxTString.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CxxMemFile;
class HttpDownload;

constexpr DWORD kDownloadTimeoutMs = 20000;
constexpr std::uint64_t kDownloadSizeCap = 256u << 20;

class CxxMemFileLoadOnline : public CxxThreadMFC {
public:
    CxxMemFileLoadOnline();
    ~CxxMemFileLoadOnline() override;

    // The body: fetches m_address into m_target; m_done is true only for a complete
    // download that the server answered with a success status.
    int Run() override;

    CxxMemFile* m_target = nullptr;
    CxxTString m_address;
    DWORD m_timeoutMs = kDownloadTimeoutMs; // 0: no limit
    std::uint64_t m_maxBytes = kDownloadSizeCap;
    std::atomic<bool> m_done{false};

protected:
    void OnStopRequested() override;

private:
    std::unique_ptr<HttpDownload> m_transfer;
};

// Appends the resource at `address` to the memory file at its position; true when all of
// it arrived. False at once when the transfer fails (no connection, a status outside 2xx,
// a body over the cap), and otherwise when the wait ends: with a cancel flag as soon as
// `*cancel` becomes true and only then, without one once more than `timeoutMs` have passed
// on the millisecond clock. The memory file then keeps what had arrived. The caller's
// thread is blocked meanwhile.
bool LoadUrlToMemFile(CxxMemFile& memFile, std::u16string_view address, const std::atomic<bool>* cancel,
                      DWORD timeoutMs = kDownloadTimeoutMs, std::uint64_t maxBytes = kDownloadSizeCap);
