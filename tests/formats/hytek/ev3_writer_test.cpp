/*
 * Checks the text that writeEV3MeetEvents makes from a meet and a list of events: a meet line,
 * then one line per event, with fields split by semicolons. Most tests cut the output into fields
 * and compare them by 0-based index. Others feed it to EV3Meet::parse, which shows that writer and
 * reader agree on field positions and which values change on the way.
 */
#include "formats/hytek/ev3_meet.h"
#include "formats/hytek/ev3_writer.h"
#include "formats/hytek/hy3_writer_support.h"
#include "formats/hytek/hy3_writer_fixture.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// The fields of each written line.
std::vector<QStringList> fieldsOf(const QString& text)
{
    std::vector<QStringList> lines;
    for (const QString& line : test::writtenLines(text))
        lines.push_back(line.split(u';'));
    return lines;
}

// Sets just the number and letter; all other members keep the MeetEvent defaults, so a test states
// only what it depends on.
MeetEvent event(qint64 number, const QString& letter = QString())
{
    MeetEvent e;
    e.number = number;
    e.letter = letter;
    return e;
}

TEST(Ev3Writer, MeetLine)
{
    Meet meet;
    meet.name = QStringLiteral("Café Open");
    meet.location = QStringLiteral("Pool");
    meet.startDate = test::localNoon(2025, 1, 10);
    meet.endDate = test::localNoon(2025, 1, 12);
    meet.courseMode.raw = QStringLiteral("YO");
    const QString text = writeEV3MeetEvents(meet, {});
    // The accent is dropped, so "Café" is written "Cafe". With no age-up date set, field 5 repeats
    // the start date; setting one below replaces it.
    EXPECT_EQ(text, QStringLiteral("Cafe Open;Pool;01102025;01122025;01102025;YO;;;;;;;;;;;;;0;0;0;;;;;;\r\n"));
    meet.ageUpDate = test::localNoon(2024, 12, 31);
    EXPECT_EQ(fieldsOf(writeEV3MeetEvents(meet, {}))[0][4], QLatin1String("12312024"));
}

TEST(Ev3Writer, EventOrderAndFields)
{
    Meet meet;
    // Events are passed out of order and must be written by number, then by letter: 3, 1B, 1A, 2
    // becomes 1A, 1B, 2, 3.
    const auto lines = fieldsOf(writeEV3MeetEvents(meet, {event(3), event(1, QStringLiteral("B")),
                                                          event(1, QStringLiteral("A")), event(2)}));
    ASSERT_EQ(lines.size(), 5u);
    QStringList order;
    // Starts at 1 to pass over the meet line. Field 2 holds number and letter together, which is
    // enough to check the order.
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 26);
        order << lines[i][1];
    }
    EXPECT_EQ(order, QStringList({"1A", "1B", "2", "3"}));
    // Fee 0 and no qualifying times.
    EXPECT_EQ(lines[1].mid(11, 6), QStringList({"0.00", "", "", "0", "0", "0"}));
}

TEST(Ev3Writer, FeesAndQualifyingTimesThatAreNotFiniteAreLeftEmpty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    MeetEvent a = event(1);
    a.fee = nan;
    a.qualifying.fasterY = inf;
    a.qualifying.fasterS = -inf;
    a.qualifying.fasterL = nan;
    MeetEvent b = event(2);
    b.fee = inf;
    b.qualifying.fasterY = 31.5;
    const auto lines = fieldsOf(writeEV3MeetEvents(Meet{}, {a, b}));
    ASSERT_EQ(lines.size(), 3u);
    // Fields 12 to 17: the fee, two fields that stay empty here, then the Y, S and L times. A
    // value that is not finite leaves its field empty, unlike a real zero, which is written "0.00"
    // for a fee and "0" for a time.
    EXPECT_EQ(lines[1].mid(11, 6), QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(lines[2].mid(11, 6), QStringList({"", "", "", "31.50", "0", "0"}));
    // Read back, an empty field is no fee and no time, like one never set.
    const auto read = EV3Meet::parse(writeEV3MeetEvents(Meet{}, {a, b}));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->events.size(), 2u);
    for (const MeetEvent& e : read->events) {
        EXPECT_EQ(e.fee, 0);
        // Only finiteness is checked in the loop because the two events differ here: the first
        // reads 0, the second 31.5, which is compared after the loop.
        EXPECT_TRUE(std::isfinite(e.qualifying.fasterY));
        EXPECT_EQ(e.qualifying.fasterS, 0);
        EXPECT_EQ(e.qualifying.fasterL, 0);
    }
    EXPECT_EQ(read->events[1].qualifying.fasterY, 31.5);
}

TEST(Ev3Writer, DivingEvents)
{
    struct Case {
        std::optional<qint64> board;
        qint64 dives;
        const char* fields9to11;
    };
    // The distance field holds 9990 plus the board, so 3 gives 9993, and board 10 gives 9910. A
    // missing board and board 2 are both written as 9991. Eleven dives take letter G, the other
    // counts F, and counts of 0 or -3 are written as 1.
    const Case cases[] = {
        {1, 6, "9991;F;6"},  {10, 11, "9910;G;11"}, {std::nullopt, 0, "9991;F;1"},
        {3, 6, "9993;F;6"},  {5, 11, "9995;G;11"},  {7, -3, "9997;F;1"},
        {2, 6, "9991;F;6"},
    };
    for (const Case& c : cases) {
        MeetEvent e = event(1);
        e.stroke = Stroke::diving;
        e.diveBoard = c.board;
        e.numDives = c.dives;
        const auto lines = fieldsOf(writeEV3MeetEvents(Meet{}, {e}));
        EXPECT_EQ(lines[1].mid(8, 3).join(u';'), QLatin1String(c.fields9to11)) << c.fields9to11;
    }
}

TEST(Ev3Writer, SessionsAndSeparatorsInTexts)
{
    Meet meet;
    meet.name = QStringLiteral("A;B\r\nMeet");
    meet.location = QStringLiteral("Pool;2");
    meet.courseMode.raw = QStringLiteral("Y;");
    Session session;
    session.number = 2;
    session.day = 3;
    session.startTime = QStringLiteral("9;30\nAM");
    meet.sessions = {session};
    MeetEvent matched = event(1);
    matched.session = 2;
    matched.division = QStringLiteral("A;B");
    MeetEvent unmatched = event(2);
    unmatched.session = 4;
    const QString text = writeEV3MeetEvents(meet, {matched, unmatched});
    const auto lines = fieldsOf(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 27);
    // Each separator becomes one space, so CR LF leaves two: "A;B\r\nMeet" turns into "A B  Meet".
    // Otherwise the semicolon would shift every later field and the break would start a new line.
    EXPECT_EQ(lines[0].mid(0, 2), QStringList({"A B  Meet", "Pool 2"}));
    EXPECT_EQ(lines[0][5], QLatin1String("Y "));
    EXPECT_EQ(lines[1][13], QLatin1String("A B"));
    // The day and start time come from the meet's session with the same number. Session 4 has no
    // match, so its number is written but its day and time stay empty.
    EXPECT_EQ(lines[1].mid(21, 4), QStringList({"2", "1", "3", "9 30 AM"}));
    EXPECT_EQ(lines[2].mid(21, 4), QStringList({"4", "2", "", ""}));

    // Read back, every field stays in place.
    const auto read = EV3Meet::parse(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QLatin1String("A B  Meet"));
    EXPECT_EQ(read->facility, QLatin1String("Pool 2"));
    ASSERT_EQ(read->events.size(), 2u);
    EXPECT_EQ(read->events[0].division, QLatin1String("A B"));
    EXPECT_EQ(read->events[0].session, 2);
    EXPECT_EQ(read->events[1].session, 4);
    // Only session 2 comes back as a record; session 4 was written without a day, and survives
    // just as the number on its event.
    ASSERT_EQ(read->sessions.size(), 1u);
    EXPECT_EQ(read->sessions[0].day, 3);
    EXPECT_EQ(read->sessions[0].startTime, QLatin1String("9 30 AM"));
}

// Values that do not survive unchanged are the letter, raised to "C", the fee, and the rounds.
TEST(Ev3Writer, ReadBackOfEveryEventField)
{
    MeetEvent relay = event(4, QStringLiteral("c"));
    relay.isRelay = true;
    relay.gender = Gender::mixed;
    relay.stroke = Stroke::im;
    relay.distance = 200;
    relay.lowAge = 11;
    relay.highAge = 12;
    relay.fee = 12.345;
    relay.rounds = QStringLiteral("PSF");
    relay.qualifying.fasterY = 120.5;
    relay.qualifying.fasterL = 135.25;
    MeetEvent timed = event(5);
    timed.gender = Gender::male;
    timed.stroke = Stroke::fly;
    timed.distance = 50;
    timed.rounds = QStringLiteral("T");
    MeetEvent platform = event(6);
    platform.stroke = Stroke::diving;
    platform.diveBoard = 7;
    platform.numDives = 11;
    // The meet is empty, so field 2 is no date and the text is read as full layout.
    const auto read = EV3Meet::parse(writeEV3MeetEvents(Meet{}, {relay, timed, platform}));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->events.size(), 3u);
    const MeetEvent& r = read->events[0];
    EXPECT_EQ(r.letter, QLatin1String("C"));
    EXPECT_TRUE(r.isRelay);
    EXPECT_EQ(r.gender, Gender::mixed);
    EXPECT_EQ(r.stroke, Stroke::im);
    EXPECT_EQ(r.distance, 200);
    EXPECT_EQ(r.lowAge, 11);
    EXPECT_EQ(r.highAge, 12);
    // Fees are written with two decimals: 12.345 becomes 12.35.
    EXPECT_DOUBLE_EQ(r.fee, 12.35);
    // The reader gives back only "PF" or "F" here: the middle round of "PSF" is lost, and "T"
    // below comes back as "F".
    EXPECT_EQ(r.rounds, QLatin1String("PF"));
    EXPECT_DOUBLE_EQ(r.qualifying.fasterY, 120.5);
    EXPECT_DOUBLE_EQ(r.qualifying.fasterS, 0);
    EXPECT_DOUBLE_EQ(r.qualifying.fasterL, 135.25);
    EXPECT_EQ(read->events[1].gender, Gender::male);
    EXPECT_EQ(read->events[1].stroke, Stroke::fly);
    EXPECT_EQ(read->events[1].rounds, QLatin1String("F"));
    EXPECT_EQ(read->events[2].stroke, Stroke::diving);
    // Board 7 with 11 dives travels as 9997, G and 11, and is turned back into board and count
    // with distance 0.
    EXPECT_EQ(read->events[2].diveBoard, 7);
    EXPECT_EQ(read->events[2].numDives, 11);
    EXPECT_EQ(read->events[2].distance, 0);
    EXPECT_TRUE(read->sessions.empty());
}

} // namespace
} // namespace qvl
