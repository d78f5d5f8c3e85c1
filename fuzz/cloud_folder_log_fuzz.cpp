#include "fuzz/fuzz_target.h"
#include "platform/cloud/folder/folder_cloud_store.h"

// A change log of the shared sync folder, appended to by any peer. Only
// complete lines count; every line that reads writes back to a line that
// reads the same, and the streaming reader sees the same lines.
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
    // The store's own reader, which reads logs in steps without holding
    // them, agrees with the whole-buffer parse line for line.
    const qvl::FolderLogScan scan = qvl::scanFolderLog(bytes);
    QVL_FUZZ_CHECK(scan.completeBytes == log.completeBytes);
    QVL_FUZZ_CHECK(scan.lines == log.lines.size());
    qsizetype next = 0;
    for (const auto& line : log.lines) {
        if (!line)
            continue;
        QVL_FUZZ_CHECK(next < scan.entries.size() && scan.entries[next] == *line);
        ++next;
    }
    QVL_FUZZ_CHECK(next == scan.entries.size());
    QVL_FUZZ_CHECK(scan.skipped == scan.lines - scan.entries.size());
    return 0;
}
