/*
 * Checks how EV3Meet::parse turns EV3 text into a meet with its events and sessions, in both the
 * full and the short layout. The full-layout tests start from a valid meet line and an event line
 * of defaults, and each case replaces just the fields it is about. The lines are joined, parsed,
 * and the resulting members compared, with the first line being the meet line and event lines
 * following it. Table cases say whether a line should give an event at all, and their member
 * checks run only when it should.
 */
#include "formats/hytek/ev3_meet.h"
#include "model/dates.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// A full-layout meet line of 27 fields.
QString fullMeetLine()
{
    // The 27 entries start empty and join as empty fields, so the line keeps its 26 separators.
    // Indexes here are 0-based, one less than the field numbers used in the event cases: f[2] is
    // field 3.
    QStringList f(27);
    f[0] = QStringLiteral("Winter Open");
    f[1] = QStringLiteral("City Pool");
    // Dates are month, day, year: 01102025 is 10 January 2025.
    f[2] = QStringLiteral("01102025");
    f[3] = QStringLiteral("01122025");
    f[4] = QStringLiteral("01102025");
    f[5] = QStringLiteral("lo");
    // Fields 19 to 21 are the combined, individual and relay limits. Their values differ, so a
    // mix-up of two of them would show in the test.
    f[18] = QStringLiteral("9");
    f[19] = QStringLiteral("5");
    f[20] = QStringLiteral("4");
    return f.join(u';') + QStringLiteral("*>");
}

// A full-layout event line with `count` fields; the given fields (1-based)
// replace the defaults.
QString fullEvent(std::initializer_list<std::pair<int, QString>> fields, int count = 26)
{
    // `count` sets the exact number of fields, because the reader decides by it whether a line is
    // read and where the session stands. Every field number passed in must lie in 1 to `count`, as
    // the replacement below indexes the list directly.
    QStringList f(count);
    // An individual women's event over 100 at stroke code A, ages 0 to 109, dive count 0, fee
    // 5.00. Fields 13 and up have no default and stay empty.
    const QStringList defaults{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("F"), QStringLiteral("1"),
                               QStringLiteral("I"), QStringLiteral("W"), QStringLiteral("0"), QStringLiteral("109"),
                               QStringLiteral("100"), QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("5.00")};
    // Both limits matter: a count of 9 cuts the defaults off after the distance, and a count of 26
    // runs past their end.
    for (int i = 0; i < count && i < defaults.size(); ++i)
        f[i] = defaults[i];
    // Replacements come after the defaults so that they win; a null QString empties a field.
    for (const auto& [n, value] : fields)
        f[n - 1] = value;
    return f.join(u';') + QStringLiteral("*>");
}

// Joins the lines with CR LF and parses them. The check is EXPECT because the ASSERT macros cannot
// be used in a function that returns a value; after a failure the caller goes on with a default
// meet, so callers check sizes before they index.
EV3Meet parseOrFail(const QStringList& lines)
{
    const auto meet = EV3Meet::parse(lines.join(QStringLiteral("\r\n")));
    EXPECT_TRUE(meet);
    return meet.value_or(EV3Meet{});
}

TEST(Ev3Reader, EmptyAndLayoutChoice)
{
    // Blanks and line breaks alone give no meet, just like a null string.
    EXPECT_FALSE(EV3Meet::parse(QStringLiteral(" \r\n\t\n\r  ")));
    EXPECT_FALSE(EV3Meet::parse(QString()));

    // One field is enough for a meet: the start date stays unset and the course falls back to "Y".
    const EV3Meet nameOnly = parseOrFail({QStringLiteral("Only A Name")});
    EXPECT_EQ(nameOnly.name, QLatin1String("Only A Name"));
    EXPECT_TRUE(nameOnly.events.empty());
    EXPECT_FALSE(nameOnly.startDate);
    EXPECT_EQ(nameOnly.courseMode, QLatin1String("Y"));

    // A date in field 2 and no "*>": the short layout.
    const EV3Meet shortMeet = parseOrFail({QStringLiteral("Meet;01102025;01122025;01102025;s;Pool")});
    EXPECT_EQ(shortMeet.startDate, sharedGregorianCalendar().date(2025, 1, 10, 12));
    EXPECT_EQ(shortMeet.facility, QLatin1String("Pool"));
    EXPECT_EQ(shortMeet.courseMode, QLatin1String("S"));

    // The same line with "*>" is the full layout: field 2 is the facility.
    const EV3Meet fullMeet = parseOrFail({QStringLiteral("Meet;01102025;01122025;01102025;s;Pool*>")});
    EXPECT_EQ(fullMeet.facility, QLatin1String("01102025"));
    // The start date is field 3 here, not field 2, so the same text now starts on 12 January
    // instead of 10 January.
    EXPECT_EQ(fullMeet.startDate, sharedGregorianCalendar().date(2025, 1, 12, 12));

    const EV3Meet full = parseOrFail({fullMeetLine()});
    // The course is upper-cased: "lo" in the line becomes "LO".
    EXPECT_EQ(full.courseMode, QLatin1String("LO"));
    EXPECT_EQ(std::tuple(full.maxCombined, full.maxIndividual, full.maxRelay), std::tuple(9, 5, 4));
}

TEST(Ev3Reader, FullLayoutEvents)
{
    // One event line and what it should give. `check` is empty when `read` is false, and calling
    // an empty std::function throws, so the loop must test `read` first.
    struct Case {
        const char* name;
        QString line;
        bool read;
        std::function<void(const MeetEvent&)> check;
    };
    // The number comes from field 1 and the letter from field 2: "3" with "1" is event 3, "12"
    // with "12b" is 12 B. A distance of 9993 means diving from board 3 even with stroke letter A,
    // and leaves distance 0. A dive count of 0 gives 6 even for letter G, whereas a missing,
    // negative or too large count falls back on the letter: 11 for G, 6 for H. Times are read as
    // plain seconds, so "61.50" is 61.5 but "1:01.00" gives 0.
    const Case cases[] = {
        {"9 fields skipped", fullEvent({}, 9), false, {}},
        {"10 fields read", fullEvent({}, 10), true, [](const MeetEvent& e) { EXPECT_EQ(e.distance, 100); EXPECT_EQ(e.fee, 0); }},
        {"no digits in field 1", fullEvent({{1, QStringLiteral("A")}}), false, {}},
        {"number and letter", fullEvent({{1, QStringLiteral("12")}, {2, QStringLiteral("12b")}}), true,
         [](const MeetEvent& e) { EXPECT_EQ(e.number, 12); EXPECT_EQ(e.letter, QLatin1String("B")); }},
        {"upper-case P: prelims and finals", fullEvent({{3, QStringLiteral("P")}}), true, [](const MeetEvent& e) { EXPECT_EQ(e.rounds, QLatin1String("PF")); }},
        {"lower-case p: finals", fullEvent({{3, QStringLiteral("p")}}), true, [](const MeetEvent& e) { EXPECT_EQ(e.rounds, QLatin1String("F")); }},
        {"relay, mixed, ages", fullEvent({{5, QStringLiteral("r")}, {6, QStringLiteral("X")}, {7, QStringLiteral("11")}, {8, QStringLiteral("x")}}), true,
         [](const MeetEvent& e) { EXPECT_TRUE(e.isRelay); EXPECT_EQ(e.gender, Gender::mixed); EXPECT_EQ(e.lowAge, 11); EXPECT_EQ(e.highAge, 109); }},
        {"9993 with letter A: board 3", fullEvent({{9, QStringLiteral("9993")}, {10, QStringLiteral("A")}}), true,
         [](const MeetEvent& e) { EXPECT_EQ(e.stroke, Stroke::diving); EXPECT_EQ(e.diveBoard, 3); EXPECT_EQ(e.distance, 0); EXPECT_EQ(e.numDives, 6); }},
        {"50 with letter F: diving, no board", fullEvent({{9, QStringLiteral("50")}, {10, QStringLiteral("F")}}), true,
         [](const MeetEvent& e) { EXPECT_EQ(e.stroke, Stroke::diving); EXPECT_FALSE(e.diveBoard); EXPECT_EQ(e.distance, 0); }},
        {"dive count 0 gives 6", fullEvent({{10, QStringLiteral("G")}, {11, QStringLiteral("0")}}), true, [](const MeetEvent& e) { EXPECT_EQ(e.numDives, 6); }},
        {"dive count 11", fullEvent({{10, QStringLiteral("F")}, {11, QStringLiteral("11")}}), true, [](const MeetEvent& e) { EXPECT_EQ(e.numDives, 11); }},
        {"10 fields, letter G: 11 dives", fullEvent({{10, QStringLiteral("G")}}, 10), true, [](const MeetEvent& e) { EXPECT_EQ(e.numDives, 11); }},
        {"dive count beyond 20 is no count", fullEvent({{10, QStringLiteral("G")}, {11, QStringLiteral("5000000000")}}), true, [](const MeetEvent& e) { EXPECT_EQ(e.numDives, 11); }},
        {"negative dive count is no count", fullEvent({{10, QStringLiteral("H")}, {11, QStringLiteral("-3")}}), true, [](const MeetEvent& e) { EXPECT_EQ(e.numDives, 6); }},
        {"fee, division", fullEvent({{12, QStringLiteral("7.50")}, {14, QStringLiteral("N")}}, 14), true,
         [](const MeetEvent& e) { EXPECT_DOUBLE_EQ(e.fee, 7.5); EXPECT_EQ(e.division, QLatin1String("N")); EXPECT_EQ(e.session, 0); }},
        {"fee in exponent form is unread", fullEvent({{12, QStringLiteral("1e2")}}), true, [](const MeetEvent& e) { EXPECT_EQ(e.fee, 0); }},
        {"qualifying times", fullEvent({{15, QStringLiteral("")}, {16, QStringLiteral("61.50")}, {17, QStringLiteral("1:01.00")}}), true,
         [](const MeetEvent& e) { EXPECT_EQ(e.qualifying.fasterY, 0); EXPECT_DOUBLE_EQ(e.qualifying.fasterS, 61.5); EXPECT_EQ(e.qualifying.fasterL, 0); }},
        {"NT and 0 are no time", fullEvent({{15, QStringLiteral("NT")}, {16, QStringLiteral("0")}, {17, QStringLiteral("nan")}}), true,
         [](const MeetEvent& e) { EXPECT_EQ(e.qualifying.fasterY, 0); EXPECT_EQ(e.qualifying.fasterS, 0); EXPECT_EQ(e.qualifying.fasterL, 0); }},
    };
    for (const Case& c : cases) {
        // Names the table row in a failure message, since the checks inside the lambdas are shared
        // code lines.
        SCOPED_TRACE(c.name);
        const EV3Meet meet = parseOrFail({fullMeetLine(), c.line});
        // A skipped event line does not fail the parse; the meet is still returned, with no
        // events. ASSERT is needed because events[0] is indexed next.
        ASSERT_EQ(meet.events.size(), c.read ? 1u : 0u);
        if (c.read) {
            EXPECT_EQ(meet.events[0].kind, EventKind::entry);
            c.check(meet.events[0]);
        }
    }
}

// Sessions have no lines of their own: they are gathered from fields 22 (number), 24 (day) and 25
// (start time) of the event lines.
TEST(Ev3Reader, Sessions)
{
    // Session 2 on days 1 and 3: one session, day 1; the later empty start
    // time clears the first one's.
    EV3Meet meet = parseOrFail({fullMeetLine(),
                                fullEvent({{1, QStringLiteral("3")}, {22, QStringLiteral("5")}, {24, QStringLiteral("2")}, {25, QStringLiteral("9:00AM")}}),
                                fullEvent({{1, QStringLiteral("1")}, {22, QStringLiteral("2")}, {24, QStringLiteral("1")}, {25, QStringLiteral("10:00AM")}}),
                                fullEvent({{1, QStringLiteral("2")}, {22, QStringLiteral("2")}, {24, QStringLiteral("3")}, {25, QString()}})});
    // Three event lines name two sessions. The sessions come out by number, 2 before 5, though the
    // file names 5 first.
    ASSERT_EQ(meet.sessions.size(), 2u);
    EXPECT_EQ(meet.sessions[0].number, 2);
    EXPECT_EQ(meet.sessions[0].name, QLatin1String("Session 2"));
    EXPECT_EQ(meet.sessions[0].day, 1);
    EXPECT_EQ(meet.sessions[0].startTime, QLatin1String(""));
    EXPECT_EQ(meet.sessions[1].number, 5);
    EXPECT_EQ(meet.sessions[1].startTime, QLatin1String("9:00AM"));
    ASSERT_EQ(meet.events.size(), 3u);
    // Sorting the sessions must not move the events: the file has 3, 1, 2, and event 3 stays
    // first.
    EXPECT_EQ(meet.events[0].number, 3) << "events keep file order";

    struct Case {
        const char* name;
        QString line;
        // The number kept on the event, 0 if there is none. It can be set while `sessions`, the
        // count of session records, is 0.
        qint64 session;
        size_t sessions;
    };
    // When field 22 is empty and the line has 26 fields, the session data sits one place further
    // on: number in 23, day in 25, time in 26. With 25 fields there is no such shift, so the 4 in
    // field 23 is ignored and the session is 0. A session whose day is not a number stays on the
    // event as 3 but makes no record.
    const Case cases[] = {
        {"22 fields, empty field 22", fullEvent({{22, QString()}}, 22), 0, 0},
        {"25 fields, empty 22, time in 25", fullEvent({{22, QString()}, {23, QStringLiteral("4")}, {24, QStringLiteral("1")}, {25, QStringLiteral("9:00")}}, 25), 0, 0},
        {"26 fields, session in 23, day in 25", fullEvent({{22, QString()}, {23, QStringLiteral("4")}, {25, QStringLiteral("2")}, {26, QStringLiteral("8:00")}}, 26), 4, 1},
        {"no day, no session record", fullEvent({{22, QStringLiteral("3")}, {24, QStringLiteral("x")}}), 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meet = parseOrFail({fullMeetLine(), c.line});
        ASSERT_EQ(meet.events.size(), 1u);
        EXPECT_EQ(meet.events[0].session, c.session);
        EXPECT_EQ(meet.sessions.size(), c.sessions);
    }
    // Parses the shifted row again for its day and time, which the table does not compare. at()
    // throws on an empty list, so a missing session fails the test instead of reading out of
    // range.
    meet = parseOrFail({fullMeetLine(), fullEvent({{22, QString()}, {23, QStringLiteral("4")}, {25, QStringLiteral("2")}, {26, QStringLiteral("8:00")}}, 26)});
    EXPECT_EQ(meet.sessions.at(0).day, 2);
    EXPECT_EQ(meet.sessions.at(0).startTime, QLatin1String("8:00"));
}

TEST(Ev3Reader, ShortLayoutEvents)
{
    // Has a date in field 2 and no "*>", which makes the event lines below read as short layout.
    const QString head = QStringLiteral("Meet;01102025;01122025;01102025;L;Pool");
    struct Case {
        const char* name;
        QString line;
        bool read;
        std::function<void(const MeetEvent&)> check;
    };
    // The order here is number with letter, rounds, gender, relay code, low age, high age,
    // distance, stroke, and all eight are required. High ages 0 and 99 both mean no upper limit
    // and become 109, while 18 stays 18. Strokes 6 and 7 are diving with 6 and 11 dives, and the
    // distance field then holds the board: "3;7" is board 3 with distance 0. A distance of 9910
    // means diving from board 10 even with stroke 1. Lower-case p gives "PF" here but "F" in the
    // full layout.
    const Case cases[] = {
        {"7 fields skipped", QStringLiteral("1;F;F;I;0;99;50"), false, {}},
        {"S line skipped", QStringLiteral("s;F;F;I;0;99;50;1"), false, {}},
        {"lower-case p: prelims", QStringLiteral("1A;p;F;I;9;10;50;1"), true,
         [](const MeetEvent& e) { EXPECT_EQ(e.rounds, QLatin1String("PF")); EXPECT_EQ(e.letter, QLatin1String("A")); EXPECT_EQ(e.gender, Gender::female); }},
        {"high age 0", QStringLiteral("1;F;M;I;0;0;50;2"), true, [](const MeetEvent& e) { EXPECT_EQ(e.highAge, 109); EXPECT_EQ(e.stroke, Stroke::back); }},
        {"high age 99", QStringLiteral("1;F;M;I;15;99;50;3"), true, [](const MeetEvent& e) { EXPECT_EQ(e.highAge, 109); EXPECT_EQ(e.lowAge, 15); }},
        {"high age 18", QStringLiteral("1;F;M;R;0;18;200;5"), true, [](const MeetEvent& e) { EXPECT_EQ(e.highAge, 18); EXPECT_TRUE(e.isRelay); }},
        {"stroke 7: 11 dives", QStringLiteral("1;F;M;I;0;0;3;7"), true,
         [](const MeetEvent& e) { EXPECT_EQ(e.stroke, Stroke::diving); EXPECT_EQ(e.numDives, 11); EXPECT_EQ(e.diveBoard, 3); EXPECT_EQ(e.distance, 0); }},
        {"stroke 6: 6 dives", QStringLiteral("1;F;M;I;0;0;1;6"), true, [](const MeetEvent& e) { EXPECT_EQ(e.numDives, 6); EXPECT_EQ(e.diveBoard, 1); }},
        {"stroke 9: free", QStringLiteral("1;F;M;I;0;0;50;9"), true, [](const MeetEvent& e) { EXPECT_EQ(e.stroke, Stroke::free); EXPECT_EQ(e.numDives, 0); }},
        {"diving code with stroke 1", QStringLiteral("1;F;M;I;0;0;9910;1"), true, [](const MeetEvent& e) { EXPECT_EQ(e.stroke, Stroke::diving); EXPECT_EQ(e.diveBoard, 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EV3Meet meet = parseOrFail({head, c.line});
        // Short event lines carry neither session nor fee, so both stay 0 and no session records
        // appear.
        EXPECT_TRUE(meet.sessions.empty());
        ASSERT_EQ(meet.events.size(), c.read ? 1u : 0u);
        if (c.read) {
            EXPECT_EQ(meet.events[0].session, 0);
            EXPECT_EQ(meet.events[0].fee, 0);
            c.check(meet.events[0]);
        }
    }
}

TEST(Ev3Reader, LineEndsAndBlankLines)
{
    const QStringList lines{fullMeetLine(), fullEvent({{1, QStringLiteral("1")}}), fullEvent({{1, QStringLiteral("2")}})};
    // Parses the text and returns the event numbers in file order. value() throws if there is no
    // meet, which fails the test.
    const auto numbers = [](const QString& text) {
        std::vector<qint64> out;
        const EV3Meet meet = EV3Meet::parse(text).value();
        for (const MeetEvent& e : meet.events)
            out.push_back(e.number);
        return out;
    };
    const std::vector<qint64> expected{1, 2};
    // LF alone, CR alone and a mix of all three endings must split alike. In the mixed text, the
    // empty line and the line of two spaces add no event.
    EXPECT_EQ(numbers(lines.join(u'\n')), expected);
    EXPECT_EQ(numbers(lines.join(u'\r')), expected);
    EXPECT_EQ(numbers(lines[0] + QStringLiteral("\r\n\r\n  \n") + lines[1] + u'\r' + lines[2] + u'\n'), expected);
}

// Fields are read as views of the line and one-letter codes through a
// table: marks inside a line, blanks of other scripts around fields and
// codes beyond ASCII must read as the whole-text rules say.
TEST(Ev3Reader, MarksBlanksAndCodesInsideLines)
{
    const QString head = QStringLiteral("Meet;01102025;01122025;01102025;L;Pool");
    // In the first event a no-break space, an ideographic space and a tab are trimmed, and the
    // lower-case codes p, w and r count as their capitals. The word "Girls" reads as female. Male
    // is what remains when no gender code matches.
    const EV3Meet shortLayout = parseOrFail({head,
                                             QStringLiteral("\u00A01A\u3000;\tp ;w;r;9;10;50;1"),
                                             QStringLiteral("2;F;Girls;I;9;10;50;1"),
                                             QStringLiteral("3;F;\uFF26;I;9;10;50;1"),
                                             QStringLiteral("4;F; x ;I;9;10;50;1")});
    ASSERT_EQ(shortLayout.events.size(), 4u);
    EXPECT_EQ(shortLayout.events[0].number, 1);
    EXPECT_EQ(shortLayout.events[0].letter, QLatin1String("A"));
    EXPECT_EQ(shortLayout.events[0].rounds, QLatin1String("PF"));
    EXPECT_EQ(shortLayout.events[0].gender, Gender::female);
    EXPECT_TRUE(shortLayout.events[0].isRelay);
    EXPECT_EQ(shortLayout.events[1].gender, Gender::female);
    EXPECT_EQ(shortLayout.events[2].gender, Gender::male); // a full-width F is no code
    EXPECT_EQ(shortLayout.events[3].gender, Gender::mixed);

    // "*>" anywhere in a full-layout line is dropped, not only at its end.
    QString marked = fullEvent({{1, QStringLiteral("7")}, {14, QStringLiteral("Open")}});
    // The line now holds two marks, one in the middle of field 14 and one at its end. The event
    // after it has a mark right behind the number in field 1, so 8 must still be read.
    marked.insert(marked.indexOf(QLatin1String("Open")), QStringLiteral("*>"));
    const EV3Meet fullLayout = parseOrFail({fullMeetLine(), marked, fullEvent({{1, QStringLiteral("8*>")}})});
    ASSERT_EQ(fullLayout.events.size(), 2u);
    EXPECT_EQ(fullLayout.events[0].number, 7);
    EXPECT_EQ(fullLayout.events[0].division, QLatin1String("Open"));
    EXPECT_EQ(fullLayout.events[1].number, 8);
    // The text holds no ids; the reader gives each event a fresh one, which must be a well-formed
    // random UUID and differ between events.
    EXPECT_NE(fullLayout.events[0].id, fullLayout.events[1].id);
    EXPECT_EQ(fullLayout.events[0].id.version(), QUuid::Random);
    EXPECT_EQ(fullLayout.events[0].id.variant(), QUuid::DCE);
}

} // namespace
} // namespace qvl
