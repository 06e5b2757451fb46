#include "tests/common/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace moqtest {

namespace {
// Only the listed statuses get their reason phrase; any other status is sent with "Status".
const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Port 0 lets the kernel choose a free port; getsockname reads the chosen port back into `port`.
int bindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}
} // namespace

LoopbackServer::LoopbackServer() {
    listenFd_ = bindLoopback(port_);
    if (::listen(listenFd_, 16) != 0) throw std::runtime_error("listen");
    if (::pipe2(wakeFd_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() { stop(); }

// Binds a loopback port and closes it at once, so right afterwards no socket listens on that port
// number.
int LoopbackServer::closedPort() {
    int port = 0;
    int fd = bindLoopback(port);
    ::close(fd);
    return port;
}

// Replaces any earlier reply for the same path. The lock matches the one serve() holds while it
// looks up routes_.
void LoopbackServer::route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

// stopped_ makes any later call return at once, so the destructor may follow an explicit stop.
// Shutting down the open sockets makes blocked reads in workers return, so the joins finish even
// for silent replies. The byte written to the pipe wakes the acceptor's poll.
void LoopbackServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    }
    (void)!::write(wakeFd_[1], "x", 1);
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& w : workers_) w.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
}

void LoopbackServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        // Polls both with no timeout; activity on the pipe ends the loop before any further
        // accept.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // Checked under the same lock stop() sets it with, so no worker is added after stop() has
        // shut the connections down.
        if (stopped_) {
            ::close(fd);
            return;
        }
        openFds_.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackServer::serve(int fd) {
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers, or until end of input; any body is not
    // read.
    while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    std::string path = "/";
    {
        // The path is the second space-separated token of the request line, with query and
        // fragment cut off, so "GET /a?x=1 HTTP/1.1" gives "/a". With no second space, the path
        // stays "/".
        auto sp1 = request.find(' ');
        auto sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
        if (sp2 != std::string::npos) path = request.substr(sp1 + 1, sp2 - sp1 - 1);
        auto q = path.find_first_of("?#");
        if (q != std::string::npos) path.resize(q);
    }
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        // Hits are counted for every request, including unrouted paths and silent replies.
        ++hits_[path];
        auto it = routes_.find(path);
        if (it != routes_.end())
            reply = it->second;
        else
            reply = Reply{404, "<html><body>not found</body></html>", "text/html", {}, {}, false};
    }
    if (reply.silent) {
        // Wait until the client gives up or the server stops; never answer.
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    } else {
        // The delay comes before any byte of the reply is sent.
        if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        for (const auto& [k, v] : reply.headers) head += k + ": " + v + "\r\n";
        head += "Connection: close\r\n\r\n";
        std::string all = head + reply.body;
        size_t off = 0;
        while (off < all.size()) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
            ssize_t n = ::send(fd, all.data() + off, all.size() - off, MSG_NOSIGNAL);
            if (n <= 0) break;
            off += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }
    // Removed from openFds_ under the lock before closing, so stop() never shuts down a descriptor
    // number that has been reused.
    std::lock_guard lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}

} // namespace moqtest
