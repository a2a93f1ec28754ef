#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>

namespace platform {

// Shuts the watched socket down, both ways, when its limit comes, so that
// whatever read, write or handshake is under way on it ends there: a peer
// that sends without pause, or never sends, holds no one past the limit. It
// keeps a descriptor of its own for the socket, so the socket it shuts down
// is always the one it was given, even once the connection's owner has
// closed its descriptor and the number has gone to another file.
//
// A socket that is still being connected has not been handed over yet: an
// encrypted connection takes its handshake inside the connect. For that
// time the watchdog also shuts down, at the limit, every socket of the
// process connected to the peer it is told of.
class SocketWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    explicit SocketWatchdog(Clock::time_point limit);
    ~SocketWatchdog();
    SocketWatchdog(const SocketWatchdog&) = delete;
    SocketWatchdog& operator=(const SocketWatchdog&) = delete;

    // From now on watches the socket behind this descriptor instead of the
    // one before; nothing changes when it is the same socket. A socket
    // handed over after the limit is shut down at once.
    void Watch(int fd);
    void SetLimit(Clock::time_point limit);
    // The addresses the sockets it shuts down at the limit may be connected to.
    void SetPeers(std::vector<sockaddr_storage> peers);

private:
    void Run();
    void ShutDownSocketsToPeers() const;

    std::mutex mutex_;
    std::condition_variable wake_;
    Clock::time_point limit_;
    bool stopping_ = false;
    int watched_ = -1; // a descriptor of our own for the socket
    std::vector<sockaddr_storage> peers_;
    std::thread thread_;
};

} // namespace platform
