// Preset meet templates and the meet setup edits.

#include "analysis/meet_setup_edits.h"
#include "analysis/preset_meet_template.h"
#include "analysis_fixture.h"

#include "model/team_database.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// The pairs pin two things at once: the order in which allPresetMeetTemplates lists the templates
// and the number of events in the list of each. Adding or moving a template means changing the
// same position here.
TEST(PresetMeetTemplates, EveryTemplateHasItsEventList)
{
    const std::pair<PresetMeetTemplate, size_t> sizes[] = {
        {PresetMeetTemplate::nfhsDual, 12},         {PresetMeetTemplate::nfhsChampionship, 12},
        {PresetMeetTemplate::ncaaDualShort, 16},    {PresetMeetTemplate::ncaaDualLong, 17},
        {PresetMeetTemplate::ncaaChampionship, 21}, {PresetMeetTemplate::usaSwimmingAgeGroup, 60},
        {PresetMeetTemplate::summerLeague, 44},     {PresetMeetTemplate::masters, 22},
    };
    // This has to stop the test on a mismatch, because the loop reads allPresetMeetTemplates()[i]
    // up to the length of the sizes array and would run past the end of a shorter list.
    ASSERT_EQ(allPresetMeetTemplates().size(), std::size(sizes));
    for (size_t i = 0; i < std::size(sizes); ++i) {
        EXPECT_EQ(allPresetMeetTemplates()[i], sizes[i].first);
        EXPECT_EQ(presetMeetTemplateEvents(sizes[i].first).size(), sizes[i].second) << rawValue(sizes[i].first).toStdString();
    }

    // Raw values are matched with their exact case, so "Masters" is found while "masters" gives no
    // template.
    EXPECT_EQ(enumFromRaw<PresetMeetTemplate>(u"Masters"), PresetMeetTemplate::masters);
    EXPECT_EQ(enumFromRaw<PresetMeetTemplate>(u"NCAA Dual Meet (Long Order)"), PresetMeetTemplate::ncaaDualLong);
    EXPECT_FALSE(enumFromRaw<PresetMeetTemplate>(u"masters"));

    // The championship versions: prelims and finals, eleven dives, but the
    // NCAA mile is a timed final.
    for (const PresetMeetTemplateBase& e : presetMeetTemplateEvents(PresetMeetTemplate::nfhsChampionship)) {
        EXPECT_EQ(e.rounds, QStringLiteral("PF"));
        if (e.stroke == Stroke::diving) {
            EXPECT_EQ(e.dives, 11);
        }
    }
    for (const PresetMeetTemplateBase& e : presetMeetTemplateEvents(PresetMeetTemplate::ncaaChampionship))
        EXPECT_EQ(e.rounds, e.distance == 1650 ? QStringLiteral("F") : QStringLiteral("PF"));

    // The long order inserts the mile before the two closing relays.
    const auto longOrder = presetMeetTemplateEvents(PresetMeetTemplate::ncaaDualLong);
    // Indexes count from zero. Of the 17 events, 13 is the individual medley, 14 the 1650, and 15
    // and 16 are left for the closing relays.
    EXPECT_EQ(longOrder[13].stroke, Stroke::im);
    EXPECT_EQ(longOrder[14].distance, 1650);
    EXPECT_TRUE(longOrder[15].isRelay);
}

TEST(PresetMeetTemplates, AgeGroupListsFollowTheirGroups)
{
    // The list has 60 entries, so index 59 is the last one. Its high age of 109 is the same number
    // setEventAges stores further down when no high age is given, so it works as the open upper
    // end.
    const auto usa = presetMeetTemplateEvents(PresetMeetTemplate::usaSwimmingAgeGroup);
    EXPECT_EQ(usa[0].distance, 25);
    EXPECT_EQ(usa[12].stroke, Stroke::im);
    EXPECT_EQ(usa[12].distance, 100);
    EXPECT_EQ(usa[59].lowAge, 15);
    EXPECT_EQ(usa[59].highAge, 109);

    const auto summer = presetMeetTemplateEvents(PresetMeetTemplate::summerLeague);
    // Looks for an entry by low age, stroke, distance and relay flag together. The high age is not
    // compared, so a hit tells nothing about where the group ends.
    auto has = [&](qint64 low, Stroke stroke, qint64 distance, bool relay) {
        return std::any_of(summer.cbegin(), summer.cend(), [&](const PresetMeetTemplateBase& e) {
            return e.lowAge == low && e.stroke == stroke && e.distance == distance && e.isRelay == relay;
        });
    };
    // The two 100s begin at different ages: the medley is there for the group starting at 7 but
    // not for the one starting at 0, and the freestyle is missing at 9 and there at 11.
    EXPECT_TRUE(has(7, Stroke::im, 100, false));
    EXPECT_FALSE(has(0, Stroke::im, 100, false));
    EXPECT_FALSE(has(9, Stroke::free, 100, false));
    EXPECT_TRUE(has(11, Stroke::free, 100, false));
    for (const PresetMeetTemplateBase& e : summer) {
        // Filtering by the high age catches the young relays whatever their low age is.
        if (e.isRelay && e.highAge <= 8) {
            EXPECT_EQ(e.distance, 100);
        }
    }
}

TEST(PresetMeetTemplates, EventsAreMadeForTheChosenGenders)
{
    // The genders are passed male first, yet the result puts the female event before the male one
    // for each template entry. Twelve entries times two genders give 24 events, and event i comes
    // from entry i / 2, so dual[8] is the girls' event of entry 4, the diving.
    const std::vector<MeetEvent> dual =
        makePresetMeetEvents(PresetMeetTemplate::nfhsDual, {Gender::male, Gender::female}, EventKind::result, 1);
    ASSERT_EQ(dual.size(), 24u);
    for (size_t i = 0; i < dual.size(); ++i) {
        // Numbers run on from the start number without gaps: start 1 gives 1 to 24.
        EXPECT_EQ(dual[i].number, qint64(i) + 1);
        EXPECT_EQ(dual[i].gender, i % 2 == 0 ? Gender::female : Gender::male);
        EXPECT_EQ(dual[i].kind, EventKind::result);
        EXPECT_EQ(dual[i].rounds, QStringLiteral("F"));
    }
    EXPECT_TRUE(dual[0].isRelay);
    EXPECT_EQ(dual[0].stroke, Stroke::im);
    EXPECT_EQ(dual[0].distance, 200);
    EXPECT_EQ(dual[1].gender, Gender::male);
    EXPECT_EQ(dual[1].stroke, Stroke::im);
    EXPECT_EQ(dual[8].stroke, Stroke::diving);
    EXPECT_EQ(dual[8].gender, Gender::female);
    // The dual meet has six dives where the championship list has eleven. A diving event carries
    // its dive count in numDives and leaves the distance at 0.
    EXPECT_EQ(dual[8].numDives, 6);
    EXPECT_EQ(dual[8].distance, 0);
    // Both events come from the same template entry, but each needs an id of its own, since edits
    // such as setEventAges pick events by id.
    EXPECT_NE(dual[0].id, dual[1].id);

    // One gender gives one event for each entry. With start number 31 the last of 60 events gets
    // 31 + 59 = 90.
    const std::vector<MeetEvent> ageGroup =
        makePresetMeetEvents(PresetMeetTemplate::usaSwimmingAgeGroup, {Gender::male}, EventKind::entry, 31);
    ASSERT_EQ(ageGroup.size(), 60u);
    EXPECT_EQ(ageGroup.front().number, 31);
    EXPECT_EQ(ageGroup.back().number, 90);
    // The cast of i is there for the index type. The three freestyles of the group up to 10 come
    // first, in rising distance.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ageGroup[size_t(i)].stroke, Stroke::free);
        EXPECT_EQ(ageGroup[size_t(i)].distance, (std::array<qint64, 3>{25, 50, 100})[size_t(i)]);
        EXPECT_EQ(ageGroup[size_t(i)].lowAge, 0);
        EXPECT_EQ(ageGroup[size_t(i)].highAge, 10);
        EXPECT_EQ(ageGroup[size_t(i)].gender, Gender::male);
    }

    // Pairs the genders asked for with the single gender that the resulting events must have.
    struct Case {
        const char* name;
        std::vector<Gender> genders;
        Gender gender;
    };
    // An empty choice falls back to female. Mixed is used when it stands alone and is dropped
    // beside male, which is why that case still gives 22 events and not 44.
    const Case cases[] = {
        {"none", {}, Gender::female},
        {"mixed only", {Gender::mixed}, Gender::mixed},
        {"male and mixed", {Gender::male, Gender::mixed}, Gender::male},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A start number below 1 does not reach the events: -4 comes out as a first event numbered
        // 1.
        const std::vector<MeetEvent> events =
            makePresetMeetEvents(PresetMeetTemplate::masters, c.genders, EventKind::entry, -4);
        ASSERT_EQ(events.size(), 22u);
        EXPECT_EQ(events.front().number, 1);
        for (const MeetEvent& e : events)
            EXPECT_EQ(e.gender, c.gender);
    }
}

// ----- meet setup edits -------------------------------------------------------------------------

TEST(MeetSetupEdits, EditsReachOnlyTheFirstMeetWithTheID)
{
    // The second meet is a copy, so it has the same id as the first and differs in name. An edit
    // must stop at the first match: lanes go to 10 there and stay at 6 in the copy.
    TeamDatabase db;
    Meet first = test::makeMeet(QStringLiteral("First"), test::localMoment(2024, 1, 10));
    Meet second = first;
    second.name = QStringLiteral("Second");
    db.meets = {first, second};

    updateMeet(db, first.id, [](Meet& m) { m.lanes = 10; });
    EXPECT_EQ(db.meets[0].lanes, 10);
    EXPECT_EQ(db.meets[1].lanes, 6);

    // A freshly made id matches no meet, and the three edits must then leave the list as it was.
    // Comparing whole meets also catches a change to a field not named here.
    const TeamDatabase before = db;
    updateMeet(db, QUuid::createUuid(), [](Meet& m) { m.lanes = 3; });
    applyAgeSettings(db, QUuid::createUuid(), MeetAgeSettings(), std::nullopt);
    setEventAges(db, QUuid::createUuid(), {QUuid::createUuid()}, 9, 10);
    EXPECT_EQ(db.meets, before.meets);
}

TEST(MeetSetupEdits, AgeSettingsCarryTheAgeUpDateToTheSiblingSetup)
{
    // The age-up date is stored twice, on the meet and inside its optional ambrelSetup. The test
    // gives both the same old date, so a copy that is left behind shows up as a difference.
    TeamDatabase db;
    Meet withSetup = test::makeMeet(QStringLiteral("Champs"), test::localMoment(2024, 3, 1));
    withSetup.ambrelSetup = ZephaneSetup();
    withSetup.ageUpDate = test::localMoment(2024, 1, 1);
    withSetup.ambrelSetup->ageUpDate = test::localMoment(2024, 1, 1);
    Meet without = test::makeMeet(QStringLiteral("Dual"), test::localMoment(2024, 3, 1));
    db.meets = {withSetup, without};

    MeetAgeSettings settings;
    const QDateTime day = test::localMoment(2024, 2, 15);
    applyAgeSettings(db, withSetup.id, settings, day);
    EXPECT_EQ(db.meets[0].ageSettings, settings);
    EXPECT_EQ(db.meets[0].ageUpDate, day);
    EXPECT_EQ(db.meets[0].ambrelSetup->ageUpDate, day);

    // No date means clear, not keep: both stored dates must become empty.
    applyAgeSettings(db, withSetup.id, settings, std::nullopt);
    EXPECT_FALSE(db.meets[0].ageUpDate);
    EXPECT_FALSE(db.meets[0].ambrelSetup->ageUpDate);

    // A meet without the sibling setup gets the date on itself, and no setup may be created just
    // to hold it.
    applyAgeSettings(db, without.id, settings, day);
    EXPECT_EQ(db.meets[1].ageUpDate, day);
    EXPECT_FALSE(db.meets[1].ambrelSetup);
}

TEST(MeetSetupEdits, EventAgesSetTheChosenEvents)
{
    // Both events start at ages 9 to 10 and the id of the first one is passed, so the second shows
    // whether an edit spills over.
    TeamDatabase db;
    Meet meet = test::makeMeet(QStringLiteral("Invite"), test::localMoment(2024, 3, 1));
    meet.events = {test::makeEvent(Stroke::free, 50, 9, 10), test::makeEvent(Stroke::back, 50, 9, 10)};
    db.meets = {meet};
    const QUuid firstID = meet.events[0].id;

    // Missing bounds are stored as real numbers, 0 for the low age and 109 for the high age, not
    // as empty values.
    setEventAges(db, meet.id, {firstID}, std::nullopt, std::nullopt);
    EXPECT_EQ(db.meets[0].events[0].lowAge, 0);
    EXPECT_EQ(db.meets[0].events[0].highAge, 109);
    EXPECT_EQ(db.meets[0].events[1].lowAge, 9);

    // The AgeRange form follows the same rule for a missing bound: {11, 12} is stored as given,
    // while {nullopt, 8} becomes 0 to 8.
    setEventAges(db, meet.id, {firstID}, AgeRange{11, 12});
    EXPECT_EQ(db.meets[0].events[0].lowAge, 11);
    EXPECT_EQ(db.meets[0].events[0].highAge, 12);
    setEventAges(db, meet.id, {firstID}, AgeRange{std::nullopt, 8});
    EXPECT_EQ(db.meets[0].events[0].lowAge, 0);
    EXPECT_EQ(db.meets[0].events[0].highAge, 8);

    // An empty choice of events means none, not the whole meet, so ages 1 and 2 must not appear
    // anywhere.
    const TeamDatabase before = db;
    setEventAges(db, meet.id, {}, 1, 2);
    EXPECT_EQ(db.meets, before.meets);
}

} // namespace
} // namespace qvl
