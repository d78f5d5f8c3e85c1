#pragma once

// File helpers shared by the store's opening, backup and unsaved-work code.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace qvl {

// Reads a whole file of at most `maxBytes`. Throws Error (with the system's
// description) when it cannot be opened or read, or is larger.
QByteArray readFileBounded(const QString& path, qint64 maxBytes);

// Writes atomically and leaves the file readable by its owner only. Throws
// Error.
void writePrivateFileAtomically(const QString& path, const QByteArray& bytes);

// "yyyyMMdd-HHmmss" in local time.
QString backupTimeStamp(const QDateTime& moment);
// "2024-05-01 09:30:05 +0000": the moment in UTC.
QString utcDescription(const QDateTime& moment);

// A path in `folder` for `prefix` + time stamp + `suffix` that names no
// existing file: the stamp of `moment`, moved on by a second at a time while
// the name is taken, so that two files written within one second never
// replace each other and every name keeps the stamp's form.
QString distinctStampedPath(const QString& folder, const QString& prefix, const QString& suffix,
                            const QDateTime& moment);

// The largest database document read (a guard against reading a huge file
// into memory).
constexpr qint64 maxDatabaseFileBytes = qint64(1024) * 1024 * 1024;

} // namespace qvl
