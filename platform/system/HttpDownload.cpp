#include "platform/system/HttpDownload.h"

#include <curl/curl.h>

#include <cctype>

#include <mutex>

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
    if (r->received + n > r->maxBytes) {
        r->tooLarge = true;
        return 0; // makes the transfer fail
    }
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

HttpDownload::HttpDownload() {
    GlobalInit();
    m_multi = curl_multi_init();
}

HttpDownload::~HttpDownload() {
    if (m_multi)
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpDownload::Cancel() {
    m_cancelled.store(true);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

HttpResult HttpDownload::Run(const HttpRequest& request,
                             const std::function<bool(const void*, std::size_t)>& sink) {
    m_status = 0;
    if (m_cancelled.load())
        return HttpResult::Cancelled;
    std::string url = EscapeUrlForTransfer(request.url);
    if (!IsHttpAddress(url))
        return HttpResult::BadAddress;
    auto* multi = static_cast<CURLM*>(m_multi);
    CURL* easy = curl_easy_init();
    if (!multi || !easy) {
        if (easy)
            curl_easy_cleanup(easy);
        return HttpResult::Failed;
    }
    Receiver receiver{&sink, request.maxBytes};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
    curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An error page is no part of the resource: it never reaches the sink.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &receiver);
    if (!request.userAgent.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());

    HttpResult result = HttpResult::Failed;
    bool finished = false;
    CURLcode code = CURLE_OK;
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        for (;;) {
            if (m_cancelled.load()) {
                result = HttpResult::Cancelled;
                break;
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    finished = true;
                    code = msg->data.result;
                }
            }
            if (finished || running == 0)
                break;
            // Wakes for socket activity, curl's own timers, or Cancel.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_remove_handle(multi, easy);
    }
    if (finished) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        m_status = status;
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
    curl_easy_cleanup(easy);
    return result;
}
