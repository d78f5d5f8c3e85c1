#pragma once

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace qvl {

// A strict reader of update archives that streams from a random-access
// device (the downloaded file), so an archive of any size costs a fixed
// amount of memory. Unlike the lenient reader of databases it refuses a whole
// archive for anything out of the ordinary: an update is installed whole or
// not at all.
class UpdateZipReader {
public:
    struct Limits {
        qsizetype maxMembers = 20000;
        qint64 maxTotalBytes = qint64(2) * 1024 * 1024 * 1024;
        qsizetype maxNameBytes = 1024;
    };

    struct Member {
        QString name;       // "/"-separated, relative; folders end with "/"
        bool isFolder = false;
        int mode = 0644;    // permission bits, 0 to 0777, never set-id (folders are made 0755 whatever these say)
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;
        qint64 localOffset = 0;
    };

    // Lists the archive; throws UpdateZipError with the reason when it is
    // not a plain archive: no end record, damaged directory, ZIP64,
    // encryption, an unknown method, more members or bytes than the limits,
    // absolute names, "..", backslashes, empty parts, repeated names,
    // symbolic links or devices.
    static std::vector<Member> list(QIODevice& archive, const Limits& limits);
    static std::vector<Member> list(QIODevice& archive) { return list(archive, Limits{}); }

    // Streams one member's content to `write` in pieces; throws
    // UpdateZipError when the data is damaged (wrong length or CRC-32).
    static void read(QIODevice& archive, const Member& member,
                     const std::function<void(const char*, qint64)>& write);

    // Unpacks the whole archive into `folder` (which must exist): files with
    // the archive's permission bits (the signature covers them), folders
    // 0755 whatever the archive says. Throws UpdateZipError; what was
    // written stays for the caller to remove.
    static void extract(const QString& archivePath, const QString& folder, const Limits& limits);
    static void extract(const QString& archivePath, const QString& folder) { extract(archivePath, folder, Limits{}); }
};

class UpdateZipError : public std::exception {
public:
    explicit UpdateZipError(QString reason) : m_reason(std::move(reason)), m_what(m_reason.toStdString()) {}
    const QString& reason() const noexcept { return m_reason; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_reason;
    std::string m_what;
};

} // namespace qvl
