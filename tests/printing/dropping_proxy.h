#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// A proxy on the loopback address in front of a scheduler's local socket. It
// passes every request and every answer through but one kind: when the
// scheduler answers a request that carried a document, the proxy holds the
// answer back until `dropWhen` says so, or for ten seconds at most, and then
// closes both connections instead, so the scheduler has the whole document
// and the client never hears so. After that, the next
// `connectionsClosedAfter` connections are taken and closed unanswered, as a
// scheduler that is stopping does with those already waiting for it. It runs
// in a thread of its own from construction to destruction, and calls
// `dropWhen` there. Made with an operation and a delay instead, it drops
// nothing and passes the answer to each request of that operation that much
// later, as a link that is slow just then. Made with an operation and
// `beforePassing`, it calls that once, on its thread, before it passes on the
// first request of the operation, and then passes everything: a test can
// stop the scheduler just before the request reaches it.
class DroppingProxy {
public:
    DroppingProxy(QByteArray schedulerSocket, std::function<bool()> dropWhen,
                  int connectionsClosedAfter = 0);
    DroppingProxy(QByteArray schedulerSocket, int delayedOperation,
                  std::chrono::milliseconds answerDelay);
    DroppingProxy(QByteArray schedulerSocket, int watchedOperation,
                  std::function<void()> beforePassing);
    ~DroppingProxy();
    DroppingProxy(const DroppingProxy&) = delete;
    DroppingProxy& operator=(const DroppingProxy&) = delete;

    // For CUPS_SERVER: "127.0.0.1:<port>".
    [[nodiscard]] QByteArray Address() const;
    // Answers to documents it has kept from the client.
    [[nodiscard]] int AnswersDropped() const { return answersDropped_; }
    // Connections it has closed unanswered.
    [[nodiscard]] int ConnectionsClosed() const { return connectionsClosed_; }

private:
    void Start();
    void Run();

    QByteArray schedulerSocket_;
    std::function<bool()> dropWhen_;
    int connectionsToClose_ = 0;
    int delayedOperation_ = 0;
    std::chrono::milliseconds answerDelay_{0};
    int watchedOperation_ = 0;
    std::function<void()> beforePassing_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<int> answersDropped_{0};
    std::atomic<int> connectionsClosed_{0};
    std::thread thread_;
};
