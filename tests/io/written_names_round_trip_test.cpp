// A meet whose names the Hy-Tek files cannot hold as they are (Cyrillic
// names, a surname with Š, a name and a meet name longer than their fields)
// and whose relays are back, breast and fly relays, written as HY3 and as SD3:
// read into an empty database every swimmer and swim comes back under a
// readable name, and read into the database it came from it adds nothing.

#include "io/hy3_import.h"
#include "io/import/lenex_import.h"
#include "io/sdif_import.h"

#include "common/test_support.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hy3_results_writer.h"
#include "formats/lenex/lenex_meet.h"
#include "formats/sdif/sdif_file.h"
#include "formats/sdif/sdif_results_writer.h"
#include "model/database_index.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace written_names_round_trip_test {
namespace {

const QDateTime kWritten = QDateTime(QDate(2026, 12, 1), QTime(9, 0));

enum class Format { hy3, sd3 };

void PrintTo(Format f, std::ostream* os)
{
    *os << (f == Format::hy3 ? "HY3" : "SD3");
}

TeamDatabase cyrillicMeet(const QString& fixture = QStringLiteral("lenex/cyrillic_meet.lef"))
{
    TeamDatabase db;
    const auto meet = LenexMeet::read(test::readFixture(fixture));
    EXPECT_TRUE(meet.has_value());
    if (meet)
        (void)importLenexResults(*meet, fixture, db, ImportOptions{});
    return db;
}

struct Written {
    QByteArray bytes; // as the export stores them
    QStringList notes;
};

Written written(Format format, const TeamDatabase& db)
{
    const Meet& meet = db.meets.front();
    const DatabaseIndex index(db);
    QList<SwimResult> results;
    for (const SwimResult& r : db.results)
        if (r.meetID == meet.id)
            results.append(r);
    Written w;
    const QString text = format == Format::hy3
        ? writeHY3MeetResults(&meet, results, QStringLiteral("Meet Results"), db, index, true, kWritten, &w.notes)
        : writeSDIFResults(meet, results, db, index, true, kWritten, &w.notes);
    w.bytes = hytekFileBytes(text);
    return w;
}

ImportReport readBack(Format format, const Written& w, TeamDatabase& db)
{
    const QString text = decodeTextFile(w.bytes);
    if (format == Format::hy3)
        return importHY3File(HY3File::parse(text), QStringLiteral("written.hy3"), db, ImportOptions{});
    return importSDIFFile(SDIFFile::parse(text), QStringLiteral("written.sd3"), db, ImportOptions{});
}

const Athlete* byID(const TeamDatabase& db, const QString& registrationID)
{
    for (const Athlete& a : db.athletes)
        if (a.registrationID.trimmed() == registrationID)
            return &a;
    return nullptr;
}

// Each swim as a reader sees the race: relay or not, stroke, distance, time.
QStringList races(const TeamDatabase& db)
{
    QStringList out;
    for (const SwimResult& r : db.results)
        out << QStringLiteral("%1 %2 %3 %4").arg(r.isRelay).arg(rawValue(r.stroke)).arg(r.distance).arg(r.time);
    out.sort();
    return out;
}

class WrittenNames : public ::testing::TestWithParam<Format> {
protected:
    void expectNothingAddedOrChanged(const TeamDatabase& source) const;
};

TEST_P(WrittenNames, IntoAnEmptyDatabaseEverySwimmerAndSwimComesBackNamedInLatinLetters)
{
    const TeamDatabase source = cyrillicMeet();
    ASSERT_EQ(source.athletes.size(), 11);
    ASSERT_EQ(source.results.size(), 16); // 13 swims and 3 relays

    TeamDatabase empty;
    const ImportReport report = readBack(GetParam(), written(GetParam(), source), empty);
    EXPECT_EQ(empty.athletes.size(), source.athletes.size()) << report.summaryText().toStdString();
    // Back, breast and fly relays stay those relays.
    EXPECT_EQ(races(empty), races(source));

    const struct {
        const char* id;
        const char* last;
        const char* first;
    } names[] = {
        {"100101", "Shchukin", "Sergey"},
        {"100102", "Zhukova", "Yuliya"},
        // Windows-1252 holds Š and š: they are written as they are.
        {"100105", "Šimunovic", "Šime"},
        {"100107", "Chernyshëv", "Pëtr"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.id);
        const Athlete* a = byID(empty, QString::fromLatin1(n.id).left(GetParam() == Format::sd3 ? 12 : 14));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->lastName, QString::fromUtf8(n.last));
        EXPECT_EQ(a->firstName, QString::fromUtf8(n.first));
    }
}

// With registration IDs and without: the birth day and the start of the
// name as written find every swimmer.
TEST_P(WrittenNames, IntoTheDatabaseItCameFromNothingIsAddedOrChanged)
{
    for (const bool withIDs : {true, false}) {
        SCOPED_TRACE(withIDs ? "with registration IDs" : "without registration IDs");
        TeamDatabase source = cyrillicMeet();
        if (!withIDs)
            for (Athlete& a : source.athletes)
                a.registrationID.clear();
        expectNothingAddedOrChanged(source);
    }
}

void WrittenNames::expectNothingAddedOrChanged(const TeamDatabase& source) const
{
    TeamDatabase same = source;
    const ImportReport report = readBack(GetParam(), written(GetParam(), source), same);
    const std::string summary = report.summaryText().toStdString();
    EXPECT_EQ(report.athletesAdded, 0) << summary;
    EXPECT_EQ(report.meetsAdded, 0) << summary;
    EXPECT_EQ(report.eventsAdded, 0) << summary;
    EXPECT_EQ(report.resultsAdded + report.relaysAdded, 0) << summary;
    EXPECT_EQ(report.resultsUpdated, 0) << summary;
    EXPECT_EQ(report.teamsAdded, 0) << summary;
    EXPECT_EQ(same.teams, source.teams);
    EXPECT_EQ(same.athletes, source.athletes);
    EXPECT_EQ(same.meets.size(), source.meets.size());
    EXPECT_EQ(same.results.size(), source.results.size());
}

// A club the file names in Cyrillic without a code is stored under a code
// made of its name's first letters ("АНО Д"): the written file gives code and
// name in Latin letters ("ANO D", "ANO DYuK «Kasatka»"), which find it, and
// its swimmers with it.
TEST_P(WrittenNames, AClubWithoutACodeIsFoundUnderItsCodeAndNameInLatinLetters)
{
    const TeamDatabase source = cyrillicMeet(QStringLiteral("lenex/cyrillic_club_without_code.lef"));
    ASSERT_EQ(source.teams.size(), 1);
    ASSERT_EQ(source.teams.front().code, QStringLiteral("АНО Д"));
    ASSERT_EQ(source.athletes.size(), 4);
    ASSERT_EQ(source.results.size(), 6);
    expectNothingAddedOrChanged(source);
}

TEST_P(WrittenNames, TheNoteCountsWhatTheFileCouldNotHoldAsItIs)
{
    const QStringList notes = written(GetParam(), cyrillicMeet()).notes;
    const QString all = notes.join(u'\n');
    const QString format = GetParam() == Format::hy3 ? QStringLiteral("HY3") : QStringLiteral("SD3");
    // Nine of the eleven swimmers have names in Cyrillic; Šimunović's and
    // Montgomery-Whitfield's are held.
    EXPECT_TRUE(notes.contains(QStringLiteral("9 athletes' names are written in Latin letters: an %1 file holds "
                                              "only the letters of the Windows code page.")
                                   .arg(format)))
        << all.toStdString();
    // Voskresenskaya-Preobrazhenskaya fits neither a 20-character HY3 field
    // nor SD3's 28 for the last and first name together; "Montgomery-Whitfield,
    // Annabella" fits HY3's fields but not SD3's.
    EXPECT_TRUE(all.contains(GetParam() == Format::hy3 ? QStringLiteral("1 athlete's name is cut to fit")
                                                       : QStringLiteral("2 athletes' names are cut to fit")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("The meet's name is cut to its first %1 characters")
                                 .arg(GetParam() == Format::hy3 ? 45 : 30)))
        << all.toStdString();
    EXPECT_EQ(all.contains(QStringLiteral("3 back, breast or fly relays are written with the stroke's own code")),
              GetParam() == Format::sd3)
        << all.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, WrittenNames, ::testing::Values(Format::hy3, Format::sd3));

} // namespace
} // namespace written_names_round_trip_test
} // namespace qvl
