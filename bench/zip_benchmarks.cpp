// The archive side of a backup, without the JSON: compressing the document
// into a zip archive and writing it, and reading an archive back to the
// document's bytes. The backup_write and backup_read figures add the encode
// and decode of the database to these.

#include "bench/bench_support.h"
#include "store/files/backup_file_io.h"
#include "store/backups/zip_archive_reader.h"
#include "store/backups/zip_writer.h"

#include <QDateTime>
#include <QFile>

using qvl::ZipArchiveReader;
using qvl::ZipWriter;

namespace {

QByteArray archiveOf(const QByteArray& document)
{
    ZipWriter zip;
    zip.add(QStringLiteral("database.json"), document);
    return zip.archiveData(QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
}

void reportRatio(benchmark::State& state, const QByteArray& document, const QByteArray& archive)
{
    state.counters["archive_pct"] = document.isEmpty() ? 0.0 : 100.0 * double(archive.size()) / double(document.size());
    state.SetBytesProcessed(state.iterations() * document.size());
}

} // namespace

// The CRC-32 of the document: what every member costs twice (writing and
// reading).
QVL_FILE_BENCHMARK(zip_crc32)
{
    const QByteArray& document = file.bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZipWriter::crc32(document));
    state.SetBytesProcessed(state.iterations() * document.size());
}

// Compressing the document into an archive in memory.
QVL_FILE_BENCHMARK(zip_compress)
{
    const QByteArray& document = file.bytes();
    QByteArray archive;
    for (auto _ : state)
        archive = archiveOf(document);
    reportRatio(state, document, archive);
}

// Compressing and writing the archive as a backup file is written.
QVL_FILE_BENCHMARK(zip_compress_and_write)
{
    const QByteArray& document = file.bytes();
    const QString path = file.scratchFolder() + QStringLiteral("/zip.qvlbak");
    for (auto _ : state)
        qvl::writePrivateFileAtomically(path, archiveOf(document));
}

// Reading an archive file and unpacking the document, as a restore does
// before decoding.
QVL_FILE_BENCHMARK(zip_read_and_unpack)
{
    const QByteArray& document = file.bytes();
    const QString path = file.scratchFolder() + QStringLiteral("/unpack.qvlbak");
    if (!QFile::exists(path))
        qvl::writePrivateFileAtomically(path, archiveOf(document));
    for (auto _ : state) {
        const QByteArray archive = qvl::readFileBounded(path, ZipArchiveReader::maxTotalBytes);
        const std::vector<ZipArchiveReader::Entry> members = ZipArchiveReader::entries(archive);
        if (members.size() != 1 || members.front().data.size() != document.size())
            state.SkipWithError("the archive did not read back");
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

// Unpacking the document from an archive in memory: inflating and checking
// the CRC-32.
QVL_FILE_BENCHMARK(zip_unpack)
{
    const QByteArray& document = file.bytes();
    const QByteArray archive = archiveOf(document);
    for (auto _ : state) {
        const std::vector<ZipArchiveReader::Entry> members = ZipArchiveReader::entries(archive);
        if (members.size() != 1 || members.front().data.size() != document.size())
            state.SkipWithError("the archive did not read back");
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}
