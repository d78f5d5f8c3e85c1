// A meet written as a sibling meet document and the document imported by the
// Import page's results part into an empty database: every swim comes back
// with its round, outcome, exhibition mark, place, splits and relay legs, and
// what the document cannot hold is said in the export's notes, never lost
// without a word.

#include "common/test_support.h"
#include "formats/sibling/zk_meet.h"
#include "io/import/import_runs.h"
#include "io/import/lenex_import_run.h"
#include "io/import/zephane_import.h"
#include "io_fixture.h"
#include "model/database_index.h"
#include "model/swim_time.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>

namespace qvl {
namespace zkx_round_trip_test {
namespace {

enum class Source { meetFile, lenex };

TeamDatabase importedFrom(Source source, const QString& fixture)
{
    TeamDatabase db;
    const PreparedImport prepared = source == Source::meetFile
        ? prepareMeetFileImport(test::fixturePath(fixture), ImportRunSettings{})
        : prepareLenexImport(QFileInfo(fixture).fileName(), test::readFixture(fixture), ImportRunSettings{}, db);
    (void)prepared.apply(db);
    return db;
}

struct Written {
    TeamDatabase db;
    QStringList notes;
    QStringList importExceptions;
};

// The first meet written with every team and its results, read back and
// imported as the page's "Results" button does.
Written writtenAndImported(const TeamDatabase& source)
{
    Written out;
    const DatabaseIndex index(source);
    std::vector<QUuid> teams;
    for (const Team& t : source.teams)
        teams.push_back(t.id);
    const std::optional<QByteArray> bytes =
        ZKMeet::write(source.meets.front(), teams, true, source, index, &out.notes);
    if (!bytes) {
        ADD_FAILURE() << "the meet was not written";
        return out;
    }
    const std::optional<ZKMeet> document = ZKMeet::read(*bytes);
    if (!document) {
        ADD_FAILURE() << "the written document does not read";
        return out;
    }
    out.importExceptions =
        importZephaneMeet(*document, QStringLiteral("meet.zkx"), ZephaneImportPart::results, out.db, ImportOptions{})
            .exceptions;
    return out;
}

QString dayText(const std::optional<QDateTime>& day)
{
    return day ? day->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString athleteText(const DatabaseIndex& index, const std::optional<QUuid>& id)
{
    const Athlete* a = index.athlete(id);
    if (!a)
        return id ? QStringLiteral("?") : QStringLiteral("-");
    return a->lastName + QLatin1Char(',') + a->firstName + QLatin1Char('/') + rawValue(a->gender) + QLatin1Char('/')
        + dayText(a->birthDate);
}

QString eventText(const TeamDatabase& db, const SwimResult& swim)
{
    for (const Meet& meet : db.meets)
        for (const MeetEvent& e : meet.events)
            if (swim.eventID && e.id == *swim.eventID)
                return QString::number(e.number) + e.letter + QLatin1Char(' ') + rawValue(e.gender)
                    + QString::number(e.lowAge) + QLatin1Char('-') + QString::number(e.highAge) + QLatin1Char(' ')
                    + QString::number(e.distance) + rawValue(e.stroke) + (e.isRelay ? QStringLiteral("R") : QString());
    return QStringLiteral("no event");
}

QString number(double value)
{
    return QString::number(value, 'f', 2);
}

// Every field of a swim the document carries, without the ids each import
// makes anew.
QString swimText(const TeamDatabase& db, const DatabaseIndex& index, const SwimResult& swim)
{
    QStringList parts;
    parts << index.teamCode(swim.teamID);
    if (swim.isRelay) {
        QStringList legs;
        for (size_t slot = 0; slot < 4; ++slot)
            legs << athleteText(index, slot < swim.relayLegs.size() ? swim.relayLegs[slot] : std::nullopt);
        // A relay's own age group: an event may score several.
        parts << QStringLiteral("relay ") + swim.relayLetter << legs.join(QLatin1Char(';'))
              << QString::number(swim.lowAge) + QLatin1Char('-') + QString::number(swim.highAge);
    } else {
        parts << athleteText(index, swim.athleteID);
    }
    parts << eventText(db, swim) << rawValue(swim.round) << rawValue(swim.course) << dayText(swim.swimDate)
          << formatSwimTime(swim.time, true)
          << number(swim.divePointsTotal) << rawValue(swim.status) << swim.dqCode
          << (swim.isExhibition ? QStringLiteral("X") : QStringLiteral("-"))
          << QStringLiteral("h%1l%2p%3").arg(swim.heat).arg(swim.lane).arg(std::max<qint64>(swim.place, 0))
          << QStringLiteral("pts") + number(swim.points) << QStringLiteral("rt") + number(swim.reactionTime);
    QStringList splits;
    for (const double split : normalizedSplits(swim.splits, std::nullopt, swim.time))
        splits << formatSwimTime(split, true);
    parts << splits.join(QLatin1Char(','));
    return parts.join(QLatin1Char(' '));
}

QStringList swimTexts(const TeamDatabase& db)
{
    const DatabaseIndex index(db);
    QStringList texts;
    for (const SwimResult& swim : db.results)
        // A lead-off is the HY3 import's copy of a relay's first leg, not a
        // swim of the meet.
        if (swim.legType != LegType::leadOff)
            texts << swimText(db, index, swim);
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::string differences(const QStringList& before, const QStringList& after, qsizetype shown = 12)
{
    QStringList lost;
    QStringList added;
    std::set_difference(before.cbegin(), before.cend(), after.cbegin(), after.cend(), std::back_inserter(lost));
    std::set_difference(after.cbegin(), after.cend(), before.cbegin(), before.cend(), std::back_inserter(added));
    std::string out = std::to_string(lost.size()) + " lost or changed, " + std::to_string(added.size())
        + " added or changed\n";
    for (qsizetype i = 0; i < std::min(shown, lost.size()); ++i)
        out += "  - " + lost[i].toStdString() + "\n";
    for (qsizetype i = 0; i < std::min(shown, added.size()); ++i)
        out += "  + " + added[i].toStdString() + "\n";
    return out;
}

// ---- real results files ----

struct FileCase {
    const char* fixture;
    Source source;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class ZkxFileRoundTrip : public ::testing::TestWithParam<FileCase> {};

// "Team Last,First/G/": two athletes of one team, name and sex. A document
// result names its swimmer by name and team only, so their swims cannot be
// told apart (two "Engel, Niklas" and two "Albers, Ben" of one club in the
// Dresden list); the export's notes count them.
QSet<QString> namesakesOfOneTeam(const TeamDatabase& db, qsizetype* swims)
{
    const DatabaseIndex index(db);
    QHash<QString, QSet<QUuid>> athletes;
    for (const Athlete& a : db.athletes)
        athletes[index.teamCode(a.teamID) + QLatin1Char(' ') + a.lastName + QLatin1Char(',') + a.firstName
                 + QLatin1Char('/') + rawValue(a.gender) + QLatin1Char('/')]
            .insert(a.id);
    QSet<QString> keys;
    for (auto it = athletes.cbegin(); it != athletes.cend(); ++it)
        if (it->size() > 1)
            keys.insert(it.key());
    *swims = 0;
    for (const QString& text : swimTexts(db))
        *swims += std::any_of(keys.cbegin(), keys.cend(), [&](const QString& k) { return text.startsWith(k); });
    return keys;
}

QStringList without(QStringList texts, const QSet<QString>& prefixes)
{
    texts.removeIf([&](const QString& text) {
        return std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString& k) { return text.startsWith(k); });
    });
    return texts;
}

TEST_P(ZkxFileRoundTrip, EverySwimComesBackOrIsNamedInTheNotes)
{
    const TeamDatabase source = importedFrom(GetParam().source, QString::fromUtf8(GetParam().fixture));
    ASSERT_EQ(source.meets.size(), 1);
    ASSERT_FALSE(source.results.isEmpty());
    const Written written = writtenAndImported(source);
    qsizetype namesakeSwims = 0;
    const QSet<QString> namesakes = namesakesOfOneTeam(source, &namesakeSwims);
    const QStringList before = without(swimTexts(source), namesakes);
    const QStringList after = without(swimTexts(written.db), namesakes);
    EXPECT_TRUE(after == before) << differences(before, after) << "notes: "
                             << written.notes.join(QLatin1Char('\n')).toStdString();
    // Each swim once: a namesake's swim, which the document cannot give to
    // one of them, goes to neither and is named.
    const QStringList skipped = written.importExceptions.filter(QStringLiteral("cannot be told apart"));
    EXPECT_EQ(skipped.size(), namesakeSwims) << skipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(swimTexts(written.db).size(), swimTexts(source).size() - namesakeSwims);
    const QStringList namesakeNotes = written.notes.filter(QStringLiteral("share their name, sex and team"));
    if (namesakeSwims == 0)
        EXPECT_TRUE(namesakeNotes.isEmpty());
    else
        EXPECT_EQ(namesakeNotes, QStringList{QStringLiteral("%1 swims are of swimmers who share their name, sex and "
                                                            "team with another swimmer: the document names a swim's "
                                                            "swimmer by name and team only, so an import skips these "
                                                            "unless it already holds the same swim.")
                                                 .arg(namesakeSwims)});
    // The page's one import files each event once.
    ASSERT_EQ(written.db.meets.size(), 1);
    qsizetype sourceEvents = 0;
    for (const MeetEvent& e : source.meets.front().events)
        sourceEvents += e.kind == EventKind::result;
    EXPECT_LE(written.db.meets.front().events.size(), sourceEvents);
}

// The document imported into the database that holds its meet: every swim
// is found as it is (its event by number and letter, its day and course
// its own), so nothing is added or updated, and the swims are as before.
TEST_P(ZkxFileRoundTrip, IntoTheDatabaseThatHoldsTheMeetNothingIsAddedOrUpdated)
{
    const TeamDatabase source = importedFrom(GetParam().source, QString::fromUtf8(GetParam().fixture));
    ASSERT_EQ(source.meets.size(), 1);
    const DatabaseIndex index(source);
    std::vector<QUuid> teams;
    for (const Team& t : source.teams)
        teams.push_back(t.id);
    QStringList notes;
    const std::optional<QByteArray> bytes = ZKMeet::write(source.meets.front(), teams, true, source, index, &notes);
    ASSERT_TRUE(bytes.has_value());
    const std::optional<ZKMeet> document = ZKMeet::read(*bytes);
    ASSERT_TRUE(document.has_value());
    TeamDatabase same = source;
    const ImportReport report =
        importZephaneMeet(*document, QStringLiteral("meet.zkx"), ZephaneImportPart::results, same, ImportOptions{});
    const std::string summary = report.summaryText().toStdString();
    EXPECT_EQ(report.meetsAdded + report.eventsAdded + report.athletesAdded + report.teamsAdded, 0) << summary;
    EXPECT_EQ(report.resultsAdded + report.relaysAdded, 0) << summary;
    EXPECT_EQ(report.resultsUpdated, 0) << summary;
    EXPECT_EQ(same.results.size(), source.results.size());
    EXPECT_TRUE(swimTexts(same) == swimTexts(source)) << differences(swimTexts(source), swimTexts(same));
    EXPECT_TRUE(same.results == source.results);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ZkxFileRoundTrip,
    ::testing::Values(
        FileCase{"hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  "
                 "Knox-SE-001.hy3",
                 Source::meetFile},
        FileCase{"hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3", Source::meetFile},
        FileCase{"hytek/mm5_8_0fd_relay_alternates.hy3", Source::meetFile},
        FileCase{"hytek/mm4_ymca_col92_division_citizenship.hy3", Source::meetFile},
        FileCase{"hytek/mm2_2_0fg_relay_multi_team.hy3", Source::meetFile},
        FileCase{"sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2", Source::meetFile},
        FileCase{"formats/lenex/sem2004-results.lef", Source::lenex},
        FileCase{"formats/lenex/lenex-java_example-results.lxf", Source::lenex},
        // Back, breast and fly relays, names in Cyrillic.
        FileCase{"lenex/cyrillic_meet.lef", Source::lenex},
        FileCase{"formats/dsv/gh-dsvparser-2023-05-14-Marienbe-Pr.DSV6", Source::lenex},
        FileCase{"formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7", Source::lenex}));

// ---- one case each ----

// One team, four swimmers, one individual and one relay event of a
// prelim/final meet; each case adds its swims.
struct Meet1 {
    TeamDatabase db;
    Meet meet;
    Team team = test::team(QStringLiteral("ANA"), QStringLiteral("Anaheim Swim"));
    std::vector<Athlete> swimmers;
    MeetEvent free100 = test::event(EventKind::result, 1, Stroke::free, 100, Gender::female);
    MeetEvent relay200 = test::event(EventKind::result, 2, Stroke::free, 200, Gender::female);

    Meet1()
    {
        db.teams.append(team);
        const char* names[] = {"Ames", "Bell", "Cole", "Dunn", "Egan"};
        for (int i = 0; i < 5; ++i) {
            Athlete a = test::athlete(QString::fromLatin1(names[i]), QStringLiteral("Ada"), Gender::female);
            a.birthDate = test::localDay(2010, 1 + i, 5);
            a.teamID = team.id;
            swimmers.push_back(a);
            db.athletes.append(a);
        }
        meet.name = QStringLiteral("Case Invitational");
        meet.startDate = test::localDay(2026, 6, 6);
        meet.endDate = meet.startDate;
        meet.courseMode.raw = QStringLiteral("Y");
        meet.lanes = 8;
        free100.rounds = QStringLiteral("PF");
        free100.lowAge = 13;
        free100.highAge = 14;
        relay200.rounds = QStringLiteral("PF");
        relay200.isRelay = true;
        relay200.lowAge = 13;
        relay200.highAge = 14;
        meet.events = {free100, relay200};
    }

    SwimResult swim(const MeetEvent& e, Round round, double time) const
    {
        SwimResult s;
        s.meetID = meet.id;
        s.eventID = e.id;
        s.eventNumber = e.number;
        s.teamID = team.id;
        s.isRelay = e.isRelay;
        s.gender = e.gender;
        s.stroke = e.stroke;
        s.distance = e.distance;
        s.lowAge = e.lowAge;
        s.highAge = e.highAge;
        s.round = round;
        s.course = Course::scy;
        s.time = time;
        s.heat = 1;
        s.lane = 4;
        s.place = 1;
        s.swimDate = meet.startDate;
        return s;
    }
    SwimResult individual(size_t swimmer, Round round, double time) const
    {
        SwimResult s = swim(free100, round, time);
        s.athleteID = swimmers[swimmer].id;
        return s;
    }
    SwimResult relay(const QString& letter, std::vector<size_t> legs, Round round, double time) const
    {
        SwimResult s = swim(relay200, round, time);
        s.relayLetter = letter;
        for (size_t leg : legs)
            s.relayLegs.push_back(swimmers[leg].id);
        return s;
    }
    TeamDatabase with(const std::vector<SwimResult>& swims) const
    {
        TeamDatabase out = db;
        out.meets.append(meet);
        for (const SwimResult& s : swims)
            out.results.append(s);
        return out;
    }
};

struct SwimCase {
    const char* name;
    std::function<std::vector<SwimResult>(const Meet1&)> swims;
};

void PrintTo(const SwimCase& c, std::ostream* os)
{
    *os << c.name;
}

SwimResult changed(SwimResult s, const std::function<void(SwimResult&)>& change)
{
    change(s);
    return s;
}

const SwimCase kSwimCases[] = {
    {"relay legs, another lineup in the final",
     [](const Meet1& m) {
         return std::vector<SwimResult>{m.relay(QStringLiteral("A"), {0, 1, 2, 3}, Round::prelim, 101.5),
                                        m.relay(QStringLiteral("A"), {4, 1, 2, 0}, Round::final, 100.25),
                                        m.relay(QStringLiteral("B"), {3, 2}, Round::final, 109.0)};
     }},
    {"exhibition swims, individual and relay",
     [](const Meet1& m) {
         return std::vector<SwimResult>{
             changed(m.individual(0, Round::final, 55.5), [](SwimResult& s) { s.isExhibition = true; }),
             m.individual(1, Round::final, 56.5),
             changed(m.relay(QStringLiteral("B"), {0, 1, 2, 3}, Round::final, 104.0),
                     [](SwimResult& s) { s.isExhibition = true; })};
     }},
    // Each round keeps its own mark: the mark of one round is not put on
    // the other.
    {"exhibition in one round only",
     [](const Meet1& m) {
         return std::vector<SwimResult>{
             changed(m.individual(0, Round::prelim, 57.0), [](SwimResult& s) { s.isExhibition = true; }),
             m.individual(0, Round::final, 56.0), m.individual(1, Round::prelim, 58.0),
             changed(m.individual(1, Round::final, 57.5), [](SwimResult& s) { s.isExhibition = true; }),
             changed(m.relay(QStringLiteral("A"), {0, 1, 2, 3}, Round::final, 100.5),
                     [](SwimResult& s) { s.isExhibition = true; }),
             m.relay(QStringLiteral("A"), {0, 1, 2, 3}, Round::prelim, 101.5)};
     }},
    {"time trials",
     [](const Meet1& m) {
         return std::vector<SwimResult>{m.individual(0, Round::timeTrial, 57.0),
                                        m.relay(QStringLiteral("A"), {0, 1, 2, 3}, Round::timeTrial, 102.0)};
     }},
    {"swim-offs after the prelims",
     [](const Meet1& m) {
         return std::vector<SwimResult>{m.individual(0, Round::prelim, 56.0), m.individual(1, Round::prelim, 56.0),
                                        changed(m.individual(0, Round::swimOff, 55.75),
                                                [](SwimResult& s) { s.heat = 9; s.lane = 3; s.splits = {27.1, 55.75}; }),
                                        changed(m.individual(1, Round::swimOff, 55.9),
                                                [](SwimResult& s) { s.place = 2; s.lane = 5; }),
                                        m.relay(QStringLiteral("A"), {0, 1, 2, 3}, Round::swimOff, 100.0)};
     }},
    {"outcomes with their codes",
     [](const Meet1& m) {
         return std::vector<SwimResult>{
             changed(m.individual(0, Round::final, 58.0), [](SwimResult& s) { s.status = ResultStatus::dfs; s.place = 0; }),
             changed(m.individual(1, Round::final, 58.5),
                     [](SwimResult& s) { s.status = ResultStatus::dq; s.dqCode = QStringLiteral("4D"); s.place = 0; }),
             changed(m.individual(2, Round::final, 0), [](SwimResult& s) { s.status = ResultStatus::ns; s.place = 0; }),
             changed(m.individual(3, Round::final, 0), [](SwimResult& s) { s.status = ResultStatus::dnf; s.place = 0; }),
             changed(m.individual(4, Round::final, 0),
                     [](SwimResult& s) { s.status = ResultStatus::scratch; s.place = 0; }),
             changed(m.relay(QStringLiteral("A"), {0, 1, 2, 3}, Round::prelim, 101.0),
                     [](SwimResult& s) { s.status = ResultStatus::dfs; s.place = 0; })};
     }},
};

class ZkxSwimRoundTrip : public ::testing::TestWithParam<SwimCase> {};

TEST_P(ZkxSwimRoundTrip, EveryFieldComesBack)
{
    const Meet1 m;
    const TeamDatabase source = m.with(GetParam().swims(m));
    const Written written = writtenAndImported(source);
    const QStringList before = swimTexts(source);
    const QStringList after = swimTexts(written.db);
    EXPECT_TRUE(after == before) << differences(before, after);
    // Nothing here is beyond the document.
    EXPECT_EQ(written.notes, QStringList()) << written.notes.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(written.db.meets.size(), 1);
    EXPECT_EQ(written.db.meets.front().events.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZkxSwimRoundTrip, ::testing::ValuesIn(kSwimCases));

// What the document has no member for: the export says so, one note a kind.
struct LeftOutCase {
    const char* name;
    std::function<std::vector<SwimResult>(const Meet1&)> swims;
    const char* note;
};

void PrintTo(const LeftOutCase& c, std::ostream* os)
{
    *os << c.name;
}

const LeftOutCase kLeftOutCases[] = {
    {"a fifth leg",
     [](const Meet1& m) {
         return std::vector<SwimResult>{m.relay(QStringLiteral("A"), {0, 1, 2, 3, 4}, Round::final, 100.0)};
     },
     "1 relay legs beyond the fourth left out"},
    {"a leg known by name only",
     [](const Meet1& m) {
         SwimResult s = m.relay(QStringLiteral("A"), {0, 1, 2}, Round::final, 100.0);
         s.relayLegs.push_back(std::nullopt);
         s.relayLegNames = {QString(), QString(), QString(), QStringLiteral("Kim Fox")};
         return std::vector<SwimResult>{s};
     },
     "1 relay legs known by name only left out"},
    {"a swim in another course",
     [](const Meet1& m) {
         return std::vector<SwimResult>{
             changed(m.individual(0, Round::final, 60.0), [](SwimResult& s) { s.course = Course::lcm; })};
     },
     "1 swims are in another course than the meet's"},
    {"a swim of no written event",
     [](const Meet1& m) {
         return std::vector<SwimResult>{
             changed(m.individual(0, Round::final, 30.0), [](SwimResult& s) { s.distance = 50; })};
     },
     "1 swims left out: the document has no event of their race."},
};

class ZkxLeftOut : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(ZkxLeftOut, TheNotesSayWhatIsLeftOut)
{
    const Meet1 m;
    const Written written = writtenAndImported(m.with(GetParam().swims(m)));
    ASSERT_EQ(written.notes.size(), 1) << written.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(written.notes.front().startsWith(QString::fromUtf8(GetParam().note)))
        << written.notes.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ZkxLeftOut, ::testing::ValuesIn(kLeftOutCases));

// Age groups that share an event number (27 for 10-12 and for 13-14) are
// two events: each swim is written once, under its own, and comes back so.
TEST(ZkxAgeGroupsOfOneNumber, EachSwimOnceInItsOwnEvent)
{
    Meet1 m;
    MeetEvent younger = m.free100;
    younger.id = newRecordID();
    younger.lowAge = 10;
    younger.highAge = 12;
    m.meet.events.push_back(younger);
    std::vector<SwimResult> swims{m.individual(0, Round::prelim, 58.0), m.individual(0, Round::final, 57.0)};
    for (const size_t swimmer : {1, 2}) {
        SwimResult s = m.swim(younger, Round::prelim, 61.0 + double(swimmer));
        s.athleteID = m.swimmers[swimmer].id;
        swims.push_back(s);
    }
    // A swim whose event is gone goes under the event of its race and ages.
    SwimResult orphan = m.swim(younger, Round::final, 60.5);
    orphan.athleteID = m.swimmers[3].id;
    orphan.eventID = newRecordID();
    swims.push_back(orphan);
    const TeamDatabase source = m.with(swims);
    const Written written = writtenAndImported(source);
    EXPECT_EQ(written.db.results.size(), 5);
    // The orphan comes back under its own age group's event.
    orphan.eventID = younger.id;
    TeamDatabase expected = source;
    expected.results.back().eventID = younger.id;
    EXPECT_TRUE(swimTexts(written.db) == swimTexts(expected))
        << differences(swimTexts(expected), swimTexts(written.db));
    ASSERT_EQ(written.db.meets.size(), 1);
    EXPECT_EQ(written.db.meets.front().events.size(), 3);
}

// Events 1A and 1B (one race number, two heats of age groups told apart by
// their letter only), a final swum on the meet's second day and a swim in
// metres at a yards meet: into an empty database each swim comes back with
// its event's letter, its day and its course; into the database that holds
// the meet nothing is added or changed.
TEST(ZkxLettersDaysAndCourses, EachSwimKeepsItsOwn)
{
    Meet1 m;
    m.meet.endDate = test::localDay(2026, 6, 7);
    MeetEvent a = m.free100;
    a.letter = QStringLiteral("A");
    MeetEvent b = m.free100;
    b.id = newRecordID();
    b.letter = QStringLiteral("B");
    m.meet.events = {a, b, m.relay200};
    std::vector<SwimResult> swims{m.swim(a, Round::prelim, 58.0), m.swim(b, Round::prelim, 59.0)};
    swims[0].athleteID = m.swimmers[0].id;
    swims[1].athleteID = m.swimmers[1].id;
    SwimResult secondDay = m.swim(a, Round::final, 57.5);
    secondDay.athleteID = m.swimmers[0].id;
    secondDay.swimDate = test::localDay(2026, 6, 7);
    swims.push_back(secondDay);
    SwimResult metres = m.swim(b, Round::final, 66.1);
    metres.athleteID = m.swimmers[1].id;
    metres.course = Course::scm;
    swims.push_back(metres);
    // The age an import stores with a swim: both swimmers are 16 at the meet.
    for (SwimResult& s : swims)
        s.ageAtMeet = 16;
    const TeamDatabase source = m.with(swims);

    const Written written = writtenAndImported(source);
    EXPECT_TRUE(swimTexts(written.db) == swimTexts(source)) << differences(swimTexts(source), swimTexts(written.db));
    ASSERT_EQ(written.db.meets.size(), 1);
    EXPECT_EQ(written.db.meets.front().events.size(), 3);

    const DatabaseIndex index(source);
    const std::optional<QByteArray> bytes =
        ZKMeet::write(source.meets.front(), {m.team.id}, true, source, index, nullptr);
    ASSERT_TRUE(bytes.has_value());
    TeamDatabase same = source;
    const ImportReport report = importZephaneMeet(*ZKMeet::read(*bytes), QStringLiteral("meet.zkx"),
                                                  ZephaneImportPart::results, same, ImportOptions{});
    EXPECT_EQ(report.eventsAdded + report.resultsAdded + report.resultsUpdated, 0)
        << report.summaryText().toStdString();
    EXPECT_TRUE(same.results == source.results);
    EXPECT_EQ(same.meets, source.meets);
}

// A relay's legs come from its swim even when the meet's entry for it names
// another lineup; the entry lineup of a round no swim has stays.
TEST(ZkxRelayEntryAndSwim, TheLineupSwumWins)
{
    const Meet1 m;
    TeamDatabase source = m.with({m.relay(QStringLiteral("A"), {4, 1, 2, 3}, Round::final, 100.0)});
    MeetEvent entryEvent = m.relay200;
    entryEvent.id = newRecordID();
    entryEvent.kind = EventKind::entry;
    source.meets.front().events.push_back(entryEvent);
    MeetEntry entry;
    entry.meetID = m.meet.id;
    entry.eventID = entryEvent.id;
    entry.teamID = m.team.id;
    entry.isRelay = true;
    entry.relayLetter = QStringLiteral("A");
    entry.relayLegs = {m.swimmers[0].id, m.swimmers[1].id, m.swimmers[2].id, m.swimmers[3].id};
    entry.prelimRelayLegs = entry.relayLegs;
    source.entries.append(entry);
    const Written written = writtenAndImported(source);
    ASSERT_EQ(written.db.results.size(), 1);
    EXPECT_TRUE(swimTexts(written.db) == swimTexts(source)) << differences(swimTexts(source), swimTexts(written.db));
    EXPECT_EQ(written.notes,
              QStringList{QStringLiteral("1 relay entry legs differ from the lineup swum: the lineup swum is written.")});
}

// A result names its swimmer by name and team only: every swimmer of a
// written swim is on that team's list, with the birth date, so no swim
// comes back under a swimmer made anew without one. Swimmers the team's
// list would otherwise leave out: one without an entry of a meet that has
// entries, an inactive one, one swimming for another team than their own.
TEST(ZkxSwimmersOfTheSwims, EverySwimmerIsListedUnderTheTeamTheSwimNames)
{
    struct Row {
        const char* name;
        std::function<void(const Meet1&, TeamDatabase&)> shape;
    };
    const std::vector<Row> rows = {
        {"an entry names only another swimmer",
         [](const Meet1& m, TeamDatabase& db) {
             MeetEvent entryEvent = m.free100;
             entryEvent.id = newRecordID();
             entryEvent.kind = EventKind::entry;
             db.meets.front().events.push_back(entryEvent);
             MeetEntry entry;
             entry.meetID = m.meet.id;
             entry.eventID = entryEvent.id;
             entry.teamID = m.team.id;
             entry.athleteID = m.swimmers[0].id;
             db.entries.append(entry);
         }},
        {"the swimmer is inactive", [](const Meet1&, TeamDatabase& db) { db.athletes[1].isInactive = true; }},
        {"the swimmer swims for another team",
         [](const Meet1&, TeamDatabase& db) {
             const Team other = test::team(QStringLiteral("BRE"), QStringLiteral("Brea Aquatics"));
             db.teams.append(other);
             db.athletes[1].teamID = other.id;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Meet1 m;
        TeamDatabase source = m.with({m.individual(0, Round::final, 61.5), m.individual(1, Round::prelim, 62.25),
                                      m.individual(1, Round::final, 61.9)});
        for (SwimResult& swim : source.results)
            swim.ageAtMeet = 16; // as the file the meet came from gave it
        row.shape(m, source);

        const Written empty = writtenAndImported(source);
        EXPECT_TRUE(swimTexts(empty.db) == swimTexts(source)) << differences(swimTexts(source), swimTexts(empty.db));
        for (const Athlete& a : empty.db.athletes)
            EXPECT_TRUE(a.birthDate.has_value()) << a.lastName.toStdString() << " made without a birth date";

        const DatabaseIndex index(source);
        std::vector<QUuid> teams;
        for (const Team& t : source.teams)
            teams.push_back(t.id);
        const std::optional<QByteArray> bytes = ZKMeet::write(source.meets.front(), teams, true, source, index, nullptr);
        ASSERT_TRUE(bytes.has_value());
        TeamDatabase same = source;
        const ImportReport own = importZephaneMeet(*ZKMeet::read(*bytes), QStringLiteral("meet.zkx"),
                                                   ZephaneImportPart::results, same, ImportOptions{});
        EXPECT_EQ(own.athletesAdded + own.resultsAdded + own.resultsUpdated, 0) << own.summaryText().toStdString();
        EXPECT_EQ(same.athletes.size(), source.athletes.size());
        EXPECT_TRUE(same.results == source.results) << differences(swimTexts(source), swimTexts(same));
    }
}

// Two relays of one team and letter in one event and round (a club entered
// twice), one with its legs and one whose legs the meet does not know. Read
// into the database that holds the meet nothing changes; into an empty one
// each comes back as it was: the one with its legs, the other with none.
TEST(ZkxRelaysOfOneLetter, NoRelayTakesAnothersLegs)
{
    const Meet1 m;
    SwimResult withLegs = m.relay(QStringLiteral("A"), {0, 1, 2, 3}, Round::final, 100.0);
    SwimResult withoutLegs = m.relay(QStringLiteral("A"), {}, Round::final, 104.2);
    withoutLegs.heat = 2;
    withoutLegs.place = 5;
    const TeamDatabase source = m.with({withLegs, withoutLegs});

    const DatabaseIndex index(source);
    const std::optional<QByteArray> bytes =
        ZKMeet::write(source.meets.front(), {m.team.id}, true, source, index, nullptr);
    ASSERT_TRUE(bytes.has_value());
    TeamDatabase same = source;
    const ImportReport own = importZephaneMeet(*ZKMeet::read(*bytes), QStringLiteral("meet.zkx"),
                                               ZephaneImportPart::results, same, ImportOptions{});
    EXPECT_EQ(own.eventsAdded + own.relaysAdded + own.resultsUpdated, 0) << own.summaryText().toStdString();
    EXPECT_TRUE(same.results == source.results) << differences(swimTexts(source), swimTexts(same));

    const Written empty = writtenAndImported(source);
    EXPECT_TRUE(swimTexts(empty.db) == swimTexts(source)) << differences(swimTexts(source), swimTexts(empty.db));
    EXPECT_TRUE(empty.importExceptions.isEmpty()) << empty.importExceptions.join(u'\n').toStdString();
}

// A masters relay event (20-99) scoring each summed-age group: one club's
// "A" relay in three of them, one without legs. Into an empty database each
// relay comes back in its own age group with its own legs, the one without
// legs taking none, and the event keeps its 20-99; into the database that
// holds the meet nothing is added or changed.
TEST(ZkxRelaysOfOneLetter, EachAgeGroupKeepsItsRelayAndLegs)
{
    Meet1 m;
    m.relay200.lowAge = 20;
    m.relay200.highAge = 99;
    m.relay200.rounds = QStringLiteral("F");
    m.meet.events[1] = m.relay200;
    for (const char* name : {"Fox", "Gray", "Hart"}) {
        Athlete a = test::athlete(QString::fromLatin1(name), QStringLiteral("Bo"), Gender::female);
        a.birthDate = test::localDay(1970, 3, 4);
        a.teamID = m.team.id;
        m.swimmers.push_back(a);
        m.db.athletes.append(a);
    }
    const auto relay = [&](qint64 low, qint64 high, std::vector<size_t> legs, double time) {
        SwimResult s = m.relay(QStringLiteral("A"), std::move(legs), Round::final, time);
        s.lowAge = low;
        s.highAge = high;
        return s;
    };
    const TeamDatabase source = m.with({relay(100, 119, {0, 1, 2, 3}, 120.5), relay(120, 159, {}, 130.25),
                                        relay(20, 99, {4, 5, 6, 7}, 150.0)});

    const Written empty = writtenAndImported(source);
    EXPECT_TRUE(swimTexts(empty.db) == swimTexts(source)) << differences(swimTexts(source), swimTexts(empty.db));
    ASSERT_EQ(empty.db.meets.size(), 1);
    const auto relays = std::find_if(empty.db.meets.front().events.cbegin(), empty.db.meets.front().events.cend(),
                                     [](const MeetEvent& e) { return e.isRelay; });
    ASSERT_NE(relays, empty.db.meets.front().events.cend());
    EXPECT_EQ(std::pair(relays->lowAge, relays->highAge), std::pair(qint64(20), qint64(99)));
    EXPECT_TRUE(empty.importExceptions.filter(QStringLiteral("two relays of that team and letter")).isEmpty())
        << empty.importExceptions.join(u'\n').toStdString();

    const DatabaseIndex index(source);
    const std::optional<QByteArray> bytes =
        ZKMeet::write(source.meets.front(), {m.team.id}, true, source, index, nullptr);
    ASSERT_TRUE(bytes.has_value());
    TeamDatabase same = source;
    const ImportReport own = importZephaneMeet(*ZKMeet::read(*bytes), QStringLiteral("meet.zkx"),
                                               ZephaneImportPart::results, same, ImportOptions{});
    EXPECT_EQ(own.eventsAdded + own.relaysAdded + own.resultsUpdated + own.athletesAdded, 0)
        << own.summaryText().toStdString();
    EXPECT_TRUE(same.results == source.results) << differences(swimTexts(source), swimTexts(same));
    EXPECT_EQ(same.meets, source.meets);

    // A second import of the first import's own document changes nothing
    // either: the event found by its own 20-99.
    TeamDatabase again = empty.db;
    const DatabaseIndex emptyIndex(empty.db);
    std::vector<QUuid> teams;
    for (const Team& t : empty.db.teams)
        teams.push_back(t.id);
    const std::optional<QByteArray> rewritten =
        ZKMeet::write(empty.db.meets.front(), teams, true, empty.db, emptyIndex, nullptr);
    ASSERT_TRUE(rewritten.has_value());
    const ImportReport second = importZephaneMeet(*ZKMeet::read(*rewritten), QStringLiteral("meet.zkx"),
                                                  ZephaneImportPart::results, again, ImportOptions{});
    EXPECT_EQ(second.eventsAdded + second.relaysAdded + second.resultsUpdated, 0) << second.summaryText().toStdString();
    EXPECT_EQ(again.meets, empty.db.meets);
}

// What another program (or a damaged document) gives as a relay's own age
// group where no age group can be falls back to the event's: there it meets
// the event's own relay of that team and letter, and the two, which the
// document cannot tell apart, take no legs, said in the report; the relays
// of real age groups keep theirs.
TEST(ZkxRelaysOfOneLetter, AnAgeGroupNoneCanHaveIsTheEvents)
{
    TeamDatabase db;
    const ImportReport report =
        importZephaneMeet(ZKMeet::readMeetDocument(test::readFixture(QStringLiteral("sibling/masters_relays_own_age_groups.zkx")),
                                                   QStringLiteral("masters_relays_own_age_groups.zkx")),
                          QStringLiteral("masters_relays_own_age_groups.zkx"), ZephaneImportPart::results, db,
                          ImportOptions{});
    ASSERT_EQ(db.meets.size(), 1);
    ASSERT_EQ(db.meets.front().events.size(), 1);
    EXPECT_EQ(std::pair(db.meets.front().events.front().lowAge, db.meets.front().events.front().highAge),
              std::pair(qint64(20), qint64(99)));
    const DatabaseIndex index(db);
    std::map<double, QString> relays;
    for (const SwimResult& r : db.results) {
        QStringList legs;
        for (const auto& leg : r.relayLegs)
            legs << (leg ? index.athlete(leg)->firstName : QStringLiteral("-"));
        relays[r.time] = QString::number(r.lowAge) + QLatin1Char('-') + QString::number(r.highAge) + QLatin1Char(' ')
            + legs.join(QLatin1Char(','));
    }
    const std::map<double, QString> expected{{120.5, QStringLiteral("100-119 Ann,Bea,-,-")},
                                             {130.25, QStringLiteral("120-159 -,-,Ann,-")},
                                             {140.75, QStringLiteral("20-99 ")},
                                             {150.0, QStringLiteral("20-99 ")}};
    EXPECT_EQ(relays, expected);
    EXPECT_EQ(report.exceptions.filter(QStringLiteral("two relays of that team and letter")).size(), 1)
        << report.exceptions.join(u'\n').toStdString();
}

// The document of an entries meet holds no swim: read by the Import page's
// results part (what it runs unless told otherwise) into the database that
// holds the meet, it adds no event beside the meet's entry events, and read
// by the entries part it adds and changes nothing either.
TEST(ZkxEntriesMeet, IntoItsOwnDatabaseNoEventIsAddedByEitherPart)
{
    const TeamDatabase source = importedFrom(
        Source::meetFile, QStringLiteral("hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3"));
    ASSERT_EQ(source.meets.size(), 1);
    ASSERT_EQ(source.meets.front().events.size(), 32);
    ASSERT_TRUE(source.results.isEmpty());
    std::vector<QUuid> teams;
    for (const Team& t : source.teams)
        teams.push_back(t.id);
    const DatabaseIndex index(source);
    const std::optional<QByteArray> bytes = ZKMeet::write(source.meets.front(), teams, false, source, index, nullptr);
    ASSERT_TRUE(bytes.has_value());
    for (const ZephaneImportPart part : {ZephaneImportPart::results, ZephaneImportPart::rosterAndEntries}) {
        SCOPED_TRACE(part == ZephaneImportPart::results ? "results part" : "entries part");
        TeamDatabase same = source;
        const ImportReport report = importZephaneMeet(*ZKMeet::read(*bytes), QStringLiteral("meet.zkx"), part, same,
                                                      ImportOptions{});
        EXPECT_EQ(report.eventsAdded + report.athletesAdded + report.entriesAdded + report.entriesUpdated, 0)
            << report.summaryText().toStdString();
        EXPECT_EQ(same.meets, source.meets);
        EXPECT_TRUE(same.entries == source.entries);
    }
}

} // namespace
} // namespace zkx_round_trip_test
} // namespace qvl
