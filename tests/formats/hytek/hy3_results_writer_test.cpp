#include "formats/hytek/hy3_results_writer.h"
#include "formats/hytek/hy3_writer_fixture.h"
#include "formats/hytek/hy3_writer_support.h"
#include "model/dates.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::cols;
using test::linesWithCode;
using test::recordCodes;
using test::WriterFixture;

struct ResultsWriter : ::testing::Test {
    WriterFixture f;

    QStringList write(const QList<SwimResult>& results, bool withMeet = true, bool splits = true) const
    {
        const DatabaseIndex index(f.db);
        return test::writtenLines(writeHY3MeetResults(withMeet ? &f.meet : nullptr, results,
                                                      QStringLiteral("Meet Results"), f.db, index, splits,
                                                      test::writtenAt()));
    }
    SwimResult back50(const Athlete& a, Round round, double time) const
    {
        SwimResult r = f.swim(a, f.meet, f.back50, Course::scy, time);
        r.round = round;
        return r;
    }
};

TEST_F(ResultsWriter, NoResultsGiveTheHeaderOnly)
{
    EXPECT_EQ(recordCodes(write({})), QStringList({"A1", "B1", "B2"}));
}

TEST_F(ResultsWriter, WithoutAMeet)
{
    SwimResult dive = f.swim(f.fay, f.meet, f.dive3m, Course::scy, 0);
    dive.divePointsTotal = 180;
    const QStringList lines = write({dive}, false);
    EXPECT_EQ(cols(lines[1], 3, 14), QLatin1String("Meet Results"));
    EXPECT_EQ(cols(lines[1], 48, 116), QString(45, u' ') + QStringLiteral("110120241101202411012024"));
    EXPECT_EQ(cols(lines[2], 96, 108), QLatin1String("   Y   0.00Y "));
    const QString d1 = linesWithCode(lines, QStringLiteral("D1")).at(0);
    EXPECT_EQ(cols(d1, 97, 99), QLatin1String(" 12")); // the stored age, not 15
    // Without the meet's events a dive is written with 6 dives on 1 m.
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("E1")).at(0), 16, 22), QLatin1String("     6F"));
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("E2")).at(0), 88, 95), QString(8, u' '));
}

TEST_F(ResultsWriter, TeamOfASwim)
{
    SwimResult ownTeamless = f.swim(f.anna, f.meet, f.free100, Course::scy, 60);
    ownTeamless.teamID.reset();
    SwimResult nobodys = ownTeamless;
    nobodys.athleteID.reset();
    SwimResult unknownTeam = ownTeamless;
    unknownTeam.teamID = QUuid::createUuid();
    const QStringList lines = write({nobodys, unknownTeam, ownTeamless});
    EXPECT_EQ(recordCodes(lines), QStringList({"A1", "B1", "B2", "C1", "C2", "C3", "D1", "E1", "E2"}));
    EXPECT_EQ(cols(lines[3], 3, 7), QLatin1String("SWIM "));
}

TEST_F(ResultsWriter, TeamsOfEqualCodesKeepTheirOrder)
{
    Team twin = f.club;
    twin.id = QUuid::createUuid();
    twin.name = QStringLiteral("Swim Club Twin");
    f.db.teams.append(twin);
    SwimResult first = f.swim(f.gia, f.meet, f.free100, Course::scy, 60);
    first.teamID = twin.id;
    SwimResult second = f.swim(f.anna, f.meet, f.free100, Course::scy, 61);
    const QStringList c1 = linesWithCode(write({first, second}), QStringLiteral("C1"));
    ASSERT_EQ(c1.size(), 2);
    EXPECT_EQ(cols(c1[0], 8, 21), QLatin1String("Swim Club Twin"));
    // The second team of the code gets a code of its own.
    EXPECT_NE(cols(c1[0], 3, 7), cols(c1[1], 3, 7));
    // The athlete numbers run on through the file: a reader keeps one list.
    QStringList numbers;
    for (const QString& d1 : linesWithCode(write({first, second}), QStringLiteral("D1")))
        numbers << cols(d1, 4, 8);
    EXPECT_EQ(numbers, QStringList({"    1", "    2"}));
}

// Every team's and the meet's name written in Latin letters or cut is told
// by name, with what the file holds instead: a team that comes back under
// another name and code is one a coach must be able to find again.
// A swim's split lines begin at two splits: a swim whose only split is its
// finish (a 50 split at 50) gets none, and the notes say how many.
TEST_F(ResultsWriter, NotesNameTheSwimsWhoseOnlySplitIsLeftOut)
{
    SwimResult lone = f.swim(f.gia, f.meet, f.free100, Course::scy, 60);
    lone.splits = {60};
    SwimResult two = f.swim(f.anna, f.meet, f.free100, Course::scy, 61);
    two.splits = {29.5, 61};
    const DatabaseIndex index(f.db);
    QStringList notes;
    const QStringList lines = test::writtenLines(writeHY3MeetResults(
        &f.meet, {lone, two}, QStringLiteral("Meet Results"), f.db, index, true, test::writtenAt(), &notes));
    EXPECT_EQ(linesWithCode(lines, QStringLiteral("G1")).size(), 1);
    EXPECT_TRUE(notes.contains(QStringLiteral("1 swim's only split is left out: an HY3 file gives a swim split lines "
                                              "from two splits on.")))
        << notes.join(u'\n').toStdString();
    notes.clear();
    (void)writeHY3MeetResults(&f.meet, {two}, QStringLiteral("Meet Results"), f.db, index, true, test::writtenAt(),
                              &notes);
    EXPECT_FALSE(notes.join(u'\n').contains(QLatin1String("only split"))) << notes.join(u'\n').toStdString();
}

TEST_F(ResultsWriter, NotesNameEachTeamAndMeetNameWrittenInLatinLettersOrCut)
{
    Team cyrillic = f.club;
    cyrillic.id = QUuid::createUuid();
    cyrillic.code = QStringLiteral("АНОД");
    cyrillic.name = QStringLiteral("АНО ДЮК «Касатка»");
    cyrillic.shortName = QStringLiteral("Касатка");
    Team longName = f.club;
    longName.id = QUuid::createUuid();
    longName.code = QStringLiteral("NSAA");
    longName.name = QStringLiteral("North Shore Aquatic Association of Swimmers");
    f.db.teams.append(cyrillic);
    f.db.teams.append(longName);
    f.meet.name = QStringLiteral("Кубок города по плаванию");
    SwimResult first = f.swim(f.gia, f.meet, f.free100, Course::scy, 60);
    first.teamID = cyrillic.id;
    SwimResult second = f.swim(f.anna, f.meet, f.free100, Course::scy, 61);
    second.teamID = longName.id;
    SwimResult third = f.swim(f.cara, f.meet, f.free100, Course::scy, 62);

    const DatabaseIndex index(f.db);
    QStringList notes;
    const QStringList lines = test::writtenLines(writeHY3MeetResults(
        &f.meet, {first, second, third}, QStringLiteral("Meet Results"), f.db, index, true, test::writtenAt(), &notes));
    const QString all = notes.join(u'\n');
    QString cyrillicC1;
    for (const QString& c1 : linesWithCode(lines, QStringLiteral("C1")))
        if (c1.contains(QLatin1String("Kasatka")))
            cyrillicC1 = c1;
    ASSERT_FALSE(cyrillicC1.isEmpty()) << lines.join(u'\n').toStdString();
    const QString latin = QStringLiteral(" is written in Latin letters as \"%1\": an HY3 file holds only the letters of "
                                         "the Windows code page.");
    EXPECT_TRUE(notes.contains(QStringLiteral("Team АНОД's name \"АНО ДЮК «Касатка»\"")
                               + latin.arg(cols(cyrillicC1, 8, 37).trimmed())))
        << all.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Team АНОД's short name \"Касатка\"")
                               + latin.arg(cols(cyrillicC1, 38, 53).trimmed())))
        << all.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Team АНОД's code \"АНОД\"") + latin.arg(cols(cyrillicC1, 3, 7).trimmed())))
        << all.toStdString();
    const QString b1 = linesWithCode(lines, QStringLiteral("B1")).value(0);
    EXPECT_TRUE(notes.contains(QStringLiteral("The meet's name \"Кубок города по плаванию\"")
                               + latin.arg(cols(b1, 3, 47).trimmed())))
        << all.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Team NSAA's name is cut to its first 30 characters: an HY3 file has no "
                                              "room for more.")))
        << all.toStdString();
    // Names the file holds as they are are not told.
    EXPECT_FALSE(all.contains(f.club.name)) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("NSAA's code"))) << all.toStdString();
}

// Two clubs whose codes share their first five letters (the column's width)
// are two teams in the file: the second gets a code no team holds, for its
// team line and its relays alike, and the notes say so.
TEST_F(ResultsWriter, CodesSharingFiveLettersStayTwoTeams)
{
    Team z = f.club;
    z.id = QUuid::createUuid();
    z.code = QStringLiteral("H-BSGZ");
    z.name = QStringLiteral("Zeta Swim");
    Team o = z;
    o.id = QUuid::createUuid();
    o.code = QStringLiteral("H-BSGO");
    o.name = QStringLiteral("Omega Swim");
    Team taken = z;
    taken.id = QUuid::createUuid();
    taken.code = QStringLiteral("H-BS1");
    taken.name = QStringLiteral("Already H-BS1");
    f.db.teams.append(z);
    f.db.teams.append(o);
    f.db.teams.append(taken);
    SwimResult first = f.swim(f.gia, f.meet, f.free100, Course::scy, 60);
    first.teamID = z.id;
    SwimResult second = f.swim(f.anna, f.meet, f.free100, Course::scy, 61);
    second.teamID = o.id;
    SwimResult third = f.swim(f.cara, f.meet, f.free100, Course::scy, 62);
    third.teamID = taken.id;
    SwimResult relay = second;
    relay.athleteID.reset();
    relay.isRelay = true;
    relay.relayLetter = QStringLiteral("A");
    relay.relayLegs = {f.anna.id};

    const DatabaseIndex index(f.db);
    QStringList notes;
    const QStringList lines = test::writtenLines(writeHY3MeetResults(
        &f.meet, {first, second, third, relay}, QStringLiteral("Meet Results"), f.db, index, true,
        test::writtenAt(), &notes));
    QStringList codes;
    for (const QString& c1 : linesWithCode(lines, QStringLiteral("C1")))
        codes << cols(c1, 3, 7).trimmed();
    // Sorted by code: H-BS1, H-BSGO, H-BSGZ; the last one's five letters are
    // H-BSGO's, and H-BS1 is taken.
    EXPECT_EQ(codes, QStringList({"H-BS1", "H-BSG", "H-BS2"}));
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("F1")).at(0), 3, 7), QLatin1String("H-BSG"));
    // H-BSGO is cut to its five letters; H-BSGZ, whose five letters are
    // taken, gets another code.
    ASSERT_EQ(notes.size(), 2) << notes.join(u'\n').toStdString();
    EXPECT_EQ(notes[0], QStringLiteral("Team H-BSGO (Omega Swim) is written as H-BSG: an HY3 team code has 5 "
                                       "characters."));
    EXPECT_TRUE(notes[1].contains(QLatin1String("H-BSGZ"))) << notes[1].toStdString();
    EXPECT_TRUE(notes[1].contains(QLatin1String("H-BS2"))) << notes[1].toStdString();
}

TEST_F(ResultsWriter, GroupsAndRounds)
{
    SwimResult prelimOnly = f.swim(f.cara, f.meet, f.free100, Course::scy, 60);
    prelimOnly.eventNumber = 10;
    prelimOnly.round = Round::prelim;
    prelimOnly.points = 9;
    SwimResult final = back50(f.cara, Round::final, 29.0);
    final.eventNumber = 2;
    final.points = 12;
    SwimResult prelim = back50(f.cara, Round::prelim, 29.5);
    prelim.eventNumber = 2;
    SwimResult trial = back50(f.cara, Round::timeTrial, 28.0);
    trial.eventNumber = 2;
    const QStringList e1 = linesWithCode(write({prelim, trial, prelimOnly, final}), QStringLiteral("E1"));
    ASSERT_EQ(e1.size(), 4);
    // Keys compare as text, so event 10 comes first, a prelim without a
    // final carrying its own points (a reader gives them back to it); in
    // event 2 the final, the prelim, then the time trial, all with the
    // final's points.
    EXPECT_EQ(cols(e1[0], 39, 41), QLatin1String(" 10"));
    EXPECT_EQ(cols(e1[0], 61, 68), QLatin1String("    9.00"));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(cols(e1[i], 39, 41), QLatin1String("  2"));
        EXPECT_EQ(cols(e1[i], 61, 68), QLatin1String("   12.00"));
    }
    EXPECT_EQ(cols(e1[1], 32, 32) + cols(e1[1], 96, 96), QLatin1String("S "));
    EXPECT_EQ(cols(e1[3], 32, 32) + cols(e1[3], 96, 96), QLatin1String("AT"));
}

TEST_F(ResultsWriter, SwimOffNumbers)
{
    SwimResult regular = back50(f.cara, Round::prelim, 30);
    regular.eventNumber = 12;
    SwimResult highest = regular;
    highest.eventNumber = 40;
    highest.stroke = Stroke::fly;
    SwimResult off1 = back50(f.cara, Round::swimOff, 29.9);
    off1.eventNumber = 12;
    SwimResult off1b = back50(f.dee, Round::swimOff, 30.2);
    off1b.eventNumber = 12;
    SwimResult off2 = back50(f.dee, Round::swimOff, 31.0);
    off2.eventNumber = 20;
    SwimResult regular2 = back50(f.dee, Round::final, 30.5);
    regular2.eventNumber = 20;
    SwimResult lonely = back50(f.anna, Round::swimOff, 33.0);
    lonely.eventNumber = 30;
    lonely.gender = Gender::male;
    const QList<SwimResult> swims{off2, lonely, regular, highest, off1, off1b, regular2};

    Meet meet = f.meet;
    for (MeetEvent& e : meet.events)
        e.number = std::min<qint64>(e.number, 40);
    const auto numbers = swimOffEventNumbers(swims, &meet);
    EXPECT_EQ(numbers, (std::map<QString, qint64>{
                           {"12|F|B|50|false", 41}, {"20|F|B|50|false", 42}, {"30|M|B|50|false", 30}}));
    EXPECT_TRUE(swimOffEventNumbers({regular, highest}, &meet).empty());
    // The meet's events count toward the highest number.
    meet.events[0].number = 50;
    EXPECT_EQ(swimOffEventNumbers(swims, &meet).at(QStringLiteral("12|F|B|50|false")), 51);
    EXPECT_EQ(swimOffEventNumbers(swims, nullptr).at(QStringLiteral("12|F|B|50|false")), 41);
    // A swim-off filed in an event of its own letter (12A beside 12)
    // repeats no race of event 12: it keeps its number and letter.
    {
        Meet lettered = meet;
        MeetEvent own = lettered.events[0];
        own.id = QUuid::createUuid();
        own.number = 12;
        own.letter = QStringLiteral("A");
        lettered.events.push_back(own);
        SwimResult inOwn = off1;
        inOwn.eventID = own.id;
        const auto kept = swimOffEventNumbers({regular, inOwn}, &lettered);
        EXPECT_EQ(kept, (std::map<QString, qint64>{{"12|F|B|50|false|A", 12}}));
    }

    // Every swimmer of the race is written under it, with "A", "S" and no
    // points.
    SwimResult final = regular;
    final.round = Round::final;
    final.points = 20;
    int swimOffLines = 0;
    for (const QString& e1 : linesWithCode(write({final, off1, off1b}), QStringLiteral("E1"))) {
        if (cols(e1, 96, 96) != QLatin1String("S"))
            continue;
        ++swimOffLines;
        EXPECT_EQ(cols(e1, 32, 42), QLatin1String("A  0.00 13 "));
        EXPECT_EQ(cols(e1, 61, 68), QString(8, u' '));
    }
    EXPECT_EQ(swimOffLines, 2);
}

TEST_F(ResultsWriter, EachRoundKeepsItsOwnExhibitionMark)
{
    // A prelim swum as exhibition, the final for points, and the other way
    // round: each E1 and E2 line marks only the round that was exhibition.
    SwimResult final = back50(f.cara, Round::final, 29);
    SwimResult prelim = back50(f.cara, Round::prelim, 30);
    prelim.isExhibition = true;
    for (const bool prelimExhibition : {true, false}) {
        SCOPED_TRACE(prelimExhibition ? "exhibition prelim" : "exhibition final");
        prelim.isExhibition = prelimExhibition;
        final.isExhibition = !prelimExhibition;
        const QStringList lines = write({final, prelim});
        const QStringList e1 = linesWithCode(lines, QStringLiteral("E1"));
        const QStringList e2 = linesWithCode(lines, QStringLiteral("E2"));
        ASSERT_EQ(e1.size(), 2);
        ASSERT_EQ(e2.size(), 2);
        for (qsizetype i = 0; i < 2; ++i) {
            const bool isPrelim = cols(e2[i], 3, 3) == QLatin1String("P");
            const QLatin1String mark(isPrelim == prelimExhibition ? "X" : " ");
            EXPECT_EQ(cols(e1[i], 84, 84), mark) << i;
            EXPECT_EQ(cols(e2[i], 16, 16), mark) << i;
        }
    }
}

TEST_F(ResultsWriter, DivingEvents)
{
    SwimResult fromEvent = f.swim(f.fay, f.meet, f.dive3m, Course::scy, 0);
    SwimResult ownBoard = fromEvent;
    ownBoard.eventNumber = 3; // the 1 m event, with a board of its own
    ownBoard.diveBoard = 3;
    SwimResult noEvent = fromEvent;
    noEvent.eventNumber = 8;
    SwimResult wrongSex = fromEvent;
    wrongSex.eventNumber = 7;
    f.meet.events.push_back(WriterFixture::event(7, Stroke::diving, 0));
    f.meet.events.back().gender = Gender::male;
    f.meet.events.back().diveBoard = 3;
    QStringList written;
    for (const QString& e1 : linesWithCode(write({fromEvent, ownBoard, noEvent, wrongSex}), QStringLiteral("E1")))
        written << cols(e1, 39, 41).trimmed() + u':' + cols(e1, 16, 22).trimmed();
    EXPECT_EQ(written, QStringList({"3:6G", "4:11G", "7:6F", "8:6F"}));
}

TEST_F(ResultsWriter, SplitsOnlyWhenAsked)
{
    const QList<SwimResult> swims = f.meetResults();
    EXPECT_FALSE(linesWithCode(write(swims), QStringLiteral("G1")).isEmpty());
    EXPECT_TRUE(linesWithCode(write(swims, true, false), QStringLiteral("G1")).isEmpty());
    SwimResult none = back50(f.cara, Round::final, 29);
    EXPECT_TRUE(linesWithCode(write({none}), QStringLiteral("G1")).isEmpty());
}

TEST_F(ResultsWriter, RelayLettersAndLegs)
{
    SwimResult relay = f.swim(f.anna, f.meet, f.medleyRelay, Course::scy, 110);
    relay.athleteID.reset();
    relay.isRelay = true;
    relay.relayLegs = {f.dee.id, f.cara.id, f.anna.id, f.eve.id, f.fay.id, f.gia.id};
    const QStringList lines = write({relay});
    // All six get numbers; only four legs are written.
    EXPECT_EQ(linesWithCode(lines, QStringLiteral("D1")).size(), 6);
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("F1")).at(0), 3, 8), QLatin1String("SWIM A"));
    const QString f3 = linesWithCode(lines, QStringLiteral("F3")).at(0);
    EXPECT_EQ(cols(f3, 3, 54), QLatin1String("F    4Cole F1F    1AdamsF2F    3BakerF3F    2AdamsF4"));
}

TEST(ResultGrouping, Keys)
{
    SwimResult r;
    r.eventNumber = 7;
    r.gender = Gender::female;
    r.stroke = Stroke::back;
    r.distance = 100;
    EXPECT_EQ(swimOffKey(r), QLatin1String("7|F|B|100|false"));
    r.isRelay = true;
    r.stroke = Stroke::diving;
    EXPECT_EQ(swimOffKey(r), QLatin1String("7|F|F|100|true"));

    SwimResult a = r;
    SwimResult b = r;
    b.relayLetter = QStringLiteral("B");
    SwimResult c = r;
    // A club's "A" ranked in another summed-age class is another relay.
    SwimResult d = r;
    d.lowAge = 120;
    d.highAge = 159;
    const auto groups = groupSwimsByEntry({a, b, c, d});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups.at(QStringLiteral("7|F|100||0-0")).size(), 2);
    EXPECT_EQ(groups.at(QStringLiteral("7|F|100|B|0-0")).size(), 1);
    EXPECT_EQ(groups.at(QStringLiteral("7|F|100||120-159")).size(), 1);
    EXPECT_TRUE(groupSwimsByEntry({}).empty());
}

} // namespace
} // namespace qvl
