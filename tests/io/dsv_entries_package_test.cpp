#include "io/dsv_entries_package.h"

#include "formats/dsv/dsv_reader.h"
#include "io_fixture.h"
#include "model/database_index.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// One German club at a meet in a 25-yard pool: swimmers with and without
// DSV-IDs, entries of its own and of another team, relays with prelim legs.
class DsvEntriesPackageTest : public ::testing::Test {
protected:
    TeamDatabase db;
    Team club = test::team(QStringLiteral("0815"), QStringLiteral("SV Haren"), QStringLiteral("13"));
    Team other = test::team(QStringLiteral("OTH"), QStringLiteral("Other"));
    Meet meet;
    Athlete dietz = swimmer("Dietz", "Ida", Gender::female, "123456");
    Athlete vries = swimmer("de Vries", "Jan", Gender::male, "1234567");
    Athlete foreign = swimmer("Smith", "Ann", Gender::female, "");
    Athlete otherTeam = swimmer("Other", "Olga", Gender::female, "");

    Athlete swimmer(const char* last, const char* first, Gender g, const char* registration)
    {
        Athlete a = test::athlete(QString::fromUtf8(last), QString::fromLatin1(first), g);
        a.registrationID = QString::fromLatin1(registration);
        a.birthDate = test::localDay(2012, 6, 1);
        return a;
    }

    MeetEvent& event(qint64 number, Stroke stroke, qint64 distance, Gender g, bool relay = false)
    {
        MeetEvent e = test::event(EventKind::entry, number, stroke, distance, g);
        e.isRelay = relay;
        meet.events.push_back(e);
        return meet.events.back();
    }

    MeetEntry& entry(const MeetEvent* e, const Athlete* a, std::optional<QUuid> team)
    {
        MeetEntry x;
        x.meetID = meet.id;
        x.eventID = e ? std::optional<QUuid>(e->id) : std::nullopt;
        x.athleteID = a ? std::optional<QUuid>(a->id) : std::nullopt;
        x.teamID = team;
        x.isRelay = e && e->isRelay;
        x.relayLetter = QStringLiteral("A");
        db.entries.append(x);
        return db.entries.back();
    }

    void SetUp() override
    {
        // The tests hold references to events while adding more.
        meet.events.reserve(16);
        club.country = QStringLiteral("USA");
        meet.name = QStringLiteral("Frühjahr");
        meet.city = QStringLiteral("Haren");
        meet.courseMode.raw = QStringLiteral("Y");
        meet.startDate = test::localDay(2026, 5, 30);
        Session day3;
        day3.number = 1;
        day3.day = 3;
        day3.startTime = QStringLiteral("6:30 PM");
        meet.sessions = {day3};
        vries.federationID = QStringLiteral("F-99");
        foreign.registration.citizenship = QStringLiteral("United States");
        foreign.isForeign = true;
        dietz.registration.citizenship = QStringLiteral("United States");
        for (Athlete* a : {&dietz, &vries, &foreign})
            a->teamID = club.id;
        otherTeam.teamID = club.id;
        db.teams = {club, other};
        db.athletes = {dietz, vries, foreign, otherTeam};
        Coach assistant;
        assistant.teamID = club.id;
        assistant.lastName = QStringLiteral("Assist");
        assistant.exportWithEntries = true;
        Coach head;
        head.teamID = club.id;
        head.lastName = QStringLiteral("Chef");
        head.firstName = QStringLiteral("Carl");
        head.isHead = true;
        head.cell = QStringLiteral("0170");
        db.coaches = {assistant, head};
    }

    DSVEntriesPackage package(int version = 8, bool relays = true, bool times = true)
    {
        db.meets = {meet};
        const DatabaseIndex index(db);
        return dsvEntriesPackage(meet, club, db, index, relays, times, version, {}, QDate(2026, 1, 1));
    }
};

TEST_F(DsvEntriesPackageTest, VersionNamesAndClub)
{
    MeetEvent& free = event(1, Stroke::free, 100, Gender::female);
    entry(&free, &dietz, club.id);
    const DSVEntriesPackage v7 = package(7);
    EXPECT_TRUE(v7.package.fileName.endsWith(QLatin1String(".DSV7")));
    EXPECT_EQ(v7.package.kind, u"Meet Entries (DSV7)");
    EXPECT_TRUE(v7.package.data.contains("FORMAT:Vereinsmeldeliste;7;"));
    const DSVEntriesPackage v99 = package(99);
    EXPECT_TRUE(v99.package.fileName.endsWith(QLatin1String(".DSV8")));
    EXPECT_EQ(v99.package.kind, u"Meet Entries (DSV8)");
    EXPECT_EQ(dsv::parseDocument(QString::fromUtf8(v99.package.data)).version, 8);

    const dsv::Document& d = v7.output.document;
    // A four-digit code makes a club of the USA German.
    EXPECT_EQ(d.clubs[0].number, 815);
    EXPECT_EQ(d.clubs[0].federation, 13);
    EXPECT_EQ(d.clubs[0].nation, u"GER");
    // The head coach is the contact even when not sent with the entries.
    EXPECT_EQ(d.contact.name, u"Chef, Carl");
    EXPECT_EQ(d.contact.phone, u"0170");
    ASSERT_EQ(d.coaches.size(), 1u);
    EXPECT_EQ(d.coaches[0].name, u"Assist");
    // Session day 3 is two days after the start.
    ASSERT_EQ(d.sessions.size(), 1u);
    EXPECT_EQ(d.sessions[0].date, QDate(2026, 6, 1));
    EXPECT_EQ(d.sessions[0].start, u"18:30");
}

TEST_F(DsvEntriesPackageTest, WhichEntriesAndSwimmersGo)
{
    MeetEvent& free = event(1, Stroke::free, 100, Gender::female);
    MeetEvent& back = event(2, Stroke::back, 100, Gender::male);
    MeetEvent& dive = event(3, Stroke::diving, 1, Gender::female);
    entry(&free, &dietz, club.id);
    entry(&back, &vries, std::nullopt);          // no team: the athlete's counts
    entry(&free, &otherTeam, other.id);           // another team's id never counts
    entry(&free, &foreign, club.id).isScratched = true;
    entry(&back, &foreign, club.id);              // isScratched absent counts
    entry(&dive, &dietz, club.id);
    const DSVEntriesPackage p = package();
    const dsv::Document& d = p.output.document;
    ASSERT_EQ(d.persons.size(), 3u);
    // de Vries sorts before Dietz, ignoring case.
    EXPECT_EQ(d.persons[0].name, u"de Vries, Jan");
    EXPECT_EQ(d.persons[1].name, u"Dietz, Ida");
    EXPECT_EQ(d.persons[2].name, u"Smith, Ann");
    EXPECT_EQ(d.starts.size(), 3u);
    // Seven digits give way to the federation ID, which is no DSV-ID.
    EXPECT_EQ(d.persons[0].dsvID, 0);
    EXPECT_EQ(d.persons[1].dsvID, 123456);
    // United States is sent only for a swimmer marked foreign.
    EXPECT_TRUE(d.persons[1].nations.isEmpty());
    EXPECT_EQ(d.persons[2].nations, QStringList{QStringLiteral("USA")});

    const DatabaseIndex index(db);
    EXPECT_EQ(dsvSwimmerInfo(vries, QStringLiteral("GER"), {}).registrationID, u"F-99");
    EXPECT_EQ(dsvSwimmerInfo(dietz, QStringLiteral("GER"), {}).registrationID, u"123456");
}

TEST_F(DsvEntriesPackageTest, YardsSeedsGoInMetres)
{
    MeetEvent& free = event(1, Stroke::free, 100, Gender::female);
    MeetEntry& e = entry(&free, &dietz, club.id);
    e.customTime = 60.0;
    e.customCourse = Course::scy;
    const DSVEntriesPackage p = package();
    ASSERT_EQ(p.output.document.starts.size(), 1u);
    const double sent = *p.output.document.starts[0].time;
    EXPECT_GT(sent, 60.0); // 100 yards are slower in metres
    EXPECT_EQ(p.output.document.poolLength, u"25");
    EXPECT_FALSE(package(8, true, false).output.document.starts[0].time.has_value());
}

TEST_F(DsvEntriesPackageTest, RelayTimesAndLegs)
{
    MeetEvent& relay = event(5, Stroke::free, 200, Gender::female, true);
    relay.rounds = QStringLiteral("p");
    const auto result = [&](double time, Course course, const Team& team, ResultStatus status) {
        SwimResult r;
        r.isRelay = true;
        r.stroke = Stroke::free;
        r.distance = 200;
        r.gender = Gender::female;
        r.course = course;
        r.time = time;
        r.teamID = team.id;
        r.status = status;
        db.results.append(r);
    };
    result(100.0, Course::scm, club, ResultStatus::dq);
    result(101.0, Course::scm, other, ResultStatus::ok);
    result(102.0, Course::lcm, club, ResultStatus::ok);
    result(110.0, Course::scm, club, ResultStatus::ok);
    result(110.0, Course::scm, club, ResultStatus::ok);
    MeetEntry& best = entry(&relay, nullptr, club.id);
    best.relayLegs = {dietz.id, dietz.id, dietz.id, dietz.id};
    best.prelimRelayLegs = RelayLegs{vries.id, foreign.id, std::nullopt, dietz.id, otherTeam.id, otherTeam.id};
    MeetEntry& custom = entry(&relay, nullptr, club.id);
    custom.relayLetter = QStringLiteral("B");
    custom.customTime = 120.0; // no custom course: the meet's yards

    db.meets = {meet};
    const DatabaseIndex index(db);
    const DSVEntriesExport::Input in = dsvEntriesInput(meet, club, db, index, true, true, {});
    ASSERT_EQ(in.relays.size(), 2u);
    // The team's fastest valid swim in the target course; of equal times the
    // earlier one (both 110 here, so the value is what tells).
    EXPECT_EQ(in.relays[0].time, 110.0);
    // Prelim legs of a prelim/final event, the first four places only.
    EXPECT_EQ(in.relays[0].legs, (std::vector<std::optional<QUuid>>{vries.id, foreign.id, std::nullopt, dietz.id}));
    // A custom time without a course is in the meet's course, yards here.
    ASSERT_TRUE(in.relays[1].time.has_value());
    EXPECT_GT(*in.relays[1].time, 120.0);
    // Places five and six add nobody to the list.
    for (const auto& s : in.swimmers)
        EXPECT_NE(s.id, otherTeam.id);
}

} // namespace
} // namespace qvl
