/*
 * Checks how a swim set is printed, stored and turned into the form the program works with. Data
 * goes from JSON into a record, from the record into a template, and back again, and each stage
 * has its own rules: reading JSON fills in defaults and rejects values of the wrong type, while
 * making a template drops unrecognised texts and settles the yardage range. Each test builds its
 * own records, or reads the fixture file afresh, so the tests share no state and need no order.
 */
#include "model/set_template.h"
#include "model/set_template_record.h"
#include "record_checks.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace {

using test::fixtureObject;
using test::jsonText;
using test::reads;
using test::withJson;

// A missing "setTemplates" key gives an empty array here, not an error, so the round-trip test
// checks the size before it uses the elements.
QJsonArray fixtureTemplates()
{
    return fixtureObject(QStringLiteral("model/set_templates.json")).value(QLatin1String("setTemplates")).toArray();
}

// Sets just the two numbers that yardage depends on; the other fields keep the defaults of a new
// line.
SetLineRecord lineOf(qint64 reps, qint64 distance)
{
    SetLineRecord line;
    line.reps = reps;
    line.distance = distance;
    return line;
}

// The count is printed from 2 reps up, so 1, 0 and -3 all leave the bare distance. A stroke of
// exactly "free" is left out, but "Free" is printed, since the comparison minds case. The interval
// follows "on" even when it is a rest such as "R:10", and the last field, "into 50 easy", never
// shows in the text.
TEST(SetLine, TextAsPrinted)
{
    struct Case {
        SetLine line;
        const char* text;
    };
    const Case cases[] = {
        {{4, 100, QStringLiteral("free"), QStringLiteral("1:30"), {}, {}}, "4x100 on 1:30"},
        {{1, 200, QStringLiteral("back"), {}, QStringLiteral("easy"), {}}, "200 back — easy"},
        {{0, 50, QStringLiteral("free"), {}, {}, {}}, "50"},
        {{-3, 50, QStringLiteral("free"), {}, {}, {}}, "50"},
        {{2, 50, QStringLiteral("free"), {}, {}, {}}, "2x50"},
        {{8, 25, QString(), QStringLiteral("R:10"), {}, {}}, "8x25 on R:10"},
        {{3, 100, QStringLiteral("Free"), {}, {}, QStringLiteral("into 50 easy")}, "3x100 Free"},
        {{6, 75, QStringLiteral("kick"), QStringLiteral(":50"), QStringLiteral("fast"), {}}, "6x75 kick on :50 — fast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // toStdString() gives UTF-8, so the dash in the expected texts matches only if this source
        // is compiled as UTF-8 too.
        EXPECT_EQ(c.line.text().toStdString(), c.text);
    }
}

TEST(SetTemplateRecord, NewRecordAndEmptyObject)
{
    // The bounds come from the same whole-second clock on both sides of the call. A bound with
    // fractions of a second could lie after a timestamp cut to the second in which both were
    // taken.
    const QDateTime before = nowWholeSeconds();
    const SetTemplateRecord record = SetTemplateRecord::fromJson(QJsonObject{});
    const QDateTime after = nowWholeSeconds();
    EXPECT_FALSE(record.id.isNull());
    EXPECT_TRUE(record.name.isEmpty());
    EXPECT_TRUE(record.focuses.isEmpty());
    EXPECT_EQ(record.rounds, 1);
    EXPECT_TRUE(record.lines.empty());
    EXPECT_EQ(record.minYards, 500);
    EXPECT_EQ(record.maxYards, 3000);
    EXPECT_TRUE(record.notes.isEmpty());
    EXPECT_TRUE(record.extras.isEmpty());
    EXPECT_TRUE(record.requiresEquipment.isEmpty());
    EXPECT_FALSE(record.zones);
    EXPECT_GE(record.createdAt, before);
    EXPECT_LE(record.updatedAt, after);
    // Absent zones leave the key out altogether, instead of writing null or an empty list.
    EXPECT_FALSE(record.toJson().toObject().contains(QLatin1String("zones")));

    const SetLineRecord line = SetLineRecord::fromJson(QJsonObject{});
    // The inner parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro's argument at their commas.
    EXPECT_TRUE(line == (SetLineRecord{1, 100, QStringLiteral("free"), {}, {}, {}}));

    const MainSetTemplate main = MainSetTemplate::fromRecord(record);
    EXPECT_EQ(main.focuses, std::set<PracticeFocus>{PracticeFocus::auto_});
    // The record has no lines to derive a range from; its own defaults, 500 and 3000, are positive
    // and in order, so they pass through unchanged.
    EXPECT_EQ(main.minYards, 500);
    EXPECT_EQ(main.maxYards, 3000);
    EXPECT_FALSE(main.zones);
    EXPECT_EQ(main.recordID, record.id);
}

TEST(SetTemplateRecord, FixtureRoundTripsWithUnknownTextsKept)
{
    const QJsonArray templates = fixtureTemplates();
    ASSERT_EQ(templates.size(), 2);
    for (const QJsonValue& t : templates)
        test::expectRoundTrip<SetTemplateRecord>(t);

    // Texts that are no raw values stay in the record and are ignored by the
    // working form.
    const SetTemplateRecord record = SetTemplateRecord::fromJson(templates.at(0));
    EXPECT_EQ(record.requiresEquipment.size(), 3);
    const MainSetTemplate main = MainSetTemplate::fromRecord(record);
    EXPECT_EQ(main.focuses, std::set<PracticeFocus>{PracticeFocus::distance});
    EXPECT_EQ(main.requiresEquipment, (std::set<EquipmentItem>{EquipmentItem::paddles, EquipmentItem::pullBuoy}));
    EXPECT_EQ(main.zones, std::set<EnergyZone>{EnergyZone::en2});
    EXPECT_EQ(main.base.lines.at(0).intoDescriptor, QStringLiteral("into 100 easy"));
    EXPECT_EQ(main.base.notes, QStringLiteral("Descend rounds"));
    // Two rounds of 4x200 plus 100 make 1800 yards.
    EXPECT_EQ(record.totalYards(), 2 * (4 * 200 + 100));
}

TEST(SetTemplateRecord, MissingKeysTakeDefaults)
{
    const QJsonObject record = fixtureTemplates().at(0).toObject();
    // A missing ID or timestamp is filled with a new value at each read, so these three keys have
    // no fixed default to compare with and are listed apart.
    test::expectMissingKeysTakeDefaults<SetTemplateRecord>(
        record, {}, {QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("updatedAt")});
    test::expectMissingKeysTakeDefaults<SetLineRecord>(record.value(QLatin1String("lines"))[0].toObject());
}

TEST(SetTemplateRecord, OnlyValuesOfTheWrongFormFail)
{
    // Each case replaces one key of a record that otherwise reads well, so a failure can come only
    // from that key. The replacement is JSON text: R"("2")" is a string, while "3" is a number.
    // One bad element inside a list or a line makes the whole record unreadable, but an unknown
    // string does not.
    const QJsonObject record = fixtureTemplates().at(0).toObject();
    struct Case {
        const char* name;
        QJsonObject object;
        bool readable;
    };
    const Case cases[] = {
        {"rounds as text", withJson(record, "rounds", R"("2")"), false},
        {"focuses as one text", withJson(record, "focuses", R"("Distance")"), false},
        {"equipment as a number", withJson(record, "requiresEquipment", "3"), false},
        {"a zone as a number", withJson(record, "zones", "[1]"), false},
        {"a line's reps as text", withJson(record, "lines", R"([{"reps":"4"}])"), false},
        {"a line's stroke as a number", withJson(record, "lines", R"([{"stroke":1}])"), false},
        {"dates without a time", withJson(record, "createdAt", R"("2025-01-10")"), false},
        {"unknown focus texts", withJson(record, "focuses", R"(["Speed", "sprint"])"), true},
        {"unknown zone texts", withJson(record, "zones", R"(["Fast"])"), true},
        {"empty zones", withJson(record, "zones", "[]"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reads<SetTemplateRecord>(c.object), c.readable);
    }
}

TEST(MainSetTemplate, YardageRangeAndRoundsFromARecord)
{
    struct Case {
        const char* name;
        qint64 rounds;
        std::vector<SetLineRecord> lines;
        qint64 minYards, maxYards;
        // A limit of 0 or less counts as unset and is derived from the yards of the set: half for
        // the minimum, at least 100, and double for the maximum. So 2 rounds of 10x100 are 2000
        // yards and give 1000 to 4000, while 4x25 would give 50 and is raised to 100. A maximum
        // below the minimum is lifted to it, as 800 and 500 become 800 and 800.
        qint64 templateMin, templateMax, recordTotal;
    };
    const Case cases[] = {
        {"no range set", 2, {lineOf(10, 100)}, 0, 0, 1000, 4000, 2000},
        {"small set", 1, {lineOf(4, 25)}, 0, 0, 100, 200, 100},
        {"maximum below minimum", 1, {lineOf(4, 100)}, 800, 500, 800, 800, 400},
        {"only a maximum", 1, {lineOf(4, 100)}, -1, 900, 200, 900, 400},
        {"no lines", 1, {}, 0, 0, 100, 100, 0},
        // The record shows 0 yards, but its set swims one round.
        {"zero rounds", 0, {lineOf(4, 100)}, 0, 0, 200, 800, 0},
        {"products beyond the range stop at its end", 3, {lineOf(std::numeric_limits<qint64>::max() / 2, 4)}, 0, 0,
         std::numeric_limits<qint64>::max() / 2, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTemplateRecord record;
        record.rounds = c.rounds;
        record.lines = c.lines;
        // Zeros must be assigned too, because a new record starts with 500 and 3000, which would
        // count as a range already set.
        record.minYards = c.minYards;
        record.maxYards = c.maxYards;
        const MainSetTemplate main = MainSetTemplate::fromRecord(record);
        EXPECT_EQ(main.minYards, c.templateMin);
        EXPECT_EQ(main.maxYards, c.templateMax);
        EXPECT_EQ(record.totalYards(), c.recordTotal);
        EXPECT_GE(main.base.rounds, 1);
    }
}

// Matching minds case, so "sprint" is dropped beside "Sprint". When no focus is left the template
// falls back to auto_, but when no zone is left the zones become absent, not an empty set; an
// empty list ends the same way.
TEST(MainSetTemplate, OnlyExactRawValuesAreRecognised)
{
    struct Case {
        QStringList focuses;
        std::optional<QStringList> zones;
        std::set<PracticeFocus> expectedFocuses;
        std::optional<std::set<EnergyZone>> expectedZones;
    };
    const Case cases[] = {
        {{QStringLiteral("Sprint"), QStringLiteral("sprint")}, std::nullopt, {PracticeFocus::sprint}, std::nullopt},
        {{QStringLiteral("Speed")}, QStringList{QStringLiteral("EN-2"), QStringLiteral("en-2")}, {PracticeFocus::auto_},
         std::set<EnergyZone>{EnergyZone::en2}},
        {{}, QStringList{QStringLiteral("Fast")}, {PracticeFocus::auto_}, std::nullopt},
        {{}, QStringList{}, {PracticeFocus::auto_}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focuses.join(QLatin1Char(',')).toStdString());
        SetTemplateRecord record;
        record.focuses = c.focuses;
        record.zones = c.zones;
        const MainSetTemplate main = MainSetTemplate::fromRecord(record);
        EXPECT_EQ(main.focuses, c.expectedFocuses);
        EXPECT_EQ(main.zones, c.expectedZones);
    }
    SetTemplateRecord record;
    // Empty notes become an absent value in the template, while a single space is kept, so the
    // text is not trimmed before the check.
    EXPECT_FALSE(SetTemplate::fromRecord(record).notes);
    record.notes = QStringLiteral(" ");
    EXPECT_EQ(SetTemplate::fromRecord(record).notes, QStringLiteral(" "));
}

TEST(SetTemplateRecord, MadeFromATemplate)
{
    MainSetTemplate main;
    main.name = QStringLiteral("Pull set");
    // The name and the focuses exist both on the template and on its base. They differ here to
    // show that the record takes the template's own.
    main.base.name = QStringLiteral("not this name");
    main.focuses = {PracticeFocus::sprint, PracticeFocus::distance};
    main.base.focuses = {PracticeFocus::recovery};
    main.base.rounds = 3;
    main.base.lines = {SetLine{5, 200, QStringLiteral("pull"), QStringLiteral("3:00"), QStringLiteral("steady"), QStringLiteral("x")}};
    main.base.extras = {QStringLiteral("100 easy")};
    main.minYards = 1500;
    main.maxYards = 4500;
    main.requiresEquipment = {EquipmentItem::pullBuoy, EquipmentItem::paddles};

    const QDateTime before = nowWholeSeconds();
    const SetTemplateRecord record = SetTemplateRecord::fromTemplate(main);
    EXPECT_FALSE(record.id.isNull());
    EXPECT_EQ(record.name, QStringLiteral("Pull set"));
    // The focuses were given as sprint, distance. The std::set orders them by itself, so the
    // stored texts do not depend on the order of insertion, and the same holds for equipment and
    // zones.
    EXPECT_EQ(record.focuses, (QStringList{QStringLiteral("Distance"), QStringLiteral("Sprint")}));
    EXPECT_EQ(record.requiresEquipment, (QStringList{QStringLiteral("Paddles"), QStringLiteral("Pull Buoy")}));
    EXPECT_EQ(record.rounds, 3);
    EXPECT_TRUE(record.lines.at(0) == (SetLineRecord{5, 200, QStringLiteral("pull"), QStringLiteral("3:00"),
                                                     QStringLiteral("steady"), QStringLiteral("x")}));
    // The base has no notes, and the record, which has no absent state for them, holds an empty
    // text.
    EXPECT_EQ(record.notes, QString());
    EXPECT_FALSE(record.zones);
    EXPECT_EQ(record.minYards, 1500);
    EXPECT_EQ(record.maxYards, 4500);
    EXPECT_GE(record.createdAt, before);
    EXPECT_EQ(jsonText(record.toJson()[QLatin1String("requiresEquipment")]), R"(["Paddles","Pull Buoy"])");

    main.zones = std::set<EnergyZone>{EnergyZone::sprint, EnergyZone::en3};
    EXPECT_EQ(SetTemplateRecord::fromTemplate(main).zones, (QStringList{QStringLiteral("EN-3"), QStringLiteral("Sprint")}));

    // The ID: the one given, else the template's record, else a new one.
    const QUuid given = QUuid::createUuid();
    const QUuid fromRecord = QUuid::createUuid();
    main.recordID = fromRecord;
    EXPECT_EQ(SetTemplateRecord::fromTemplate(main, given).id, given);
    EXPECT_EQ(SetTemplateRecord::fromTemplate(main).id, fromRecord);

    // A coach's record survives the trip through the working form.
    const SetTemplateRecord stored = SetTemplateRecord::fromJson(fixtureTemplates().at(1));
    // No ID is passed, so keeping the stored one relies on fromRecord() having put it into
    // recordID.
    const SetTemplateRecord again = SetTemplateRecord::fromTemplate(MainSetTemplate::fromRecord(stored));
    EXPECT_EQ(again.id, stored.id);
    // The fallback focus is written out as text, so a record without a recognised focus does not
    // come back with an empty list.
    EXPECT_EQ(again.focuses, QStringList{QStringLiteral("Random / Auto")});
    EXPECT_TRUE(again.lines == stored.lines);
    // The trip stores the range the template settled on. A record with 0 and 0 for 2 rounds of
    // 10x100 would come back with 1000 and 4000.
    EXPECT_EQ(again.minYards, 100);
    EXPECT_EQ(again.maxYards, 400);
}

} // namespace
} // namespace qvl
