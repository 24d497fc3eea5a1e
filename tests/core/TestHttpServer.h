// A small HTTP/1.1 server on 127.0.0.1 that a test starts and stops itself. Routes:
//   /bytes/N     N bytes of a known pattern (Content-Length given)
//   /chunked/N   the same bytes sent chunked, without a length
//   /empty       an empty body
//   /missing     404 with a short body
//   /redirect    302 to /bytes/10000
//   /hang        reads the request and never answers (until the server stops)
//   /partial/N   announces 2N bytes, sends the first N and then stalls (until the server stops)
// and the pages a test sets with SetPage.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    std::u16string Url(const std::string& path) const;
    int Port() const { return m_port; }
    // The byte at offset i of every /bytes and /chunked body.
    static unsigned char PatternByte(std::size_t i) { return static_cast<unsigned char>((i * 31 + 7) % 251); }
    // Requests seen so far (request lines).
    std::vector<std::string> Requests();
    // True once a request line containing `text` has come, waiting at most timeoutMs.
    bool WaitForRequest(const std::string& text, int timeoutMs);
    // Serves `body` with status 200 at `path` (exact match) from now on.
    void SetPage(const std::string& path, const std::string& body);

    // A port on 127.0.0.1 on which nothing listens.
    static int ClosedPort();

private:
    void AcceptLoop();
    void Serve(int fd);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::thread> m_connections;
    std::vector<std::string> m_requests;
    std::condition_variable m_requestCame;
    std::map<std::string, std::string> m_pages;
};
