/*
 * Checks how the sidebar layout, the automatic backup settings and the attendance session are read
 * from JSON and written back. The stored samples come from one preferences fixture, from which a
 * test picks its own key. Shared helpers do the round trip, and the tests then compare concrete
 * values, so that a reader and a writer that are wrong in the same way still fail.
 */
#include "model/attendance.h"
#include "model/auto_backup_settings.h"
#include "model/sidebar_layout.h"

#include "record_checks.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// QJsonValue::toObject gives an empty object for a missing key, so a misspelt key does not fail
// here but later, when the test hands an undefined value to a reader.
QJsonObject preferencesFixture()
{
    return test::fixtureObject(QStringLiteral("model/preferences.json")).value(QStringLiteral("preferences")).toObject();
}

TEST(SidebarLayout, FixtureRoundTripAndRequiredKeys)
{
    const QJsonValue json = preferencesFixture().value(QStringLiteral("sidebarLayout"));
    const SidebarLayout layout = test::expectRoundTrip<SidebarLayout>(json);
    EXPECT_EQ(layout.hidden, (QStringList{"stopwatch", "diving"}));
    EXPECT_EQ(layout.collapsedSections, QStringList{"Training"});
    test::expectMemberRules<SidebarLayout>(json, {}, {});
}

TEST(SidebarLayout, ReadsTheSmallestLayoutAndRefusesOtherShapes)
{
    const QJsonObject oneHidden{{"hidden", QJsonArray{"stopwatch"}}, {"collapsedSections", QJsonArray{}}};
    const SidebarLayout layout = test::expectRoundTrip<SidebarLayout>(oneHidden);
    EXPECT_EQ(layout.hidden, QStringList{"stopwatch"});
    EXPECT_TRUE(layout.collapsedSections.isEmpty());
    EXPECT_TRUE(SidebarLayout{}.hidden.isEmpty() && SidebarLayout{}.collapsedSections.isEmpty());

    EXPECT_THROW(SidebarLayout::fromJson(QJsonObject{{"hidden", QJsonArray{"stopwatch"}}}), JsonReadError);
    // The 3 is refused although the text before it is fine: one wrong element fails the whole
    // layout and is not skipped.
    EXPECT_THROW(SidebarLayout::fromJson(QJsonObject{{"hidden", QJsonArray{"home", 3}}, {"collapsedSections", QJsonArray{}}}),
                 JsonReadError);
}

TEST(AutoBackupSettings, NewRecordValuesAndTheKeysItWrites)
{
    const AutoBackupSettings s{};
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.keepCount, 10);
    EXPECT_TRUE(s.folderPath.isEmpty() && s.lastRunDay.isEmpty());
    EXPECT_FALSE(s.lastSuccess || s.lastError);
    EXPECT_FALSE(s.dataDirty);
    // QJsonObject::keys returns the keys sorted, hence the alphabetical list. While lastSuccess
    // and lastError are unset, their keys are left out and not written as null.
    EXPECT_EQ(s.toJson().toObject().keys(), (QStringList{"dataDirty", "enabled", "folderPath", "keepCount", "lastRunDay"}));
    EXPECT_TRUE(AutoBackupSettings::fromJson(s.toJson()) == s);
}

TEST(AutoBackupSettings, FixtureRoundTripAndRequiredKeys)
{
    const QJsonValue json = preferencesFixture().value(QStringLiteral("autoBackup"));
    const AutoBackupSettings s = test::expectRoundTrip<AutoBackupSettings>(json);
    EXPECT_EQ(s.keepCount, 14);
    EXPECT_EQ(s.lastSuccess, QDateTime(QDate(2024, 3, 8), QTime(23, 15, 2), Qt::UTC));
    EXPECT_EQ(s.lastError, QStringLiteral("The folder could not be written."));
    test::expectMemberRules<AutoBackupSettings>(json, {}, {"lastSuccess", "lastError"});
    // The count must be a whole number: 14.5 throws and is not cut to 14.
    EXPECT_THROW(AutoBackupSettings::fromJson(test::withValueAt(json, {"keepCount"}, 14.5)), JsonReadError);
}

TEST(AttendanceSession, RawValuesAreExactlyAmAndPm)
{
    EXPECT_EQ(allCases<AttendanceSession>(), (std::vector<AttendanceSession>{AttendanceSession::am, AttendanceSession::pm}));
    EXPECT_EQ(rawValue(AttendanceSession::am), "AM");
    EXPECT_EQ(rawValue(AttendanceSession::pm), "PM");
    EXPECT_EQ(readJson<AttendanceSession>(preferencesFixture().value(QStringLiteral("attendanceDefaultSession"))),
              AttendanceSession::pm);
    // Case, spaces and length all count. On a miss enumFromRaw gives a result that tests false,
    // while readJson throws.
    for (const char* text : {"am", "pm", "Am", " AM", "", "A"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(enumFromRaw<AttendanceSession>(QString::fromLatin1(text)));
        EXPECT_THROW(readJson<AttendanceSession>(QJsonValue(QString::fromLatin1(text))), JsonReadError);
    }
}

} // namespace
} // namespace qvl
