/*
 * Builds signed update archives in memory and plays back scripted server answers, so update code
 * can run without a network. The main path, signedBundleZip, writes a small app folder to disk,
 * signs it with a key such as makeSigningKey returns, lets a callback alter it, then reads the
 * tree back and packs it into zip bytes. Zip records are written field by field, so names, flags
 * and modes go in exactly as the caller gave them. ScriptedTransport answers from its preset feed
 * and file fields and counts each request.
 */
#include "update_test_support.h"

#include "store/backups/zip_writer.h"
#include "update/bundle_signature.h"
#include "update/info_plist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>

namespace qvl::test {

// Both fields stay empty if key generation fails, so a caller can test for that.
TestSigningKey makeSigningKey()
{
    TestSigningKey out;
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key)
        return out;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The pointer refers to memory the BIO owns, so the bytes are copied here, before BIO_free.
    out.privatePem = QByteArray(data, int(length));
    BIO_free(bio);
    // In and out value: the buffer's capacity going in, the written length coming back. A raw
    // Ed25519 public key is 32 bytes.
    size_t size = 32;
    out.publicKey.resize(32);
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.publicKey.data()), &size);
    EVP_PKEY_free(key);
    return out;
}

// Creates missing parent folders and replaces existing content. Returns false if the file can't be
// opened or takes fewer bytes than given.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QMap<QString, QString> bundleInfo(const QString& identifier, const QString& shortVersion, const QString& build)
{
    return {{QStringLiteral("CFBundleIdentifier"), identifier},
            {QStringLiteral("CFBundleShortVersionString"), shortVersion},
            {QStringLiteral("CFBundleVersion"), build}};
}

QString writeBundle(const QString& parent, const QString& name, const QMap<QString, QString>& info,
                    const QString& programBody)
{
    const QString app = QDir(parent).filePath(name);
    QDir app_(app);
    writeFile(app_.filePath(QStringLiteral("Contents/Info.plist")), writeInfoPlist(info));
    const QString program = app_.filePath(QStringLiteral("Contents/Linux/quorvel"));
    // The interpreter line is supplied here, so programBody holds only shell commands.
    writeFile(program, (QStringLiteral("#!/bin/sh\n") + programBody).toUtf8());
    ::chmod(QFile::encodeName(program).constData(), 0755);
    writeFile(app_.filePath(QStringLiteral("Contents/Resources/notes.txt")), QByteArray("release notes\n"));
    ::chmod(QFile::encodeName(app_.filePath(QStringLiteral("Contents/Resources/notes.txt"))).constData(), 0644);
    ::chmod(QFile::encodeName(app_.filePath(QStringLiteral("Contents/Info.plist"))).constData(), 0644);
    // Whatever the umask: the signer refuses folders others may write to.
    for (const char* folder : {"", "Contents", "Contents/Linux", "Contents/Resources"})
        ::chmod(QFile::encodeName(app_.filePath(QString::fromLatin1(folder))).constData(), 0755);
    return app;
}

namespace update_test_support {

// Low byte first, as zip requires: 0x0102 becomes 02 01.
void put16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Low half first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" signature.
void put32(QByteArray& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

} // namespace update_test_support

using update_test_support::put16;
using update_test_support::put32;

// Local headers and data go straight into the output while the central directory grows beside it,
// to be appended after the last member. No zip64 records are written, so the member count and name
// lengths must fit 16 bits, sizes and offsets 32.
QByteArray buildZip(const std::vector<ZipMember>& members)
{
    QByteArray out;
    QByteArray central;
    for (const ZipMember& m : members) {
        QByteArray stored = m.data;
        std::uint16_t method = 0;
        if (m.deflate && !m.data.isEmpty()) {
            const QByteArray deflated = ZipWriter::deflate(m.data);
            // An empty result leaves the member stored raw with method 0.
            if (!deflated.isEmpty()) {
                stored = deflated;
                method = 8;
            }
        }
        // The checksum covers the uncompressed bytes, even for a deflated member.
        const std::uint32_t crc = ZipWriter::crc32(m.data);
        // Taken before the header is written, so it points at the signature. A stored first member
        // named "a" with 3 bytes takes 30 + 1 + 3, putting the second at 34.
        const std::uint32_t offset = std::uint32_t(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, m.flags);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, std::uint32_t(stored.size()));
        put32(out, std::uint32_t(m.data.size()));
        put16(out, std::uint16_t(m.name.size()));
        put16(out, 0);
        out.append(m.name);
        out.append(stored);

        put32(central, 0x02014b50);
        // The high byte 3 marks a Unix host, which tells readers to look for a file mode in the
        // external attributes. A zero unixMode leaves the host byte 0.
        put16(central, m.unixMode ? std::uint16_t((3 << 8) | 30) : std::uint16_t(20));
        put16(central, 20);
        put16(central, m.flags);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, std::uint32_t(stored.size()));
        put32(central, std::uint32_t(m.data.size()));
        put16(central, std::uint16_t(m.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The mode sits in the upper half: octal 100755 is 0x81ED, stored as 0x81ED0000.
        put32(central, m.unixMode << 16);
        put32(central, offset);
        central.append(m.name);
    }
    // Must be read before the directory is appended, since it marks where that begins.
    const std::uint32_t centralOffset = std::uint32_t(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, std::uint16_t(members.size()));
    put16(out, std::uint16_t(members.size()));
    put32(out, std::uint32_t(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

std::vector<ZipMember> membersOfTree(const QString& root, const QByteArray& prefix)
{
    std::vector<ZipMember> out;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths.append(it.next());
    // Gives a repeatable order and puts a folder ahead of its contents.
    paths.sort();
    for (const QString& path : paths) {
        // lstat describes a link itself, not its target, so links keep their own type bits in
        // unixMode.
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        ZipMember member;
        member.name = prefix + base.relativeFilePath(path).toUtf8();
        member.unixMode = std::uint32_t(st.st_mode);
        if (S_ISDIR(st.st_mode)) {
            // A trailing slash is how zip marks a folder; its data stays empty.
            member.name += '/';
        } else if (S_ISLNK(st.st_mode)) {
            member.data = QFile::encodeName(QFile::symLinkTarget(path));
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            member.data = file.readAll();
        }
        out.push_back(member);
    }
    return out;
}

// Erases workFolder first. Changes made by afterSigning come after the signature but before
// packing, so they reach the archive unsigned. folderInZip is joined as it stands and needs its
// own slash: "x/" gives "x/Quorvel.app/".
QByteArray signedBundleZip(const QString& workFolder, const TestSigningKey& key, const QMap<QString, QString>& info,
                           const QByteArray& folderInZip, const std::function<void(const QString& app)>& afterSigning,
                           const QString& keyID, const QString& programBody)
{
    QDir(workFolder).removeRecursively();
    QDir().mkpath(workFolder);
    const QString app = writeBundle(workFolder, QStringLiteral("Quorvel.app"), info, programBody);
    signBundle(app, info.value(QStringLiteral("CFBundleIdentifier")), keyID, key.privatePem);
    if (afterSigning)
        afterSigning(app);
    return buildZip(membersOfTree(workFolder, folderInZip));
}

QString sha256OfBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

Task<FeedResponse> ScriptedTransport::fetchFeed(QUrl)
{
    // Counted before the error check, so failed requests count too.
    ++feedRequests;
    if (feed.error)
        throw UpdateTransportError(*feed.error);
    co_return FeedResponse{feed.status, feed.body};
}

// Each check comes before the write, so a refused download leaves filePath untouched. The scripted
// status does not matter here: an error status still writes the body.
Task<DownloadResponse> ScriptedTransport::download(QUrl url, QString filePath, qint64 maxBytes,
                                                   std::function<bool(const QUrl&)> allowHop)
{
    ++downloadRequests;
    if (file.error)
        throw UpdateTransportError(*file.error);
    const QUrl final = file.finalURL.value_or(url);
    if (final != url) {
        // Recorded before allowHop is asked, so refused hops are listed as well.
        hops.push_back(final);
        if (checkHops && !allowHop(final))
            throw UpdateTransportError(QStringLiteral("the server sent the download somewhere else"));
    }
    // The limit is inclusive: with maxBytes 10, a 10-byte body passes and 11 throws.
    if (file.body.size() > maxBytes)
        throw UpdateTransportError(QStringLiteral("the update file is larger than the limit"));
    writeFile(filePath, file.body);
    co_return DownloadResponse{file.status, final};
}

} // namespace qvl::test
