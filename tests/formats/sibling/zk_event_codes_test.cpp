/*
 * Checks the translation between the codes in a meet document's events and the values the database
 * uses: age groups, boards, difficulty columns, strokes and round formats. The helpers are tested
 * first, each with its fallbacks, and then meetEventFromZK, which turns a whole ZKEvent into a
 * MeetEvent. Several translations lose detail one way, so the tests fix which value comes back
 * when a code is unknown, absent or covers more than one case.
 */
#include "formats/sibling/zk_event_codes.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(ZKEventCodes, AgeGroupCodesBothWays)
{
    struct Case {
        qint64 low;
        qint64 high;
        const char* code;
    };
    // Each row is checked in both directions, so a code may stand for just one range here. An
    // upper age of 109 means no limit: 15 to 109 is "15O" and 0 to 109 is "OPEN".
    const Case cases[] = {{0, 6, "6U"},     {0, 8, "8U"},     {0, 10, "10U"},    {7, 8, "7-8"},
                          {9, 10, "9-10"},  {11, 12, "11-12"}, {13, 14, "13-14"}, {15, 16, "15-16"},
                          {15, 18, "15-18"}, {17, 18, "17-18"}, {15, 109, "15O"},  {0, 109, "OPEN"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZKEvent::ageGroupCode(c.low, c.high), QString::fromLatin1(c.code));
        EXPECT_EQ(ZKEvent::ageRange(QString::fromLatin1(c.code), std::nullopt, std::nullopt),
                  std::make_pair(c.low, c.high))
            << c.code;
    }
    // A range without a code of its own falls back to "OPEN", which reads back as 0 to 109, so the
    // code alone can't carry 12 to 13.
    EXPECT_EQ(ZKEvent::ageGroupCode(12, 13), QStringLiteral("OPEN"));
}

TEST(ZKEventCodes, AgeRangeFromAgesThenCode)
{
    struct Case {
        std::optional<QString> code;
        std::optional<qint64> minAge;
        std::optional<qint64> maxAge;
        qint64 low;
        qint64 high;
    };
    // Usable ages win over the code: "OPEN" with 11 and 12 stays 11 to 12. An upper age of 0 or 99
    // becomes 109 and a lower age of -4 becomes 0. When both ages are -1 the code decides, and
    // "12U", which isn't among the codes above, gives the full range.
    const Case cases[] = {
        {QStringLiteral("OPEN"), 0, 0, 0, 109},
        {QStringLiteral("OPEN"), 11, 12, 11, 12},
        {std::nullopt, 10, 0, 10, 109},
        {std::nullopt, 10, 99, 10, 109},
        {std::nullopt, -4, 12, 0, 12},
        {QStringLiteral("9-10"), -1, -1, 9, 10},
        {QStringLiteral("open"), std::nullopt, std::nullopt, 0, 109},
        {QStringLiteral("12U"), std::nullopt, std::nullopt, 0, 109},
        {std::nullopt, std::nullopt, std::nullopt, 0, 109},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZKEvent::ageRange(c.code, c.minAge, c.maxAge), std::make_pair(c.low, c.high))
            << c.code.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(ZKEventCodes, BoardsAndDDColumns)
{
    EXPECT_EQ(ZKEvent::boardWord(1, 6), QStringLiteral("1M"));
    EXPECT_EQ(ZKEvent::boardWord(3, 6), QStringLiteral("3M"));
    EXPECT_EQ(ZKEvent::boardWord(5, 6), QStringLiteral("Platform"));
    EXPECT_EQ(ZKEvent::boardWord(7, 6), QStringLiteral("Platform"));
    EXPECT_EQ(ZKEvent::boardWord(10, 6), QStringLiteral("Platform"));
    // With no board given, the second argument matters: 11 gives the 3M word.
    EXPECT_EQ(ZKEvent::boardWord(std::nullopt, 11), QStringLiteral("3M"));
    // A height with no word of its own, such as 2, falls back to 1M.
    EXPECT_EQ(ZKEvent::boardWord(2, 6), QStringLiteral("1M"));

    EXPECT_EQ(ZKEvent::diveBoard(QStringLiteral("1m")), 1);
    EXPECT_EQ(ZKEvent::diveBoard(QStringLiteral("3M")), 3);
    // "Platform" covers 5, 7 and 10, so reading it back gives 10 whichever was written. A 5 that
    // passes through its word therefore returns as 10.
    EXPECT_EQ(ZKEvent::diveBoard(QStringLiteral("pLaTfOrM")), 10);
    EXPECT_EQ(ZKEvent::diveBoard(QStringLiteral("5M")), std::nullopt);
    EXPECT_EQ(ZKEvent::diveBoard(std::nullopt), std::nullopt);

    TeamDatabase db; // no team: the default team type decides the column
    db.preferences.divingDDColumn = std::nullopt;
    db.preferences.defaultTeamType = TeamType::ageGroup;
    // 5 and 7 each name their own column, while 3 and 10 need no override in an age-group
    // database.
    EXPECT_EQ(ZKEvent::ddColumnOverride(5, 6, db), QStringLiteral("fiveMeter"));
    EXPECT_EQ(ZKEvent::ddColumnOverride(7, 6, db), QStringLiteral("sevenMeter"));
    EXPECT_EQ(ZKEvent::ddColumnOverride(3, 6, db), std::nullopt);
    EXPECT_EQ(ZKEvent::ddColumnOverride(10, 6, db), std::nullopt);
    EXPECT_EQ(ZKEvent::ddColumnOverride(std::nullopt, 11, db), QStringLiteral("oneMeter"));
    EXPECT_EQ(ZKEvent::ddColumnOverride(std::nullopt, 6, db), std::nullopt);
    // Changing the default team type alone is enough to change the column, as the database holds
    // no team that could decide it.
    db.preferences.defaultTeamType = TeamType::highSchool;
    EXPECT_EQ(ZKEvent::ddColumnOverride(1, 6, db), QStringLiteral("highSchool"));
}

// The distance defaults to 100 so that a case can show whether the conversion keeps it or clears
// it.
ZKEvent docEvent(const char* category, std::optional<QString> stroke, std::optional<qint64> distance = 100)
{
    ZKEvent e;
    if (category)
        e.category = QString::fromLatin1(category);
    e.stroke = std::move(stroke);
    e.distance = distance;
    return e;
}

TEST(ZKEventCodes, DocumentEventsBecomeDatabaseEvents)
{
    struct Case {
        ZKEvent event;
        Stroke stroke;
        bool isRelay;
        qint64 distance;
    };
    // The same letter can mean another stroke in a relay: "F" is IM there, and "G" is freestyle.
    // Unknown, lower-case and empty codes fall back to freestyle, and "Relay" with a capital isn't
    // taken as a relay. The category "diving" overrides stroke "B" and sets the distance to 0,
    // while the stroke "FR" in an individual event gives diving but keeps 100.
    const Case cases[] = {
        {docEvent("relay", QStringLiteral("G"), 200), Stroke::free, true, 200},
        {docEvent("relay", QStringLiteral("F"), 200), Stroke::im, true, 200},
        {docEvent("individual", QStringLiteral("C")), Stroke::breast, false, 100},
        {docEvent("individual", QStringLiteral("E")), Stroke::im, false, 100},
        {docEvent("individual", QStringLiteral("FR")), Stroke::diving, false, 100},
        {docEvent("individual", QStringLiteral("b")), Stroke::free, false, 100},
        {docEvent("individual", QStringLiteral("")), Stroke::free, false, 100},
        {docEvent("Relay", std::nullopt, std::nullopt), Stroke::free, false, 0},
        {docEvent("diving", QStringLiteral("B"), 100), Stroke::diving, false, 0},
    };
    for (const Case& c : cases) {
        const MeetEvent e = meetEventFromZK(c.event, EventKind::result);
        EXPECT_EQ(e.kind, EventKind::result);
        EXPECT_EQ(e.stroke, c.stroke) << c.event.stroke.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(e.isRelay, c.isRelay);
        EXPECT_EQ(e.distance, c.distance);
    }

    ZKEvent diving = docEvent("diving", std::nullopt);
    diving.divingBoard = QStringLiteral("platform");
    const MeetEvent d = meetEventFromZK(diving, EventKind::entry);
    // A diving event without a dive count gets 6; the swim below keeps MeetEvent's own default and
    // no board.
    EXPECT_EQ(d.numDives, 6);
    EXPECT_EQ(d.diveBoard, 10);
    const MeetEvent swim = meetEventFromZK(docEvent("individual", QStringLiteral("A")), EventKind::entry);
    EXPECT_EQ(swim.numDives, MeetEvent{}.numDives);
    EXPECT_EQ(swim.diveBoard, std::nullopt);

    // One event is filled step by step to show the precedence: no number gives 0, then the order
    // number is used, and the event number replaces it once set.
    ZKEvent numbers;
    EXPECT_EQ(meetEventFromZK(numbers, EventKind::entry).number, 0);
    EXPECT_EQ(meetEventFromZK(numbers, EventKind::entry).gender, Gender::male);
    numbers.orderNumber = 4;
    EXPECT_EQ(meetEventFromZK(numbers, EventKind::entry).number, 4);
    numbers.eventNumber = 12;
    EXPECT_EQ(meetEventFromZK(numbers, EventKind::entry).number, 12);

    // Matching is exact: "TF" gives "F", but "tf" falls to "PF" like any unknown text. An absent
    // format means a timed final, not "PF".
    const std::pair<std::optional<QString>, QString> rounds[] = {
        {std::nullopt, QStringLiteral("F")},        {QStringLiteral("TF"), QStringLiteral("F")},
        {QStringLiteral("tf"), QStringLiteral("PF")}, {QStringLiteral("PSF"), QStringLiteral("PSF")},
        {QStringLiteral("PF"), QStringLiteral("PF")}, {QStringLiteral("x"), QStringLiteral("PF")},
    };
    for (const auto& [format, expected] : rounds) {
        ZKEvent e;
        e.roundFormat = format;
        EXPECT_EQ(meetEventFromZK(e, EventKind::entry).rounds, expected);
    }
    // Going back, "F" becomes "TF" again, and a value without a counterpart, such as "SF", is
    // written as "PF".
    EXPECT_EQ(zkRoundFormat(QStringLiteral("F")), QStringLiteral("TF"));
    EXPECT_EQ(zkRoundFormat(QStringLiteral("PSF")), QStringLiteral("PSF"));
    EXPECT_EQ(zkRoundFormat(QStringLiteral("PF")), QStringLiteral("PF"));
    EXPECT_EQ(zkRoundFormat(QStringLiteral("SF")), QStringLiteral("PF"));
}

} // namespace
} // namespace qvl
