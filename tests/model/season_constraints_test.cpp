/*
 * Checks the limits a season has to respect: minutes and yards per phase, blackout dates and
 * equipment blackouts. The JSON tests start from the constraints of the first fixture plan and
 * replace one key at a time, while the blackout tests build times in the local zone and store them
 * in UTC. The two kinds of blackout match differently: date blackouts cover whole local days,
 * equipment blackouts exact instants. Several rows rest on New York clock changes, so the process
 * has to run in that time zone.
 */
#include "model/season_constraints.h"
#include "record_checks.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace season_constraints_test {
namespace {

using test::fixtureObject;
using test::jsonText;
using test::parseJson;
using test::reads;
using test::withJson;

// A key missing along this path gives an undefined QJsonValue, and toObject() turns that into an
// empty object. A renamed fixture key therefore surfaces as default constraints in the tests, not
// as an error here.
QJsonObject fixtureConstraints()
{
    return fixtureObject(QStringLiteral("model/season_plans.json"))
        .value(QLatin1String("seasonPlans"))[0][QLatin1String("setup")][QLatin1String("constraints")]
        .toObject();
}

// Qt::LocalTime takes the time zone of the process, so the same arguments name another instant on
// a machine set to another zone.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// Joins the six limits in a fixed order: practice minutes, daily yards, weekly yards, each minimum
// before its maximum. One string comparison then covers a whole row, and a failure prints all six
// numbers.
std::string text(const PhaseBounds& b)
{
    return (QStringList{QString::number(b.minPracticeMinutes), QString::number(b.maxPracticeMinutes),
                        QString::number(b.minDailyYards), QString::number(b.maxDailyYards),
                        QString::number(b.minWeeklyYards), QString::number(b.maxWeeklyYards)})
        .join(QLatin1Char(' '))
        .toStdString();
}

TEST(PhaseBounds, SuggestedForAPeak)
{
    const std::map<QString, PhaseBounds> none;
    // Both yard maxima exceed the 20000 peak this row is tried with, so the cap shows: 30000 a day
    // comes back as 5000 and 80000 a week as 20000, while the minutes and the minima stay as
    // given.
    const std::map<QString, PhaseBounds> customTaper{{QStringLiteral("Taper"), {60, 90, 2000, 30000, 5000, 80000}}};
    // If this row were taken for a coach's own, its fixed 1500 to 4000 daily yards would come
    // back. The expected 600 to 2200 show that it is scaled from the peak instead.
    const std::map<QString, PhaseBounds> builtInTaper{{QStringLiteral("Taper"), PhaseBounds::defaults().at(QStringLiteral("Taper"))}};
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    struct Case {
        SeasonPhase phase;
        qint64 peak;
        // Points at one of the three maps above, which outlive the table, so no row carries a copy
        // of a map.
        const std::map<QString, PhaseBounds>* custom;
        const char* expected;
    };
    // Without a custom row the weekly limits are shares of the peak, and each daily limit is a
    // fifth of its weekly one: generalPrep at 55000 gives 22000 and 55000 a week, hence 4400 and
    // 11000 a day. The daily limits do not drop below 500 and 1000: at a peak of 3000 the fifths
    // are 240 and 600, and the floors replace them. Weekly limits have no floor, so a peak of 0
    // leaves them at 0.
    const Case cases[] = {
        {SeasonPhase::racePace, 55000, &none, "75 120 3850 9350 19250 46750"},
        {SeasonPhase::taper, 55000, &none, "45 75 1650 6050 8250 30250"},
        {SeasonPhase::generalPrep, 55000, &none, "75 150 4400 11000 22000 55000"},
        {SeasonPhase::taper, 20000, &none, "45 75 600 2200 3000 11000"},
        {SeasonPhase::generalPrep, 3000, &none, "75 150 500 1000 1200 3000"},
        // The coach's row is capped by the peak.
        {SeasonPhase::taper, 20000, &customTaper, "60 90 2000 5000 5000 20000"},
        // A row equal to the built-in one counts as untouched.
        {SeasonPhase::taper, 20000, &builtInTaper, "45 75 600 2200 3000 11000"},
        // Another phase's custom row changes nothing.
        {SeasonPhase::racePace, 55000, &customTaper, "75 120 3850 9350 19250 46750"},
        {SeasonPhase::generalPrep, 0, &none, "75 150 500 1000 0 0"},
        {SeasonPhase::speedEndurance, 0, &none, "90 150 500 1000 0 0"},
        {SeasonPhase::racePace, 0, &none, "75 120 500 1000 0 0"},
        {SeasonPhase::taper, 0, &none, "45 75 500 1000 0 0"},
        {SeasonPhase::transition, 0, &none, "45 90 500 1000 0 0"},
        // A peak whose product leaves the 64-bit range: weekly yards stop at its end.
        {SeasonPhase::generalPrep, kMax, &none, "75 150 737869762948382105 1844674407370955161 3689348814741910528 9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.phase).toStdString() << " " << c.peak);
        EXPECT_EQ(text(PhaseBounds::suggested(c.phase, c.peak, *c.custom)), c.expected);
    }
}

TEST(SeasonConstraints, DefaultsAndBoundsLookup)
{
    const SeasonConstraints constraints;
    EXPECT_EQ(constraints.phaseBounds, PhaseBounds::defaults());
    EXPECT_EQ(constraints.phaseBounds.size(), 5u);
    EXPECT_EQ(constraints.restSpacing, RestDaySpacing::noBackToBackHard);
    EXPECT_TRUE(constraints.equipmentBlackouts.empty());
    EXPECT_TRUE(constraints.dateBlackouts.empty());
    EXPECT_TRUE(SeasonConstraints::fromJson(QJsonObject{}) == constraints);
    EXPECT_EQ(text(PhaseBounds::defaults().at(QStringLiteral("Speed Endurance"))), "90 150 4500 8500 20000 45000");

    // The fixture's own Taper row; a table without a Taper row falls back to
    // the built-in one, unscaled.
    SeasonConstraints read = SeasonConstraints::fromJson(fixtureConstraints());
    EXPECT_EQ(text(read.bounds(SeasonPhase::taper)), "60 90 2000 5000 5000 20000");
    read.phaseBounds.erase(QStringLiteral("Taper"));
    EXPECT_EQ(text(read.bounds(SeasonPhase::taper)), "45 75 1500 4000 6000 16000");
    // A key that names no phase stays in the table.
    EXPECT_EQ(read.phaseBounds.count(QStringLiteral("Peak")), 1u);
}

TEST(SeasonConstraints, FixtureRoundTrips)
{
    test::expectRoundTrip<SeasonConstraints>(fixtureConstraints());
    const SeasonConstraints c = SeasonConstraints::fromJson(fixtureConstraints());
    EXPECT_EQ(c.restSpacing, RestDaySpacing::atLeastOne);
    ASSERT_EQ(c.dateBlackouts.size(), 2u);
    // The items are a set, so the order in which the fixture lists them does not matter.
    EXPECT_EQ(c.equipmentBlackouts.at(0).items, (std::set<EquipmentItem>{EquipmentItem::fins, EquipmentItem::dragSuit}));
}

TEST(SeasonConstraints, ReadingRules)
{
    const QJsonObject full = fixtureConstraints();
    // The constraints object fills in missing keys, but the rows inside it must be complete. An
    // incomplete row is not patched with defaults: it makes the constraints around it unreadable,
    // as the cases below show.
    test::expectMissingKeysTakeDefaults<SeasonConstraints>(full);
    test::expectKeysRequired<PhaseBounds>(full.value(QLatin1String("phaseBounds"))[QLatin1String("Taper")].toObject());
    test::expectKeysRequired<DateBlackout>(full.value(QLatin1String("dateBlackouts"))[0].toObject());
    test::expectKeysRequired<EquipmentBlackout>(full.value(QLatin1String("equipmentBlackouts"))[0].toObject());

    struct Case {
        const char* name;
        QJsonObject object;
        bool readable;
    };
    // Each row replaces one key of a readable object, so a refusal can only come from that key.
    // Enum texts have to match exactly, including case and the sign in the rest rule. Repeated
    // items are accepted because they collapse in a set, and that row also shows that an empty
    // reason is readable while a missing one is not.
    const Case cases[] = {
        {"rest spacing by its text", withJson(full, "restSpacing", R"("No requirement")"), true},
        {"rest spacing in lower case", withJson(full, "restSpacing", R"("no requirement")"), false},
        {"rest spacing with >= for the sign", withJson(full, "restSpacing", R"(">=1 rest day per week")"), false},
        {"date blackout without a reason",
         withJson(full, "dateBlackouts",
              R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","startDate":"2025-11-26T05:00:00Z","endDate":"2025-11-27T05:00:00Z"}])"), false},
        {"equipment item in lower case",
         withJson(full, "equipmentBlackouts",
              R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","items":["fins"],"startDate":"2025-11-26T05:00:00Z","endDate":"2025-11-27T05:00:00Z","reason":""}])"), false},
        {"repeated equipment items",
         withJson(full, "equipmentBlackouts",
              R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","items":["Fins","Fins"],"startDate":"2025-11-26T05:00:00Z","endDate":"2025-11-27T05:00:00Z","reason":""}])"), true},
        {"bounds row with a missing key", withJson(full, "phaseBounds", R"({"Taper":{"minPracticeMinutes":1}})"), false},
        {"bounds row with a fraction",
         withJson(full, "phaseBounds",
              R"({"Taper":{"minPracticeMinutes":1.5,"maxPracticeMinutes":2,"minDailyYards":3,"maxDailyYards":4,"minWeeklyYards":5,"maxWeeklyYards":6}})"), false},
        {"bounds as an array", withJson(full, "phaseBounds", "[]"), false},
        {"blackouts as an object", withJson(full, "dateBlackouts", "{}"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reads<SeasonConstraints>(c.object), c.readable);
    }
}

TEST(DateBlackout, DaysOfTheSpanCount)
{
    // Storing both ends in UTC means the lookup has to convert them back to local time before it
    // can tell which days they touch. At 22:00 on 1 November in New York, for example, the UTC
    // date is already the 2nd.
    auto blackout = [](QDateTime start, QDateTime end, const char* reason) {
        DateBlackout b;
        b.startDate = start.toUTC();
        b.endDate = end.toUTC();
        b.reason = QString::fromUtf8(reason);
        return b;
    };
    // 10:00 on the 4th to 08:00 on the 6th covers all three days.
    const std::vector<DateBlackout> spans{
        blackout(local(2025, 3, 4, 10), local(2025, 3, 6, 8), "first"),
        blackout(local(2025, 3, 6, 0), local(2025, 3, 9, 0), "second"), // overlaps on the 6th
        blackout(local(2025, 3, 20), local(2025, 3, 18), "reversed"),
        blackout(local(2025, 11, 1, 22), local(2025, 11, 2, 1), "fall back"), // clocks go back on the 2nd
    };
    struct Case {
        QDateTime at;
        const char* reason; // "" for none
    };
    // The second span ends at 00:00 on 9 March, yet 23:00 that day still matches, because the
    // whole end day counts. The clock changes rule out adding 24 hours to find the end of a day.
    // The 9th has 23 hours, so that sum would reach 01:00 on the 10th and wrongly match midnight;
    // 2 November has 25, so it would stop at 23:00 and miss 23:30.
    const Case cases[] = {
        {local(2025, 3, 3, 23, 59), ""},
        {local(2025, 3, 4, 0, 0), "first"},
        {local(2025, 3, 5, 12, 0), "first"},
        {local(2025, 3, 6, 23, 59), "first"}, // the earlier blackout wins
        {local(2025, 3, 7, 0, 0), "second"},
        {local(2025, 3, 9, 23, 0), "second"},   // the clocks changed on the 9th
        {local(2025, 3, 10, 0, 0), ""},
        {local(2025, 3, 19, 12, 0), ""},        // an end before the start never matches
        {local(2025, 11, 2, 23, 30), "fall back"},
        {QDateTime(QDate(2025, 11, 3), QTime(4, 30), Qt::UTC), "fall back"}, // 23:30 local on the 2nd
        {QDateTime(QDate(2025, 11, 3), QTime(5, 30), Qt::UTC), ""},          // 00:30 local on the 3rd
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
        const auto found = DateBlackout::reasonOn(c.at, spans);
        // No span above has an empty reason, so an empty string here can only mean that nothing
        // was found.
        EXPECT_EQ(found ? found->reason.toStdString() : std::string(), c.reason);
    }
    EXPECT_FALSE(DateBlackout::reasonOn(local(2025, 3, 5), {}));
}

TEST(DateBlackout, PresetReasons)
{
    // Collecting the pairs into one string checks the texts, their order and their completeness
    // together: a preset added, removed or moved changes the result. Custom is the one preset
    // whose reason is empty instead of repeating its own text.
    QStringList reasons;
    for (DateBlackout::Preset preset : allCases<DateBlackout::Preset>())
        reasons.append(rawValue(preset) + QLatin1Char('=') + DateBlackout::reasonFor(preset));
    EXPECT_EQ(reasons.join(QLatin1Char('|')).toStdString(),
              "Winter Break=Winter Break|Thanksgiving=Thanksgiving|Spring Break=Spring Break|Exam Week=Exam Week|"
              "Academic Holiday=Academic Holiday|Team Travel (no pool)=Team Travel (no pool)|"
              "Facility Closure=Facility Closure|Custom=");
}

// Unlike a date blackout, an equipment blackout is not widened to whole days. The same morning can
// be free at 09:59 and blocked at 10:00, and an end at midnight leaves the rest of that day free.
TEST(EquipmentBlackout, ExactInstantsBothEndsIncluded)
{
    EquipmentBlackout fins;
    fins.items = {EquipmentItem::fins, EquipmentItem::paddles};
    fins.startDate = local(2025, 3, 4, 10).toUTC();
    fins.endDate = local(2025, 3, 6, 0).toUTC();
    EquipmentBlackout cords;
    cords.items = {EquipmentItem::cords};
    cords.startDate = local(2025, 3, 1).toUTC();
    cords.endDate = local(2025, 3, 31).toUTC();
    const std::vector<EquipmentBlackout> among{fins, cords};
    struct Case {
        EquipmentItem item;
        QDateTime at;
        bool available;
    };
    // The snorkel is free during the first blackout because only the listed items are blocked. The
    // cords are named in the second entry alone, so the search has to go on past an entry that
    // does not apply.
    const Case cases[] = {
        {EquipmentItem::fins, local(2025, 3, 4, 9, 59), true},
        {EquipmentItem::fins, local(2025, 3, 4, 10), false},
        {EquipmentItem::paddles, local(2025, 3, 5, 12), false},
        {EquipmentItem::fins, local(2025, 3, 6, 0), false},
        {EquipmentItem::fins, local(2025, 3, 6, 0, 1), true}, // later on the end day
        {EquipmentItem::snorkel, local(2025, 3, 5, 12), true},
        {EquipmentItem::cords, local(2025, 3, 15), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.item).toStdString() << " " << c.at.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(EquipmentBlackout::isAvailable(c.item, c.at, among), c.available);
    }
    EXPECT_TRUE(EquipmentBlackout::isAvailable(EquipmentItem::fins, local(2025, 3, 5), {}));
}

} // namespace
} // namespace season_constraints_test
} // namespace qvl
