/*
 * Runs blocking HTTP transfers through libcurl functions that are looked up at run time. Run
 * escapes and checks the address, creates the object's multi handle if there is none yet, sets up
 * an easy handle for this one request and drives it in a loop, while WriteBody passes the body to
 * the caller's sink and records in a Receiver why it stopped. Cancel shares only the atomic flag
 * and the multi handle with Run: it sets the flag first, then wakes the loop. Nothing clears that
 * flag, so a cancelled object answers Cancelled to later Runs too.
 */
#include "platform/system/HttpDownload.h"
#include "platform/system/SharedLibrary.h"

#include <curl/curl.h>

#include <cctype>

#include <mutex>

namespace {
// libcurl and the thirty libraries it brings (TLS, Kerberos, LDAP, ...) are opened on the
// first download, not at every start of the program: mapping and binding them was a large
// part of the time before the main window showed, for a feature most sessions never use.
struct CurlLibrary {
    bool loaded = false;
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    // Variadic, so the compiler converts nothing to the type an option expects: numbers must be
    // passed as long or curl_off_t, hence the 1L constants and the casts in Run.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
};

// The library, opened and initialised once; `loaded` is false where it cannot be opened,
// and every download then fails as one without a connection would.
const CurlLibrary& Curl() {
    // A function-local static is initialised once even when several threads arrive together. A
    // failed attempt is remembered as well and not tried again.
    static const CurlLibrary library = [] {
        CurlLibrary lib;
        // The library stays open for the rest of the process: handles may outlive any owner.
        static auto* curl = new SharedLibrary;
        if (!curl->OpenInstalled("libcurl.so.4"))
            return lib;
        // The chain stops at the first symbol that cannot be bound, leaving the later pointers
        // null, so callers must check `loaded` before using any of them.
        const bool all = curl->Bind("curl_global_init", lib.global_init) &&
                         curl->Bind("curl_easy_init", lib.easy_init) &&
                         curl->Bind("curl_easy_cleanup", lib.easy_cleanup) &&
                         curl->Bind("curl_easy_setopt", lib.easy_setopt) &&
                         curl->Bind("curl_easy_getinfo", lib.easy_getinfo) &&
                         curl->Bind("curl_multi_init", lib.multi_init) &&
                         curl->Bind("curl_multi_cleanup", lib.multi_cleanup) &&
                         curl->Bind("curl_multi_wakeup", lib.multi_wakeup) &&
                         curl->Bind("curl_multi_add_handle", lib.multi_add_handle) &&
                         curl->Bind("curl_multi_remove_handle", lib.multi_remove_handle) &&
                         curl->Bind("curl_multi_perform", lib.multi_perform) &&
                         curl->Bind("curl_multi_info_read", lib.multi_info_read) &&
                         curl->Bind("curl_multi_poll", lib.multi_poll);
        lib.loaded = all && lib.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return lib;
    }();
    return library;
}

struct Receiver {
    const std::function<bool(const void*, std::size_t)>* sink;
    std::uint64_t maxBytes;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool refused = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Receiver*>(user);
    std::size_t n = size * count;
    // Tested before the sink is called, so the sink never gets a byte past the cap. With maxBytes
    // 100 and 90 received, a chunk of 20 is dropped whole and the sink keeps its 90.
    if (r->received + n > r->maxBytes) {
        r->tooLarge = true;
        return 0; // makes the transfer fail
    }
    // An empty chunk skips the sink, and the 0 returned for it below counts as success because it
    // equals the size offered.
    if (n && !(*r->sink)(data, n)) {
        r->refused = true;
        return 0;
    }
    r->received += n;
    return n;
}

bool IsHttpAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        std::size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}
} // namespace

std::string EscapeUrlForTransfer(const std::string& url) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : url) {
        // A space becomes %20 and the UTF-8 bytes C3 A9 become %C3%A9. The percent sign itself
        // passes through, so an address that is already escaped is not escaped twice.
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

HttpDownload::HttpDownload() = default;

// Takes no lock, so no Run or Cancel may still be in progress on another thread.
HttpDownload::~HttpDownload() {
    if (void* multi = m_multi.load())
        Curl().multi_cleanup(static_cast<CURLM*>(multi));
}

void HttpDownload::Cancel() {
    m_cancelled.store(true);
    std::lock_guard<std::mutex> lock(m_multiLock);
    if (void* multi = m_multi.load())
        Curl().multi_wakeup(static_cast<CURLM*>(multi));
}

HttpResult HttpDownload::Run(const HttpRequest& request,
                             const std::function<bool(const void*, std::size_t)>& sink) {
    m_status = 0;
    if (m_cancelled.load())
        return HttpResult::Cancelled;
    std::string url = EscapeUrlForTransfer(request.url);
    // Checked after escaping: a leading space has become %20 by now and makes the address a
    // BadAddress.
    if (!IsHttpAddress(url))
        return HttpResult::BadAddress;
    const CurlLibrary& curl = Curl();
    if (!curl.loaded)
        return HttpResult::Failed;
    auto* multi = static_cast<CURLM*>(m_multi.load());
    // The handle is kept between Runs, which lets libcurl reuse its connections. If creating it
    // fails, null is stored and the next Run tries again.
    if (!multi) {
        // Made on the first transfer, under the lock Cancel takes, so a Cancel from another
        // thread either sees no handle (and Run sees the flag) or wakes this one.
        std::lock_guard<std::mutex> lock(m_multiLock);
        multi = curl.multi_init();
        m_multi.store(multi);
    }
    CURL* easy = curl.easy_init();
    if (!multi || !easy) {
        if (easy)
            curl.easy_cleanup(easy);
        return HttpResult::Failed;
    }
    Receiver receiver{&sink, request.maxBytes};
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Such an address ends with CURLE_LOGIN_DENIED, which is turned into BadAddress below.
    curl.easy_setopt(easy, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
    curl.easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // Keeps libcurl from using signals for its timeouts, which would affect the whole
    // multithreaded process.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An error page is no part of the resource: it never reaches the sink.
    curl.easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    if (request.timeoutMs) {
        curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
        curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutMs));
    }
    // Stops a body whose announced length is already over the cap; WriteBody counts the bytes for
    // servers that announce none.
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &receiver);
    if (!request.userAgent.empty())
        curl.easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());

    HttpResult result = HttpResult::Failed;
    bool finished = false;
    CURLcode code = CURLE_OK;
    if (curl.multi_add_handle(multi, easy) == CURLM_OK) {
        for (;;) {
            // A Cancel arriving between this test and the poll is not lost: the wakeup makes the
            // next multi_poll return at once, and the flag is then seen here.
            if (m_cancelled.load()) {
                result = HttpResult::Cancelled;
                break;
            }
            int running = 0;
            if (curl.multi_perform(multi, &running) != CURLM_OK)
                break;
            int left = 0;
            // The result is copied out because the message does not outlive the removal of the
            // easy handle.
            while (CURLMsg* msg = curl.multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    finished = true;
                    code = msg->data.result;
                }
            }
            if (finished || running == 0)
                break;
            // Wakes for socket activity, curl's own timers, or Cancel.
            curl.multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Every way out of the loop passes here, since an easy handle must leave the multi handle
        // before it is cleaned up.
        curl.multi_remove_handle(multi, easy);
    }
    // Skipped after a cancel or a failed multi call, so the result set above stands and the status
    // stays 0.
    if (finished) {
        long status = 0;
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        m_status = status;
        // The receiver's flags come before the curl code: when WriteBody returns 0, libcurl
        // reports only a write error, which would otherwise end up as Failed.
        if (receiver.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            result = HttpResult::TooLarge;
        else if (receiver.refused)
            result = HttpResult::SinkRefused;
        else if (code == CURLE_HTTP_RETURNED_ERROR)
            result = HttpResult::HttpError;
        else if (code == CURLE_OPERATION_TIMEDOUT)
            result = HttpResult::TimedOut;
        else if (code == CURLE_LOGIN_DENIED || code == CURLE_URL_MALFORMAT ||
                 code == CURLE_UNSUPPORTED_PROTOCOL)
            result = HttpResult::BadAddress;
        else if (code != CURLE_OK)
            result = HttpResult::Failed;
        else
            result = status >= 200 && status <= 299 ? HttpResult::Ok : HttpResult::HttpError;
    }
    curl.easy_cleanup(easy);
    return result;
}
