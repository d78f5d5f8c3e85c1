#pragma once

// Reading a database file to open: bounded in size, decoded, repaired and
// indexed on the writes queue, so that the main thread only puts the result
// in place. Any thread.

#include "model/database_index.h"
#include "model/team_database.h"
#include "store/files/backup_file_io.h"
#include "store/document/document_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace qvl {

// What the writes queue makes of a database file to open: the records
// decoded, repaired and indexed, or why they could not be read.
struct OpenedFile {
    QByteArray bytes;
    TeamDatabase decoded;
    bool repaired = false;
    // The repairs hold what only a save keeps: the season's class-year
    // advance, whose check this computer records at the open, would not be
    // made again.
    bool repairNeedsSaving = false;
    std::optional<QString> detail;
    QString technicalDetails;
    std::unique_ptr<DatabaseIndex> index;
    std::optional<FileStamp> stamp;
    QStringList unknownNames;
    qint64 writtenVersion = 0;
    bool damaged = false;
};

// Reads, decodes and repairs the file at `path` as of `now`, off the main
// thread; failures are left in `opened.detail`.
void readFileForOpen(const QString& path, const QDateTime& now, OpenedFile& opened);

// A file read ahead of its open, on the writes queue.
struct FileReadAhead {
    QString path; // standardized
    QDateTime now;
    OpenedFile opened;
    // What the reading threw beyond the failures it reports: the open reads
    // the file itself, as if there had been no read-ahead.
    std::exception_ptr thrown;
};

// The schema upgrade of an opened database: the load-time repairs, the
// older schemas' relay passes and the attendance migration, and the schema
// version brought to the current one; all the load-time checks but the
// season's class-year advance (which keeps its date in the user defaults).
// On a database of one's own: true when they changed it. `updatedAt` is left
// to the caller.
bool upgradeSchemaIfNeeded(TeamDatabase& database);
// The database ID stored in the file at `path`, read without decoding the
// database; none when the file cannot be read or holds none.
std::optional<QUuid> readDatabaseID(const QString& path);
// What the writes queue makes of a backup to restore: its document decoded
// and indexed, or why it cannot be restored.
struct RestoredBackup {
    // An archive whose members cannot be listed, or whose document cannot
    // be unpacked: a damaged backup rather than another kind of file.
    bool damagedArchive = false;
    bool hasDocument = false;
    TeamDatabase decoded;
    QStringList unknownNames;
    std::optional<QString> error;
    std::unique_ptr<DatabaseIndex> index;
    // The bytes of the damaged file the backup is restored over, to keep
    // aside before anything saves over it; empty when there are none.
    QByteArray damagedBytes;
};

// Reads the backup at `path` (a zip archive holding "database.json"), and
// the file at `overDamaged` when one is given, off the main thread. Only the
// document is unpacked, within the zip reader's ceilings.
void readBackupToRestore(const QString& path, const QString& overDamaged, RestoredBackup& restored);

// The lookup index of freshly decoded records, made on the worker so that
// the main thread does not build it when the pages first ask. None without
// memory for it: the pages build it later, as they would anyway.
std::unique_ptr<DatabaseIndex> indexOfDecoded(const TeamDatabase& database);
// What the decoder found that this version cannot keep, taken out of the
// database: it describes the file, not the records that go on from it.
QStringList takeUnknownNames(TeamDatabase& decoded);
// The absolute, clean path.
QString standardizedFilePath(const QString& path);

} // namespace qvl
