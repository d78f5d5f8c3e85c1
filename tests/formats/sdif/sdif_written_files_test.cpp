// The SDIF writers over the writer tests' club database: their texts against
// checked-in golden files, and read back through the SDIF reader.
//
// Set QVL_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate
// change of the output, then review the difference before committing it.

#include "common/test_support.h"
#include "formats/hytek/hy3_writer_fixture.h"
#include "formats/hytek/hy3_writer_support.h"
#include "formats/sdif/sdif_entries_writer.h"
#include "formats/sdif/sdif_file.h"
#include "formats/sdif/sdif_results_writer.h"
#include "formats/sdif/sdif_test_lines.h"
#include "formats/hytek/hy3_builders.h"
#include "model/swim_time.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::WriterFixture;
using test::writtenAt;

// Writes the fixture's meet as entries and as results, then checks the texts four ways: against
// stored bytes, for record shape, for check characters, and by parsing the results back. Each test
// gets its own SdifWrittenFiles, so changes to the database in one do not reach another. The text
// is written anew on each call of entries() or results(), so a test edits f first, rebuilds index,
// and only then calls them.
const QString kGoldenFolder = QStringLiteral("sdif/written/");

// Compares as Latin-1 bytes, so it suits only texts whose characters all lie at or below U+00FF.
// The ASSERT on opening the file ends this helper, not the test that called it.
void expectGolden(const QString& name, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // Being set is enough: an empty value or 0 also rewrites the file. The QFile closes at the end
    // of this block, which flushes the bytes before they are read again for the comparison.
    if (qEnvironmentVariableIsSet("QVL_UPDATE_GOLDEN")) {
        QFile file(test::fixturePath(kGoldenFolder + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    EXPECT_EQ(bytes, test::readFixture(kGoldenFolder + name)) << name.toStdString();
}

// Checks shape, not content: a closing Z0 record, exactly 160 characters a line, and printable
// Latin-1 throughout. Control characters, 0x7F to 0x9F and the no-break space 0xA0 all fail, so a
// tab or line break carried over from a value is noticed.
void expectWellFormed(const QString& text)
{
    const QStringList lines = test::writtenLines(text);
    // Has to stop here on an empty list, since last() needs an element.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Z0")));
    for (const QString& line : lines) {
        ASSERT_EQ(line.size(), 160) << line.toStdString();
        for (const QChar c : line)
            ASSERT_TRUE((c.unicode() >= 0x20 && c.unicode() <= 0x7E) || (c.unicode() >= 0xA1 && c.unicode() <= 0xFF))
                << line.toStdString();
    }
}

struct SdifWrittenFiles : ::testing::Test {
    WriterFixture f;
    // Built from f.db, so it must stay declared after f: members are initialised in order of
    // declaration.
    DatabaseIndex index{f.db};

    QString entries() const { return writeSDIFEntries(f.meet, f.club, f.db, index, true, true, writtenAt()); }
    QString results() const { return writeSDIFResults(f.meet, f.meetResults(), f.db, index, true, writtenAt()); }
};

TEST_F(SdifWrittenFiles, MatchGoldenTexts)
{
    expectGolden(QStringLiteral("entries.cl2"), entries());
    expectGolden(QStringLiteral("results.sd3"), results());
    expectWellFormed(entries());
    expectWellFormed(results());
}

// The check characters are worked out again from the file's bytes, with
// names whose letters the code page holds above 0x7F (Œ is byte 0x8C, its
// code point 0x152) and names in another script.
TEST_F(SdifWrittenFiles, EveryRecordCarriesItsCheck)
{
    // The plain pass has to come first, because the renames below stay in the fixture for the rest
    // of the test.
    for (const bool otherLetters : {false, true}) {
        SCOPED_TRACE(otherLetters ? "names of other letters" : "plain names");
        if (otherLetters) {
            f.db.athletes[0].lastName = QStringLiteral("Šimić");
            f.db.athletes[1].lastName = QStringLiteral("Алексеева");
            f.db.teams[0].name = QStringLiteral("Plavání Žďár");
            f.meet.name = QStringLiteral("Œuvre Open");
            index = DatabaseIndex(f.db);
        }
        for (const QString& text : {entries(), results()}) {
            const QByteArray bytes = hytekFileBytes(text);
            // The meet's name, on B1, holds Œ as byte 0x8C.
            EXPECT_EQ(bytes.contains('\x8c'), otherLetters);
            // For example, 156 leading bytes that sum to 4992 give 4992 / 19 + 11 = 273, so the
            // record must end in N37: units first, then tens, with the hundreds dropped.
            const QList<QByteArray> failing = test::sdifCheckFailures(bytes);
            EXPECT_TRUE(failing.isEmpty()) << failing.value(0).toStdString();
        }
    }
}

// Fills the fields with values that are too wide, negative, not a number, multi-line or outside
// Latin-1. Any of them that pushed a neighbour along would change the record's length of 160.
TEST_F(SdifWrittenFiles, OddValuesStayInTheirColumns)
{
    for (Athlete& a : f.db.athletes) {
        a.lastName = QStringLiteral("Ærø-Ünal\r\nvery long surname that will not fit");
        a.firstName = QStringLiteral("名前\tX");
        a.registrationID = QStringLiteral("123456789012345678");
        a.age = 1234;
        a.birthDate.reset();
    }
    for (SwimResult& r : f.db.results) {
        // Results without a time keep their value, so both the huge time and the missing one are
        // written.
        r.time = r.time > 0 ? 1e9 : r.time;
        r.points = 123456.7;
        r.heat = 123;
        r.place = -5;
        r.splits = {std::nan(""), -1, 1e12, 30};
    }
    f.db.teams[0].name = QStringLiteral("Équipe\nde natation");
    index = DatabaseIndex(f.db);
    expectWellFormed(entries());
    expectWellFormed(writeSDIFResults(f.meet, f.db.results.toList(), f.db, index, true, writtenAt()));
}

// Pairs each parsed individual swim with the source results of the same athlete name and event
// number. One parsed swim holds prelim and final together, so it can match two source rows, each
// compared with its own set of fields.
TEST_F(SdifWrittenFiles, ResultsReadBackAsWritten)
{
    const QList<SwimResult> source = f.meetResults();
    const SDIFFile file = SDIFFile::parse(results());
    qint64 compared = 0;
    for (const SDIFTeam& team : file.teams) {
        for (const SDIFSwim& s : team.swims) {
            // A swim-off's line of its own, under the event it decides,
            // holds no prelim or final.
            const bool swimOffLine = (s.swimOffTime > 0 || s.swimOffStatus != ResultStatus::ok) && s.prelimTime == 0
                && s.prelimStatus == ResultStatus::ok && s.finalsTime == 0 && s.finalsStatus == ResultStatus::ok;
            if (s.isRelay || swimOffLine)
                continue;
            for (const SwimResult& r : source) {
                const Athlete* a = index.athlete(r.athleteID);
                if (!a || a->lastName != s.lastName || a->firstName != s.firstName || r.eventNumber != s.eventNumber)
                    continue;
                SCOPED_TRACE((s.name + u' ' + QString::number(s.eventNumber)).toStdString());
                EXPECT_EQ(s.stroke, r.stroke);
                EXPECT_EQ(s.lowAge, r.lowAge);
                // A dive with a points total is expected to carry that total where other swims
                // carry their time.
                const bool dive = r.stroke == Stroke::diving && r.divePointsTotal > 0;
                const double written = dive ? r.divePointsTotal : r.time;
                const std::vector<double> splits = normalizedSplits(r.splits, std::nullopt, r.time);
                if (r.round == Round::prelim) {
                    // Any status but ok expects a time of 0, with the status itself compared
                    // separately.
                    EXPECT_EQ(s.prelimTime, r.status == ResultStatus::ok ? written : 0);
                    EXPECT_EQ(s.prelimStatus, r.status);
                    EXPECT_EQ(s.prelimPlace, r.place);
                    // Fewer than two normalized splits are expected to read back as none.
                    EXPECT_EQ(s.prelimSplits, splits.size() < 2 ? std::vector<double>{} : splits);
                } else if (r.round == Round::final) {
                    EXPECT_EQ(s.finalsTime, r.status == ResultStatus::ok ? written : 0);
                    EXPECT_EQ(s.finalsStatus, r.status);
                    EXPECT_EQ(s.finalsPlace, r.place);
                    EXPECT_DOUBLE_EQ(s.points, r.points);
                    EXPECT_EQ(s.finalsSplits, splits.size() < 2 ? std::vector<double>{} : splits);
                } else {
                    // Results of other rounds are neither compared nor counted.
                    continue;
                }
                ++compared;
            }
        }
    }
    // Without this count the test would pass even if no names matched and nothing had been
    // compared.
    EXPECT_EQ(compared, 6);

    // The relay: its time, place, points, splits and leg orders.
    const SDIFSwim& relay = file.teams[1].swims.at(6);
    // The relay is found by position, so fixture changes that add or reorder teams or swims can
    // move it.
    EXPECT_EQ(relay.relayLetter, QStringLiteral("A"));
    EXPECT_EQ(relay.finalsTime, 110.4);
    EXPECT_EQ(relay.finalsPlace, 1);
    QList<qint64> orders;
    for (const SDIFRelayLeg& leg : relay.relayLegs)
        orders << leg.finalsLeg;
    // The gap at 3 matters: legs numbered merely by counting would come out as 1, 2, 3.
    EXPECT_EQ(orders, QList<qint64>({1, 2, 4}));
}

} // namespace
} // namespace qvl
