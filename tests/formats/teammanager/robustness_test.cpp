// Damaged files of every kind read through the reader, the table layer and
// the schema check without a crash; the sanitizer build makes any memory fault
// fail these tests.

#include "formats/teammanager/jet_reader.h"
#include "formats/teammanager/mdb_reader.h"
#include "formats/teammanager/tm_schema_guess.h"
#include "support/tm_fixture.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace qvl {
namespace {

using W = test::JetFileWriter;

// Reads everything the file offers; returns the number of rows seen.
qint64 readEverything(QByteArray bytes)
{
    qint64 rows = 0;
    {
        JetDatabaseHandle db(jetOpenDatabaseStream(test::memoryStream(bytes)));
        for (int i = 0; i < jetTableCount(db.get()); ++i) {
            JetTableHandle t(jetOpenTable(db.get(), jetTableAt(db.get(), i)));
            while (jetNextRow(t.get())) {
                ++rows;
                for (int c = 0; c < jetColumnCount(t.get()); ++c)
                    (void)jetValue(t.get(), c);
            }
        }
    }
    auto reader = MDBReader::openStream(test::memoryStream(bytes));
    if (reader) {
        for (const QString& name : reader->tableNames()) {
            if (auto table = reader->readTable(name)) {
                for (const QStringList& row : table->rows)
                    EXPECT_EQ(row.size(), table->columns.size());
            }
        }
        const TMSchemaGuess guess(*reader);
        EXPECT_LE(guess.tables.size(), 26);
    }
    return rows;
}

QByteArray writerFile()
{
    W w;
    const int t = w.addTable(QStringLiteral("Values"),
                             {{QStringLiteral("L"), W::Long, {}, {}, {}, {}}, {QStringLiteral("T"), W::Text, {}, {}, {}, {}},
                              {QStringLiteral("B"), W::Boolean, {}, {}, {}, {}},
                              {QStringLiteral("D"), W::DateTime, {}, {}, {}, {}},
                              {QStringLiteral("M"), W::Memo, {}, {}, {}, {}},
                              {QStringLiteral("X"), W::Binary, {}, {}, {}, {}}});
    for (int i = 0; i < 40; ++i) {
        w.addRow(t, {W::longInt(i), W::compressedText(QStringLiteral("row %1").arg(i)), W::boolean(i % 2),
                     W::date(40000 + i), i % 3 ? W::memoChain(QString(300, QLatin1Char('m')), 120) : W::memoSingle("s"),
                     W::binary("ab")},
                 i == 5 ? 0x4000 : 0);
    }
    W::TableOptions o;
    o.usageMapType = 1;
    o.realIndexes = 350;
    const int t2 = w.addTable(QStringLiteral("Other"), {{QStringLiteral("N"), W::Integer, {}, {}, {}, {}}}, o);
    w.addRow(t2, {W::integer(1)});
    return w.build();
}

QList<QByteArray> sampleFiles()
{
    return {writerFile(), test::TmFixture{}.bytes(), test::readFixture(QStringLiteral("mdb/overflowTestV2000.mdb")),
            test::readFixture(QStringLiteral("mdb/db97-enc.mdb"))};
}

TEST(JetRobustness, EveryPrefixReads)
{
    // Pages are read whole, so a prefix behaves like the prefix of whole
    // pages it contains: every page boundary and the bytes on either side.
    for (const QByteArray& file : sampleFiles()) {
        ASSERT_GT(file.size(), 4096);
        for (qsizetype end = 4096; end <= file.size(); end += 4096) {
            for (qsizetype cut : {end - 1, end, end + 1}) {
                if (cut > 0 && cut <= file.size())
                    readEverything(file.left(cut));
            }
        }
    }
}

class JetCorruption : public testing::TestWithParam<int> {};

TEST_P(JetCorruption, SeededCorruptionsRead)
{
    std::mt19937 random(20261217u + unsigned(GetParam()));
    {
        const QByteArray file = sampleFiles().at(GetParam());
        const qsizetype pages = file.size() / 4096;
        for (int round = 0; round < 1000; ++round) {
            QByteArray copy = file;
            const int changes = 1 + int(random() % 8);
            for (int k = 0; k < changes; ++k) {
                // Most damage goes to the first pages, where the catalog and
                // the definitions are.
                const qsizetype page = (random() % 2) ? qsizetype(random() % std::min<qsizetype>(pages, 6))
                                                      : qsizetype(random() % pages);
                const qsizetype at = page * 4096 + qsizetype(random() % 4096);
                if (random() % 3 == 0)
                    copy[at] = char(0xFF);
                else
                    copy[at] = char(random());
            }
            readEverything(copy);
        }
    }
}

// One instantiation per file: the test runner runs a suite per process, so
// the files' runs still spread over its jobs.
INSTANTIATE_TEST_SUITE_P(WriterFile, JetCorruption, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(TmFixture, JetCorruption, testing::Values(1));
INSTANTIATE_TEST_SUITE_P(OverflowFile, JetCorruption, testing::Values(2));
INSTANTIATE_TEST_SUITE_P(Db97File, JetCorruption, testing::Values(3));

} // namespace
} // namespace qvl
