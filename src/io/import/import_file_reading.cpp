/*
 * Routes a file to an import by its extension and turns plain files or zip archives into decoded
 * texts. The path readers load the whole file within a size limit and hand the bytes on, where
 * extension or leading bytes decide between one plain text and a walk over the archive's members.
 * Unreadable files come back as an empty result rather than an exception, so callers decide how to
 * refuse. Archive members share one allowance for inflated bytes.
 */
#include "io/import/import_file_reading.h"

#include "platform/error.h"
#include "store/files/backup_file_io.h"
#include "store/document/text_decoding.h"
#include "store/backups/zip_archive_reader.h"

#include <QFile>
#include <QFileInfo>

namespace qvl {

namespace {

bool beginsWithZipSignature(const QByteArray& bytes)
{
    // Finds an archive by its content, so one that was renamed without ".zip" is still unpacked.
    return bytes.startsWith("PK");
}

} // namespace

QString lowerFileExtension(const QString& path)
{
    // Only the last path component counts: a dot in a folder name is no
    // extension. Both separators are honoured, as archive members may use
    // either.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // Without a separator `slash` is -1 and the whole path is the name. For "a.b/MEET.HY3" the
    // slash is at 3, the name is "MEET.HY3", its dot is at 4 and the result is "hy3".
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return name.mid(dot + 1).toLower();
}

std::optional<ImportFileKind> importFileKind(const QString& extension)
{
    const QString ext = extension.toLower();
    using K = ImportFileKind;
    // Keys are compared whole, so each DSV variant needs its own row; "dsv" does not cover "dsv8".
    // An extension added here also needs a kind that the callers handle.
    static const std::vector<std::pair<QString, K>> table{
        {QStringLiteral("zkx"), K::zephaneMeet},   {QStringLiteral("bak"), K::zephaneMeet},
        {QStringLiteral("zivuravero"), K::harnelBackup},
        {QStringLiteral("hy3"), K::meetFile},      {QStringLiteral("cl2"), K::meetFile},
        {QStringLiteral("sd3"), K::meetFile},      {QStringLiteral("zip"), K::meetFile},
        {QStringLiteral("ev3"), K::eventsFile},    {QStringLiteral("hyv"), K::eventsFile},
        {QStringLiteral("std"), K::standards},     {QStringLiteral("st2"), K::standards},
        {QStringLiteral("rec"), K::records},
        {QStringLiteral("lxf"), K::lenexOrDSV},    {QStringLiteral("lef"), K::lenexOrDSV},
        {QStringLiteral("dsv8"), K::lenexOrDSV},   {QStringLiteral("dsv7"), K::lenexOrDSV},
        {QStringLiteral("dsv6"), K::lenexOrDSV},   {QStringLiteral("dsv"), K::lenexOrDSV},
        {QStringLiteral("dsv8z"), K::lenexOrDSV},
        {QStringLiteral("mdb"), K::teamManager},   {QStringLiteral("tm8bak"), K::teamManager},
        {QStringLiteral("csv"), K::roster},
    };
    for (const auto& [key, kind] : table) {
        if (key == ext)
            return kind;
    }
    return std::nullopt;
}

QString laterImportKindName(ImportFileKind kind, const QString& extension)
{
    // The switch names each kind and has no default, so a new kind has to be placed here on
    // purpose.
    switch (kind) {
    case ImportFileKind::zephaneMeet:
        return QStringLiteral("Zephane");
    case ImportFileKind::harnelBackup:
        return QStringLiteral("Harnel");
    case ImportFileKind::lenexOrDSV:
        // The prefix covers the whole DSV family, "dsv8z" included; "lxf" and "lef" fall to LENEX.
        return extension.toLower().startsWith(QLatin1String("dsv")) ? QStringLiteral("DSV")
                                                                     : QStringLiteral("LENEX");
    case ImportFileKind::teamManager:
        return QStringLiteral("TEAM MANAGER");
    case ImportFileKind::meetFile:
    case ImportFileKind::eventsFile:
    case ImportFileKind::standards:
    case ImportFileKind::records:
    case ImportFileKind::roster:
        break;
    }
    return {};
}

const QStringList& meetFileMemberExtensions()
{
    // "txt" is accepted inside an archive although the routing table has no row for it.
    static const QStringList list{QStringLiteral("hy3"), QStringLiteral("cl2"), QStringLiteral("sd3"),
                                  QStringLiteral("txt")};
    return list;
}

const QStringList& eventsFileMemberExtensions()
{
    static const QStringList list{QStringLiteral("ev3"), QStringLiteral("hyv"), QStringLiteral("txt")};
    return list;
}

const QStringList& rosterMemberExtensions()
{
    static const QStringList list{QStringLiteral("hy3"), QStringLiteral("csv")};
    return list;
}

std::optional<QByteArray> readWholeImportFile(const QString& path)
{
    // A folder or a missing path ends here, before anything is opened.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // Memory for the bytes the file holds, not for the limit (asking a file
    // for the limit's worth takes the whole of it, 256 MB, for every import);
    // a file that grows past the limit while it is read is still refused.
    try {
        return readFileBounded(path, kMaxImportFileBytes);
    } catch (const Error&) {
        // A failed or refused read becomes the same empty answer as a missing file, so callers
        // have one case to check.
        return std::nullopt;
    }
}

std::vector<ImportTextFile> readImportTexts(const QByteArray& bytes, const QString& fileName,
                                            const QStringList& extensions, QStringList* skipped)
{
    std::vector<ImportTextFile> texts;
    // Either sign is enough: a file named ".zip" goes to the archive reader whatever its first
    // bytes are.
    if (lowerFileExtension(fileName) != QLatin1String("zip") && !beginsWithZipSignature(bytes)) {
        QString text = decodeTextFile(bytes);
        // An empty plain text gives an empty list and no line in `skipped`, which speaks of
        // archive members only.
        if (!text.isEmpty())
            texts.push_back(ImportTextFile{fileName, std::move(text)});
        return texts;
    }
    // Only the members of the kinds asked for are inflated, within the
    // archive reader's limit for the whole archive.
    qint64 budget = ZipArchiveReader::maxTotalBytes;
    const auto skip = [&](const QString& name, const QString& why) {
        if (skipped)
            skipped->append(QStringLiteral("%1 in %2 was not read: %3.").arg(name, fileName, why));
    };
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(bytes)) {
        if (!extensions.contains(lowerFileExtension(member.name))) {
            skip(member.name, QStringLiteral("it is no .%1 file").arg(extensions.join(QStringLiteral(", ."))));
            continue;
        }
        // The reader gets what is left of the allowance, not the full limit.
        const std::optional<QByteArray> data = ZipArchiveReader::read(bytes, member, budget);
        if (!data) {
            skip(member.name, QStringLiteral("it is damaged, or larger than an import reads"));
            continue;
        }
        // Charged with the inflated size. If the limit were 100 and the first member took 60, the
        // next could take 40. Members left out by extension or failed reads cost nothing.
        budget -= data->size();
        QString text = decodeTextFile(*data);
        if (!text.isEmpty())
            texts.push_back(ImportTextFile{member.name, std::move(text)});
        else
            skip(member.name, QStringLiteral("it holds no text"));
    }
    return texts;
}

std::vector<ImportTextFile> readImportFile(const QString& path, const QStringList& extensions,
                                           QStringList* skipped)
{
    const std::optional<QByteArray> bytes = readWholeImportFile(path);
    if (!bytes)
        return {};
    // The name goes on without its folders, as it appears in the skip lines and names a plain
    // text.
    return readImportTexts(*bytes, QFileInfo(path).fileName(), extensions, skipped);
}

} // namespace qvl
