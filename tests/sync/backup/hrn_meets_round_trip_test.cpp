// A meet's events and entries through the phone-app backup: a TEAM MANAGER
// database and real results files, imported, written as the backup and
// imported from it into an empty database. Every event comes back under its
// own number (0 included) and no event is made for a relay's lead-off swim;
// every entry comes back, or the export names it as left out.

#include "sync/backup/hrn_backup_writer.h"
#include "sync/backup/hrn_import.h"

#include "backup_test_support.h"

#include "common/test_support.h"
#include "support/jet_file_writer.h"
#include "support/tm_fixture.h"

#include "formats/sibling/hrn_backup.h"
#include "formats/teammanager/mdb_reader.h"
#include "formats/teammanager/tm_schema_guess.h"
#include "io/import/import_runs.h"
#include "io/tm_import_run.h"
#include "model/database_index.h"
#include "store/database_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace qvl {
namespace hrn_meets_round_trip_test {

using backup_test::Rig;

// Builds the fixture's bytes in memory and imports them with the tables the schema guess finds. If
// the reader does not open, the database is returned as newly made, and the test then stops at its
// check that the original has meets.
TeamDatabase teamManagerDatabase()
{
    TeamDatabase db = DatabaseStore::newDatabase();
    QByteArray bytes = test::TmFixture{}.bytes();
    std::unique_ptr<MDBReader> reader = MDBReader::openStream(test::memoryStream(bytes));
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so compile
    // only in functions returning void; the plain return below takes over that job.
    EXPECT_TRUE(reader);
    if (!reader)
        return db;
    const TMSchemaGuess guess(*reader);
    TMImport::run(*reader, guess.tables, guess.standardTables, {}, db);
    return db;
}

// Nothing here checks that the file was read. A failed import shows up only through the caller's
// check for meets.
TeamDatabase meetFile(const char* path)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    prepareMeetFileImport(test::fixturePath(QString::fromUtf8(path)), ImportRunSettings{}).apply(db);
    return db;
}

// The database is held as a function, so each import runs when the test loop reaches its case and
// not while the static table is being built. The name goes into the failure trace.
struct Case {
    const char* name;
    std::function<TeamDatabase()> database;
};

// A case added here must yield at least one meet, or the test ends at its first assertion.
const Case kCases[] = {
    // Entry events beside result events, an event numbered 0, entries of
    // swimmers and of a relay with seed times.
    {"TEAM MANAGER database", teamManagerDatabase},
    // Relays whose lead-off swims the import made from their splits.
    {"SEC HY3",
     [] {
         // The compiler joins the two literals into one path; the two spaces before "University"
         // belong to the file name.
         return meetFile("hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  "
                         "University of  Knox-SE-001.hy3");
     }},
    {"Souderton HY3",
     [] { return meetFile("hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3"); }},
    {"Souderton SDIF",
     [] { return meetFile("sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2"); }},
    {"relay alternates HY3", [] { return meetFile("hytek/mm5_8_0fd_relay_alternates.hy3"); }},
    // Seed times of an entries file, and events that have no swims yet.
    {"Tennessee entries HY3",
     [] { return meetFile("hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3"); }},
};

// Report lines identify a meet by name and not by id, so texts from two databases can be compared
// directly.
QString meetName(const QUuid& meetID, const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    return meet ? meet->name : QStringLiteral("?");
}

// One line per event with everything the backup carries of it. Letters are
// left out (the backup names them as lost, and another test shows that).
std::multiset<std::string> events(const TeamDatabase& db,
                                  const std::function<bool(const Meet&, const MeetEvent&)>& leftOut = {})
{
    // A multiset keeps repeats, so two events with equal lines count as two and losing one is
    // noticed. It also keeps the lines sorted, which difference() relies on.
    std::multiset<std::string> lines;
    // The filter is tested before it is called, since calling an empty std::function throws. Empty
    // fields still get their separating space when joined, so a missing "relay" changes the line.
    for (const Meet& meet : db.meets)
        for (const MeetEvent& event : meet.events)
            if (!leftOut || !leftOut(meet, event))
                lines.insert(QStringList{meet.name, QStringLiteral("#%1").arg(event.number),
                                     event.kind == EventKind::entry ? QStringLiteral("entry") : QStringLiteral("result"),
                                     QString::number(int(event.gender)), QString::number(int(event.stroke)),
                                     QString::number(event.distance), event.isRelay ? QStringLiteral("relay") : QString(),
                                     QStringLiteral("%1-%2").arg(event.lowAge).arg(event.highAge),
                                     QStringLiteral("session %1").arg(event.session), QStringLiteral("rounds ") + event.rounds}
                             .join(QLatin1Char(' '))
                             .toStdString());
    return lines;
}

// Gives for example "#0 entry". A missing id, an unknown meet and an id that is not among this
// meet's events all give "no event", so a link lost on the way changes the line.
QString eventNumberOf(const std::optional<QUuid>& eventID, const QUuid& meetID, const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    if (meet && eventID)
        for (const MeetEvent& e : meet->events)
            if (e.id == *eventID)
                return QStringLiteral("#%1 %2").arg(e.number).arg(e.kind == EventKind::entry ? "entry" : "result");
    return QStringLiteral("no event");
}

// The "-" for nobody is also what entries() looks for when it trims unnamed relay legs; change
// both together.
QString personName(const std::optional<QUuid>& athleteID, const DatabaseIndex& index)
{
    const Athlete* athlete = index.athlete(athleteID);
    return athlete ? athlete->lastName + QLatin1Char(',') + athlete->firstName : QStringLiteral("-");
}

std::multiset<std::string> entries(const TeamDatabase& db,
                                   const std::function<bool(const Meet&, const MeetEntry&)>& leftOut = {})
{
    const DatabaseIndex index(db);
    std::multiset<std::string> lines;
    for (const MeetEntry& entry : db.entries) {
        const Meet* meet = index.meet(entry.meetID);
        // The filter needs a meet, so an entry whose meet is not found is kept, under the meet
        // name "?".
        if (leftOut && meet && leftOut(*meet, entry))
            continue;
        // Legs not yet named at the end of the list say nothing: one import
        // keeps four empty slots where another keeps none.
        QStringList legs;
        for (const std::optional<QUuid>& leg : entry.relayLegs)
            legs.append(personName(leg, index));
        // Only the tail is cut: "Lee,Sam", "-", "Ray,Bo", "-" becomes "Lee,Sam;-;Ray,Bo". A gap
        // between named legs stays, so a swimmer moving to another leg still shows.
        while (!legs.isEmpty() && legs.last() == QLatin1String("-"))
            legs.removeLast();
        // Times are compared as text with two decimals, so 25.314 and 25.312 both read 25.31,
        // while an entry without a time reads NT and differs from one of 0.00.
        lines.insert(QStringList{meetName(entry.meetID, index), eventNumberOf(entry.eventID, entry.meetID, index),
                                 entry.isRelay ? QStringLiteral("relay ") + index.teamCode(entry.teamID)
                                                     + entry.relayLetter
                                               : personName(entry.athleteID, index),
                                 entry.customTime ? QString::number(*entry.customTime, 'f', 2) : QStringLiteral("NT"),
                                 entry.isExhibition ? QStringLiteral("X") : QString(),
                                 entry.isBonus ? QStringLiteral("bonus") : QString(),
                                 QStringLiteral("h%1l%2").arg(entry.heat).arg(entry.lane), entry.notes,
                                 legs.join(QLatin1Char(';'))}
                         .join(QLatin1Char(' '))
                         .toStdString());
    }
    return lines;
}

// Lead-off and other leg swims: the event they belong to and their number.
std::multiset<std::string> legSwims(const TeamDatabase& db)
{
    const DatabaseIndex index(db);
    std::multiset<std::string> lines;
    // Each line carries both the swim's own event number and that of the event it links to, so
    // either one going wrong is seen even when the other survives.
    for (const SwimResult& swim : db.results)
        if (swim.legType != LegType::actual)
            lines.insert(QStringList{meetName(swim.meetID, index), QStringLiteral("#%1").arg(swim.eventNumber),
                                     eventNumberOf(swim.eventID, swim.meetID, index), personName(swim.athleteID, index),
                                     QString::number(swim.distance), QString::number(int(swim.round)),
                                     QString::number(swim.time, 'f', 2)}
                             .join(QLatin1Char(' '))
                             .toStdString());
    return lines;
}

// Returns an empty text when both sides hold the same lines equally often. A line present three
// times before and twice after is lost once; a changed line appears once as lost and once as
// added.
std::string difference(const std::multiset<std::string>& before, const std::multiset<std::string>& after)
{
    std::vector<std::string> lost;
    std::vector<std::string> added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::string text;
    for (const std::string& line : lost)
        text += "  lost:  " + line + '\n';
    for (const std::string& line : added)
        text += "  added: " + line + '\n';
    return text;
}

TEST(HRNMeetsRoundTripTest, EventsEntriesAndLeadOffsComeBackAsTheyWere)
{
    // A failed ASSERT inside the loop leaves the whole test, so the later cases do not run; a
    // failed EXPECT lets them go on.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const TeamDatabase original = c.database();
        ASSERT_FALSE(original.meets.isEmpty());
        // Every team is chosen for the export, since swimmers of a club not chosen travel by name
        // only and could not come back whole.
        std::vector<QUuid> teams;
        for (const Team& team : original.teams)
            teams.push_back(team.id);
        Rig rig;
        const HRNBackupExport written = rig.run(original, teams);
        const std::optional<HRNBackup> backup = HRNBackup::read(written.archive, QStringLiteral("Meets.zivuravero"));
        ASSERT_TRUE(backup);
        TeamDatabase back = DatabaseStore::newDatabase();
        // The import's clock returns the rig's fixed time, so the result does not depend on when
        // the test runs.
        const QDateTime now = rig.now;
        const ImportReport report
            = importHRNBackup(*backup, QStringLiteral("Meets.zivuravero"), back, {}, {}, [now] { return now; });
        const std::string notes = (written.leftOut + report.exceptions).join(QLatin1Char('\n')).toStdString();
        // The backup keeps one event per race and a swum entry as its swims;
        // the export names the entries and entry events that come back so.
        const auto named = [&written](const QString& what, const Meet& meet, const QString& name) {
            // Reads the names out of a note such as "Entry events of meet Dual (#3A, #4): ...",
            // giving "#3A" and "#4". Whole names are compared, so "#4" does not match "#41". If
            // the export's wording changes, nothing matches and the left-out lines are reported as
            // lost.
            const QString head = what + QStringLiteral(" of meet ") + meet.name + QStringLiteral(" (");
            for (const QString& note : written.leftOut)
                if (note.startsWith(head))
                    return note.mid(head.size()).section(QStringLiteral("): "), 0, 0).split(QStringLiteral(", ")).contains(name);
            return false;
        };
        // Only entry events can be excused; a missing result event fails even if a note names it.
        // The events read back are not filtered, so one that was named as left out but returns
        // anyway shows as added.
        const std::multiset<std::string> expectedEvents = events(original, [&](const Meet& meet, const MeetEvent& event) {
            return event.kind == EventKind::entry
                && named(QStringLiteral("Entry events"), meet, QStringLiteral("#%1%2").arg(event.number).arg(event.letter));
        });
        const DatabaseIndex originalIndex(original);
        const std::multiset<std::string> expectedEntries = entries(original, [&](const Meet& meet, const MeetEntry& entry) {
            const MeetEvent* event = nullptr;
            for (const MeetEvent& e : meet.events)
                if (entry.eventID == e.id)
                    event = &e;
            // This must be spelled as the export spells it, first name first: "Sam Lee #3A", or
            // "relay LIOA #7" for a relay. personName() puts the last name first and would not
            // match.
            const QString entrant = entry.isRelay
                ? QStringLiteral("relay ") + originalIndex.teamCode(entry.teamID) + entry.relayLetter
                : [&] {
                      const Athlete* athlete = originalIndex.athlete(entry.athleteID);
                      return athlete ? athlete->firstName + QLatin1Char(' ') + athlete->lastName : QString();
                  }();
            // The null check comes first because the name is built from the event. An entry
            // without an event is therefore never excused and has to come back.
            return event
                && named(QStringLiteral("Swum entries"), meet,
                         entrant + QStringLiteral(" #%1%2").arg(event->number).arg(event->letter));
        });
        EXPECT_EQ(difference(expectedEvents, events(back)), "") << notes;
        EXPECT_EQ(difference(expectedEntries, entries(back)), "") << notes;
        // No filter here: each lead-off or other leg swim must return, whatever the notes say.
        EXPECT_EQ(difference(legSwims(original), legSwims(back)), "") << notes;
    }
}

} // namespace hrn_meets_round_trip_test
} // namespace qvl
