/*
 * Reads two stored Access files and pins the table names, column names and types, and the rows
 * with their order. The same open file is read through MDBReader and through the jet functions on
 * its handle, so both layers have to agree. Input that cannot be opened must come back as null,
 * not as an empty database.
 */
#include "formats/teammanager/jet_reader.h"
#include "formats/teammanager/mdb_reader.h"

#include "common/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(JetRealFiles, OverflowTableReadsEveryRowInPageOrder)
{
    auto reader = MDBReader::open(test::fixturePath(QStringLiteral("mdb/overflowTestV2000.mdb")));
    ASSERT_TRUE(reader);
    EXPECT_EQ(jetDatabaseVersion(reader->handle()), 4);
    EXPECT_EQ(reader->tableNames(), QStringList{QStringLiteral("Table1")});
    const auto table = reader->readTable(QStringLiteral("Table1"));
    ASSERT_TRUE(table);
    const QStringList expectedColumns{QStringLiteral("data1"), QStringLiteral("data3"), QStringLiteral("data4"),
                                      QStringLiteral("data5"), QStringLiteral("data6"), QStringLiteral("data7"),
                                      QStringLiteral("data8"), QStringLiteral("data9"), QStringLiteral("data10")};
    EXPECT_EQ(table->columns, expectedColumns);
    // The file spells the name Table1, so opening it as table1 also checks that the jet lookup
    // ignores case.
    JetTableHandle t(jetOpenTable(reader->handle(), "table1"));
    ASSERT_TRUE(t);
    for (int i = 0; i < jetColumnCount(t.get()); ++i)
        EXPECT_EQ(jetColumnType(t.get(), i), 10) << i;
    // Rows 3 and 5 overflowed to another page: their slots here are only
    // pointers (flagged as not to be read), and their data is read with the
    // page that holds it.
    const QStringList expected[] = {
        {"row1col1", "", "", "", "", "", "", "", ""},
        {"row2col1", "row2col3", "", "", "", "", "", "", ""},
        {"row4col1", "row4col2", "", "", "", "", "", "", ""},
        {"", "row6col2", "row6col3", "", "", "", "", "", ""},
        {"row7col1", "", "", "", "", "row7col7", "", "", ""},
        {"", "row3col3", "", "", "", "", "", "row3col9", ""},
        {"", "row5col2", "", "", "", "", "", "", ""},
    };
    // This stops the test on a mismatch, because the loop below indexes rows 0 to 6 and would run
    // past the end of a shorter result.
    ASSERT_EQ(table->rows.size(), 7);
    for (qsizetype i = 0; i < 7; ++i)
        EXPECT_EQ(table->rows[i], expected[i]) << i;
}

TEST(JetRealFiles, RefusesJet3AndShortFiles)
{
    EXPECT_EQ(MDBReader::open(test::fixturePath(QStringLiteral("mdb/db97-enc.mdb"))), nullptr);
    EXPECT_EQ(jetOpenDatabase(nullptr), nullptr);
    EXPECT_EQ(jetOpenDatabase("/nonexistent/file.mdb"), nullptr);
    // 4095 bytes is one short of a full 4096-byte page, so not even the first page is whole. The
    // bytes stay in a named variable because fmemopen reads the caller's buffer, which must
    // outlive the stream.
    QByteArray bytes = test::readFixture(QStringLiteral("mdb/overflowTestV2000.mdb")).left(4095);
    std::FILE* f = fmemopen(bytes.data(), std::size_t(bytes.size()), "rb");
    EXPECT_EQ(jetOpenDatabaseStream(f), nullptr);
}

} // namespace
} // namespace qvl
