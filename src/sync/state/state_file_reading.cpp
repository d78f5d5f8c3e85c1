/*
 * Loads a sync state file as optional bytes, where a failed read looks the same as a missing file,
 * and saves one with a size check that throws.
 */
#include "sync/state/state_file_reading.h"

#include "platform/error.h"
#include "store/files/backup_file_io.h"
#include "store/files/file_utils.h"

#include <QDir>
#include <QFileInfo>

namespace qvl {

std::optional<QByteArray> readSyncStateFile(const QString& path)
{
    if (!QDir::isAbsolutePath(path) || !isPlainFile(path))
        return std::nullopt;
    try {
        return readFileBounded(path, maxDatabaseFileBytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}

void writeSyncStateFile(const QString& path, const QByteArray& bytes)
{
    writePrivateFileAtomically(path, bytes);
    // The size is asked of the disk by path after the write, so 4096 bytes left of 5000 throws.
    const qint64 written = QFileInfo(path).size();
    if (written != bytes.size())
        throw Error(QStringLiteral("Could not write the file."),
                    QStringLiteral("%1: only %2 of %3 bytes were written.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(written)
                        .arg(bytes.size()));
}

} // namespace qvl
