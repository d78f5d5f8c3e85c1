#include "platform/cloud/folder/folder_index.h"

#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_record_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qvl {

namespace folder_index_records {
namespace {

// A record file read from the opened records folder `at` by its name: one
// open, never through a link, on the folder's own device, a plain file with
// one name, at most `limit` bytes.
std::optional<QByteArray> readRecordFileIn(int at, dev_t device, const QByteArray& name, qint64 limit,
                                           folder_cloud_store::ReadRefusal& why)
{
    using folder_cloud_store::ReadRefusal;
    why = ReadRefusal::none;
    const folder_cloud_store::Descriptor fd(
        ::openat(at, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        why = errno == ENOENT ? ReadRefusal::missing : errno == ELOOP ? ReadRefusal::notPlain : ReadRefusal::failed;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        why = ReadRefusal::failed;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_dev != device) {
        why = ReadRefusal::notPlain;
        return std::nullopt;
    }
    if (st.st_size > limit) {
        why = ReadRefusal::tooLarge;
        return std::nullopt;
    }
    // The size it had, and one byte more to tell that it grew past the
    // bound meanwhile.
    QByteArray bytes(qsizetype(st.st_size) + 1, '\0');
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd.get(), bytes.data() + done, std::size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = ReadRefusal::failed;
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > st.st_size) {
        // Grown while read: whatever it holds now, within the bound.
        QByteArray more(qsizetype(folder_cloud_store::readStep), '\0');
        for (;;) {
            const ssize_t n = ::pread(fd.get(), more.data(), std::size_t(more.size()), off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(more.constData(), n);
            done += n;
            if (done > limit) {
                why = ReadRefusal::tooLarge;
                return std::nullopt;
            }
        }
    }
    bytes.truncate(done);
    return bytes;
}

// The record a record file's bytes hold, when it truly is `id` as `state`
// names it.
std::optional<CloudRecord> recordOfFile(const QByteArray& bytes, const QString& zoneFolder, const CloudRecordID& id,
                                        const folder_cloud_store::RecordState& state)
{
    auto record = parseFolderRecord(bytes, zoneFolder + QStringLiteral("/assets"));
    if (!record || record->recordID() != id)
        return std::nullopt;
    if (state.order.writer.isEmpty())
        return record;
    if (record->changeTag() != folder_cloud_store::plainTagOf(state.tag))
        return std::nullopt;
    // A file of that name and tag with other bytes than its line's is
    // another version (another computer under the same ID wrote it): not
    // the one the line names, which has not arrived.
    const QString digest = folder_cloud_store::digestOfTag(state.tag);
    if (!digest.isEmpty() && folder_cloud_store::recordFileDigest(bytes) != digest)
        return std::nullopt;
    record->setSystemFields(state.tag, record->creationDate(), record->modificationDate());
    return record;
}
} // namespace
} // namespace folder_index_records

namespace folder_cloud_store {

QString recordPath(const QString& zoneFolder, const QString& name, const RecordState& state)
{
    QString file = sha256Hex(name);
    if (!state.order.writer.isEmpty())
        file += QLatin1Char('-') + state.order.writer + QLatin1Char('-') + QString::number(state.order.counter);
    return zoneFolder + QStringLiteral("/records/") + file + QStringLiteral(".rec");
}

std::optional<CloudRecord> readRecord(const QString& zoneFolder, const CloudRecordID& id, const RecordState& state)
{
    const QString path = recordPath(zoneFolder, id.recordName, state);
    // What is not a plain file there (a link, a folder, a FIFO, a second
    // name of another file) is no record file: passed over like one that
    // has not arrived, it stops no other record.
    auto bytes = readBounded(path, folderRecordMaxBytes);
    if (!bytes)
        return std::nullopt;
    return folder_index_records::recordOfFile(*bytes, zoneFolder, id, state);
}

std::optional<CloudRecord> readRecord(const ZoneIndex& zone, const QString& zoneFolder, const CloudRecordID& id,
                                      const RecordState& state)
{
    if (!zone.recordsFolder)
        return readRecord(zoneFolder, id, state);
    const QString path = recordPath(zoneFolder, id.recordName, state);
    ReadRefusal why {};
    const auto bytes = folder_index_records::readRecordFileIn(zone.recordsFolder->get(), zone.recordsDevice,
                                                      QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)),
                                                      folderRecordMaxBytes, why);
    // Not a plain file of one name there: passed over like a file that
    // has not arrived, as by its path above.
    if (!bytes)
        return std::nullopt;
    return folder_index_records::recordOfFile(*bytes, zoneFolder, id, state);
}

} // namespace folder_cloud_store

} // namespace qvl
