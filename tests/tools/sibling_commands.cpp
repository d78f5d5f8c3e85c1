/*
 * Turns documents of the sibling programs into plain text reports, and writes databases out in
 * those programs' formats. Each command appends its report or document to out and its messages to
 * err, and tells of failure through its return value; nothing is printed here. The two dumps
 * decode once and list what they find, with a dash for a missing value and a count of 0 for a
 * missing list. The two writers first obtain a whole TeamDatabase, choose a meet or teams from it,
 * and pass it with a DatabaseIndex built from it to the encoder of the format.
 */
#include "tools/sibling_commands.h"

#include "formats/sibling/hrn_backup.h"
#include "formats/sibling/zk_meet.h"
#include "io/import/import_file_reading.h"
#include "io/import/zephane_import.h"
#include "model/database_index.h"
#include "platform/serial_queue.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "sync/backup/hrn_backup_writer.h"
#include "sync/state/state_file_reading.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

#include <QFileInfo>

namespace qvl::tools {

namespace {

QByteArray line(const QString& text)
{
    return text.toUtf8() + '\n';
}

// The dash stands for a missing value only. A text that is present but empty prints as nothing, so
// the two cases stay apart in a dump.
QString orDash(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("-");
}

QString orDash(const std::optional<qint64>& n)
{
    return n ? QString::number(*n) : QStringLiteral("-");
}

// The moment is converted to UTC before printing, so a dump does not depend on the time zone of
// the machine: 09:00 at +02:00 prints as 07:00:00.000Z after its date.
QString dateText(const std::optional<QDateTime>& d)
{
    return d ? d->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("-");
}

} // namespace

int zkxDump(const QByteArray& bytes, QByteArray& out, QByteArray& err)
{
    const std::optional<ZKMeet> meet = ZKMeet::read(bytes);
    if (!meet) {
        err += "not a Zephane meet document\n";
        return 1;
    }
    // A missing list is read as an empty one, so a document that decodes without events still
    // dumps, with a count of 0 and no event lines.
    const std::vector<ZKEvent> events = meet->events.value_or(std::vector<ZKEvent>{});
    qint64 athletes = 0;
    qint64 entries = 0;
    // value_or returns a copy here, and the range-for keeps that copy alive until the loop ends.
    // The totals run over all teams: teams of 10 and 12 athletes give 22.
    for (const ZKTeam& t : meet->teams.value_or(std::vector<ZKTeam>{}))
        for (const ZKAthlete& a : t.athletes.value_or(std::vector<ZKAthlete>{})) {
            ++athletes;
            entries += qint64(a.entries.value_or(std::vector<ZKEntry>{}).size());
        }
    out += line(QStringLiteral("meet: ") + orDash(meet->name) + QStringLiteral(" | course ") + orDash(meet->course)
                + QStringLiteral(" | start ") + dateText(meet->startDate) + QStringLiteral(" | lanes ")
                + orDash(meet->numLanes));
    out += line(QStringLiteral("events %1, sessions %2, teams %3, athletes %4, athlete entries %5")
                    .arg(events.size())
                    .arg(meet->sessions.value_or(std::vector<ZKSession>{}).size())
                    .arg(meet->teams.value_or(std::vector<ZKTeam>{}).size())
                    .arg(athletes)
                    .arg(entries));
    for (size_t i = 0; i < events.size(); ++i) {
        const ZKEvent& e = events[i];
        // Each arg call fills the lowest-numbered markers still open, so the calls must follow the
        // order of the numbers: the index takes %1, the five texts together %2 to %6, the counts
        // %7 to %9. The index is the position in the list, counted from 0, and is separate from
        // the event's own number after the #.
        out += line(QStringLiteral("event %1: #%2 %3 %4 %5 %6 | results %7, relay seeds %8, dive sheets %9")
                        .arg(i)
                        .arg(orDash(e.eventNumber), orDash(e.gender), orDash(e.category), orDash(e.distance),
                             orDash(e.stroke))
                        .arg(e.results ? e.results->size() : 0)
                        .arg(e.relaySeedEntries ? e.relaySeedEntries->size() : 0)
                        .arg(e.diveSheets ? e.diveSheets->size() : 0));
    }
    for (const auto& [key, codes] : meet->diveCodesBySheet())
        out += line(QStringLiteral("dives ") + key + QStringLiteral(": ") + codes.join(QLatin1Char(' ')));
    return 0;
}

std::optional<ZephaneImportPart> zephanePartNamed(const QString& word)
{
    // The words must match exactly, case included, so "Results" names no part and zkxWrite answers
    // it with the usage status.
    if (word == QLatin1String("events"))
        return ZephaneImportPart::events;
    if (word == QLatin1String("entries"))
        return ZephaneImportPart::rosterAndEntries;
    if (word == QLatin1String("results"))
        return ZephaneImportPart::results;
    return std::nullopt;
}

int zkxWrite(const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    QString meetName;
    QString path;
    bool results = true;
    ZephaneImportPart part = ZephaneImportPart::results;
    // An option that takes a value consumes the next argument through ++i. When it stands last,
    // its own branch is skipped and, as it begins with two dashes, it cannot pass for the file
    // either, so it ends in the usage status. A second file name ends there too.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--meet") && i + 1 < arguments.size())
            meetName = arguments.at(++i);
        else if (a == QLatin1String("--no-results"))
            results = false;
        else if (a == QLatin1String("--part") && i + 1 < arguments.size()) {
            const std::optional<ZephaneImportPart> named = zephanePartNamed(arguments.at(++i));
            if (!named)
                return 2;
            part = *named;
        }
        else if (!a.startsWith(QLatin1String("--")) && path.isEmpty())
            path = a;
        else
            return 2;
    }
    if (path.isEmpty())
        return 2;
    const std::optional<QByteArray> bytes = readWholeImportFile(path);
    if (!bytes) {
        err += "cannot read " + path.toUtf8() + '\n';
        return 2;
    }
    // The import fills this empty database, while the decoding branch replaces it whole. The
    // branch is chosen by whether the events list is present, not by its length: a meet document
    // with an empty list is still imported.
    TeamDatabase db = DatabaseStore::newDatabase();
    // A saved database decodes as a meet without events: it is read as the
    // database it is.
    if (const std::optional<ZKMeet> meet = ZKMeet::read(*bytes); meet && meet->events) {
        // One part, as one button of the Import page: each part files the
        // events as its own kind, so two parts would hold each event twice.
        importZephaneMeet(*meet, QFileInfo(path).fileName(), part, db, ImportOptions{});
    } else {
        // Two kinds of input arrive here: bytes that did not read as a meet at all, and those that
        // did but hold no events. That is why the message names both formats.
        try {
            db = qvl::decodeDatabase(*bytes);
        } catch (const std::exception& e) {
            err += "neither a meet document nor a database: " + QByteArray(e.what()) + '\n';
            return 1;
        }
    }
    // The first match in database order wins: without a name that is the first meet, and "spring
    // open" finds "Spring Open". The pointer leads into db.meets, so the list must not change
    // until the meet is written. A database without meets leaves it null even when no name was
    // asked for.
    const Meet* meet = nullptr;
    for (const Meet& m : db.meets)
        if (meetName.isEmpty() || m.name.compare(meetName, Qt::CaseInsensitive) == 0) {
            meet = &m;
            break;
        }
    if (!meet) {
        err += "no such meet\n";
        return 1;
    }
    std::vector<QUuid> teams;
    for (const Team& t : db.teams)
        teams.push_back(t.id);
    QStringList notes;
    const std::optional<QByteArray> written = ZKMeet::write(*meet, teams, results, db, DatabaseIndex(db), &notes);
    if (!written) {
        err += "Couldn't encode the meet.\n";
        return 1;
    }
    // The notes go to err so that out holds the document alone. as_const keeps the loop from
    // detaching the shared Qt list.
    for (const QString& note : std::as_const(notes))
        err += note.toUtf8() + '\n';
    out += *written + '\n';
    return 0;
}

int hrnDump(const QString& path, QByteArray& out, QByteArray& err)
{
    const std::optional<HRNBackup> backup = HRNBackup::read(path);
    if (!backup) {
        err += QFileInfo(path).fileName().toUtf8() + " didn't decode as a Harnel backup.\n";
        return 1;
    }
    out += line(QStringLiteral("files: ") + backup->fileNames.join(QStringLiteral(", ")));
    // The text is in two literals, each with its own numbering from %1. The arg calls bind to
    // their own literal before the + joins them, so a new count must be added to the chain of the
    // literal that holds its marker.
    out += line(QStringLiteral("teams %1, meets %2, records %3, standards %4, facilities %5, results %6, "
                               "attendance sessions %7, attendance codes %8, practice entries %9")
                    .arg(backup->teams.size())
                    .arg(backup->meets.size())
                    .arg(backup->records.size())
                    .arg(backup->standards.size())
                    .arg(backup->facilities.size())
                    .arg(backup->results.size())
                    .arg(backup->attendanceSessions.size())
                    .arg(backup->attendanceCodes.size())
                    .arg(backup->practiceEntries.size())
                + QStringLiteral(", practice groups %1, facility setup %2")
                      .arg(backup->practiceGroups.size())
                      .arg(backup->facilitySetup ? QStringLiteral("yes") : QStringLiteral("no")));
    for (const HRNTeam& t : backup->teams)
        out += line(QStringLiteral("team ") + orDash(t.abbreviation) + QStringLiteral(" ") + orDash(t.name)
                    + QStringLiteral(" | athletes %1").arg(t.athletes ? t.athletes->size() : 0));
    // The start is printed as the backup holds it, without the UTC conversion that zkxDump applies
    // through dateText.
    for (const HRNMeet& m : backup->meets)
        out += line(QStringLiteral("meet ") + orDash(m.name) + QStringLiteral(" | start ") + orDash(m.startDate)
                    + QStringLiteral(" | events %1").arg(m.events ? m.events->size() : 0));
    for (const HRNSwimRecord& s : backup->results)
        out += line(QStringLiteral("swim ") + (s.stroke ? rawValue(*s.stroke) : QStringLiteral("-")) + QLatin1Char(' ')
                    + orDash(s.distance) + QStringLiteral(" | time ")
                    + (s.time ? QString::number(*s.time) : QStringLiteral("-")));
    return 0;
}

int hrnExport(const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    QString dbPath;
    QString mapPath;
    QString outPath;
    QStringList codes;
    // Every option here takes a value, so an argument in last place is refused before its name is
    // looked at. With "--db a --out", the step at i = 2 finds nothing after --out and returns 2. A
    // repeated --team adds a code; for the other options the last value counts.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (i + 1 >= arguments.size())
            return 2;
        if (a == QLatin1String("--db"))
            dbPath = arguments.at(++i);
        else if (a == QLatin1String("--team"))
            codes.append(arguments.at(++i));
        else if (a == QLatin1String("--id-map"))
            mapPath = arguments.at(++i);
        else if (a == QLatin1String("--out"))
            outPath = arguments.at(++i);
        else
            return 2;
    }
    if (dbPath.isEmpty() || outPath.isEmpty())
        return 2;
    const std::optional<QByteArray> bytes = readWholeImportFile(dbPath);
    if (!bytes) {
        err += "cannot read " + dbPath.toUtf8() + '\n';
        return 2;
    }
    TeamDatabase db;
    try {
        db = qvl::decodeDatabase(*bytes);
    } catch (const std::exception& e) {
        err += "not a database: " + QByteArray(e.what()) + '\n';
        return 1;
    }
    // No codes means every team. Otherwise case is ignored and the order stays that of the
    // database: codes "xyz" and "abc" against teams ABC and DEF select ABC alone, and the closing
    // line then counts 1 team.
    std::vector<QUuid> teams;
    for (const Team& t : db.teams)
        if (codes.isEmpty() || codes.contains(t.code, Qt::CaseInsensitive))
            teams.push_back(t.id);
    // The map goes where the database's own state folder would be, in a
    // folder of this run only.
    QTemporaryDir state;
    if (!state.isValid()) {
        err += "no temporary folder\n";
        return 2;
    }
    // The queue and the state files are declared after the temporary folder, so they are destroyed
    // before it. QTemporaryDir then removes the folder with the map in it, whichever return is
    // taken.
    SerialQueue queue(QStringLiteral("qvlfmt.hrn-export"));
    const SyncStateFiles files(queue, state.path());
    if (!mapPath.isEmpty()) {
        // State files are kept by database ID, so without one there is no folder to put the map
        // in. The check matters only when a map was given.
        if (!db.databaseID) {
            err += "the database has no ID: an ID map cannot belong to it\n";
            return 1;
        }
        const std::optional<QByteArray> map = readWholeImportFile(mapPath);
        if (!map) {
            err += "cannot read " + mapPath.toUtf8() + '\n';
            return 2;
        }
        // The exporter is handed the state files and not the map, so the map must be in place
        // before exportBackup is called. Its bytes are stored as read, without being parsed here.
        const QString adapters = files.folder(*db.databaseID) + QStringLiteral("/adapters");
        try {
            QDir().mkpath(adapters);
            writeSyncStateFile(adapters + QStringLiteral("/id-map.json"), *map);
        } catch (const Error& e) {
            err += e.detail().toUtf8() + '\n';
            return 2;
        }
    }
    HRNBackupExport written;
    try {
        written = HRNInterop::exportBackup(db, DatabaseIndex(db), teams, files,
                                           [] { return QDateTime::currentDateTimeUtc(); });
    } catch (const Error& e) {
        err += e.title().toUtf8() + ": " + e.detail().toUtf8() + '\n';
        return 1;
    }
    // The loop variable hides the line() helper inside this loop, so the newline is added by hand.
    for (const QString& line : written.leftOut)
        err += line.toUtf8() + '\n';
    // QSaveFile writes to a temporary file and puts it in place on commit. A failed open or a
    // short write stops before commit, which leaves an existing file at that path as it was.
    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(written.archive) != written.archive.size() || !file.commit()) {
        err += "cannot write " + outPath.toUtf8() + '\n';
        return 2;
    }
    out += QByteArray::number(written.archive.size()) + " bytes, " + QByteArray::number(teams.size()) + " teams\n";
    return 0;
}

} // namespace qvl::tools
