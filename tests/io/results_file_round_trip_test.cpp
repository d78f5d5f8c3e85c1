// Every real results file imported into an empty database, written out by
// the Export page as HY3 results and as SD3, and each written file imported
// into another empty database: the swims that come back are the swims that
// went out, none lost, none added, none changed.

#include "common/test_support.h"
#include "formats/export/export_packages.h"
#include "formats/hytek/hy3_builders.h"
#include "io/import/import_runs.h"
#include "io/import/lenex_import_run.h"
#include "io_fixture.h"
#include "model/database_index.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace results_file_round_trip_test {
namespace {

const QDateTime kWritten = QDateTime(QDate(2026, 12, 1), QTime(9, 0));

enum class Source { meetFile, lenex };
enum class Writer { hy3, sd3 };

TeamDatabase importedFrom(Source source, const QString& fixture)
{
    TeamDatabase db;
    const PreparedImport prepared = source == Source::meetFile
        ? prepareMeetFileImport(test::fixturePath(fixture), ImportRunSettings{})
        : prepareLenexImport(QFileInfo(fixture).fileName(), test::readFixture(fixture), ImportRunSettings{}, db);
    (void)prepared.apply(db);
    return db;
}

// The written file as the Export page makes it (the HY3 zipped), imported by
// the Import page's run from a file.
TeamDatabase writtenAndImported(Writer writer, const TeamDatabase& db, ImportReport* report = nullptr,
                                TeamDatabase into = {}, QStringList* notes = nullptr)
{
    const DatabaseIndex index(db);
    const Meet& meet = db.meets.front();
    const ExportPackage package = writer == Writer::hy3
        ? hy3ResultsPackage(meet, std::nullopt, db, index, true, 1, kWritten)
        : sd3ResultsPackage(meet, std::nullopt, db, index, true, kWritten);
    if (notes)
        *notes = package.notes;
    QTemporaryDir dir;
    const QString path = dir.filePath(package.fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package.data) != package.data.size()) {
        ADD_FAILURE() << "could not write " << path.toStdString();
        return into;
    }
    file.close();
    const ImportReport got = prepareMeetFileImport(path, ImportRunSettings{}).apply(into);
    if (report)
        *report = got;
    return into;
}

QString dayText(const std::optional<QDateTime>& day)
{
    return day ? day->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// HY3 and SDIF files keep a name's letters of the Windows code page: "Jörg"
// comes back as "Jörg"; a letter beyond it is folded ("Łukasz" is written
// " ukasz").
QString athleteText(const DatabaseIndex& index, const std::optional<QUuid>& id)
{
    const Athlete* a = index.athlete(id);
    if (!a)
        return id ? QStringLiteral("?") : QStringLiteral("-");
    return hy3LatinText(a->lastName) + QLatin1Char(',') + hy3LatinText(a->firstName) + QLatin1Char('/') +
           rawValue(a->gender) + QLatin1Char('/') + dayText(a->birthDate);
}

QString eventText(const TeamDatabase& db, const SwimResult& swim)
{
    for (const Meet& meet : db.meets) {
        for (const MeetEvent& e : meet.events) {
            if (swim.eventID && e.id == *swim.eventID)
                return QString::number(e.number) + e.letter + QLatin1Char(' ') + rawValue(e.gender) +
                       QString::number(e.distance) + rawValue(e.stroke) + (e.isRelay ? QStringLiteral("R") : QString());
        }
    }
    return QStringLiteral("no event");
}

// A club's code may be longer than the five (HY3) or four (SDIF) letters a
// team line has for it; both lines hold 30 letters of its name.
QString teamName(const DatabaseIndex& index, const std::optional<QUuid>& id)
{
    const Team* team = index.team(id);
    return team ? asciiFieldText(team->name).left(30).trimmed() : QStringLiteral("-");
}

// What a swim is, told without the ids that each import makes anew.
QString swimText(const TeamDatabase& db, const DatabaseIndex& index, const SwimResult& swim, Writer writer,
                 bool relaySplits = true)
{
    QStringList parts;
    Round round = swim.round;
    bool exhibition = swim.isExhibition;
    double time = swim.time;
    ResultStatus status = swim.status;
    QString dqCode = swim.dqCode;
    double points = swim.points;
    double reaction = swim.reactionTime;
    if (writer == Writer::sd3) {
        // An SDIF swim line has no time-trial round (the export's notes say
        // so).
        if (round == Round::timeTrial)
            round = Round::final;
        // It has no code of its own for a declared false start; a
        // disqualification keeps the time swum.
        if (status == ResultStatus::dfs)
            status = ResultStatus::dq;
        // A D0/E0 line has no column for the reason of a disqualification
        // (the Souderton SDIF file's "DQY" lines carry none) and one points
        // column, the final's.
        dqCode.clear();
        if (round != Round::final)
            points = 0;
        // Nor one for a reaction time.
        reaction = 0;
    }
    if (swim.isRelay) {
        QStringList legs;
        for (size_t slot = 0; slot < 4; ++slot)
            legs << athleteText(index, slot < swim.relayLegs.size() ? swim.relayLegs[slot] : std::nullopt);
        parts << teamName(index, swim.teamID) + QLatin1Char(' ') + swim.relayLetter << legs.join(QLatin1Char(';'));
    } else {
        parts << athleteText(index, swim.athleteID);
    }
    parts << eventText(db, swim) << rawValue(round) << formatSwimTime(time, true)
          << formatSwimTime(swim.divePointsTotal, true) << rawValue(status)
          << (exhibition ? QStringLiteral("X") : QString())
          // Heat, lane and place; any place below 1 is no place.
          << QStringLiteral("h%1l%2p%3").arg(swim.heat).arg(swim.lane).arg(std::max<qint64>(swim.place, 0))
          // Place in heat, points, the reason of a disqualification and the
          // reaction time at the start.
          << QStringLiteral("ih%1").arg(swim.placeInHeat.value_or(0)) << QStringLiteral("pts%1").arg(points, 0, 'f', 2)
          << QStringLiteral("dq[%1]").arg(dqCode)
          << QStringLiteral("rt%1").arg(reaction, 0, 'f', 2)
          // The seed it was entered with (a swim-off's: the time that tied).
          << (swim.seedTime ? QStringLiteral("seed ") + formatSwimTime(*swim.seedTime, true) : QString());
    QStringList splits;
    if (relaySplits || !swim.isRelay) {
        for (const double split : normalizedSplits(swim.splits, std::nullopt, swim.time))
            splits << formatSwimTime(split, true);
    }
    parts << splits.join(QLatin1Char(','));
    return parts.join(QLatin1Char(' '));
}

QStringList swimTexts(const TeamDatabase& db, Writer writer, bool relaySplits = true)
{
    const DatabaseIndex index(db);
    QStringList texts;
    for (const SwimResult& swim : db.results) {
        // A lead-off swim is no swim of any file: the HY3 import makes it
        // from a relay's splits, the other imports make none.
        if (swim.legType == LegType::leadOff)
            continue;
        texts << swimText(db, index, swim, writer, relaySplits);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The swims only one side holds, each side's at most `shown`.
std::string differences(const QStringList& before, const QStringList& after, qsizetype shown = 12)
{
    QStringList lost;
    QStringList added;
    std::set_difference(before.cbegin(), before.cend(), after.cbegin(), after.cend(), std::back_inserter(lost));
    std::set_difference(after.cbegin(), after.cend(), before.cbegin(), before.cend(), std::back_inserter(added));
    std::string out = std::to_string(lost.size()) + " lost or changed, " + std::to_string(added.size()) +
                      " added or changed\n";
    for (qsizetype i = 0; i < std::min(shown, lost.size()); ++i)
        out += "  - " + lost[i].toStdString() + "\n";
    for (qsizetype i = 0; i < std::min(shown, added.size()); ++i)
        out += "  + " + added[i].toStdString() + "\n";
    return out;
}

struct Case {
    const char* fixture;
    Source source;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.fixture;
}

class ResultsFileRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(ResultsFileRoundTrip, WrittenAsHY3AndAsSD3EverySwimComesBack)
{
    const TeamDatabase source = importedFrom(GetParam().source, QString::fromUtf8(GetParam().fixture));
    ASSERT_EQ(source.meets.size(), 1);
    ASSERT_FALSE(source.results.isEmpty());
    for (const Writer writer : {Writer::hy3, Writer::sd3}) {
        SCOPED_TRACE(writer == Writer::hy3 ? "HY3" : "SD3");
        const QStringList before = swimTexts(source, writer);
        QStringList notes;
        const QStringList after = swimTexts(writtenAndImported(writer, source, nullptr, {}, &notes), writer);
        EXPECT_EQ(after, before) << differences(before, after);
        if (writer != Writer::sd3)
            continue;
        // What the SD3 file cannot hold, and the round trip above allows
        // for, the export's notes name.
        const auto count = [&](const auto& which) {
            return std::count_if(source.results.cbegin(), source.results.cend(), which);
        };
        const qsizetype trials = count([](const SwimResult& s) { return s.round == Round::timeTrial; });
        const qsizetype falseStarts = count([](const SwimResult& s) { return s.status == ResultStatus::dfs; });
        const QString all = notes.join(QLatin1Char('\n'));
        EXPECT_EQ(all.contains(QStringLiteral("time trial")), trials > 0) << all.toStdString();
        // Every disqualification came back with its time (above): no note
        // says one is lost.
        EXPECT_FALSE(all.contains(QStringLiteral("without the time swum"))) << all.toStdString();
        EXPECT_EQ(all.contains(QStringLiteral("declared false start")), falseStarts > 0) << all.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ResultsFileRoundTrip,
    ::testing::Values(
        Case{"hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  "
             "Knox-SE-001.hy3",
             Source::meetFile},
        Case{"hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3", Source::meetFile},
        Case{"hytek/mm5_8_0fd_relay_alternates.hy3", Source::meetFile},
        Case{"hytek/mm4_ymca_col92_division_citizenship.hy3", Source::meetFile},
        Case{"hytek/mm2_2_0fg_relay_multi_team.hy3", Source::meetFile},
        Case{"sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2", Source::meetFile},
        Case{"formats/lenex/sem2004-results.lef", Source::lenex},
        Case{"formats/lenex/lenex-java_example-results.lxf", Source::lenex},
        Case{"formats/dsv/gh-dsvparser-2023-05-14-Marienbe-Pr.DSV6", Source::lenex},
        Case{"formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7", Source::lenex}));

// The Souderton dual meet exists as HY3 and as SDIF results, written by the
// same program. Read by our two readers they hold the same swims with the
// same outcome and exhibition marks: the exhibition mark is the "X" of E1
// column 84 and E2/F2 column 16 in the HY3 file (148 swims) and of column 156
// in the SDIF file (148 swims), and column 13 of E2/F2 holds the time code
// ("Q": the SDIF file's "DQ", "R": its "NS"), never an exhibition mark.
TEST(OneMeetInBothFormats, SwimsOutcomesAndExhibitionMarksAgree)
{
    const TeamDatabase hy3 = importedFrom(
        Source::meetFile, QStringLiteral("hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3"));
    const TeamDatabase sdif = importedFrom(
        Source::meetFile, QStringLiteral("sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2"));
    qsizetype exhibition = 0;
    for (const SwimResult& swim : hy3.results)
        exhibition += swim.isExhibition && !swim.isRelay;
    EXPECT_EQ(exhibition, 148);
    // The HY3 file has no split lines; the SDIF file's relay legs carry
    // blank ones.
    // The SDIF file writes a disqualification "DQY", without the time the
    // HY3 file gives it.
    TeamDatabase hy3WithoutDQTimes = hy3;
    for (SwimResult& swim : hy3WithoutDQTimes.results) {
        if (swim.status == ResultStatus::dq)
            swim.time = 0;
    }
    const QStringList fromHY3 = swimTexts(hy3WithoutDQTimes, Writer::sd3, false);
    const QStringList fromSDIF = swimTexts(sdif, Writer::sd3, false);
    EXPECT_EQ(fromHY3, fromSDIF) << differences(fromHY3, fromSDIF);
}

// One swimmer in events 1A, 1B and 1C: one race description, three events.
TeamDatabase letteredMeet()
{
    TeamDatabase db;
    Team team = test::team(QStringLiteral("ANA"), QStringLiteral("Anaheim Swim"));
    db.teams.append(team);
    Athlete ada = test::athlete(QStringLiteral("Lee"), QStringLiteral("Ada"), Gender::female);
    ada.birthDate = test::localDay(2012, 3, 4);
    ada.teamID = team.id;
    db.athletes.append(ada);
    Meet meet;
    meet.name = QStringLiteral("Lettered Invitational");
    meet.startDate = test::localDay(2026, 6, 6);
    meet.endDate = meet.startDate;
    meet.courseMode.raw = QStringLiteral("Y");
    const double times[] = {31.5, 32.25, 33.75};
    for (int k = 0; k < 3; ++k) {
        MeetEvent e = test::event(EventKind::result, 1, Stroke::free, 50, Gender::female,
                                  QString(QLatin1Char(char('A' + k))));
        e.lowAge = 11;
        e.highAge = 12;
        meet.events.push_back(e);
        SwimResult swim;
        swim.meetID = meet.id;
        swim.eventID = e.id;
        swim.eventNumber = 1;
        swim.athleteID = ada.id;
        swim.teamID = team.id;
        swim.gender = Gender::female;
        swim.stroke = Stroke::free;
        swim.distance = 50;
        swim.lowAge = 11;
        swim.highAge = 12;
        swim.course = Course::scy;
        swim.time = times[k];
        swim.ageAtMeet = 14;
        swim.swimDate = meet.startDate;
        db.results.append(swim);
    }
    db.meets.append(meet);
    return db;
}

TEST(LetteredEventsRoundTrip, EventsOneAOneBAndOneCStayThreeEvents)
{
    const TeamDatabase source = letteredMeet();
    for (const Writer writer : {Writer::hy3, Writer::sd3}) {
        SCOPED_TRACE(writer == Writer::hy3 ? "HY3" : "SD3");
        const TeamDatabase fresh = writtenAndImported(writer, source);
        ASSERT_EQ(fresh.meets.size(), 1);
        QStringList letters;
        for (const MeetEvent& e : fresh.meets.front().events)
            letters << QString::number(e.number) + e.letter;
        EXPECT_EQ(letters, QStringList({"1A", "1B", "1C"}));
        EXPECT_EQ(swimTexts(fresh, writer), swimTexts(source, writer));

        // Over the database it was written from: nothing new.
        ImportReport report;
        const TeamDatabase again = writtenAndImported(writer, source, &report, source);
        EXPECT_EQ(report.eventsAdded + report.resultsAdded + report.resultsUpdated, 0)
            << report.summaryText().toStdString();
        EXPECT_EQ(again.results, source.results);
        EXPECT_EQ(again.meets, source.meets);
    }
}

// Three swimmers of one final-only 50 free: one entered with a seed in the
// meet's course, one with a seed in long course, one never entered. The SD3
// D0 line gives each the seed the database holds (its entry's, in the
// entry's course) or a blank, and leaves the sessions never swum blank; the
// written file imported again gives the swim its seed where the course is
// the swim's.
TEST(SeedsRoundTrip, EntrySeedsAreWrittenAndSessionsNeverSwumStayBlank)
{
    TeamDatabase db;
    Team team = test::team(QStringLiteral("ANA"), QStringLiteral("Anaheim Swim"));
    db.teams.append(team);
    Meet meet;
    meet.name = QStringLiteral("Seeded Invitational");
    meet.startDate = test::localDay(2026, 6, 6);
    meet.endDate = meet.startDate;
    meet.courseMode.raw = QStringLiteral("Y");
    MeetEvent entered = test::event(EventKind::entry, 1, Stroke::free, 50, Gender::female);
    MeetEvent swum = test::event(EventKind::result, 1, Stroke::free, 50, Gender::female);
    for (MeetEvent* e : {&entered, &swum}) {
        e->lowAge = 11;
        e->highAge = 12;
    }
    meet.events = {entered, swum};
    struct Swimmer {
        const char* first;
        std::optional<double> seed;
        std::optional<Course> seedCourse;
        double time;
        const char* seedColumns; // D0 columns 89-97
    };
    const Swimmer swimmers[] = {{"Ada", 31.5, std::nullopt, 30.1, "   31.50Y"},
                                {"Bea", 35.0, Course::lcm, 32.2, "   35.00L"},
                                {"Cy", std::nullopt, std::nullopt, 33.3, "         "}};
    for (const Swimmer& swimmer : swimmers) {
        Athlete athlete = test::athlete(QStringLiteral("Lee"), QString::fromLatin1(swimmer.first), Gender::female);
        athlete.birthDate = test::localDay(2014, 3, 4);
        athlete.teamID = team.id;
        db.athletes.append(athlete);
        if (swimmer.seed) {
            MeetEntry entry;
            entry.meetID = meet.id;
            entry.eventID = entered.id;
            entry.athleteID = athlete.id;
            entry.teamID = team.id;
            entry.customTime = swimmer.seed;
            entry.customCourse = swimmer.seedCourse;
            db.entries.append(entry);
        }
        SwimResult swim;
        swim.meetID = meet.id;
        swim.eventID = swum.id;
        swim.eventNumber = 1;
        swim.athleteID = athlete.id;
        swim.teamID = team.id;
        swim.gender = Gender::female;
        swim.distance = 50;
        swim.lowAge = 11;
        swim.highAge = 12;
        swim.course = Course::scy;
        swim.time = swimmer.time;
        swim.swimDate = meet.startDate;
        db.results.append(swim);
    }
    db.meets.append(meet);

    const DatabaseIndex index(db);
    const ExportPackage package = sd3ResultsPackage(db.meets.front(), std::nullopt, db, index, true, kWritten);
    QStringList d0;
    for (const QString& line : QString::fromLatin1(package.data).split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("D0")))
            d0 << line;
    ASSERT_EQ(d0.size(), 3) << package.data.toStdString();
    // The team has no LSC: two blanks before its code.
    const qsizetype c1 = package.data.indexOf("\r\nC1");
    ASSERT_GE(c1, 0);
    EXPECT_EQ(package.data.mid(c1 + 2 + 11, 6), QByteArray("  ANA "));
    for (const Swimmer& swimmer : swimmers) {
        SCOPED_TRACE(swimmer.first);
        const auto line = std::find_if(d0.cbegin(), d0.cend(), [&](const QString& l) {
            return l.contains(QStringLiteral("Lee, ") + QString::fromLatin1(swimmer.first) + QLatin1Char(' '));
        });
        ASSERT_NE(line, d0.cend());
        // No registration ID in the database: blank, as real files have it.
        EXPECT_EQ(line->mid(39, 12), QString(12, QLatin1Char(' ')));
        // Seed, then prelim and swim-off blank, then the final with its course.
        EXPECT_EQ(line->mid(88, 9), QString::fromLatin1(swimmer.seedColumns));
        EXPECT_EQ(line->mid(97, 18), QString(18, QLatin1Char(' ')));
        EXPECT_EQ(line->mid(115, 9), QStringLiteral("%1Y").arg(formatSwimTime(swimmer.time, true), 8));
    }

    const TeamDatabase back = writtenAndImported(Writer::sd3, db);
    const DatabaseIndex backIndex(back);
    QStringList seeds;
    for (const SwimResult& swim : back.results)
        seeds << backIndex.athlete(swim.athleteID)->firstName + QLatin1Char(' ')
                     + (swim.seedTime ? formatSwimTime(*swim.seedTime, true) : QStringLiteral("-"));
    seeds.sort();
    // Bea's long-course seed has no course to be kept with on a swim.
    EXPECT_EQ(seeds, (QStringList{"Ada 31.50", "Bea -", "Cy -"}));
}

} // namespace
} // namespace results_file_round_trip_test
} // namespace qvl
