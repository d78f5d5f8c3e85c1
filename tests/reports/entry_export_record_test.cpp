// Gathering a meet's export records, their three orders, and the small
// shared texts: typed-name split, registration number and age class.

#include "reports/entries_export/entry_export_record.h"

#include "analysis/relay_seed.h"
#include "common/qstring_printer.h"
#include "reports/entries_export/japan_entry_sheet.h"
#include "reports/entries_export_fixture.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qvl;
using namespace qvl::test;

namespace entry_export_record_test {
namespace {

// Gathers export records from the shared fixture meet and checks which entries go out, in what
// order and with which seed, then tests the small text helpers and the relay seed rule on tables
// of cases. Records are flattened to one string each by summary or order, so a failing comparison
// shows a readable list. A test that adds athletes or entries does so before it builds its
// DatabaseIndex, since the gathering call takes both the database and the index. The test class
// runs its cases under a US English default locale and sets the C locale afterwards, because the
// default locale is shared by the whole process.
class EntryExportRecords : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// One line per record: event number, name or relay letter, team, legs, seed.
QStringList summary(const std::vector<EntryExportRecord>& records)
{
    QStringList lines;
    for (const auto& r : records) {
        QString who;
        if (r.event.isRelay) {
            who = r.entry.relayLetter + QStringLiteral(" legs:");
            // An empty leg prints as a dash, so gaps keep their place in the text. Last names are
            // cut to three characters: Lee, Ab and two empty legs give "LeeAb--".
            for (const auto& leg : r.legs)
                who += leg ? leg->lastName.left(3) : QStringLiteral("-");
        } else {
            // Going through firstAndLast lets one line of code serve both athletes from the
            // database and typed names, which have no athlete to read.
            const auto [first, last] = r.firstAndLast();
            who = last + QLatin1Char('/') + first;
        }
        // Each arg call fills the lowest-numbered markers still left, so the calls must stay in
        // this order. The course goes out as its enum number, which is why the expected lines end
        // in 2 for a long-course seed.
        lines << QStringLiteral("%1%2 %3 %4 %5 %6")
                     .arg(r.event.number)
                     .arg(r.event.letter, who, r.team ? r.team->code + r.team->shortName : QStringLiteral("-"))
                     .arg(r.seedTime)
                     .arg(int(r.seedCourse));
    }
    return lines;
}

TEST_F(EntryExportRecords, GathersTheMeetsEntriesEventByEvent)
{
    const auto f = EntriesExportFixture::make();
    const DatabaseIndex index(f.db);
    const auto all = EntryExportRecord::records(f.meet, std::nullopt, true, true, f.db, index);
    // Scratched, relay-only and result-event entries never go out; the event
    // order is the entry events' (1, 2, 3A, 4, 5, 6) whatever the stored order.
    // Within an event: by "last first", ignoring case (Ab Zed before Abc Al);
    // relays by letter. Hanako's time is her swim, the typed name's its own,
    // the medley relays take the stored relay time (meet course: 2 = LCM).
    const QStringList expected{
        QStringLiteral("1 =HYPERLINK(\"x\")/Bob SHKSharks 0 2"),
        QStringLiteral("1 Lee/Ann SHKSharks 65.32 2"),
        QStringLiteral("1 Smith/Mary Jo SHKSharks 59.1 2"),
        QStringLiteral("1 Suzuki/Hanako TSC 70.5 2"),
        QStringLiteral("2 Ab/Zed SHKSharks 0 2"),
        QStringLiteral("2 Abc/Al SHKSharks 0 2"),
        QStringLiteral("2 Yamada/Taro TSC 28.45 2"),
        QStringLiteral("3A Lee/Ann SHKSharks 0 2"),
        QStringLiteral("3A smith/mary jo SHKSharks 0 2"),
        QStringLiteral("3A Suzuki/Hanako TSC 3725.5 2"),
        QStringLiteral("4 A legs:AbLeeAbc=HY SHKSharks 130 2"),
        QStringLiteral("4 B legs:LeeAb-- SHKSharks 130 2"),
        QStringLiteral("5 A legs:LeeDiaEva=HY SHKSharks 250.5 2"),
        QStringLiteral("5 B legs:Suz--Lee TSC 0 2"),
        QStringLiteral("6 Lee/Ann SHKSharks 0 2"),
    };
    EXPECT_EQ(summary(all), expected);
    for (const auto& r : all) {
        // Each record carries an entry and an event side by side; this catches a sort or a lookup
        // that pairs an entry with the wrong event.
        EXPECT_EQ(r.entry.eventID, r.event.id);
        EXPECT_FALSE(r.entry.isRelayOnly);
    }

    // Without relays and diving; with one team (typed names count for the
    // entry's team).
    const auto individual = EntryExportRecord::records(f.meet, std::nullopt, false, false, f.db, index);
    // The first ten rows are events 1 to 3A. The four relay rows of events 4 and 5 and the row of
    // event 6 fall away when both switches are off.
    EXPECT_EQ(summary(individual), expected.mid(0, 10));
    // Relays are on and diving is off here, so the Japanese team keeps its three individual rows
    // and its one relay, 5 B, still in event order.
    const auto tokyo = EntryExportRecord::records(f.meet, f.tokyo.id, true, false, f.db, index);
    EXPECT_EQ(summary(tokyo), (QStringList{expected[3], expected[6], expected[9], expected[13]}));
}

TEST_F(EntryExportRecords, TeamFilterUsesTheAthletesFirstTeam)
{
    auto f = EntriesExportFixture::make();
    // Entries with a team of their own, with only an athlete's team, and with
    // neither.
    MeetEvent event = f.meet.entryEvents()[1]; // 2: boys 50 back
    // This athlete has no team, and neither has the entry made below, so there is nothing from
    // which a team could be found.
    Athlete loner;
    loner.lastName = QStringLiteral("Loner");
    f.db.athletes.append(loner);
    MeetEntry lonerEntry;
    lonerEntry.meetID = f.meet.id;
    lonerEntry.eventID = event.id;
    lonerEntry.athleteID = loner.id;
    f.db.entries.append(lonerEntry);
    MeetEntry noEvent = lonerEntry;
    // The copy would otherwise share its id with the entry it came from, and the database would
    // hold two entries that can't be told apart by id.
    noEvent.id = QUuid::createUuid();
    noEvent.eventID = std::nullopt;
    f.db.entries.append(noEvent);
    MeetEntry unknownEvent = lonerEntry;
    unknownEvent.id = QUuid::createUuid();
    // A fresh id matches no event of the meet, which is a different case from having no event at
    // all, tested just above.
    unknownEvent.eventID = QUuid::createUuid();
    f.db.entries.append(unknownEvent);
    // The index is built only now, after the athlete and the three entries were appended, so that
    // it covers them.
    const DatabaseIndex index(f.db);
    const auto all = EntryExportRecord::records(f.meet, std::nullopt, false, false, f.db, index);
    // Three entries name this athlete, but just the one with a known event may come out. With no
    // team filter, lacking a team doesn't keep it back.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.athlete && r.athlete->id == loner.id; }),
              1);
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.athlete && r.athlete->id == loner.id; });
    EXPECT_FALSE(it->team);
    for (const QUuid& team : {f.sharks.id, f.tokyo.id}) {
        for (const auto& r : EntryExportRecord::records(f.meet, team, true, true, f.db, index)) {
            // The assertion stops the test before the next line reads an absent team. It also
            // shows that the teamless athlete is left out as soon as a team is asked for.
            ASSERT_TRUE(r.team);
            EXPECT_EQ(r.team->id, team);
        }
    }
}

TEST_F(EntryExportRecords, TypedNameTakesItsOwnTimeOrTheMeetsCourse)
{
    auto f = EntriesExportFixture::make();
    const DatabaseIndex index(f.db);
    const auto records = EntryExportRecord::records(f.meet, std::nullopt, false, false, f.db, index);
    // "mary jo smith" in 3A has no time: 0 in the meet's course.
    const auto typed = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.entry.manualAthleteName == QStringLiteral("mary jo smith");
    });
    // The search may find nothing, and the lines below read through the iterator, so the test has
    // to stop here in that case.
    ASSERT_NE(typed, records.end());
    EXPECT_EQ(typed->seedTime, 0);
    EXPECT_EQ(typed->seedCourse, Course::lcm);
}

EntryExportRecord named(const char* last, const char* first, int tag)
{
    EntryExportRecord r;
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    // The age serves as a tag: order prints it after the name, so two people both called John
    // Smith can be told apart in the result.
    a.age = tag;
    r.athlete = a;
    return r;
}

QStringList order(const std::vector<EntryExportRecord>& records)
{
    // Relays print their letter, others their name and tag. A record that isn't a relay must have
    // an athlete, because its name is read without a check.
    QStringList out;
    for (const auto& r : records)
        out << (r.event.isRelay ? r.entry.relayLetter
                                : r.athlete->lastName + QLatin1Char(' ') + r.athlete->firstName + QString::number(r.athlete->age));
    return out;
}

TEST_F(EntryExportRecords, TheThreeOrders)
{
    // The two entries for John Smith have equal names and must keep their given order, 1 before 5.
    // The lower-case "smith" shows that case is ignored: Anna still comes before John.
    const std::vector<EntryExportRecord> people{named("Smith", "John", 1), named("smith", "Anna", 2),
                                                named("Abc", "Al", 3), named("Ab", "Zed", 4),
                                                named("Smith", "John", 5)};
    EXPECT_EQ(order(EntryExportRecord::sortedWithinEvent(people)),
              (QStringList{"Ab Zed4", "Abc Al3", "smith Anna2", "Smith John1", "Smith John5"}));
    // Here Abc Al comes before Ab Zed, the reverse of the order within an event. That agrees with
    // comparing the names without the space, where "abcal" comes before "abzed"; with the space,
    // "ab zed" comes first.
    EXPECT_EQ(order(EntryExportRecord::sortedByName(people)),
              (QStringList{"Abc Al3", "Ab Zed4", "smith Anna2", "Smith John1", "Smith John5"}));

    // Unlike names, relay letters are compared with their case, so "B" sorts before "a".
    std::vector<EntryExportRecord> relays;
    for (const char* letter : {"a", "B", "A", "\xF0\x9F\x98\x80", "\xEF\xBD\x81"}) {
        EntryExportRecord r;
        r.event.isRelay = true;
        r.entry.relayLetter = QString::fromUtf8(letter);
        relays.push_back(r);
    }
    // Code points: capitals first; U+FF41 before U+1F600 although its UTF-16
    // unit is larger than the surrogate's.
    EXPECT_EQ(order(EntryExportRecord::sortedWithinEvent(relays)),
              (QStringList{"A", "B", "a", QString::fromUtf8("\xEF\xBD\x81"), QString::fromUtf8("\xF0\x9F\x98\x80")}));

    std::vector<EntryExportRecord> events;
    for (const auto& [number, letter] : std::vector<std::pair<int, const char*>>{{3, "B"}, {1, ""}, {3, "A"}, {2, ""}, {3, ""}}) {
        EntryExportRecord r;
        r.event.number = number;
        r.event.letter = QString::fromLatin1(letter);
        // The relay letter is borrowed to hold the event's number and letter, and the record is
        // marked as a relay just so that order prints this label instead of looking for an
        // athlete.
        r.entry.relayLetter = QString::number(number) + r.event.letter;
        r.event.isRelay = true;
        events.push_back(r);
    }
    // The number decides first and the letter second, with no letter ahead of any letter: 3, then
    // 3A, then 3B.
    EXPECT_EQ(order(EntryExportRecord::sortedByEvent(events)), (QStringList{"1", "2", "3", "3A", "3B"}));
}

TEST(EntryExportTexts, SplitManualName)
{
    // The last word becomes the last name and the words before it the first name, joined by single
    // spaces whatever was typed between them. A lone word counts as a first name, so "Cher" leaves
    // the last name empty.
    const struct {
        const char* typed;
        const char* first;
        const char* last;
    } cases[] = {
        {"   \t ", "", ""},
        {"Cher", "Cher", ""},
        {"  Mary   Jo  Smith  ", "Mary Jo", "Smith"},
        {"Taro Yamada", "Taro", "Yamada"},
        {"\tAnn Lee\t", "Ann", "Lee"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto [first, last] = splitManualName(QString::fromUtf8(c.typed));
        EXPECT_EQ(first, QString::fromUtf8(c.first)) << c.typed;
        EXPECT_EQ(last, QString::fromUtf8(c.last)) << c.typed;
    }
}

TEST(EntryExportTexts, ExportRegistrationID)
{
    // A federation number that isn't blank wins and is trimmed. Otherwise the registration number
    // goes out exactly as stored, so the trailing spaces of "USS123  " must survive.
    const struct {
        std::optional<const char*> federation;
        const char* registration;
        const char* expected;
    } cases[] = {
        {std::nullopt, "USS123  ", "USS123  "},
        {"   ", "USS123  ", "USS123  "},
        {" 7654321\t", "USS123", "7654321"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        Athlete a;
        if (c.federation)
            a.federationID = QString::fromUtf8(*c.federation);
        a.registrationID = QString::fromUtf8(c.registration);
        EXPECT_EQ(exportRegistrationID(a), QString::fromUtf8(c.expected)) << c.registration;
    }
}

TEST(EntryExportTexts, ClassLabel)
{
    // A low age of 0 or less means no lower bound, and a high age of 99 or more no upper one; with
    // neither bound the label is empty. So 18 to 120 reads as 18 and over, 0 to 98 as 98 and
    // under, and equal ages as that one age.
    const struct {
        qint64 low, high;
        const char* label;
    } cases[] = {
        {0, 99, ""}, {0, 10, "10歳以下"}, {13, 14, "13〜14歳"}, {15, 15, "15歳"},
        {18, 120, "18歳以上"}, {0, 98, "98歳以下"}, {-3, 109, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JapanEntrySheet::classLabel(c.low, c.high), QString::fromUtf8(c.label)) << c.low << "/" << c.high;
}

TEST(EntryExportTexts, FlagLettersAreTheBuiltOnes)
{
    MeetEntry e;
    EXPECT_EQ(e.flagLetters(), QString());
    // Exhibition and alternate are set before bonus, yet the B lands between X and A: the letters
    // follow a fixed order, not the order of setting.
    e.isExhibition = true;
    e.isAlternate = true;
    EXPECT_EQ(e.flagLetters(), QStringLiteral("XA"));
    e.isBonus = true;
    EXPECT_EQ(e.flagLetters(), QStringLiteral("XBA"));
}

// The relay seed rule, case by case, on a small database of its own.
TEST(RelaySeedTimeRule, EdgeCases)
{
    // The cases need the two teams to differ by id, which a newly made Team brings with it; no id
    // is set here.
    Team sharks, rays;
    Meet meet;
    meet.courseMode.raw = QStringLiteral("S");
    MeetEvent free200;
    free200.isRelay = true;
    free200.distance = 200;
    free200.gender = Gender::female;
    // Makes a swim that fits the event and the meet's course in full, so that each case can break
    // one condition at a time.
    const auto swim = [&](std::optional<QUuid> team, double time, Course course = Course::scm) {
        SwimResult r;
        r.teamID = team;
        r.isRelay = true;
        r.gender = Gender::female;
        r.stroke = Stroke::free;
        r.distance = 200;
        r.course = course;
        r.time = time;
        return r;
    };
    const auto stored = [&](const char* letter, double time, Course course = Course::scm) {
        RelayBestTime b;
        b.teamID = sharks.id;
        b.distance = 200;
        b.gender = Gender::female;
        b.letter = QString::fromLatin1(letter);
        b.time = time;
        b.course = course;
        return b;
    };
    // Both swims of 80 would be the fastest on offer. If a disqualified or an individual swim were
    // let in, the case that lists them would give 80 instead of 0.
    SwimResult dq = swim(sharks.id, 80);
    dq.status = ResultStatus::dq;
    SwimResult individual = swim(sharks.id, 80);
    individual.isRelay = false;

    struct Case {
        const char* what;
        std::optional<double> custom;
        bool teamless;
        const char* letter;
        QList<SwimResult> results;
        QList<RelayBestTime> best;
        const char* courseMode;
        double seed;
    };
    // The cases follow the rule from its strongest source to its weakest: a custom time above 0,
    // then the fastest matching relay swim, then a stored best time, and at last 0. A weaker
    // source is used only if the stronger ones give nothing, so a swim of 95 hides a stored 60.
    const Case cases[] = {
        {"custom above 0 wins over a faster swim", 120.0, false, "A", {swim(sharks.id, 90)}, {}, "S", 120.0},
        {"custom 0 is ignored", 0.0, false, "A", {swim(sharks.id, 90)}, {}, "S", 90.0},
        {"negative custom is ignored", -5.0, false, "A", {swim(sharks.id, 90)}, {}, "S", 90.0},
        {"no team: any team's fastest", std::nullopt, true, "A", {swim(rays.id, 85), swim(sharks.id, 90)}, {}, "S", 85.0},
        {"team: only its own swims", std::nullopt, false, "A", {swim(rays.id, 85), swim(sharks.id, 90)}, {}, "S", 90.0},
        {"teamless swim never matches a team", std::nullopt, false, "A", {swim(std::nullopt, 80)}, {}, "S", 0},
        {"other course, dq, no time, individual ignored", std::nullopt, false, "A",
         {swim(sharks.id, 70, Course::lcm), dq, swim(sharks.id, 0), individual}, {}, "S", 0},
        {"swims hide stored times", std::nullopt, false, "A", {swim(sharks.id, 95)}, {stored("A", 60)}, "S", 95.0},
        {"stored: same letter first, even slower", std::nullopt, false, "B", {}, {stored("B", 105), stored("A", 100)},
         "S", 105.0},
        {"stored: other letter takes the fastest", std::nullopt, false, "C", {}, {stored("B", 105), stored("A", 100)},
         "S", 100.0},
        {"stored: letters differ in case", std::nullopt, false, "a", {}, {stored("B", 105), stored("A", 100)}, "S",
         100.0},
        {"stored: other course ignored", std::nullopt, false, "A", {}, {stored("A", 100, Course::scy)}, "S", 0},
        {"nothing anywhere", std::nullopt, false, "A", {}, {}, "S", 0},
        {"empty course mode seeks yards", std::nullopt, false, "A", {swim(sharks.id, 77, Course::scy)}, {}, "", 77.0},
        {"unreadable course mode seeks yards", std::nullopt, false, "A", {swim(sharks.id, 77, Course::scy)}, {}, "?",
         77.0},
    };
    for (const auto& c : cases) {
        // A new database for each case keeps the swims and stored times of one case from supplying
        // the seed of the next.
        TeamDatabase db;
        db.teams = {sharks, rays};
        for (const auto& r : c.results)
            db.results.append(r);
        db.relayBestTimes = c.best;
        Meet m = meet;
        m.courseMode.raw = QString::fromLatin1(c.courseMode);
        MeetEntry entry;
        entry.isRelay = true;
        entry.relayLetter = QString::fromLatin1(c.letter);
        if (!c.teamless)
            entry.teamID = sharks.id;
        entry.customTime = c.custom;
        const DatabaseIndex index(db);
        // Exact comparison of doubles works here because each expected seed is 0 or one of the
        // times put in, not the result of a calculation.
        EXPECT_EQ(relaySeedTime(entry, free200, m, db, index), c.seed) << c.what;
    }
}

} // namespace
} // namespace entry_export_record_test
