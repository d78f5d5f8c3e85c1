// SDIF files written by other programs: every record is read, and where the
// same meet came as HY3 too, both readers agree.

#include "formats/hytek/hy3_file.h"
#include "formats/sdif/sdif_file.h"
#include "common/test_support.h"
#include "formats/sdif/sdif_builders.h"
#include "formats/sdif/sdif_test_lines.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <set>
#include <tuple>

namespace qvl {
namespace {

// Checks the two file readers against a real results file and a real entries file. Each test loads
// its fixtures afresh and parses them, so no parsed state passes between tests. One test counts
// records by code and compares the counts with the reader's tally, another recomputes the check
// characters on the raw bytes, and two pin single field values. The last two index the SDIF swims
// by name and event number, then look up each HY3 entry there.
const QString kResults = QStringLiteral("Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001");
const QString kEntries = QStringLiteral("TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001");

QString fixtureText(const QString& relative)
{
    return decodeTextFile(test::readFixture(relative));
}

// The number of lines of the text that begin with each two-character code,
// counted independently of the reader.
std::map<QString, qint64> codeCounts(const QString& text)
{
    std::map<QString, qint64> counts;
    QString t = text;
    // With the carriage return left in, a blank line would split off as "\r" instead of an empty
    // string, escape the skipping of empty parts and be counted as a code of its own.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : t.split(u'\n', Qt::SkipEmptyParts))
        ++counts[line.left(2)];
    return counts;
}

TEST(SdifRealFiles, EveryRecordIsRead)
{
    // A code need not occur in both files, since the loop below runs over the codes found. One
    // outside this list fails the test unless it is Z0, so a fixture with a further record type
    // needs it added here.
    const QStringList known{"A0", "B1", "C1", "D0", "D3", "E0", "F0", "G0"};
    for (const QString& name : {QString(kResults + QStringLiteral(".cl2")), QString(kEntries + QStringLiteral(".CL2"))}) {
        SCOPED_TRACE(name.toStdString());
        const QString text = fixtureText(QStringLiteral("sdif/") + name);
        HytekTally tally;
        const SDIFFile file = SDIFFile::parse(text, &tally);
        const auto counts = codeCounts(text);
        for (const auto& [code, n] : counts) {
            if (known.contains(code)) {
                EXPECT_EQ(tally.used[code], n) << code.toStdString();
                EXPECT_EQ(tally.ignored.count(code), 0u) << code.toStdString();
            } else {
                EXPECT_EQ(code, QStringLiteral("Z0"));
            }
        }
        qint64 swims = 0;
        for (const SDIFTeam& team : file.teams)
            swims += qint64(team.swims.size());
        // Each D0 or E0 line must give exactly one swim, whatever D3, F0 and G0 lines follow it.
        // The lookup throws if a file has no line of either code, so each fixture needs both.
        EXPECT_EQ(swims, counts.at(QStringLiteral("D0")) + counts.at(QStringLiteral("E0")));
        ASSERT_EQ(file.teams.size(), 1u);
    }
}

// Every record of the published files carries its check characters, and
// the rule our writers use gives the same ones.
TEST(SdifRealFiles, EveryRecordCarriesTheCheckOurWritersWrite)
{
    for (const QString& name : {QString(kResults + QStringLiteral(".cl2")), QString(kEntries + QStringLiteral(".CL2"))}) {
        SCOPED_TRACE(name.toStdString());
        // The bytes are taken undecoded here, because the check is made on the record as it stands
        // in the file.
        const QByteArray bytes = test::readFixture(QStringLiteral("sdif/") + name);
        EXPECT_TRUE(test::sdifCheckFailures(bytes).isEmpty());
        qint64 records = 0;
        for (QByteArray record : bytes.split('\n')) {
            // Splitting at the line feed leaves the carriage return on the record. It goes before
            // the test for emptiness, so that a blank line is skipped too.
            if (record.endsWith('\r'))
                record.chop(1);
            if (record.isEmpty())
                continue;
            ++records;
            // Latin-1 turns each byte into one character, so string positions remain byte columns
            // whatever letters the names hold.
            const QString text = QString::fromLatin1(record);
            // A record written with other check digits gets the published ones.
            QString damaged = text;
            // Index 157 counts from zero, so this blanks columns 158 to 160. The comparison then
            // passes only if the characters are computed anew, not carried over.
            damaged.replace(157, 3, QStringLiteral("   "));
            ASSERT_EQ(sdifCheckedRecord(damaged), text);
        }
        // Guards against a pass on an empty or truncated fixture, where the loop would compare
        // little or nothing.
        EXPECT_GT(records, 200);
    }
}

TEST(SdifRealFiles, ResultsFileFields)
{
    const SDIFFile file = SDIFFile::parse(fixtureText(QStringLiteral("sdif/") + kResults + QStringLiteral(".cl2")));
    EXPECT_EQ(file.fileCode, QStringLiteral("02"));
    EXPECT_TRUE(file.isResultsFile());
    EXPECT_EQ(file.meetName, QStringLiteral("PG vs Souderton 06.25.26"));
    EXPECT_EQ(file.city, QStringLiteral("Perkasie"));
    const SDIFTeam& team = file.teams[0];
    EXPECT_EQ(team.code, QStringLiteral("SOUD"));
    EXPECT_EQ(team.lsc, QStringLiteral("MA"));
    qint64 relays = 0, legs = 0, exhibitions = 0, legsWithSplits = 0;
    for (const SDIFSwim& s : team.swims) {
        if (s.isRelay) {
            ++relays;
            legs += qint64(s.relayLegs.size());
            // The key is looked up first because at() throws for a relay without a finals series.
            // The sum must reach 88, the same as the legs: 22 relays of 4.
            legsWithSplits += s.g0Series.count(QStringLiteral("F")) ? s.g0Series.at(QStringLiteral("F")) : 0;
        }
        // The flag adds 0 or 1, so this counts the marked swims, relays included.
        exhibitions += s.exhibition;
    }
    EXPECT_EQ(relays, 22);
    EXPECT_EQ(legs, 88);
    EXPECT_EQ(legsWithSplits, 88);
    EXPECT_GT(exhibitions, 0);
}

TEST(SdifRealFiles, EntriesFileFields)
{
    const SDIFFile file = SDIFFile::parse(fixtureText(QStringLiteral("sdif/") + kEntries + QStringLiteral(".CL2")));
    EXPECT_EQ(file.fileCode, QStringLiteral("20"));
    EXPECT_FALSE(file.isResultsFile());
    EXPECT_EQ(file.course, Course::lcm);
    const SDIFTeam& team = file.teams[0];
    EXPECT_EQ(team.code, QStringLiteral("TENN"));
    EXPECT_EQ(team.lsc, QStringLiteral("SE"));
    ASSERT_FALSE(team.swims.empty());
    const SDIFSwim& first = team.swims[0];
    EXPECT_EQ(first.lastName, QStringLiteral("Faulkner"));
    EXPECT_EQ(first.middleInitial, QStringLiteral("C"));
    EXPECT_EQ(first.classYear, QStringLiteral("SR"));
    EXPECT_DOUBLE_EQ(first.seedTime, 57.06);
    EXPECT_EQ(first.seedCourse, Course::lcm);
    EXPECT_EQ(first.preferredName, QStringLiteral("Zara"));
    // Only the length is pinned, not the number itself.
    EXPECT_EQ(first.ussNumber.size(), 14);
    qint64 diving = 0;
    for (const SDIFSwim& s : team.swims)
        diving += s.stroke == Stroke::diving;
    EXPECT_GT(diving, 0);
}

using Key = std::tuple<QString, QString, qint64>; // last, first, event

TEST(SdifRealFiles, ResultsAgreeWithTheHy3File)
{
    const SDIFFile sdif = SDIFFile::parse(fixtureText(QStringLiteral("sdif/") + kResults + QStringLiteral(".cl2")));
    const HY3File hy3 = HY3File::parse(fixtureText(QStringLiteral("hytek/") + kResults + QStringLiteral(".hy3")));

    std::set<std::pair<QString, QString>> sdifAthletes, hy3Athletes;
    std::map<Key, const SDIFSwim*> swims;
    for (const SDIFTeam& t : sdif.teams) {
        for (const SDIFSwim& s : t.swims) {
            if (s.isRelay)
                continue;
            sdifAthletes.insert({s.lastName, s.firstName});
            // The map points into the parsed file, which must stay alive and unchanged while it is
            // used. If two lines share a swimmer and event, the later one replaces the earlier.
            swims[{s.lastName, s.firstName, s.eventNumber}] = &s;
        }
    }
    qint64 compared = 0;
    for (const HY3Team& t : hy3.teams) {
        for (const HY3Athlete& a : t.athletes) {
            // An athlete listed without entries has no swim to match, and adding the name would
            // upset the comparison of the two sets at the end.
            if (a.entries.empty())
                continue;
            hy3Athletes.insert({a.lastName, a.firstName});
            for (const HY3Entry& e : a.entries) {
                const auto it = swims.find({a.lastName, a.firstName, e.eventNumber});
                // This must stop the test, not just record a failure, as the iterator is
                // dereferenced below.
                ASSERT_NE(it, swims.end()) << a.lastName.toStdString() << " " << e.eventNumber;
                for (const HY3RoundResult& r : e.results) {
                    // Other rounds are passed over because the values are compared with the finals
                    // fields alone.
                    if (r.round != Round::final)
                        continue;
                    // Without a time code the times must match and the status be ok. With one,
                    // only a status other than ok is required and the time is not compared, but
                    // the place is checked either way.
                    if (r.timeCode.isEmpty()) {
                        EXPECT_DOUBLE_EQ(it->second->finalsTime, r.time) << a.lastName.toStdString() << " " << e.eventNumber;
                        EXPECT_EQ(it->second->finalsStatus, ResultStatus::ok);
                    } else {
                        EXPECT_NE(it->second->finalsStatus, ResultStatus::ok) << a.lastName.toStdString() << " " << e.eventNumber;
                    }
                    EXPECT_EQ(it->second->finalsPlace, r.place) << a.lastName.toStdString() << " " << e.eventNumber;
                    ++compared;
                }
            }
        }
    }
    // The lookups above run from HY3 to SDIF only; comparing the sets also catches a swimmer found
    // just in the SDIF file.
    EXPECT_EQ(sdifAthletes, hy3Athletes);
    EXPECT_GT(compared, 250);
}

TEST(SdifRealFiles, EntriesAgreeWithTheHy3File)
{
    const SDIFFile sdif = SDIFFile::parse(fixtureText(QStringLiteral("sdif/") + kEntries + QStringLiteral(".CL2")));
    const HY3File hy3 = HY3File::parse(fixtureText(QStringLiteral("hytek/") + kEntries + QStringLiteral(".HY3")));
    std::map<Key, const SDIFSwim*> swims;
    std::set<std::pair<QString, QString>> sdifAthletes, hy3Athletes;
    for (const SDIFSwim& s : sdif.teams.at(0).swims) {
        if (!s.isRelay) {
            swims[{s.lastName, s.firstName, s.eventNumber}] = &s;
            sdifAthletes.insert({s.lastName, s.firstName});
        }
    }
    qint64 compared = 0;
    for (const HY3Team& t : hy3.teams) {
        for (const HY3Athlete& a : t.athletes) {
            for (const HY3Entry& e : a.entries) {
                // Inserting inside the entry loop leaves out athletes without entries, with no
                // separate test for them.
                hy3Athletes.insert({a.lastName, a.firstName});
                const auto it = swims.find({a.lastName, a.firstName, e.eventNumber});
                ASSERT_NE(it, swims.end()) << a.lastName.toStdString() << " " << e.eventNumber;
                // The CL2 writes diving entries with a time of .00.
                if (e.isDiving)
                    continue;
                EXPECT_DOUBLE_EQ(it->second->seedTime, e.seedTime) << a.lastName.toStdString() << " " << e.eventNumber;
                EXPECT_EQ(it->second->seedCourse, e.seedCourse);
                ++compared;
            }
        }
    }
    EXPECT_EQ(sdifAthletes, hy3Athletes);
    EXPECT_GT(compared, 100);
}

} // namespace
} // namespace qvl
