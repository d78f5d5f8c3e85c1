/*
 * Checks how practices, their segments and calendar entries are read from JSON, written back and
 * compared, and how a practice's totals are worked out. Several tests start from two fixture
 * entries, the first with a structured practice and the second without, and change or drop a value
 * before reading the record again. Absent keys take defaults, but a value of the wrong kind fails
 * the whole entry, even from deep inside its nested practice. The totals tests build their
 * practices in code, since totals change only when the recompute methods are called.
 */
#include "model/practice.h"
#include "model/practice_calendar_entry.h"
#include "record_checks.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace {

using test::fixtureObject;
using test::jsonText;
using test::parseJson;
using test::reads;
using test::withJson;

// Loads the fixture on each call. toArray() gives an empty array when the key is absent or holds
// something else, so the round-trip test asserts a size of 2 before indexing.
QJsonArray fixtureEntries()
{
    return fixtureObject(QStringLiteral("model/practice_entries.json")).value(QLatin1String("practiceEntries")).toArray();
}

TEST(Practice, NewRecordsHaveTheirDefaults)
{
    // The clock is read before and after, so the default date must lie between the two. Both
    // bounds are whole seconds: a date that kept its milliseconds could come out later than the
    // second one.
    const QDateTime before = nowWholeSeconds();
    const Practice practice = Practice::fromJson(QJsonObject{});
    const QDateTime after = nowWholeSeconds();
    EXPECT_FALSE(practice.id.isNull());
    // An absent id is filled with a fresh one; a fixed default would make unrelated records share
    // an id.
    EXPECT_NE(practice.id, Practice{}.id);
    EXPECT_GE(practice.date, before);
    EXPECT_LE(practice.date, after);
    EXPECT_EQ(practice.level, TrainingLevel::college);
    EXPECT_EQ(practice.focus, PracticeFocus::auto_);
    EXPECT_TRUE(practice.segments.empty());
    EXPECT_EQ(practice.totalYards, 0);
    EXPECT_EQ(practice.estimatedMinutes, 0);
    EXPECT_TRUE(practice.notes.isEmpty());
    EXPECT_TRUE(practice.requiredEquipment.empty());

    const PracticeSegment segment = PracticeSegment::fromJson(QJsonObject{});
    EXPECT_TRUE(segment.label.isEmpty());
    EXPECT_TRUE(segment.lines.isEmpty());
    EXPECT_EQ(segment.yards, 0);
    EXPECT_EQ(segment.instructionalMinutesAfter, 2);
}

TEST(PracticeCalendarEntry, NewRecordsHaveTheirDefaults)
{
    const QDateTime before = nowWholeSeconds();
    const PracticeCalendarEntry entry = PracticeCalendarEntry::fromJson(QJsonObject{});
    const QDateTime after = nowWholeSeconds();
    EXPECT_FALSE(entry.id.isNull());
    // An entry stands for a day, so its default date is local midnight, whereas a practice
    // defaults to the current moment.
    EXPECT_EQ(entry.date, startOfCurrentDay());
    EXPECT_EQ(entry.date.toLocalTime().time(), QTime(0, 0));
    EXPECT_FALSE(entry.teamID);
    EXPECT_TRUE(entry.teamNameSnapshot.isEmpty());
    EXPECT_EQ(entry.source, PracticeCalendarEntry::Source::manual);
    EXPECT_TRUE(entry.title.isEmpty() && entry.body.isEmpty() && entry.notes.isEmpty());
    EXPECT_FALSE(entry.structuredPractice);
    EXPECT_TRUE(entry.leaveTimeBlocks.isEmpty());
    EXPECT_GE(entry.createdAt, before);
    EXPECT_LE(entry.createdAt, after);
    // Two separate clock readings could fall on either side of a second and differ, but the
    // defaults have to agree.
    EXPECT_EQ(entry.updatedAt, entry.createdAt);
    EXPECT_FALSE(entry.groupID);
    EXPECT_EQ(entry.session, DaySession::single);
    EXPECT_EQ(entry.createdAt.time().msec(), 0);
}

TEST(PracticeCalendarEntry, FixtureRoundTrips)
{
    const QJsonArray entries = fixtureEntries();
    ASSERT_EQ(entries.size(), 2);
    for (const QJsonValue& entry : entries)
        test::expectRoundTrip<PracticeCalendarEntry>(entry);
    // The nested practice also has to survive by itself, read as a Practice without the entry
    // around it.
    test::expectRoundTrip<Practice>(entries.at(0)[QLatin1String("structuredPractice")]);

    const PracticeCalendarEntry full = PracticeCalendarEntry::fromJson(entries.at(0));
    // Fatal on failure, because the next lines dereference the optional.
    ASSERT_TRUE(full.structuredPractice);
    EXPECT_EQ(full.structuredPractice->segments.size(), 3u);
    EXPECT_EQ(full.structuredPractice->requiredEquipment,
              (std::set<EquipmentItem>{EquipmentItem::fins, EquipmentItem::pullBuoy, EquipmentItem::bucket}));
    EXPECT_EQ(full.session, DaySession::am);
    EXPECT_EQ(full.source, PracticeCalendarEntry::Source::generated);

    // Without team, group and structured practice an entry writes eleven keys;
    // a stored time of day stays.
    const PracticeCalendarEntry bare = PracticeCalendarEntry::fromJson(entries.at(1));
    EXPECT_EQ(bare.toJson().toObject().size(), 11);
    EXPECT_EQ(bare.date.toLocalTime().time(), QTime(14, 30));
}

TEST(PracticeCalendarEntry, MissingKeysTakeDefaults)
{
    const QJsonObject entry = fixtureEntries().at(0).toObject();
    // The entry's default date, the start of today, can be worked out here and is passed as the
    // expected value. The keys listed last get a new id or the current time on each read, so no
    // fixed default can be named for them. For a practice that includes its date.
    test::expectMissingKeysTakeDefaults<PracticeCalendarEntry>(
        entry, {{QStringLiteral("date"), writeJson(startOfCurrentDay())}},
        {QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")});
    const QJsonObject practice = entry.value(QLatin1String("structuredPractice")).toObject();
    test::expectMissingKeysTakeDefaults<Practice>(practice, {}, {QStringLiteral("id"), QStringLiteral("date")});
    test::expectMissingKeysTakeDefaults<PracticeSegment>(practice.value(QLatin1String("segments"))[1].toObject(), {},
                                                         {QStringLiteral("id")});
}

TEST(PracticeCalendarEntry, UnreadableValuesFailTheRecord)
{
    const QJsonObject entry = fixtureEntries().at(0).toObject();
    const QJsonObject practice = entry.value(QLatin1String("structuredPractice")).toObject();
    // Changes one key of the practice and puts the result back into the entry, so these cases show
    // that an error inside the nested record fails the entry around it, instead of leaving the
    // practice out.
    auto practiceWith = [&](const char* key, const char* value) {
        return QJsonObject(withJson(entry, "structuredPractice", jsonText(withJson(practice, key, value)).c_str()));
    };
    struct Case {
        const char* name;
        QJsonObject object;
    };
    // Each case spoils one value of an entry that otherwise reads, so a failure points to that
    // value. The values are JSON text, which is why strings carry their own quotes. Raw values
    // match by case, so AM, college and fins are refused, and nothing is converted: 7 is no team
    // ID, 1.5 no yard count and "500" no number.
    const Case cases[] = {
        {"source without \"ner\"", withJson(entry, "source", R"("Season plan")")},
        {"session in capitals", withJson(entry, "session", R"("AM")")},
        {"team ID as a number", withJson(entry, "teamID", "7")},
        {"leave-time block as a number", withJson(entry, "leaveTimeBlocks", "[1]")},
        {"title as an array", withJson(entry, "title", "[]")},
        {"date without a time", withJson(entry, "date", R"("2025-09-03")")},
        {"structured practice as text", withJson(entry, "structuredPractice", R"("practice")")},
        {"practice level not a raw value", practiceWith("level", R"("Elite")")},
        {"practice level in lower case", practiceWith("level", R"("college")")},
        {"practice focus not a raw value", practiceWith("focus", R"("Auto")")},
        {"equipment in lower case", practiceWith("requiredEquipment", R"(["fins"])")},
        {"yards with a fraction", practiceWith("totalYards", "1.5")},
        {"segment yards as text", practiceWith("segments", R"([{"yards":"500"}])")},
        {"segment lines as text", practiceWith("segments", R"([{"lines":"400 swim"}])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(reads<PracticeCalendarEntry>(c.object));
    }
    // Repeats are accepted and collapse because the equipment is a set: two Fins leave one item.
    // It also shows that fins above was refused for its case alone.
    EXPECT_TRUE(reads<PracticeCalendarEntry>(practiceWith("requiredEquipment", R"(["Fins", "Fins"])")));
    EXPECT_EQ(PracticeCalendarEntry::fromJson(practiceWith("requiredEquipment", R"(["Fins", "Fins"])"))
                  .structuredPractice->requiredEquipment.size(),
              1u);
}

TEST(PracticeCalendarEntry, EqualityTakesEveryField)
{
    const PracticeCalendarEntry entry = PracticeCalendarEntry::fromJson(fixtureEntries().at(0));
    PracticeCalendarEntry later = entry;
    // One second on a single time stamp is enough to make two entries differ.
    later.updatedAt = later.updatedAt.addSecs(1);
    EXPECT_FALSE(later == entry);
    PracticeCalendarEntry edited = entry;
    // A change in a segment's lines must count too, so equality has to reach through the optional
    // practice and its segment list.
    edited.structuredPractice->segments[0].lines.append(QStringLiteral("100 easy"));
    EXPECT_FALSE(edited == entry);
    EXPECT_TRUE(PracticeCalendarEntry(entry) == entry);
}

TEST(Practice, RecomputesTotalsFromSegments)
{
    struct Case {
        const char* name;
        TrainingLevel level;
        std::vector<std::pair<qint64, qint64>> segments; // yards, minutes after
        qint64 totalYards;
        qint64 minutes; // -1: not checked
    };
    // Minutes are the yards at the level's pace, rounded to the nearest minute, plus the minutes
    // after each segment but the last. Masters: 5500 yards take 100 minutes, 55 a minute, and the
    // first segment's 3 make 103, while the last one's 5 are left out. The 10 & under case gives
    // 1400 yards in 40 minutes, 35 a minute, and the final 1 is ignored. With no segments both
    // totals are 0.
    const Case cases[] = {
        // 5000 / 75 = 66.67 -> 67, plus the first two segments' 2 minutes.
        {"college", TrainingLevel::college, {{1000, 2}, {3000, 2}, {1000, 2}}, 5000, 71},
        {"masters", TrainingLevel::masters, {{2000, 3}, {3500, 5}}, 5500, 103},
        {"one segment adds nothing", TrainingLevel::college, {{5000, 10}}, 5000, 67},
        {"no segments", TrainingLevel::college, {}, 0, 0},
        {"10 & under", TrainingLevel::ageGroup10U, {{1000, 0}, {400, 1}}, 1400, 40},
        {"11-12 rounds to the nearest minute", TrainingLevel::ageGroup11to12, {{1030, 1}, {0, 1}}, 1030, 24},
        {"high school rounds down below .5", TrainingLevel::highSchool, {{1000, 0}, {0, 0}}, 1000, 15},
        {"13-14", TrainingLevel::ageGroup13to14, {{2750, 0}}, 2750, 50},
        {"yards beyond the range stop at its end", TrainingLevel::college,
         {{std::numeric_limits<qint64>::max(), 0}, {1, 0}}, std::numeric_limits<qint64>::max(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Practice p;
        p.level = c.level;
        for (const auto& [yards, after] : c.segments) {
            PracticeSegment s;
            s.yards = yards;
            s.instructionalMinutesAfter = after;
            p.segments.push_back(s);
        }
        // The sum is capped: the largest qint64 plus 1 stays at the largest instead of
        // overflowing.
        p.recomputeTotalYards();
        EXPECT_EQ(p.totalYards, c.totalYards);
        p.recomputeEstimatedMinutes(p.level);
        if (c.minutes >= 0) {
            EXPECT_EQ(p.estimatedMinutes, c.minutes);
        }
    }
    // The totals are stored values: changing segments changes nothing until
    // the caller recomputes.
    Practice p;
    p.totalYards = 3000;
    // The new segment has 0 yards, so a recompute here would turn 3000 into 0.
    p.segments.push_back(PracticeSegment{});
    EXPECT_EQ(p.totalYards, 3000);
}

TEST(Practice, ZoneDescriptions)
{
    // One zone is compared in full, so a change to its wording or punctuation has to be made here
    // as well. The loop below checks just the opening of the others.
    EXPECT_EQ(zoneDescription(EnergyZone::en2).toStdString(),
              "Zone: EN-2 — HR max -20 to -10 • lactate 2-4 mmol/L • aerobic threshold, 1-3 sec over best /100");
    EXPECT_TRUE(zoneDescription(EnergyZone::meet).isEmpty());
    EXPECT_TRUE(zoneDescription(EnergyZone::off).isEmpty());
    // Walking all the cases means that a zone added later without a description fails here, unless
    // it is exempted like meet and off, which have none.
    for (EnergyZone zone : allCases<EnergyZone>()) {
        if (zone != EnergyZone::meet && zone != EnergyZone::off) {
            EXPECT_TRUE(zoneDescription(zone).startsWith(QStringLiteral("Zone: ") + rawValue(zone) + QStringLiteral(" — ")));
        }
    }
}

} // namespace
} // namespace qvl
