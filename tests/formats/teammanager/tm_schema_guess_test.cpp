/*
 * Checks how TMSchemaGuess matches a database's tables to the roles the importer knows, and how
 * the importer counts meets in a date range. The guess is built from an open reader and exposes
 * matched names, row counts, readable notes and the meet start dates. Those dates are what
 * countMeets takes, and the last test joins the two steps. The date filter cases also switch the
 * process's time zone, since a day's limits depend on it.
 */
#include "formats/teammanager/tm_database_importer.h"
#include "formats/teammanager/tm_schema_guess.h"
#include "support/tm_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace qvl {
namespace {

// The non-const reference cannot bind to a temporary, so a caller has to hold the bytes in a
// variable of its own, which should live as long as the reader.
std::unique_ptr<MDBReader> readerOf(QByteArray& bytes)
{
    return MDBReader::openStream(test::memoryStream(bytes));
}

TEST(TMSchemaGuess, RecognisesTheFixture)
{
    QByteArray bytes = test::TmFixture{}.bytes();
    auto reader = readerOf(bytes);
    ASSERT_TRUE(reader);
    const TMSchemaGuess guess(*reader);
    EXPECT_EQ(guess.tables.size(), 26);
    // The key is the role's upper-case name and the value the name found in the file. They are
    // equal here but differ in the mixed-case file further down.
    EXPECT_EQ(guess.tables.value(QStringLiteral("MEET")), QStringLiteral("MEET"));
    EXPECT_EQ(guess.rowCounts.value(QStringLiteral("ATHLETE")), 6);
    EXPECT_EQ(guess.rowCounts.value(QStringLiteral("RESULT")), 6);
    ASSERT_FALSE(guess.notes.isEmpty());
    EXPECT_EQ(guess.notes.first(), QStringLiteral("Teams → TEAM (2 rows)"));
    EXPECT_TRUE(guess.notes.contains(QStringLiteral("Meets → MEET (2 rows)")));
    EXPECT_EQ(guess.notes.last(), QStringLiteral("Standards set → STD_AG (3 events)"));
    // Named twice in different case, and once a table the file lacks.
    EXPECT_EQ(guess.standardTables, QStringList{QStringLiteral("STD_AG")});
    ASSERT_EQ(guess.meetStarts.size(), 2);
    EXPECT_EQ(guess.meetStarts[0].date(), QDate(2024, 3, 9));
    EXPECT_EQ(guess.meetStarts[0].time().hour(), 12);
    EXPECT_EQ(guess.meetStarts[1].date(), QDate(2024, 4, 13));
    ASSERT_EQ(guess.tableSummaries.size(), 27);
    EXPECT_EQ(guess.tableSummaries.last().name, QStringLiteral("STD_AG"));
    // The table has no rows, so the 3 events in its note cannot be a row count.
    EXPECT_EQ(guess.tableSummaries.last().rows, 0);
    EXPECT_EQ(guess.tableSummaries.last().columns.size(), 11);
}

TEST(TMSchemaGuess, WarnsFirstWithoutMeetAndAcceptsMixedCase)
{
    test::TmFixture withoutMeet;
    withoutMeet.omit = {QStringLiteral("MEET")};
    QByteArray bytes = withoutMeet.bytes();
    auto reader = readerOf(bytes);
    ASSERT_TRUE(reader);
    const TMSchemaGuess guess(*reader);
    ASSERT_GE(guess.notes.size(), 2);
    // The warning must come before the recognised tables, so that the notes open with it.
    EXPECT_EQ(guess.notes[0],
              QStringLiteral("⚠︎ Athlete/MEET tables not found — this may not be a TEAM MANAGER database."));
    EXPECT_EQ(guess.notes[1], QStringLiteral("Teams → TEAM (2 rows)"));
    EXPECT_TRUE(guess.meetStarts.isEmpty());

    test::JetFileWriter w;
    const int a = w.addTable(QStringLiteral("Athlete"), {{QStringLiteral("Athlete"), 4, {}, {}, {}, {}}});
    w.addRow(a, {test::JetFileWriter::longInt(1)});
    const int m = w.addTable(QStringLiteral("Meet"), {{QStringLiteral("Start"), 10, {}, {}, {}, {}}});
    // A cell holding the text <null> and a truly null cell both count as rows, which gives the 2
    // in the note for Meet, but neither yields a start date.
    w.addRow(m, {test::JetFileWriter::text(QStringLiteral(" <null> "))});
    w.addRow(m, {test::JetFileWriter::null()});
    w.addTable(QStringLiteral("RESULT"), {{QStringLiteral("X"), 4, {}, {}, {}, {}}});
    QByteArray mixed = w.build();
    auto mixedReader = readerOf(mixed);
    const TMSchemaGuess mixedGuess(*mixedReader);
    EXPECT_EQ(mixedGuess.tables.value(QStringLiteral("ATHLETE")), QStringLiteral("Athlete"));
    EXPECT_EQ(mixedGuess.notes, (QStringList{QStringLiteral("Athletes → Athlete (1 rows)"),
                                             QStringLiteral("Meets → Meet (2 rows)"),
                                             QStringLiteral("Results → RESULT (0 rows)")}));
    EXPECT_TRUE(mixedGuess.meetStarts.isEmpty());

    test::JetFileWriter empty;
    QByteArray emptyBytes = empty.build();
    auto emptyReader = readerOf(emptyBytes);
    // A file without tables still gives one note, not an empty list.
    EXPECT_EQ(TMSchemaGuess(*emptyReader).notes.size(), 1);
}

// Switches the process to another time zone for the length of a scope and puts the former TZ value
// back at its end. The setting is shared by the whole process, so guards must not overlap across
// threads.
class ZoneGuard {
public:
    // The old value is saved in the initializer list, which runs before the body overwrites it.
    // The tzset call makes the C library take up the new zone.
    explicit ZoneGuard(const char* zone) : old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        qputenv("TZ", old_);
        tzset();
    }

private:
    QByteArray old_;
};

TEST(MeetDateFilter, TakesWholeLocalDaysAcrossDaylightSavingChanges)
{
    struct Case {
        const char* zone;
        QDate last;
    };
    // These days are not all 24 hours long. March 10 has 23 in New York, so adding 24 hours to its
    // start would wrongly take in midnight of March 11. November 3 has 25, so the same sum would
    // lose 23:59. In the first São Paulo case it is the day after the range that starts at 01:00.
    const Case cases[] = {
        {"America/New_York", QDate(2024, 3, 10)},
        {"America/New_York", QDate(2024, 11, 3)},
        {"America/Sao_Paulo", QDate(2018, 11, 3)},
        {"America/Sao_Paulo", QDate(2018, 11, 4)}, // the day begins at 01:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.last.toString(Qt::ISODate).toStdString());
        // The guard has to come before the dates below, because their local times are resolved in
        // the zone in force.
        ZoneGuard zone(c.zone);
        const QDateTime from = c.last.addDays(-2).startOfDay(Qt::LocalTime);
        // The upper bound is mid-afternoon, but the whole day must count, as lastMinute shows.
        const QDateTime to(c.last, QTime(15, 0), Qt::LocalTime);
        const QDateTime lastMinute(c.last, QTime(23, 59), Qt::LocalTime);
        const QDateTime nextDay = c.last.addDays(1).startOfDay(Qt::LocalTime);
        const QDateTime dayBefore = from.addSecs(-1);
        EXPECT_EQ(TMDatabaseImporter::countMeets(from, to, {lastMinute}), 1);
        EXPECT_EQ(TMDatabaseImporter::countMeets(from, to, {nextDay}), 0);
        EXPECT_EQ(TMDatabaseImporter::countMeets(from, to, {from}), 1);
        EXPECT_EQ(TMDatabaseImporter::countMeets(from, to, {dayBefore}), 0);
        // Without bounds every meet counts; with only a start, even one in the year 9999 does.
        EXPECT_EQ(TMDatabaseImporter::countMeets(std::nullopt, std::nullopt, {dayBefore, nextDay}), 2);
        EXPECT_EQ(TMDatabaseImporter::countMeets(from, std::nullopt,
                                                 {QDateTime(QDate(9999, 1, 1), QTime(12, 0), Qt::LocalTime)}),
                  1);
    }
}

TEST(MeetDateFilter, CountsTheFixtureMeetsInARange)
{
    QByteArray bytes = test::TmFixture{}.bytes();
    auto reader = readerOf(bytes);
    const TMSchemaGuess guess(*reader);
    const QDateTime march1 = QDate(2024, 3, 1).startOfDay();
    const QDateTime march31 = QDate(2024, 3, 31).startOfDay();
    // The fixture's meets start on March 9 and April 13, so the closed range finds one and the
    // open one both.
    EXPECT_EQ(TMDatabaseImporter::countMeets(march1, march31, guess.meetStarts), 1);
    EXPECT_EQ(TMDatabaseImporter::countMeets(march1, std::nullopt, guess.meetStarts), 2);
}

} // namespace
} // namespace qvl
