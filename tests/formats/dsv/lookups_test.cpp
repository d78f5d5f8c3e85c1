// Made-up IDs, club codes, lookups, labels, re-swims and age classes.

#include "dsv_test_support.h"

#include "formats/dsv/dsv_lookups.h"

#include <utility>
#include <vector>

namespace qvl::dsv {
namespace {

using namespace test;

// A club number of 0 stands for a person without a numbered club, which is what the guest number
// rule looks at.
Person personWith(qint64 id, const char* name, qint64 birthYear, qint64 dsvID, qint64 clubNumber = 0)
{
    Person p;
    p.id = id;
    p.name = QString::fromUtf8(name);
    p.birthYear = birthYear;
    p.dsvID = dsvID;
    p.clubNumber = clubNumber;
    return p;
}

TEST(DsvMadeUpIDs, SharedNumbersAndGuestNumbers)
{
    Document d;
    d.listType = ListType::meetResults;
    // 123456 is shared by two different names and counts as made up. 777777 is shared too, but its
    // names agree once case and outer spaces are ignored. 201003 and 201200 are the birth year
    // plus two digits at club 0, so they count even with a blank name. 201004 has the same pattern
    // but belongs to club 4711, and 190012 for the year 1900 isn't taken either.
    d.persons = {personWith(1, "Meier, Anna", 2010, 123456, 5), personWith(2, "Roth, Ben", 2011, 123456, 5),
                 personWith(3, " MEIER,  anna ", 2010, 777777, 5), personWith(4, "meier,  anna", 2010, 777777, 5),
                 personWith(5, "Gast", 2010, 201003, 0), personWith(6, "Vereinsgast", 2010, 201004, 4711),
                 personWith(7, "Alt", 1900, 190012, 0), personWith(8, "", 2012, 201200, 0)};
    Result r;
    r.dsvID = 201003;
    r.name = QStringLiteral("Gast");
    r.birthYear = 2010;
    d.results = {r};
    EXPECT_EQ(madeUpDSVIDs(d), (QSet<qint64>{123456, 201003, 201200}));
    const Document cleared = withoutMadeUpIDs(d);
    EXPECT_EQ(cleared.persons[0].dsvID, 0);
    EXPECT_EQ(cleared.persons[1].dsvID, 0);
    EXPECT_EQ(cleared.persons[2].dsvID, 777777);
    // Results must lose the number together with the persons, or the two would no longer agree on
    // who swam.
    EXPECT_EQ(cleared.results[0].dsvID, 0);
    EXPECT_EQ(cleared.persons[5].dsvID, 201004);
    EXPECT_EQ(madeUpIDNote(d),
              QStringLiteral("3 DSV-IDs in this file made up for guests without one (EasyWk: Jahrgang + 00, 01 …) "
                             "ignored: those swimmers are matched by name and birth year."));

    // In an entries list the club of the list decides for every person.
    d.listType = ListType::clubEntries;
    d.clubs = {Club{QStringLiteral("SV"), 4711, 0, QStringLiteral("GER"), {}}};
    // 201200, found on a person line alone, drops out. 201003 stays, and it is the one that a
    // result carries as well.
    EXPECT_EQ(madeUpDSVIDs(d), (QSet<qint64>{123456, 201003}));
    // An entries list without any club gives the same set: its persons aren't taken for guests
    // just because no club is known.
    d.clubs.clear();
    EXPECT_EQ(madeUpDSVIDs(d), (QSet<qint64>{123456, 201003}));
    EXPECT_EQ(madeUpIDNote(Document()), std::nullopt);
}

// A line without the birth year is the same swimmer as the lines of her
// name with one; the first year given is the one the others must agree with.
TEST(DsvMadeUpIDs, BlankBirthYearIsNoOtherSwimmer)
{
    // The order of the lines matters in these cases. In the third, the blank year is passed over,
    // 2016 becomes the year to agree with, and 2015 then contradicts it. In the fourth, a blank
    // year doesn't excuse a different name.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, qint64>> lines; // name and birth year of each line of one ID
        bool madeUp;
    } cases[] = {
        {"blank, then the year", {{"Meier, Anna", 0}, {"Meier, Anna", 2016}}, false},
        {"the year, then blank", {{"Meier, Anna", 2016}, {" meier, ANNA ", 0}}, false},
        {"blank, then two years", {{"Meier, Anna", 0}, {"Meier, Anna", 2016}, {"Meier, Anna", 2015}}, true},
        {"blank under another name", {{"Meier, Anna", 2016}, {"Roth, Ben", 0}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        d.listType = ListType::meetResults;
        qint64 id = 0;
        // The ID doesn't begin with any of the birth years and the club is 5, so only the rule on
        // shared numbers can decide here.
        for (const auto& [name, year] : c.lines)
            d.persons.push_back(personWith(++id, name, year, 938218, 5));
        EXPECT_EQ(madeUpDSVIDs(d).contains(938218), c.madeUp);
    }
}

// The member has no club of its own, so the answer changes as lines for relay 3 are added. With no
// relay line the club is unknown and 201001 is kept. A relay result without a club number makes
// the member a guest, and 2010 + 01 is then made up. A team line with club 9 takes precedence over
// that result and clears the number again.
TEST(DsvMadeUpIDs, RelayMembersTakeTheClubOfTheirRelay)
{
    Document d;
    RelayMember m;
    m.relay = 3;
    m.dsvID = 201001;
    m.birthYear = 2010;
    d.relayMembers = {m};
    EXPECT_TRUE(madeUpDSVIDs(d).isEmpty());
    RelayResult rr;
    rr.relay = 3;
    d.relayResults = {rr};
    EXPECT_EQ(madeUpDSVIDs(d), QSet<qint64>{201001});
    RelayTeam t;
    t.id = 3;
    t.clubNumber = 9;
    d.relayTeams = {t};
    EXPECT_TRUE(madeUpDSVIDs(d).isEmpty());
    EXPECT_EQ(relayClubNumber(3, d), 9);
    // An unknown relay gives no value rather than 0, since 0 would mean a relay without a numbered
    // club and so bring in the guest rule.
    EXPECT_EQ(relayClubNumber(4, d), std::nullopt);
}

TEST(DsvMadeUpIDs, RealLists)
{
    for (const QString& name : {twist, marienberg}) {
        const Document d = readList(name);
        EXPECT_EQ(madeUpDSVIDs(d), QSet<qint64>{256215}) << name.toStdString();
        ASSERT_TRUE(madeUpIDNote(d));
        // The space after "DSV-ID" pins the singular: "1 DSV-IDs" would fail.
        EXPECT_TRUE(madeUpIDNote(d)->startsWith(QStringLiteral("1 DSV-ID "))) << name.toStdString();
    }
}

TEST(DsvClubCodes, NumberFirstThenTheOneTeamOfThatName)
{
    // The first team has the right number for Würzburg but no code to give, and the two Bonn teams
    // have the same name once folded.
    const std::vector<TeamReference> teams{{"", "SV Würzburg", 2345}, {"WUE", "sv wurzburg", 9999},
                                           {"BER", "Berlin", 1111}, {"B1", "Bonn", 0}, {"B2", " bonn ", 0}};
    const auto code = [&](const char* name, qint64 number) {
        return matchingTeamCode(Club{QString::fromUtf8(name), number, 0, QStringLiteral("GER"), {}}, teams);
    };
    // The number decides alone; the name needn't fit.
    EXPECT_EQ(code("Anything", 1111), QStringLiteral("BER"));
    // Number 2345 leads to the team without a code, so the name is tried next. It finds WUE
    // although that team's number is 9999, because the codeless team doesn't count as a second
    // match.
    EXPECT_EQ(code(" SV Würzburg ", 2345), QStringLiteral("WUE"));
    EXPECT_EQ(code("SV WÜRZBURG", 0), QStringLiteral("WUE"));
    // Two teams fold to "bonn", and an ambiguous name gives no code instead of the first one.
    EXPECT_EQ(code("Bonn", 0), std::nullopt);
    EXPECT_EQ(code("  ", 0), std::nullopt);
    EXPECT_EQ(code("Köln", -1), std::nullopt);
    // Folding lowers case, strips accents and writes ß as ss, which is why "Würzburg" and
    // "wurzburg" meet above.
    EXPECT_EQ(foldedText(QStringLiteral("Straße ÉCOLE")), QStringLiteral("strasse ecole"));
}

TEST(DsvLookups, EventsPersonsNamesAndKeys)
{
    Document d;
    // The order of these events matters: for number 4 the final stands before its heat, and for
    // number 6 two heats differ only in gender.
    for (auto [number, round, gender] : std::initializer_list<std::tuple<int, const char*, const char*>>{
             {4, "F", "W"}, {4, "v", "X"}, {5, "F", "X"}, {5, "A", "M"}, {6, "V", "M"}, {6, "V", "W"}}) {
        Event e;
        e.number = number;
        e.round = QString::fromLatin1(round);
        e.gender = QString::fromLatin1(gender);
        d.events.push_back(e);
    }
    // The heat is chosen by its round, not by its position, and a small v counts as V. Where
    // rounds are equal, as for event 6, the first one listed wins.
    EXPECT_EQ(firstRoundEvent(d, 4)->round, QStringLiteral("v"));
    EXPECT_EQ(firstRoundEvent(d, 5)->round, QStringLiteral("F"));
    EXPECT_EQ(firstRoundEvent(d, 6)->gender, QStringLiteral("M"));
    EXPECT_FALSE(firstRoundEvent(d, 7));

    Person diverse = personWith(1, "X", 2010, 0);
    diverse.gender = QStringLiteral("D");
    d.persons = {diverse};
    // For a gender other than male or female the events swum are asked, each through its first
    // round. Event 9 doesn't exist, and 4 and 5 are mixed there, so nothing is known. The W on the
    // final of event 4 isn't used.
    EXPECT_EQ(swimmerGenderLetter(diverse, {9, 4, 5}, d), QString());
    // Event 6 is the first in the list whose first round names a gender, so its M decides.
    EXPECT_EQ(swimmerGenderLetter(diverse, {9, 4, 6}, d), QStringLiteral("M"));
    diverse.gender = QStringLiteral("w");
    // A gender of w is enough by itself, even with no events, and comes out as F.
    EXPECT_EQ(swimmerGenderLetter(diverse, {}, d), QStringLiteral("F"));
    EXPECT_EQ(person(d, 1)->name, QStringLiteral("X"));
    EXPECT_FALSE(person(d, 2));
    EXPECT_FALSE(relayTeam(d, 1));

    EXPECT_EQ(splitName(QStringLiteral(" Müller , Anna ")), std::make_pair(QStringLiteral("Müller"), QStringLiteral("Anna")));
    EXPECT_EQ(splitName(QStringLiteral("Müller")), std::make_pair(QStringLiteral("Müller"), QString()));
    // Only the first comma separates the family name; later ones stay in the given name.
    EXPECT_EQ(splitName(QStringLiteral("A, B, C")), std::make_pair(QStringLiteral("A"), QStringLiteral("B, C")));
    EXPECT_EQ(swimmerKey(QStringLiteral("X"), 2011, 123456), QStringLiteral("id:123456"));
    // Without an ID the key is the folded, trimmed name and the birth year. The double space
    // inside is kept, so another spacing gives another key.
    EXPECT_EQ(swimmerKey(QStringLiteral(" Anna  Müller "), 2011, 0), QStringLiteral("anna  müller|2011"));
}

TEST(DsvLookups, EventLabels)
{
    const auto event = [](int swimmers, int distance, const char* stroke, const char* exercise) {
        Event e;
        e.swimmers = swimmers;
        e.distance = distance;
        e.stroke = QString::fromLatin1(stroke);
        e.exercise = QString::fromLatin1(exercise);
        return e;
    };
    // GL adds nothing to the label, in capitals or small letters, while another exercise code is
    // shown in brackets.
    EXPECT_EQ(eventLabel(event(4, 50, "L", "GL")), QStringLiteral("4×50 m Lagen"));
    EXPECT_EQ(eventLabel(event(1, 50, "F", "BE")), QStringLiteral("50 m Freistil (BE)"));
    EXPECT_EQ(eventLabel(event(1, 100, "Q", "gl")), QStringLiteral("100 m Sonderform"));
    EXPECT_EQ(techniqueEventLabel(event(1, 50, "B", "BE")), QStringLiteral("50 m Brust Beine"));
    // An unknown exercise code leaves an empty name behind the separating space, so the label ends
    // in a space.
    EXPECT_EQ(techniqueEventLabel(event(1, 50, "B", "ZZ")), QStringLiteral("50 m Brust "));
    EXPECT_EQ(techniqueEventLabel(event(1, 25, "s", "kr")), QStringLiteral("25 m Schmetterling Delfin-Kicks Rückenlage"));
}

// A swim in round N takes the place of the same swimmer's or relay's swim in the base round, here
// E, and is relabelled to that round. Swims in other rounds, such as the final, aren't touched.
TEST(DsvReswims, ReswimReplacesTheFirstSwimOfItsBaseRound)
{
    Document d;
    for (const char* round : {"F", "E", "N", "n"}) {
        Event e;
        e.number = 4;
        e.round = QString::fromLatin1(round);
        d.events.push_back(e);
    }
    // Event 6 has only a round N, so there is no base round to fold its result into.
    Event lone;
    lone.number = 6;
    lone.round = QStringLiteral("N");
    d.events.push_back(lone);
    const auto result = [](qint64 event, const char* round, qint64 person, double time) {
        Result r;
        r.event = event;
        r.round = QString::fromLatin1(round);
        r.person = person;
        r.time = time;
        return r;
    };
    // Person 17 has 70 in E and 68 in N: the 70 goes and the 68 becomes the E result. Person 18
    // didn't swim again and keeps 71.
    d.results = {result(4, "E", 17, 70), result(4, "E", 18, 71), result(4, "F", 17, 69), result(4, "N", 17, 68),
                 result(6, "N", 20, 60)};
    d.splits = {Split{17, 4, QStringLiteral("E"), 0, 50, 35}, Split{17, 4, QStringLiteral("N"), 0, 50, 33}};
    d.rankings = {Ranking{4, QStringLiteral("N"), 1, {}, {}, {}, {}, {}}, Ranking{4, QStringLiteral("E"), 2, {}, {}, {}, {}, {}}};
    RelayResult relay3;
    relay3.event = 4;
    relay3.round = QStringLiteral("E");
    relay3.relay = 3;
    RelayResult relay5 = relay3;
    relay5.relay = 5;
    // Only relay 3 swims again, so relay 5 must keep its E result.
    RelayResult again = relay3;
    again.round = QStringLiteral("N");
    again.time = 200;
    d.relayResults = {relay3, relay5, again};
    d.relayMembers = {RelayMember{3, 4, QStringLiteral("E"), 0, QStringLiteral("old"), 0, 1, {}, 0, {}, {}},
                      RelayMember{3, 4, QStringLiteral("N"), 0, QStringLiteral("new"), 0, 1, {}, 0, {}, {}}};

    const Document folded = foldReswims(d);
    // Both events with a capital N are gone, the lone one included. The small n is not treated as
    // a re-swim and stays.
    ASSERT_EQ(folded.events.size(), 3u);
    EXPECT_EQ(folded.events[2].round, QStringLiteral("n"));
    ASSERT_EQ(folded.results.size(), 4u);
    // The replaced swim is removed from its place and the re-swim stays where it stood, so person
    // 18 moves to the front.
    EXPECT_EQ(folded.results[0].person, 18);
    EXPECT_EQ(folded.results[1].round, QStringLiteral("F"));
    EXPECT_EQ(folded.results[2].round, QStringLiteral("E"));
    EXPECT_EQ(folded.results[2].time, 68);
    // The result of event 6 keeps round N even though its event was dropped.
    EXPECT_EQ(folded.results[3].round, QStringLiteral("N"));
    ASSERT_EQ(folded.splits.size(), 1u);
    EXPECT_EQ(folded.splits[0].time, 33);
    EXPECT_EQ(folded.splits[0].round, QStringLiteral("E"));
    ASSERT_EQ(folded.rankings.size(), 1u);
    // Rankings aren't replaced as swims are: the one of round N goes, and the one of the base
    // round stays.
    EXPECT_EQ(folded.rankings[0].id, 2);
    ASSERT_EQ(folded.relayResults.size(), 2u);
    EXPECT_EQ(folded.relayResults[0].relay, 5);
    EXPECT_EQ(folded.relayResults[1].time, 200);
    ASSERT_EQ(folded.relayMembers.size(), 1u);
    // Relay members follow their swim, so the line-up of the first attempt disappears with it.
    EXPECT_EQ(folded.relayMembers[0].name, QStringLiteral("new"));

    Document plain;
    plain.results = {result(1, "E", 1, 60)};
    EXPECT_EQ(foldReswims(plain).results, plain.results);
}

TEST(DsvExportCodes, AgeClassesNamesAndNumbers)
{
    // Ages turn into birth years by subtraction from 2024, so the highest age gives the first
    // year: 10 to 12 becomes 2012 to 2014. An age of -1 is an open end, written as 0 or 9999. The
    // band 25-29 is an AK even without the masters flag, while 25-30 and 15-19 stay birth years.
    // With the flag, 72-80 becomes "72+" and loses its upper age. The last row uses the largest
    // qint64: 2024 minus it still fits, but a sum such as low + 4 would overflow.
    const struct { qint64 low, high; bool masters; AgeClass expected; } cases[] = {
        {10, 12, false, {"JG", "2012", "2014", "Jahrgänge 2012-2014"}},
        {11, 11, false, {"JG", "2013", "2013", "Jahrgang 2013"}},
        {-1, 10, false, {"JG", "2014", "9999", "Jahrgang 2014 und jünger"}},
        {18, -1, false, {"JG", "0", "2006", "Jahrgang 2006 und älter"}},
        {-1, -1, false, {"JG", "0", "9999", "Offene Wertung"}},
        {25, 29, false, {"AK", "25", "25", "AK 25"}},
        {25, 29, true, {"AK", "25", "25", "AK 25"}},
        {25, 30, false, {"JG", "1994", "1999", "Jahrgänge 1994-1999"}},
        {15, 19, false, {"JG", "2005", "2009", "Jahrgänge 2005-2009"}},
        {100, -1, true, {"AK", "100+", "100+", "AK 100+"}},
        {72, 80, true, {"AK", "72+", "72+", "AK 72+"}},
        {70, 74, true, {"AK", "70", "70", "AK 70"}},
        {100, 119, false, {"JG", "1905", "1924", "Jahrgänge 1905-1924"}},
        {9223372036854775807, 9223372036854775807, false,
         {"JG", "-9223372036854773783", "-9223372036854773783", "Jahrgang -9223372036854773783"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ageClass(c.low, c.high, 2024, c.masters), c.expected) << c.low << "-" << c.high;

    // The comma appears only when both parts have text, so a blank part leaves no stray separator.
    EXPECT_EQ(joinedName(QStringLiteral(" Meier "), QStringLiteral("Anna")), QStringLiteral("Meier, Anna"));
    EXPECT_EQ(joinedName(QStringLiteral("Meier"), QStringLiteral(" ")), QStringLiteral("Meier"));
    EXPECT_EQ(joinedName(QString(), QStringLiteral("Anna")), QStringLiteral("Anna"));
    EXPECT_EQ(relayTeamNumber(QStringLiteral("A")), 1);
    EXPECT_EQ(relayTeamNumber(QStringLiteral(" b ")), 2);
    EXPECT_EQ(relayTeamNumber(QStringLiteral("Z")), 26);
    // Whatever isn't a letter from A to Z counts as the first team, digits and umlauts included.
    for (const char* one : {"", "3", "Ä"})
        EXPECT_EQ(relayTeamNumber(QString::fromUtf8(one)), 1) << one;
    EXPECT_EQ(dsvIDFromRegistration(QStringLiteral(" 123456 ")), 123456);
    EXPECT_EQ(dsvIDFromRegistration(QStringLiteral("000123")), 123);
    // Just one to six ASCII digits make an ID. Seven digits, a sign, a letter, an inner space or
    // digits of another script give 0, the value for no ID.
    for (const char* zero : {"000000", "1234567", "+12", "12a", "", "1 2", "١٢"})
        EXPECT_EQ(dsvIDFromRegistration(QString::fromUtf8(zero)), 0) << zero;
    EXPECT_EQ(federationNumber(QStringLiteral("7")), 7);
    EXPECT_EQ(federationNumber(QStringLiteral("17")), 17);
    // A number that doesn't fit gives 0 and isn't cut down to 17.
    EXPECT_EQ(federationNumber(QStringLiteral("117")), 0);
}

} // namespace
} // namespace qvl::dsv
