#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A socket on a loopback address. Listening, a TCP socket lets clients
// connect (the kernel completes the handshake) but never reads or answers: a
// print server that has gone quiet. Bound and not listening, it refuses
// connections. A UDP socket takes datagrams and never answers them.
class LoopbackSocket {
public:
    enum Kind { Refusing, Listening, Datagram };

    explicit LoopbackSocket(Kind kind, const char* address = "127.0.0.1", quint16 port = 0)
        : fd_(::socket(AF_INET, kind == Datagram ? SOCK_DGRAM : SOCK_STREAM, 0)) {
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(port);
        socklen_t length = sizeof bound;
        auto* generic = reinterpret_cast<sockaddr*>(&bound);
        ok_ = fd_ >= 0 && ::inet_pton(AF_INET, address, &bound.sin_addr) == 1 &&
              ::bind(fd_, generic, length) == 0 && ::getsockname(fd_, generic, &length) == 0 &&
              (kind != Listening || ::listen(fd_, 8) == 0);
        port_ = ntohs(bound.sin_port);
    }
    ~LoopbackSocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] QByteArray Address() const { return "127.0.0.1:" + QByteArray::number(port_); }
    [[nodiscard]] quint16 Port() const { return port_; }

private:
    int fd_;
    bool ok_ = false;
    quint16 port_ = 0;
};
