// A small HTTP server on 127.0.0.1 at an ephemeral port, for tests of downloads: it answers each
// connection as its mode says, on a thread of its own, and stops when the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

class HttpTestServer {
  public:
    enum Mode {
        Answer,  // status line, headers with Content-Length, body
        Silent,  // reads the request and never answers
        Endless, // a success without a length, then body bytes until the client goes
        Cut,     // a success promising more body than it sends, then closes
    };

    HttpTestServer(Mode mode, int status = 200, std::string body = std::string())
        : m_mode(mode), m_status(status), m_body(std::move(body)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~HttpTestServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/tov.ini") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // The head of the last request received.
    std::string Request() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_request;
    }

  private:
    bool Wait(int fd, short events, int ms) {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    void Send(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    std::string StatusLine() const {
        return "HTTP/1.1 " + std::to_string(m_status) + (m_status == 200 ? " OK" : " Not Found") + "\r\n";
    }

    void Run() {
        while (!m_stop) {
            if (!Wait(m_listener, POLLIN, 20)) continue;
            int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0) continue;
            Serve(fd);
            ::close(fd);
        }
    }

    void Serve(int fd) {
        std::string head;
        char buffer[4096];
        while (!m_stop && head.find("\r\n\r\n") == std::string::npos) {
            if (!Wait(fd, POLLIN, 20)) continue;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_request = head;
        }
        switch (m_mode) {
        case Answer:
            Send(fd, StatusLine() + "Content-Type: text/plain\r\nContent-Length: " +
                         std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
            break;
        case Silent:
            while (!m_stop && !PeerGone(fd))
                ;
            break;
        case Endless: {
            Send(fd, StatusLine() + "Content-Type: text/plain\r\nConnection: close\r\n\r\n[Settings]\r\n");
            const std::string chunk(8192, 'x');
            while (!m_stop && !PeerGone(fd, 0))
                if (Wait(fd, POLLOUT, 20)) Send(fd, chunk);
            break;
        }
        case Cut:
            Send(fd, StatusLine() + "Content-Length: 100000\r\nConnection: close\r\n\r\n" + m_body);
            break;
        }
    }

    // True once the client has closed its end or reset the connection.
    bool PeerGone(int fd, int waitMs = 20) {
        if (!Wait(fd, POLLIN, waitMs)) return false;
        char byte;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
    }

    Mode m_mode;
    int m_status;
    std::string m_body;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::string m_request;
    std::thread m_thread;
};
