// Each real HY3 and SDIF file imported into an empty database, then again:
// the first run holds what the file's own records say, the second adds and
// changes nothing, and undo of each run gives the database back.

#include "io/hy3_import.h"
#include "io/sdif_import.h"

#include "common/test_support.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/document/text_decoding.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

namespace qvl {
namespace {

struct FileCounts {
    qint64 athletes = 0;       // D1 / distinct D0 swimmers
    qint64 individualSwims = 0; // E2 / used D0 rounds
    qint64 relaySwims = 0;      // F2 / used E0 rounds
    qint64 splitTimes = 0;      // G1 groups / G0 splits
    qint64 entries = 0;         // E1+F1 / D0+E0 (entries files)
};

QStringList fileLines(const QByteArray& bytes)
{
    return decodeTextFile(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// Counted from the text itself, not through the reader.
FileCounts countHY3(const QByteArray& bytes)
{
    FileCounts c;
    static const QRegularExpression group(QStringLiteral("[A-Z][ 0-9]{2} *[0-9]+\\.[0-9]{2}"));
    for (const QString& line : fileLines(bytes)) {
        if (line.startsWith(QLatin1String("D1")))
            c.athletes += 1;
        else if (line.startsWith(QLatin1String("E2")))
            c.individualSwims += 1;
        else if (line.startsWith(QLatin1String("F2")))
            c.relaySwims += 1;
        else if (line.startsWith(QLatin1String("E1")) || line.startsWith(QLatin1String("F1")))
            c.entries += 1;
        else if (line.startsWith(QLatin1String("G1"))) {
            const QString body = line.mid(2, 126);
            for (int start = 0; start + 11 <= body.size(); start += 11) {
                // A no-show relay's G1 line holds groups of 0.00: no split.
                const auto m = group.match(body.mid(start, 11));
                if (m.hasMatch() && !m.captured().endsWith(QLatin1String(" 0.00")))
                    c.splitTimes += 1;
            }
        }
    }
    return c;
}

// The races a file names, from the text: one per distinct event number,
// letter, event sex, distance, stroke, ages and relay flag. Swim-offs (E1/F1
// column 96 "S") belong to the race they decide and name none of their own.
qint64 hy3Races(const QByteArray& bytes)
{
    QSet<QString> races;
    for (const QString& line : fileLines(bytes)) {
        const bool individual = line.startsWith(QLatin1String("E1"));
        if ((!individual && !line.startsWith(QLatin1String("F1"))) || line.mid(95, 1) == QLatin1String("S"))
            continue;
        races.insert((individual ? QStringLiteral("I") : QStringLiteral("R")) + line.mid(38, 4) + line.mid(14, 1) +
                     line.mid(15, 13));
    }
    return races.size();
}

qint64 sdifRaces(const QByteArray& bytes)
{
    QSet<QString> races;
    for (const QString& line : fileLines(bytes)) {
        if (line.startsWith(QLatin1String("D0")))
            races.insert(QStringLiteral("I") + line.mid(66, 14));
        else if (line.startsWith(QLatin1String("E0")))
            races.insert(QStringLiteral("R") + line.mid(20, 14));
    }
    return races.size();
}

qint64 eventCount(const TeamDatabase& db)
{
    qint64 n = 0;
    for (const Meet& m : db.meets)
        n += m.events.size();
    return n;
}

struct Imported {
    qint64 athletes = 0;
    qint64 individualSwims = 0;
    qint64 leadOffs = 0;
    qint64 relaySwims = 0;
    qint64 splitTimes = 0;
    qint64 swimsWithSplits = 0;
    qint64 entries = 0;
};

Imported countDatabase(const TeamDatabase& db)
{
    Imported i;
    i.athletes = db.athletes.size();
    i.entries = db.entries.size();
    for (const SwimResult& r : db.results) {
        if (r.legType == LegType::leadOff) {
            i.leadOffs += 1;
            continue;
        }
        (r.isRelay ? i.relaySwims : i.individualSwims) += 1;
        // A declared split count with fewer times read keeps 0 placeholders.
        i.splitTimes += std::count_if(r.splits.cbegin(), r.splits.cend(), [](double v) { return v > 0; });
        if (!r.splits.empty())
            i.swimsWithSplits += 1;
    }
    return i;
}

bool addsNothing(const ImportReport& r)
{
    return r.teamsAdded == 0 && r.athletesAdded == 0 && r.meetsAdded == 0 && r.eventsAdded == 0 &&
           r.entriesAdded == 0 && r.resultsAdded == 0 && r.relaysAdded == 0 && r.resultsUpdated == 0 &&
           r.entriesUpdated == 0;
}

// The records an import writes; `updatedAt` is the store's stamp, not ours.
void expectSameRecords(const TeamDatabase& a, const TeamDatabase& b)
{
    EXPECT_EQ(a.teams, b.teams);
    EXPECT_EQ(a.athletes, b.athletes);
    EXPECT_EQ(a.meets, b.meets);
    EXPECT_EQ(a.entries, b.entries);
    EXPECT_EQ(a.results, b.results);
}

// The whole document but the change stamp, which undo sets anew.
QByteArray encodedRecords(TeamDatabase db)
{
    db.updatedAt = db.createdAt;
    return qvl::encodeDatabase(db);
}

template <typename Import>
void importTwiceAndUndo(const QString& fileName, Import import, ImportReport& first, ImportReport& second,
                        TeamDatabase& afterFirst)
{
    DatabaseStore store;
    const QByteArray empty = encodedRecords(store.db());
    EXPECT_TRUE(store.mutate(QStringLiteral("Import ") + fileName, [&](TeamDatabase& db) { first = import(db); }));
    afterFirst = store.db();
    const QByteArray once = encodedRecords(store.db());
    EXPECT_TRUE(store.mutate(QStringLiteral("Import ") + fileName, [&](TeamDatabase& db) { second = import(db); }));
    expectSameRecords(store.db(), afterFirst);
    store.undo();
    EXPECT_EQ(encodedRecords(store.db()), once);
    store.undo();
    EXPECT_EQ(encodedRecords(store.db()), empty);
}

struct HY3Case {
    const char* file;
    // Athletes the file lists twice (one person, two D1 lines), found as one.
    qint64 repeatedAthletes;
};

void PrintTo(const HY3Case& c, std::ostream* os)
{
    *os << c.file;
}

class RealHY3Results : public ::testing::TestWithParam<HY3Case> {};

TEST_P(RealHY3Results, ImportsEveryRecordOnceAndAgainAddsNothing)
{
    const QString name = QString::fromUtf8(GetParam().file);
    const QByteArray bytes = test::readFixture(QStringLiteral("hytek/") + name);
    const HY3File file = HY3File::parse(decodeTextFile(bytes));
    const FileCounts expected = countHY3(bytes);
    ImportReport first;
    ImportReport second;
    TeamDatabase db;
    importTwiceAndUndo(
        name, [&](TeamDatabase& d) { return importHY3File(file, name, d, ImportOptions{}); }, first, second, db);

    const Imported got = countDatabase(db);
    EXPECT_EQ(got.athletes, expected.athletes - GetParam().repeatedAthletes);
    EXPECT_EQ(first.athletesAdded + first.athletesMatched, expected.athletes);
    // Into an empty database nothing is "matched": every athlete is new.
    EXPECT_EQ(first.athletesMatched, 0);
    EXPECT_EQ(got.individualSwims, expected.individualSwims);
    EXPECT_EQ(got.relaySwims, expected.relaySwims);
    // Every G1 split time is kept; a series that stops short of the finish
    // gains the final time as its last split.
    EXPECT_GE(got.splitTimes, expected.splitTimes);
    EXPECT_LE(got.splitTimes, expected.splitTimes + got.swimsWithSplits);
    EXPECT_EQ(first.resultsAdded, got.individualSwims + got.leadOffs);
    EXPECT_EQ(first.relaysAdded, got.relaySwims);
    EXPECT_EQ(first.meetsAdded, 1);
    // Races sharing a number (girls' and boys' 50 free as event 1) are
    // events of their own, and no race is split in two.
    EXPECT_EQ(eventCount(db), hy3Races(bytes));
    EXPECT_EQ(first.eventsAdded, eventCount(db));

    EXPECT_TRUE(addsNothing(second)) << second.summaryText().toStdString();
    EXPECT_EQ(second.athletesMatched, expected.athletes);
    EXPECT_EQ(second.duplicatesSkipped, got.individualSwims + got.leadOffs + got.relaySwims);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealHY3Results,
    ::testing::Values(
        HY3Case{"Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  "
                "Knox-SE-001.hy3",
                0},
        HY3Case{"Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3", 0},
        HY3Case{"mm5_8_0fd_relay_alternates.hy3", 0}, HY3Case{"mm4_ymca_col92_division_citizenship.hy3", 0},
        HY3Case{"mm2_2_0fg_relay_multi_team.hy3", 0}));


// A time field of a D0 or E0 line that files a round: a time above 0 or a
// status word.
bool fieldFilesRound(const QString& field)
{
    const QString t = field.trimmed();
    if (t.isEmpty() || t == QLatin1String("NT"))
        return false;
    return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter() || (c.isDigit() && c != u'0'); });
}

FileCounts countSDIF(const QByteArray& bytes)
{
    FileCounts c;
    QSet<QString> people;
    for (const QString& line : fileLines(bytes)) {
        if (line.startsWith(QLatin1String("D0"))) {
            people.insert(line.mid(11, 28).trimmed().toLower() + QLatin1Char('|') + line.mid(55, 8));
            c.entries += 1;
            for (const int at : {97, 106, 115})
                c.individualSwims += fieldFilesRound(line.mid(at, 8)) ? 1 : 0;
        } else if (line.startsWith(QLatin1String("E0"))) {
            c.entries += 1;
            for (const int at : {54, 63, 72})
                c.relaySwims += fieldFilesRound(line.mid(at, 8)) ? 1 : 0;
        } else if (line.startsWith(QLatin1String("F0"))) {
            people.insert(line.mid(22, 28).trimmed().toLower() + QLatin1Char('|') + line.mid(65, 8));
        }
    }
    c.athletes = people.size();
    return c;
}

TEST(RealSDIFResults, ImportsEveryRoundOnceAndAgainAddsNothing)
{
    const QString name = QStringLiteral("Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2");
    const QByteArray bytes = test::readFixture(QStringLiteral("sdif/") + name);
    const SDIFFile file = SDIFFile::parse(decodeTextFile(bytes));
    const FileCounts expected = countSDIF(bytes);
    qint64 fileSplits = 0;
    for (const SDIFTeam& t : file.teams)
        for (const SDIFSwim& s : t.swims)
            for (const auto* list : {&s.prelimSplits, &s.finalsSplits})
                fileSplits += std::count_if(list->cbegin(), list->cend(), [](double v) { return v > 0; });

    ImportReport first;
    ImportReport second;
    TeamDatabase db;
    importTwiceAndUndo(
        name, [&](TeamDatabase& d) { return importSDIFFile(file, name, d, ImportOptions{}); }, first, second, db);

    const Imported got = countDatabase(db);
    EXPECT_EQ(first.kind, QStringLiteral("Meet Results (SDIF)"));
    EXPECT_EQ(got.athletes, expected.athletes);
    EXPECT_EQ(got.individualSwims, expected.individualSwims);
    EXPECT_EQ(got.relaySwims, expected.relaySwims);
    EXPECT_GE(got.splitTimes, fileSplits);
    EXPECT_LE(got.splitTimes, fileSplits + got.swimsWithSplits);
    EXPECT_TRUE(first.exceptions.isEmpty()) << first.exceptions.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(eventCount(db), sdifRaces(bytes));
    EXPECT_TRUE(addsNothing(second)) << second.summaryText().toStdString();
    EXPECT_EQ(second.duplicatesSkipped, got.individualSwims + got.relaySwims);
    // "Matched" counts the file's distinct athletes found in the database,
    // not its swims and relay legs: none the first time, every one the
    // second.
    EXPECT_EQ(first.athletesAdded, expected.athletes);
    EXPECT_EQ(first.athletesMatched, 0);
    EXPECT_EQ(second.athletesMatched, expected.athletes);
}

TEST(RealEntriesFiles, HY3AndSDIFEntriesImportOnceAndAgainAreDuplicates)
{
    const QString hy3Name = QStringLiteral("TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3");
    const QByteArray hy3Bytes = test::readFixture(QStringLiteral("hytek/") + hy3Name);
    const HY3File hy3 = HY3File::parse(decodeTextFile(hy3Bytes));
    const FileCounts hy3Expected = countHY3(hy3Bytes);
    ImportReport first;
    ImportReport second;
    TeamDatabase db;
    importTwiceAndUndo(
        hy3Name, [&](TeamDatabase& d) { return importHY3File(hy3, hy3Name, d, ImportOptions{}); }, first, second,
        db);
    EXPECT_EQ(first.kind, QStringLiteral("Meet Entries (HY3)"));
    EXPECT_EQ(qint64(db.athletes.size()), hy3Expected.athletes);
    EXPECT_EQ(qint64(db.entries.size()), hy3Expected.entries);
    EXPECT_TRUE(db.results.isEmpty());
    EXPECT_EQ(eventCount(db), hy3Races(hy3Bytes));
    EXPECT_TRUE(addsNothing(second)) << second.summaryText().toStdString();
    EXPECT_EQ(second.duplicatesSkipped, hy3Expected.entries);

    const QString cl2Name = QStringLiteral("TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.CL2");
    const QByteArray cl2Bytes = test::readFixture(QStringLiteral("sdif/") + cl2Name);
    const SDIFFile cl2 = SDIFFile::parse(decodeTextFile(cl2Bytes));
    const FileCounts cl2Expected = countSDIF(cl2Bytes);
    importTwiceAndUndo(
        cl2Name, [&](TeamDatabase& d) { return importSDIFFile(cl2, cl2Name, d, ImportOptions{}); }, first, second,
        db);
    EXPECT_EQ(first.kind, QStringLiteral("Meet Entries (SDIF)"));
    EXPECT_EQ(qint64(db.athletes.size()), cl2Expected.athletes);
    EXPECT_EQ(qint64(db.entries.size()), cl2Expected.entries);
    EXPECT_TRUE(addsNothing(second)) << second.summaryText().toStdString();
    EXPECT_EQ(second.duplicatesSkipped, cl2Expected.entries);
}

// Every HY3 and SDIF fixture, of every kind (results, entries, rosters,
// best times, our own written files): a second import into the database
// the first made adds and changes nothing and finds every athlete again.
class EveryHytekFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryHytekFixture, ImportsTwiceAndTheSecondAddsNothing)
{
    const QString name = QString::fromUtf8(GetParam());
    const QString text = decodeTextFile(test::readFixture(name));
    const bool hy3 = name.endsWith(QLatin1String(".hy3"), Qt::CaseInsensitive);
    const HY3File hy3File = hy3 ? HY3File::parse(text) : HY3File{};
    const SDIFFile sdifFile = hy3 ? SDIFFile{} : SDIFFile::parse(text);
    ImportReport first;
    ImportReport second;
    TeamDatabase db;
    importTwiceAndUndo(
        name,
        [&](TeamDatabase& d) {
            return hy3 ? importHY3File(hy3File, name, d, ImportOptions{})
                       : importSDIFFile(sdifFile, name, d, ImportOptions{});
        },
        first, second, db);
    EXPECT_GT(first.athletesAdded, 0);
    EXPECT_EQ(first.athletesAdded, qint64(db.athletes.size()));
    EXPECT_TRUE(addsNothing(second)) << second.summaryText().toStdString() << "\n"
                                     << second.exceptions.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(second.athletesMatched, qint64(db.athletes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, EveryHytekFixture,
    ::testing::Values(
        "hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  "
        "Knox-SE-001.hy3",
        "hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3",
        "hytek/Sample Roster.HY3", "hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3",
        "hytek/mm2_2_0fg_relay_multi_team.hy3", "hytek/mm4_ymca_col92_division_citizenship.hy3",
        "hytek/mm5_8_0fd_relay_alternates.hy3", "hytek/written/best_times.hy3", "hytek/written/entries.hy3",
        "hytek/written/results.hy3", "hytek/written/roster.hy3", "matching/namesakes_of_two_clubs.hy3",
        "matching/one_swimmer_two_ids.hy3", "matching/relay_legs_without_sex.sd3",
        "matching/one_swimmer_two_national_ids.hy3", "matching/relay_legs_of_another_block.hy3",
        "matching/relay_legs_under_another_code.sd3",
        "sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2",
        "sdif/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.CL2", "sdif/written/entries.cl2",
        "sdif/written/results.sd3"));

} // namespace
} // namespace qvl
