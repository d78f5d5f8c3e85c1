/*
 * Supplies sample records, a whole export run and the means to open the resulting zip again, so
 * that a test can compare its members by name. Rig carries an export through to the archive, while
 * Built stops at the export context. The readers are layered: items calls memberJson, which calls
 * member, so a wrong name is reported as a test failure and then reads as an empty array.
 */
#pragma once

// A sync state folder of its own, a fixed clock, and readers of the archive
// for the backup writer's tests.

#include "sync/backup/hrn_backup_writer.h"

#include "platform/serial_queue.h"
#include "store/backups/zip_archive_reader.h"
#include "sync/state/state_file_reading.h"

#include "common/qstring_printer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace qvl::backup_test {

inline QUuid uuid(int n)
{
    // Writes n in decimal into the last group, padded to twelve digits: uuid(40) ends in
    // 000000000040. uuid(0) is the null UUID, so start numbering at 1.
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

inline QDateTime utc(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

struct Rig {
    // Declaration order matters: files is built from queue and dir, so both must come before it.
    // On destruction files goes first and the temporary directory last.
    QTemporaryDir dir;
    SerialQueue queue{QStringLiteral("test.hrn.backup")};
    SyncStateFiles files{queue, dir.path() + QStringLiteral("/CloudSync")};
    QDateTime now = utc(2025, 3, 9, 14, 0, 0);

    QString adaptersFolder(const QUuid& databaseID) const
    {
        return files.folder(databaseID) + QStringLiteral("/adapters");
    }
    void storeMap(const QUuid& databaseID, const QByteArray& bytes) const
    {
        QDir().mkpath(adaptersFolder(databaseID));
        writeSyncStateFile(adaptersFolder(databaseID) + QStringLiteral("/id-map.json"), bytes);
    }
    HRNBackupExport run(const TeamDatabase& db, const std::vector<QUuid>& teams) const
    {
        const DatabaseIndex index(db);
        const QDateTime clock = now;
        return HRNInterop::exportBackup(db, index, teams, files, [clock] { return clock; });
    }
};

// A database with its index and an export context over both, for calling
// one file builder.
struct Built {
    // index and context are built from this member, since the constructor's parameter has been
    // moved from by then. Keep db first and context last.
    TeamDatabase db;
    DatabaseIndex index;
    HRNInterop::ExportContext context;

    explicit Built(TeamDatabase database, const std::vector<QUuid>& teams = {}, SyncIDMap map = {})
        : db(std::move(database)), index(db), context(db, index)
    {
        // Athletes without a team are skipped, and with the default empty team list nobody counts
        // as exported.
        for (const Athlete& athlete : std::as_const(db.athletes))
            if (athlete.teamID && std::find(teams.begin(), teams.end(), *athlete.teamID) != teams.end())
                context.exportedAthletes.insert(athlete.id);
        context.ids.map = std::move(map);
    }
};

inline Team team(int n, const QString& code)
{
    Team t;
    t.id = uuid(n);
    t.code = code;
    t.name = code + QStringLiteral(" Swim Club");
    return t;
}

inline Athlete athlete(int n, const QString& first, const QString& last, std::optional<QUuid> teamID)
{
    Athlete a;
    a.id = uuid(n);
    a.firstName = first;
    a.lastName = last;
    a.teamID = teamID;
    return a;
}

inline std::vector<ZipArchiveReader::Entry> members(const QByteArray& archive)
{
    return ZipArchiveReader::entries(archive);
}

inline QStringList memberNames(const QByteArray& archive)
{
    QStringList names;
    for (const auto& entry : members(archive))
        names.append(entry.name);
    return names;
}

inline QByteArray member(const QByteArray& archive, const QString& name)
{
    for (const auto& entry : members(archive))
        if (entry.name == name)
            return entry.data;
    // The test goes on after this failure, so callers must cope with empty bytes.
    ADD_FAILURE() << "no member " << name.toStdString();
    return {};
}

inline QJsonDocument memberJson(const QByteArray& archive, const QString& name)
{
    return QJsonDocument::fromJson(member(archive, name));
}

// The "items" of a store file.
inline QJsonArray items(const QByteArray& archive, const QString& name)
{
    return memberJson(archive, name).object().value(QStringLiteral("items")).toArray();
}

} // namespace qvl::backup_test
