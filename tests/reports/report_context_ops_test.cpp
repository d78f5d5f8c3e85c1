// The lookups and filters every report builder shares.

#include "reports/report_club_fixture.h"

#include "model/dates.h"
#include "reports/context/report_context.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test;

namespace report_context_ops_test {
namespace {

ReportContext clubContext()
{
    ReportContext c;
    c.db = makeReportClubDatabase();
    c.index = DatabaseIndex(c.db);
    return c;
}

QStringList names(const QList<Athlete>& athletes)
{
    QStringList out;
    for (const Athlete& a : athletes)
        out << a.displayName();
    return out;
}

Athlete& athleteIn(ReportContext& c, int id)
{
    for (Athlete& a : c.db.athletes)
        if (a.id == fixtureId(id))
            return a;
    throw std::logic_error("no such athlete");
}

void reindex(ReportContext& c)
{
    c.index = DatabaseIndex(c.db);
}

TEST(ReportContextOps, FilterLine)
{
    ReportContext c = clubContext();
    EXPECT_EQ(c.filterDescription(), QString());

    c.teamID = fixtureId(club::lions);
    c.gender = Gender::female;
    c.db.preferences.genderDesignation = GenderDesignation::boysGirls;
    c.group = QStringLiteral("A");
    c.course = Course::scm;
    c.since = fixtureDay(2024, 3, 7);
    // Subgroup, school year, inactive and order make no phrase.
    c.subgroup = QStringLiteral("1");
    c.schoolYear = QStringLiteral("7");
    c.includeInactive = true;
    c.athleteSort = ReportAthleteSort::ageOldest;
    EXPECT_EQ(c.filterDescription(),
              QStringLiteral("Lions \u00B7 Girls \u00B7 Group A \u00B7 SC Meters \u00B7 since 3/7/2024"));

    ReportContext ages = clubContext();
    const struct {
        qint64 low, high;
        const char* line;
    } cases[] = {{0, 109, ""}, {0, 100, "Open"}, {-3, 200, ""}, {9, 10, "9-10"}, {0, 8, "8 & Under"}};
    for (const auto& a : cases) {
        ages.lowAge = a.low;
        ages.highAge = a.high;
        EXPECT_EQ(ages.filterDescription(), QString::fromUtf8(a.line)) << a.low << "-" << a.high;
    }

    ages.lowAge = 0;
    ages.highAge = 109;
    ages.until = fixtureDay(2024, 12, 31);
    ages.teamID = QUuid::createUuid(); // a team that is not there shows nothing
    ages.extraFilterLabels = {QStringLiteral("Events 1-4"), QStringLiteral("Finals")};
    EXPECT_EQ(ages.filterDescription(), QStringLiteral("until 12/31/2024 \u00B7 Events 1-4 \u00B7 Finals"));
}

TEST(ReportContextOps, AthleteListFiltersOnTheStoredAge)
{
    ReportContext c = clubContext();
    c.lowAge = 0;
    c.highAge = 100; // the line says "Open", and no upper limit applies
    EXPECT_TRUE(names(c.athletes()).contains(QStringLiteral("Irwin, Ivan")));

    c.lowAge = 12;
    c.highAge = 12;
    c.teamID = fixtureId(club::lions);
    EXPECT_EQ(names(c.athletes()), (QStringList{QStringLiteral("<Script>, Sam"), QStringLiteral("Jones, Jill"),
                                                QStringLiteral("King, Kyle"), QStringLiteral("Lee, Ann"),
                                                QStringLiteral("Tran, Tia")}));

    // The stored age counts even with a meet chosen and a birth date that
    // says otherwise.
    athleteIn(c, 23).age = 40;
    c.meetID = fixtureId(club::winterMeet);
    reindex(c);
    EXPECT_FALSE(names(c.athletes()).contains(QStringLiteral("Jones, Jill")));

    // Low above high keeps nobody; a negative stored age never passes.
    c.lowAge = 14;
    c.highAge = 12;
    EXPECT_TRUE(c.athletes().isEmpty());
    ReportContext negative = clubContext();
    athleteIn(negative, 10).age = -1;
    EXPECT_FALSE(names(negative.athletes()).contains(QStringLiteral("Lee, Ann")));
}

TEST(ReportContextOps, AthleteOrders)
{
    ReportContext c = clubContext();
    c.group = QStringLiteral("B");
    c.gender = Gender::male;
    c.includeInactive = true;
    const QList<Athlete> byName = c.athletes();
    // Composed and decomposed accents sort together, by code point after
    // the plain letters.
    const QStringList expected{QStringLiteral("Adams, Abe"), QStringLiteral("Cha\u0301vez, Carlos"),
                               QStringLiteral("Moore, Max"), QStringLiteral("Quinn, Quin"),
                               QStringLiteral("Vance, Vic"), QStringLiteral("Zed, Ziggy")};
    EXPECT_EQ(names(byName), expected);

    ReportContext all = clubContext();
    all.athleteSort = ReportAthleteSort::ageOldest;
    all.group = QStringLiteral("A");
    all.gender = Gender::female;
    // Equal ages keep last-name order.
    EXPECT_EQ(names(all.athletes()).mid(0, 4),
              (QStringList{QStringLiteral("Underwood, Uma"), QStringLiteral("Fox & Hound, Fay"),
                           QStringLiteral("Jones, Jill"), QStringLiteral("Lee, Ann")}));

    ReportContext byTeam = clubContext();
    byTeam.athleteSort = ReportAthleteSort::team;
    byTeam.lowAge = 11;
    byTeam.highAge = 11;
    // No team and a team without a code both have the empty code and come
    // first, in name order; then the Lions.
    EXPECT_EQ(names(byTeam.athletes()),
              (QStringList{QStringLiteral("Lopez, Lia"), QStringLiteral("Stone, Sid"),
                           QStringLiteral("<b>&\"x\u001F, Tag")}));
}

TEST(ReportContextOps, ReportAge)
{
    ReportContext c = clubContext();
    Athlete ann = *c.athlete(fixtureId(10)); // born 11/11/2011, stored 12
    Athlete noBirth = *c.athlete(fixtureId(11)); // manual age 10
    noBirth.age = 7;
    EXPECT_EQ(c.age(ann), 12); // no meet: stored age despite the birth date
    EXPECT_EQ(c.age(noBirth), 7);

    c.meetID = fixtureId(club::winterMeet); // 3/7/2024, no age-up date
    EXPECT_EQ(c.age(ann), 12);
    ann.birthDate = fixtureDay(2011, 3, 7);
    EXPECT_EQ(c.age(ann), 13); // the birthday counts from its day
    EXPECT_EQ(c.age(noBirth), 10);
    noBirth.manualAge.reset();
    EXPECT_EQ(c.age(noBirth), 7);

    c.meetID = fixtureId(club::futureMeet); // ages up on 12/31/2026
    EXPECT_EQ(c.age(ann), 15);
    c.meetID = QUuid::createUuid(); // not found: like no meet
    EXPECT_EQ(c.age(ann), 12);
}

TEST(ReportContextOps, PassesFiltersUsesTeamsAndTheReportAge)
{
    ReportContext c = clubContext();
    const Athlete lopez = *c.athlete(fixtureId(25)); // Otters, second team Lions, stored age 11
    c.teamID = fixtureId(club::lions);
    EXPECT_TRUE(c.athletePassesFilters(lopez));
    c.lowAge = 12;
    c.highAge = 12;
    EXPECT_FALSE(c.athletePassesFilters(lopez));
    c.meetID = fixtureId(club::futureMeet); // born 2/26/2012: 14 at the age-up date
    EXPECT_FALSE(c.athletePassesFilters(lopez));
    c.lowAge = 14;
    c.highAge = 99; // no upper bound
    EXPECT_TRUE(c.athletePassesFilters(lopez));
    c.gender = Gender::male;
    EXPECT_FALSE(c.athletePassesFilters(lopez));
}

TEST(ReportContextOps, MeetEntriesOfTheChosenTeam)
{
    ReportContext c = clubContext();
    const QUuid meet = fixtureId(club::futureMeet);
    // King's first team is the Lions, Lopez's second: both entered for the
    // Otters.
    MeetEntry king;
    king.meetID = meet;
    king.athleteID = fixtureId(24);
    king.teamID = fixtureId(club::otters);
    MeetEntry lostAthlete;
    lostAthlete.meetID = meet;
    lostAthlete.athleteID = QUuid::createUuid();
    c.db.entries << king << lostAthlete;
    reindex(c);
    EXPECT_EQ(c.meetEntries(meet).size(), 18);

    // Left out: Lopez's Otters entry and the two entries without a team
    // whose swimmer is typed or has no team.
    c.teamID = fixtureId(club::lions);
    QList<QUuid> ids;
    for (const MeetEntry& e : c.meetEntries(meet))
        ids << e.id;
    EXPECT_EQ(ids, (QList<QUuid>{fixtureId(400), fixtureId(401), fixtureId(402), fixtureId(403), fixtureId(405),
                                 fixtureId(406), fixtureId(407), fixtureId(408), fixtureId(410), fixtureId(411),
                                 fixtureId(412), fixtureId(414), fixtureId(415), king.id}));
    EXPECT_TRUE(c.meetEntries(QUuid::createUuid()).isEmpty());

    // The kept entries are the index's records, not copies of them.
    const SharedList<MeetEntry> kept = c.meetEntries(meet);
    const SharedList<MeetEntry>& all = *c.index.entriesByMeet.constFind(meet);
    EXPECT_EQ(&kept.at(kept.size() - 1), &all.at(all.size() - 2));
    c.teamID.reset();
    EXPECT_EQ(&c.meetEntries(meet).at(0), &all.at(0));
}

TEST(ReportContextOps, RelayResultSwimmers)
{
    ReportContext c = clubContext();
    SwimResult r;
    r.isRelay = true;
    r.stroke = Stroke::free;
    EXPECT_EQ(c.resultRelayLegNames(r), QStringLiteral("Leg 1 \u2014 not named, Leg 2 \u2014 not named, "
                                                       "Leg 3 \u2014 not named, Leg 4 \u2014 not named"));

    r.stroke = Stroke::im;
    r.relayLegs = {fixtureId(10), QUuid::createUuid(), std::nullopt, fixtureId(23), fixtureId(27)};
    r.relayLegNames = {QStringLiteral("ignored"), QStringLiteral("\t Guest \t"), QStringLiteral("  ")};
    EXPECT_EQ(c.resultRelayLegNames(r), QStringLiteral("Lee, Ann (BK), Guest (BR), Leg 3 \u2014 not named (FLY), "
                                                       "Jones, Jill (FR), Nash, Nora"));
    c.columnState[QStringLiteral("Medley strokes")] = false;
    EXPECT_EQ(c.resultRelayLegNames(r),
              QStringLiteral("Lee, Ann, Guest, Leg 3 \u2014 not named, Jones, Jill, Nash, Nora"));
}

TEST(ReportContextOps, RelayEntrySwimmers)
{
    ReportContext c = clubContext();
    MeetEvent medley;
    medley.isRelay = true;
    medley.stroke = Stroke::im;
    const RelayLegs six = {fixtureId(10), std::nullopt, QUuid::createUuid(), fixtureId(27), fixtureId(23),
                           fixtureId(13)};
    // An unknown athlete keeps its stroke mark; an empty slot has none.
    EXPECT_EQ(c.entryRelayLegNames(six, medley), QStringLiteral("Lee, Ann (BK), \u2014, \u2014 (FLY), Nash, Nora (FR)"));
    c.columnState[QStringLiteral("Medley strokes")] = false;
    EXPECT_EQ(c.entryRelayLegNames(six, medley), QStringLiteral("Lee, Ann, \u2014, \u2014, Nash, Nora"));
    MeetEvent free = medley;
    free.stroke = Stroke::free;
    c.columnState.clear();
    EXPECT_EQ(c.entryRelayLegNames({fixtureId(10), std::nullopt}, free), QStringLiteral("Lee, Ann, \u2014"));
    EXPECT_EQ(c.entryRelayLegNames({}, free), QString());
}

TEST(ReportContextOps, ResultEventKeys)
{
    ReportContext c;
    c.db = TeamDatabase();
    EXPECT_EQ(c.resultEventKeys().size(), 23u);

    c = clubContext(); // yards swims include a 25 free and a dive
    const std::vector<EventKey> keys = c.resultEventKeys();
    ASSERT_EQ(keys.size(), 24u);
    EXPECT_EQ(keys[0], (EventKey{Stroke::free, 25, false}));
    EXPECT_EQ(keys[1], (EventKey{Stroke::free, 50, false}));
    EXPECT_EQ(keys.back(), (EventKey{Stroke::im, 400, true}));

    c.relayFilter = ReportRelayMode::relay;
    EXPECT_EQ(c.resultEventKeys().size(), 5u);
    c.relayFilter = ReportRelayMode::individual;
    c.strokeFilter = {Stroke::back, Stroke::diving};
    c.distanceFilter = {50, 100};
    EXPECT_EQ(c.resultEventKeys(), (std::vector<EventKey>{{Stroke::back, 50, false}, {Stroke::back, 100, false}}));

    ReportContext metres = clubContext();
    metres.course = Course::lcm;
    EXPECT_EQ(metres.resultEventKeys().size(), 22u); // the long-course 100 free is standard
}

TEST(ReportContextOps, EventLabel)
{
    TeamDatabase db;
    MeetEvent e;
    e.number = 12;
    e.letter = QStringLiteral("A");
    e.gender = Gender::female;
    e.stroke = Stroke::back;
    e.distance = 50;
    e.lowAge = 9;
    e.highAge = 10;
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    EXPECT_EQ(reportEventLabel(e, db),
              QStringLiteral("#12A ") + e.title(GenderDesignation::boysGirls, db.preferences.openDesignation));
    EXPECT_TRUE(reportEventLabel(e, db).startsWith(QStringLiteral("#12A Girls")));
}

} // namespace
} // namespace report_context_ops_test
