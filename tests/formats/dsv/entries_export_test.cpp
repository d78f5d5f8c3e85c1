/*
 * Checks how build() turns an Input of events, swimmers, entries, relays, coaches and officials
 * into a DSV entry list, and what it counts or leaves out on the way. Small helpers make the input
 * records with fresh ids, and entries and relays point to events and swimmers through those ids,
 * so the records must exist before anything refers to them. Most tests look at the Output
 * directly. The last one also writes it as text, compares that with a stored file and parses it
 * again.
 */
#include "dsv_test_support.h"

#include "formats/dsv/dsv_entries_export.h"
#include "formats/dsv/dsv_writer.h"

#include <QFile>

#include <tuple>

namespace qvl::DSVEntriesExport {
namespace entries_export_test {
namespace {

const QDate meetDay(2026, 5, 30);

// By default a women's 100 m freestyle swum alone. For a relay the distance is that of the whole
// team, so 200 stands for 4 x 50.
EventInfo event(qint64 number, const char* stroke = "F", qint64 distance = 100, const char* gender = "W",
                bool relay = false)
{
    EventInfo e;
    e.id = QUuid::createUuid();
    e.number = number;
    e.stroke = QString::fromLatin1(stroke);
    e.distance = distance;
    e.gender = QString::fromLatin1(gender);
    e.isRelay = relay;
    return e;
}

// The shared first name, gender and birth year keep tests short. An empty registration leaves the
// swimmer without a DSV id, which build() counts.
SwimmerInfo swimmer(const QString& last, const QString& registration = QString(), qint64 year = 2012)
{
    SwimmerInfo s;
    s.id = QUuid::createUuid();
    s.lastName = last;
    s.firstName = QStringLiteral("Anna");
    s.registrationID = registration;
    s.female = true;
    s.birthYear = year;
    return s;
}

// Takes only the id of the event. The position in legs is the leg of the relay, and an empty
// optional leaves that leg open.
RelayInfo relay(const EventInfo& e, const QString& letter, std::vector<std::optional<QUuid>> legs = {})
{
    RelayInfo r;
    r.event = e.id;
    r.letter = letter;
    r.legs = std::move(legs);
    return r;
}

std::vector<qint64> sessionNumbers(const dsv::Document& d)
{
    std::vector<qint64> numbers;
    for (const dsv::Session& s : d.sessions)
        numbers.push_back(s.number);
    return numbers;
}

TEST(DsvEntriesBuild, EmptyInput)
{
    // Even with no input the list has one club with a nation and one session, number 1.
    const Output out = build(Input{});
    EXPECT_EQ(out.document.listType, dsv::ListType::clubEntries);
    EXPECT_EQ(out.document.software, u"Quorvel");
    EXPECT_EQ(out.document.softwareVersion, u"1");
    ASSERT_EQ(out.document.clubs.size(), 1u);
    EXPECT_EQ(out.document.clubs[0].nation, u"GER");
    EXPECT_EQ(out.document.contact.country, u"GER");
    EXPECT_EQ(sessionNumbers(out.document), std::vector<qint64>{1});
    EXPECT_TRUE(out.document.persons.empty());
    EXPECT_TRUE(out.skippedEventNumbers.empty());
    EXPECT_TRUE(out.sharedDSVIDs.empty());
    // The counts cannot be negative, so a sum of 0 shows that each of them is 0.
    EXPECT_EQ(out.entriesLeftOut + out.duplicateRelays + out.exhibitionEntries + out.swimmersWithoutDSVID +
                  out.swimmersWithoutBirthYear,
              0);
}

TEST(DsvEntriesBuild, SessionsAreSortedAndCompletedFromEvents)
{
    Input in;
    in.meetStart = meetDay;
    // Out of order on purpose, with a session number of 0 that must be dropped and a second
    // session 1 that must not replace the first.
    in.sessions = {{3, QDate(2026, 5, 31), QStringLiteral("14:00")}, {1, std::nullopt, QStringLiteral("09:00")},
                   {0, std::nullopt, QString()}, {1, QDate(2026, 1, 1), QString()}};
    EventInfo e5 = event(1);
    // Session 5 is missing from the list above, so build() has to add it, with the first day of
    // the meet as its date and no start time.
    e5.session = 5;
    EventInfo none = event(2);
    in.events = {e5, none};
    const dsv::Document d = build(in).document;
    EXPECT_EQ(sessionNumbers(d), (std::vector<qint64>{1, 3, 5}));
    EXPECT_EQ(d.sessions[0].date, meetDay); // the first of number 1 wins
    EXPECT_EQ(d.sessions[0].start, u"09:00");
    EXPECT_EQ(d.sessions[1].date, QDate(2026, 5, 31));
    EXPECT_EQ(d.sessions[2].date, meetDay);
    EXPECT_TRUE(d.sessions[2].start.isEmpty());
    // An event without a session swims in the first one.
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[0].session, 5);
    EXPECT_EQ(d.events[1].session, 1);
}

TEST(DsvEntriesBuild, EventsThatCannotBeListedAndTheirEntries)
{
    Input in;
    const SwimmerInfo s = swimmer(QStringLiteral("Muster"));
    in.swimmers = {s};
    EventInfo women7 = event(7);
    EventInfo men7 = event(7, "F", 100, "M");
    EventInfo ageGroup7 = event(7); // same swimmers, distance, stroke and gender: shares the line
    EventInfo relay200 = event(9, "L", 200, "X", true);
    // 150 is not a multiple of four, unlike the 200 m of the relay above, which is written as 4 x
    // 50.
    EventInfo relay150 = event(12, "F", 150, "X", true);
    EventInfo lowerStroke = event(3, "b");
    EventInfo noStroke = event(4, "");
    EventInfo zero = event(0);
    // The order matters: women7 comes before men7, so it takes number 7 and the men's event is the
    // one that cannot be listed.
    in.events = {relay150, women7, men7, ageGroup7, relay200, lowerStroke, noStroke, zero};
    for (const EventInfo* e : {&women7, &men7, &ageGroup7, &zero, &lowerStroke})
        in.entries.push_back({s.id, e->id, 61.5, false});
    in.relays = {relay(relay150, QStringLiteral("A"), {s.id}), relay(relay200, QStringLiteral("A"), {s.id})};

    const Output out = build(in);
    // 4 has no stroke, 7 is the men's event and 12 the 150 m relay. Number 7 is reported although
    // the women's event was written under it, and event 0 is left out without being reported here.
    EXPECT_EQ(out.skippedEventNumbers, (std::vector<qint64>{4, 7, 12}));
    // men's 7, event 0 and the 150 m relay; the second start in 7 is dropped
    // uncounted.
    EXPECT_EQ(out.entriesLeftOut, 3);
    std::vector<qint64> numbers;
    for (const dsv::Event& e : out.document.events)
        numbers.push_back(e.number);
    EXPECT_EQ(numbers, (std::vector<qint64>{3, 7, 9}));
    EXPECT_EQ(out.document.events[0].stroke, u"B");
    EXPECT_EQ(out.document.events[1].gender, u"W");
    EXPECT_EQ(out.document.events[2].swimmers, 4);
    EXPECT_EQ(out.document.events[2].distance, 50);
    // Of the five entries only those in women7 and lowerStroke become starts.
    EXPECT_EQ(out.document.starts.size(), 2u);
}

TEST(DsvEntriesBuild, RelayTeamsPersonsAndIds)
{
    Input in;
    in.meetYear = 2026;
    EventInfo free4x50 = event(1, "F", 200, "W", true);
    EventInfo medley4x50 = event(2, "L", 200, "W", true);
    EventInfo back = event(3, "R", 100, "W");
    in.events = {free4x50, medley4x50, back};
    // Twelve swimmers with a start each, so persons take the ids 1 to 12. The first entry is swum
    // as an exhibition.
    for (int i = 0; i < 12; ++i) {
        in.swimmers.push_back(swimmer(QStringLiteral("S%1").arg(i)));
        in.entries.push_back({in.swimmers.back().id, back.id, std::nullopt, i == 0});
    }
    const SwimmerInfo s5 = swimmer(QStringLiteral("Leg5"));
    in.swimmers.push_back(s5);
    const QUuid s1 = in.swimmers[0].id, s3 = in.swimmers[2].id, s4 = in.swimmers[3].id;
    // The second leg is open and a fifth is given. The next relay is " a " in the same event,
    // which after trimming and in capitals is A again and therefore the duplicate.
    in.relays = {relay(free4x50, QStringLiteral("A"), {s1, std::nullopt, s3, s4, s5.id}),
                 relay(free4x50, QStringLiteral(" a "), {s1}),
                 relay(medley4x50, QStringLiteral("A"), {s1}),
                 relay(medley4x50, QStringLiteral("B"), {})};
    in.relays[2].exhibition = true;

    const Output out = build(in);
    EXPECT_EQ(out.duplicateRelays, 1);
    // The entry of the first swimmer and the medley relay A.
    EXPECT_EQ(out.exhibitionEntries, 2);
    const dsv::Document& d = out.document;
    EXPECT_EQ(d.persons.size(), 12u); // the fifth leg is not sent
    ASSERT_EQ(d.relayTeams.size(), 2u);
    // Teams share one run of ids with the persons, so the first team after 12 persons gets 13 and
    // the next 14.
    EXPECT_EQ(d.relayTeams[0].id, 13);
    EXPECT_EQ(d.relayTeams[0].teamNumber, 1);
    EXPECT_EQ(d.relayTeams[1].id, 14);
    EXPECT_EQ(d.relayTeams[1].teamNumber, 2);
    // Team A starts in both events and B in the medley, while the duplicate adds nothing.
    ASSERT_EQ(d.relayStarts.size(), 3u);
    EXPECT_EQ(d.relayStarts[1].relay, 13); // relay A is one team across events
    std::vector<qint64> positions;
    for (const dsv::RelayMember& m : d.relayMembers) {
        // The medley relay A also has a swimmer, so its members are kept out of the list.
        if (m.event == 1)
            positions.push_back(m.position);
    }
    // The open second leg leaves a gap, and the later swimmers are not moved up.
    EXPECT_EQ(positions, (std::vector<qint64>{1, 3, 4}));
}

TEST(DsvEntriesBuild, CoachesOfficialsAndSwimmerCounts)
{
    Input in;
    in.sessions = {{1, std::nullopt, QString()}, {2, std::nullopt, QString()}};
    const EventInfo e = event(1);
    in.events = {e};
    SwimmerInfo a = swimmer(QStringLiteral("Alpha"), QStringLiteral("123456"));
    // The same id as the swimmer above once trimmed, which makes the two share it. The 0 stands
    // for an unknown birth year.
    SwimmerInfo b = swimmer(QStringLiteral("Beta"), QStringLiteral(" 123456 "), 0);
    SwimmerInfo c = swimmer(QStringLiteral("Gamma"), QStringLiteral("1234567"));
    // The helper has already set female, so the D expected below shows that diverse takes
    // precedence.
    c.diverse = true;
    SwimmerInfo relayOnly = swimmer(QStringLiteral("Delta"), QStringLiteral("42"));
    // Has no entry and no relay here, yet still becomes a person. The idle swimmer below lacks
    // this flag and is not sent.
    relayOnly.relayOnly = true;
    relayOnly.female = false;
    relayOnly.nation = QStringLiteral("AUT");
    SwimmerInfo idle = swimmer(QStringLiteral("Idle"));
    in.swimmers = {a, b, c, relayOnly, idle};
    for (const SwimmerInfo* s : {&a, &b, &c})
        in.entries.push_back({s->id, e.id, 0.0, false});
    // The second coach is only a comma, which leaves no name, so that record is dropped although
    // it is marked as head. Of the genders, w is put in capitals and the unknown x is written as
    // empty.
    in.coaches = {{QStringLiteral(" B "), QString(), false, QStringLiteral("w")},
                  {QStringLiteral(","), QString(), true, QString()},
                  {QStringLiteral("A"), QStringLiteral("Ann"), true, QStringLiteral("x")}};
    OfficialInfo o1;
    o1.name = QStringLiteral(" Muster, Max ");
    o1.group = QStringLiteral("wkr");
    o1.gender = QStringLiteral(" m ");
    // Session 9 does not exist, so only session 1 may remain.
    o1.sessions = {1, 9};
    OfficialInfo o2;
    o2.name = QStringLiteral("Schmidt, Eva");
    o2.group = QStringLiteral("xyz");
    OfficialInfo blank;
    blank.name = QStringLiteral("  ");
    in.officials = {o1, blank, o2};

    const Output out = build(in);
    const dsv::Document& d = out.document;
    ASSERT_EQ(d.coaches.size(), 2u);
    EXPECT_EQ(d.coaches[0].name, u"B");
    EXPECT_EQ(d.coaches[0].gender, u"W");
    EXPECT_EQ(d.coaches[1].name, u"A, Ann");
    EXPECT_TRUE(d.coaches[1].gender.isEmpty());
    ASSERT_EQ(d.persons.size(), 4u);
    // The head coach is A, third in the input but second in the list once the nameless one is
    // gone. Persons must refer to the number in the list.
    for (const dsv::Person& p : d.persons)
        EXPECT_EQ(p.coach, 2);
    EXPECT_EQ(d.persons[2].gender, u"D");
    EXPECT_EQ(d.persons[3].gender, u"M");
    EXPECT_EQ(d.persons[3].nations, QStringList{QStringLiteral("AUT")});
    // Only the seven-digit id of Gamma is refused. The short 42 is accepted, and the idle swimmer
    // is not counted because nobody sends them.
    EXPECT_EQ(out.swimmersWithoutDSVID, 1);
    EXPECT_EQ(out.swimmersWithoutBirthYear, 1);
    ASSERT_EQ(out.sharedDSVIDs.size(), 1u);
    EXPECT_EQ(out.sharedDSVIDs[0].dsvID, 123456);
    EXPECT_EQ(out.sharedDSVIDs[0].names, (QStringList{QStringLiteral("Alpha, Anna"), QStringLiteral("Beta, Anna")}));
    // The entries gave 0.0, which counts as no time and must not be written as one.
    for (const dsv::Start& s : d.starts)
        EXPECT_FALSE(s.time.has_value());

    ASSERT_EQ(d.officials.size(), 2u);
    EXPECT_EQ(d.officials[0].name, u"Muster, Max");
    EXPECT_EQ(d.officials[0].group, u"WKR");
    EXPECT_EQ(d.officials[0].gender, u"M");
    EXPECT_EQ(d.officials[0].sessions, (std::map<qint64, QString>{{1, QString()}}));
    // An unknown group falls back to WKR, as does the small wkr of the first official.
    EXPECT_EQ(d.officials[1].group, u"WKR");
    // The blank official is skipped before numbering, so no number is missing.
    EXPECT_EQ(d.officials[1].number, 2);

    // No head coach: every person has coach 1; no coach at all: 0.
    in.coaches[2].isHead = false;
    // The nameless coach loses the mark too, so that no record at all says head.
    in.coaches[1].isHead = false;
    EXPECT_EQ(build(in).document.persons[0].coach, 1);
    in.coaches.clear();
    EXPECT_EQ(build(in).document.persons[0].coach, 0);
}

// The list as written, byte for byte, and read back with the same swimmers,
// starts and relay swimmers.
TEST(DsvEntriesBuild, GoldenListReadsBack)
{
    Input in;
    in.softwareVersion = QStringLiteral("0.9");
    in.softwareContact = QStringLiteral("support@quorvel.app");
    in.meetName = QStringLiteral("Frühjahrsmeeting");
    in.meetCity = QStringLiteral("Haren");
    in.meetStart = meetDay;
    in.meetYear = 2026;
    in.sessions = {{1, std::nullopt, QStringLiteral("09:30")}};
    EventInfo free = event(1, "F", 100, "W");
    EventInfo breast = event(2, "B", 50, "W");
    breast.prelimFinal = true;
    EventInfo relay4 = event(3, "L", 400, "W", true);
    relay4.ageMin = 11;
    relay4.ageMax = 12;
    in.events = {free, breast, relay4};
    in.clubName = QStringLiteral("SV Haren");
    in.clubNumber = 815;
    in.federation = 13;
    in.contact.name = QStringLiteral("Trainer, Tina");
    in.contact.email = QStringLiteral("tina@example.org");
    for (int i = 0; i < 4; ++i) {
        in.swimmers.push_back(swimmer(QStringLiteral("Müller%1").arg(i), QString::number(100 + i), 2014));
        // Even indexes swim breaststroke and odd ones freestyle. The times end in 125 thousandths,
        // so rounding to hundredths moves them by 0.005, just inside the tolerance used below.
        in.entries.push_back({in.swimmers.back().id, i % 2 ? free.id : breast.id, 65.125 + i, false});
    }
    // The legs run against the order of the swimmers, so a list that sorted relay members by
    // person would fail.
    in.relays = {relay(relay4, QStringLiteral("A"), {in.swimmers[3].id, in.swimmers[2].id, in.swimmers[1].id,
                                                     in.swimmers[0].id})};
    in.relays[0].time = 301.5;
    in.coaches = {{QStringLiteral("Trainer"), QStringLiteral("Tina"), true, QStringLiteral("W")}};
    OfficialInfo o;
    o.name = QStringLiteral("Muster, Max");
    // A fixed id, while swimmers and events get new ones in each run. The text can match the
    // stored file only if it does not depend on those random ids.
    o.id = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    in.officials = {o};

    const Output out = build(in);
    const QString text = dsv::writeList(out.document, dsv::ListType::clubEntries, 7);
    const QString golden = QStringLiteral("formats/dsv/entries-export.DSV7");
    // Setting the variable, even to an empty value, rewrites the stored file from this run, and
    // the comparison below then passes with whatever was written.
    if (qEnvironmentVariableIsSet("QVL_UPDATE_GOLDENS")) {
        // Local to this block, so the file is flushed and closed before it is read again below.
        QFile file(test::fixturePath(golden));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    EXPECT_EQ(text.toUtf8(), test::readFixture(golden));

    const dsv::Document back = dsv::parseDocument(text);
    EXPECT_EQ(back.version, 7);
    EXPECT_EQ(back.listType, dsv::ListType::clubEntries);
    ASSERT_EQ(back.persons.size(), out.document.persons.size());
    for (size_t i = 0; i < back.persons.size(); ++i) {
        const dsv::Person& a = back.persons[i];
        const dsv::Person& b = out.document.persons[i];
        // Compares only the fields named here, so a difference in another field of Person, such as
        // the nations, would not show.
        EXPECT_EQ(std::tie(a.id, a.name, a.dsvID, a.gender, a.birthYear, a.coach),
                  std::tie(b.id, b.name, b.dsvID, b.gender, b.birthYear, b.coach));
    }
    ASSERT_EQ(back.starts.size(), out.document.starts.size());
    for (size_t i = 0; i < back.starts.size(); ++i) {
        EXPECT_EQ(back.starts[i].person, out.document.starts[i].person);
        EXPECT_EQ(back.starts[i].event, out.document.starts[i].event);
        // The list holds hundredths.
        EXPECT_NEAR(*back.starts[i].time, *out.document.starts[i].time, 0.0051);
    }
    // Must stop the test on a mismatch, because the loop below indexes both lists up to 3.
    ASSERT_EQ(back.relayMembers.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.relayMembers[i].person, out.document.relayMembers[i].person);
        EXPECT_EQ(back.relayMembers[i].position, out.document.relayMembers[i].position);
        EXPECT_EQ(back.relayMembers[i].relay, out.document.relayMembers[i].relay);
    }
}

} // namespace
} // namespace entries_export_test
} // namespace qvl::DSVEntriesExport
