#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvl {

// A sync state file's bytes; none when it is missing, not a plain file (a
// symbolic link is not followed), the path is not absolute, or it is larger
// than any real state file. State files are read as untrusted input.
std::optional<QByteArray> readSyncStateFile(const QString& path);

} // namespace qvl
