/*
 * Tests the path from a report's id to the data its builder receives. A ReportOptionGroups bit set
 * says which filters a report offers. ReportFilterSet::makeContext takes that set and a base
 * ReportContext and returns a context with labels and switches and, when a record filter is
 * active, a thinned copy of the database with a new index. Later tests call ReportRecordFilter and
 * the helpers for age bands, entry ages and places directly. Fixture supplies the meet: edit its
 * db first, then call base(), which copies it and builds the index.
 */
#include "reports/catalog/report_catalog.h"
#include "reports/settings/report_option_groups.h"
#include "reports/settings/report_record_filter.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>
#include <thread>

using namespace qvl;

namespace {

using G = ReportOptionGroups;

// The raw values are compared, not the named members, so renumbering a bit or moving a report to
// another row fails here even if the code still agrees with itself.
TEST(ReportOptionGroups, TableHoldsEveryReportWithItsValue)
{
    // Values as the sum of each report's member bits, written out by hand.
    const std::vector<std::pair<qint64, std::vector<const char*>>> expected{
        {0, {"teams", "codes", "importLog", "diveCatalog", "attendanceCodes", "standards", "records", "zp.distanceSplits", "meetAgeGroups", "meets", "journal"}},
        {2, {"practiceCalendar", "seasonPlan", "practiceGroups"}},
        {6, {"md.meetSummary"}},
        {30, {"attendanceSummary", "attendanceDetail", "attendanceGrid"}},
        {61, {"athletes", "registration", "medical", "labels", "goals", "zp.birthdays", "zp.rosterContacts", "zp.teamSummary", "attendance"}},
        {2053, {"md.medalCount"}},
        {3788, {"meetEvents"}},
        {3790, {"predict"}},
        {4036, {"teamScores", "runningScore"}},
        {8509, {"seasonSheet"}},
        {9789, {"powerPoints", "zp.bestTimesAthlete", "zp.cutsAchieved"}},
        {32573, {"splashes", "zp.seasonResults", "zp.seasonPoints", "zp.seasonSummary"}},
        {43069, {"multiMeet"}},
        {1058365, {"topTimesSheet"}},
        {1060413, {"topTimesEvent"}},
        {1584701, {"topTimesName"}},
        {8392397, {"eligibility"}},
        {8419277, {"md.standardsAtMeet"}},
        {8421325, {"improvement"}},
        {8433405, {"notEntered"}},
        {8486861, {"noShows", "awardLabels"}},
        {8498893, {"entriesEvent", "entriesName", "entriesSheet", "fees", "splitSheets", "dualLineup", "zp.psychSheet", "zp.entrySummary", "zp.entriesHeatLane", "zp.entryTotals", "zp.relayLegs", "bonusCheck", "diveSheets", "md.laneTimer", "md.checkIn", "md.entryCards", "md.scratchList"}},
        {8519629, {"zp.seedVsSwum"}},
        {8610253, {"divingResults"}},
        {9011149, {"zp.resultsScored"}},
        {9142221, {"resultsEvent", "resultsName"}},
        {16781117, {"highPoint"}},
        {16789253, {"recordMatch"}},
    };
    const auto& table = G::table();
    qsizetype count = 0;
    for (const auto& [value, ids] : expected) {
        for (const char* id : ids) {
            ++count;
            const auto found = table.constFind(QString::fromLatin1(id));
            // ASSERT, not EXPECT: a missing id gives the end iterator, which the next line must
            // not dereference.
            ASSERT_NE(found, table.constEnd()) << id;
            EXPECT_EQ(found->rawValue(), value) << id;
        }
    }
    EXPECT_EQ(count, 74);
    // The loop shows that the listed ids are in the table; equal sizes show that the table holds
    // no others. A repeated id in the list would raise count above the number of hash keys and
    // fail here too.
    EXPECT_EQ(table.size(), count); // ids are unique across the rows
}

TEST(ReportOptionGroups, TableIsBuiltOnceUnderConcurrentFirstUse)
{
    // Each thread writes its own slot and the slots are read after the joins, so the test needs no
    // lock. Equal addresses mean that the four callers got one and the same table.
    const QHash<QString, ReportOptionGroups>* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &G::table(); });
    for (auto& t : threads)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
}

TEST(ReportOptionGroups, SetOperations)
{
    G a{G::teams, G::gender};
    G b{G::gender, G::meet};
    // The sum fixes three bits at once: teams is 1, gender 4 and meet 16777216. The shared gender
    // bit is counted once, so the union is 16777221.
    EXPECT_EQ(a.unite(b).rawValue(), 1 + 4 + 16777216);
    EXPECT_EQ(a.intersect(b), G{G::gender});
    EXPECT_EQ(a.subtract(b), G{G::teams});
    EXPECT_EQ(a.symmetricDifference(b), (G{G::teams, G::meet}));
    a.remove(G::teams);
    EXPECT_TRUE(a.contains(G::gender));
    EXPECT_FALSE(a.contains(G::teams));
    EXPECT_TRUE(G{}.isEmpty());
    // A set built from a member and one built from the raw number must hash alike, as equal keys
    // have to in a QHash.
    EXPECT_EQ(qHash(G{G::gender}), qHash(G(4)));
}

TEST(ReportOptionGroups, NeedsFlagsAdjustTheTable)
{
    struct Case {
        const char* id;
        bool needsMeet;
        bool needsDates;
        qint64 expected;
    };
    // needsMeet takes the meet bit away and needsDates adds 2097152. For recordMatch with both,
    // 16789253 - 16777216 + 2097152 = 2109189. An id missing from the table starts from 30 instead
    // of 0, and the flags are applied to that. "teams" is in the table with 0, so it must not get
    // this fallback.
    const Case cases[] = {
        {"teams", false, false, 0},
        {"journal", false, true, 2097152},
        {"practiceCalendar", false, true, 2 + 2097152},
        {"highPoint", false, false, 16781117},
        {"highPoint", true, false, 16781117 - 16777216},
        {"recordMatch", true, true, 16789253 - 16777216 + 2097152},
        {"noSuchReport", false, false, 30},
        {"noSuchReport", false, true, 30 + 2097152},
    };
    for (const Case& c : cases) {
        ReportSpec spec;
        spec.id = QString::fromLatin1(c.id);
        spec.needsMeet = c.needsMeet;
        spec.needsDates = c.needsDates;
        EXPECT_EQ(reportOptionGroups(spec).rawValue(), c.expected) << c.id << c.needsMeet << c.needsDates;
    }
    const auto& table = G::table();
    EXPECT_TRUE(table.value(QStringLiteral("topTimesName")).contains(G::splits));
    EXPECT_TRUE(table.value(QStringLiteral("topTimesName")).contains(G::showConverted));
    // topTimesSheet has neither of the two groups, so containsAny is false; one shared group would
    // be enough to make it true.
    EXPECT_FALSE(table.value(QStringLiteral("topTimesSheet")).containsAny(G{G::relayMode, G::splits}));
}

// A small meet: two teams, an event list, swims and entries.
struct Fixture {
    TeamDatabase db;
    // gone is never put into db.teams. Its id stands for a chosen team that no longer exists.
    Team abc, xyz, gone;
    Meet meet;
    Athlete ann, bob, cal;

    // db takes copies, so teams, athletes and events are filled in before they are assigned. Later
    // changes to ann or meet don't reach db, and changes to db don't reach them. Cal's first team
    // is XYZ and his second ABC, which separates the rules that look at one team from those that
    // look at both.
    Fixture()
    {
        abc.code = QStringLiteral("ABC");
        xyz.code = QStringLiteral("XYZ");
        ann.lastName = QStringLiteral("Ann");
        ann.teamID = abc.id;
        ann.gender = Gender::female;
        ann.groupCode = QStringLiteral("A");
        bob.lastName = QStringLiteral("Bob");
        bob.teamID = xyz.id;
        bob.groupCode = QStringLiteral("B");
        cal.lastName = QStringLiteral("Cal");
        cal.teamID = xyz.id;
        cal.team2ID = abc.id;
        db.teams = {abc, xyz};
        db.athletes = {ann, bob, cal};
        // Event 3 is in session 5, so mixing up event and session numbers shows. It is also the
        // one relay, is mixed and has the open band 0-109.
        meet.events = {event(1, Gender::female, 100, 1, 11, 12), event(2, Gender::male, 100, 2, 9, 10),
                       event(3, Gender::mixed, 200, 5, 0, 109, true)};
        db.meets = {meet};
    }

    MeetEvent event(qint64 number, Gender g, qint64 distance, qint64 session, qint64 low, qint64 high,
                    bool relay = false)
    {
        MeetEvent e;
        e.number = number;
        e.gender = g;
        e.distance = distance;
        e.session = session;
        e.lowAge = low;
        e.highAge = high;
        e.isRelay = relay;
        return e;
    }

    // eventNumber is 1-based and must name one of the meet's events, since it is used as an index
    // without a check. The event's gender, distance and ages are copied into the swim. Status,
    // stroke and age at the meet keep their defaults. The event comes from meet, not from db, so a
    // swim can still be made for an event a test has removed from its database.
    SwimResult swim(const Athlete& who, qint64 eventNumber, qint64 place = 0, double time = 60)
    {
        const MeetEvent& e = meet.events[size_t(eventNumber - 1)];
        SwimResult s;
        s.meetID = meet.id;
        s.eventID = e.id;
        s.eventNumber = eventNumber;
        s.athleteID = who.id;
        s.gender = e.gender;
        s.distance = e.distance;
        s.isRelay = e.isRelay;
        s.lowAge = e.lowAge;
        s.highAge = e.highAge;
        s.place = place;
        s.time = time;
        return s;
    }

    // The entry has no team of its own, so a team test has to go through its athlete.
    MeetEntry entry(const Athlete& who, qint64 eventNumber)
    {
        MeetEntry m;
        m.meetID = meet.id;
        m.eventID = meet.events[size_t(eventNumber - 1)].id;
        m.athleteID = who.id;
        return m;
    }

    // The context is a snapshot: index and data come from db as it is now. Set db.results and
    // db.entries before calling this, or the filters won't see them.
    ReportContext base() const
    {
        ReportContext c;
        c.db = db;
        c.index = DatabaseIndex(db);
        return c;
    }
};

TEST(ReportContextFromFilters, LabelsForTheOfferedFilters)
{
    Fixture f;
    ReportFilterSet filters;
    // Labels don't repeat the input. The unknown team is left out, "3, 1-2, x" becomes the one
    // range 1-3 with the unreadable part skipped, and sessions, strokes and distances come in a
    // fixed order, not the order typed. DQ and DNF share one label.
    filters.teamIDs = {f.abc.id, f.gone.id, f.xyz.id};
    filters.sessions = {5, 2};
    filters.includeDQ = false;
    filters.includeDNF = false;
    filters.placesPerEvent = 3;
    filters.eventNumbers = QStringLiteral("3, 1-2, x");
    filters.rounds = {Round::prelim, Round::final};
    filters.strokes = {Stroke::fly, Stroke::free};
    filters.distances = {200, 50};
    filters.relayMode = ReportRelayMode::relay;
    filters.resultCourses = {Course::lcm, Course::scy};
    filters.heatParity = ReportHeatParity::odd;
    filters.includeExhibition = false;
    filters.includeBonus = false;
    const G all{G::teams, G::eventNumbers, G::sessions, G::rounds, G::strokes, G::distances, G::relayMode,
                G::resultCourses, G::exhibition, G::resultStatuses, G::entryFlags, G::heatParity,
                G::placesPerEvent};
    const ReportContext c = filters.makeContext(all, f.base());
    EXPECT_EQ(c.extraFilterLabels,
              (QStringList{"ABC + XYZ", "Events 1-3", "Sessions 2, 5", "Finals / Prelims", "Freestyle, Butterfly",
                           "50/200", "Relays only", "SCY/LCM", "Odd heats", "no exhibition", "no DQ/DNF",
                           "no bonus", "top 3 per event"}));
    // Two known teams can't be expressed by the single teamID, so it stays unset and the label
    // names them.
    EXPECT_FALSE(c.teamID.has_value());
    // "Relays only" is carried by the relay mode; the separate includeRelays switch stays on.
    EXPECT_FALSE(c.includeRelays == false);

    // One session; one valid team sets the team and adds no label.
    filters.sessions = {3};
    filters.teamIDs = {f.gone.id, f.xyz.id};
    // filters still holds the strokes, places and other choices from above. With just teams and
    // sessions offered, none of them may leave a label.
    const ReportContext one = filters.makeContext(G{G::teams, G::sessions}, f.base());
    EXPECT_EQ(one.extraFilterLabels, QStringList{"Session 3"});
    EXPECT_EQ(one.teamID, f.xyz.id);
}

TEST(ReportContextFromFilters, GroupLabelOnlyWithoutAthleteSort)
{
    Fixture f;
    ReportFilterSet filters;
    filters.group = QStringLiteral("A");
    // The same choice is made twice and the offered groups alone differ: once athleteSort is
    // offered too, "Group A" no longer appears among the extra labels.
    const G swims{G::ageGroup, G::swimAthleteFilters};
    EXPECT_EQ(filters.makeContext(swims, f.base()).extraFilterLabels, QStringList{"Group A"});
    EXPECT_TRUE(filters.makeContext(swims.unite(G{G::athleteSort}), f.base()).extraFilterLabels.isEmpty());
}

TEST(ReportContextFromFilters, FiltersOutsideTheGroupsHaveNoEffect)
{
    Fixture f;
    f.db.results = {f.swim(f.ann, 1), f.swim(f.bob, 2)};
    ReportFilterSet filters;
    // The choices below differ from the values expected later, so a filter that got past the empty
    // group set would show up in one of the checks.
    filters.teamIDs = {f.abc.id};
    filters.gender = Gender::female;
    filters.group = QStringLiteral("A");
    filters.lowAge = 11;
    filters.highAge = 12;
    filters.includeInactive = true;
    filters.athleteSort = ReportAthleteSort::team;
    filters.relayMode = ReportRelayMode::individual;
    filters.includeExhibition = false;
    filters.showConverted = false;
    filters.includeSplits = true;
    filters.strokes = {Stroke::back};
    filters.placesPerEvent = 1;
    ReportContext base = f.base();
    base.lowAge = 5; // replaced by the default, like every field the groups govern
    base.extraFilterLabels = {QStringLiteral("old")};
    base.topN = 7; // kept
    // An empty set means that the report offers no filters. Fields governed by a group go back to
    // their defaults, even those already set in the base; topN, which no group governs here, is
    // handed through.
    const ReportContext c = filters.makeContext(G{}, base);
    EXPECT_FALSE(c.teamID.has_value());
    EXPECT_FALSE(c.gender.has_value());
    EXPECT_EQ(c.group, QString());
    EXPECT_EQ(c.lowAge, 0);
    EXPECT_EQ(c.highAge, 109);
    EXPECT_FALSE(c.includeInactive);
    EXPECT_EQ(c.athleteSort, ReportAthleteSort::lastName);
    EXPECT_EQ(c.relayFilter, ReportRelayMode::both);
    EXPECT_TRUE(c.includeRelays);
    EXPECT_TRUE(c.includeExhibition);
    EXPECT_TRUE(c.showConverted);
    EXPECT_FALSE(c.includeSplits);
    EXPECT_TRUE(c.strokeFilter.empty());
    EXPECT_TRUE(c.extraFilterLabels.isEmpty());
    EXPECT_EQ(c.topN, 7);
    // No record filter: the base's data is handed on as it was.
    EXPECT_EQ(c.db.results, base.db.results);
    EXPECT_EQ(c.db.athletes, base.db.athletes);
    EXPECT_EQ(c.index.resultsByMeet, base.index.resultsByMeet);
}

TEST(ReportContextFromFilters, FiltersACopyAndRebuildsItsIndex)
{
    Fixture f;
    SwimResult relay = f.swim(f.bob, 3);
    // A relay has no single swimmer, so its team has to come from the record and its people from
    // the legs, where an empty slot must do no harm.
    relay.athleteID = std::nullopt;
    relay.teamID = f.xyz.id;
    relay.relayLegs = {f.cal.id, std::nullopt};
    f.db.results = {f.swim(f.ann, 1), f.swim(f.bob, 2), relay};
    f.db.entries = {f.entry(f.ann, 1), f.entry(f.bob, 2)};
    ReportFilterSet filters;
    filters.teamIDs = {f.xyz.id};
    filters.sessions = {2, 5};
    const ReportContext base = f.base();
    // Traced through: Ann's swim is for ABC in session 1 and fails both filters. Bob's is for XYZ
    // in session 2, and the relay is for XYZ in session 5, so two swims stay. Of the two entries
    // Bob's remains.
    const ReportContext c = filters.makeContext(G{G::teams, G::sessions}, base);
    ASSERT_EQ(c.db.results.size(), 2);
    EXPECT_EQ(c.db.results[0].eventNumber, 2);
    EXPECT_EQ(c.db.results[1].eventNumber, 3);
    ASSERT_EQ(c.db.entries.size(), 1);
    EXPECT_EQ(c.db.entries[0].athleteID, f.bob.id);
    // Event lists thinned to sessions 2 and 5; meets kept.
    ASSERT_EQ(c.db.meets.size(), 1);
    EXPECT_EQ(c.db.meets[0].events.size(), 2u);
    // Bob by his team, Cal by his relay leg; Ann dropped.
    ASSERT_EQ(c.db.athletes.size(), 2);
    EXPECT_EQ(c.db.athletes[0].id, f.bob.id);
    EXPECT_EQ(c.db.athletes[1].id, f.cal.id);
    // The index has to be built again from the thinned data. One copied from the base would still
    // list three swims and find Ann.
    EXPECT_EQ(c.index.resultsByMeet.value(f.meet.id).size(), 2);
    EXPECT_FALSE(c.index.athletes.contains(f.ann.id));
    // The base is untouched.
    EXPECT_EQ(base.db.results.size(), 3);
    EXPECT_EQ(base.db.meets[0].events.size(), 3u);
}

TEST(ReportContextFromFilters, SingleTeamSetsTheTeamWithoutFilteringSwims)
{
    Fixture f;
    f.db.results = {f.swim(f.ann, 1), f.swim(f.bob, 2)};
    ReportFilterSet filters;
    filters.teamIDs = {f.gone.id, f.xyz.id, f.abc.id};
    const ReportContext c = filters.makeContext(G{G::singleTeam, G::teams}, f.base());
    // The first known id in the chosen order wins. XYZ comes before ABC in the choice although
    // db.teams lists ABC first, and the unknown id ahead of it is passed over.
    EXPECT_EQ(c.teamID, f.xyz.id);
    // With singleTeam offered the team is handed to the report as a setting, and both teams' swims
    // stay, unlike the thinning in the test above.
    EXPECT_EQ(c.db.results.size(), 2);
    EXPECT_TRUE(c.extraFilterLabels.isEmpty());

    // A choice of unknown teams alone leaves no team and no label, as if nothing had been chosen.
    filters.teamIDs = {f.gone.id};
    const ReportContext none = filters.makeContext(G{G::teams}, f.base());
    EXPECT_FALSE(none.teamID.has_value());
    EXPECT_TRUE(none.extraFilterLabels.isEmpty());
}

TEST(ReportContextFromFilters, UnreadableEventNumbersAndZeroPlacesAreNoFilter)
{
    Fixture f;
    f.db.results = {f.swim(f.ann, 1), f.swim(f.bob, 2)};
    ReportFilterSet filters;
    filters.eventNumbers = QStringLiteral("abc");
    filters.placesPerEvent = 0;
    // Text without a readable number yields no event numbers. That must mean "no filter"; taken as
    // an empty selection it would drop both swims. A limit of 0 places is likewise off.
    const ReportContext c = filters.makeContext(G{G::eventNumbers, G::placesPerEvent}, f.base());
    EXPECT_TRUE(c.extraFilterLabels.isEmpty());
    EXPECT_EQ(c.db.results.size(), 2);
}

// The age switches: lowAge 0 with highAge 109 is no age filter, 108 is one.
TEST(ReportContextFromFilters, AgeFilterThinsSwimsOnlyWhenActive)
{
    Fixture f;
    SwimResult young = f.swim(f.ann, 1);
    young.ageAtMeet = 9;
    f.db.results = {young};
    const G groups{G::ageGroup, G::swimAthleteFilters};
    ReportFilterSet filters;
    EXPECT_EQ(filters.makeContext(groups, f.base()).db.results.size(), 1);
    filters.highAge = 108;
    EXPECT_EQ(filters.makeContext(groups, f.base()).db.results.size(), 1); // 9 is within 0-108
    filters.lowAge = 10;
    // The event's band of 11-12 lies within 10-108, so it is the swimmer's age of 9 at the meet
    // that drops the swim.
    EXPECT_EQ(filters.makeContext(groups, f.base()).db.results.size(), 0);
}

// ---- record tests ----

ReportRecordFilter recordFilter(const DatabaseIndex& index)
{
    // The filter keeps a pointer, so the index must outlive it; don't pass a temporary. Its tests
    // are still off, and each test turns on what it needs.
    ReportRecordFilter r;
    r.index = &index;
    return r;
}

TEST(ReportRecordFilter, TeamTestUsesTheSwimmersPrimaryTeam)
{
    Fixture f;
    const DatabaseIndex index(f.db);
    ReportRecordFilter r = recordFilter(index);
    r.teamSet = std::make_shared<const QSet<QUuid>>(QSet<QUuid>{f.abc.id});
    EXPECT_TRUE(r.passesTeam(std::nullopt, f.ann.id));
    // passesTeam and keepsAthlete differ on purpose: Cal's second team doesn't make his swims
    // count for ABC, but it does keep him in the athlete list below.
    EXPECT_FALSE(r.passesTeam(std::nullopt, f.cal.id)); // on ABC only as second team
    EXPECT_FALSE(r.passesTeam(std::nullopt, QUuid::createUuid())); // unknown athlete
    EXPECT_TRUE(r.passesTeam(f.abc.id, f.bob.id)); // the record's own team first
    EXPECT_TRUE(r.keepsAthlete(f.cal, {}));
    EXPECT_FALSE(r.keepsAthlete(f.bob, {}));
    // The second argument holds ids that are kept whatever their team, here Bob, who failed one
    // line earlier with an empty set.
    EXPECT_TRUE(r.keepsAthlete(f.bob, {f.bob.id}));
}

TEST(ReportRecordFilter, EventRules)
{
    Fixture f;
    const DatabaseIndex index(f.db);
    ReportRecordFilter r = recordFilter(index);
    // The value and its switch are set separately; genderOn is what the other tests leave off.
    r.gender = Gender::female;
    r.genderOn = true;
    EXPECT_TRUE(r.passesEvent(f.meet.events[2])); // mixed relay passes F
    EXPECT_FALSE(r.passesEvent(f.meet.events[1]));

    ReportRecordFilter d = recordFilter(index);
    d.distances = {50, 100};
    MeetEvent longFree = f.event(4, Gender::female, 500, 1, 0, 109);
    // A dive has no distance to compare, so the distance filter lets it through although 0 is not
    // in {50, 100}. The 500 is an ordinary event and fails.
    MeetEvent board = f.event(5, Gender::female, 0, 1, 0, 109);
    board.stroke = Stroke::diving;
    EXPECT_FALSE(d.passesEvent(longFree));
    EXPECT_TRUE(d.passesEvent(board));

    ReportRecordFilter s = recordFilter(index);
    s.sessions = {1};
    // Session 0 means that none was given. Such an event fails an active session filter instead of
    // passing as unknown.
    MeetEvent noSession = f.event(6, Gender::female, 100, 0, 0, 109);
    EXPECT_FALSE(s.passesEvent(noSession));
}

TEST(ReportRecordFilter, AgeBandOverlap)
{
    struct Case {
        qint64 bandLow, bandHigh, filterLow, filterHigh;
        bool expected;
    };
    // Two bands overlap when each starts no later than the other ends: 11-12 and 12-14 share age
    // 12, while 13-109 starts after 12. Both ends count as inside.
    const Case cases[] = {
        {11, 12, 12, 14, true}, {9, 10, 12, 14, false}, {0, 99, 12, 14, true},
        {15, 99, 12, 14, false}, {15, 99, 14, 16, true}, {13, 109, 0, 12, false},
        {0, 8, 0, 109, true},    // no filter ages
        {15, 99, 10, 99, true},  // filter high 99 is open
    };
    for (const Case& c : cases) {
        ReportFilterSet filters;
        filters.lowAge = c.filterLow;
        filters.highAge = c.filterHigh;
        EXPECT_EQ(ageBandOverlaps(c.bandLow, c.bandHigh, true, filters), c.expected)
            << c.bandLow << "-" << c.bandHigh << " vs " << c.filterLow << "-" << c.filterHigh;
        // With the switch off the ages aren't compared, so even 9-10 against 12-14 passes.
        EXPECT_TRUE(ageBandOverlaps(c.bandLow, c.bandHigh, false, filters));
    }
}

TEST(ReportRecordFilter, SwimTests)
{
    Fixture f;
    const DatabaseIndex index(f.db);
    ReportRecordFilter r = recordFilter(index);
    r.statusOn = true;
    // includeDNF also governs the status dfs, while a scratch follows includeNoShows. That is why
    // the scratch passes until the second switch is turned off.
    r.filters.includeDNF = false;
    SwimResult dfs = f.swim(f.ann, 1);
    dfs.status = ResultStatus::dfs;
    SwimResult scratch = f.swim(f.ann, 1);
    scratch.status = ResultStatus::scratch;
    EXPECT_FALSE(r.passesSwim(dfs));
    EXPECT_TRUE(r.passesSwim(scratch));
    r.filters.includeNoShows = false;
    EXPECT_FALSE(r.passesSwim(scratch));

    ReportRecordFilter odd = recordFilter(index);
    odd.heatParity = ReportHeatParity::odd;
    SwimResult s = f.swim(f.ann, 1);
    // Heat 0 is even by arithmetic but really means no heat, and it fails. The first pair is
    // spelled out because the loop takes its element type from it.
    for (auto [heat, pass] : {std::pair{0, false}, {1, true}, {2, false}, {3, true}}) {
        s.heat = heat;
        EXPECT_EQ(odd.passesSwim(s), pass) << heat;
    }

    // Filter ages 10-12 test swimmers by their age at the meet; 0 is unknown.
    ReportRecordFilter ages = recordFilter(index);
    ages.athleteFiltersOn = true;
    ages.ageOn = true;
    ages.filters.lowAge = 10;
    ages.filters.highAge = 12;
    // Both limits belong to the range. An unknown age passes, since a swim shouldn't vanish for
    // missing data, while 9 and 13 just miss.
    for (auto [age, pass] : {std::pair{0, true}, {10, true}, {12, true}, {13, false}, {9, false}}) {
        s.ageAtMeet = age;
        EXPECT_EQ(ages.passesSwim(s), pass) << age;
    }
    s.athleteID = QUuid::createUuid(); // unknown swimmer fails an active age filter
    // 11 would be in range, so the failure comes from the swimmer who can't be found.
    s.ageAtMeet = 11;
    EXPECT_FALSE(ages.passesSwim(s));

    // Session filter finds the swim's event; a swim without one fails it.
    ReportRecordFilter sessions = recordFilter(index);
    sessions.eventLevel = true;
    sessions.sessions = {2};
    EXPECT_TRUE(sessions.passesSwim(f.swim(f.bob, 2)));
    SwimResult lost = f.swim(f.bob, 2);
    // Both links to the event are removed first: the id alone isn't enough, because the number
    // serves as a second way to find it.
    lost.eventID = std::nullopt;
    lost.eventNumber = 0;
    EXPECT_FALSE(sessions.passesSwim(lost));
    lost.eventNumber = 2; // found again by number
    EXPECT_TRUE(sessions.passesSwim(lost));
}

TEST(ReportRecordFilter, EntryTests)
{
    Fixture f;
    TeamDatabase db = f.db;
    // The event is erased from the copy in db, while f.meet still has it. The entry made next
    // therefore carries the id of an event the index doesn't know.
    db.meets[0].events.erase(db.meets[0].events.begin()); // event 1 deleted
    const DatabaseIndex index(db);
    MeetEntry orphan = f.entry(f.ann, 1);
    ReportRecordFilter r = recordFilter(index);
    EXPECT_TRUE(r.passesEntry(orphan));
    r.eventLevel = true;
    // An id that leads nowhere fails once event tests are on, but an entry with no event id at all
    // passes. The two cases must not be merged.
    EXPECT_FALSE(r.passesEntry(orphan));
    MeetEntry noEvent = orphan;
    noEvent.eventID = std::nullopt;
    EXPECT_TRUE(r.passesEntry(noEvent));

    ReportRecordFilter flags = recordFilter(index);
    flags.entryFlagsOn = true;
    flags.filters.includeScratched = false;
    MeetEntry scratched = f.entry(f.bob, 2);
    scratched.isScratched = true;
    EXPECT_FALSE(flags.passesEntry(scratched));
    // includeScratched is still false; it has an effect only while entryFlagsOn is set.
    flags.entryFlagsOn = false;
    EXPECT_TRUE(flags.passesEntry(scratched));

    // Entry age: from the birth date at the meet's age-up date.
    Athlete born = f.ann;
    born.birthDate = QDateTime(QDate(2010, 6, 1), QTime(12, 0), QTimeZone::utc());
    born.age = 40;
    Meet meet = f.meet;
    meet.ageUpDate = QDateTime(QDate(2022, 5, 31), QTime(12, 0), QTimeZone::utc());
    TeamDatabase aged = f.db;
    aged.athletes = {born};
    aged.meets = {meet};
    const DatabaseIndex agedIndex(aged);
    // The age-up date is one day before the twelfth birthday, so the age is 11. The stored age of
    // 40 shows which source was used: it returns below, where the meet can't be found.
    EXPECT_EQ(entryAge(&born, f.entry(born, 1), agedIndex), 11);
    MeetEntry elsewhere = f.entry(born, 1);
    elsewhere.meetID = QUuid::createUuid();
    EXPECT_EQ(entryAge(&born, elsewhere, agedIndex), 40);
    EXPECT_EQ(entryAge(nullptr, elsewhere, agedIndex), 0);
}

TEST(ReportRecordFilter, TopPlacesPerEvent)
{
    Fixture f;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SwimResult dq = f.swim(f.bob, 1, 0, 55);
    dq.status = ResultStatus::dq;
    const QList<SwimResult> swims{f.swim(f.ann, 1, 4, 64), f.swim(f.ann, 1, 2, 62), f.swim(f.ann, 1, 0, nan),
                                  f.swim(f.ann, 1, 1, 61), f.swim(f.ann, 1, 0, inf), dq,
                                  f.swim(f.ann, 1, 2, 63), f.swim(f.ann, 1, 0, 70), f.swim(f.bob, 2, 0, 80)};
    // The limit counts swims within an event. Event 1 keeps places 1, 2 and 2 and loses place 4
    // and the unplaced swims. Event 2's swim has no place but is alone there, so it stays. The
    // result keeps the input order, which is why place 2 comes before place 1.
    const QList<SwimResult> top3 = topPlacesPerEvent(swims, 3);
    ASSERT_EQ(top3.size(), 4); // three of event 1, the one swim of event 2
    EXPECT_EQ(top3[0].place, 2);
    EXPECT_EQ(top3[1].place, 1);
    EXPECT_EQ(top3[2].place, 2);
    EXPECT_EQ(top3[3].eventNumber, 2);

    QList<SwimResult> unplaced{swims[2], swims[4], dq, swims[7]};
    // Comparing a NaN with < is false both ways, which would break the ordering a sort relies on.
    // The comparison must treat NaN and infinity as equal to each other, and the stable sort then
    // keeps them in list order.
    std::stable_sort(unplaced.begin(), unplaced.end(), resultPlaceOrder);
    EXPECT_EQ(unplaced[0].time, 70); // the only valid mark
    EXPECT_EQ(unplaced[1].time, 55); // DQ: a finite mark, not valid
    EXPECT_TRUE(std::isnan(unplaced[2].time)); // not-a-number and infinity last, in database order
    EXPECT_TRUE(std::isinf(unplaced[3].time));

    SwimResult diveA = f.swim(f.ann, 1);
    diveA.stroke = Stroke::diving;
    diveA.divePointsTotal = 200;
    SwimResult diveB = diveA;
    diveB.divePointsTotal = 250;
    // Both dives have place 0 and the same time of 60, so the points decide, and here more is
    // better: 250 goes before 200.
    EXPECT_TRUE(resultPlaceOrder(diveB, diveA));
}

TEST(ReportRecordFilter, PlaceGroupKey)
{
    SwimResult s;
    s.meetID = QUuid(QStringLiteral("{12345678-1234-1234-1234-123456789abc}"));
    s.eventNumber = 12;
    s.gender = Gender::female;
    s.distance = 100;
    s.lowAge = 11;
    s.highAge = 12;
    // The whole string is fixed, including parts from fields the test leaves at their defaults.
    // The meet id appears without braces and in capitals although it was given in small letters.
    EXPECT_EQ(placeGroupKey(s), QStringLiteral("12345678-1234-1234-1234-123456789ABC|12|F|A|100|false|11-12|F"));
}

} // namespace
