// A TCP port of our own on 127.0.0.1, taken for the life of the object. With
// a backlog it listens; without one (kBoundOnly) it is bound but never
// listened on, so connections to it are refused while no other test can take
// the port meanwhile.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class LoopbackPort {
public:
    static constexpr int kBoundOnly = -1;

    explicit LoopbackPort(int backlog = 1) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof address_;
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) == 0 &&
              ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &len) == 0 &&
              (backlog == kBoundOnly || ::listen(fd_, backlog) == 0);
    }
    ~LoopbackPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    bool ok() const { return ok_; }
    int fd() const { return fd_; }
    int port() const { return ntohs(address_.sin_port); }
    const sockaddr_in& address() const { return address_; }
    const sockaddr* sockaddr_ptr() const { return reinterpret_cast<const sockaddr*>(&address_); }

private:
    int fd_ = -1;
    bool ok_ = false;
    sockaddr_in address_{};
};
