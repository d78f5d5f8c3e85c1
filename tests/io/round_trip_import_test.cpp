// A meet imported from a real file, written out again as SD3 and as HY3 and
// imported over itself: the program's own file must bring nothing new, and
// above all must not "correct" a swim it wrote.

#include "io/hy3_import.h"
#include "io/sdif_import.h"

#include "common/test_support.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hy3_results_writer.h"
#include "formats/sdif/sdif_file.h"
#include "formats/sdif/sdif_results_writer.h"
#include "model/database_index.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <map>

namespace qvl {
namespace round_trip_import_test {
namespace {

// Fixed time handed to both writers, so the written text does not depend on when the test runs.
const QDateTime kWritten = QDateTime(QDate(2026, 12, 1), QTime(9, 0));

// Names a file format, for reading and for writing alike: a case's writer value also picks the
// importer that reads the written text back.
enum class Reader { hy3, sdif };

// The import report is dropped here, so an import that stored nothing shows only as a database
// without meets; the test asserts on that before going on.
TeamDatabase imported(Reader reader, const QString& fixture)
{
    const QByteArray bytes = test::readFixture(fixture);
    TeamDatabase db;
    // Only the fixture goes through byte decoding. The written text is passed on as a QString, so
    // this round trip does not cover its encoding to bytes.
    const QString text = decodeTextFile(bytes);
    if (reader == Reader::hy3)
        (void)importHY3File(HY3File::parse(text), fixture, db, ImportOptions{});
    else
        (void)importSDIFFile(SDIFFile::parse(text), fixture, db, ImportOptions{});
    return db;
}

// Writes the first meet alone, with the swims that carry its ID. The database must hold at least
// one meet, since front() on an empty list is undefined.
QString resultsText(Reader writer, const TeamDatabase& db)
{
    const Meet& meet = db.meets.front();
    QList<SwimResult> results;
    for (const SwimResult& r : db.results)
        if (r.meetID == meet.id)
            results.append(r);
    const DatabaseIndex index(db);
    return writer == Reader::hy3
        ? writeHY3MeetResults(&meet, results, QStringLiteral("Meet Results"), db, index, true, kWritten)
        : writeSDIFResults(meet, results, db, index, true, kWritten);
}

// Imports into db in place and returns the counts of what the import says it did. The source name
// differs from the fixture's, so the second import does not arrive under the first one's name.
ImportReport importText(Reader reader, const QString& text, TeamDatabase& db)
{
    if (reader == Reader::hy3)
        return importHY3File(HY3File::parse(text), QStringLiteral("written.hy3"), db, ImportOptions{});
    return importSDIFFile(SDIFFile::parse(text), QStringLiteral("written.sd3"), db, ImportOptions{});
}

// Names the fields in which two stored swims differ, for a readable failure.
QStringList differingFields(const SwimResult& a, const SwimResult& b)
{
    QStringList fields;
    const auto check = [&](const char* name, bool same) {
        if (!same)
            fields << QString::fromLatin1(name);
    };
    check("time", a.time == b.time);
    check("status", a.status == b.status);
    check("course", a.course == b.course);
    check("dqCode", a.dqCode == b.dqCode);
    check("place", a.place == b.place);
    check("points", a.points == b.points);
    check("heat", a.heat == b.heat);
    check("lane", a.lane == b.lane);
    check("splits", a.splits == b.splits);
    check("reactionTime", a.reactionTime == b.reactionTime);
    check("relayLegs", a.relayLegs == b.relayLegs);
    check("relayLegNames", a.relayLegNames == b.relayLegNames);
    check("ageAtMeet", a.ageAtMeet == b.ageAtMeet);
    check("swimDate", a.swimDate == b.swimDate);
    check("eventID", a.eventID == b.eventID);
    check("eventNumber", a.eventNumber == b.eventNumber);
    check("isExhibition", a.isExhibition == b.isExhibition);
    check("round", a.round == b.round);
    // Catches a difference that operator== sees but no check above names. "other" therefore
    // appears only alone: swims differing in time and in an unlisted field report just "time".
    if (fields.isEmpty() && !(a == b))
        fields << QStringLiteral("other");
    return fields;
}

// The reader must fit the fixture's format, as nothing here detects it from the file.
struct RoundTripCase {
    const char* fixture;
    Reader reader;
    Reader writer;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The writer is
// included because one fixture appears with both.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.fixture << (c.writer == Reader::hy3 ? " as HY3" : " as SD3");
}

class OwnFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(OwnFileRoundTrip, ImportingTheWrittenFileChangesNothing)
{
    const RoundTripCase c = GetParam();
    const TeamDatabase before = imported(c.reader, QString::fromUtf8(c.fixture));
    ASSERT_FALSE(before.meets.isEmpty());
    // The second import changes this copy, leaving before as the state to compare with.
    TeamDatabase after = before;
    const ImportReport report = importText(c.writer, resultsText(c.writer, before), after);

    std::map<QString, qint64> changed;
    // Swims are paired by position, so a reordering counts as a change too. The loop stops at the
    // shorter list: with 3 swims before and 4 after, 3 pairs are compared and the size check below
    // fails.
    for (qsizetype i = 0; i < before.results.size() && i < after.results.size(); ++i) {
        for (const QString& f : differingFields(before.results.at(i), after.results.at(i)))
            changed[f] += 1;
    }
    // Counts are per field, in the map's key order: two swims differing in place, one of them also
    // in heat, give "heat=1 place=2 ".
    QString summary;
    for (const auto& [field, n] : changed)
        summary += field + QLatin1Char('=') + QString::number(n) + QLatin1Char(' ');
    // The report and the stored data are checked separately: an update that left equal values
    // fails here, a change the report did not count fails on the map below.
    EXPECT_EQ(report.resultsUpdated, 0) << report.summaryText().toStdString();
    EXPECT_EQ(report.resultsAdded + report.relaysAdded + report.eventsAdded + report.meetsAdded, 0)
        << report.summaryText().toStdString();
    EXPECT_TRUE(changed.empty()) << "changed swims: " << summary.toStdString();
    EXPECT_EQ(after.results.size(), before.results.size());
    EXPECT_EQ(after.meets, before.meets);
    EXPECT_EQ(after.athletes, before.athletes);
}

// Where reader and writer differ, swims stored from one format must be recognised in a file of the
// other.
INSTANTIATE_TEST_SUITE_P(
    Files, OwnFileRoundTrip,
    ::testing::Values(
        RoundTripCase{"sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2",
                      Reader::sdif, Reader::sdif},
        RoundTripCase{"sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2",
                      Reader::sdif, Reader::hy3},
        RoundTripCase{"hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3",
                      Reader::hy3, Reader::hy3},
        RoundTripCase{"hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3",
                      Reader::hy3, Reader::sdif},
        RoundTripCase{"hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  "
                      "University of  Knox-SE-001.hy3",
                      Reader::hy3, Reader::hy3},
        RoundTripCase{"hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  "
                      "University of  Knox-SE-001.hy3",
                      Reader::hy3, Reader::sdif},
        RoundTripCase{"hytek/mm5_8_0fd_relay_alternates.hy3", Reader::hy3, Reader::hy3},
        // Prelims on one day, finals on the next: each round keeps its day.
        RoundTripCase{"hytek/mm5_8_0fd_relay_alternates.hy3", Reader::hy3, Reader::sdif},
        RoundTripCase{"hytek/mm2_2_0fg_relay_multi_team.hy3", Reader::hy3, Reader::sdif}));

} // namespace
} // namespace round_trip_import_test
} // namespace qvl
