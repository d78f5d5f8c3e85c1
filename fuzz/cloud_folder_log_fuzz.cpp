#include "fuzz/fuzz_target.h"
#include "platform/cloud/folder_cloud_store.h"

// A change log of the shared sync folder, appended to by any peer. Only
// complete lines count; every line that reads writes back to a line that
// reads the same.
QVL_FUZZ_TARGET(cloud_folder_log)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const qvl::FolderLog log = qvl::parseFolderLog(bytes);
    QVL_FUZZ_CHECK(log.completeBytes >= 0 && log.completeBytes <= bytes.size());
    QVL_FUZZ_CHECK(log.completeBytes == 0 || bytes[log.completeBytes - 1] == '\n');
    QVL_FUZZ_CHECK(log.lines.size() == bytes.left(log.completeBytes).count('\n'));
    for (const auto& line : log.lines) {
        if (!line)
            continue;
        const QByteArray written = qvl::encodeFolderLogLine(*line);
        QVL_FUZZ_CHECK(written.size() <= qvl::folderLogLineMaxBytes);
        const auto again = qvl::parseFolderLogLine(written);
        QVL_FUZZ_CHECK(again.has_value());
        QVL_FUZZ_CHECK(*again == *line);
    }
    return 0;
}
