/*
 * Builds one in-memory database whose records refer to three athletes, two teams and an ID that no
 * athlete has, and returns it together with the IDs of those records. Each section fills local
 * records, notes their ids in `c` and copies the records into a list of `db`. Later sections refer
 * to earlier records through `c`, so the order matters: teams come before athletes, meets before
 * results, and results before the stopwatch swims saved as them. An ID read from `c` too early
 * would be a null QUuid and the reference would silently point at nothing.
 */
#include "store_test_database.h"

namespace qvl::test::records {

// Distance and time are fixed, so results differ only in whom they refer to. Relays start here
// too: the caller passes no athlete, then sets `isRelay` and the legs on the returned value.
SwimResult individualResult(const QUuid& meetID, std::optional<QUuid> athleteID, std::optional<QUuid> teamID)
{
    SwimResult r;
    r.meetID = meetID;
    r.athleteID = athleteID;
    r.teamID = teamID;
    r.distance = 100;
    r.time = 61.25;
    return r;
}

MeetEntry individualEntry(const QUuid& meetID, std::optional<QUuid> athleteID, std::optional<QUuid> teamID)
{
    MeetEntry e;
    e.meetID = meetID;
    e.athleteID = athleteID;
    e.teamID = teamID;
    return e;
}

CascadeDatabase makeCascadeDatabase()
{
    CascadeDatabase c;
    TeamDatabase& db = c.db;
    // A random ID differs on each call, so a test has to compare with `c.ghost` and cannot spell
    // the value out.
    c.ghost = QUuid::createUuid();

    Facility pool;
    pool.name = QStringLiteral("Aquatic Center");
    pool.location = QStringLiteral("North campus");
    c.facility = pool.id;
    db.facilities = {pool};

    Team sharks;
    sharks.name = QStringLiteral("Sharks");
    sharks.facilityID = pool.id;
    Team rays;
    // Rays gets no facility, so Sharks is the one team that refers to the pool.
    rays.name = QStringLiteral("Rays");
    c.sharks = sharks.id;
    c.rays = rays.id;
    db.teams = {sharks, rays};

    Athlete ann;
    ann.firstName = QStringLiteral("Ann");
    ann.lastName = QStringLiteral("Lee");
    ann.teamID = c.sharks;
    Athlete bo;
    bo.firstName = QStringLiteral("Bo");
    // A single blank is not an empty string: `isEmpty()` is false for it, and it only becomes
    // empty once trimmed.
    bo.preferredName = QStringLiteral(" ");
    bo.lastName = QStringLiteral("Kim");
    bo.teamID = c.sharks;
    bo.team2ID = c.rays;
    Athlete cy;
    cy.firstName = QStringLiteral("Cy");
    cy.lastName = QStringLiteral("Day");
    cy.teamID = c.rays;
    // Mirrors bo: Sharks is the primary team of ann and bo but the second team of cy, so settling
    // a deleted team has to look at both fields.
    cy.team2ID = c.sharks;
    c.ann = ann.id;
    c.bo = bo.id;
    c.cy = cy.id;
    db.athletes = {ann, bo, cy};

    Coach sharksCoach;
    sharksCoach.teamID = c.sharks;
    Coach raysCoach;
    raysCoach.teamID = c.rays;
    c.sharksCoach = sharksCoach.id;
    c.raysCoach = raysCoach.id;
    db.coaches = {sharksCoach, raysCoach};

    Meet meet1;
    meet1.name = QStringLiteral("Dual");
    meet1.facilityID = pool.id;
    meet1.location = QStringLiteral("North campus");
    meet1.preEnteredAthleteIDs = {c.ann, c.bo, c.ghost};
    // The keys are the text form of the IDs, so finding an athlete's sessions needs `uuidText()`.
    // The three athletes are the same as in the list above; keep the two in step.
    meet1.preEnteredSessions = {{uuidText(c.ann), {1, 2}}, {uuidText(c.bo), {2}}, {uuidText(c.ghost), {3}}};
    MeetScoringSettings scoring;
    scoring.teamIDs = {c.sharks, c.rays};
    meet1.scoring = scoring;
    Meet meet2;
    meet2.name = QStringLiteral("Invitational");
    c.meet1 = meet1.id;
    c.meet2 = meet2.id;
    db.meets = {meet1, meet2};

    SwimResult annSwim = individualResult(c.meet1, c.ann, c.sharks);
    SwimResult boSwim = individualResult(c.meet1, c.bo, c.sharks);
    // The team here is cy's second one, so a result's team need not be its athlete's primary team.
    SwimResult cySharksSwim = individualResult(c.meet2, c.cy, c.sharks);
    SwimResult noAthleteSwim = individualResult(c.meet2, std::nullopt, c.sharks);
    SwimResult sharksRelay = individualResult(c.meet1, std::nullopt, c.sharks);
    sharksRelay.isRelay = true;
    sharksRelay.relayLegs = {c.ann, c.bo, std::nullopt, c.ghost};
    // Names pair with legs by position, and this list is shorter than the legs: leg 0 has an empty
    // name, leg 1 is "Bo K.", and legs 2 and 3 have no name at all.
    sharksRelay.relayLegNames = {QString(), QStringLiteral("Bo K.")};
    SwimResult raysRelay = individualResult(c.meet2, std::nullopt, c.rays);
    raysRelay.isRelay = true;
    // ann swims for Rays here although she belongs to Sharks alone, so a search for her cannot
    // stop at her own team's relays.
    raysRelay.relayLegs = {c.cy, c.ann};
    raysRelay.relayLegNames = {QString(), QStringLiteral("Annie L.")};
    SwimResult ghostSwim = individualResult(c.meet2, c.ghost, std::nullopt);
    c.annSwim = annSwim.id;
    c.boSwim = boSwim.id;
    c.cySharksSwim = cySharksSwim.id;
    c.noAthleteSwim = noAthleteSwim.id;
    c.sharksRelay = sharksRelay.id;
    c.raysRelay = raysRelay.id;
    c.ghostSwim = ghostSwim.id;
    // The list order is not the order of construction: the three results of meet1 come first, then
    // the four of meet2. `idsOf()` returns this order, so moving an element changes what tests
    // see.
    db.results = {annSwim, boSwim, sharksRelay, cySharksSwim, raysRelay, noAthleteSwim, ghostSwim};

    MeetEntry annEntry = individualEntry(c.meet1, c.ann, c.sharks);
    MeetEntry boEntry = individualEntry(c.meet2, c.bo, c.sharks);
    MeetEntry cySharksEntry = individualEntry(c.meet2, c.cy, c.sharks);
    MeetEntry sharksRelayEntry = individualEntry(c.meet1, std::nullopt, c.sharks);
    sharksRelayEntry.isRelay = true;
    sharksRelayEntry.relayLegs = {c.bo, c.ann};
    // The prelim legs are held apart from `relayLegs`: ann is the second leg there and the first
    // here, so settling her ID has to visit both lists.
    sharksRelayEntry.prelimRelayLegs = RelayLegs{c.ann, std::nullopt};
    MeetEntry raysRelayEntry = individualEntry(c.meet2, std::nullopt, c.rays);
    raysRelayEntry.isRelay = true;
    raysRelayEntry.relayLegs = {c.cy, std::nullopt, c.ann};
    c.annEntry = annEntry.id;
    c.boEntry = boEntry.id;
    c.cySharksEntry = cySharksEntry.id;
    c.sharksRelayEntry = sharksRelayEntry.id;
    c.raysRelayEntry = raysRelayEntry.id;
    db.entries = {annEntry, sharksRelayEntry, boEntry, cySharksEntry, raysRelayEntry};

    // Fixed noon in UTC, so the rows do not depend on the clock or time zone of the machine.
    const QDateTime day = QDateTime(QDate(2024, 3, 4), QTime(12, 0), Qt::UTC);
    AttendanceRecord annRow(QUuid::createUuid(), day, c.ann, true, 3000, std::nullopt, QString());
    AttendanceRecord boRow(QUuid::createUuid(), day, c.bo, false, 0, std::nullopt, QStringLiteral("sick"));
    c.annRow = annRow.id;
    c.boRow = boRow.id;
    db.attendance = {annRow, boRow};

    AttendanceSessionEntry sharksSession;
    sharksSession.teamID = c.sharks;
    AttendanceMark annMark;
    annMark.athleteID = c.ann;
    annMark.codeToken = QStringLiteral("P");
    AttendanceMark boMark;
    boMark.athleteID = c.bo;
    boMark.codeToken = QStringLiteral("AE");
    sharksSession.records = {annMark, boMark};
    AttendanceSessionEntry raysSession;
    raysSession.teamID = c.rays;
    AttendanceMark cyMark;
    cyMark.athleteID = c.cy;
    raysSession.records = {cyMark};
    c.sharksSession = sharksSession.id;
    c.raysSession = raysSession.id;
    db.attendanceSessions = {sharksSession, raysSession};

    PracticeGroup sharksGroup;
    sharksGroup.name = QStringLiteral("Senior 1");
    sharksGroup.teamID = c.sharks;
    sharksGroup.athleteIDs = {c.ann, c.bo};
    PracticeGroup openGroup;
    openGroup.name = QStringLiteral("Open");
    // A group without a team may mix athletes of both, here cy of Rays and ann of Sharks.
    openGroup.athleteIDs = {c.cy, c.ann};
    c.sharksGroup = sharksGroup.id;
    c.openGroup = openGroup.id;
    db.practiceGroups = {sharksGroup, openGroup};

    RelayBestTime sharksBest;
    sharksBest.teamID = c.sharks;
    // Empty slots are stored explicitly here, while `raysBest` simply has a shorter list. The
    // names are one joined string, not one per leg.
    sharksBest.legIDs = {c.ann, c.bo, std::nullopt, std::nullopt};
    sharksBest.legNames = QStringLiteral("Lee, Kim");
    RelayBestTime raysBest;
    raysBest.teamID = c.rays;
    raysBest.legIDs = {c.cy, c.ghost};
    c.sharksBest = sharksBest.id;
    c.raysBest = raysBest.id;
    db.relayBestTimes = {sharksBest, raysBest};

    StopwatchSwim annWatch;
    annWatch.athleteID = c.ann;
    annWatch.savedResultID = c.annSwim;
    StopwatchSwim relayWatch;
    relayWatch.athleteID = c.bo;
    relayWatch.savedResultID = c.sharksRelay;
    StopwatchSwim boWatch;
    // No athlete is set, so this swim leads to bo only through its saved result. `relayWatch` is
    // the reverse: it names bo, but its result is a relay without an athlete.
    boWatch.savedResultID = c.boSwim;
    c.annWatch = annWatch.id;
    c.relayWatch = relayWatch.id;
    c.boWatch = boWatch.id;
    db.pastSwims = {annWatch, relayWatch, boWatch};

    JournalEntry annNote;
    annNote.athleteID = c.ann;
    JournalEntry cyNote;
    cyNote.athleteID = c.cy;
    c.annNote = annNote.id;
    c.cyNote = cyNote.id;
    db.journal = {annNote, cyNote};

    PracticeCalendarEntry sharksPractice;
    sharksPractice.teamID = c.sharks;
    sharksPractice.groupID = c.sharksGroup;
    PracticeCalendarEntry raysPractice;
    raysPractice.teamID = c.rays;
    c.sharksPractice = sharksPractice.id;
    c.raysPractice = raysPractice.id;
    db.practiceEntries = {sharksPractice, raysPractice};

    SeasonPlanRecord sharksPlan;
    sharksPlan.teamID = c.sharks;
    SeasonPlanRecord raysPlan;
    raysPlan.teamID = c.rays;
    c.sharksPlan = sharksPlan.id;
    c.raysPlan = raysPlan.id;
    db.seasonPlans = {sharksPlan, raysPlan};

    FavoriteFilter sharksFilter;
    sharksFilter.name = QStringLiteral("Sharks only");
    sharksFilter.teamID = c.sharks;
    c.sharksFilter = sharksFilter.id;
    db.favoriteFilters = {sharksFilter};

    FacilitySetup setup;
    setup.facilityID = pool.id;
    // The setup keeps the facility's name as well as its ID, so both are taken from `pool` to
    // agree.
    setup.facilityName = pool.name;
    db.facilitySetup = setup;

    return c;
}

} // namespace qvl::test::records
