/*
 * Answers HTTP requests on the loopback interface from background threads, so that a test can
 * drive a real client against known replies. The constructor starts one accepting thread, which
 * gives each connection its own thread; that thread reads one request, records its first line,
 * sends one reply and closes the socket. The recorded lines, the pages and the list of threads are
 * shared under m_lock. Stopping relies on a pipe: the destructor writes one byte that is never
 * read, so the pipe stays readable and wakes every thread polling it.
 */
#include "tests/core/TestHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// send may take only part of the data, so the loop continues from what was accepted. MSG_NOSIGNAL
// turns a client that has hung up into an error return; otherwise SIGPIPE could end the whole test
// process.
bool SendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Pattern(std::size_t n) {
    std::string body(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        body[i] = static_cast<char>(TestHttpServer::PatternByte(i));
    return body;
}
} // namespace

TestHttpServer::TestHttpServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, so bind lets the system pick a free one and getsockname reads
    // it back. Clients can connect once listen succeeds, even before the accepting thread runs.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("test server cannot listen");
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    m_stopping.store(true);
    char c = 1;
    (void)!::write(m_wake[1], &c, 1);
    // The accepting thread is joined first, so m_connections can no longer grow when it is emptied
    // below.
    m_acceptor.join();
    std::vector<std::thread> connections;
    {
        // The threads are moved out and joined without the lock, because a connection still in
        // Serve may need m_lock to record its request.
        std::lock_guard<std::mutex> guard(m_lock);
        connections.swap(m_connections);
    }
    for (auto& t : connections)
        t.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::u16string TestHttpServer::Url(const std::string& path) const {
    std::string url = "http://127.0.0.1:" + std::to_string(m_port) + path;
    return std::u16string(url.begin(), url.end());
}

std::vector<std::string> TestHttpServer::Requests() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

bool TestHttpServer::WaitForRequest(const std::string& text, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    // The predicate is tested before any waiting, so a request that came earlier counts too.
    return m_requestCame.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& line : m_requests)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    });
}

void TestHttpServer::SetPage(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pages[path] = body;
}

int TestHttpServer::ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd); // bound but never listened on, and now closed: connections are refused
    return ntohs(addr.sin_port);
}

void TestHttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents || m_stopping.load())
            return;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> guard(m_lock);
        m_connections.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

void TestHttpServer::Serve(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    std::string line = request.substr(0, request.find("\r\n"));
    std::size_t a = line.find(' '), b = line.rfind(' ');
    // For "GET /bytes/10 HTTP/1.1" the spaces are at 3 and 13, which gives the 9 characters
    // "/bytes/10". A line with fewer than two spaces is treated as "/".
    std::string path = a == std::string::npos || b <= a ? "/" : line.substr(a + 1, b - a - 1);
    std::string page;
    bool hasPage = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Recorded before any reply is sent, so a client that has its answer will find its request
        // listed, and a stalled route can still be waited for.
        m_requests.push_back(line);
        auto found = m_pages.find(path);
        if (found != m_pages.end()) {
            hasPage = true;
            page = found->second;
        }
    }
    m_requestCame.notify_all();

    auto reply = [&](const std::string& status, const std::string& headers, const std::string& body) {
        SendAll(fd, "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + headers +
                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    };
    // Pages set by the test come first and can therefore replace a built-in route.
    if (hasPage) {
        reply("200 OK", "", page);
    } else if (path.rfind("/partial/", 0) == 0) {
        std::size_t n = std::stoul(path.substr(9));
        // With n = 100 the header promises 200 bytes and 100 follow; the poll then keeps the
        // socket open, so the client sees a stall and not a disconnect.
        SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(2 * n) +
                        "\r\n\r\n" + Pattern(n));
        pollfd stop{m_wake[0], POLLIN, 0};
        ::poll(&stop, 1, -1);
    } else if (path.rfind("/bytes/", 0) == 0) {
        reply("200 OK", "", Pattern(std::stoul(path.substr(7))));
    } else if (path.rfind("/chunked/", 0) == 0) {
        std::string body = Pattern(std::stoul(path.substr(9)));
        std::string out = "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n";
        // A body of 2500 bytes goes out as chunks of 1000, 1000 and 500, with the sizes in
        // hexadecimal: 3e8, 3e8, 1f4. An empty body skips the loop and sends just the closing zero
        // chunk.
        for (std::size_t at = 0; at < body.size(); at += 1000) {
            std::string part = body.substr(at, 1000);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", part.size());
            out += size + part + "\r\n";
        }
        out += "0\r\n\r\n";
        SendAll(fd, out);
    } else if (path == "/empty") {
        reply("200 OK", "", "");
    } else if (path == "/redirect") {
        reply("302 Found", "Location: /bytes/10000\r\n", "");
    } else if (path == "/hang") {
        pollfd stop{m_wake[0], POLLIN, 0};
        ::poll(&stop, 1, -1);
    } else {
        reply("404 Not Found", "", "no such page");
    }
}
