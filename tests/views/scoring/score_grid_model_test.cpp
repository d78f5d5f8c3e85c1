/*
 * Feeds hand-made score lines to a ScoreGridModel and reads back texts, roles, widths, alignment
 * and banding, without a view. gridEvent makes the event, line adds a round and two maps of values
 * by team id, and setLines takes the lines with the team ids, the database and its index. The
 * order of those ids decides the team columns, not what the maps hold. Nothing here adds up
 * scores, so the running totals are written out by hand.
 */
#include "model/database_index.h"
#include "model/team_database.h"
#include "views/scoring/score_grid_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

MeetEvent gridEvent(qint64 number, const QString& letter, Gender gender, Stroke stroke, qint64 distance)
{
    MeetEvent e;
    e.kind = EventKind::result;
    e.number = number;
    e.letter = letter;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    return e;
}

EventScoreLine line(const MeetEvent& event, Round round, std::map<QUuid, double> points,
                    std::map<QUuid, double> running)
{
    EventScoreLine l;
    // The round is part of the id, so the prelims and the final of one event are two different
    // lines.
    l.id = event.id.toString() + QString::number(int(round));
    l.event = event;
    l.round = round;
    l.winner = QStringLiteral("Sam Lee (SHK)");
    l.winnerMark = QStringLiteral("1:01.22");
    l.points = std::move(points);
    l.running = std::move(running);
    return l;
}

class ScoreGridModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sharks.code = QStringLiteral("SHK");
        rays.code = QStringLiteral("RAY");
        db.teams = {sharks, rays};
        db.preferences.genderDesignation = GenderDesignation::menWomen;
        db.preferences.openDesignation = OpenDesignation::none;
        // The index is built from db as it stands, so the teams have to be in place before this
        // line.
        index = DatabaseIndex(db);
    }

    TeamDatabase db;
    DatabaseIndex index;
    Team sharks, rays;
    // An id that belongs to no team in db, for the column of a team that can't be looked up.
    QUuid unknown = QUuid::createUuid();
};

TEST_F(ScoreGridModelTest, EventTextsCarryNumberLetterTitleAndRound)
{
    const MeetEvent five = gridEvent(5, {}, Gender::female, Stroke::free, 100);
    const MeetEvent twelveA = gridEvent(12, QStringLiteral("A"), Gender::male, Stroke::back, 50);
    struct Case {
        MeetEvent event;
        Round round;
        const char* text;
    };
    // A final has no suffix, while the other rounds are named in brackets. The letter follows the
    // number directly, and an open designation of none leaves no word or gap in the title.
    const Case cases[] = {
        {five, Round::final, "#5 Women 100 Freestyle"},
        {five, Round::prelim, "#5 Women 100 Freestyle (Prelims)"},
        {five, Round::semi, "#5 Women 100 Freestyle (Semis)"},
        {five, Round::swimOff, "#5 Women 100 Freestyle (Swim-Off)"},
        {five, Round::timeTrial, "#5 Women 100 Freestyle (Time Trial)"},
        {twelveA, Round::final, "#12A Men 50 Backstroke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScoreGridModel::eventText(line(c.event, c.round, {}, {}), db.preferences.genderDesignation,
                                            db.preferences.openDesignation),
                  QString::fromLatin1(c.text));
    }
    // The database's designations are the ones used.
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    db.preferences.openDesignation = OpenDesignation::open;
    ScoreGridModel model;
    // The static eventText above is told the designations; here setLines has to take them from db.
    // Event five turns from Women into Girls, with Open before the distance.
    model.setLines({line(five, Round::final, {}, {})}, {}, db, index);
    EXPECT_EQ(model.cellText(0, 0), QStringLiteral("#5 Girls Open 100 Freestyle"));
}

TEST_F(ScoreGridModelTest, TeamColumnsShowPointsAndRunningTotals)
{
    const MeetEvent one = gridEvent(1, {}, Gender::female, Stroke::free, 50);
    const MeetEvent two = gridEvent(2, {}, Gender::male, Stroke::free, 50);
    ScoreGridModel model;
    // Team columns start at 3 in the order of the id list. Sharks score 15 and then 6.5, so the
    // second line carries 21.5; Rays are in neither map.
    model.setLines({line(one, Round::final, {{sharks.id, 15}}, {{sharks.id, 15}}),
                    line(two, Round::final, {{sharks.id, 6.5}, {unknown, 2}}, {{sharks.id, 21.5}, {unknown, 2}})},
                   {sharks.id, rays.id, unknown}, db, index);
    ASSERT_EQ(model.columnCount(), 6);
    ASSERT_EQ(model.rowCount(), 2);
    // The unknown team keeps its column but has an empty header, as there is no code to show.
    const QStringList headers{model.headerText(0), model.headerText(1), model.headerText(2),
                              model.headerText(3), model.headerText(4), model.headerText(5)};
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Event"), QStringLiteral("Winner"), QStringLiteral("Mark"),
                                    QStringLiteral("SHK"), QStringLiteral("RAY"), QString()}));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("SHK"));

    EXPECT_EQ(model.cellText(0, 1), QStringLiteral("Sam Lee (SHK)"));
    EXPECT_EQ(model.cellText(0, 2), QStringLiteral("1:01.22"));
    // The cell shows the event's points with the running total in brackets. Whole numbers lose
    // their decimals, so 15 is not written 15.0.
    EXPECT_EQ(model.cellText(0, 3), QStringLiteral("15 (15)"));
    EXPECT_EQ(model.cellText(1, 3), QStringLiteral("6.5 (21.5)"));
    // Rays have no points yet; the unknown team's column still shows its values.
    EXPECT_EQ(model.cellText(0, 4), QStringLiteral("0 (0)"));
    EXPECT_EQ(model.cellText(1, 4), QStringLiteral("0 (0)"));
    EXPECT_EQ(model.cellText(1, 5), QStringLiteral("2 (2)"));
    EXPECT_EQ(model.data(model.index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("6.5 (21.5)"));
    // The two parts the grid draws apart.
    EXPECT_EQ(model.data(model.index(1, 3), ScoreGridModel::pointsRole).toString(), QStringLiteral("6.5"));
    EXPECT_EQ(model.data(model.index(1, 3), ScoreGridModel::runningRole).toString(), QStringLiteral("(21.5)"));
    // The fixed columns give an invalid value for the points role, which tells them apart from a
    // team cell showing 0.
    EXPECT_FALSE(model.data(model.index(1, 2), ScoreGridModel::pointsRole).isValid());

    const double widths[] = {260, 220, 70, 110, 110, 110};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(model.columnWidth(column), widths[column]) << column;
    EXPECT_TRUE(model.alignment(0) & Qt::AlignLeading);
    EXPECT_TRUE(model.alignment(1) & Qt::AlignLeading);
    EXPECT_TRUE(model.alignment(2) & Qt::AlignTrailing);
    EXPECT_TRUE(model.alignment(5) & Qt::AlignTrailing);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(ScoreGridModelTest, WithoutTeamsOnlyTheThreeFixedColumns)
{
    ScoreGridModel model;
    // The line holds points for Sharks, but no team id is listed, so no column appears for them.
    // Asking for column 3, one past the end, gives an empty text.
    model.setLines({line(gridEvent(1, {}, Gender::female, Stroke::free, 50), Round::final, {{sharks.id, 3}}, {})}, {},
                   db, index);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.cellText(0, 3), QString());
}

TEST_F(ScoreGridModelTest, RowsAtOddPositionsAreBanded)
{
    ScoreGridModel model;
    std::vector<EventScoreLine> lines;
    for (qint64 n = 1; n <= 4; ++n)
        lines.push_back(line(gridEvent(n, {}, Gender::female, Stroke::free, 50), Round::final, {}, {}));
    model.setLines(lines, {sharks.id}, db, index);
    const QColor band(11, 106, 128, 15);
    model.setBandColor(band);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // Rows count from 0, so the banded ones are the second and fourth, events 2 and 4.
        const bool banded = row == 1 || row == 3;
        EXPECT_EQ(ScoreGridModel::isBanded(row), banded);
        for (int column = 0; column < model.columnCount(); ++column) {
            const QVariant background = model.data(model.index(row, column), Qt::BackgroundRole);
            // Unbanded rows return no background at all rather than a plain colour, which leaves
            // the view's own base showing. The band colour comes back unchanged, its low alpha
            // included.
            EXPECT_EQ(background.isValid(), banded);
            if (banded) {
                EXPECT_EQ(background.value<QColor>(), band);
            }
        }
    }
}

} // namespace
} // namespace qvl
