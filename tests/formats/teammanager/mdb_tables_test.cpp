/*
 * Checks how MDBReader turns Jet tables into lists of strings and how TMDatabaseImporter looks up,
 * filters and caches them. filterFile() supplies a four-row table whose spaces, letter case and
 * nulls decide the filter and alias tests, while the fixture supplies a full database for the
 * importer and the file-based test. The reader applies the row limit, column filter and size
 * limit; the importer adds the meet selection, its cache and the notes shown to the user. Two
 * tests use tables that are small on disk but too large once read.
 */
#include "common/peak_memory.h"
#include "formats/teammanager/mdb_reader.h"
#include "formats/teammanager/tm_database_importer.h"
#include "support/tm_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qvl {
namespace {

using W = test::JetFileWriter;
using TM = TMDatabaseImporter;

// The first two column names differ only in case, and the rows hold "a" and "A", so a lookup that
// ignores case and a filter that respects it can be told apart. The padded " 12 ", the inner
// space, the tab and the null name each serve one of the trimming checks.
QByteArray filterFile()
{
    W w;
    const int t = w.addTable(QStringLiteral("Results"), {{QStringLiteral("Meet"), W::Text, {}, {}, {}, {}},
                                                         {QStringLiteral("MEET"), W::Text, {}, {}, {}, {}},
                                                         {QStringLiteral("Name"), W::Text, {}, {}, {}, {}}});
    w.addRow(t, {W::text(QStringLiteral(" 12 ")), W::text(QStringLiteral("second")), W::text(QStringLiteral("  two"))});
    w.addRow(t, {W::text(QStringLiteral("7")), W::null(), W::text(QStringLiteral("in side"))});
    w.addRow(t, {W::text(QStringLiteral("a")), W::null(), W::text(QStringLiteral("x\t"))});
    w.addRow(t, {W::text(QStringLiteral("A")), W::null(), W::null()});
    return w.build();
}

TEST(MDBTables, IndexKeepsTheFirstOfTwoColumnsAlike)
{
    QByteArray bytes = filterFile();
    auto reader = MDBReader::openStream(test::memoryStream(bytes));
    ASSERT_TRUE(reader);
    const auto table = reader->readTable(QStringLiteral("results"));
    ASSERT_TRUE(table);
    // The result carries the name as the caller spelled it, not as the file stores it.
    EXPECT_EQ(table->name, QStringLiteral("results"));
    // Index keys are lower case, so Meet and MEET both fold to "meet", and position 0 wins over
    // position 1. The second column still stays in the table.
    EXPECT_EQ(table->index.value(QStringLiteral("meet")), 0);
    EXPECT_EQ(table->rows.size(), 4);
    EXPECT_EQ(table->rows[1][1], QString()); // a null reads as ""
    EXPECT_EQ(reader->columns(QStringLiteral("RESULTS"))->size(), 3);
    EXPECT_FALSE(reader->columns(QStringLiteral("Nope")));
    EXPECT_FALSE(reader->readTable(QStringLiteral("Nope")));
    // Reaching the row limit shortens the table and does not make the read fail.
    EXPECT_EQ(reader->readTable(QStringLiteral("Results"), 2)->rows.size(), 2);
}

// The column is found in any case, but its values are compared exactly after trimming: " 12 "
// matches "12", while "a" does not match "A". An empty set for a column that exists rejects every
// row; with a missing column or none given, the set is ignored and all four rows return.
TEST(MDBTables, FilterIsTrimmedAndCaseSensitive)
{
    QByteArray bytes = filterFile();
    auto reader = MDBReader::openStream(test::memoryStream(bytes));
    struct Case {
        const char* name;
        std::optional<QString> column;
        QSet<QString> filter;
        qsizetype rows;
    };
    const Case cases[] = {
        {"trimmed value passes", QStringLiteral("meet"), {QStringLiteral("12")}, 1},
        {"case-sensitive", QStringLiteral("Meet"), {QStringLiteral("a")}, 1},
        {"empty set keeps none", QStringLiteral("Meet"), {}, 0},
        {"missing column reads unfiltered", QStringLiteral("Gone"), {}, 4},
        {"no column", std::nullopt, {QStringLiteral("none")}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = reader->readTable(QStringLiteral("Results"), MDBReader::defaultRowLimit, c.column, c.filter);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->rows.size(), c.rows);
        // Filtering drops rows only; the column used for it remains in the result.
        EXPECT_EQ(table->columns.size(), 3);
    }
}

TEST(MDBTables, ValueTakesTheFirstPresentAliasAndTrimsOnlyEdgedTexts)
{
    QByteArray bytes = filterFile();
    auto reader = MDBReader::openStream(test::memoryStream(bytes));
    const auto table = reader->readTable(QStringLiteral("Results"));
    ASSERT_TRUE(table);
    const QHash<QString, qsizetype>& index = table->index;
    // "gone" is not in the index and is passed over; "NAME" then matches regardless of case, and "
    // two" loses its leading spaces.
    EXPECT_EQ(TM::value(table->rows[0], {QStringLiteral("gone"), QStringLiteral("NAME")}, index), QStringLiteral("two"));
    EXPECT_EQ(TM::value(table->rows[1], {QStringLiteral("Name")}, index), QStringLiteral("in side"));
    EXPECT_EQ(TM::value(table->rows[2], {QStringLiteral("Name")}, index), QStringLiteral("x"));
    // The first alias present decides even when its text is empty.
    EXPECT_EQ(TM::value(table->rows[3], {QStringLiteral("Name"), QStringLiteral("Meet")}, index), QString());
    EXPECT_EQ(TM::value(table->rows[3], {QStringLiteral("gone")}, index), QString());
    // The index names a position that this empty row does not have, and the answer must be an
    // empty text instead of an access past the end.
    EXPECT_EQ(TM::value(QStringList{}, {QStringLiteral("Name")}, index), QString());
}

TEST(MDBTables, LoadTableFiltersSelectedMeetsAndCachesThem)
{
    QByteArray bytes = test::TmFixture{}.bytes();
    auto reader = MDBReader::openStream(test::memoryStream(bytes));
    ASSERT_TRUE(reader);
    // Keys are the names the importer asks for and values are the names in the file, so MEET is
    // read from a table spelled "meet".
    QMap<QString, QString> tables{{QStringLiteral("MEET"), QStringLiteral("meet")},
                                  {QStringLiteral("RESULT"), QStringLiteral("RESULT")},
                                  {QStringLiteral("TEAM"), QStringLiteral("TEAM")}};
    TM importer(*reader, tables);
    EXPECT_EQ(importer.loadTable(QStringLiteral("RESULT"))->rows.size(), 6);
    // Without a selection of meets nothing is cached, so setting the selection afterward cannot
    // meet an unfiltered RESULT left from the load above.
    EXPECT_TRUE(importer.tableCache.empty());
    importer.selectedMeetNumbers = QSet<QString>{QStringLiteral("2")};
    EXPECT_EQ(importer.loadTable(QStringLiteral("RESULT"))->rows.size(), 2);
    EXPECT_EQ(importer.loadTable(QStringLiteral("MEET"))->rows.size(), 1);
    EXPECT_EQ(importer.loadTable(QStringLiteral("TEAM"))->rows.size(), 2);
    // Three tables were loaded under the selection but only two were kept, so a load does not
    // always leave an entry.
    EXPECT_EQ(importer.tableCache.size(), 2u);
    // Emptying the cached entry shows where the next load gets its rows: a fresh read would return
    // two again.
    importer.tableCache.at(QStringLiteral("RESULT")).rows.clear();
    EXPECT_TRUE(importer.loadTable(QStringLiteral("RESULT"))->rows.isEmpty()); // served from the cache
    // ATHLETE exists in the fixture but has no entry in the map above. Such a table gives no
    // result and, unlike one that is too large, no note.
    EXPECT_FALSE(importer.loadTable(QStringLiteral("ATHLETE")));
    EXPECT_TRUE(importer.summary.notes.isEmpty());
}

TEST(MDBTables, ATooLargeTableIsLeftOutWithANote)
{
    W w;
    QList<W::Column> cols;
    QList<W::Cell> cells;
    // One row of 40 looping memo cells is enough for a refusal, so the limit does not depend on
    // the number of rows.
    for (int i = 0; i < 40; ++i) {
        cols.append(W::Column{QStringLiteral("m%1").arg(i), W::Memo, {}, {}, {}, {}});
        cells.append(W::memoLoop(0x1000000));
    }
    const int t = w.addTable(QStringLiteral("Journal"), cols);
    w.addRow(t, cells);
    QByteArray bytes = w.build();
    auto reader = MDBReader::openStream(test::memoryStream(bytes));
    TM importer(*reader, {{QStringLiteral("JOURNAL"), QStringLiteral("Journal")}});
    EXPECT_FALSE(importer.loadTable(QStringLiteral("JOURNAL")));
    // The second attempt fails as well but must not add a second note. The note uses the name in
    // the file, Journal, not the key JOURNAL.
    EXPECT_FALSE(importer.loadTable(QStringLiteral("JOURNAL")));
    EXPECT_EQ(importer.summary.notes,
              QStringList{QStringLiteral("Table Journal was left out: it is too large or damaged.")});
}

TEST(MDBTables, TwoReadersOnOneFile)
{
    // Declared before the readers and so destroyed after them: both have let go of the file by the
    // time the directory is removed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Team Ü.mdb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::TmFixture{}.bytes());
    // Closing writes out what is still buffered, so the readers opened next see the complete file.
    file.close();
    auto first = MDBReader::open(path);
    auto second = MDBReader::open(path);
    ASSERT_TRUE(first && second);
    // Each reader has its own database handle, so walking a table in one does not move the
    // position in the other.
    EXPECT_NE(first->handle(), second->handle());
    const auto a = first->readTable(QStringLiteral("ATHLETE"));
    const auto b = second->readTable(QStringLiteral("ATHLETE"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rows, b->rows);
    EXPECT_EQ(a->rows.size(), 6);
    EXPECT_FALSE(MDBReader::open(dir.filePath(QStringLiteral("missing.mdb"))));
}

// A crafted table of a thousand columns over 49,000 rows that hold nothing
// (each row names one column; the others read as null): refused once it
// passes what one table may take, in bounded memory, while the rest of the
// file still reads. (The import's note naming a refused table is tested
// above.)
TEST(MDBTables, AThousandEmptyColumnsOverManyRowsAreRefusedInBoundedMemory)
{
    W w;
    QList<W::Column> columns;
    for (int i = 0; i < 1000; ++i)
        columns.append({QStringLiteral("C%1").arg(i), W::Text, {}, {}, {}, {}});
    const int t = w.addTable(QStringLiteral("Wide"), columns);
    // One column in the row, no variable data, an empty null mask.
    const QByteArray emptyRow = QByteArray::fromHex("01000000000000");
    // Each row takes seven bytes, 343,000 in all, yet it would expand to 49,000 times 1,000 cells,
    // or 49 million strings.
    for (int r = 0; r < 49'000; ++r)
        w.addRawRow(t, emptyRow);
    const int small = w.addTable(QStringLiteral("Small"), {{QStringLiteral("Name"), W::Text, {}, {}, {}, {}}});
    w.addRow(small, {W::text(QStringLiteral("kept"))});
    QByteArray bytes = w.build();
    // Keeps the premise true: the file itself is small, so the refusal comes from what the table
    // would grow to in memory.
    ASSERT_LT(bytes.size(), 2 * 1024 * 1024);

    auto reader = MDBReader::openStream(test::memoryStream(bytes));
    ASSERT_TRUE(reader);
    // Read once, in a child whose memory is measured; a table that is not
    // refused ends the child abnormally, which the rise reports as -1.
    const long rise = test::peakRiseMegabytes([&] {
        // The order matters: the read runs first, and only if it gives no table is tooLarge()
        // asked whether size was the reason.
        if (reader->readTable(QStringLiteral("Wide")) || !reader->tooLarge(QStringLiteral("WIDE")))
            std::abort();
    });
    // Needed beside the upper limit, because the -1 of a child that aborted would pass as less
    // than 200.
    EXPECT_GE(rise, 0) << "the table was read whole";
    EXPECT_LT(rise, 200);
    // Fewer rows of it fit, every cell null.
    const std::optional<MDBTable> some = reader->readTable(QStringLiteral("Wide"), 2'000);
    ASSERT_TRUE(some);
    EXPECT_EQ(some->rows.size(), 2'000);
    EXPECT_EQ(some->rows[1'999].size(), 1000);
    // Joined without a separator, the 1,000 cells give an empty text only if every one of them is
    // empty.
    EXPECT_EQ(some->rows[1'999].join(QString()), QString());
    // The rest of the file is still read.
    const std::optional<MDBTable> kept = reader->readTable(QStringLiteral("Small"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->rows.front(), QStringList{QStringLiteral("kept")});
}

} // namespace
} // namespace qvl
