#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

// The process id written in the file at `path`, or 0.
qint64 ProcessIdIn(const QString& path);

// Whether the process runs still: not ended, nor ended and waiting to be
// reaped.
bool ProcessRuns(qint64 id);

// The most memory this process has held so far, where the system says.
std::optional<std::size_t> PeakMemoryBytes();
