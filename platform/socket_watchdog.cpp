#include "platform/socket_watchdog.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool SameSocket(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

SocketWatchdog::SocketWatchdog(Clock::time_point limit)
    : limit_(limit)
    , thread_(&SocketWatchdog::Run, this) {}

SocketWatchdog::~SocketWatchdog() {
    {
        const std::scoped_lock lock(mutex_);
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
        if (watched_ >= 0 && SameSocket(watched_, fd))
            return;
        if (watched_ >= 0)
            ::close(watched_);
        watched_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    wake_.notify_one();
}

void SocketWatchdog::SetLimit(Clock::time_point limit) {
    {
        const std::scoped_lock lock(mutex_);
        limit_ = limit;
    }
    wake_.notify_one();
}

void SocketWatchdog::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (Clock::now() < limit_) {
            wake_.wait_until(lock, limit_);
            continue;
        }
        if (watched_ >= 0)
            ::shutdown(watched_, SHUT_RDWR);
        // Until a new socket or a new limit comes, or the session ends.
        wake_.wait(lock);
    }
}

} // namespace platform
