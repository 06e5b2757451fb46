#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of URL loading: each path answers
// with a status, a body and headers, optionally after a delay, or accepts and never
// answers. One thread per connection; stop() (or the destructor) ends them all.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moqtest {

class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/html";
        std::map<std::string, std::string> headers; // e.g. {"Location", "/b"}
        std::chrono::milliseconds delay{0};
        bool silent = false; // accept, read the request, never answer
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Answers requests for `path` (without query); unknown paths answer 404.
    void route(const std::string& path, Reply reply);
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path) const;
    // How many requests arrived for `path`.
    int hits(const std::string& path) const;
    void stop();

    // A port on which nothing listens (bound once, then closed).
    static int closedPort();

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    int wakeFd_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, int> hits_;
    std::vector<int> openFds_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
    bool stopped_ = false;
};

} // namespace moqtest
