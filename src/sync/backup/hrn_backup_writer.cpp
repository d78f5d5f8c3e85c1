/*
 * Builds the phone backup in one pass: it marks the results that JSON cannot carry, has the
 * builders turn each kind of record into JSON bytes, then zips those bytes behind a manifest. One
 * ExportContext goes through the builders and carries the ID map, the exported athletes, the
 * marked results and the lines naming what was left out. The order of the calls matters:
 * recordItems needs the code table that teamItems returns, and swimItems reads the links handed to
 * meetItems before it. The smaller functions map IDs, wrap items in an envelope and word the
 * left-out lines.
 */
#include "sync/backup/hrn_backup_writer.h"

#include "model/event_key.h"
#include "model/json_coding.h"
#include "store/backups/zip_writer.h"
#include "sync/backup/hrn_backup_meets.h"
#include "sync/backup/hrn_backup_practice.h"
#include "sync/backup/hrn_backup_swims.h"
#include "sync/backup/hrn_backup_teams.h"
#include "sync/state/state_file_reading.h"
#include "sync/wire/wire_constants.h"

#include <QFileInfo>
#include <QLocale>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvl {

// An early return leaves `unreadable` false, which is how a database without an ID, folder or file
// differs from one whose map file is damaged.
ImportIDMapReading loadImportIDMap(const std::optional<QUuid>& databaseID, const SyncStateFiles& files)
{
    ImportIDMapReading reading;
    if (!databaseID)
        return reading;
    const QString folder = files.folder(*databaseID);
    if (folder.isEmpty())
        return reading;
    const QString path = folder + QStringLiteral("/adapters/id-map.json");
    const QFileInfo info(path);
    // exists() follows links, so a link to a missing target reports false. The isSymLink() test
    // keeps such a link from passing as "no file"; it goes on to the read, and a failed read marks
    // it unreadable.
    if (!info.exists() && !info.isSymLink())
        return reading;
    if (const std::optional<QByteArray> bytes = readSyncStateFile(path))
        reading.map = SyncIDMap::fromJSON(*bytes);
    // One test covers both failures: a read that gives no bytes and bytes that do not decode each
    // leave `map` empty.
    reading.unreadable = !reading.map;
    return reading;
}

namespace HRNInterop {

namespace hrn_backup_writer {
namespace {

QUuid throughTable(const QUuid& id, const SyncIDTable& table)
{
    return table.remoteID(id);
}

// "the number is not finite" in a record's field becomes "its time is not a
// number"; any other failure is quoted.
QString failureText(const Error& failure)
{
    // The cast gives null for an error of another type, which has no field or reason to word and
    // is quoted by its detail, or by its title when the detail is empty.
    const auto* write = dynamic_cast<const JsonWriteError*>(&failure);
    if (!write)
        return failure.detail().isEmpty() ? failure.title() : failure.detail();
    // Takes the part after the last dot: "SwimResult.splits" gives "splits", and a text without a
    // dot is taken whole.
    const QString field = write->where().section(QLatin1Char('.'), -1);
    if (write->reason() == QStringLiteral("the number is not finite")) {
        // These fields hold several numbers, so the line reads "one of its splits is not a
        // number", where a single field gives "its time is not a number".
        static const QSet<QString> lists{QStringLiteral("splits"), QStringLiteral("reactionTimes"),
                                         QStringLiteral("strokeRates"), QStringLiteral("relayLegSplits"),
                                         QStringLiteral("awards")};
        if (field.isEmpty())
            return QStringLiteral("a number in it is not a number");
        if (lists.contains(field))
            return QStringLiteral("one of its %1 is not a number").arg(field);
        if (field == QStringLiteral("points"))
            return QStringLiteral("its points are not a number");
        return QStringLiteral("its %1 is not a number").arg(field);
    }
    // Other reasons are quoted after the field: an invalid swim date gives "its swimDate: the date
    // is not valid".
    return field.isEmpty() ? write->reason() : QStringLiteral("its %1: %2").arg(field, write->reason());
}

// The first field of the result that its own JSON form refuses (a number
// that is not finite, a date that is not valid); none when it writes. Checked
// field by field: writing every result's JSON only to look costs a second
// on a large database.
std::optional<QString> unwritableField(const SwimResult& result)
{
    const auto finite = [](double value) { return std::isfinite(value); };
    const auto allFinite = [&finite](const std::vector<double>& values) {
        return std::all_of(values.begin(), values.end(), finite);
    };
    // The order of the rows decides which field is named: a result with a bad time and a bad split
    // is reported for its time. An optional field without a value passes. A number field with no
    // row here goes unnoticed by this check.
    const std::pair<const char*, bool> checks[] = {
        {"time", finite(result.time)},
        {"points", finite(result.points)},
        {"reactionTime", finite(result.reactionTime)},
        {"divePointsTotal", finite(result.divePointsTotal)},
        {"seedTime", !result.seedTime || finite(*result.seedTime)},
        {"reactionTimes", allFinite(result.reactionTimes)},
        {"splits", allFinite(result.splits)},
        {"strokeRates", allFinite(result.strokeRates)},
        {"relayLegSplits", !result.relayLegSplits || allFinite(*result.relayLegSplits)},
    };
    for (const auto& [field, ok] : checks)
        if (!ok)
            return QString::fromLatin1(field);
    // Only the score's `dd` and `awards` are looked at, and the first bad one in sheet order is
    // returned.
    if (result.diveSheet)
        for (const DiveScore& score : *result.diveSheet) {
            if (!finite(score.dd))
                return QStringLiteral("dd");
            if (!allFinite(score.awards))
                return QStringLiteral("awards");
        }
    // A missing date is writable; only a date that is present but invalid is refused.
    if (result.swimDate && !result.swimDate->isValid())
        return QStringLiteral("swimDate");
    return std::nullopt;
}

// Builds the error by hand instead of throwing it, so that leftOutLine words it like a real write
// failure. A NaN time gives, for example, "Swim of Ann Lee, 100 Freestyle, 3/1/2025: its time is
// not a number."
std::optional<QString> unwritableResultLine(const SwimResult& result, const ExportContext& context)
{
    const std::optional<QString> field = unwritableField(result);
    if (!field)
        return std::nullopt;
    // failureText compares the reason with the same literal, so the two texts must stay identical;
    // otherwise the line would quote the raw reason.
    const JsonWriteError failure(*field == QStringLiteral("swimDate") ? QStringLiteral("the date is not valid")
                                                                       : QStringLiteral("the number is not finite"),
                                 QStringLiteral("SwimResult.") + *field);
    return leftOutLine(swimDescription(result, context), failure);
}

QByteArray indented(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// The file names in the order of their UTF-8 bytes.
QStringList byteOrder(QStringList names)
{
    // Comparing bytes puts capitals before small letters whatever the locale:
    // "PracticeManager/entries.json" sorts before "facility_setup.json", as P is 0x50 and f is
    // 0x66.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

} // namespace
} // namespace hrn_backup_writer

// Relies on exportBackup having filled `unwritableResults` before the first builder runs; with an
// empty table each result would count as writable.
bool ExportContext::skipUnwritable(const QUuid& resultID)
{
    const auto found = unwritableResults.constFind(resultID);
    if (found == unwritableResults.constEnd())
        return false;
    // Several builders may ask about the same result. `m_named` keeps its line to one, while the
    // answer stays true each time.
    if (!m_named.contains(resultID)) {
        m_named.insert(resultID);
        leftOut.append(found.value());
    }
    return true;
}

QUuid remoteTeamID(const QUuid& id, const SyncIDMap& map)
{
    return hrn_backup_writer::throughTable(id, map.teams);
}

QUuid remoteAthleteID(const QUuid& id, const SyncIDMap& map)
{
    return hrn_backup_writer::throughTable(id, map.athletes);
}

QUuid remoteMeetID(const QUuid& id, const SyncIDMap& map)
{
    return hrn_backup_writer::throughTable(id, map.meets);
}

QUuid remoteEntryID(const QUuid& id, const SyncIDMap& map)
{
    return hrn_backup_writer::throughTable(id, map.entries);
}

QUuid remoteSwimID(const QUuid& id, const SyncIDMap& map)
{
    return hrn_backup_writer::throughTable(id, map.swims);
}

bool isBlankText(const QString& key, const QJsonObject& object)
{
    // value() gives an undefined value for a missing key, which is not a string and so counts as
    // blank. A text of spaces does not.
    const QJsonValue value = object.value(key);
    return !value.isString() || value.toString().isEmpty();
}

const QSet<QString>& knownScoringFormats()
{
    return scoringPresetNames();
}

std::optional<QUuid> facilityID(const QString& name, const TeamDatabase& db)
{
    // Names are compared without trimming, and among facilities of the same name the first in
    // stored order wins.
    for (const Facility& facility : db.facilities)
        if (facility.name.compare(name, Qt::CaseInsensitive) == 0)
            return facility.id;
    return std::nullopt;
}

std::optional<QJsonObject> jsonObject(const WireJSON& value)
{
    if (!value.ifObject())
        return std::nullopt;
    return value.toJsonValue().toObject();
}

QString genderText(Gender gender)
{
    switch (gender) {
    case Gender::female:
        return QStringLiteral("female");
    case Gender::mixed:
        return QStringLiteral("mixed");
    case Gender::male:
        break;
    }
    // Reached by `male` and by any value without a case above, so the text is never empty.
    return QStringLiteral("male");
}

QString idText(const QUuid& id)
{
    return uuidText(id);
}

QByteArray storeEnvelope(const QJsonArray& items)
{
    // An empty array still gives a full envelope with an empty "items" list; leaving a file out is
    // up to the caller.
    QJsonObject envelope;
    envelope.insert(QStringLiteral("schemaVersion"), 2);
    envelope.insert(QStringLiteral("writtenBy"), QStringLiteral("Quorvel"));
    envelope.insert(QStringLiteral("items"), items);
    return hrn_backup_writer::indented(envelope);
}

// Walks arrays and objects to any depth and stops at the first bad number. Texts, booleans, null
// and empty containers give false.
bool holdsNonFiniteNumber(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return !std::isfinite(value.toDouble());
    case QJsonValue::Array:
        for (const QJsonValue& element : value.toArray())
            if (holdsNonFiniteNumber(element))
                return true;
        return false;
    case QJsonValue::Object: {
        // The named copy makes both iterators below belong to the same object; two separate
        // toObject() calls would not guarantee that.
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (holdsNonFiniteNumber(it.value()))
                return true;
        return false;
    }
    default:
        return false;
    }
}

QString leftOutLine(const QString& record, const Error& failure)
{
    return record + QStringLiteral(": ") + hrn_backup_writer::failureText(failure) + QLatin1Char('.');
}

QString swimDescription(const SwimResult& result, const ExportContext& context)
{
    QString who;
    // A relay is named by team and letter, not by swimmer: code "TDW" with letter "b" gives "TDW B
    // relay", and with neither known the text is "a team A relay".
    if (result.isRelay) {
        const QString team = context.index.teamCode(result.teamID);
        who = (team.isEmpty() ? QStringLiteral("a team") : team) + QLatin1Char(' ')
            + (result.relayLetter.isEmpty() ? QStringLiteral("A") : result.relayLetter.toUpper())
            + QStringLiteral(" relay");
    } else {
        // Trimming drops the joining space when one of the names is empty. If both are, the text
        // ends up empty and the fallbacks below take over.
        if (const Athlete* athlete = context.index.athlete(result.athleteID))
            who = (athlete->firstName + QLatin1Char(' ') + athlete->lastName).trimmed();
        // value(0) yields an empty text when there are no leg names, so the last fallback still
        // applies.
        if (who.isEmpty())
            who = result.relayLegNames.value(0);
        if (who.isEmpty())
            who = QStringLiteral("an unknown swimmer");
    }
    QString text = QStringLiteral("Swim of ") + who + QStringLiteral(", ")
                 + (result.isDiving() ? QStringLiteral("Diving")
                                      : EventKey{result.stroke, result.distance, result.isRelay}.displayName());
    // The swim's own date comes first, then the start of its meet. An invalid date also falls
    // back, which matters because such a date is itself a reason for a swim to be described here.
    // With no valid date at all the text ends after the event.
    std::optional<QDateTime> day = result.swimDate;
    if (!day || !day->isValid())
        if (const Meet* meet = context.index.meet(result.meetID))
            day = meet->startDate;
    if (day && day->isValid())
        text += QStringLiteral(", ") + day->toString(QStringLiteral("M/d/yyyy"));
    return text;
}

HRNBackupExport exportBackup(const TeamDatabase& db, const DatabaseIndex& index, const std::vector<QUuid>& teamIDs,
                             const SyncStateFiles& stateFiles, const std::function<QDateTime()>& now)
{
    using namespace hrn_backup_writer;
    try {
        ExportContext context(db, index);
        // The set serves membership tests and collapses duplicates; the `teamIDs` vector is still
        // passed on where the caller's order counts.
        QSet<QUuid> teamSet(teamIDs.begin(), teamIDs.end());
        for (const Athlete& athlete : db.athletes)
            if (athlete.teamID && teamSet.contains(*athlete.teamID))
                context.exportedAthletes.insert(athlete.id);

        const ImportIDMapReading reading = loadImportIDMap(db.databaseID, stateFiles);
        // Without a map, an empty one stands in, and each record then keeps its local ID.
        context.ids.map = reading.map.value_or(SyncIDMap());
        if (reading.unreadable)
            context.leftOut.append(QStringLiteral("The sync ID map couldn't be read; records carry this computer's IDs."));

        // Must come before the builders, which learn through skipUnwritable what to omit. The
        // lines are only stored here and reach `leftOut` when a builder asks for the result, so a
        // bad swim that no builder asks about is not reported.
        for (const SwimResult& result : db.results)
            if (std::optional<QString> line = unwritableResultLine(result, context))
                context.unwritableResults.insert(result.id, *line);

        // Each file's items become bytes as soon as they are built, so that
        // the large item lists are not all held at once.
        std::vector<std::pair<QString, QByteArray>> files;
        // The counts are taken from the item arrays before these go out of scope, since the
        // manifest is built after only the bytes remain.
        qsizetype teamCount = 0;
        qsizetype meetCount = 0;
        qsizetype resultCount = 0;
        QByteArray records;
        QByteArray standards;
        QByteArray facilities;
        {
            // Records are built inside this block because they need `teamsByCode`, but their bytes
            // wait outside it so that their file follows the results in the archive.
            const TeamItems teams = teamItems(context, teamIDs);
            teamCount = teams.items.size();
            files.emplace_back(QStringLiteral("Tidewell/teams.json"), storeEnvelope(teams.items));
            if (const QJsonArray items = recordItems(context, teamIDs, teams.teamsByCode); !items.isEmpty())
                records = storeEnvelope(items);
        }
        // An empty list gives no file here, as for records and facilities, whereas teams, meets
        // and results are written even when empty.
        if (const QJsonArray items = standardItems(context); !items.isEmpty())
            standards = storeEnvelope(items);
        if (const QJsonArray items = facilityItems(context); !items.isEmpty())
            facilities = storeEnvelope(items);
        // Declared outside the blocks because it must outlive the meets array: meetItems receives
        // it first and swimItems uses it next.
        ExportLinks links;
        {
            const QJsonArray meets = meetItems(context, links);
            meetCount = meets.size();
            files.emplace_back(QStringLiteral("Tidewell/meets.json"), storeEnvelope(meets));
        }
        {
            const QJsonArray swims = swimItems(context, teamSet, links);
            resultCount = swims.size();
            files.emplace_back(QStringLiteral("Tidewell/results.json"), storeEnvelope(swims));
        }
        if (!records.isEmpty())
            files.emplace_back(QStringLiteral("Tidewell/records.json"), records);
        if (!standards.isEmpty())
            files.emplace_back(QStringLiteral("Tidewell/standards.json"), standards);
        if (!facilities.isEmpty())
            files.emplace_back(QStringLiteral("Tidewell/facilities.json"), facilities);

        const PracticeFiles practice = practiceFiles(context, teamSet);
        if (practice.sessions)
            files.emplace_back(QStringLiteral("Attendance/sessions.json"), *practice.sessions);
        if (practice.codes)
            files.emplace_back(QStringLiteral("Attendance/codes.json"), *practice.codes);
        if (practice.entries)
            files.emplace_back(QStringLiteral("PracticeManager/entries.json"), *practice.entries);
        if (practice.groups)
            files.emplace_back(QStringLiteral("practice_groups.json"), *practice.groups);
        if (const std::optional<QByteArray> setup = facilitySetupData(context))
            files.emplace_back(QStringLiteral("facility_setup.json"), *setup);

        // Collected once the last file is in place, so that the manifest lists each one. The
        // manifest itself is not in `files` and so is not in its own list.
        QStringList names;
        for (const auto& file : files)
            names.append(file.first);
        // Only the manifest's list is sorted; the zip members keep the order in which they were
        // built.
        const QJsonArray sorted = QJsonArray::fromStringList(byteOrder(names));
        // The clock is read once, so the manifest and the archive carry the same time.
        const QDateTime createdAt = now();
        QJsonObject manifest;
        manifest.insert(QStringLiteral("app"), QStringLiteral("Quorvel"));
        manifest.insert(QStringLiteral("createdBy"), QStringLiteral("Quorvel"));
        manifest.insert(QStringLiteral("version"), 2);
        manifest.insert(QStringLiteral("createdAt"), formatIsoDate(createdAt));
        manifest.insert(QStringLiteral("teamCount"), teamCount);
        manifest.insert(QStringLiteral("meetCount"), meetCount);
        manifest.insert(QStringLiteral("resultCount"), resultCount);
        manifest.insert(QStringLiteral("entries"), sorted);
        manifest.insert(QStringLiteral("files"), sorted);

        ZipWriter zip;
        zip.add(QStringLiteral("manifest.json"), indented(manifest));
        for (const auto& [name, data] : files)
            zip.add(name, data);
        HRNBackupExport out;
        out.archive = zip.archiveData(createdAt);
        out.leftOut = std::move(context.leftOut);
        return out;
    } catch (const Error& failure) {
        // Failures from the steps above come out under one title, with the original detail, or the
        // title when there is no detail, kept at the end of the message.
        throw Error(QStringLiteral("Export failed"),
                    QStringLiteral("The backup couldn't be written: ")
                        + (failure.detail().isEmpty() ? failure.title() : failure.detail()));
    } catch (const std::exception& failure) {
        // Takes in standard library failures such as running out of memory; what() gives plain
        // bytes, hence the conversion.
        throw Error(QStringLiteral("Export failed"),
                    QStringLiteral("The backup couldn't be written: ") + QString::fromLocal8Bit(failure.what()));
    }
}

HRNBackupExport exportBackup(const TeamDatabase& db, const DatabaseIndex& index, const std::vector<QUuid>& teamIDs)
{
    const SyncStateFiles files;
    return exportBackup(db, index, teamIDs, files, [] { return QDateTime::currentDateTimeUtc(); });
}

// `now` goes only into the file name; the manifest's time comes from the system clock that the
// shorter exportBackup reads.
HRNBackupPackage backupPackage(const TeamDatabase& db, const DatabaseIndex& index,
                               const std::optional<QUuid>& teamID, const QDateTime& now)
{
    std::vector<QUuid> teams;
    if (teamID) {
        teams.push_back(*teamID);
    } else {
        for (const Team& team : db.teams)
            teams.push_back(team.id);
    }
    HRNBackupExport written = exportBackup(db, index, teams);
    HRNBackupPackage out;
    // The C locale keeps the digits plain whatever the user's language: 1 March 2025, 14:05:09
    // local time, gives "20250301-140509".
    out.package = ExportPackage{QStringLiteral("ZivuRavero-")
                                    + QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"))
                                    + QStringLiteral(".zivuravero"),
                                std::move(written.archive), QStringLiteral("Harnel backup")};
    out.leftOut = std::move(written.leftOut);
    return out;
}

} // namespace HRNInterop
} // namespace qvl
