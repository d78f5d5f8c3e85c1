/*
 * Checks the attendance records from three sides: what a default-built one holds, how it passes
 * through JSON, and what makes two of them unequal. The JSON tests for marks and entries start
 * from one fixture document, and either round-trip its records or change a single value and expect
 * the read to fail. The factory list tests need no fixture: they pin its content and order, show
 * that all callers share one list, and send its fractional points through document text and back.
 */
#include "model/attendance.h"

#include "record_checks.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace qvl {
namespace {

QJsonObject attendanceFixture()
{
    return test::fixtureObject(QStringLiteral("model/attendance.json"));
}

TEST(Attendance, NewRecordsAreEmptyWithFreshIdsAndOneMoment)
{
    const AttendanceCode code{};
    EXPECT_FALSE(code.id.isNull());
    EXPECT_TRUE(code.code.isEmpty() && code.label.isEmpty());
    EXPECT_EQ(code.points, 0.0);
    EXPECT_FALSE(code.countsAsAbsence || code.countsAsTardy || code.isBuiltIn || code.isHidden);

    const AttendanceMark mark{};
    EXPECT_FALSE(mark.id.isNull());
    EXPECT_TRUE(mark.athleteID.isNull());
    EXPECT_TRUE(mark.codeToken.isEmpty() && mark.note.isEmpty());
    EXPECT_FALSE(mark.yardage);

    // Taken before the entry is built and, like the entry's date, without milliseconds. A bound of
    // 10:00:00.700 would be later than a date of 10:00:00 made in the same second, and the check
    // below would fail.
    const QDateTime before = nowWholeSeconds();
    const AttendanceSessionEntry entry{};
    EXPECT_FALSE(entry.id.isNull());
    EXPECT_GE(entry.date, before);
    EXPECT_EQ(entry.date.time().msec(), 0);
    // These two hold on every run only if one clock reading fills all three dates; separate
    // readings could fall on either side of a second boundary.
    EXPECT_EQ(entry.createdAt, entry.date);
    EXPECT_EQ(entry.updatedAt, entry.date);
    EXPECT_EQ(entry.session, AttendanceSession::am);
    EXPECT_TRUE(entry.teamID.isNull());
    EXPECT_TRUE(entry.records.empty() && entry.title.isEmpty() && entry.teamNameSnapshot.isEmpty());
    EXPECT_FALSE(entry.groupCode || entry.workoutID);
    // A new entry has a null team, no records and no optional values, and what it writes must
    // still be readable.
    EXPECT_TRUE(AttendanceSessionEntry::fromJson(entry.toJson()) == entry);
}

TEST(Attendance, FixtureSessionsAndCodesRoundTripExactly)
{
    const QJsonObject doc = attendanceFixture();
    const QJsonArray sessions = doc.value(QStringLiteral("attendanceSessions")).toArray();
    ASSERT_EQ(sessions.size(), 2);
    const auto first = test::expectRoundTrip<AttendanceSessionEntry>(sessions.at(0));
    EXPECT_EQ(first.session, AttendanceSession::am);
    // An assert, not an expectation, because indexing a shorter vector below would be undefined
    // behaviour.
    ASSERT_EQ(first.records.size(), 2u);
    // An empty optional is unequal to every number, so this also proves that the yardage was
    // present.
    EXPECT_EQ(first.records[0].yardage, 4200);
    EXPECT_FALSE(first.records[1].yardage);
    EXPECT_EQ(first.records[1].codeToken, "p1/3");
    EXPECT_EQ(first.groupCode, QStringLiteral("SR"));
    EXPECT_EQ(first.updatedAt, QDateTime(QDate(2024, 2, 12), QTime(13, 40, 5), Qt::UTC));
    const auto second = test::expectRoundTrip<AttendanceSessionEntry>(sessions.at(1));
    EXPECT_EQ(second.session, AttendanceSession::pm);
    EXPECT_FALSE(second.groupCode || second.workoutID);

    const QJsonArray codes = doc.value(QStringLiteral("attendanceCodes")).toArray();
    ASSERT_EQ(codes.size(), 2);
    const auto third = test::expectRoundTrip<AttendanceCode>(codes.at(0));
    EXPECT_EQ(third.label, QString::fromUtf8("Present \u2153"));
    // EXPECT_EQ leaves no room for rounding: the stored decimal must parse to the very double that
    // 1.0 / 3.0 gives.
    EXPECT_EQ(third.points, 1.0 / 3.0);
    EXPECT_TRUE(test::expectRoundTrip<AttendanceCode>(codes.at(1)).isHidden);
}

TEST(Attendance, RequiredAndOptionalKeys)
{
    const QJsonObject doc = attendanceFixture();
    const QJsonValue entry = doc.value(QStringLiteral("attendanceSessions")).toArray().at(0);
    // A mark's rules are checked through its entry: a mark without "note"
    // makes the whole entry unreadable.
    test::expectMemberRules<AttendanceSessionEntry>(entry, {}, {"groupCode", "workoutID"});
    // The path is an object key followed by an array index written as text, so it leads into the
    // first mark.
    test::expectMemberRules<AttendanceSessionEntry>(entry, {"records", "0"}, {"yardage"});
    test::expectMemberRules<AttendanceCode>(doc.value(QStringLiteral("attendanceCodes")).toArray().at(0), {}, {});
}

TEST(Attendance, MalformedValuesFailTheEntry)
{
    struct Case {
        test::JsonPath path;
        QJsonValue value;
    };
    // Each case replaces one value in an otherwise good entry. The texts am and pm are the
    // enumerators' names, not the stored form, so they fail; 4200.5 is refused instead of being
    // rounded to a whole yardage; and a null in the records list fails the entire entry instead of
    // being skipped.
    const Case cases[] = {
        {{"session"}, QStringLiteral("am")},
        {{"session"}, QStringLiteral("pm")},
        {{"session"}, QStringLiteral("Morning")},
        {{"teamID"}, QStringLiteral("A1B2C3D4")},
        {{"date"}, QStringLiteral("2/12/2024")},
        {{"records", "0", "yardage"}, 4200.5},
        {{"records", "1", "athleteID"}, QStringLiteral("")},
        {{"records", "1"}, QJsonValue::Null},
    };
    const QJsonValue entry = attendanceFixture().value(QStringLiteral("attendanceSessions")).toArray().at(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        // entry is const, so every case starts from the same good value and no failure can stem
        // from an earlier case.
        EXPECT_THROW(AttendanceSessionEntry::fromJson(test::withValueAt(entry, c.path, c.value)), JsonReadError);
    }
}

TEST(Attendance, EntriesDifferingOnlyInUpdatedAtAreNotEqual)
{
    const auto entry = AttendanceSessionEntry::fromJson(attendanceFixture().value(QStringLiteral("attendanceSessions")).toArray().at(0));
    auto later = entry;
    later.updatedAt = later.updatedAt.addSecs(1);
    EXPECT_FALSE(later == entry);
    auto reordered = entry;
    // Record order is part of equality. The swap shows because the two marks differ: one has a
    // yardage of 4200, the other none.
    std::swap(reordered.records[0], reordered.records[1]);
    EXPECT_FALSE(reordered == entry);
}

TEST(AttendanceCode, FactoryListHoldsTheTwelveCodesInOrder)
{
    struct Row {
        const char* code;
        const char* label;
        double points;
        bool absence;
        bool tardy;
    };
    // The flags do not follow from the labels: MED and AA are called absences but earn a full
    // point and set neither flag, while TA sets both.
    const Row expected[] = {
        {"P", "Present", 1, false, false},
        {"AE", "Absent Excused", 0, true, false},
        {"AU", "Absent Unexcused", 0, true, false},
        {"P1/4", "Present \u00BC", 0.25, false, false},
        {"P1/3", "Present \u2153", 1.0 / 3.0, false, false},
        {"P1/2", "Present \u00BD", 0.5, false, false},
        {"P2/3", "Present \u2154", 2.0 / 3.0, false, false},
        {"P3/4", "Present \u00BE", 0.75, false, false},
        {"TP", "Tardy Present", 1, false, true},
        {"TA", "Tardy Absent", 0, true, true},
        {"MED", "Medical Absence", 1, false, false},
        {"AA", "Academic Absence", 1, false, false},
    };
    const auto& list = AttendanceCode::factoryDefaults();
    // The loop indexes expected by the list's positions, so a longer list would read past the end
    // of the table.
    ASSERT_EQ(list.size(), std::size(expected));
    std::set<QUuid> ids;
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].code);
        const AttendanceCode& c = list[i];
        EXPECT_EQ(c.code, QString::fromUtf8(expected[i].code));
        EXPECT_EQ(c.label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(c.points, expected[i].points); // exact: the nearest doubles
        EXPECT_EQ(c.countsAsAbsence, expected[i].absence);
        EXPECT_EQ(c.countsAsTardy, expected[i].tardy);
        EXPECT_TRUE(c.isBuiltIn);
        EXPECT_FALSE(c.isHidden);
        EXPECT_FALSE(c.id.isNull());
        ids.insert(c.id);
    }
    // A set drops duplicates, so equal sizes prove that no two codes share an id.
    EXPECT_EQ(ids.size(), list.size());
}

TEST(AttendanceCode, FactoryListIsBuiltOnceEvenWhenThreadsAskAtOnce)
{
    const std::vector<AttendanceCode>* seen[4] = {};
    std::vector<std::thread> threads;
    // slot must be a reference into seen, because the lambda writes through it after this pass of
    // the loop may have ended. Each thread has its own slot, so no lock is needed.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &AttendanceCode::factoryDefaults(); });
    // Joining makes the threads' writes visible before seen is read, and destroying a thread that
    // was not joined would end the program.
    for (auto& t : threads)
        t.join();
    const auto* list = &AttendanceCode::factoryDefaults();
    for (const auto* s : seen)
        EXPECT_EQ(s, list);
    // Same ids on every later call: the list is not rebuilt.
    const auto copy = *list;
    // Equal addresses alone would not reveal a list refilled in place; the copy would, since it
    // keeps the earlier ids.
    EXPECT_TRUE(AttendanceCode::factoryDefaults() == copy);
}

TEST(AttendanceCode, FractionalPointsSurviveTheDocumentText)
{
    for (const AttendanceCode& c : AttendanceCode::factoryDefaults()) {
        SCOPED_TRACE(c.code.toStdString());
        // Goes through real text because a QJsonObject would just hand back the double it was
        // given. One third has no finite decimal form, so enough digits must be printed to parse
        // to the same double.
        const QByteArray text = QJsonDocument(c.toJson().toObject()).toJson(QJsonDocument::Compact);
        const AttendanceCode back = AttendanceCode::fromJson(QJsonDocument::fromJson(text).object());
        EXPECT_EQ(back.points, c.points);
        EXPECT_TRUE(back == c);
    }
}

} // namespace
} // namespace qvl
