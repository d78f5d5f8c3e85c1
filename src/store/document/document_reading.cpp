// Reading a database file to open, or a backup to restore, off the main
// thread.

#include "store/document/document_reading.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "store/repairs/attendance_migration.h"
#include "store/document/document_coding.h"
#include "store/files/file_utils.h"
#include "store/repairs/load_time_checks.h"
#include "store/repairs/schema_repair.h"
#include "store/backups/zip_archive_reader.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QStandardPaths>

#include <new>
#include <utility>

namespace qvl {

namespace document_reading {
namespace {

QString errorText(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
}

struct ReadDocument {
    QByteArray bytes; // empty once decoded, unless the original is still needed
    FileStamp stamp;
    TeamDatabase decoded;
    // The places of the document holding what this version cannot keep (a
    // member it does not know, at any depth, or a value of a known member it
    // cannot read), as the decoder found them; a write would lose them.
    QStringList unknownNames;
};

// The file read and decoded. Each part of the bytes is given back as soon as
// its records are read, so that the whole file does not sit beside the new
// records until the end. Where the bytes are needed after all (a document
// left to the one-thread reader, or an original with unreadable records to
// copy aside), the file is read again; if it no longer holds the same bytes,
// the whole open starts again from the file as it is now, this time keeping
// every byte, so that the records, the stamp and any copy all come from one
// content.
ReadDocument readDocument(const QString& path)
{
    ReadDocument read;
    read.bytes = readFileBounded(path, maxDatabaseFileBytes);
    read.stamp = stampOfFile(path, read.bytes);
    const qsizetype size = read.bytes.size();
    std::optional<TeamDatabase> decoded = decodeDocumentInParallelReleasing(read.bytes);
    const bool bytesNeeded = !decoded || !decoded->droppedOnDecode.empty();
    if (bytesNeeded && read.bytes.size() != size) {
        std::optional<QByteArray> again;
        try {
            again = readFileBounded(path, maxDatabaseFileBytes);
        } catch (const Error&) {
        }
        if (!again || again->size() != size || contentHash(*again) != read.stamp.hash) {
            read.bytes = readFileBounded(path, maxDatabaseFileBytes);
            read.stamp = stampOfFile(path, read.bytes);
            read.decoded = decodeDatabase(read.bytes);
            read.unknownNames = takeUnknownNames(read.decoded);
            return read;
        }
        read.bytes = std::move(*again);
    }
    read.decoded = decoded ? std::move(*decoded) : decodeDocumentSequentially(read.bytes);
    read.unknownNames = takeUnknownNames(read.decoded);
    return read;
}

} // namespace
} // namespace document_reading

void readFileForOpen(const QString& path, const QDateTime& now, OpenedFile& opened)
{
    // A save of this file that a crash cut short may have left its
    // temporary beside it (where the folder takes no unnamed ones).
    removeLeftoverTemporaries(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
    try {
        document_reading::ReadDocument read = document_reading::readDocument(path);
        opened.bytes = std::move(read.bytes);
        opened.stamp = std::move(read.stamp);
        opened.decoded = std::move(read.decoded);
        opened.unknownNames = std::move(read.unknownNames);
        opened.writtenVersion = opened.decoded.schemaVersion;
    } catch (const JsonReadError& e) {
        opened.damaged = true;
        // The parser's words and the byte offset help someone mending the
        // file, not the coach: they go to the alert's details.
        opened.detail = localized(QStringLiteral("The file is damaged or is not a Quorvel database."));
        opened.technicalDetails = document_reading::errorText(e);
        return;
    } catch (const Error& e) {
        opened.detail = document_reading::errorText(e);
        return;
    } catch (const std::bad_alloc&) {
        opened.detail = localized(QStringLiteral("There is not enough memory to open the file."));
        return;
    }
    // The bytes are kept only to copy a file with unreadable records
    // aside; freeing them here spares the main thread.
    if (opened.decoded.droppedOnDecode.empty())
        opened.bytes = QByteArray();
    // The repairs see the database without its report of left-out
    // records, which is taken off below.
    std::map<QString, qint64> dropped;
    std::swap(dropped, opened.decoded.droppedOnDecode);
    try {
        if (opened.decoded.preferences.autoAgeUpToToday && ageUpAthletes(opened.decoded, std::nullopt, now) > 0)
            opened.repaired = true;
        opened.repaired = upgradeSchemaIfNeeded(opened.decoded) || opened.repaired;
        // The season's class-year advance changes athletes, so it runs
        // before the index is made: applied after, it would have the main
        // thread index every athlete again. The check is recorded on the
        // main thread once the open has succeeded.
        if (advanceClassYearsSince(opened.decoded, lastClassAdvanceCheck(opened.decoded), now) > 0) {
            opened.repaired = true;
            opened.repairNeedsSaving = true;
        }
    } catch (const std::bad_alloc&) {
        opened.decoded = TeamDatabase();
        opened.detail = localized(QStringLiteral("There is not enough memory to open the file."));
        return;
    }
    std::swap(dropped, opened.decoded.droppedOnDecode);
    opened.index = indexOfDecoded(opened.decoded);
}

void readBackupToRestore(const QString& path, const QString& overDamaged, RestoredBackup& restored)
{
    if (!overDamaged.isEmpty()) {
        try {
            restored.damagedBytes = readFileBounded(overDamaged, maxDatabaseFileBytes);
        } catch (const Error&) {
            // Nothing readable to keep: a file gone or unreadable.
        } catch (const std::bad_alloc&) {
            restored.error = localized(QStringLiteral("There is not enough memory to open the file."));
            return;
        }
    }
    // A backup is untrusted input: the archive is read within the zip
    // reader's ceilings, and a file larger than they allow is not read.
    QByteArray archive;
    try {
        archive = readFileBounded(path, ZipArchiveReader::maxTotalBytes);
    } catch (const Error&) {
        // Treated as an archive without members.
    } catch (const std::bad_alloc&) {
        // The same.
    }
    std::optional<QByteArray> document;
    bool listed = false;
    bool documentMember = false;
    try {
        // Only the document is inflated; the other members of a backup are
        // never unpacked.
        for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(archive)) {
            listed = true;
            if (member.name.endsWith(QLatin1String("database.json"))) {
                documentMember = true;
                document = ZipArchiveReader::read(archive, member, ZipArchiveReader::maxTotalBytes);
                if (document)
                    break;
            }
        }
    } catch (const std::bad_alloc&) {
        restored.error = localized(QStringLiteral("There is not enough memory to open the file."));
        return;
    }
    restored.damagedArchive = !document && archive.startsWith("PK") && (!listed || documentMember);
    archive.clear();
    if (!document)
        return;
    restored.hasDocument = true;
    try {
        restored.decoded = decodeDatabase(*document);
        restored.unknownNames = takeUnknownNames(restored.decoded);
    } catch (const Error& e) {
        restored.error = document_reading::errorText(e);
        return;
    } catch (const std::bad_alloc&) {
        restored.error = localized(QStringLiteral("There is not enough memory to open the file."));
        return;
    }
    restored.index = indexOfDecoded(restored.decoded);
}

bool upgradeSchemaIfNeeded(TeamDatabase& d)
{
    bool changed = false;
    if (d.attendanceSessions.isEmpty() && !d.attendance.isEmpty())
        changed = migrateLegacyAttendanceRecords(d) > 0 || changed;
    if (removeBlankUnusedEvents(d) > 0)
        changed = true;
    if (d.schemaVersion <= 2) {
        convertRelayEventSwimsToLegs(d);
        repairRelayLegs(d, std::nullopt, true);
    }
    if (d.schemaVersion <= 3) {
        fixMedleyLegStrokes(d);
        d.schemaVersion = 4;
        changed = true;
    }
    return changed;
}

std::optional<QUuid> readDatabaseID(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = readFileBounded(path, maxDatabaseFileBytes);
    } catch (const Error&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue v = doc.object().value(QStringLiteral("databaseID"));
    if (!v.isString())
        return std::nullopt;
    return parseUuidText(v.toString());
}

std::unique_ptr<DatabaseIndex> indexOfDecoded(const TeamDatabase& database)
{
    try {
        return std::make_unique<DatabaseIndex>(database);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QStringList takeUnknownNames(TeamDatabase& decoded)
{
    return std::exchange(decoded.unknownOnDecode, {});
}

QString standardizedFilePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace qvl
