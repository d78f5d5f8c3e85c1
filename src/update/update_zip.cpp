/*
 * Reads a zip archive strictly and unpacks it to disk, giving up on the whole archive by exception
 * at the first thing out of the ordinary. Control runs from the end record in the file's tail to
 * the central directory, which is checked completely before extraction writes a byte, and only
 * then to the members' data. The directory's sizes and CRC-32 are the reference that the data is
 * streamed against. Nothing is kept between calls, so a member handed to a read must come from a
 * listing of the same device.
 */
#include "update/update_zip.h"

#include "store/backups/zip_format.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace qvl {

namespace {

namespace zf = zipformat;

// Input and output both move in pieces of this size, so unpacking a member needs about two of them
// in memory, and a piece always fits zlib's uInt counters.
constexpr qint64 kChunk = 256 * 1024;

// Being noreturn lets findEnd end in a refusal without a return value.
[[noreturn]] void refuse(const QString& reason)
{
    throw UpdateZipError(reason);
}

QByteArray readAt(QIODevice& device, qint64 offset, qint64 length)
{
    // Comparing with what is left after the offset avoids a sum that could overflow. On a device
    // of 100 bytes, offset 90 with length 20 is refused because 20 > 10.
    if (offset < 0 || length < 0 || offset > device.size() || length > device.size() - offset)
        refuse(QStringLiteral("the archive is cut short"));
    if (!device.seek(offset))
        refuse(QStringLiteral("the archive can't be read"));
    QByteArray bytes = device.read(length);
    // A device may give fewer bytes than asked for, and the header parsers work on raw pointers
    // without a length, so a short read has to fail here.
    if (bytes.size() != length)
        refuse(QStringLiteral("the archive can't be read"));
    return bytes;
}

// Points into the bytes without a copy or a range check: the caller must have checked `at`, and
// `bytes` must outlive the pointer.
const unsigned char* raw(const QByteArray& bytes, qint64 at = 0)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
}

zf::EndRecord findEnd(QIODevice& device)
{
    const qint64 size = device.size();
    if (size < zf::endRecordSize)
        refuse(QStringLiteral("it isn't a zip archive"));
    // The tail covers the longest possible comment, or the whole file when that is shorter, so one
    // read is enough for the search.
    const qint64 tailLength = std::min<qint64>(size, zf::endRecordSize + zf::maxCommentSize);
    const QByteArray tail = readAt(device, size - tailLength, tailLength);
    // Starts where a record without a comment would stand and steps back a byte at a time; a
    // comment of 10 bytes puts the match ten steps later. A signature that merely occurs inside
    // the comment fails the length test below.
    for (qint64 p = tailLength - zf::endRecordSize; p >= 0; --p) {
        const auto end = zf::readEndRecord(raw(tail, p));
        if (!end)
            continue;
        // The comment must reach exactly to the end of the file.
        if (p + zf::endRecordSize + zf::u16(raw(tail, p + 20)) != tailLength)
            continue;
        // A field with all bits set says that the real value is in a ZIP64 record, so an archive
        // of exactly 65,535 members is refused too.
        if (end->entryCount == 0xFFFF || end->centralOffset == 0xFFFFFFFF || end->centralSize == 0xFFFFFFFF)
            refuse(QStringLiteral("it uses ZIP64 records"));
        if (end->diskNumber != 0 || end->centralDisk != 0 || end->entriesOnDisk != end->entryCount)
            refuse(QStringLiteral("it is split across several files"));
        return *end;
    }
    refuse(QStringLiteral("it isn't a zip archive"));
}

// Checks a member name and gives it without a folder's trailing "/".
QString checkedName(const QByteArray& bytes, const UpdateZipReader::Limits& limits)
{
    if (bytes.isEmpty())
        refuse(QStringLiteral("a member has no name"));
    if (bytes.size() > limits.maxNameBytes)
        refuse(QStringLiteral("a member's name is too long"));
    // Extraction passes the name to mkdir and open as a C string, which ends at the first NUL, so
    // the path made would differ from the one checked.
    if (bytes.contains('\0'))
        refuse(QStringLiteral("a member's name holds a NUL character"));
    const QString name = QString::fromUtf8(bytes);
    // fromUtf8 puts a replacement character where bytes are invalid, so converting back then gives
    // different bytes.
    if (name.toUtf8() != bytes)
        refuse(QStringLiteral("a member's name isn't UTF-8"));
    if (name.startsWith(u'/'))
        refuse(QStringLiteral("a member has an absolute name"));
    if (name.contains(u'\\'))
        refuse(QStringLiteral("a member's name holds a backslash"));
    QString path = name;
    // Only one slash comes off: "a/b/" becomes "a/b", while "a//" becomes "a/", whose empty last
    // part is refused below.
    if (path.endsWith(u'/'))
        path.chop(1);
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts) {
        // Whole parts are compared, so "a..b" passes and "a/../b" doesn't.
        if (part == QLatin1String(".."))
            refuse(QStringLiteral("a member's name leads out of the archive"));
        if (part.isEmpty() || part == QLatin1String("."))
            refuse(QStringLiteral("a member's name has an empty part"));
    }
    return path;
}

} // namespace

std::vector<UpdateZipReader::Member> UpdateZipReader::list(QIODevice& archive, const Limits& limits)
{
    const zf::EndRecord end = findEnd(archive);
    // Tested before the directory is read, so an excessive count costs neither the read nor the
    // loop.
    if (end.entryCount > limits.maxMembers)
        refuse(QStringLiteral("it has more than %1 members").arg(limits.maxMembers));
    // The whole directory is read at once: at most 65,535 headers of at most
    // 46 + 3 × 65,535 bytes, but bounded by the file's size first.
    const QByteArray directory = readAt(archive, end.centralOffset, end.centralSize);
    std::vector<Member> members;
    QSet<QString> names;
    QSet<QString> folders;
    qint64 total = 0;
    qint64 cursor = 0;
    for (int i = 0; i < end.entryCount; ++i) {
        // The fixed part must fit before it is parsed, and the whole record before the name is cut
        // out of it. A directory with fewer records than the end record promises stops here.
        if (cursor + zf::centralHeaderSize > directory.size())
            refuse(QStringLiteral("its directory is damaged"));
        const auto header = zf::readCentralHeader(raw(directory, cursor));
        if (!header || cursor + header->recordSize() > directory.size())
            refuse(QStringLiteral("its directory is damaged"));
        if (header->flags & zf::encryptedFlag)
            refuse(QStringLiteral("it is encrypted"));
        if (header->compressedSize == 0xFFFFFFFF || header->uncompressedSize == 0xFFFFFFFF
            || header->localOffset == 0xFFFFFFFF)
            refuse(QStringLiteral("it uses ZIP64 records"));
        if (header->method != 0 && header->method != 8)
            refuse(QStringLiteral("it uses an unknown compression method"));
        const QByteArray rawName = directory.mid(cursor + zf::centralHeaderSize, header->nameLength);
        Member member;
        // Taken from the raw name, because checkedName drops the slash that marks a folder.
        member.isFolder = rawName.endsWith('/');
        member.name = checkedName(rawName, limits);
        // A type of 0 means that no Unix type is recorded; the name's trailing slash then decides
        // alone between file and folder.
        const std::uint32_t type = header->unixMode() & S_IFMT;
        if (type == S_IFLNK)
            refuse(QStringLiteral("it holds a symbolic link"));
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            refuse(QStringLiteral("it holds a device or other special file"));
        if (type == S_IFDIR)
            member.isFolder = true;
        const std::uint32_t permissions = header->unixMode() & 0777;
        // The defaults apply only when the whole mode is 0: a recorded 0100600 gives 0600, no mode
        // at all gives 0644 for a file.
        member.mode = header->unixMode() ? int(permissions) : (member.isFolder ? 0755 : 0644);
        member.method = header->method;
        member.crc = header->crc;
        member.compressedSize = header->compressedSize;
        member.size = member.isFolder ? 0 : header->uncompressedSize;
        member.localOffset = header->localOffset;
        if (member.isFolder && header->uncompressedSize != 0)
            refuse(QStringLiteral("a folder member holds data"));
        // The key has no trailing slash, so "a" and "a/" count as the same name. The comparison is
        // exact: "A" and "a" are different here.
        const QString key = member.name;
        if (names.contains(key) || folders.contains(key))
            refuse(QStringLiteral("two members have the same name"));
        (member.isFolder ? folders : names).insert(key);
        // Adds up declared sizes before anything is unpacked. Since read() passes on no more than
        // a member's declared size, this also limits what extract() writes.
        total += member.size;
        if (total > limits.maxTotalBytes)
            refuse(QStringLiteral("it unpacks to more than %1 bytes").arg(limits.maxTotalBytes));
        members.push_back(member);
        cursor += header->recordSize();
    }
    // A file may not stand where another member needs a folder.
    for (const Member& member : members) {
        // Runs after the loop because a file can be listed later than the members beneath it. For
        // "a/b/c" it looks up "a/b" and then "a"; a file with either name refuses the archive.
        QString parent = member.name;
        for (qsizetype slash = parent.lastIndexOf(u'/'); slash > 0; slash = parent.lastIndexOf(u'/')) {
            parent.truncate(slash);
            if (names.contains(parent))
                refuse(QStringLiteral("two members have the same name"));
        }
    }
    return members;
}

// Method, sizes and CRC come from `member`; the local header supplies only the encryption flag and
// the start of the data. `write` must not move the device, since each piece is read from where the
// last one ended. Content is confirmed only when this returns, so a caller must discard the pieces
// it got if this throws.
void UpdateZipReader::read(QIODevice& archive, const Member& member,
                           const std::function<void(const char*, qint64)>& write)
{
    const QByteArray localBytes = readAt(archive, member.localOffset, zf::localHeaderSize);
    const auto local = zf::readLocalHeader(raw(localBytes));
    if (!local)
        refuse(QStringLiteral("a member's header is damaged"));
    if (local->flags & zf::encryptedFlag)
        refuse(QStringLiteral("it is encrypted"));
    // The local header has its own name and extra field lengths, which may differ from the
    // directory's, so the start can't be worked out from the directory.
    qint64 offset = member.localOffset + local->dataOffset();
    if (offset > archive.size() || member.compressedSize > archive.size() - offset)
        refuse(QStringLiteral("the archive is cut short"));
    if (!archive.seek(offset))
        refuse(QStringLiteral("the archive can't be read"));

    qint64 remainingIn = member.compressedSize;
    qint64 produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    auto emit = [&](const char* data, qint64 length) {
        if (length <= 0)
            return;
        produced += length;
        // Tested before the piece is passed on, so data that expands beyond its declared size is
        // stopped without the excess reaching `write`.
        if (produced > member.size)
            refuse(QStringLiteral("a member is longer than its directory says"));
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data), z_size_t(length));
        write(data, length);
    };
    QByteArray in;
    if (member.method == 0) {
        if (member.compressedSize != member.size)
            refuse(QStringLiteral("a stored member's sizes differ"));
        while (remainingIn > 0) {
            in = archive.read(std::min(kChunk, remainingIn));
            if (in.isEmpty())
                refuse(QStringLiteral("the archive can't be read"));
            remainingIn -= in.size();
            emit(in.constData(), in.size());
        }
    } else {
        z_stream zs{};
        // Negative window bits select raw deflate data, without the zlib header and trailer, which
        // is how zip members are stored.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            refuse(QStringLiteral("the archive can't be unpacked"));
        // Made only after the initialisation succeeded; it frees zlib's state also when a refusal
        // or `write` throws.
        std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
        QByteArray out(qsizetype(kChunk), Qt::Uninitialized);
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            // next_in points into `in`, so the buffer is replaced only when inflate has used all
            // of it.
            if (zs.avail_in == 0 && remainingIn > 0) {
                in = archive.read(std::min(kChunk, remainingIn));
                if (in.isEmpty())
                    refuse(QStringLiteral("the archive can't be read"));
                remainingIn -= in.size();
                zs.next_in = reinterpret_cast<Bytef*>(in.data());
                zs.avail_in = uInt(in.size());
            }
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(out.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that this call could make no progress, which is no failure
            // while there is more input to load.
            if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && remainingIn > 0))
                refuse(QStringLiteral("a member's data is damaged"));
            const qint64 written = out.size() - qint64(zs.avail_out);
            emit(out.constData(), written);
            // With no input left, no output and no end marker, another round could bring nothing
            // new.
            if (rc != Z_STREAM_END && zs.avail_in == 0 && remainingIn == 0 && written == 0)
                refuse(QStringLiteral("a member's data is cut short"));
        }
    }
    // This is also where content shorter than declared is caught; emit only stops content that is
    // too long.
    if (produced != member.size || std::uint32_t(crc) != member.crc)
        refuse(QStringLiteral("a member's data is damaged"));
}

void UpdateZipReader::extract(const QString& archivePath, const QString& folder, const Limits& limits)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("the download can't be opened"));
    const std::vector<Member> members = list(archive, limits);
    const QDir root(folder);
    // Makes each missing level from the top down: "a/b" makes "a", then "a/b". Levels that already
    // exist are left as they are, so repeated calls for the same parent do no harm.
    auto makeFolder = [&](const QString& relative) {
        QString path;
        for (const QString& part : relative.split(u'/')) {
            path = path.isEmpty() ? part : path + u'/' + part;
            const QByteArray local = QFile::encodeName(root.filePath(path));
            struct stat st {};
            // lstat doesn't follow links, so a symbolic link standing in a folder's place is
            // refused even if it leads to a folder.
            if (::lstat(local.constData(), &st) == 0) {
                if (!S_ISDIR(st.st_mode))
                    refuse(QStringLiteral("two members have the same name"));
                continue;
            }
            // 0755 whatever the archive says (and whatever the umask): a
            // folder others could write to would let them change the
            // program after its signature was checked.
            if (::mkdir(local.constData(), 0700) != 0 || ::chmod(local.constData(), 0755) != 0)
                refuse(QStringLiteral("a folder can't be made"));
        }
    };
    for (const Member& member : members) {
        if (member.isFolder) {
            makeFolder(member.name);
            continue;
        }
        // An archive need not list its folders, or may list them after their files, so the parents
        // are made here.
        const qsizetype slash = member.name.lastIndexOf(u'/');
        if (slash > 0)
            makeFolder(member.name.left(slash));
        const QByteArray target = QFile::encodeName(root.filePath(member.name));
        // A new file only, never through a link: nothing outside the folder
        // is written.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // O_EXCL also catches names that list() holds apart but the file system doesn't, such as
        // "A" and "a" where case is ignored.
        if (fd < 0)
            refuse(QStringLiteral("a file can't be written"));
        // Closes the file on every way out of this round, including a throw from read().
        struct Close {
            int fd;
            ~Close() { ::close(fd); }
        } closer{fd};
        read(archive, member, [&](const char* data, qint64 length) {
            while (length > 0) {
                // write may take only part of the piece; the loop goes on with the rest.
                const ssize_t n = ::write(fd, data, size_t(length));
                if (n <= 0)
                    refuse(QStringLiteral("a file can't be written"));
                data += n;
                length -= n;
            }
        });
        // Set last, so the file stays private to its owner until its content is verified. The
        // umask doesn't affect fchmod, and a read-only mode can't hinder the writing already done.
        if (::fchmod(fd, mode_t(member.mode & 0777)) != 0)
            refuse(QStringLiteral("a file can't be written"));
    }
}

} // namespace qvl
