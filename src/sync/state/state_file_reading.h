#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvl {

// A sync state file's bytes; none when it is missing, not a plain file (a
// symbolic link is not followed), the path is not absolute, or it is larger
// than any real state file. State files are read as untrusted input.
std::optional<QByteArray> readSyncStateFile(const QString& path);

// Writes a state file atomically, readable by its owner only, and checks that
// the file then holds every byte: the atomic write can lose a failure of its
// last flush (a full disk, a file size limit) and leave the file cut short,
// which must be reported rather than taken for a save. Throws Error.
void writeSyncStateFile(const QString& path, const QByteArray& bytes);

} // namespace qvl
