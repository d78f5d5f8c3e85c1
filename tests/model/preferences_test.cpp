/*
 * Checks how a Preferences record reads from and writes to JSON, and how it settles its conversion
 * set and age group system. The JSON tests start from the object that a default-constructed record
 * writes; most then alter keys and see whether the read throws JsonReadError. One goes through
 * TeamDatabase to show what a failed read means inside a document. The last two work on records in
 * memory, without JSON.
 */
#include "model/preferences.h"
#include "model/team_database.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qvl {
namespace {

QJsonObject newPreferencesJson()
{
    return Preferences{}.toJson().toObject();
}

TEST(Preferences, NewRecordWritesTheRequiredKeysOnly)
{
    const QJsonObject written = newPreferencesJson();
    // Counts the keys a new record writes. Optional fields that are unset leave no key, so giving
    // a field a written default changes this number.
    EXPECT_EQ(written.size(), 38);
    EXPECT_EQ(written.value(QStringLiteral("genderDesignation")).toString(), QStringLiteral("Men/Women"));
    EXPECT_EQ(written.value(QStringLiteral("conversionSet")).toString(), QStringLiteral("NFHS"));
    EXPECT_EQ(written.value(QStringLiteral("powerPointsTable")).toString(), QStringLiteral("HyTek1"));
    EXPECT_EQ(written.value(QStringLiteral("bestRelayOrder")).toArray(), (QJsonArray{2, 4, 3, 1}));
    EXPECT_EQ(written.value(QStringLiteral("customFieldNames")).toArray().size(), 8);
    EXPECT_EQ(written.value(QStringLiteral("defaultLanes")).toInteger(), 6);
    const Preferences back = Preferences::fromJson(written);
    EXPECT_TRUE(back == Preferences::fromJson(written));
    // A key that was never written comes back as an empty optional, not as a default value.
    EXPECT_FALSE(back.autoBackup.has_value());
    EXPECT_FALSE(back.conversionSetChoice.has_value());
}

TEST(Preferences, EveryRequiredKeyIsRequiredAndOptionalKeysMayBeNull)
{
    const QJsonObject full = newPreferencesJson();
    // A new record writes only required keys, so walking its own output covers them without a
    // separate list.
    for (const QString& key : full.keys()) {
        SCOPED_TRACE(key.toStdString());
        // Each pass starts from a full copy; otherwise a throw could come from a key removed
        // earlier.
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_THROW(Preferences::fromJson(missing), JsonReadError);
        QJsonObject null = full;
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW(Preferences::fromJson(null), JsonReadError);
    }
    QJsonObject withNulls = full;
    // None of these is in `full`, so insert adds them as explicit nulls.
    for (const char* key : {"lastBackup", "autoBackup", "sidebarLayout", "practiceCourse", "conversionSetChoice"})
        withNulls.insert(QLatin1String(key), QJsonValue::Null);
    EXPECT_NO_THROW(Preferences::fromJson(withNulls));
}

TEST(Preferences, ValueCasesFromTheDocument)
{
    struct Case {
        const char* key;
        QJsonValue value;
        bool reads;
    };
    // Texts must match exactly: a leading space or another letter case fails. Numbers are strict
    // too, so "8" is not converted and 1.5 is refused as a relay position. The list of custom
    // names may be shorter than the eight a new record writes, but each element must be text.
    const Case cases[] = {
        {"genderDesignation", QStringLiteral(" Men/Women"), false},
        {"powerPointsTable", QStringLiteral("Unknown"), true},
        {"powerPointsTable", QJsonValue::Null, false},
        {"practiceCourse", QStringLiteral("y"), false},
        {"practiceCourse", QStringLiteral("Y"), true},
        {"customFieldNames", QJsonArray{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, true},
        {"customFieldNames", QJsonArray{QStringLiteral("a"), 3}, false},
        {"bestRelayOrder", QJsonArray{1.5}, false},
        {"sidebarLayout", QJsonObject{{QStringLiteral("hidden"), QJsonArray{}}}, false},
        {"defaultLanes", QStringLiteral("8"), false},
        {"attendanceDefaultSession", QStringLiteral("PM"), true},
        {"attendanceDefaultSession", QStringLiteral("pm"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        QJsonObject object = newPreferencesJson();
        object.insert(QLatin1String(c.key), c.value);
        bool read = true;
        // Only JsonReadError counts as "does not read"; any other exception escapes and fails the
        // test.
        try {
            Preferences::fromJson(object);
        } catch (const JsonReadError&) {
            read = false;
        }
        EXPECT_EQ(read, c.reads);
    }
}

TEST(Preferences, AnUnreadableRecordFallsBackWholeInTheDocument)
{
    QJsonObject preferences = newPreferencesJson();
    preferences.remove(QStringLiteral("defaultLanes"));
    // This value is readable by itself, so finding it empty below proves that nothing is salvaged
    // from a record that fails.
    preferences.insert(QStringLiteral("reportHeader1"), QStringLiteral("Kept only if the record reads"));
    const TeamDatabase db = TeamDatabase::fromJson(QJsonObject{{QStringLiteral("preferences"), preferences}});
    // The failed read does not throw out of TeamDatabase; it is counted under the record's key.
    EXPECT_EQ(db.droppedOnDecode, (std::map<QString, qint64>{{QStringLiteral("preferences"), 1}}));
    EXPECT_EQ(db.preferences.reportHeader1, QString());
    EXPECT_EQ(db.preferences.defaultLanes, 6);
}

TEST(Preferences, EffectiveConversionSet)
{
    Preferences p;
    // Without a choice the result is standard, even though a new record's conversionSet is NFHS.
    EXPECT_EQ(p.effectiveConversionSet(), ConversionSet::standard);
    p.conversionSetChoice = QStringLiteral("NFHS");
    EXPECT_EQ(p.effectiveConversionSet(), ConversionSet::nfhs);
    // A choice that matches no known name is passed over in favour of conversionSet, unlike an
    // absent choice.
    p.conversionSetChoice = QStringLiteral("nfhs");
    p.conversionSet = ConversionSet::ageGroup;
    EXPECT_EQ(p.effectiveConversionSet(), ConversionSet::ageGroup);

    Preferences q;
    q.conversionSet = ConversionSet::ncaa;
    // Standard is stored in the choice alone and conversionSet keeps its value, whereas setting
    // nfhs below changes conversionSet as well.
    q.setEffectiveConversionSet(ConversionSet::standard);
    EXPECT_EQ(q.conversionSet, ConversionSet::ncaa);
    EXPECT_EQ(q.conversionSetChoice, QStringLiteral("Standard"));
    EXPECT_EQ(q.effectiveConversionSet(), ConversionSet::standard);
    q.setEffectiveConversionSet(ConversionSet::nfhs);
    EXPECT_EQ(q.conversionSet, ConversionSet::nfhs);
}

TEST(Preferences, AgeGroupSystemInUse)
{
    struct Case {
        TeamType teamType;
        std::optional<QString> id;
        const char* expected;
    };
    // With no ID the team type decides. An ID that is set takes precedence, and one that matches
    // no system gives usa-swimming even for a college team. An empty text still counts as set, so
    // it differs from nullopt.
    const Case cases[] = {
        {TeamType::college, std::nullopt, "school"},
        {TeamType::highSchool, std::nullopt, "school"},
        {TeamType::masters, std::nullopt, "usa-swimming"},
        {TeamType::ageGroup, std::nullopt, "usa-swimming"},
        {TeamType::college, QStringLiteral("no-such-system"), "usa-swimming"},
        {TeamType::college, QString(), "usa-swimming"},
        {TeamType::ageGroup, QStringLiteral("school"), "school"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Preferences p;
        p.defaultTeamType = c.teamType;
        p.defaultAgeGroupSystemID = c.id;
        EXPECT_EQ(p.ageGroupSystem().id, QLatin1String(c.expected));
    }
}

} // namespace
} // namespace qvl
