// The relay summary text of a team's relays in a meet.

#include "analysis/relay_summary.h"
#include "analysis_fixture.h"

#include "model/database_index.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeMeet;
using test::makeSwim;

// A meet with a medley relay (prelims and finals) and a free relay of the
// Sharks, another team's relay in a third event, and the swims that give the
// legs' best times. Times are shown with the decimal mark the test sets.
class RelaySummaryTest : public ::testing::Test {
protected:
    Team sharks;
    Team rays;
    Meet past = makeMeet(QStringLiteral("Fall Classic"), localMoment(2023, 11, 4, 9), QStringLiteral("L"));
    // SetUp still changes this meet and copies it into db at the end of that work, so a later
    // change has to go to db.meets[1].
    Meet meet = makeMeet(QStringLiteral("Winter Open"), localMoment(2024, 3, 1, 9));
    Athlete ann = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Ann"));
    Athlete bo = makeAthlete(QStringLiteral("Ito"), QStringLiteral("Bo"));
    Athlete cy = makeAthlete(QStringLiteral("Park"), QStringLiteral("Cy"));
    Athlete di = makeAthlete(QStringLiteral("Moss"), QStringLiteral("Di"));
    TeamDatabase db;

    void SetUp() override
    {
        // The settings file has to be chosen before the decimal mark is set, because the mark is
        // written to the defaults in use at that moment.
        UserDefaults::useFile(m_dir.filePath(QStringLiteral("summary.ini")));
        setDecimalMark("point");

        sharks.code = QStringLiteral("SHK");
        sharks.name = QStringLiteral("Sharks");
        rays.code = QStringLiteral("RAY");
        meet.endDate = localMoment(2024, 3, 3, 17);
        meet.location = QStringLiteral("Aquatic Center");
        // This choice is what makes the event headings read "Girls" in the expected texts.
        db.preferences.genderDesignation = GenderDesignation::boysGirls;

        MeetEvent medley;
        medley.number = 12;
        medley.isRelay = true;
        medley.stroke = Stroke::im;
        medley.distance = 200;
        medley.rounds = QStringLiteral("PF");
        MeetEvent free = medley;
        // A copied event keeps its id. Each event needs a new one, since the entries refer to
        // their event by id.
        free.id = QUuid::createUuid();
        free.number = 14;
        // The letter is printed right after the number, as in "#14X"; the copy for event 16 clears
        // it again.
        free.letter = QStringLiteral("X");
        free.stroke = Stroke::free;
        free.rounds = QStringLiteral("F");
        MeetEvent other = free;
        other.id = QUuid::createUuid();
        other.number = 16;
        other.letter.clear();
        other.distance = 400;
        MeetEvent individual = free;
        individual.id = QUuid::createUuid();
        individual.number = 1;
        // An individual event without entries must leave no trace in the text.
        individual.isRelay = false;
        // The events are out of number order on purpose of the check: the text is expected to run
        // 12, 14, 16.
        meet.events = {other, free, medley, individual};
        db.teams = {sharks, rays};
        db.athletes = {ann, bo, cy, di};
        db.meets = {past, meet};

        // Ann's back in yards; Bo's breast in long course (converted); Cy's
        // fly only as a later relay leg; Di's free in yards.
        db.results = {
            makeSwim(ann, past, Stroke::back, 50, Course::scy, 28.1),
            makeSwim(bo, past, Stroke::breast, 50, Course::lcm, 36.0),
            makeSwim(cy, past, Stroke::fly, 50, Course::scy, 27.5),
            makeSwim(di, past, Stroke::free, 50, Course::scy, 24.75),
        };
        // Index 2 is Cy's fly in the list above, so a new swim has to be added after it. The leg
        // type gives the "split" mark behind 27.50Y.
        db.results[2].legType = LegType::nonLeadOff;

        MeetEntry medleyA;
        medleyA.meetID = meet.id;
        medleyA.eventID = medley.id;
        medleyA.teamID = sharks.id;
        medleyA.isRelay = true;
        medleyA.relayLetter = QStringLiteral("A");
        medleyA.relayLegs = {ann.id, bo.id, cy.id, di.id};
        // The empty second slot is filled from the notes by "Leg 2: Zoe Park". In the finals the
        // same leg holds Bo, and there the note does not replace him.
        medleyA.prelimRelayLegs = RelayLegs{ann.id, std::nullopt, cy.id, di.id};
        // Three splits for four legs: the 0 and the missing fourth print nothing, while 28.456 is
        // shown as 28.46.
        medleyA.relayLegSplits = std::vector<double>{28.456, 0, 27.1};
        medleyA.heat = 3;
        medleyA.lane = 4;
        medleyA.notes = QStringLiteral("Leg 2: Zoe Park");

        MeetEntry freeA;
        freeA.meetID = meet.id;
        freeA.eventID = free.id;
        freeA.teamID = sharks.id;
        freeA.isRelay = true;
        freeA.relayLetter = QStringLiteral("A");
        // The first four slots are legs and the rest alternates. Slots five to seven hold nothing,
        // an unknown id and Bo, and the text shows one dash and "Ito, Bo" for them.
        freeA.relayLegs = {di.id, std::nullopt, std::nullopt, ann.id, std::nullopt, QUuid::createUuid(), bo.id};
        freeA.customTime = 105.67;
        // A lane without a heat still prints, as "H0/L5".
        freeA.lane = 5;
        freeA.isExhibition = true;
        freeA.isScratched = true;
        // The line for leg 3 becomes that leg's name and leaves the notes. The other two lines are
        // joined with a slash, and "Swim-off ready" stays a plain note.
        freeA.notes = QStringLiteral("Bring caps\nLeg 3: Kim Ro\nSwim-off ready");

        // A copy of freeA, so whatever would show in the text has to be reset one by one: legs,
        // custom time, scratch, exhibition and lane.
        MeetEntry theirs = freeA;
        theirs.id = QUuid::createUuid();
        theirs.eventID = other.id;
        theirs.teamID = rays.id;
        theirs.relayLegs = {};
        theirs.customTime.reset();
        theirs.isScratched.reset();
        theirs.isExhibition = false;
        theirs.lane = 0;
        theirs.notes = QStringLiteral("Leg 1: Una");

        // The tests reach entries by position: medleyA is number 2 and freeA is number 0.
        db.entries = {freeA, theirs, medleyA};
    }

    // Moves the defaults to another file, so the decimal mark stored by these tests does not reach
    // tests that run later in the same program.
    void TearDown() override { UserDefaults::useFile(m_dir.filePath(QStringLiteral("after.ini"))); }

    static void setDecimalMark(const char* mark)
    {
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QString::fromLatin1(mark));
    }

    // An empty team asks for the relays of all teams. The index is built here so that it takes in
    // changes a test made to db.
    QString summary(const std::optional<QUuid>& team)
    {
        const DatabaseIndex index(db);
        return relaySummaryText(meet.id, team, db, index);
    }

private:
    // Static, so the directory outlives each fixture object. As a plain member it would be removed
    // after a test while the defaults still point to a file in it.
    static inline QTemporaryDir m_dir;
};

// The aggregate can be checked by hand: 28.10 + 31.80 + 27.50 + 24.75 = 112.15, which is 1:52.15.
// The mark behind 31.80Y belongs to Bo's time, converted from 36.0 in long course. Ann has no time
// on the free relay because her one swim is a back 50.
const char* const kSharksSummary = R"(RELAYS — Winter Open
3/1/2024 – 3/3/2024 · Yards (convert all courses) · Sharks
Aquatic Center

#12 Girls Open 200 Medley Relay
  SHK 'A' — 1:52.15Y (Aggregate of leg bests)  H3/L4
    Prelims:
      1. Back   Lee, Ann  (28.10Y)
      2. Breast Zoe Park
      3. Fly    Park, Cy  (27.50Y split)
      4. Free   Moss, Di  (24.75Y)
    Finals:
      1. Back   Lee, Ann  (28.10Y)  split 28.46
      2. Breast Ito, Bo  (31.80Y')
      3. Fly    Park, Cy  (27.50Y split)  split 27.10
      4. Free   Moss, Di  (24.75Y)
    Aggregate of leg bests: 1:52.15

#14X Girls Open 200 Freestyle Relay
  SHK 'A' — 1:45.67Y (Custom time)  H0/L5  [Exh]  [SCR]
    1. Leg 1  Moss, Di  (24.75Y)
    2. Leg 2  not named
    3. Leg 3  Kim Ro
    4. Leg 4  Lee, Ann
    Alternates: —, Ito, Bo
    Notes: Bring caps / Swim-off ready

2 relays)";

TEST_F(RelaySummaryTest, GoldenTextOfOneTeam)
{
    EXPECT_EQ(summary(sharks.id).toStdString(), std::string(kSharksSummary));
}

TEST_F(RelaySummaryTest, DecimalCommasReachEveryTime)
{
    // Replaces the point from SetUp before the text is made. In the pattern "1:52.15" becomes
    // "1:52,15", while "1. Back" has no digit after its dot and stays.
    setDecimalMark("comma");
    // Every time of the text, and nothing else, takes the comma: a dot
    // between digits only stands in times here.
    const QString expected =
        QString::fromUtf8(kSharksSummary).replace(QRegularExpression(QStringLiteral("(\\d)\\.(\\d)")),
                                                   QStringLiteral("\\1,\\2"));
    // Makes sure the replacement changed something; with an unchanged text the comparison below
    // would prove nothing about commas.
    ASSERT_NE(expected, QString::fromUtf8(kSharksSummary));
    EXPECT_EQ(summary(sharks.id).toStdString(), expected.toStdString());
}

TEST_F(RelaySummaryTest, EveryTeamWithoutATeamAndNoneForAnotherTeam)
{
    const QString all = summary(std::nullopt);
    // The heading has no team name at its end, unlike the text for the Sharks alone.
    EXPECT_TRUE(all.startsWith(QStringLiteral("RELAYS \u2014 Winter Open\n3/1/2024 \u2013 3/3/2024 \u00B7 Yards "
                                              "(convert all courses)\nAquatic Center\n\n")));
    // Four legs are printed although the entry has none stored, with the first named by the notes.
    // Heat and lane are both 0, so no "H/L" part follows "NT".
    EXPECT_TRUE(all.endsWith(QStringLiteral("#16 Girls Open 400 Freestyle Relay\n"
                                            "  RAY 'A' \u2014 NT\n"
                                            "    1. Leg 1  Una\n"
                                            "    2. Leg 2  not named\n"
                                            "    3. Leg 3  not named\n"
                                            "    4. Leg 4  not named\n"
                                            "\n3 relays")))
        << all.toStdString();

    const QUuid nobody = QUuid::createUuid();
    // An unknown team still gets the meet's heading, with a closing sentence in place of the
    // relays.
    EXPECT_EQ(summary(nobody).toStdString(),
              "RELAYS \u2014 Winter Open\n3/1/2024 \u2013 3/3/2024 \u00B7 Yards (convert all courses)\n"
              "Aquatic Center\n\nNo relays entered.");
    const DatabaseIndex index(db);
    // An unknown meet gives an empty text without a heading.
    EXPECT_EQ(relaySummaryText(QUuid::createUuid(), std::nullopt, db, index), QString());
}

TEST_F(RelaySummaryTest, PrelimsBlockOnlyWithPrelimSwimmersOutsideFinalsOnlyEvents)
{
    // Fetches the entry anew on each use, so the change lands in the db that summary() reads.
    auto medleyEntry = [&]() -> MeetEntry& { return db.entries[2]; };
    struct Case {
        const char* name;
        std::optional<RelayLegs> prelims;
        const char* rounds;
        bool block;
    };
    // One named prelim swimmer is enough for the block, even if the line-up equals the finals. A
    // list of empty slots counts as no line-up, and "F" suppresses the block whatever the legs
    // say.
    const Case cases[] = {
        {"prelim swimmers", RelayLegs{ann.id}, "PF", true},
        {"prelims equal to finals", RelayLegs{ann.id, bo.id, cy.id, di.id}, "PF", true},
        {"only empty prelim slots", RelayLegs{std::nullopt, std::nullopt}, "PF", false},
        {"no prelim legs", std::nullopt, "PF", false},
        {"finals-only event", RelayLegs{ann.id}, "F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        medleyEntry().prelimRelayLegs = c.prelims;
        // The rounds are set in db's copy of the meet and again for each case, so the "F" of one
        // case cannot carry over to another.
        for (MeetEvent& e : db.meets[1].events)
            if (e.number == 12)
                e.rounds = QString::fromLatin1(c.rounds);
        const QString text = summary(sharks.id);
        // The line breaks and the indentation are part of the search, so the words are found only
        // as a line of their own at that depth.
        EXPECT_EQ(text.contains(QStringLiteral("\n    Prelims:\n")), c.block);
        EXPECT_EQ(text.contains(QStringLiteral("\n    Finals:\n")), c.block);
        // The final legs keep their splits either way, indented by block.
        EXPECT_TRUE(text.contains(c.block ? QStringLiteral("\n      1. Back   Lee, Ann  (28.10Y)  split 28.46\n")
                                          : QStringLiteral("\n    1. Back   Lee, Ann  (28.10Y)  split 28.46\n")));
    }
}

TEST_F(RelaySummaryTest, OneRelayIsCountedInTheSingular)
{
    // Position 0 is the free relay. The Rays' entry remains but is not the Sharks', which leaves
    // the medley as the one relay counted.
    db.entries.removeAt(0);
    const QString text = summary(sharks.id);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n1 relay"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("#14X")));
}

} // namespace
} // namespace qvl
