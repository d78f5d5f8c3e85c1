// Files written by other swimming programs, kept byte for byte.

#include "formats/hytek/ev3_meet.h"
#include "formats/hytek/hy3_file.h"
#include "store/document/text_decoding.h"
#include "tools/hytek_dump.h"

#include "common/test_support.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qvl {
namespace {

// Runs the HY3 and EV3 readers over stored sample files and holds the outcome against independent
// evidence. Record counts are taken straight from the text, checksum mismatches come from a
// separate tool function, and JSON dumps are compared with stored ones. Tests that list the folder
// pick up new files by suffix, and two of them also fix the number of files, so adding a sample
// means updating that number. The last test pins a few facts about two particular files.
const QString kFolder = QStringLiteral("hytek/");

// Looks only at files directly in the folder, so the golden subfolder is not searched. Suffixes
// match in any letter case, and the names come sorted. A name would be listed twice if it matched
// two of the suffixes.
QStringList fixturesWithSuffixes(const QStringList& suffixes)
{
    QStringList names;
    for (const QString& name : QDir(test::fixturePath(kFolder)).entryList(QDir::Files, QDir::Name)) {
        for (const QString& suffix : suffixes) {
            if (name.endsWith(suffix, Qt::CaseInsensitive))
                names << name;
        }
    }
    return names;
}

QString fixtureText(const QString& name)
{
    // The bytes go through the decoder before a reader or a line count sees them, so both work on
    // the same text.
    return decodeTextFile(test::readFixture(kFolder + name));
}

// The record codes of the file's lines, counted without the reader.
std::map<QString, qint64> codeCounts(const QString& text)
{
    QString t = text;
    // The pair has to be replaced before the single carriage return. The other way round, each CR
    // LF would turn into two breaks and add an empty line to the counts.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    std::map<QString, qint64> counts;
    for (const QString& line : t.split(u'\n'))
        ++counts[line.left(2)];
    // Blank lines are counted under the empty code, which none of the comparisons looks up.
    return counts;
}

TEST(HytekRealFiles, EveryHy3FileReadsCompletely)
{
    // Lines with these codes must not end up in the tally of ignored lines. Files may hold other
    // codes, and those may be skipped without failing the test.
    const std::set<QString> known{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("C1"),
                                  QStringLiteral("D1"), QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("F1"),
                                  QStringLiteral("F2"), QStringLiteral("F3"), QStringLiteral("G1"), QStringLiteral("H1")};
    const QStringList names = fixturesWithSuffixes({QStringLiteral(".hy3")});
    // Without this check an empty or misplaced folder would let the loop below pass without
    // reading anything.
    ASSERT_EQ(names.size(), 7);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString text = fixtureText(name);
        HytekTally tally;
        const HY3File file = HY3File::parse(text, &tally);
        for (const auto& [code, n] : tally.ignored)
            EXPECT_FALSE(known.count(code)) << code.toStdString() << " lines ignored: " << n;

        // Not const, because operator[] below inserts a zero for a code the file lacks. A file
        // without relays then compares 0 with 0.
        std::map<QString, qint64> counts = codeCounts(text);
        qint64 athletes = 0, entries = 0, relays = 0, results = 0;
        for (const HY3Team& team : file.teams) {
            athletes += qint64(team.athletes.size());
            relays += qint64(team.relays.size());
            for (const HY3Athlete& a : team.athletes) {
                // Ages come from their three columns, whatever follows them.
                EXPECT_LT(a.age, 100) << a.lastName.toStdString();
                entries += qint64(a.entries.size());
                for (const HY3Entry& e : a.entries)
                    results += qint64(e.results.size());
            }
            for (const HY3Relay& r : team.relays)
                results += qint64(r.results.size());
        }
        // The reader must produce exactly one team, athlete, entry and relay for each C1, D1, E1
        // and F1 line, so both dropped and doubled records show up.
        EXPECT_EQ(qint64(file.teams.size()), counts[QStringLiteral("C1")]);
        EXPECT_EQ(athletes, counts[QStringLiteral("D1")]);
        EXPECT_EQ(entries, counts[QStringLiteral("E1")]);
        EXPECT_EQ(relays, counts[QStringLiteral("F1")]);
        if (file.isResultsFile()) {
            EXPECT_GT(results, 0);
        }
    }
}

TEST(HytekRealFiles, ChecksumsMatchExceptWhereTheFilesWereAltered)
{
    // Three files had names redacted upstream without new checksums.
    const std::map<QString, size_t> altered{{QStringLiteral("mm2_2_0fg_relay_multi_team.hy3"), 105},
                                            {QStringLiteral("mm4_ymca_col92_division_citizenship.hy3"), 9},
                                            {QStringLiteral("mm5_8_0fd_relay_alternates.hy3"), 192}};
    for (const QString& name : fixturesWithSuffixes({QStringLiteral(".hy3")})) {
        SCOPED_TRACE(name.toStdString());
        const auto it = altered.find(name);
        EXPECT_EQ(tools::hy3ChecksumMismatches(fixtureText(name)).size(), it == altered.end() ? 0u : it->second);
    }
}

TEST(HytekRealFiles, EveryEventFileReadsCompletely)
{
    const QStringList names = fixturesWithSuffixes({QStringLiteral(".ev3"), QStringLiteral(".hyv")});
    ASSERT_EQ(names.size(), 4);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString text = fixtureText(name);
        HytekTally tally;
        const auto meet = EV3Meet::parse(text, &tally);
        ASSERT_TRUE(meet);
        // Stricter than the HY3 test: no line may be ignored, whatever it holds.
        EXPECT_TRUE(tally.ignored.empty());
        qint64 lines = 0;
        // Here CR LF may become two breaks, since blank lines are not counted. The text is copied
        // first because replace() changes the string it is called on.
        for (const QString& line : QString(text).replace(u'\r', u'\n').split(u'\n'))
            lines += line.trimmed().isEmpty() ? 0 : 1;
        // One line is the meet's header and each other line is one event, so 11 filled lines must
        // give 10 events.
        EXPECT_EQ(qint64(meet->events.size()), lines - 1);
    }
}

TEST(HytekRealFiles, GoldenDumps)
{
    const struct {
        const char* name;
        // Chooses the reader and dump function for the file. The suffix is not consulted.
        bool hy3;
    } cases[] = {
        {"Sample Roster.HY3", true},
        {"mm4_ymca_col92_division_citizenship.hy3", true},
        {"Meet Events-2023 Tennessee vs Louisville-12Oct2023-002.ev3", false},
        {"Meet Events-2026 Tennessee Invitational-17Nov2026-002.ev3", false},
        {"Meet Events-2023 Tennessee vs Louisville-12Oct2023-002.hyv", false},
        {"meet.hyv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString text = fixtureText(name);
        // For an event file that does not parse, value() throws, and GoogleTest reports the
        // exception as a failure.
        const QByteArray dump = c.hy3 ? tools::canonicalJson(tools::hy3Json(HY3File::parse(text)))
                                      : tools::canonicalJson(tools::ev3Json(EV3Meet::parse(text).value()));
        // The suffix .json is added to the full name, so the .ev3 and .hyv files of the same meet
        // get separate dumps. This test only compares and does not rewrite them.
        EXPECT_EQ(dump, test::readFixture(kFolder + QStringLiteral("golden/") + name + QStringLiteral(".json")));
    }
}

TEST(HytekRealFiles, SpotChecks)
{
    // Entries file: seeding lines, a two-letter course mode, relays whose F3
    // line is blank keep no legs.
    const HY3File entries = HY3File::parse(fixtureText(QStringLiteral("TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3")));
    EXPECT_TRUE(entries.isEntriesFile());
    EXPECT_EQ(entries.courseMode, QLatin1String("LO"));
    ASSERT_EQ(entries.teams.size(), 1u);
    qint64 seeded = 0, withLegs = 0;
    for (const HY3Athlete& a : entries.teams[0].athletes) {
        EXPECT_EQ(a.registrationID.size(), 14);
        for (const HY3Entry& e : a.entries)
            seeded += e.heat > 0 ? 1 : 0;
    }
    for (const HY3Relay& r : entries.teams[0].relays)
        withLegs += r.legs.empty() ? 0 : 1;
    EXPECT_GT(seeded, 100);
    // An exact count: a reader that made legs out of blank F3 lines would give more than 6.
    EXPECT_EQ(withLegs, 6);

    // Relay-only results with alternates: legs beyond four are kept.
    const HY3File alternates = HY3File::parse(fixtureText(QStringLiteral("mm5_8_0fd_relay_alternates.hy3")));
    size_t mostLegs = 0;
    for (const HY3Team& t : alternates.teams) {
        for (const HY3Relay& r : t.relays)
            mostLegs = std::max(mostLegs, r.legs.size());
    }
    // The largest relay has its four swimmers and one more, so a reader that stopped at four legs
    // would fail here.
    EXPECT_EQ(mostLegs, 5u);
}

} // namespace
} // namespace qvl
