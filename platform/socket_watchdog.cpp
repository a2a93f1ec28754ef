/*
 * Ends stalled network I/O at a deadline by shutting sockets down from a background thread. The
 * constructor starts Run, which sleeps on a condition variable until the limit. At the limit, Run
 * shuts down its own duplicate of the watched socket and every socket of the process whose peer is
 * listed, then sleeps until woken. Watch, SetLimit and SetPeers change the shared state under the
 * one mutex, and the destructor stops the thread, joins it and closes the duplicate.
 */
#include "platform/socket_watchdog.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

bool SameSocket(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Families other than IPv4, IPv6 and local sockets never match, and IP peers match on port and
// address alone.
bool SamePeer(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family)
        return false;
    switch (a.ss_family) {
    case AF_INET: {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    case AF_INET6: {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port &&
               std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    case AF_UNIX: {
        const auto& x = reinterpret_cast<const sockaddr_un&>(a);
        const auto& y = reinterpret_cast<const sockaddr_un&>(b);
        return std::strncmp(x.sun_path, y.sun_path, sizeof x.sun_path) == 0;
    }
    default:
        return false;
    }
}

} // namespace

// thread_ is declared last, so the mutex, the limit and the flags exist before Run starts reading
// them.
SocketWatchdog::SocketWatchdog(Clock::time_point limit)
    : limit_(limit)
    , thread_(&SocketWatchdog::Run, this) {}

SocketWatchdog::~SocketWatchdog() {
    {
        const std::scoped_lock lock(mutex_);
        // Set under the lock, so Run cannot check stopping_ and then miss this wake-up before it
        // waits.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (watched_ >= 0)
        ::close(watched_);
}

void SocketWatchdog::Watch(int fd) {
    if (fd < 0)
        return;
    {
        const std::scoped_lock lock(mutex_);
        // The device and inode from fstat identify the socket itself, so a second descriptor for
        // the same socket changes nothing.
        if (watched_ >= 0 && SameSocket(watched_, fd))
            return;
        if (watched_ >= 0)
            ::close(watched_);
        // The duplicate is close-on-exec, and if fcntl fails, nothing is watched.
        watched_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    // Waking Run is what makes a socket handed over after the limit shut down at once, since Run
    // otherwise waits with no deadline.
    wake_.notify_one();
}

void SocketWatchdog::SetLimit(Clock::time_point limit) {
    {
        const std::scoped_lock lock(mutex_);
        limit_ = limit;
    }
    wake_.notify_one();
}

void SocketWatchdog::SetPeers(std::vector<sockaddr_storage> peers) {
    const std::scoped_lock lock(mutex_);
    peers_ = std::move(peers);
}

// Each descriptor is looked at through a copy of our own, so the socket shut
// down is the one whose peer was checked, whatever happens to the number.
void SocketWatchdog::ShutDownSocketsToPeers() const {
    if (peers_.empty())
        return;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        // Skips the stream's own descriptor and any name that is not a whole number, such as "."
        // and "..".
        if (end == entry->d_name || *end != '\0' || number == ::dirfd(folder))
            continue;
        const int copy = ::fcntl(static_cast<int>(number), F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // Descriptors that are not connected sockets fail getpeername and are left alone.
        if (::getpeername(copy, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
            for (const sockaddr_storage& wanted : peers_) {
                if (SamePeer(peer, wanted))
                    ::shutdown(copy, SHUT_RDWR);
            }
        }
        ::close(copy);
    }
    ::closedir(folder);
}

void SocketWatchdog::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Rechecked after every wake, so a spurious wake or a later limit sends the thread back to
        // sleep.
        if (Clock::now() < limit_) {
            wake_.wait_until(lock, limit_);
            continue;
        }
        if (watched_ >= 0)
            ::shutdown(watched_, SHUT_RDWR);
        ShutDownSocketsToPeers();
        // Until a new socket or a new limit comes, or the session ends.
        wake_.wait(lock);
    }
}

} // namespace platform
