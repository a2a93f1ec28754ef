/*
 * Reads a process id from a file, tells whether that process is still running, and reports this
 * process's peak memory. Windows answers come from the process API. Elsewhere the answers are read
 * from /proc, so they hold only where /proc exists.
 */
#include "tests/print_client/process_watch.h"

#include <QFile>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <psapi.h>
#endif

qint64 ProcessIdIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // trimmed() drops the newline the writer adds; text that is not a number makes toLongLong give
    // 0, the same as a missing file.
    return file.readAll().trimmed().toLongLong();
}

#ifdef Q_OS_WIN

bool ProcessRuns(qint64 id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!process)
        return false;
    // A zero timeout only polls: WAIT_TIMEOUT means the process handle is not yet signalled, so
    // the process has not ended.
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

std::optional<std::size_t> PeakMemoryBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return std::nullopt;
    return counters.PeakWorkingSetSize;
}

#else

bool ProcessRuns(qint64 id) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": a zombie has ended.
    const QByteArray line = stat.readAll();
    // The last ')' is used because the name itself may contain ')'; the state letter sits two
    // bytes later, after ") ".
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.mid(nameEnd + 2, 1) != "Z";
}

std::optional<std::size_t> PeakMemoryBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return static_cast<std::size_t>(line.mid(6).trimmed().split(' ').front().toULongLong())
                   << 10;
    }
    return std::nullopt;
}

#endif
