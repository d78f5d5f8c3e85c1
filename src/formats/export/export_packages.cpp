/*
 * Turns stored meets, teams and athletes into ready-to-save packages: a builder picks the records,
 * has a format writer make the text, encodes it and pairs it with a name put together from
 * fileNamePart and exportDateStamp. Both results builders select through meetResultsForTeams, so
 * an HY3 and an SD3 export of one selection start from the same list. HY3 results and rosters pass
 * through zippedHY3; entries, SD3, EV3 and CSV files go out bare. No state is kept between calls,
 * and the clock comes in as a parameter.
 */
#include "formats/export/export_packages.h"

#include "formats/csv/athletes_csv.h"
#include "formats/hytek/ev3_writer.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/hytek/hy3_results_writer.h"
#include "formats/hytek/hy3_roster_writers.h"
#include "formats/sdif/sdif_results_writer.h"
#include "store/backups/zip_writer.h"

#include <algorithm>

namespace qvl {

namespace {

// One member named stem + ".hy3"; the archive is named stem + ".zip".
ExportPackage zippedHY3(const QString& stem, const QString& text, const QString& kind, const QDateTime& now)
{
    ZipWriter zip;
    zip.add(stem + QStringLiteral(".hy3"), hytekFileBytes(text));
    // The notes are left empty here; a caller that has some sets them on the package it gets back.
    return ExportPackage{stem + QStringLiteral(".zip"), zip.archiveData(now), kind};
}

std::optional<QUuid> resultTeamID(const SwimResult& result, const DatabaseIndex& index)
{
    // The result's own team wins: a result stored for team A counts for A even when its athlete
    // belongs to B.
    if (result.teamID)
        return result.teamID;
    if (const Athlete* athlete = index.athlete(result.athleteID))
        return athlete->teamID;
    return std::nullopt;
}

} // namespace

QList<SwimResult> meetResultsForTeams(const Meet& meet, const std::optional<std::vector<QUuid>>& teamIDs,
                                      const TeamDatabase& database, const DatabaseIndex& index)
{
    QList<SwimResult> kept;
    for (const SwimResult& result : database.results) {
        if (result.meetID != meet.id)
            continue;
        if (teamIDs) {
            // The team is looked up only when there is a list to check against, so without one
            // even a result with no known team is kept.
            const std::optional<QUuid> team = resultTeamID(result, index);
            if (!team || std::find(teamIDs->begin(), teamIDs->end(), *team) == teamIDs->end())
                continue;
        }
        kept.append(result);
    }
    return kept;
}

ExportPackage hy3EntriesPackage(const Meet& meet, const Team& team, const TeamDatabase& database,
                                const DatabaseIndex& index, bool includeRelays, bool includeEntryTimes,
                                const QDateTime& now)
{
    const QString text = writeHY3MeetEntries(meet, team, database, index, includeRelays, includeEntryTimes, now);
    const QString name = fileNamePart(team.code) + QStringLiteral("-Entries-") + fileNamePart(meet.name, 30)
        + QStringLiteral("-") + exportDateStamp(now) + QStringLiteral(".hy3");
    return ExportPackage{name, hytekFileBytes(text), QStringLiteral("Meet Entries (HY3)")};
}

ExportPackage hy3ResultsPackage(const Meet& meet, const std::optional<std::vector<QUuid>>& teamIDs,
                                const TeamDatabase& database, const DatabaseIndex& index, bool includeSplits,
                                int sequence, const QDateTime& now)
{
    const QList<SwimResult> results = meetResultsForTeams(meet, teamIDs, database, index);
    // The emptiness test must come before front(), which is undefined on an empty vector. An
    // unknown first team only changes the name to "ALL"; the results stay filtered by the list.
    // The sequence is padded, not cut: 7 gives "-007" and 1234 gives "-1234".
    const Team* team = teamIDs && !teamIDs->empty() ? index.team(teamIDs->front()) : nullptr;
    // The meet's name and first day, so that two meets' packages, and the
    // files inside them, never share a name.
    const QString stem = (team ? fileNamePart(team->code) : QStringLiteral("ALL")) + QStringLiteral("-Results-")
        + fileNamePart(meet.name, 30) + QStringLiteral("-") + exportDateStamp(meet.startDate)
        + QString::asprintf("-%03d", sequence);
    QStringList notes;
    const QString text = writeHY3MeetResults(&meet, results, QStringLiteral("Meet Results"), database, index,
                                             includeSplits, now, &notes);
    // The writer has filled the notes by now, but zippedHY3 does not take them, so they are
    // attached afterwards.
    ExportPackage package = zippedHY3(stem, text, QStringLiteral("Meet Results"), now);
    package.notes = notes;
    return package;
}

ExportPackage sd3ResultsPackage(const Meet& meet, const std::optional<std::vector<QUuid>>& teamIDs,
                                const TeamDatabase& database, const DatabaseIndex& index, bool includeSplits,
                                const QDateTime& now)
{
    const QList<SwimResult> results = meetResultsForTeams(meet, teamIDs, database, index);
    QStringList notes;
    const QString text = writeSDIFResults(meet, results, database, index, includeSplits, now, &notes);
    // The name carries the meet's first day, not `now`, so exporting the same meet again on
    // another day proposes the same name.
    ExportPackage package{fileNamePart(meet.name, 30) + QStringLiteral("-") + exportDateStamp(meet.startDate)
                              + QStringLiteral("-Results.sd3"),
                          hytekFileBytes(text), QStringLiteral("Meet Results (SD3)")};
    package.notes = notes;
    return package;
}

ExportPackage ev3EventsPackage(const Meet& meet, EventKind kind)
{
    // Gathered in the meet's order, but writeEV3MeetEvents sorts its own copy by number and
    // letter, so this order shows in the file only between events equal in both.
    std::vector<MeetEvent> events;
    for (const MeetEvent& event : meet.events) {
        if (event.kind == kind)
            events.push_back(event);
    }
    const QString name = QStringLiteral("Meet Events-") + fileNamePart(meet.name, 40) + QStringLiteral("-")
        + exportDateStamp(meet.startDate) + QStringLiteral(".ev3");
    return ExportPackage{name, hytekFileBytes(writeEV3MeetEvents(meet, events)), QStringLiteral("Meet Events (EV3)")};
}

ExportPackage hy3AthletesPackage(const QList<Team>& teams, const TeamDatabase& database, bool includeInactive,
                                 const QDateTime& now)
{
    // Only the first team's code goes into the name; the roster writer still gets the whole list,
    // an empty one included.
    const QString stem = (teams.isEmpty() ? QStringLiteral("TEAM") : fileNamePart(teams.first().code))
        + QStringLiteral("-Athletes-") + exportDateStamp(now);
    return zippedHY3(stem, writeHY3Roster(teams, database, includeInactive, now), QStringLiteral("Athletes/Teams"),
                     now);
}

ExportPackage athletesCSVPackage(const SharedList<Athlete>& athletes, const DatabaseIndex& index,
                                 const Preferences& preferences, const QDateTime& now)
{
    // toUtf8 writes no byte-order mark of its own, so the three bytes go in first and the text is
    // appended behind them.
    QByteArray data("\xEF\xBB\xBF");
    data += athletesCSV(athletes, index, preferences).toUtf8();
    return ExportPackage{QStringLiteral("Athletes-") + exportDateStamp(now) + QStringLiteral(".csv"), data,
                         QStringLiteral("Athletes (CSV)")};
}

} // namespace qvl
