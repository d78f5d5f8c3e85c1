/*
 * Checks the meet setup record and the records nested in it: the values a new one starts with, and
 * how they are read from JSON, written back and compared. The first tests build records in code,
 * while the later ones start from one stored setup that is read afresh by a helper. To test a
 * rule, a single value is replaced at a path into that stored JSON and the whole setup is read
 * again, so nested records are reached through their parent.
 */
#include "model/zephane_setup.h"

#include "record_checks.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::JsonPath;

// Takes the setup out of a larger fixture document. The result is a new value on each call, so a
// test may alter its copy without affecting the others.
QJsonValue setupFixture()
{
    return test::fixtureObject(QStringLiteral("model/zephane_setup.json")).value(QStringLiteral("ambrelSetup"));
}

TEST(ZephaneSetup, NewSetupHasTheSiblingProgramsDefaults)
{
    const ZephaneSetup s{};
    for (const QString* text : {&s.address, &s.city, &s.state, &s.zip, &s.hostLSC, &s.hostTeam, &s.sanction})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(s.meetStyle, "standard");
    EXPECT_EQ(s.meetClass, "HighSchool");
    EXPECT_EQ(s.numLanes, 6);
    EXPECT_EQ(s.altitude, 0);
    EXPECT_FALSE(s.ageUpDate || s.entryOpenDate || s.entryDeadline);
    EXPECT_TRUE(s.eventConfigs.empty() && s.officials.empty() && s.recordCategories.empty() && s.sessions.empty());
    // Only equality with a new scoring record is checked here; the numbers themselves are pinned
    // in the test for new officials, scoring, categories and rows.
    EXPECT_TRUE(s.scoring == ZPScoring{});
    EXPECT_EQ(s.defaultSeedingType, "Standard");
    EXPECT_EQ(s.defaultSeedingDirection, "STF");
    EXPECT_FALSE(s.strictLaneEnabled);
    EXPECT_TRUE(s.strictLaneTeams.empty());
    const ZPFees fees = s.fees;
    for (double amount : {fees.individualEntryFee, fees.relayEntryFee, fees.athleteSurcharge, fees.teamSurcharge, fees.facilitySurcharge})
        EXPECT_EQ(amount, 0.0);
    EXPECT_TRUE(fees.chargeScratched && fees.chargeExhibition);

    const ZPEventConfig event{};
    EXPECT_EQ(event.roundFormat, "TF");
    EXPECT_EQ(event.numFinalists, 8);
    EXPECT_EQ(event.ageGroupCode, "OPEN");
    EXPECT_EQ(event.minAge, 0);
    EXPECT_EQ(event.maxAge, 0);
    EXPECT_TRUE(event.isScored);
    // A new event leaves both seeding members unset, unlike the setup, whose own defaults are
    // "Standard" and "STF".
    EXPECT_FALSE(event.seedingType || event.seedingDirection);
}

TEST(ZephaneSetup, NewSessionIsSessionOneAtTheMomentItWasMade)
{
    // The clock is read before and after, and the session's date must lie between the two. Both
    // readings are in whole seconds: a first reading with milliseconds could be later than a date
    // cut to the same second.
    const QDateTime before = nowWholeSeconds();
    const ZPSession session{};
    const QDateTime after = nowWholeSeconds();
    EXPECT_FALSE(session.id.isNull());
    EXPECT_NE(session.id, ZPSession{}.id);
    EXPECT_EQ(session.number, 1);
    EXPECT_EQ(session.name, "Session 1");
    EXPECT_EQ(session.type, "Timed Finals");
    EXPECT_TRUE(session.eventNumbers.empty());
    EXPECT_GE(session.date, before);
    EXPECT_LE(session.date, after);
    // Exact equality, as two separate clock readings could fall on either side of a second and
    // differ.
    EXPECT_EQ(session.warmup, session.date);
    EXPECT_EQ(session.start, session.date);
}

TEST(ZephaneSetup, NewOfficialsScoringCategoriesAndRows)
{
    const ZPOfficial official{};
    EXPECT_FALSE(official.id.isNull());
    EXPECT_EQ(official.role, "Referee");
    EXPECT_TRUE(official.firstName.isEmpty() && official.customRole.isEmpty() && official.notes.isEmpty());
    EXPECT_FALSE(official.certExpiry);
    EXPECT_TRUE(official.sessionNumbers.empty());

    const ZPScoring scoring{};
    // Sixteen places, with steps of more than one point after 20, 11 and 9. Diving uses the same
    // list, and the relay list below is twice each entry: 20 becomes 40, 17 becomes 34 and so on
    // down to 1 and 2.
    const std::vector<qint64> individual{20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(scoring.indivPlaces, individual);
    EXPECT_EQ(scoring.divingPlaces, individual);
    EXPECT_EQ(scoring.relayPlaces, (std::vector<qint64>{40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2}));
    EXPECT_EQ(scoring.maxIndivPerAthlete, 3);
    EXPECT_EQ(scoring.maxRelayPerAthlete, 3);
    EXPECT_EQ(scoring.maxCombinedPerAthlete, 0);
    EXPECT_EQ(scoring.penaltyNS, 0);
    EXPECT_EQ(scoring.penaltyDQ, 0);
    EXPECT_FALSE(scoring.combineGenders);
    EXPECT_TRUE(scoring.scoreDiving);
    EXPECT_FALSE(scoring.scoreExhibition);
    EXPECT_EQ(scoring.maxIndivScorersPerTeam, 0);
    EXPECT_EQ(scoring.maxRelayScorersPerTeam, 0);

    const ZPRecordCategory category{};
    EXPECT_FALSE(category.id.isNull());
    EXPECT_TRUE(category.name.isEmpty() && category.flag.isEmpty() && category.rows.empty());
    EXPECT_FALSE(category.isTimeStandard);
    EXPECT_EQ(category.courseCode, "SCY");

    const ZPRecordRow row{};
    EXPECT_FALSE(row.id.isNull());
    EXPECT_EQ(row.genderCode, "F");
    EXPECT_FALSE(row.isRelay);
    EXPECT_EQ(row.distance, 100);
    EXPECT_EQ(row.strokeCode, "A");
    EXPECT_EQ(row.lowAge, 0);
    EXPECT_EQ(row.highAge, 109);
    EXPECT_EQ(row.seconds, 0.0);
    EXPECT_TRUE(row.holder.isEmpty() && row.holderTeam.isEmpty());
    EXPECT_EQ(row.year + row.month + row.day, 0);
    EXPECT_FALSE(row.teamAbbr || row.relayNames || row.divingBoard);
}

TEST(ZephaneSetup, FixtureReadsWritesBackExactlyAndReadsAgainEqual)
{
    // The round trip check returns the record it read, so the lines below look at single values of
    // the same setup.
    const ZephaneSetup s = test::expectRoundTrip<ZephaneSetup>(setupFixture());
    ASSERT_EQ(s.eventConfigs.size(), 2u);
    // The configurations are looked up by event number, not by position: 12 is a key, though the
    // map holds just two entries.
    const ZPEventConfig& twelve = s.eventConfigs.at(12);
    EXPECT_EQ(twelve.numFinalists, 16);
    EXPECT_EQ(twelve.seedingType, QStringLiteral("Circle"));
    EXPECT_FALSE(s.eventConfigs.at(3).seedingType);
    // Keys are numbers in the record but texts in JSON, and one team may hold several lanes, as
    // SPFD does with 3 and 10.
    EXPECT_EQ(s.strictLaneTeams, (std::map<qint64, QString>{{3, "SPFD"}, {4, "EUG"}, {10, "SPFD"}}));
    ASSERT_EQ(s.officials.size(), 2u);
    EXPECT_EQ(s.officials[0].certExpiry, QDateTime(QDate(2025, 6, 30), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(s.officials[1].certExpiry);
    EXPECT_EQ(s.scoring.penaltyDQ, -2);
    ASSERT_EQ(s.recordCategories.size(), 1u);
    const auto& rows = s.recordCategories[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].seconds, 61.37);
    EXPECT_EQ(rows[1].teamAbbr, std::nullopt);
    EXPECT_EQ(rows[1].relayNames, QStringLiteral("Ames, Bell, Cruz, Diaz"));
    EXPECT_EQ(s.fees.athleteSurcharge, 10.25);
    ASSERT_EQ(s.sessions.size(), 1u);
    // The event numbers stay in the order they were stored, 12 before 3, since a session's list is
    // not sorted on reading.
    EXPECT_EQ(s.sessions[0].eventNumbers, (std::vector<qint64>{12, 3, 5}));
    EXPECT_EQ(s.ageUpDate, QDateTime(QDate(2024, 1, 12), QTime(8, 0), Qt::UTC));
}

TEST(ZephaneSetup, EveryRequiredMemberOfEveryRecordIsRequired)
{
    const QJsonValue good = setupFixture();
    // The path leads to the record under test and the last list names its optional members. These
    // are the members that a new record leaves unset, so a member made optional later has to be
    // added here too. Path steps are texts for lists as well: "0" is the first element, while "12"
    // is a key of the event map.
    test::expectMemberRules<ZephaneSetup>(good, {}, {"ageUpDate", "entryOpenDate", "entryDeadline"});
    test::expectMemberRules<ZephaneSetup>(good, {"eventConfigs", "12"}, {"seedingType", "seedingDirection"});
    test::expectMemberRules<ZephaneSetup>(good, {"officials", "0"}, {"certExpiry"});
    test::expectMemberRules<ZephaneSetup>(good, {"scoring"}, {});
    test::expectMemberRules<ZephaneSetup>(good, {"recordCategories", "0"}, {});
    test::expectMemberRules<ZephaneSetup>(good, {"recordCategories", "0", "rows", "0"}, {"teamAbbr", "relayNames", "divingBoard"});
    test::expectMemberRules<ZephaneSetup>(good, {"fees"}, {});
    test::expectMemberRules<ZephaneSetup>(good, {"sessions", "0"}, {});
}

TEST(ZephaneSetup, MalformedValuesFailTheWholeSetupNamingTheInnermostRecord)
{
    // The expected place is the record's type and the member, without the path that led there. A
    // bad distance in a row of a category is reported as ZPRecordRow.distance, not under the setup
    // or the category.
    struct Case {
        JsonPath path;
        QJsonValue value;
        const char* where;
    };
    // For the keys "12a" and "1.5" the value is a complete event, so only the key can cause the
    // failure. Lane "5" is the reverse, a good key with a number where a text is needed. The null
    // row has no member to name, so its place is the bare type.
    const Case cases[] = {
        {{"eventConfigs", "12a"}, ZPEventConfig{}.toJson(), "ZephaneSetup.eventConfigs"},
        {{"eventConfigs", "1.5"}, ZPEventConfig{}.toJson(), "ZephaneSetup.eventConfigs"},
        {{"strictLaneTeams", "x"}, QStringLiteral("SPFD"), "ZephaneSetup.strictLaneTeams"},
        {{"strictLaneTeams", "5"}, 5, "ZephaneSetup.strictLaneTeams"},
        {{"numLanes"}, 6.5, "ZephaneSetup.numLanes"},
        {{"sessions", "0", "id"}, QStringLiteral("not-a-uuid"), "ZPSession.id"},
        {{"sessions", "0", "date"}, QStringLiteral("2024-01-13"), "ZPSession.date"},
        {{"sessions", "0", "eventNumbers"}, QJsonArray{12, QStringLiteral("3")}, "ZPSession.eventNumbers"},
        {{"officials", "1", "certExpiry"}, QStringLiteral("June 2025"), "ZPOfficial.certExpiry"},
        {{"recordCategories", "0", "rows", "1", "distance"}, QStringLiteral("200"), "ZPRecordRow.distance"},
        {{"recordCategories", "0", "rows", "1"}, QJsonValue::Null, "ZPRecordRow"},
        {{"scoring", "indivPlaces"}, QJsonArray{6, 4.5}, "ZPScoring.indivPlaces"},
        {{"fees", "relayEntryFee"}, QStringLiteral("12"), "ZPFees.relayEntryFee"},
    };
    const QJsonValue good = setupFixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        try {
            // The good setup is changed at one path for each case, so no case sees the change made
            // by another. The failure line below is reached only if reading raised nothing.
            ZephaneSetup::fromJson(test::withValueAt(good, c.path, c.value));
            ADD_FAILURE() << "read without error";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.where(), QLatin1String(c.where));
        }
    }
}

TEST(ZephaneSetup, UnknownMembersAreNotWrittenBack)
{
    // Extra members go in at three depths: the setup itself, a row inside a category, and the
    // fees. What is written must equal the untouched fixture, so each of those records has to drop
    // its own.
    QJsonValue json = test::withValueAt(setupFixture(), {"extra"}, 1);
    json = test::withValueAt(json, {"recordCategories", "0", "rows", "0", "legacyNote"}, QStringLiteral("x"));
    json = test::withValueAt(json, {"fees", "currency"}, QStringLiteral("USD"));
    const QJsonValue written = ZephaneSetup::fromJson(json).toJson();
    EXPECT_EQ(written, setupFixture());
}

TEST(ZephaneSetup, EqualityIsFieldByFieldWithListsInOrder)
{
    const ZephaneSetup s = ZephaneSetup::fromJson(setupFixture());

    ZephaneSetup swapped = s;
    std::swap(swapped.officials[0], swapped.officials[1]);
    EXPECT_FALSE(swapped == s);

    ZephaneSetup rowsSwapped = s;
    // This reference points into the copy, so the swap leaves s as it was. The two categories then
    // hold the same rows and differ in their order alone.
    auto& rows = rowsSwapped.recordCategories[0].rows;
    std::swap(rows[0], rows[1]);
    EXPECT_FALSE(rowsSwapped.recordCategories[0] == s.recordCategories[0]);

    // Times are compared as numbers, and 0.0 equals -0.0 in that sense. A comparison of bytes or
    // of printed text would tell the two apart.
    ZPRecordRow zero = s.recordCategories[0].rows[0];
    zero.seconds = 0.0;
    ZPRecordRow negativeZero = zero;
    negativeZero.seconds = -0.0;
    EXPECT_TRUE(zero == negativeZero);

    ZephaneSetup deepChange = s;
    // One added character, three records down, must make the whole setup unequal. This fails if a
    // record on the way leaves out its list when comparing.
    deepChange.recordCategories[0].rows[1].holder += QLatin1Char('.');
    EXPECT_FALSE(deepChange == s);

    ZephaneSetup laneChange = s;
    // Lane 4 held EUG in the fixture. The set of lanes stays the same, so the difference shows
    // only if the teams are compared as well as the keys.
    laneChange.strictLaneTeams[4] = QStringLiteral("SPFD");
    EXPECT_FALSE(laneChange == s);
}

} // namespace
} // namespace qvl
