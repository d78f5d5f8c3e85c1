#include "sync/state/state_file_reading.h"

#include "platform/error.h"
#include "store/backup_file_io.h"
#include "store/file_utils.h"

#include <QDir>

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

} // namespace qvl
