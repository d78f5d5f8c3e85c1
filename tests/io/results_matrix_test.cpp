// Every real results file here through every reader and writer of a meet:
// imported once and again, then written as HY3, SD3, .zkx and the phone
// backup and each file
// imported into an empty database and into the database that holds the meet,
// compared swim by swim. A second import, and any written file imported into
// the database it came from, adds and changes nothing; into an empty database
// a swim comes back as it was but for what its format cannot hold, and each
// of those the writer's notes name.

#include "common/test_support.h"
#include "tools/results_matrix.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

namespace qvl {
namespace results_matrix_test {
namespace {

using tools::MatrixCell;
using tools::MatrixRun;

std::string lines(const MatrixRun& run)
{
    return tools::matrixLines(run).join(QLatin1Char('\n')).toStdString();
}

std::string text(const MatrixCell& cell)
{
    MatrixRun run;
    run.fixture = QStringLiteral("cell");
    run.cells.push_back(cell);
    return lines(run);
}

bool notesSay(const MatrixCell& cell, const char* words)
{
    return std::any_of(cell.notes.cbegin(), cell.notes.cend(),
                       [&](const QString& note) { return note.contains(QLatin1String(words)); });
}

// What a written file cannot hold, by the field the matrix compares, and the
// words of the writer's note that says so.
struct Allowed {
    const char* field;
    const char* noteWords;
};

const std::vector<Allowed>& allowedInto(const QString& writer)
{
    // HY3: a meet name of 45 letters, names of 20 in the Windows code page,
    // split lines from two splits on.
    static const std::vector<Allowed> hy3 = {
        {"meet", "meet's name is cut"},
        {"name", "athlete"},
        {"splits", "only split"},
    };
    // SD3: a meet name of 30 letters, one name field, no time-trial round,
    // a disqualification without its time and reason, one points column
    // (the final's) and no reaction time.
    static const std::vector<Allowed> sd3 = {
        {"meet", "meet's name is cut"},
        {"name", "athlete"},
        {"round", "time trial"},
        {"time", "without the time swum"},
        {"status", "without its reason"},
        {"points", "points"},
        {"reaction", "reaction"},
        {"age", "age-or-class"},
    };
    // The .zkx and the phone backup hold every field the matrix compares
    // (the backup's event letters and boards for this program alone).
    static const std::vector<Allowed> zkx = {};
    return writer.startsWith(u"HY3") ? hy3 : writer.startsWith(u"SD3") ? sd3 : zkx;
}

struct Case {
    const char* fixture;
    // Swims of the .zkx import into an empty database that the document
    // cannot tell apart (swimmers of one name, sex and team).
    qsizetype zkxNamesakeSwims = 0;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.fixture;
}

class ResultsMatrix : public ::testing::TestWithParam<Case> {};

TEST_P(ResultsMatrix, EveryImportComesBackAsTheFirst)
{
    const QString path = test::fixturePath(QString::fromUtf8(GetParam().fixture));
    const MatrixRun run = tools::runResultsMatrix(path, tools::matrixSourceOf(path));
    ASSERT_TRUE(run.refusal.isEmpty()) << run.refusal.toStdString();
    ASSERT_GE(run.cells.size(), 11u) << lines(run);
    const MatrixCell& first = run.cells.front();
    ASSERT_GT(first.swimsAfter, 0);

    for (const MatrixCell& cell : run.cells) {
        if (cell.name == u"once")
            continue;
        SCOPED_TRACE(cell.name.toStdString());
        // Every lead-off an import makes is a relay's first leg at its split,
        // and one that was stored comes back as it was: only the meet
        // document leaves them out, and says so.
        EXPECT_EQ(cell.untrueLeadOffs, 0) << text(cell);
        EXPECT_EQ(cell.leadOffsLost, cell.name.startsWith(u".zkx") && !cell.name.contains(QLatin1String("own"))
                                         ? cell.leadOffsBefore
                                         : 0)
            << text(cell);
        EXPECT_EQ(cell.leadOffsAfter - cell.leadOffsBefore, cell.leadOffsGained - cell.leadOffsLost) << text(cell);
        EXPECT_EQ(cell.invertedAges, 0) << text(cell);
        EXPECT_EQ(cell.boardsLost, 0) << text(cell);
        const bool own = cell.name == u"again" || cell.name.contains(QLatin1String("into own"));
        if (own) {
            // Nothing added, nothing changed, the lead-offs of a LENEX or
            // DSV meet's relays aside: a lead-off is no copy of a swim of
            // the file but the first leg's own time, which the HY3 and SDIF
            // imports make of any relay's splits and the LENEX and DSV
            // imports do not; made once, it is found again by the same file
            // imported once more (the "again" cells add nothing).
            EXPECT_TRUE(cell.sameSwims()) << text(cell);
            EXPECT_TRUE(cell.sameEntries()) << text(cell);
            EXPECT_TRUE(cell.sameEvents()) << text(cell);
            EXPECT_EQ(cell.athletesChanged, 0) << text(cell);
            EXPECT_EQ(cell.teamsAfter, cell.teamsBefore) << text(cell);
            EXPECT_EQ(cell.athletesAfter, cell.athletesBefore) << text(cell);
            EXPECT_EQ(cell.meetsAfter, cell.meetsBefore) << text(cell);
            EXPECT_EQ(cell.eventsAfter, cell.eventsBefore) << text(cell);
            EXPECT_EQ(cell.swimsAfter - cell.swimsBefore, cell.leadOffsAfter - cell.leadOffsBefore) << text(cell);
            EXPECT_EQ(cell.report.resultsUpdated + cell.report.entriesUpdated, 0) << text(cell);
            if (cell.name.contains(QLatin1String("again")) || cell.name.startsWith(u".zkx")) {
                EXPECT_TRUE(cell.addsNothing()) << text(cell);
            }
            continue;
        }
        // Into an empty database: one meet and its events, every swim.
        EXPECT_EQ(cell.meetsAfter, 1) << text(cell);
        // A results file lists the athletes who swam; the meet document
        // and the phone backup carry each team's whole roster.
        const bool rosters = cell.name.startsWith(u".zkx") || cell.name.startsWith(u"phone backup");
        EXPECT_EQ(cell.athletesAfter, rosters ? cell.athletesBefore : run.athletesWithSwims) << text(cell);
        EXPECT_EQ(cell.eventsAfter, cell.eventsBefore) << text(cell);
        // The phone backup and the .zkx hold every event as it was, its
        // letter and board included.
        if (cell.name.startsWith(u"phone backup")) {
            EXPECT_TRUE(cell.sameEvents()) << text(cell);
        }
        EXPECT_EQ(cell.added, 0) << text(cell);
        if (cell.name.startsWith(u".zkx")) {
            EXPECT_EQ(cell.lost, GetParam().zkxNamesakeSwims) << text(cell);
            EXPECT_EQ(cell.lost > 0, notesSay(cell, "share their name")) << text(cell);
            // The document keeps a relay's splits, not its lead-off.
            EXPECT_EQ(cell.leadOffsBefore > 0, notesSay(cell, "lead-off")) << text(cell);
        } else {
            EXPECT_EQ(cell.lost, 0) << text(cell);
        }
        for (const auto& [field, count] : cell.changed) {
            const auto& allowed = allowedInto(cell.name);
            const auto it = std::find_if(allowed.cbegin(), allowed.cend(),
                                         [&](const Allowed& a) { return field == QLatin1String(a.field); });
            EXPECT_NE(it, allowed.cend()) << count << " swims changed in " << field.toStdString() << "\n"
                                          << text(cell);
            if (it != allowed.cend()) {
                EXPECT_TRUE(notesSay(cell, it->noteWords))
                    << "no note says what is lost of " << field.toStdString() << "\n" << text(cell);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, ResultsMatrix,
    ::testing::Values(
        Case{"hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  "
             "Knox-SE-001.hy3"},
        Case{"hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3"},
        Case{"hytek/mm5_8_0fd_relay_alternates.hy3"},
        Case{"hytek/mm4_ymca_col92_division_citizenship.hy3"},
        Case{"hytek/mm2_2_0fg_relay_multi_team.hy3"},
        Case{"sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2"},
        Case{"formats/lenex/sem2004-results.lef"},
        Case{"formats/lenex/lenex-java_example-results.lxf"},
        Case{"lenex/cyrillic_meet.lef"},
        Case{"lenex/cyrillic_club_without_code.lef"},
        Case{"formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7", 8},
        Case{"formats/dsv/gh-dsvparser-2023-05-14-Marienbe-Pr.DSV6", 12},
        Case{"sync/pg-souderton-lettered-shared-numbers.hy3"},
        Case{"sync/pg-souderton-lettered-shared-numbers.cl2"},
        Case{"sync/sec-2019-swim-offs-lettered.hy3"},
        Case{"matching/trial-and-final-of-one-race.hy3"},
        Case{"matching/trial-and-final-of-one-race.cl2"},
        Case{"formats/dsv/relays-ranked-twice.dsv7"},
        Case{"formats/dsv/masters-relays-summed-ages.dsv7"},
        Case{"formats/dsv/blank-birth-year.dsv7"},
        // A club's relays of one number: in one class, and each in a
        // summed-age class of its own; and a Cyrillic club's relays named
        // without a number.
        Case{"formats/dsv/relays-of-one-number-in-one-class.dsv7"},
        Case{"formats/dsv/masters-relays-of-one-number.dsv7"},
        Case{"lenex/cyrillic_relays_without_numbers.lef"},
        Case{"lenex/finals_without_time_or_status.lef"},
        Case{"matching/relay_of_event_number_0.hy3"},
        // Two clubs' relays, each with a leg swum by a swimmer of the other;
        // and the same without licences, so that only the name and birth
        // day find her under the other club.
        Case{"lenex/cyrillic_relay_leg_of_another_club.lef"},
        Case{"lenex/cyrillic_relay_leg_of_another_club_without_licences.lef"}));

// Files of entries meets (no swims): each meet written as a meet document
// (read by its entries part and by its results part) and as each team's HY3
// entries, and imported into the database it came from, adds and changes no
// event, entry or athlete.
class EntriesMatrix : public ::testing::TestWithParam<const char*> {};

TEST_P(EntriesMatrix, EveryImportIntoItsOwnDatabaseAddsAndChangesNothing)
{
    const QString path = test::fixturePath(QString::fromUtf8(GetParam()));
    const MatrixRun run = tools::runResultsMatrix(path, tools::matrixSourceOf(path));
    ASSERT_TRUE(run.refusal.isEmpty()) << run.refusal.toStdString();
    ASSERT_EQ(run.cells.front().swimsAfter, 0);
    ASSERT_GT(run.cells.front().eventsAfter + run.cells.front().entriesAfter, 0);
    const auto entriesCells = std::count_if(run.cells.cbegin(), run.cells.cend(), [](const MatrixCell& cell) {
        return cell.name.contains(QLatin1String("entries"));
    });
    EXPECT_GE(entriesCells, 2) << lines(run);
    for (const MatrixCell& cell : run.cells) {
        if (cell.name == u"once")
            continue;
        SCOPED_TRACE(cell.name.toStdString());
        EXPECT_EQ(cell.invertedAges, 0) << text(cell);
        EXPECT_EQ(cell.boardsLost, 0) << text(cell);
        if (!cell.name.contains(QLatin1String("into empty"))) {
            EXPECT_FALSE(tools::cellFails(cell)) << text(cell);
            EXPECT_EQ(cell.report.eventsAdded + cell.report.entriesAdded + cell.report.athletesAdded, 0)
                << text(cell);
            continue;
        }
        // Into an empty database: the meet, its events with their letters
        // and boards, every entry and every athlete as they were.
        EXPECT_EQ(cell.meetsAfter, 1) << text(cell);
        EXPECT_EQ(cell.athletesAfter, cell.athletesBefore) << text(cell);
        EXPECT_TRUE(cell.sameEvents()) << text(cell);
        // A seed entered in another course than the meet's comes back
        // converted to the meet's, which the notes say.
        if (notesSay(cell, "converted to the meet's course")) {
            EXPECT_EQ(cell.entriesLost, cell.entriesGained) << text(cell);
        } else {
            EXPECT_TRUE(cell.sameEntries()) << text(cell);
        }
        EXPECT_EQ(cell.entriesAfter, cell.entriesBefore) << text(cell);
        if (cell.athletesChanged > 0)
            EXPECT_TRUE(notesSay(cell, "manual age")) << text(cell);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, EntriesMatrix,
    ::testing::Values("hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3",
                      "sdif/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.CL2",
                      "hytek/written/entries.hy3",
                      // Events only: lettered events of one number, and a
                      // meet of diving events on three boards.
                      "hytek/meet.hyv",
                      "matching/tenn-entries-lettered.hy3",
                      "hytek/Meet Events-2026 Tennessee Invitational-17Nov2026-002.ev3"));

// The HY3 and the CL2 a meet manager published of one meet, imported one
// after the other in both orders: the second adds no athlete, team, meet,
// event or swim, both orders hold the same swims, and each file imported
// once more changes nothing.
struct PairCase {
    const char* first;
    const char* second;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.first;
}

class PairMatrix : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairMatrix, TheTwoFilesOfOneMeetHoldEachSwimOnceInEitherOrder)
{
    const MatrixRun run = tools::runPairMatrix(test::fixturePath(QString::fromUtf8(GetParam().first)),
                                               test::fixturePath(QString::fromUtf8(GetParam().second)));
    ASSERT_TRUE(run.refusal.isEmpty()) << run.refusal.toStdString();
    ASSERT_EQ(run.cells.size(), 6u) << lines(run);
    for (const MatrixCell& cell : run.cells) {
        if (cell.name == u"once")
            continue;
        SCOPED_TRACE(cell.name.toStdString());
        EXPECT_FALSE(tools::cellFails(cell)) << text(cell);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, PairMatrix,
    ::testing::Values(
        PairCase{"hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3",
                 "sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2"},
        PairCase{"sync/pg-souderton-lettered-shared-numbers.hy3", "sync/pg-souderton-lettered-shared-numbers.cl2"},
        PairCase{"matching/pg-souderton-time-trials.hy3", "matching/pg-souderton-time-trials.cl2"},
        PairCase{"matching/trial-and-final-of-one-race.hy3", "matching/trial-and-final-of-one-race.cl2"},
        PairCase{"hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3",
                 "sdif/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.CL2"}));

} // namespace
} // namespace results_matrix_test
} // namespace qvl
