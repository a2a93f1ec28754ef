/*
 * Runs a loopback TCP proxy on its own thread, passing each client connection to a scheduler's
 * Unix socket. It watches the IPP operation at the start of each request. Depending on the
 * constructor, it holds and later drops answers to document-sending requests and then refuses some
 * new connections. It can also delay answers to one operation, or run a hook once before a chosen
 * operation is passed on. The destructor stops the thread through a pipe that poll watches, and
 * joins it before closing the sockets.
 */
#include "tests/printing/dropping_proxy.h"

#include <cups/ipp.h>

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

// The poll timeout bounds how often held answers are checked against dropWhen and LongestHold.
constexpr int PollMs = 50;
// However long `dropWhen` takes to say so.
constexpr auto LongestHold = std::chrono::seconds(10);
constexpr const char* Continue = "HTTP/1.1 100 Continue\r\n\r\n";

// One client and its connection to the scheduler, with what the proxy has
// seen of the request under way: enough of its start to know its operation.
struct Link {
    int client = -1;
    int server = -1;
    QByteArray requestStart;
    // Stays 0 until the head and four body bytes have arrived.
    int operation = 0; // 0 until known
    // Set while the answer to a document is held back.
    std::optional<std::chrono::steady_clock::time_point> holdingSince;
};

// The operation of a request from its start: after the head, possibly
// behind the size line of a first chunk, the IPP version and operation.
int OperationOf(const QByteArray& start) {
    // An IPP body starts with two version bytes and then the operation id, big-endian. For
    // example, body bytes 02 00 00 06 give (0x00 << 8) | 0x06 = 6.
    const qsizetype headEnd = start.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return 0;
    qsizetype body = headEnd + 4;
    // The header is matched in lower case with exactly one space after the colon; with chunking,
    // the hex size line before the body is skipped.
    if (start.left(headEnd).toLower().contains("transfer-encoding: chunked")) {
        const qsizetype sizeEnd = start.indexOf("\r\n", body);
        if (sizeEnd < 0)
            return 0;
        body = sizeEnd + 2;
    }
    if (start.size() < body + 4)
        return 0;
    return (static_cast<unsigned char>(start[body + 2]) << 8) |
           static_cast<unsigned char>(start[body + 3]);
}

bool SendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE; a short
        // send is continued from where it stopped.
        const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

int ConnectTo(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most sun_path - 1 bytes are copied, so the zeroed last byte always ends the path; a
    // longer path is cut.
    path.toStdString().copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

DroppingProxy::DroppingProxy(QByteArray schedulerSocket, std::function<bool()> dropWhen,
                             int connectionsClosedAfter)
    : schedulerSocket_(std::move(schedulerSocket))
    , dropWhen_(std::move(dropWhen))
    , connectionsToClose_(connectionsClosedAfter) {
    // Start runs last in each constructor because the thread it launches reads the members set
    // above.
    Start();
}

DroppingProxy::DroppingProxy(QByteArray schedulerSocket, int delayedOperation,
                             std::chrono::milliseconds answerDelay)
    : schedulerSocket_(std::move(schedulerSocket))
    , delayedOperation_(delayedOperation)
    , answerDelay_(answerDelay) {
    Start();
}

DroppingProxy::DroppingProxy(QByteArray schedulerSocket, int watchedOperation,
                             std::function<void()> beforePassing)
    : schedulerSocket_(std::move(schedulerSocket))
    , watchedOperation_(watchedOperation)
    , beforePassing_(std::move(beforePassing)) {
    Start();
}

void DroppingProxy::Start() {
    // The read end of the pipe sits in every poll, so one byte written by the destructor wakes and
    // ends the loop.
    if (::pipe(stopPipe_) != 0)
        qFatal("the proxy cannot make its stop pipe");
    // The address keeps port 0, so the system picks a free port; getsockname reads it back into
    // port_.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (listener_ < 0 || ::bind(listener_, generic, length) != 0 ||
        ::getsockname(listener_, generic, &length) != 0 || ::listen(listener_, 16) != 0)
        qFatal("the proxy cannot listen on the loopback address");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&DroppingProxy::Run, this);
}

DroppingProxy::~DroppingProxy() {
    const char stop = 's';
    // The thread is joined before its descriptors are closed, so it never polls a closed or reused
    // fd.
    if (::write(stopPipe_[1], &stop, 1) != 1)
        qWarning("cannot tell the proxy to stop");
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    ::close(listener_);
}

QByteArray DroppingProxy::Address() const {
    return "127.0.0.1:" + QByteArray::number(port_);
}

void DroppingProxy::Run() {
    std::vector<Link> links;
    const auto closeLink = [](Link& link) {
        ::close(link.client);
        ::close(link.server);
        link.client = link.server = -1;
    };
    for (;;) {
        // Closed links are removed before the poll list is built, so link i stays at poll entries
        // 2 + 2i and 3 + 2i.
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [](const Link& link) { return link.client < 0; }),
                    links.end());
        for (Link& link : links) {
            // holdingSince is set only when dropWhen_ exists, so the call is valid. Both a true
            // answer and a hold longer than LongestHold count as a dropped answer.
            if (link.holdingSince &&
                (dropWhen_() ||
                 std::chrono::steady_clock::now() - *link.holdingSince > LongestHold)) {
                ++answersDropped_;
                closeLink(link);
            }
        }
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [](const Link& link) { return link.client < 0; }),
                    links.end());
        std::vector<pollfd> polled = {{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Link& link : links) {
            // A held connection is left alone: the client waits for its
            // answer, and whatever comes from either side stays unread.
            const short events = link.holdingSince ? 0 : POLLIN;
            polled.push_back({link.client, events, 0});
            polled.push_back({link.server, events, 0});
        }
        // On a poll error, such as an interrupt, the loop simply tries again.
        if (::poll(polled.data(), polled.size(), PollMs) < 0)
            continue;
        if (polled[0].revents != 0)
            break;
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            char buffer[65536];
            // Any event, including a hangup or error, leads to recv; a result of 0 or -1 then
            // closes the link.
            if (polled[2 + 2 * i].revents != 0) {
                const ssize_t got = ::recv(link.client, buffer, sizeof buffer, 0);
                // Bytes are collected only until the operation is known; later bytes of the same
                // request are forwarded without being kept.
                if (got > 0 && link.operation == 0) {
                    link.requestStart.append(buffer, got);
                    link.operation = OperationOf(link.requestStart);
                    if (beforePassing_ && link.operation == watchedOperation_) {
                        // The hook runs before the bytes that revealed the operation are sent on,
                        // and is cleared so it fires only once.
                        beforePassing_();
                        beforePassing_ = nullptr;
                    }
                }
                if (got <= 0 || !SendAll(link.server, buffer, got)) {
                    closeLink(link);
                    // Skips the server side of a link that has just been closed.
                    continue;
                }
            }
            if (polled[3 + 2 * i].revents != 0) {
                const ssize_t got = ::recv(link.server, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    closeLink(link);
                    continue;
                }
                QByteArray answer(buffer, got);
                QByteArray interim;
                // Leading 100 Continue replies are interim and are split off, so a read holding
                // only them is not taken as the answer.
                while (answer.startsWith(Continue)) {
                    interim += Continue;
                    answer.remove(0, qsizetype(qstrlen(Continue)));
                }
                const bool document =
                    link.operation == IPP_OP_SEND_DOCUMENT || link.operation == IPP_OP_PRINT_JOB;
                // The answer bytes just read are discarded, and the link is no longer polled. The
                // client gets nothing until the check above closes the connection.
                if (!answer.isEmpty() && document && dropWhen_) {
                    link.holdingSince = std::chrono::steady_clock::now();
                    continue;
                }
                // One client at a time goes through the proxy: holding the
                // thread holds only its answer.
                if (!answer.isEmpty() && link.operation == delayedOperation_)
                    std::this_thread::sleep_for(answerDelay_);
                // Interim replies are sent first, ahead of the answer, keeping their order on the
                // wire.
                if (!SendAll(link.client, interim.constData(), interim.size()) ||
                    !SendAll(link.client, answer.constData(), answer.size())) {
                    closeLink(link);
                    continue;
                }
                // An answer has begun: the client's next bytes start a new request.
                if (!answer.isEmpty()) {
                    link.requestStart.clear();
                    link.operation = 0;
                }
            }
        }
        if (polled[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // Once an answer has been dropped, the next connectionsToClose_ clients are closed at
            // once instead of being linked.
            if (client >= 0 && answersDropped_ > 0 && connectionsClosed_ < connectionsToClose_) {
                ::close(client);
                ++connectionsClosed_;
            } else if (client >= 0) {
                const int server = ConnectTo(schedulerSocket_);
                if (server < 0)
                    ::close(client);
                else
                    links.push_back({client, server, {}, 0, std::nullopt});
            }
        }
    }
    // On stop, the sockets of every remaining link are closed.
    for (Link& link : links) {
        if (link.client >= 0)
            closeLink(link);
    }
}
