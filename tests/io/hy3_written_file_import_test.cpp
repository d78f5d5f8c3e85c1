// HY3 files as this program writes them, read and imported again: what the
// writers put in a file must come back as it was, and a second import of the
// same file must find everything the first one made.

#include "io/hy3_import.h"

#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hy3_results_writer.h"
#include "io_fixture.h"
#include "model/database_index.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace qvl {
namespace hy3_written_file_import_test {
namespace {

using test::localDay;

// A club database to write files from: one team, one meet.
struct Club {
    TeamDatabase db;
    // Its id is copied into the athletes and results made below, which is what ties them to the
    // team stored in db.
    Team team = test::team(QStringLiteral("SWIM"), QStringLiteral("Swim Club"));
    // Kept outside db while a test adds events. resultsFile() and entriesFile() copy it into db
    // when they write, so events added before that call are included.
    Meet meet;

    Club()
    {
        meet.name = QStringLiteral("Spring Invite");
        meet.startDate = localDay(2024, 3, 2);
        meet.endDate = meet.startDate;
        meet.ageUpDate = meet.startDate;
        // This is a copy: a later change to the team member would not reach db.
        db.teams.append(team);
    }

    Athlete& add(const QString& last, const QString& first, Gender gender, const QString& id = QString())
    {
        Athlete a = test::athlete(last, first, gender);
        a.registrationID = id;
        a.teamID = team.id;
        db.athletes.append(a);
        // The reference points into the list, and a further add() may move the elements. The tests
        // therefore store the result as an Athlete of their own and not as a reference.
        return db.athletes.back();
    }

    // Makes freestyle events. Without ages the event is open, 0 to 109. An event added after a
    // file was written appears in the next one written.
    MeetEvent& addEvent(EventKind kind, qint64 number, const QString& letter, Gender gender, qint64 distance,
                        qint64 lowAge = 0, qint64 highAge = 109)
    {
        MeetEvent e = test::event(kind, number, Stroke::free, distance, gender, letter);
        e.lowAge = lowAge;
        e.highAge = highAge;
        meet.events.push_back(e);
        // Like add(), this returns a reference that a further call can invalidate; callers take a
        // copy, whose id stays valid.
        return meet.events.back();
    }

    // Copies the event's description into the result, so that the two agree when the file is
    // written. The status is left at its default; a test for disqualified swims passes time 0 and
    // sets status and code itself.
    SwimResult swim(const Athlete& a, const MeetEvent& e, double time) const
    {
        SwimResult r;
        r.meetID = meet.id;
        r.eventID = e.id;
        r.eventNumber = e.number;
        r.athleteID = a.id;
        r.teamID = team.id;
        r.gender = e.gender;
        r.stroke = e.stroke;
        r.distance = e.distance;
        r.lowAge = e.lowAge;
        r.highAge = e.highAge;
        r.time = time;
        r.swimDate = meet.startDate;
        return r;
    }

    QString resultsFile(const QList<SwimResult>& results)
    {
        // Meets and results have to be in place before the DatabaseIndex is built from db in the
        // same call. Assigning, not appending, means that a second call starts afresh with just
        // the results passed in.
        db.meets = {meet};
        db.results = results;
        // A fixed date is passed, so the text does not depend on the day the tests are run.
        return writeHY3MeetResults(&meet, results, QString(), db, DatabaseIndex(db), true, localDay(2024, 3, 3));
    }

    QString entriesFile()
    {
        // Just the meet is refreshed here. Entries are taken from db as they are, so a test must
        // append them to db.entries first.
        db.meets = {meet};
        return writeHY3MeetEntries(meet, team, db, DatabaseIndex(db), true, true, localDay(2024, 3, 1));
    }
};

ImportReport importText(const QString& text, TeamDatabase& into)
{
    // Uses the default options throughout, so that a second call with the same text and database
    // shows how duplicates are handled without special settings.
    return importHY3File(HY3File::parse(text), QStringLiteral("written.hy3"), into, ImportOptions{});
}

// Compares first names alone and returns the first match, or null if there is none. Where two
// swimmers share a first name, as the two Ann Coles do, it cannot tell them apart. The pointer
// refers into db and must be dropped once the athletes change.
const Athlete* named(const TeamDatabase& db, const QString& first)
{
    const auto it = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                 [&](const Athlete& a) { return a.firstName == first; });
    return it == db.athletes.cend() ? nullptr : &*it;
}

std::vector<double> timesOf(const TeamDatabase& db, const Athlete* a)
{
    std::vector<double> times;
    for (const SwimResult& r : db.results) {
        // A null athlete, as named() may return, gives an empty list, so the comparison in the
        // test fails instead of the program crashing.
        if (a && r.athleteID == a->id)
            times.push_back(r.time);
    }
    // Sorted so that expected values can be written in ascending order whatever the order of the
    // results.
    std::sort(times.begin(), times.end());
    return times;
}

// Event number -> the sex letters (column 15) of its E1 and F1 lines.
std::map<qint64, QString> letters(const QString& text)
{
    std::map<qint64, QString> out;
    // Accepts both kinds of line end, since the text can come from a stored file or from the
    // writer.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n")))) {
        if (line.startsWith(QLatin1String("E1")) || line.startsWith(QLatin1String("F1"))) {
            // Columns 39 to 41 hold the event number, padded with blanks, hence the trimming
            // before the conversion.
            QString& seen = out[line.mid(38, 3).trimmed().toLongLong()];
            // Each letter is kept once per event. Ten lines with "G" give "G", while an event
            // whose lines disagree gives both letters and so fails a comparison with a single one.
            if (!seen.contains(line.mid(14, 1)))
                seen += line.mid(14, 1);
        }
    }
    return out;
}

// The text with the E1 and F1 lines of the events numbered `numbers` naming
// girls and boys ("G", "B") instead of women and men.
QString boysAndGirlsOn(const QString& text, const QList<qint64>& numbers)
{
    QStringList lines;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const bool eventLine = line.startsWith(QLatin1String("E1")) || line.startsWith(QLatin1String("F1"));
        if (eventLine && numbers.contains(line.mid(38, 3).trimmed().toLongLong())) {
            // Only the first 128 columns are carried over. hy3FinishedLine completes the line from
            // the changed text, so the ending that belonged to the old letter is not reused.
            QString body = line.left(128);
            // W becomes G and any other letter becomes B, so the chosen events must have lines
            // that name women or men.
            body[14] = body[14] == QLatin1Char('W') ? QLatin1Char('G') : QLatin1Char('B');
            lines << hy3FinishedLine(body);
        } else {
            lines << line;
        }
    }
    // Empty pieces were skipped when splitting, so the line end after the last line does not turn
    // into an extra line here.
    return hy3FileText(lines);
}

// Time trials swum in a prelims session ("T" in column 96 of the entry line,
// "E2P"/"F2P" under it) and in a finals session ("E2F"): each comes back a
// time trial, and is written again with the round letter it had.
TEST(HY3WrittenFileImport, TimeTrialsKeepTheRoundTheyWereSwumIn)
{
    const QString original =
        decodeTextFile(test::readFixture(QStringLiteral("hytek/synthetic/time_trials_in_prelims.hy3")));
    TeamDatabase db;
    (void)importText(original, db);
    ASSERT_EQ(db.results.size(), 4);
    // The round letters in the file are P and F, yet all four swims must be stored as time trials,
    // because of the T on their entry lines.
    for (const SwimResult& r : db.results)
        EXPECT_EQ(r.round, Round::timeTrial);
    ASSERT_EQ(db.meets.size(), 1);
    const Meet& meet = db.meets.front();
    QList<SwimResult> swims;
    for (const SwimResult& r : db.results)
        swims.append(r);
    // Written from the imported database alone; the letters P and F can reappear only if the
    // import has kept them beside the time trial round.
    const QString written =
        writeHY3MeetResults(&meet, swims, QString(), db, DatabaseIndex(db), true, localDay(2024, 3, 3));
    // Event number -> the round letters of its result lines, and the special
    // round column of its entry lines.
    const auto rounds = [](const QString& text) {
        // Walks the lines with a memory: an E1 or F1 line sets the event and its special round,
        // and the E2 or F2 lines after it use them until the next entry line.
        QStringList out;
        QString special;
        QString event;
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n")))) {
            if (line.startsWith(QLatin1String("E1")) || line.startsWith(QLatin1String("F1"))) {
                event = line.mid(38, 3).trimmed();
                special = line.mid(95, 1);
            } else if (line.startsWith(QLatin1String("E2")) || line.startsWith(QLatin1String("F2"))) {
                // The third column of a result line is its round letter. For an "E2P" line under
                // event 31 with T in column 96 this gives "31 TP".
                out << event + QLatin1Char(' ') + special + line.mid(2, 1);
            }
        }
        // The writer may put swimmers and relays in another order than the file did, so the lists
        // are compared sorted.
        out.sort();
        return out;
    };
    // The literal list fixes what is expected; the comparison after it shows that the original
    // file says the same, so neither text can drift unnoticed.
    EXPECT_EQ(rounds(written), (QStringList{"31 TP", "31 TP", "32 TF", "33 TP"}));
    EXPECT_EQ(rounds(written), rounds(original));
    // The written text must also be understood by the import, and not merely look right in the
    // columns compared above.
    TeamDatabase again;
    (void)importText(written, again);
    ASSERT_EQ(again.results.size(), 4);
    for (const SwimResult& r : again.results)
        EXPECT_EQ(r.round, Round::timeTrial);
}

TEST(HY3WrittenFileImport, DeclaredFalseStartsComeBackAsFalseStarts)
{
    Club club;
    const Athlete ann = club.add(QStringLiteral("Hill"), QStringLiteral("Ann"), Gender::female);
    const Athlete bea = club.add(QStringLiteral("Moss"), QStringLiteral("Bea"), Gender::female);
    const Athlete cy = club.add(QStringLiteral("Nash"), QStringLiteral("Cy"), Gender::female);
    const MeetEvent free50 = club.addEvent(EventKind::result, 1, QString(), Gender::female, 50);
    // Time 0 for all three swims: what matters here is how status and code survive the trip
    // through the file.
    SwimResult plain = club.swim(ann, free50, 0); // no code of its own: written "F7B"
    plain.status = ResultStatus::dfs;
    SwimResult coded = club.swim(bea, free50, 0); // its own code: written "F7P"
    coded.status = ResultStatus::dfs;
    coded.dqCode = QStringLiteral("7P");
    // The counterpart to the false starts: it also has a code, but one that must leave the status
    // at plain dq.
    SwimResult dq = club.swim(cy, free50, 0);
    dq.status = ResultStatus::dq;
    dq.dqCode = QStringLiteral("4N");

    TeamDatabase db;
    importText(club.resultsFile({plain, coded, dq}), db);
    ASSERT_EQ(db.results.size(), 3);
    for (const SwimResult& r : db.results) {
        // The import creates athletes with ids of their own, so swimmers have to be found by name
        // and not through the ids in club.
        const Athlete* a = named(db, QStringLiteral("Ann"));
        const Athlete* b = named(db, QStringLiteral("Bea"));
        ASSERT_TRUE(a && b);
        if (r.athleteID == a->id) {
            // Ann's swim had no code before writing, so just its status is compared, not the code
            // the writer supplied.
            EXPECT_EQ(r.status, ResultStatus::dfs);
        } else if (r.athleteID == b->id) {
            EXPECT_EQ(r.status, ResultStatus::dfs);
            // The code comes back as it was set, "7P", without the F that stands before it in the
            // file.
            EXPECT_EQ(r.dqCode, QStringLiteral("7P"));
        } else {
            // Neither Ann nor Bea, so this is Cy's swim: "4N" must not be taken for a declared
            // false start.
            EXPECT_EQ(r.status, ResultStatus::dq);
            EXPECT_EQ(r.dqCode, QStringLiteral("4N"));
        }
    }
}

TEST(HY3WrittenFileImport, RacesSharingANumberStayTwoEventsAndASecondImportAddsNothing)
{
    // Girls' and boys' 50 free as event 1; the 800 free for girls and the
    // 1500 for boys as event 2.
    Club club;
    const Athlete ann = club.add(QStringLiteral("Hill"), QStringLiteral("Ann"), Gender::female);
    const Athlete bo = club.add(QStringLiteral("Park"), QStringLiteral("Bo"), Gender::male);
    const MeetEvent girls50 = club.addEvent(EventKind::result, 1, QString(), Gender::female, 50);
    // Same number, stroke, distance, ages and empty letter as girls50; the gender alone keeps the
    // two races apart.
    const MeetEvent boys50 = club.addEvent(EventKind::result, 1, QString(), Gender::male, 50);
    const MeetEvent girls800 = club.addEvent(EventKind::result, 2, QString(), Gender::female, 800);
    // Event 2 differs in distance as well as gender, so its number says even less about which race
    // a swim belongs to.
    const MeetEvent boys1500 = club.addEvent(EventKind::result, 2, QString(), Gender::male, 1500);
    const QString text = club.resultsFile({club.swim(ann, girls50, 30.1), club.swim(bo, boys50, 28.2),
                                           club.swim(ann, girls800, 560.5), club.swim(bo, boys1500, 1010.7)});

    TeamDatabase db;
    const ImportReport first = importText(text, db);
    EXPECT_EQ(first.eventsAdded, 4);
    EXPECT_EQ(first.resultsAdded, 4);
    ASSERT_EQ(db.meets.size(), 1);
    for (const SwimResult& r : db.results) {
        // Follows the stored event id, not the number, because two events answer to each number. A
        // swim filed under the wrong one of the pair shows up as a wrong gender or distance below.
        const auto event = std::find_if(db.meets.front().events.cbegin(), db.meets.front().events.cend(),
                                        [&](const MeetEvent& e) { return r.eventID == e.id; });
        ASSERT_NE(event, db.meets.front().events.cend());
        EXPECT_EQ(event->gender, r.gender);
        EXPECT_EQ(event->distance, r.distance);
    }

    // The same text into the same database: events, swimmers and swims must all be recognized,
    // although pairs of events share their number.
    const ImportReport second = importText(text, db);
    EXPECT_EQ(second.eventsAdded, 0);
    EXPECT_EQ(second.resultsAdded, 0);
    EXPECT_EQ(second.athletesAdded, 0);
    EXPECT_EQ(db.meets.front().events.size(), 4u);
    EXPECT_EQ(db.results.size(), 4);
}

TEST(HY3WrittenFileImport, LetteredRacesOfOneNumberStayApart)
{
    // Age-group races 1A to 1C of one number; 1A and 1B differ only in
    // their letters.
    Club club;
    const Athlete ann = club.add(QStringLiteral("Hill"), QStringLiteral("Ann"), Gender::female);
    const Athlete cat = club.add(QStringLiteral("Moss"), QStringLiteral("Cat"), Gender::female);
    const Athlete dee = club.add(QStringLiteral("Nash"), QStringLiteral("Dee"), Gender::female);
    // 1A and 1B agree in number, gender, distance and ages. If the letter were lost anywhere on
    // the way, nothing would be left to keep them from becoming one event.
    const MeetEvent a = club.addEvent(EventKind::entry, 1, QStringLiteral("A"), Gender::female, 25, 0, 8);
    const MeetEvent b = club.addEvent(EventKind::entry, 1, QStringLiteral("B"), Gender::female, 25, 0, 8);
    const MeetEvent c = club.addEvent(EventKind::entry, 1, QStringLiteral("C"), Gender::female, 25, 9, 10);
    // One swimmer per race, so that later the first name tells which letter an entry should have.
    for (const auto& [athlete, event] : {std::pair{ann, a}, std::pair{cat, b}, std::pair{dee, c}}) {
        MeetEntry entry;
        entry.meetID = club.meet.id;
        entry.eventID = event.id;
        entry.athleteID = athlete.id;
        entry.teamID = club.team.id;
        // The seed needs both a time and a course. The entries go straight into club.db, where
        // entriesFile() reads them.
        entry.customTime = 20.5;
        entry.customCourse = Course::scy;
        club.db.entries.append(entry);
    }
    const QString text = club.entriesFile();

    // The parsed file is checked before the import, so that a letter lost in writing or reading is
    // told apart from one lost in importing.
    const HY3File file = HY3File::parse(text);
    ASSERT_EQ(file.teams.size(), 1u);
    QStringList letters;
    for (const HY3Athlete& athlete : file.teams.front().athletes)
        for (const HY3Entry& entry : athlete.entries)
            letters.append(QString::number(entry.eventNumber) + entry.eventLetter);
    letters.sort();
    EXPECT_EQ(letters, QStringList({"1A", "1B", "1C"}));

    TeamDatabase db;
    const ImportReport first = importText(text, db);
    EXPECT_EQ(first.eventsAdded, 3);
    ASSERT_EQ(db.meets.size(), 1);
    // Goes from the entry to its swimmer and its event by id, then works out from the name which
    // letter belongs there: Ann A, Cat B, Dee C.
    for (const MeetEntry& entry : db.entries) {
        const Athlete* who = nullptr;
        for (const Athlete& athlete : db.athletes)
            if (entry.athleteID == athlete.id)
                who = &athlete;
        const auto event = std::find_if(db.meets.front().events.cbegin(), db.meets.front().events.cend(),
                                        [&](const MeetEvent& e) { return entry.eventID == e.id; });
        ASSERT_TRUE(who);
        ASSERT_NE(event, db.meets.front().events.cend());
        const QString expected = who->firstName == QLatin1String("Ann")   ? QStringLiteral("A")
                                 : who->firstName == QLatin1String("Cat") ? QStringLiteral("B")
                                                                          : QStringLiteral("C");
        // The name is added to the message, since the letters alone would not show whose entry
        // went wrong.
        EXPECT_EQ(event->letter, expected) << who->firstName.toStdString();
    }
    const ImportReport second = importText(text, db);
    EXPECT_EQ(second.eventsAdded, 0);
    EXPECT_EQ(second.entriesAdded, 0);
    EXPECT_EQ(second.athletesAdded, 0);
}

TEST(HY3WrittenFileImport, SwimmersOfOneLastNameAreNotMergedByTheirInitials)
{
    // No birth dates anywhere. Sam and Sara Lee with IDs of their own; two
    // Ann Coles with two IDs; Bo Park once with and once without an ID (one
    // person, written twice).
    Club club;
    const Athlete sam = club.add(QStringLiteral("Lee"), QStringLiteral("Sam"), Gender::female, QStringLiteral("LEE001"));
    const Athlete sara =
        club.add(QStringLiteral("Lee"), QStringLiteral("Sara"), Gender::female, QStringLiteral("LEE002"));
    const Athlete ann1 =
        club.add(QStringLiteral("Cole"), QStringLiteral("Ann"), Gender::female, QStringLiteral("COLE01"));
    const Athlete ann2 =
        club.add(QStringLiteral("Cole"), QStringLiteral("Ann"), Gender::female, QStringLiteral("COLE02"));
    // The two Bo Parks swim different events, so both swims can be kept once the records are
    // joined as one person.
    const Athlete bo1 = club.add(QStringLiteral("Park"), QStringLiteral("Bo"), Gender::male, QStringLiteral("PARK01"));
    const Athlete bo2 = club.add(QStringLiteral("Park"), QStringLiteral("Bo"), Gender::male);
    const MeetEvent girls = club.addEvent(EventKind::result, 1, QString(), Gender::female, 50);
    const MeetEvent boys = club.addEvent(EventKind::result, 2, QString(), Gender::male, 50);
    const MeetEvent boys100 = club.addEvent(EventKind::result, 3, QString(), Gender::male, 100);
    const QString text = club.resultsFile({club.swim(sam, girls, 31.0), club.swim(sara, girls, 32.0),
                                           club.swim(ann1, girls, 33.0), club.swim(ann2, girls, 34.0),
                                           club.swim(bo1, boys, 29.0), club.swim(bo2, boys100, 65.0)});

    TeamDatabase db;
    const ImportReport report = importText(text, db);
    // Six athletes were written and five come back: Sam, Sara, two Anns and one Bo.
    EXPECT_EQ(db.athletes.size(), 5);
    EXPECT_EQ(report.athletesAdded, 5);
    EXPECT_EQ(timesOf(db, named(db, QStringLiteral("Sam"))), std::vector<double>{31.0});
    EXPECT_EQ(timesOf(db, named(db, QStringLiteral("Sara"))), std::vector<double>{32.0});
    // Both times under one athlete show that the swims of the second record were moved to the
    // first and not dropped with it.
    EXPECT_EQ(timesOf(db, named(db, QStringLiteral("Bo"))), (std::vector<double>{29.0, 65.0}));
    // Counted by last name because named() would return just the first Ann. One time per athlete
    // shows that the swims of 33.0 and 34.0 were not gathered under one of them.
    qint64 coles = 0;
    for (const Athlete& a : db.athletes)
        if (a.lastName == QLatin1String("Cole")) {
            ++coles;
            EXPECT_EQ(timesOf(db, &a).size(), 1u);
        }
    EXPECT_EQ(coles, 2);

    // Into a database that holds Sam Lee without an ID or birth date, Sara
    // is still a swimmer of her own.
    TeamDatabase holdsSam;
    holdsSam.athletes.append(test::athlete(QStringLiteral("Lee"), QStringLiteral("Sam"), Gender::female));
    importText(text, holdsSam);
    // The stored Sam plus Sara, two Anns and Bo. Sam's record in the file must join the one
    // already there even though that one has no ID, while Sara must not be taken for Sam.
    EXPECT_EQ(holdsSam.athletes.size(), 5);
    EXPECT_EQ(timesOf(holdsSam, named(holdsSam, QStringLiteral("Sam"))), std::vector<double>{31.0});
    EXPECT_EQ(timesOf(holdsSam, named(holdsSam, QStringLiteral("Sara"))), std::vector<double>{32.0});
}

TEST(HY3WrittenFileImport, SplitTimesBeyondWhatASwimHoldsAreReported)
{
    HY3RoundResult round;
    round.time = 100;
    round.splits = {50, 100};
    // Set by hand to stand for groups left out in reading. The swim itself has just two splits, so
    // the message is shown to come from this count and not from the length of the list.
    round.droppedSplitGroups = 12;
    HY3Entry entry;
    entry.eventNumber = 4;
    entry.distance = 100;
    entry.results = {round};
    HY3Athlete a;
    a.number = 1;
    a.lastName = QStringLiteral("Hill");
    a.firstName = QStringLiteral("Ann");
    a.gender = Gender::female;
    a.entries = {entry};
    HY3Team team;
    team.code = QStringLiteral("SWIM");
    team.athletes = {a};
    HY3File file;
    file.fileType = QStringLiteral("07");
    file.meetName = QStringLiteral("Long Swim");
    file.startDate = localDay(2024, 3, 2);
    file.teams = {team};
    TeamDatabase db;
    const ImportReport report = importHY3File(file, QStringLiteral("long.hy3"), db, ImportOptions{});
    // Splits that were left out are reported, but they do not keep the swim from being imported.
    EXPECT_EQ(report.resultsAdded, 1);
    EXPECT_EQ(report.exceptions,
              QStringList({QStringLiteral("Hill, Ann: event 4: 12 split times beyond the first 1000 were left out")}));
}

// A meet of age-group events for girls and boys beside open events for
// women and men: each event line keeps its own sex letter when the file is
// imported and written again (results and entries), and a second import
// leaves the events as they were.
TEST(HY3WrittenFileImport, BoysAndGirlsBesideMenAndWomenEachComeBackAsTheFileHadThem)
{
    const QString original =
        decodeTextFile(test::readFixture(QStringLiteral("hytek/synthetic/boys_girls_beside_women_men.hy3")));
    const std::map<qint64, QString> expected{{1, "G"}, {2, "B"}, {3, "W"}, {4, "M"}, {5, "G"}, {6, "M"}};
    // Checks the stored file first: if it did not hold these letters, the comparisons after the
    // import would mean nothing.
    ASSERT_EQ(letters(original), expected);

    TeamDatabase db;
    const ImportReport first = importText(original, db);
    EXPECT_EQ(first.resultsAdded, 4);
    EXPECT_EQ(first.relaysAdded, 2);
    ASSERT_EQ(db.meets.size(), 1);
    // Looks the event up by number in the first meet and returns an empty optional if there is
    // none, so a missing event fails the comparison instead of passing as some designation.
    const auto designation = [](const TeamDatabase& in, qint64 number) {
        for (const MeetEvent& e : in.meets.front().events) {
            if (e.number == number)
                return e.genderDesignation;
        }
        return std::optional<GenderDesignation>();
    };
    // The gender of events 1 and 3 is female in either case; the designation is what remembers
    // whether the file said girls or women.
    EXPECT_EQ(designation(db, 1), GenderDesignation::boysGirls);
    EXPECT_EQ(designation(db, 3), GenderDesignation::menWomen);
    // Writes all results of the given database, so the same steps can be repeated after the second
    // import.
    const auto resultsOf = [](const TeamDatabase& in) {
        QList<SwimResult> swims;
        for (const SwimResult& r : in.results)
            swims.append(r);
        return writeHY3MeetResults(&in.meets.front(), swims, QString(), in, DatabaseIndex(in), true,
                                   localDay(2024, 3, 3));
    };
    EXPECT_EQ(letters(resultsOf(db)), expected);

    // Stored and read back, as the database file keeps its meets.
    const MeetEvent kept = MeetEvent::fromJson(db.meets.front().events.front().toJson());
    EXPECT_EQ(kept.genderDesignation, db.meets.front().events.front().genderDesignation);

    const ImportReport second = importText(original, db);
    EXPECT_EQ(second.eventsAdded, 0);
    EXPECT_EQ(second.resultsAdded + second.relaysAdded, 0);
    // Written once more after the second import: matching existing events must not reset or change
    // their designation.
    EXPECT_EQ(letters(resultsOf(db)), expected);

    // The entry lines of an entries file alike.
    Club entering;
    const Athlete ivy = entering.add(QStringLiteral("Hill"), QStringLiteral("Ivy"), Gender::female);
    // Made with the plain gender female like the open event 3; the helper on the written text is
    // what turns this one into a girls' event.
    const MeetEvent girlsEntry = entering.addEvent(EventKind::entry, 1, QString(), Gender::female, 50, 11, 12);
    const MeetEvent womenEntry = entering.addEvent(EventKind::entry, 3, QString(), Gender::female, 100);
    for (const MeetEvent& event : {girlsEntry, womenEntry}) {
        MeetEntry entry;
        entry.meetID = entering.meet.id;
        entry.eventID = event.id;
        entry.athleteID = ivy.id;
        entry.teamID = entering.team.id;
        entering.db.entries.append(entry);
    }
    // The letter is changed in the text, so the import sees G for event 1 and W for event 3 side
    // by side, as a file from elsewhere might have them.
    const QString entriesFile = boysAndGirlsOn(entering.entriesFile(), {1});
    const std::map<qint64, QString> entered{{1, "G"}, {3, "W"}};
    ASSERT_EQ(letters(entriesFile), entered);
    TeamDatabase entries;
    (void)importText(entriesFile, entries);
    // Both counts are asserted because the writer call below takes the first meet and the first
    // team.
    ASSERT_EQ(entries.meets.size(), 1);
    ASSERT_EQ(entries.teams.size(), 1);
    // Writes from the imported data and not from entering, so the G on event 1 can come only from
    // what the import stored.
    EXPECT_EQ(letters(writeHY3MeetEntries(entries.meets.front(), entries.teams.front(), entries,
                                          DatabaseIndex(entries), true, true, localDay(2024, 3, 1))),
              entered);
}

} // namespace
} // namespace hy3_written_file_import_test
} // namespace qvl
