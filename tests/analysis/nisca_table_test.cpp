/*
 * Follows NISCA power points from CSV text to the points for a swim. parseNISCACSV turns text into
 * rows and a list of unreadable line numbers, counted from 1. Rows reach the table through
 * install, or through importCSV, which also writes the text to a file that load reads back later.
 * The table is one shared object and its folder is a static setting, so the fixture points it at a
 * temporary folder and reverts it before and after each test.
 */
#include "analysis/nisca_table.h"

#include "common/test_support.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace qvl {
namespace {

using Rows = std::vector<NISCATable::Row>;
using Lines = std::vector<qint64>;

// A failed open is recorded with EXPECT, because the fatal ASSERT form cannot be used in a
// function that returns a value. The text is then empty, and the row counts in the callers fail as
// well.
QString fixtureText()
{
    QFile f(test::fixturePath(QStringLiteral("nisca/nisca-sample.csv")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

TEST(ParseNISCACSV, DelimitersQuotesAndGenders)
{
    // The seven spellings below must give this one row: comma, semicolon or tab as delimiter,
    // padding and quotes around fields, a surplus fifth field, W or a small g for the girls, and a
    // plus sign before the points.
    const Rows expected{{Gender::female, {Stroke::free, 100, false}, 200, 47.08}};
    for (const char* line : {"F, 100 Free, 200, 47.08", "F;100 Free;200;47.08", "F\t100 Free\t200\t47.08",
                             "  F , 100 Free , 200 , \"47.08\" ", "\"F\",\"100 Free\",\"200\",\"47.08\", extra",
                             "W,100 Free,200,47.08", "g,100 Free,+200,47.08"}) {
        SCOPED_TRACE(line);
        const auto parsed = parseNISCACSV(QString::fromUtf8(line));
        EXPECT_EQ(parsed.rows, expected);
        EXPECT_TRUE(parsed.unreadableLines.empty());
    }
    // B and a small m both stand for male, as W and g stand for female above.
    EXPECT_EQ(parseNISCACSV(QStringLiteral("B,100 Free,200,47.08")).rows.at(0).gender, Gender::male);
    EXPECT_EQ(parseNISCACSV(QStringLiteral("m,100 Free,200,47.08")).rows.at(0).gender, Gender::male);
}

TEST(ParseNISCACSV, FieldsThatMakeALineUnreadable)
{
    // Covers an unknown or empty gender, a missing or zero distance, an unknown stroke, negative
    // or fractional points, a time that is zero or no number, a missing field, and numbers too
    // large for 64 bits.
    for (const char* line : {"X, 100 Free, 200, 47.08", ", 100 Free, 200, 47.08", "F, Free, 200, 47.08",
                             "F, 0 Free, 200, 47.08", "F, 100 Kick, 200, 47.08", "F, 100 Free, -1, 47.08",
                             "F, 100 Free, 2.5, 47.08", "F, 100 Free, 200, 0", "F, 100 Free, 200, NT",
                             "F, 100 Free, 200, nan", "F, 100 Free, 200", "F, 100 Free, 99999999999999999999, 47.08",
                             "F, 99999999999999999999 Free, 200, 47.08"}) {
        SCOPED_TRACE(line);
        const auto parsed = parseNISCACSV(QStringLiteral("F, 50 Free, 100, 30.00\n") + QString::fromUtf8(line));
        EXPECT_EQ(parsed.rows.size(), 1u);
        EXPECT_EQ(parsed.unreadableLines, Lines{2});
    }
}

TEST(ParseNISCACSV, EventTextsAndTimes)
{
    struct Case {
        const char* event;
        QString key;
    };
    const std::vector<Case> cases{
        {"100 IM", "F|E100I"},           {"100 Individual Medley", "F|E100I"}, {"100 medley", "F|E100I"},
        {"400 Free Relay", "F|A400R"},   {"200 Medley Relay", "F|E200R"},      {"50 fr", "F|A50I"},
        {"100 bk", "F|B100I"},           {"100 Breaststroke", "F|C100I"},      {"100 Butterfly", "F|D100I"},
        {"Girls 200 Freestyle", "F|A200I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Points and time are fillers that parse, so the event text alone decides whether there is
        // a row.
        const auto parsed = parseNISCACSV(QStringLiteral("F,%1,10,60").arg(QString::fromUtf8(c.event)));
        ASSERT_EQ(parsed.rows.size(), 1u);
        EXPECT_EQ(niscaEventKeyText(parsed.rows[0].gender, parsed.rows[0].key), c.key);
    }
    // Times come back in seconds: 1:30.15 is 60 + 30.15 = 90.15. Zero gives no time, in line with
    // the refused lines above.
    EXPECT_EQ(parseNISCATime(QStringLiteral("58")), 58.0);
    EXPECT_EQ(parseNISCATime(QStringLiteral("1:30.15")), 90.15);
    EXPECT_EQ(parseNISCATime(QStringLiteral("0")), std::nullopt);
}

TEST(ParseNISCACSV, HeadingDivingCommentsAndLineNumbers)
{
    // The heading is silent only before anything else; diving lines always.
    const QString text = QStringLiteral("Gender,Event,Points,Time\n"
                                        "# comment\n"
                                        "\n"
                                        "F,1 M Diving,300,200\n"
                                        "F,100 Free,200,47.08\n"
                                        "Gender,Event,Points,Time\n"
                                        "Division 2 cuts\n"
                                        "bogus");
    const auto parsed = parseNISCACSV(text);
    EXPECT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.unreadableLines, (Lines{6, 8}));

    // After an unreadable line, a heading is reported too.
    EXPECT_EQ(parseNISCACSV(QStringLiteral("junk\nGender,Event,Points,Time")).unreadableLines, (Lines{1, 2}));

    // LF, CR LF and CR each end one line.
    for (const char* breaks : {"\n", "\r\n", "\r"}) {
        // Percent encoding makes the line break visible in the trace, for example as %0D%0A.
        SCOPED_TRACE(QByteArray(breaks).toPercentEncoding().constData());
        const QString b = QString::fromLatin1(breaks);
        const QString t = QStringLiteral("F,100 Free,200,47.08") + b + QStringLiteral("junk") + b + b +
                          QStringLiteral("more junk") + b;
        EXPECT_EQ(parseNISCACSV(t).unreadableLines, (Lines{2, 4}));
    }
}

TEST(ParseNISCACSV, FixtureAndItsDamagedCopiesNeverCrash)
{
    const QString text = fixtureText();
    // The intact text must parse completely first. The loop after it then cuts the text at each
    // length from zero to full, so it ends inside fields, quotes and numbers as well.
    const auto parsed = parseNISCACSV(text);
    EXPECT_EQ(parsed.rows.size(), 9u);
    EXPECT_TRUE(parsed.unreadableLines.empty());

    for (qsizetype n = 0; n <= text.size(); ++n)
        (void)parseNISCACSV(text.left(n));
    const QByteArray bytes = text.toUtf8();
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(16);
    for (int i = 0; i < 1000; ++i) {
        QByteArray damaged = bytes;
        const int edits = 1 + int(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The modulus needs a text that is not empty. Eight edits can remove at most 8 * 5 =
            // 40 bytes, and nine rows are longer than that.
            const auto at = qsizetype(random() % quint32(damaged.size()));
            // One kind of edit overwrites a byte with an arbitrary value, which may break the
            // UTF-8, one cuts out one to five bytes, and one inserts a delimiter, a quote or a
            // line break.
            switch (random() % 3) {
            case 0: damaged[at] = char(random() % 256); break;
            case 1: damaged.remove(at, 1 + qsizetype(random() % 5)); break;
            default: damaged.insert(at, ",;\t\"\r\n"[random() % 6]); break;
            }
        }
        // Damaged text may still yield rows, but those rows must keep the parser's rules. The time
        // check also catches a NaN, since no comparison with NaN is true.
        for (const NISCATable::Row& row : parseNISCACSV(QString::fromUtf8(damaged)).rows) {
            EXPECT_GT(row.time, 0);
            EXPECT_GE(row.points, 0);
            EXPECT_GE(row.key.distance, 1);
        }
    }
}

class NISCATableTest : public ::testing::Test {
protected:
    // The folder is set before the revert because a revert deletes the imported file. In the other
    // order it would act on whatever folder was set before.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // This subfolder does not exist yet; importCSV has to create it.
        NISCATable::setImportedTableFolder(dir.filePath(QStringLiteral("Quorvel")));
        table().revertToBuiltInTable();
    }
    void TearDown() override
    {
        // Reverting comes first, while the test's folder is still set, so that the file and rows
        // of this test are dropped before the folder setting is given up.
        table().revertToBuiltInTable();
        NISCATable::setImportedTableFolder(QString());
    }
    static NISCATable& table() { return NISCATable::shared(); }

    // Each test gets a new fixture object and so a new folder, which is removed after TearDown has
    // run.
    QTemporaryDir dir;
};

TEST_F(NISCATableTest, NoTableIsShippedSoPointsAreZeroUntilImported)
{
    // An empty table is a normal state: a lookup answers 0 points and does not fail.
    EXPECT_EQ(table().rowCount(), 0);
    EXPECT_FALSE(table().imported());
    EXPECT_EQ(table().points(40.0, Gender::female, Stroke::free, 100, false), 0);
}

TEST_F(NISCATableTest, PointsOfTheFastestCutReached)
{
    table().install(parseNISCACSV(fixtureText()).rows, false);
    struct Case {
        double time;
        qint64 expected;
    };
    // Cuts of the girls' 100 free: 700 at 49.50, 650 at 50.10, 600 at 51.00,
    // 500 at 53.25.
    for (const Case& c : std::vector<Case>{{49.50, 700}, {49.51, 650}, {40.00, 700}, {51.00, 600}, {51.01, 500},
                                           {53.25, 500}, {53.26, 0}, {0, 0}, {-1, 0}}) {
        // A time equal to a cut reaches it, so 49.50 earns 700, while 49.51 misses that cut and
        // gets 650 from the 50.10 one. 53.26 is slower than the last cut and earns 0. Zero and
        // negative times would beat every cut, yet they must give 0.
        SCOPED_TRACE(c.time);
        EXPECT_EQ(table().points(c.time, Gender::female, Stroke::free, 100, false), c.expected);
    }
    // Gender and relay flag are part of the key. 49.0 would earn the girls 700 in the individual
    // event, but finds no cut for boys or for a relay.
    EXPECT_EQ(table().points(49.0, Gender::male, Stroke::free, 100, false), 0);
    EXPECT_EQ(table().points(90.15, Gender::male, Stroke::im, 200, true), 520);
    EXPECT_EQ(table().points(49.0, Gender::female, Stroke::free, 100, true), 0);

    // Two cuts of one time: the larger points.
    table().install(parseNISCACSV(QStringLiteral("F,50 Free,300,25\nF,50 Free,350,25\nF,50 Free,320,25")).rows, false);
    // The largest value, 350, stands in the middle of the three lines, so taking the first or the
    // last row would fail. Equal times are not merged: the row count stays 3.
    EXPECT_EQ(table().points(25, Gender::female, Stroke::free, 50, false), 350);
    EXPECT_EQ(table().rowCount(), 3);
}

TEST_F(NISCATableTest, ImportSurvivesAReloadAndRevertDeletesIt)
{
    // Despite its name, the value is used as a plain file path.
    const QString path = NISCATable::importedTableURL();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("NISCA-PowerPoints.csv"));

    // Without a row nothing changes and nothing is written.
    const auto empty = table().importCSV(QStringLiteral("Gender,Event,Points,Time\njunk"));
    // The heading is silent and the junk is reported, so the caller still learns which lines
    // failed when nothing is imported.
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.unreadableLines, Lines{2});
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(table().imported());

    const QString text = fixtureText();
    const auto imported = table().importCSV(text);
    EXPECT_EQ(imported.rows.size(), 9u);
    ASSERT_TRUE(QFileInfo::exists(path));
    // Owner-only folder and file.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Masking with the group and other read bits must leave 0, meaning that neither of them is
    // set.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file holds the text as it was given, not a new one built from the rows.
    EXPECT_EQ(QString::fromUtf8(written.readAll()), text);

    // Emptying the table in memory proves that the nine rows after load come from the file.
    table().install({}, false);
    table().load();
    EXPECT_TRUE(table().imported());
    EXPECT_EQ(table().rowCount(), 9);
    // 50.0 misses the 49.50 cut and reaches the one at 50.10, so the reloaded table answers 650.
    EXPECT_EQ(table().points(50.0, Gender::female, Stroke::free, 100, false), 650);

    // Reverting has to delete the file as well as the rows, or the next load would bring the
    // import back.
    table().revertToBuiltInTable();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(table().imported());
    EXPECT_EQ(table().rowCount(), 0);
}

TEST_F(NISCATableTest, AnImportedFileWithoutRowsFallsBackAtLoad)
{
    // The file is written by hand because importCSV stores nothing for a text without rows. The
    // folder must be made first, since no import has created it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(NISCATable::importedTableURL()).absolutePath()));
    QFile f(NISCATable::importedTableURL());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nothing here\n");
    // Closing flushes the text to disk before load opens the file.
    f.close();
    // The file exists, but without rows it does not count as an import, so load ends with the
    // empty built-in table.
    table().load();
    EXPECT_FALSE(table().imported());
    EXPECT_EQ(table().rowCount(), 0);
}

TEST_F(NISCATableTest, RefusedImportsLeaveTheTableAsItWas)
{
    // This one row is the witness: it must still answer after both refused imports.
    table().install(parseNISCACSV(QStringLiteral("F,50 Free,300,25")).rows, false);

    // Too large: refused before it is read.
    const QString huge = QStringLiteral("F,50 Free,100,30\n").repeated(300000);
    // Each line is readable on its own, so the size is what gets refused: 17 characters times
    // 300000 are 5.1 million.
    EXPECT_THROW(table().importCSV(huge), Error);

    // No folder can be made where a file stands.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The wanted folder lies below a path that is a file, so it cannot be created.
    NISCATable::setImportedTableFolder(dir.filePath(QStringLiteral("blocker/Quorvel")));
    // The text itself is valid, so the error comes from storing it.
    EXPECT_THROW(table().importCSV(fixtureText()), Error);

    // A count of 1 shows that the nine fixture rows did not go in before the write failed. The
    // order matters: rows may replace the table once the file is stored, not earlier.
    EXPECT_EQ(table().rowCount(), 1);
    EXPECT_FALSE(table().imported());
    EXPECT_EQ(table().points(25, Gender::female, Stroke::free, 50, false), 300);
}

} // namespace
} // namespace qvl
