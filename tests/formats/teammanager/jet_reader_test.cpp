/*
 * Builds small Jet databases in memory, opens them through the jet functions and compares what
 * comes back with literal expectations. The writer W collects tables and rows, build() turns them
 * into bytes, open() pairs those bytes with a database handle, and rowsOf() walks one table into
 * strings. The tests go from the catalog and header checks through value formatting to the walk
 * over data pages and the column metadata. Odd or damaged input is expected to give null, -1,
 * fewer rows or a shortened text. The last test goes through MDBReader and checks its tooLarge().
 */
#include "formats/teammanager/jet_reader.h"
#include "formats/teammanager/mdb_reader.h"
#include "support/jet_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qvl {
namespace {

using W = test::JetFileWriter;

// Members are destroyed in reverse order, so the handle closes before the bytes its stream was
// made from are released. Keep bytes declared first.
struct Opened {
    QByteArray bytes;
    JetDatabaseHandle db;
};

Opened open(const W& writer)
{
    Opened o{writer.build(), {}};
    o.db.reset(jetOpenDatabaseStream(test::memoryStream(o.bytes)));
    return o;
}

// Every row of a table, NULL values as "<NULL>".
std::vector<std::vector<std::string>> rowsOf(JetDatabase* db, const char* table)
{
    std::vector<std::vector<std::string>> rows;
    JetTableHandle t(jetOpenTable(db, table));
    // A table that cannot be opened gives the same empty result as one without rows. A test that
    // must tell the two apart opens the table itself, as the NoMap check does.
    if (!t)
        return rows;
    while (jetNextRow(t.get())) {
        std::vector<std::string> row;
        for (int i = 0; i < jetColumnCount(t.get()); ++i) {
            // A NULL value arrives as a null pointer, from which a std::string must not be built.
            // The marker also keeps NULL distinct from an empty text.
            const char* v = jetValue(t.get(), i);
            row.push_back(v ? v : "<NULL>");
        }
        rows.push_back(row);
    }
    return rows;
}

// Six tables and two other catalog objects go in, and three names come out in the order they were
// added. The leading tilde, the msys prefix in lower case and the negative flags each keep a table
// off the list, while flags that are NULL do not.
TEST(JetReader, CatalogListsUserTablesOnly)
{
    W w;
    const QList<W::Column> cols{{QStringLiteral("A"), W::Long, {}, {}, {}, {}}};
    w.addTable(QStringLiteral("Shown"), cols);
    w.addTable(QStringLiteral("~hidden"), cols);
    w.addTable(QStringLiteral("msysY"), cols);
    W::TableOptions negative;
    // The smallest 32-bit integer has only its top bit set, so this table is left out on account
    // of that bit alone.
    negative.flags = std::numeric_limits<std::int32_t>::min();
    w.addTable(QStringLiteral("Negative"), cols, negative);
    W::TableOptions nullFlags;
    nullFlags.flags = std::nullopt;
    w.addTable(QStringLiteral("NullFlags"), cols, nullFlags);
    // The 70 characters are one more than 63 plus six, so the listed name is visibly cut: 63
    // remain, and that shortened form becomes the name to open the table by.
    w.addTable(QString(70, QLatin1Char('L')), cols);
    w.addCatalogObject(QStringLiteral("AQuery"), 5);
    w.addCatalogObject(QStringLiteral("ARelation"), 6);
    Opened o = open(w);
    ASSERT_TRUE(o.db);
    ASSERT_EQ(jetTableCount(o.db.get()), 3);
    EXPECT_STREQ(jetTableAt(o.db.get(), 0), "Shown");
    EXPECT_STREQ(jetTableAt(o.db.get(), 1), "NullFlags");
    EXPECT_EQ(std::string(jetTableAt(o.db.get(), 2)), std::string(63, 'L'));
    // The valid positions are 0 to 2. One past the end and a negative position both give null.
    EXPECT_EQ(jetTableAt(o.db.get(), 3), nullptr);
    EXPECT_EQ(jetTableAt(o.db.get(), -1), nullptr);
    // Opened by the cut name in any case, not by the full one.
    EXPECT_EQ(JetTableHandle(jetOpenTable(o.db.get(), std::string(70, 'L').c_str())), nullptr);
    EXPECT_NE(JetTableHandle(jetOpenTable(o.db.get(), std::string(63, 'l').c_str())), nullptr);
    EXPECT_NE(JetTableHandle(jetOpenTable(o.db.get(), "sHOWN")), nullptr);
    // A table kept off the list cannot be opened by its exact name either.
    EXPECT_EQ(JetTableHandle(jetOpenTable(o.db.get(), "msysY")), nullptr);
}

TEST(JetReader, RefusesOtherVersionsAndShortFiles)
{
    W w;
    QByteArray bytes = w.build();
    for (std::uint8_t version : {0, 2, 3}) {
        // Writing to the copy detaches it from bytes, so each round changes a single byte of an
        // otherwise intact file.
        QByteArray copy = bytes;
        copy[20] = char(version);
        EXPECT_EQ(jetOpenDatabaseStream(test::memoryStream(copy)), nullptr) << int(version);
    }
    QByteArray wrongText = bytes;
    wrongText[4] = 'X';
    EXPECT_EQ(jetOpenDatabaseStream(test::memoryStream(wrongText)), nullptr);
    // One byte short of a 4096-byte page, with the header text and version byte left intact.
    QByteArray shortFile = bytes.left(4095);
    EXPECT_EQ(jetOpenDatabaseStream(test::memoryStream(shortFile)), nullptr);
    // The unchanged bytes must open, which shows that the refusals above come from the altered
    // byte or the missing one and not from the database having no tables.
    JetDatabaseHandle ok(jetOpenDatabaseStream(test::memoryStream(bytes)));
    ASSERT_TRUE(ok);
    EXPECT_EQ(jetTableCount(ok.get()), 0);
    EXPECT_EQ(jetDatabaseVersion(ok.get()), 4);
    EXPECT_EQ(jetDatabaseVersion(nullptr), -1);
}

// Each case becomes one column of a single row, so a value decoded at the wrong offset would also
// upset its neighbors. The chained memos get a table of their own because they need two rows.
TEST(JetReader, ValuesOfEveryType)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        W::Cell cell;
        const char* expected; // nullptr: NULL
    };
    const QString longText = QString(5000, QLatin1Char('m'));
    // Currency is an integer count of ten-thousandths: -12345 reads as -1.2345. Dates count days
    // from 12/30/1899, and the fraction runs forward even when the day is negative: -1.25 is one
    // day back, then 06:00. In 45000.999999 the fraction is 86399.91 seconds, which rounds to
    // 86400 and so moves the date to the next day. Days -657435 and 2958466 lie just outside the
    // years 100 to 9999 and read as NULL. A lone surrogate becomes U+FFFD, and a false boolean is
    // "0", not NULL.
    const Case cases[] = {
        {"currency negative", W::Currency, W::currency(-12345), "-1.2345"},
        {"currency", W::Currency, W::currency(50000), "5.0000"},
        {"currency most negative", W::Currency, W::currency(std::numeric_limits<std::int64_t>::min()),
         "-922337203685477.5808"},
        {"byte", W::Byte, W::byte(200), "200"},
        {"integer", W::Integer, W::integer(-1), "-1"},
        {"long", W::Long, W::longInt(-70000), "-70000"},
        {"single", W::Single, W::single(1.5f), "1.5"},
        {"double", W::Double, W::real(0.1), "0.1"},
        {"null boolean", W::Boolean, W::boolean(false), "0"},
        {"boolean", W::Boolean, W::boolean(true), "1"},
        {"null text", W::Text, W::null(), nullptr},
        {"half day", W::DateTime, W::date(0.5), "12/30/1899 12:00:00"},
        {"before the epoch", W::DateTime, W::date(-1.25), "12/29/1899 06:00:00"},
        {"new year 2000", W::DateTime, W::date(36526.75), "01/01/2000 18:00:00"},
        {"rounds into the next day", W::DateTime, W::date(45000.999999), "03/16/2023 00:00:00"},
        {"too early", W::DateTime, W::date(-657435), nullptr},
        {"too late", W::DateTime, W::date(2958466), nullptr},
        {"not a number", W::DateTime, W::date(std::nan("")), nullptr},
        {"binary", W::Binary, W::binary(QByteArray("\x01\xAB", 2)), "01AB"},
        {"text", W::Text, W::text(QStringLiteral("Grün")), "Grün"},
        {"compressed text", W::Text, W::compressedText(QStringLiteral("Swim Ωmega")), "Swim Ωmega"},
        {"lone surrogate", W::Text, W::rawText(QByteArray("a\0\x00\xD8" "b\0", 6)), "a\xEF\xBF\xBD" "b"},
        {"surrogate pair", W::Text, W::text(QString::fromUtf8("\xF0\x9F\x8F\x8A")), "\xF0\x9F\x8F\x8A"},
        {"ole", W::Ole, W::binary("abc"), nullptr},
        {"memo inline", W::Memo, W::memoInline(QStringLiteral("inline")), "inline"},
        {"memo one row", W::Memo, W::memoSingle(QStringLiteral("single row")), "single row"},
    };
    W w;
    QList<W::Column> cols;
    QList<W::Cell> cells;
    for (const Case& c : cases) {
        cols.append(W::Column{QString::fromUtf8(c.name), c.type, {}, {}, {}, {}});
        cells.append(c.cell);
    }
    const int t = w.addTable(QStringLiteral("Values"), cols);
    w.addRow(t, cells);
    const int memo = w.addTable(QStringLiteral("Memos"), {{QStringLiteral("M"), W::Memo, {}, {}, {}, {}}});
    w.addRow(memo, {W::memoChain(longText, 1000)});
    // The same chain with a corrupt pointer. The reader keeps the text gathered up to that point
    // instead of turning the whole value into NULL.
    w.addRow(memo, {W::memoChain(longText, 1000, true)});
    Opened o = open(w);
    ASSERT_TRUE(o.db);
    const auto rows = rowsOf(o.db.get(), "Values");
    ASSERT_EQ(rows.size(), 1u);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rows[0][i], cases[i].expected ? cases[i].expected : "<NULL>") << cases[i].name;
    const auto memos = rowsOf(o.db.get(), "Memos");
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0][0], longText.toStdString());
    // 1000 UTF-16 bytes reach the corrupt pointer: 500 characters.
    EXPECT_EQ(memos[1][0], std::string(500, 'm'));
}

TEST(JetReader, RowsFollowSlotsPagesAndOwners)
{
    const QList<W::Column> cols{{QStringLiteral("N"), W::Long, {}, {}, {}, {}},
                                {QStringLiteral("T"), W::Text, {}, {}, {}, {}}};
    W w;
    const int t = w.addTable(QStringLiteral("Rows"), cols);
    // With about 29 characters of text in each row, 600 rows fill several 4096-byte pages. Row 3
    // carries flag 0x4000 and row 4 carries 0x8000, so 599 rows remain and the value 4 moves up to
    // position 3.
    for (int i = 0; i < 600; ++i)
        w.addRow(t, {W::longInt(i), W::text(QStringLiteral("row %1 of many to fill pages").arg(i))},
                 i == 3 ? 0x4000 : (i == 4 ? 0x8000 : 0));
    W::TableOptions typeOne;
    typeOne.usageMapType = 1;
    const int t1 = w.addTable(QStringLiteral("MapOne"), cols, typeOne);
    w.addRow(t1, {W::longInt(1), W::text(QStringLiteral("x"))});
    W::TableOptions foreign;
    // The row added below must not be returned, because the data page does not name this table as
    // its owner.
    foreign.foreignOwner = true;
    const int t2 = w.addTable(QStringLiteral("Foreign"), cols, foreign);
    w.addRow(t2, {W::longInt(1), W::null()});
    W::TableOptions noMap;
    noMap.usageMapPointer = 255;
    const int t3 = w.addTable(QStringLiteral("NoMap"), cols, noMap);
    w.addRow(t3, {W::longInt(1), W::null()});
    W::TableOptions wideDefinition;
    wideDefinition.realIndexes = 400; // spreads the definition over two pages
    const int t4 = w.addTable(QStringLiteral("Wide"), cols, wideDefinition);
    w.addRow(t4, {W::longInt(9), W::text(QStringLiteral("wide"))});
    Opened o = open(w);
    ASSERT_TRUE(o.db);
    const auto rows = rowsOf(o.db.get(), "Rows");
    ASSERT_EQ(rows.size(), 599u);
    EXPECT_EQ(rows[3][0], "4"); // bit 14 skipped, bit 15 read
    EXPECT_EQ(rows[598][0], "599");
    EXPECT_EQ(rowsOf(o.db.get(), "MapOne").size(), 1u);
    EXPECT_TRUE(rowsOf(o.db.get(), "Foreign").empty());
    JetTableHandle noMapTable(jetOpenTable(o.db.get(), "NoMap"));
    ASSERT_TRUE(noMapTable);
    // The count stays 1 although the walk finds nothing, so it must not be taken as the number of
    // rows that can be reached.
    EXPECT_EQ(jetRowCount(noMapTable.get()), 1);
    EXPECT_EQ(jetNextRow(noMapTable.get()), 0);
    // Asking again after the end must give 0 again rather than restart or fail.
    EXPECT_EQ(jetNextRow(noMapTable.get()), 0);
    const auto wide = rowsOf(o.db.get(), "Wide");
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0][1], "wide");
}

TEST(JetReader, ATruncatedLastPageEndsTheTable)
{
    W w;
    W::TableOptions atEnd;
    atEnd.usageMapType = 1;
    // With the last data page at the end of the file, cutting 100 bytes damages that page and
    // leaves the earlier ones whole.
    atEnd.lastDataPageAtEnd = true;
    const int t = w.addTable(QStringLiteral("Rows"), {{QStringLiteral("N"), W::Long, {}, {}, {}, {}}}, atEnd);
    for (int i = 0; i < 600; ++i)
        w.addRow(t, {W::longInt(i)});
    QByteArray full = w.build();
    JetDatabaseHandle whole(jetOpenDatabaseStream(test::memoryStream(full)));
    const auto all = rowsOf(whole.get(), "Rows");
    ASSERT_EQ(all.size(), 600u);
    QByteArray cut = full.left(full.size() - 100);
    JetDatabaseHandle truncated(jetOpenDatabaseStream(test::memoryStream(cut)));
    ASSERT_TRUE(truncated);
    const auto rows = rowsOf(truncated.get(), "Rows");
    // Some rows must survive, and the check also guards back() and size() - 1 below against an
    // empty list.
    ASSERT_GT(rows.size(), 0u);
    EXPECT_LT(rows.size(), all.size());
    // The last surviving row equals the row at the same position in the full read, so the table
    // simply ends early and no half-read row follows.
    EXPECT_EQ(rows.back()[0], all[rows.size() - 1][0]);
}

TEST(JetReader, ColumnNamesAndMetadata)
{
    W w;
    const int t = w.addTable(QStringLiteral("Cols"), {{QStringLiteral("Größe"), W::Text, {}, {}, {}, {}},
                                                       {QString(80, QLatin1Char('c')), W::Long, {}, {}, {}, {}}});
    w.addRow(t, {W::text(QStringLiteral("x")), W::longInt(1)});
    Opened o = open(w);
    JetTableHandle table(jetOpenTable(o.db.get(), "Cols"));
    ASSERT_TRUE(table);
    EXPECT_EQ(jetColumnCount(table.get()), 2);
    // Each letter outside ASCII in a column name becomes one question mark, here ö and ß, whereas
    // cell values keep them as UTF-8. The \? in the literal is a plain question mark.
    EXPECT_STREQ(jetColumnAt(table.get(), 0), "Gr?\?e");
    // Column names are cut to 63 characters, as table names are.
    EXPECT_EQ(std::string(jetColumnAt(table.get(), 1)), std::string(63, 'c'));
    EXPECT_EQ(jetColumnAt(table.get(), 2), nullptr);
    EXPECT_EQ(jetColumnType(table.get(), 1), W::Long);
    EXPECT_EQ(jetColumnType(table.get(), 2), -1);
    EXPECT_EQ(jetColumnType(nullptr, 0), -1);
    EXPECT_EQ(jetValue(table.get(), 0), nullptr); // before the first row
}

TEST(JetReader, ATableBeyondTheBudgetReadsAsNone)
{
    W w;
    QList<W::Column> cols;
    QList<W::Cell> cells;
    for (int i = 0; i < 65535; ++i) {
        // Only the first 100 columns get a cell. The other 65,435 carry explicit numbers instead
        // of defaults, and the second stays within 0 to 99: column 300 gets 44 and 0.
        if (i < 100) {
            cols.append(W::Column{QStringLiteral("m%1").arg(i), W::Memo, {}, {}, {}, {}});
            cells.append(W::memoLoop(0x1000000));
        } else {
            cols.append(W::Column{QStringLiteral("c%1").arg(i), W::Memo, false, i % 256, i % 100, {}});
        }
    }
    W::TableOptions alias;
    alias.aliasSlots = 2041;
    const int t = w.addTable(QStringLiteral("Huge"), cols, alias);
    w.addRow(t, cells);
    const int small = w.addTable(QStringLiteral("Small"), {{QStringLiteral("A"), W::Long, {}, {}, {}, {}}});
    w.addRow(small, {W::longInt(5)});
    QByteArray bytes = w.build();
    auto reader = MDBReader::openStream(test::memoryStream(bytes));
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->readTable(QStringLiteral("Huge")));
    // The refusal is remembered under a name compared without regard to case.
    EXPECT_TRUE(reader->tooLarge(QStringLiteral("huge")));
    // Refusing one table must not use up what the next one may take or leave the reader unusable.
    EXPECT_TRUE(reader->readTable(QStringLiteral("Small")));
    EXPECT_FALSE(reader->tooLarge(QStringLiteral("Small")));
}

} // namespace
} // namespace qvl
