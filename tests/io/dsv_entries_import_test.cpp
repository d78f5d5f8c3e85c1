/*
 * Checks the import of a club's DSV entries list into a meet, from single helpers up to whole list
 * files. Tables of cases cover finding the event of a start, finding the athlete of a row, and the
 * texts shown for a list and an outcome. The apply tests then run a list against a database and
 * compare the returned Outcome with the entries and athletes written. Many of them apply the same
 * list twice to one database, because the second run has to recognise what the first one wrote,
 * including swimmers the list describes poorly.
 */
#include "io/dsv_entries_import.h"

#include "common/test_support.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_reader.h"
#include "io_fixture.h"
#include "model/dates.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using namespace DSVEntriesImport;

// Takes the distance of the whole race, so a 4x100 relay is 400 here. The default ages of 0 to 109
// make an event without a narrower band.
MeetEvent meetEvent(qint64 number, Stroke stroke, qint64 distance, Gender gender, bool relay = false,
                    qint64 low = 0, qint64 high = 109)
{
    MeetEvent e = test::event(EventKind::entry, number, stroke, distance, gender);
    e.isRelay = relay;
    e.lowAge = low;
    e.highAge = high;
    return e;
}

// Uses the list's own terms: stroke and gender are letter codes, and the distance is that of one
// swimmer. A 4x100 relay is distance 100 with 4 swimmers, where meetEvent takes 400.
dsv::Event listEvent(qint64 number, const char* stroke, qint64 distance, const char* gender, qint64 swimmers = 1)
{
    dsv::Event e;
    e.number = number;
    e.stroke = QString::fromLatin1(stroke);
    e.distance = distance;
    e.gender = QString::fromLatin1(gender);
    e.swimmers = swimmers;
    return e;
}

TEST(DsvEntriesImportMatching, EventOfAStart)
{
    const MeetEvent relay400 = meetEvent(1, Stroke::free, 400, Gender::female, true);
    const MeetEvent free200 = meetEvent(2, Stroke::free, 200, Gender::female);
    const MeetEvent girls = meetEvent(3, Stroke::back, 50, Gender::female);
    // Two events share number 3, so the number alone can't decide and the gender has to.
    const MeetEvent boys = meetEvent(3, Stroke::back, 50, Gender::male);
    // Three events share number 4 and differ only in their ages, which leaves the swimmer's age to
    // choose between them.
    const MeetEvent age910 = meetEvent(4, Stroke::fly, 50, Gender::female, false, 9, 10);
    const MeetEvent age1112 = meetEvent(4, Stroke::fly, 50, Gender::female, false, 11, 12);
    const MeetEvent age1314 = meetEvent(4, Stroke::fly, 50, Gender::female, false, 13, 14);
    const MeetEvent mixed = meetEvent(5, Stroke::breast, 50, Gender::mixed);
    const MeetEvent boys5 = meetEvent(5, Stroke::breast, 50, Gender::male);
    const std::vector<MeetEvent> events{relay400, free200, girls, boys, age910, age1112, age1314, mixed, boys5};
    // Each row gives the list's event, if it has one, and what is known of the swimmer. For "W
    // gives the girls' event" the swimmer is male, yet the list's gender wins. For X with no mixed
    // event under number 3 his own gender picks the boys' event. Age 8 lies in none of the bands
    // 9-10, 11-12 and 13-14, so the first event with the number is taken.
    const struct {
        const char* what;
        std::optional<dsv::Event> list;
        qint64 number;
        bool relay;
        Gender own;
        qint64 age;
        std::optional<QUuid> expected;
    } cases[] = {
        {"4x100 is the 400 relay", listEvent(1, "F", 100, "W", 4), 1, true, Gender::female, 12, relay400.id},
        {"medley is not free", listEvent(2, "L", 200, "W"), 2, false, Gender::female, 12, std::nullopt},
        {"other distance", listEvent(2, "F", 100, "W"), 2, false, Gender::female, 12, std::nullopt},
        {"no list event keeps all", std::nullopt, 2, false, Gender::female, 12, free200.id},
        {"W gives the girls' event", listEvent(3, "R", 50, "W"), 3, false, Gender::male, 12, girls.id},
        {"X without mixed: own gender", listEvent(3, "R", 50, "X"), 3, false, Gender::male, 12, boys.id},
        {"X with mixed", listEvent(5, "B", 50, "X"), 5, false, Gender::male, 12, mixed.id},
        {"M without boys' event falls to mixed", listEvent(5, "B", 50, "M"), 5, false, Gender::female, 12, boys5.id},
        {"age 12 gets 11-12", listEvent(4, "S", 50, "W"), 4, false, Gender::female, 12, age1112.id},
        {"age 8 gets the first", listEvent(4, "S", 50, "W"), 4, false, Gender::female, 8, age910.id},
        {"relay flag must agree", listEvent(2, "F", 200, "W"), 2, true, Gender::female, 12, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MeetEvent> found = matchEvent(c.list, c.number, c.relay, c.own, c.age, events);
        // Compares IDs and not whole events, with std::nullopt on both sides standing for no
        // match.
        EXPECT_EQ(found ? std::optional<QUuid>(found->id) : std::nullopt, c.expected);
    }
}

TEST(DsvEntriesImportMatching, FindAthleteFoldsNamesAndUsesTheDSVID)
{
    Athlete muller = test::athlete(QStringLiteral("Müller"), QStringLiteral("Anna"), Gender::female);
    Athlete pref = test::athlete(QStringLiteral("Schulz"), QStringLiteral("Johanna"), Gender::female);
    pref.preferredName = QStringLiteral("Hanni");
    Athlete born2011 = test::athlete(QStringLiteral("Weber"), QStringLiteral("Lea"), Gender::female);
    // The only athlete here with a birth date, and so the only one a birth year in the list can
    // rule out: 2011 finds her, 2012 does not.
    born2011.birthDate = test::localDay(2011, 5, 1);
    Athlete byID = test::athlete(QStringLiteral("Krause"), QStringLiteral("Tim"), Gender::male);
    // The registration ID is text in the database and a number in the list; the two have to be
    // compared across that difference.
    byID.registrationID = QStringLiteral("123456");
    const std::vector<Athlete> all{muller, pref, born2011, byID};
    // The expected value is an index into all. A year or DSV ID of 0 means the list gives none,
    // and a gender of std::nullopt doesn't restrict the search. "Krause, Tom" is found although
    // the athlete is Tim, because the number outweighs the name; "Müller, Anna" as a male is not,
    // because the gender disagrees.
    const struct {
        const char* name;
        qint64 year;
        qint64 dsvID;
        std::optional<Gender> gender;
        std::optional<qsizetype> expected;
    } cases[] = {
        {"Muller, Anna", 0, 0, Gender::female, 0},
        {"MÜLLER, anna", 2010, 0, std::nullopt, 0}, // no birth date: the year does not matter
        {"Schulz, Hanni", 0, 0, Gender::female, 1},
        {"Weber, Lea", 2011, 0, Gender::female, 2},
        {"Weber, Lea", 2012, 0, Gender::female, std::nullopt},
        {"Krause, Tim", 0, 123456, Gender::male, 3},
        {"Krause, Tom", 0, 123456, Gender::male, 3},
        {"Müller, Anna", 0, 0, Gender::male, std::nullopt},
        {"", 0, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read as UTF-8 because of the umlauts, which Latin-1 would turn into two wrong letters
        // each.
        EXPECT_EQ(findAthlete(QString::fromUtf8(c.name), c.year, c.dsvID, c.gender, all), c.expected);
    }
    EXPECT_EQ(findAthlete(QStringLiteral("Muller, Anna"), 0, 0, std::nullopt, {}), std::nullopt);
}

TEST(DsvEntriesImportMatching, LabelsAndCodes)
{
    dsv::Document d;
    EXPECT_EQ(clubLabel(d), QString());
    d.clubs = {dsv::Club{QStringLiteral("SV Musterstadt"), 0, 0, QStringLiteral("GER"), QString()}};
    EXPECT_EQ(clubLabel(d), u"SV Musterstadt");
    // A club number of 0 counts as none and is left out of the label; any other is put in brackets
    // after the name.
    d.clubs[0].number = 1234;
    EXPECT_EQ(clubLabel(d), u"SV Musterstadt (1234)");
    d.persons.resize(1);
    d.relayStarts.resize(1);
    // Zero takes the plural and one the singular, in each part separately.
    EXPECT_EQ(contentsText(d), u"1 swimmer \u00b7 0 individual entries \u00b7 1 relay entry");

    TeamDatabase db;
    // The first team fits neither by code nor by name yet, so the match below can only come from
    // the club number being the second team's code.
    db.teams = {test::team(QStringLiteral("SVM"), QStringLiteral("Other name")),
                test::team(QStringLiteral("1234"), QStringLiteral("By number"))};
    EXPECT_EQ(matchingTeam(d, db)->code, u"1234");
    d.clubs[0].number = 0;
    // With the number back at 0, only the name is left to match, and it has to do so in spite of
    // the lower case.
    db.teams[0].name = QStringLiteral("sv musterstadt");
    EXPECT_EQ(matchingTeam(d, db)->code, u"SVM");
    d.clubs.clear();
    EXPECT_FALSE(matchingTeam(d, db));
}

TEST(DsvEntriesImportMatching, SummaryText)
{
    Outcome o;
    o.teamCode = QStringLiteral("SVM");
    o.individual = 3;
    o.relays = 1;
    // The swimmers in the text are matched plus added ones: 2 + 0 gives 2 here, and 2 + 1 gives "3
    // swimmers (1 new)" below.
    o.swimmersMatched = 2;
    EXPECT_EQ(summaryText(o), u"Entries for SVM: 3 individual \u00b7 1 relay \u00b7 2 swimmers");
    o.swimmersAdded = 1;
    EXPECT_EQ(summaryText(o), u"Entries for SVM: 3 individual \u00b7 1 relay \u00b7 3 swimmers (1 new)");
    o.relayOnly = 2;
    o.updated = 4;
    o.unchanged = 5;
    EXPECT_EQ(summaryText(o), u"Entries for SVM: 3 individual \u00b7 1 relay \u00b7 2 relay only \u00b7 4 updated "
                              u"\u00b7 5 already there \u00b7 3 swimmers (1 new)");
    // Individual entries, relays and swimmers are named even at zero, while the relay-only,
    // updated and unchanged parts appear only when there is something to count.
    EXPECT_EQ(summaryText(Outcome{}), u"Entries for : 0 individual \u00b7 0 relays \u00b7 0 swimmers");
}

// A club list of one meet: starts in events 1 and 2 (the meet lacks event
// 9), a relay of team 2 with legs at positions 1, 2 and 6 (the third a
// swimmer of gender D in no men's or women's event), and a swimmer
// registered for relays only.
class DsvEntriesApply : public ::testing::Test {
protected:
    TeamDatabase db;
    Team team = test::team(QStringLiteral("SVM"), QStringLiteral("SV Musterstadt"));
    Meet meet;
    dsv::Document list;

    // The database holds copies of the team and the meet, so both are completed before they are
    // put in. The members stay usable for their IDs, which the copies share.
    void SetUp() override
    {
        meet.name = QStringLiteral("Frühjahr");
        meet.startDate = test::localDay(2026, 5, 30);
        meet.events = {meetEvent(1, Stroke::free, 100, Gender::female), meetEvent(2, Stroke::back, 50, Gender::male),
                       meetEvent(3, Stroke::im, 400, Gender::mixed, true)};
        db.teams = {team};
        db.meets = {meet};
        // Already in the database, and spelled with an umlaut the list lacks, so that one of the
        // four rows is matched and three are added.
        Athlete anna = test::athlete(QStringLiteral("Müller"), QStringLiteral("Anna"), Gender::female);
        anna.teamID = team.id;
        db.athletes = {anna};

        list.listType = dsv::ListType::clubEntries;
        // The pool length decides the course of the imported times; the first test expects
        // Course::lcm from it.
        list.poolLength = QStringLiteral("50");
        list.clubs = {dsv::Club{team.name, 0, 0, QStringLiteral("GER"), QString()}};
        list.events = {listEvent(1, "F", 100, "W"), listEvent(2, "R", 50, "M"), listEvent(3, "L", 100, "X", 4),
                       listEvent(9, "B", 50, "W")};
        // Ida, the fourth person, has neither a start nor a relay leg, which makes her the
        // relay-only swimmer. Kim's year of 0 means that the list gives none.
        list.persons = {person(1, "Muller, Anna", "W", 2012), person(2, "Neu, Ben", "M", 2011),
                        person(3, "Divers, Kim", "D", 0), person(4, "Staffel, Ida", "W", 2013)};
        // Each start is person, event, time. 65.125 can be held exactly in binary, so it is a true
        // tie between 65.12 and 65.13 and tests that halves round up; 65.124 has to round down.
        // The third start is in event 9, which the meet doesn't have.
        list.starts = {{1, 1, 65.125}, {2, 2, 65.124}, {1, 9, 30.0}};
        dsv::RelayTeam relay;
        // Team number 2 becomes relay letter B.
        relay.teamNumber = 2;
        relay.id = 10;
        list.relayTeams = {relay};
        list.relayStarts = {{10, 3, 300.0}};
        // Person 3 swims at position 6, so the entry must keep positions 3 to 5 as empty legs.
        list.relayMembers = {member(10, 3, 1, 1), member(10, 3, 2, 2), member(10, 3, 3, 6)};
    }

    static dsv::Person person(qint64 id, const char* name, const char* gender, qint64 year)
    {
        dsv::Person p;
        p.id = id;
        p.name = QString::fromUtf8(name);
        p.gender = QString::fromLatin1(gender);
        p.birthYear = year;
        return p;
    }
    // Four numbers of one type, which the compiler can't tell apart when swapped: relay ID, event
    // number, person ID, position from 1.
    static dsv::RelayMember member(qint64 relay, qint64 event, qint64 person, qint64 position)
    {
        dsv::RelayMember m;
        m.relay = relay;
        m.event = event;
        m.person = person;
        m.position = position;
        return m;
    }
    // Returns the first athlete of that last name, or null. The pointer leads into db.athletes, so
    // it must not be used after something that can add athletes, such as another apply.
    const Athlete* athleteNamed(const QString& last) const
    {
        for (const Athlete& a : db.athletes) {
            if (a.lastName == last)
                return &a;
        }
        return nullptr;
    }
    // Leaves out the entry of a swimmer registered for relays only, which Outcome also counts
    // apart from relays and individual entries. The order is that of db.entries.
    std::vector<MeetEntry> entriesOf(bool relay) const
    {
        std::vector<MeetEntry> found;
        for (const MeetEntry& e : db.entries) {
            if (e.isRelay == relay && !e.isRelayOnly)
                found.push_back(e);
        }
        return found;
    }
};

TEST_F(DsvEntriesApply, SwimmersEntriesRelaysAndNotes)
{
    // The fourth argument is the update switch: when it is off, entries that are already there are
    // left alone and counted as unchanged.
    const Outcome out = apply(list, meet.id, team.id, false, db);
    EXPECT_EQ(out.teamCode, u"SVM");
    EXPECT_EQ(out.swimmersMatched, 1); // Muller is Müller
    EXPECT_EQ(out.swimmersAdded, 3);
    // Three starts in the list, of which the one in event 9 becomes the note checked below.
    EXPECT_EQ(out.individual, 2);
    EXPECT_EQ(out.relays, 1);
    EXPECT_EQ(out.relayOnly, 1);
    ASSERT_EQ(out.notes.size(), 1);
    EXPECT_TRUE(out.notes[0].startsWith(QLatin1String("Event 9 (")));
    EXPECT_TRUE(out.notes[0].endsWith(QLatin1String(" isn't in the meet: Muller, Anna's entry not imported")));

    const std::vector<MeetEntry> individual = entriesOf(false);
    ASSERT_EQ(individual.size(), 2u);
    EXPECT_DOUBLE_EQ(*individual[0].customTime, 65.13);
    EXPECT_EQ(individual[0].customCourse, Course::lcm);
    EXPECT_DOUBLE_EQ(*individual[1].customTime, 65.12);

    const std::vector<MeetEntry> relays = entriesOf(true);
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(relays[0].relayLetter, u"B");
    const Athlete* ben = athleteNamed(QStringLiteral("Neu"));
    const Athlete* kim = athleteNamed(QStringLiteral("Divers"));
    // Both pointers are used in the next lines, so a missing swimmer has to end the test here.
    ASSERT_TRUE(ben && kim);
    const RelayLegs expected{db.athletes[0].id, ben->id, std::nullopt, std::nullopt, std::nullopt, kim->id};
    EXPECT_EQ(relays[0].relayLegs, expected);

    // A new athlete of no birth year has no birth date and age 0; a D
    // swimmer in no women's event is male and marked.
    EXPECT_FALSE(kim->birthDate.has_value());
    EXPECT_EQ(kim->age, 0);
    EXPECT_EQ(kim->gender, Gender::male);
    EXPECT_EQ(kim->dsvGenderD, true);
    // The list gives only a year, and the birth date is set to the first of January of it.
    EXPECT_EQ(sharedGregorianCalendar().day(*ben->birthDate), QDate(2011, 1, 1));

    // Again with update off: everything is already there.
    const Outcome again = apply(list, meet.id, team.id, false, db);
    EXPECT_EQ(again.individual + again.relays + again.relayOnly + again.swimmersAdded, 0);
    // Two individual entries, one relay and one relay-only entry. All four people of the list are
    // now matched, the three new ones included.
    EXPECT_EQ(again.unchanged, 4);
    EXPECT_EQ(again.swimmersMatched, 4);
}

// Three rows of one name, one without a birth year, in every order: each row
// is a swimmer of its own, and a second import of the list finds each one
// again instead of adding a swimmer.
TEST_F(DsvEntriesApply, NamesakesOfOneListImportTwiceWithoutAddingASwimmer)
{
    // The row without a year fits a namesake of any year, so its place in the list could decide
    // which swimmer it takes. That is why it is tried last, first and in the middle.
    const std::vector<std::vector<qint64>> orders{{2011, 2013, 0}, {0, 2011, 2013}, {2011, 0, 2013}};
    for (const std::vector<qint64>& years : orders) {
        SCOPED_TRACE(testing::PrintToString(years));
        TeamDatabase fresh;
        fresh.teams = {team};
        fresh.meets = {meet};
        dsv::Document namesakes = list;
        namesakes.persons = {person(1, "Neu, Ben", "M", years[0]), person(2, "Neu, Ben", "M", years[1]),
                             person(3, "Neu, Ben", "M", years[2])};
        // Each row has a start in the same event at its own time. Three individual entries
        // therefore show that no two rows were taken for one swimmer.
        namesakes.starts = {{1, 2, 40.0}, {2, 2, 41.0}, {3, 2, 42.0}};
        // The relay parts of the shared list refer to the people just replaced, so they are
        // removed with them.
        namesakes.relayTeams.clear();
        namesakes.relayStarts.clear();
        namesakes.relayMembers.clear();

        const Outcome first = apply(namesakes, meet.id, team.id, false, fresh);
        EXPECT_EQ(first.swimmersAdded, 3);
        EXPECT_EQ(first.individual, 3);
        const Outcome again = apply(namesakes, meet.id, team.id, false, fresh);
        EXPECT_EQ(again.swimmersAdded, 0);
        EXPECT_EQ(again.swimmersMatched, 3);
        EXPECT_EQ(again.individual, 0);
        EXPECT_EQ(fresh.athletes.size(), 3);
        EXPECT_EQ(fresh.entries.size(), 3);
    }
}

// Two rows the matcher cannot tell apart once imported (one name, one birth
// year or none, gender fields that both leave the gender to the events): the
// first import adds two swimmers, the second finds each again.
TEST_F(DsvEntriesApply, TwinRowsImportTwiceWithoutAddingASwimmer)
{
    // With a year and without one, the rows have to stay two people. Event 2 is the men's, so both
    // rows get the same gender from their starts, and nothing but their number in the list keeps
    // them apart.
    for (const qint64 year : {qint64(2011), qint64(0)}) {
        SCOPED_TRACE(year);
        TeamDatabase fresh;
        fresh.teams = {team};
        fresh.meets = {meet};
        dsv::Document twins = list;
        twins.persons = {person(1, "Neu, Ben", "", year), person(2, "Neu, Ben", "D", year)};
        twins.starts = {{1, 2, 40.0}, {2, 2, 41.0}};
        twins.relayTeams.clear();
        twins.relayStarts.clear();
        twins.relayMembers.clear();

        const Outcome first = apply(twins, meet.id, team.id, false, fresh);
        EXPECT_EQ(first.swimmersAdded, 2);
        EXPECT_EQ(first.individual, 2);
        const Outcome again = apply(twins, meet.id, team.id, false, fresh);
        EXPECT_EQ(again.swimmersAdded, 0);
        EXPECT_EQ(again.swimmersMatched, 2);
        EXPECT_EQ(again.individual, 0);
        EXPECT_EQ(again.unchanged, 2);
        EXPECT_EQ(fresh.athletes.size(), 2);
        EXPECT_EQ(fresh.entries.size(), 2);
    }
}

// Rows of one swimmer that disagree in a field the matcher reads: each list
// adds its swimmers on the first import and nothing on the second.
TEST_F(DsvEntriesApply, RowsThatDisagreeImportTwiceWithoutAddingASwimmer)
{
    // Extends person() by the registration number, under one fixed name, so that the rows of a
    // case differ only in gender, year and number.
    const auto row = [](qint64 id, const char* gender, qint64 year, qint64 dsvID) {
        dsv::Person p = person(id, "Neu, Ben", gender, year);
        p.dsvID = dsvID;
        return p;
    };
    struct Case {
        const char* name;
        std::vector<dsv::Person> persons;
        qint64 added;
    };
    // The last value is how many swimmers the first import has to add, which can be fewer than
    // there are rows. In the first case both rows carry 555, so the number makes them one swimmer
    // although the gender fields differ, and 1 is expected.
    const Case cases[] = {
        // One registration number, the second row's gender field says W.
        {"registration shared, gender differs", {row(1, "", 2011, 555), row(2, "W", 2011, 555)}, 1},
        // The second row's number names the first row's swimmer before its
        // name names the third row's.
        {"registration before name", {row(1, "M", 2011, 555), row(2, "W", 2011, 555), row(3, "W", 2011, 0)}, 2},
        // The third row repeats the second, which took a twin.
        {"repeated row", {row(1, "", 0, 0), row(2, "1", 0, 0), row(3, "1", 0, 0)}, 2},
        // Two men of the name and a woman: the men stay with the men.
        {"namesake of the other gender", {row(1, "", 0, 0), row(2, "1", 0, 0), row(3, "W", 0, 0)}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase fresh;
        fresh.teams = {team};
        fresh.meets = {meet};
        dsv::Document rows = list;
        rows.persons = c.persons;
        rows.starts.clear();
        // The row's ID goes into the time, giving 41, 42 and 43 seconds, so the starts of
        // different rows can be told apart.
        for (const dsv::Person& p : c.persons)
            rows.starts.push_back({p.id, 2, 40.0 + double(p.id)});
        rows.relayTeams.clear();
        rows.relayStarts.clear();
        rows.relayMembers.clear();

        const Outcome first = apply(rows, meet.id, team.id, false, fresh);
        EXPECT_EQ(first.swimmersAdded, c.added);
        // The sizes after the first import are the measure for the second. The entries are not
        // given in the table, since rows of one swimmer can lead to the same entry.
        const qsizetype athletes = fresh.athletes.size();
        const qsizetype entries = fresh.entries.size();
        const Outcome again = apply(rows, meet.id, team.id, false, fresh);
        EXPECT_EQ(again.swimmersAdded, 0);
        EXPECT_EQ(again.individual + again.relays + again.relayOnly, 0);
        EXPECT_EQ(fresh.athletes.size(), athletes);
        EXPECT_EQ(fresh.entries.size(), entries);
    }
}

TEST_F(DsvEntriesApply, RelayLettersFromTeamNumbers)
{
    // The letters go round after Z: 26 is Z and 27 is A again. A number of 0 gives A as well, the
    // same as 1.
    for (const auto& [number, letter] : std::vector<std::pair<qint64, const char*>>{{2, "B"}, {26, "Z"}, {27, "A"}, {0, "A"}}) {
        SCOPED_TRACE(number);
        TeamDatabase fresh = db;
        dsv::Document l = list;
        // The fixture's list has one relay, so this sets the number of the relay that is looked up
        // below.
        l.relayTeams[0].teamNumber = number;
        apply(l, meet.id, team.id, false, fresh);
        const auto relay = std::find_if(fresh.entries.begin(), fresh.entries.end(), [](const MeetEntry& e) { return e.isRelay; });
        ASSERT_NE(relay, fresh.entries.end());
        EXPECT_EQ(relay->relayLetter, QLatin1String(letter));
    }
}

// A club that numbers several relays of one event alike (a masters club's
// relay 1 in each class of summed ages) gets one entry per relay, each with
// its own swimmers, under letters no other team number of the event names;
// the list imported again, with or without updating, adds and changes nothing.
TEST_F(DsvEntriesApply, RelaysOfOneNumberInOneEventEachKeepTheirSwimmers)
{
    // Numbers named in the list keep their letter, and a further relay of the same number takes a
    // free one. For {1, 1, 2} the first relay is A, the last is B by its number, and the second
    // has to go on to C, which reads "ACB" in list order. For {26, 26} the first is Z, and the
    // search goes on from there to A.
    const struct {
        const char* name;
        std::vector<qint64> teamNumbers; // relays 10, 11, ... in event 3, in list order
        const char* letters;             // the letters they are entered under
    } cases[] = {
        {"two relays numbered 1", {1, 1}, "AB"},
        {"a relay numbered 2 keeps B from a further relay 1", {1, 1, 2}, "ACB"},
        {"the further relay listed first", {2, 1, 1}, "BAC"},
        {"relays numbered 26 go round to A", {26, 26}, "ZA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase fresh = db;
        dsv::Document l = list;
        l.relayTeams.clear();
        l.relayStarts.clear();
        l.relayMembers.clear();
        l.persons.clear();
        for (size_t r = 0; r < c.teamNumbers.size(); ++r) {
            dsv::RelayTeam relay;
            relay.teamNumber = c.teamNumbers[r];
            relay.id = 10 + qint64(r);
            relay.classType = QStringLiteral("AK");
            // Gives the classes 120+, 160+ and so on, so relays of one number differ in their
            // class as they would in a masters list.
            relay.minimum = QStringLiteral("%1+").arg(120 + 40 * r);
            l.relayTeams.push_back(relay);
            l.relayStarts.push_back({relay.id, 3, 300.0 + double(r)});
            for (qint64 leg = 1; leg <= 4; ++leg) {
                // Relay 0 gets the IDs 101 to 104 and relay 1 gets 111 to 114, so no swimmer is in
                // two relays.
                const qint64 id = 100 + qint64(r) * 10 + leg;
                // The name tells relay and leg: "Leg2, R1" is the second swimmer of relay 1. The
                // checks below read both back. The temporary byte array lives until the whole call
                // is over, and person() has copied the text into a QString by then.
                l.persons.push_back(person(id, QStringLiteral("Leg%1, R%2").arg(leg).arg(r).toUtf8().constData(),
                                           "W", 1960));
                l.relayMembers.push_back(member(relay.id, 3, id, leg));
            }
        }
        const Outcome out = apply(l, meet.id, team.id, false, fresh);
        EXPECT_EQ(out.relays, qint64(c.teamNumbers.size()));
        QString letters;
        for (const MeetEntry& e : fresh.entries) {
            if (!e.isRelay)
                continue;
            letters += e.relayLetter;
            // Each relay's own four swimmers, in leg order.
            ASSERT_EQ(e.relayLegs.size(), 4u);
            // One letter has been added per relay so far, this one included, so the length minus
            // one is its index in the list. This relies on letters of one character and on entries
            // kept in list order.
            const qsizetype r = qsizetype(letters.size()) - 1;
            for (qsizetype leg = 0; leg < 4; ++leg) {
                const auto a = std::find_if(fresh.athletes.cbegin(), fresh.athletes.cend(),
                                            [&](const Athlete& x) { return x.id == e.relayLegs[size_t(leg)]; });
                ASSERT_NE(a, fresh.athletes.cend());
                EXPECT_EQ(a->firstName, QStringLiteral("R%1").arg(r)) << leg;
                EXPECT_EQ(a->lastName, QStringLiteral("Leg%1").arg(leg + 1));
            }
        }
        EXPECT_EQ(letters, QLatin1String(c.letters));
        // One note is expected for each relay that could not have the letter of its number: relays
        // minus distinct numbers, so {1, 1, 2} gives 3 - 2 = 1.
        EXPECT_EQ(out.notes.size(), qsizetype(c.teamNumbers.size()) - qsizetype(QSet<qint64>(c.teamNumbers.begin(), c.teamNumbers.end()).size()))
            << out.notes.join(u'|').toStdString();

        // Both runs go on with the same database, first without and then with updating. Comparing
        // whole entries also catches legs or letters swapped between the relays, which the
        // counters would miss.
        for (const bool update : {false, true}) {
            const TeamDatabase before = fresh;
            const Outcome again = apply(l, meet.id, team.id, update, fresh);
            EXPECT_EQ(again.relays + again.updated + again.swimmersAdded, 0) << update;
            EXPECT_EQ(fresh.entries, before.entries) << update;
        }
    }
}

TEST_F(DsvEntriesApply, UpdatingRelayLegs)
{
    Athlete extra[5];
    QUuid ids[5];
    // The names and the birth year equal those that runWith writes to the list, so people 0 to 4
    // are matched and not added. The IDs are kept because the expected legs are written in them.
    for (int i = 0; i < 5; ++i) {
        extra[i] = test::athlete(QStringLiteral("Leg%1").arg(i), QStringLiteral("X"), Gender::female);
        extra[i].teamID = team.id;
        extra[i].birthDate = test::localDay(2012, 3, 1);
        ids[i] = extra[i].id;
        db.athletes.append(extra[i]);
    }
    const auto [A, B, C, D, E] = ids;
    // Builds a list whose relay has the given people at positions 1 upward, applies it with
    // updating on to a copy of the database, and returns the entry as it is afterwards. Number 1
    // is Leg1, which is B; a number without an athlete in db, such as 104, becomes a new swimmer.
    const auto runWith = [&](std::vector<int> people) {
        // People 11.. stand for the athletes Leg0.. at positions 1 to 4.
        dsv::Document l = list;
        // The starts name people who are about to be removed from the list.
        l.starts.clear();
        l.persons.clear();
        l.relayMembers.clear();
        for (size_t i = 0; i < people.size(); ++i) {
            l.persons.push_back(person(11 + people[i], QStringLiteral("Leg%1, X").arg(people[i]).toUtf8().constData(),
                                       "W", 2012));
            l.relayMembers.push_back(member(10, 3, 11 + people[i], qint64(i) + 1));
        }
        TeamDatabase copy = db;
        // The entry the update has to find: same meet, event and team, and letter B because the
        // list's relay has team number 2. It has five legs, one more than the list will give.
        MeetEntry entry;
        entry.meetID = meet.id;
        entry.eventID = meet.events[2].id;
        entry.teamID = team.id;
        entry.isRelay = true;
        entry.relayLetter = QStringLiteral("B");
        entry.relayLegs = {A, B, C, D, E};
        // Splits belong to the swimmers of the old legs, so they have to be gone once the legs
        // change.
        entry.relayLegSplits = std::vector<double>{30, 31};
        copy.entries = {entry};
        const Outcome out = apply(l, meet.id, team.id, true, copy);
        EXPECT_EQ(out.updated, 1);
        return copy.entries[0];
    };
    // B C D and a new swimmer F: A is no longer a leg, E stays fifth.
    const MeetEntry bcdf = runWith({1, 2, 3, 104});
    ASSERT_EQ(bcdf.relayLegs.size(), 5u);
    EXPECT_EQ(bcdf.relayLegs[0], B);
    EXPECT_EQ(bcdf.relayLegs[4], E);
    EXPECT_FALSE(bcdf.relayLegSplits.has_value());
    // E B C D: E moves up and is not kept twice.
    const MeetEntry ebcd = runWith({4, 1, 2, 3});
    EXPECT_EQ(ebcd.relayLegs, (RelayLegs{E, B, C, D}));
}

TEST_F(DsvEntriesApply, DiverseSwimmerIsFoundUnderFemale)
{
    // In no men's or women's event, Kim would be added as male, as the first test shows. An
    // athlete stored as female must be found all the same and not doubled.
    Athlete kim = test::athlete(QStringLiteral("Divers"), QStringLiteral("Kim"), Gender::female);
    kim.teamID = team.id;
    db.athletes.append(kim);
    const Outcome out = apply(list, meet.id, team.id, false, db);
    // Anna and Kim; the other two rows are new swimmers.
    EXPECT_EQ(out.swimmersMatched, 2);
    const Athlete* found = athleteNamed(QStringLiteral("Divers"));
    EXPECT_EQ(found->id, kim.id);
    EXPECT_EQ(found->dsvGenderD, true);

    // Marking reaches only the given teams; a later list naming her "W"
    // takes the mark away.
    dsv::Document w = list;
    // Index 2 is Kim's row in the fixture's list.
    w.persons[2].gender = QStringLiteral("W");
    // The result counts the athletes changed. With an empty set of teams there is no one to
    // change, even though the list names her.
    EXPECT_EQ(markDiverseSwimmers(w, db, QSet<QUuid>{}), 0);
    EXPECT_EQ(markDiverseSwimmers(w, db, QSet<QUuid>{team.id}), 1);
    // The mark is removed and not set to false, so the field is empty again.
    EXPECT_FALSE(athleteNamed(QStringLiteral("Divers"))->dsvGenderD.has_value());
}

TEST_F(DsvEntriesApply, UnknownMeetOrTeamWritesNothing)
{
    const qsizetype athletes = db.athletes.size();
    // In a debug build the statement runs in a child process that has to die with this message; in
    // a release build it runs here and must return an empty Outcome. The checks after it matter
    // for the release build, as a child's changes never reach this process.
    EXPECT_DEBUG_DEATH(
        {
            const Outcome out = apply(list, QUuid::createUuid(), team.id, false, db);
            EXPECT_EQ(out, Outcome{});
        },
        "unknown meet or team");
    EXPECT_EQ(db.athletes.size(), athletes);
    EXPECT_TRUE(db.entries.isEmpty());
}

TEST(DsvEntriesApplyRealList, TwistClubEntries)
{
    const dsv::Document twist = dsv::parseDocument(
        dsv::decodeText(test::readFixture(QStringLiteral("formats/dsv/2026-05-31-Twist-SVHaren-Me.dsv7"))));
    TeamDatabase db;
    Team team = test::team(QStringLiteral("SVH"), QStringLiteral("SV Haren"));
    db.teams = {team};
    Meet meet;
    meet.startDate = test::localDay(2026, 5, 31);
    // The meet is made from the list's own events, so the starts have events to go to. The
    // distance is multiplied by the number of swimmers, as a meet event holds the whole race: 4
    // times 50 gives 200. A count of 0 is taken as one swimmer.
    for (const dsv::Event& e : twist.events) {
        MeetEvent m = meetEvent(e.number, *stroke(e.stroke), e.distance * std::max<qint64>(e.swimmers, 1),
                                gender(e.gender).value_or(Gender::mixed), e.swimmers > 1);
        meet.events.push_back(m);
    }
    db.meets = {meet};
    const Outcome first = apply(twist, meet.id, team.id, false, db);
    // The database starts without athletes, so each person of the list has to be added as a
    // swimmer of its own.
    EXPECT_EQ(first.swimmersAdded, qint64(twist.persons.size()));
    // Guards the checks below, which would hold just as well if neither import had written
    // anything.
    EXPECT_GT(first.individual, 0);
    const Outcome second = apply(twist, meet.id, team.id, false, db);
    EXPECT_EQ(second.individual + second.relays + second.relayOnly + second.swimmersAdded, 0);
    EXPECT_EQ(second.unchanged, first.individual + first.relays + first.relayOnly);
    EXPECT_EQ(second.swimmersMatched, first.swimmersAdded);
}


// A masters club's list entering its relay 1 in two classes of summed ages:
// two relay entries, each with its own four swimmers in leg order.
TEST(DsvEntriesApplyRealList, MastersRelaysOfOneNumber)
{
    const dsv::Document list = dsv::parseDocument(dsv::decodeText(
        test::readFixture(QStringLiteral("formats/dsv/masters-relays-of-one-number-entries.dsv7"))));
    TeamDatabase db;
    Team team = test::team(QStringLiteral("SVD"), QStringLiteral("SV Dachau"));
    db.teams = {team};
    Meet meet;
    meet.startDate = test::localDay(2025, 6, 1);
    // One event for both relays, with the distance of the four legs together, so that only the
    // relays' own data can keep them apart.
    meet.events = {meetEvent(21, Stroke::free, 200, Gender::mixed, true)};
    db.meets = {meet};
    const Outcome first = apply(list, meet.id, team.id, false, db);
    EXPECT_EQ(first.relays, 2);
    std::vector<std::pair<QString, QStringList>> relays;
    for (const MeetEntry& e : db.entries) {
        if (!e.isRelay)
            continue;
        QStringList legs;
        for (const auto& leg : e.relayLegs) {
            // An empty leg matches no athlete and shows as "?" in the comparison, as does an ID
            // that belongs to no one. The test of leg comes first so that an empty one is not
            // dereferenced.
            const auto a = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                        [&](const Athlete& x) { return leg && x.id == *leg; });
            legs << (a == db.athletes.cend() ? QStringLiteral("?") : a->lastName);
        }
        relays.emplace_back(e.relayLetter, legs);
    }
    const std::vector<std::pair<QString, QStringList>> expected{
        {QStringLiteral("A"), {QStringLiteral("Alt"), QStringLiteral("Bauer"), QStringLiteral("Christ"), QStringLiteral("Dietz")}},
        {QStringLiteral("B"), {QStringLiteral("Eck"), QStringLiteral("Frei"), QStringLiteral("Graf"), QStringLiteral("Horn")}}};
    EXPECT_EQ(relays, expected);
    const auto entries = db.entries;
    // Updating is on, so an import that mixed up the two relays would write one's swimmers into
    // the other's entry.
    const Outcome second = apply(list, meet.id, team.id, true, db);
    EXPECT_EQ(second.relays + second.updated + second.swimmersAdded, 0);
    EXPECT_EQ(db.entries, entries);
}


// A damaged club list (events listed three times, rows cut short, two rows
// of one name whose gender fields differ): a second import finds everything
// the first one added.
TEST(DsvEntriesApplyRealList, DamagedListImportsTwiceWithoutAddingAnything)
{
    const std::optional<QByteArray> data = dsv::extractListData(
        test::readFixture(QStringLiteral("formats/dsv/club-entries-repeated-event-numbers.dsv7")));
    // The list data is an optional, which the next line dereferences.
    ASSERT_TRUE(data);
    const dsv::Document list = dsv::parseDocument(dsv::decodeText(*data));
    TeamDatabase db;
    Team team = test::team(QStringLiteral("SVM"), QStringLiteral("SV Muster"));
    db.teams = {team};
    Meet meet;
    meet.startDate = test::localDay(2025, 6, 1);
    for (const dsv::Event& e : list.events) {
        // A stroke that can't be read becomes freestyle here, since rows cut short may lack one.
        // Events the list repeats are added to the meet again each time, so the import also meets
        // several events of one number.
        meet.events.push_back(meetEvent(e.number, stroke(e.stroke).value_or(Stroke::free),
                                        e.distance * std::max<qint64>(e.swimmers, 1),
                                        gender(e.gender).value_or(Gender::mixed), e.swimmers > 1));
    }
    db.meets = {meet};

    const Outcome first = apply(list, meet.id, team.id, true, db);
    const qsizetype athletes = db.athletes.size();
    const qsizetype entries = db.entries.size();
    // The database held no athletes and no entries before, so its sizes must equal what the first
    // import says it added.
    EXPECT_EQ(athletes, first.swimmersAdded);
    EXPECT_EQ(entries, first.individual + first.relays + first.relayOnly);
    const Outcome second = apply(list, meet.id, team.id, false, db);
    EXPECT_EQ(second.individual + second.relays + second.relayOnly + second.swimmersAdded, 0);
    // Starts the list repeats are counted again each time they are met.
    EXPECT_GE(second.unchanged, first.individual + first.relays + first.relayOnly);
    // A row that shares its swimmer with an earlier row counts as matched even in the first
    // import. In the second, the rows that added a swimmer are matched as well, which makes it the
    // sum of both.
    EXPECT_EQ(second.swimmersMatched, first.swimmersAdded + first.swimmersMatched);
    EXPECT_EQ(db.athletes.size(), athletes);
    EXPECT_EQ(db.entries.size(), entries);
}

} // namespace
} // namespace qvl
