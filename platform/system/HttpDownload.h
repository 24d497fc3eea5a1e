// One HTTP or HTTPS download, on libcurl (opened on the first transfer). Redirects are followed (to http and
// https only), no credentials are ever sent (addresses with a user name are refused, no .netrc), the body is
// capped, and any status outside 200-299 is a failure. The transfer runs on the calling thread; Cancel from
// any thread ends it at once.
#pragma once

#include "platform/base/WinDef.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct HttpRequest {
    std::string url;         // UTF-8; spaces and other bytes outside printable ASCII are escaped
    std::string userAgent;   // empty: none sent
    DWORD timeoutMs = 20000; // for the whole transfer, connection included; 0: none
    std::uint64_t maxBytes = 256u << 20;
};

enum class HttpResult {
    Ok,
    BadAddress, // not an http or https address, or one with credentials in it
    Failed,     // no connection, a broken transfer, a protocol error
    HttpError,  // the server answered with a status outside 2xx
    TooLarge,   // the body passed maxBytes
    TimedOut,
    Cancelled,
    SinkRefused // the receiver of the body could not take it
};

class HttpDownload {
public:
    HttpDownload();
    ~HttpDownload();
    HttpDownload(const HttpDownload&) = delete;
    HttpDownload& operator=(const HttpDownload&) = delete;

    // Fetches the address and hands the body to `sink` in order; a sink answering false
    // ends the transfer. A Cancel that came before Run makes it end at once.
    HttpResult Run(const HttpRequest& request, const std::function<bool(const void*, std::size_t)>& sink);
    // Thread-safe; ends a running transfer promptly with Cancelled.
    void Cancel();
    // The last HTTP status received (0 when none).
    long GetStatus() const { return m_status; }

private:
    std::atomic<void*> m_multi{nullptr}; // made on the first Run
    std::mutex m_multiLock;
    std::atomic<bool> m_cancelled{false};
    long m_status = 0;
};

// The address with spaces, controls and non-ASCII bytes percent-escaped.
std::string EscapeUrlForTransfer(const std::string& url);
