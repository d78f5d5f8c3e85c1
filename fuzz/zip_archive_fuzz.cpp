// The zip reader takes archives from anywhere (backups, downloaded files).
// Whatever it reads, the members it returns stay within its total limit, and
// writing them into a new archive and reading that gives them back unchanged.

#include "fuzz/fuzz_target.h"
#include "store/backups/zip_archive_reader.h"
#include "store/backups/zip_writer.h"

#include <QDateTime>

using qvl::ZipArchiveReader;
using qvl::ZipWriter;

QVL_FUZZ_TARGET(zip_archive)
{
    const QByteArray archive = qvl::fuzz::bytesOf(data, size);
    const std::vector<ZipArchiveReader::Entry> entries = ZipArchiveReader::entries(archive);

    qint64 total = 0;
    for (const ZipArchiveReader::Entry& entry : entries)
        total += entry.data.size();
    QVL_FUZZ_CHECK(total <= ZipArchiveReader::maxTotalBytes);
    QVL_FUZZ_CHECK(total <= qint64(size) * 1032 + 1024); // deflate expands at most about 1032:1

    ZipWriter writer;
    try {
        for (const ZipArchiveReader::Entry& entry : entries)
            writer.add(entry.name, entry.data);
        const QByteArray rewritten = writer.archiveData(QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
        QVL_FUZZ_CHECK(ZipArchiveReader::entries(rewritten) == entries);
    } catch (const qvl::ZipWriteError&) {
        // Beyond what the writer may hold (names or counts); nothing to compare.
    }
    return 0;
}
