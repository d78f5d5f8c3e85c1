/*
 * Fills a JetFileWriter with a fixed set of tables and rows and hands it back; `bytes()` then
 * builds the file from it. Each table is added first, and the index this gives is what its rows
 * are added under. Rows of different tables are tied together by the literal numbers in their
 * cells, so a changed athlete, event, entry or result number has to be changed wherever another
 * table repeats it. A table named in `omit` gets no index and its rows are dropped, while rows
 * elsewhere that refer to it stay.
 */
#include "support/tm_fixture.h"

#include <QDate>

namespace qvl::test {

namespace {

using W = JetFileWriter;

// The name is read as Latin-1, and the four empty braces leave the column's remaining members at
// their empty values.
W::Column col(const char* name, std::uint8_t type) { return W::Column{QString::fromLatin1(name), type, {}, {}, {}, {}}; }
// Read as UTF-8, unlike the column names, because a cell can hold a letter outside ASCII: read as
// Latin-1, the "ó" of "Sól" would turn into two characters.
W::Cell t(const char* text) { return W::text(QString::fromUtf8(text)); }
W::Cell n(std::int32_t v) { return W::longInt(v); }
W::Cell s(std::int16_t v) { return W::integer(v); }
// Days since 30 December 1899.
W::Cell day(int year, int month, int d) { return W::date(double(QDate(year, month, d).toJulianDay() - 2415019)); }

} // namespace

// Reads nothing but `omit` and the constants, so two calls on the same fixture add the same tables
// and rows in the same order.
W TmFixture::writer() const
{
    W w;
    // Gives the index of the added table, or -1 for one that is left out. The index must reach
    // `row` unchanged, since -1 is the only sign that there is no table to write to.
    auto table = [&](const char* name, const QList<W::Column>& columns) {
        return omit.contains(QString::fromLatin1(name)) ? -1 : w.addTable(QString::fromLatin1(name), columns);
    };
    // Drops the row when the table was left out, so the calls below need no check of their own.
    // The cells have to come in the order of the table's columns.
    auto row = [&](int table, const QList<W::Cell>& cells, std::uint16_t flags = 0) {
        if (table >= 0)
            w.addRow(table, cells, flags);
    };

    const int team = table("TEAM", {col("Team", W::Long), col("TCode", W::Text), col("TName", W::Text),
                                    col("Short", W::Text), col("LSC", W::Text)});
    row(team, {n(1), t("DOLP"), t("Dolphins Swim Club"), t("Dolphins"), t("MA")});
    // This team's code is in small letters while the first team's is in capitals, so a reader of
    // TEAM meets both.
    row(team, {n(2), t("shrk"), t("Sharks Aquatics"), t("Sharks"), t("MA")});

    const int coaches = table("COACHES", {col("Coach", W::Long), col("Team", W::Long), col("Last", W::Text),
                                          col("First", W::Text)});
    row(coaches, {n(1), n(1), t("Reyes"), t("Maren")});

    const int athlete = table("ATHLETE", {col("Athlete", W::Long), col("Team1", W::Long), col("Last", W::Text),
                                          col("First", W::Text), col("Initial", W::Text), col("Sex", W::Text),
                                          col("Birth", W::DateTime), col("ID_NO", W::Text), col("Inactive", W::Boolean),
                                          col("Group", W::Text)});
    // One row for each athlete, read by the loop's index: raising `athleteCount` without adding
    // names here would read past the end of the array.
    const char* names[][3] = {{"Ander", "Lia", "F"},  {"Brook", "Tom", "M"},  {"Casey", "Noor", "F"},
                              {"Dunne", "Eli", "M"},  {"Ezra", "Sól", "F"},  {"Finch", "Ravi", "M"}};
    // Athletes 1 to 4 swim for team 1 and the last two for team 2. For i = 0 the birth date is 10
    // March 2010; for i = 5 it is 15 August 2012 (2010 + 5 % 3, month 3 + 5, day 10 + 5), and that
    // athlete is the inactive one.
    for (int i = 0; i < athleteCount; ++i) {
        // The group has a space on each side while CODE lists it as "A", so the two match only
        // once it is trimmed. The ID_NO is the same for all six and cannot tell them apart.
        row(athlete, {n(i + 1), n(i < 4 ? 1 : 2), t(names[i][0]), t(names[i][1]), W::null(), t(names[i][2]),
                      day(2010 + i % 3, 3 + i, 10 + i), t("0310LIA*ANDE"), W::boolean(i == 5), t(" A ")});
    }

    const int athinfo = table("ATHINFO", {col("Athlete", W::Long), col("Email", W::Text), col("Medical", W::Memo)});
    // Only athlete 1 has a row here and only athlete 2 one in ATHRECR, so for the others a lookup
    // in either table finds nothing.
    row(athinfo, {n(1), t("lia@example.org"), W::memoInline(QStringLiteral("none"))});
    const int recruit = table("ATHRECR", {col("Athlete", W::Long), col("SAT", W::Integer), col("ACT", W::Integer)});
    row(recruit, {n(2), s(1300), s(29)});

    // One table holds codes of several kinds, told apart by TYPE: the group has 0 and the meet
    // kind has 3.
    const int code = table("CODE", {col("TYPE", W::Integer), col("ABBR", W::Text), col("CODE", W::Text)});
    row(code, {s(0), t("A"), t("Group A")});
    row(code, {s(3), t("DUAL"), t("Dual meet")});

    const int meet = table("MEET", {col("Meet", W::Long), col("MName", W::Text), col("Start", W::DateTime),
                                    col("End", W::DateTime), col("Course", W::Text), col("Location", W::Text)});
    row(meet, {n(1), t("Spring Open"), day(2024, 3, 9), day(2024, 3, 10), t("Y"), t("Home Pool")});
    row(meet, {n(2), t("April Dual"), day(2024, 4, 13), day(2024, 4, 13), t("L"), t("Away Pool")});

    // The spring meet has a morning session on its first day and an evening
    // one on its second; the dual meet one session with no start time. A
    // session 0 row is not a session.
    const int sessions = table("SESSIONS", {col("MEETID", W::Long), col("SESSION", W::Integer), col("DAY", W::Integer),
                                            col("MAXIND", W::Integer), col("STARTTIME", W::Text),
                                            col("AMPM", W::Boolean)});
    // DAY counts from 1 at the meet's start, so day 2 of the spring meet is 10 March. The clock
    // text needs AMPM beside it: "9:00" with false is in the morning, "5:30" with true is 17:30.
    row(sessions, {n(1), s(1), s(1), s(3), t("9:00"), W::boolean(false)});
    row(sessions, {n(1), s(2), s(2), s(2), t("5:30"), W::boolean(true)});
    row(sessions, {n(1), s(0), s(1), s(0), W::null(), W::boolean(false)});
    row(sessions, {n(2), s(1), s(1), s(0), W::null(), W::boolean(false)});

    // Shared by MTEVENT and MTEVENTE, which are written with the same columns and the same rows.
    const QList<W::Column> eventColumns{col("MtEvent", W::Long), col("Meet", W::Long), col("MtEv", W::Integer),
                                        col("Distance", W::Integer), col("Stroke", W::Integer), col("Sex", W::Text),
                                        col("Lo_Hi", W::Integer), col("I_R", W::Text)};
    const int events = table("MTEVENT", eventColumns);
    const int entryEvents = table("MTEVENTE", eventColumns);
    struct Ev { int id, meet, number, distance, stroke; const char* sex; int lohi; const char* ir; };
    // Event 5 is the one numbered 0, and event 3 is the relay. In events 4 and 6 the distances
    // 9991 and 9993 stand for the 1 and 3 metre boards and are not lengths.
    const Ev evs[] = {{1, 1, 1, 100, 1, "F", 1012, "I"}, {2, 1, 2, 200, 5, "M", 1399, "I"},
                      {3, 1, 3, 200, 1, "F", 1012, "R"}, {4, 1, 4, 9991, 6, "F", 1399, "I"},
                      {5, 2, 0, 50, 2, "M", 910, "I"},  {6, 2, 1, 9993, 6, "M", 1399, "I"}};
    // Both tables get the event under the same id, so with one of them left out the ids in ENTRY
    // and RESULT can still be found in the other.
    for (const Ev& e : evs) {
        const QList<W::Cell> cells{n(e.id), n(e.meet), s(std::int16_t(e.number)), s(std::int16_t(e.distance)),
                                   s(std::int16_t(e.stroke)), t(e.sex), s(std::int16_t(e.lohi)), t(e.ir)};
        row(events, cells);
        row(entryEvents, cells);
    }

    // An individual entry with a custom time ("C" in Misc), a relay entry
    // whose time is the sum of its four ESPLITS legs (keyed by its Entry
    // number), and a relay-leg assignment.
    const int entry = table("ENTRY", {col("Meet", W::Long), col("Athlete", W::Long), col("MtEvent", W::Long),
                                      col("I_R", W::Text), col("Score", W::Long), col("Team", W::Long),
                                      col("Misc", W::Text), col("Course", W::Text), col("Entry", W::Long)});
    row(entry, {n(1), n(1), n(1), t("I"), n(6512), n(1), t("C"), t("Y"), n(1)});
    // A relay entry names no athlete. Its own Score is 14000 while its four legs add up to 3400 +
    // 3500 + 3450 + 3600 = 13950, so summing the legs and reading Score give different times.
    row(entry, {n(1), W::null(), n(3), t("R"), n(14000), n(1), t("a"), W::null(), n(2)});
    row(entry, {n(2), n(2), n(5), t("E"), n(3300), n(1), t("A"), W::null(), n(3)});
    const int esplits = table("ESPLITS", {col("SplitID", W::Long), col("SplitIndex", W::Integer), col("Split", W::Long)});
    const std::int32_t legs[] = {3400, 3500, 3450, 3600};
    // The legs are stored last index first: 3400 is written with SplitIndex 4 and 3600 with
    // SplitIndex 1. Taking them in row order would reverse them.
    for (int i = 0; i < 4; ++i)
        row(esplits, {n(2), s(std::int16_t(4 - i)), n(legs[i])});
    const int preenter = table("PREENTER", {col("THEMEET", W::Long), col("THEATHLETE", W::Long),
                                            col("PREENTERED", W::Boolean), col("SESSION1", W::Text)});
    row(preenter, {n(2), n(3), W::boolean(true), t("1")});

    // The RESULT number in the first column is what SPLITS and RELAY refer to, so the rows below
    // cannot be renumbered alone.
    const int result = table("RESULT", {col("RESULT", W::Long), col("MEET", W::Long), col("ATHLETE", W::Long),
                                        col("MTEVENT", W::Long), col("SCORE", W::Long), col("NT", W::Integer),
                                        col("F_P", W::Text), col("TEAM", W::Long), col("I_R", W::Text),
                                        col("PLACE", W::Integer), col("POINTS", W::Integer)});
    row(result, {n(1), n(1), n(1), n(1), n(6512), s(0), t("F"), n(1), t("I"), s(1), s(60)});
    row(result, {n(2), n(1), n(2), n(2), n(15099), s(0), t("P"), n(1), t("I"), s(2), s(0)});
    row(result, {n(3), n(1), n(3), n(4), n(21050), s(0), t("F"), n(1), t("I"), s(1), s(50)});
    // The relay's result has no athlete; its swimmers are found through the RELAY row that carries
    // result 4.
    row(result, {n(4), n(1), W::null(), n(3), n(14010), s(0), t("F"), n(1), t("R"), s(1), s(80)});
    // The one result whose NT is not 0. It was swum in event 5, the one with event number 0, and
    // has neither place nor points.
    row(result, {n(5), n(2), n(4), n(5), n(3312), s(5), t("F"), n(1), t("I"), s(0), s(0)});
    // The only result of team 2, and the only one in the diving event of the second meet.
    row(result, {n(6), n(2), n(5), n(6), n(19800), s(0), t("F"), n(2), t("I"), s(1), s(0)});

    QList<W::Column> relayColumns{col("MEET", W::Long), col("MTEVENT", W::Long), col("TEAM", W::Long),
                                  col("LETTER", W::Text), col("F_P", W::Text), col("RESULT", W::Long)};
    // Appends the leg columns in pairs, giving ATH(1), REACTION1, ATH(2), REACTION2 and so on.
    // With the six columns before and LEGTYPE after, a row needs 6 + 8 + 1 = 15 cells in that
    // order.
    for (int leg = 1; leg <= 4; ++leg) {
        // The pointer from `constData()` is good only until the end of this statement, which is
        // enough because `col` makes a QString of it at once.
        relayColumns.append(col(QStringLiteral("ATH(%1)").arg(leg).toLatin1().constData(), W::Long));
        relayColumns.append(col(QStringLiteral("REACTION%1").arg(leg).toLatin1().constData(), W::Text));
    }
    relayColumns.append(col("LEGTYPE", W::Text));
    const int relay = table("RELAY", relayColumns);
    // Legs 1, 2 and 4 name athletes 1, 3 and 5, and the third names nobody. The second reaction
    // text begins with a space.
    row(relay, {n(1), n(3), n(1), t("A"), t("F"), n(4), n(1), t("0.65"), n(3), t(" 0.21"), W::null(), W::null(),
                n(5), t("0.30"), t("L")});
    // The B relay has no result. Its first leg holds athlete 0, a number that no ATHLETE row has,
    // while its last two legs are null, so both ways of naming nobody occur.
    row(relay, {n(1), n(3), n(1), t("B"), t("F"), W::null(), n(0), W::null(), n(2), W::null(), W::null(), W::null(),
                W::null(), W::null(), t("N")});

    // Cumulative splits keyed by the result number: every 25 of the relay,
    // both 50s of the 100 free (stored out of order) with stroke rates, and
    // the 200 IM at each 50.
    const int splits = table("SPLITS", {col("SplitID", W::Long), col("SplitIndex", W::Integer), col("Split", W::Long),
                                        col("StrokeRate", W::Double)});
    // The relay's splits run from 1750 to 1700 * 8 + 50 = 13650, so the last one stays short of
    // the 14010 in its result.
    for (int i = 1; i <= 8; ++i)
        row(splits, {n(4), s(std::int16_t(i)), n(1700 * i + 50), W::null()});
    // The split with index 2 equals the result's own score of 6512, and it is written before index
    // 1.
    row(splits, {n(1), s(2), n(6512), W::real(41.5)});
    row(splits, {n(1), s(1), n(3150), W::real(44.0)});
    // Gives 3850, 7450 and 11050, then 15099, the score of result 2, in place of the 14650 that
    // the formula would give.
    for (int i = 1; i <= 4; ++i)
        row(splits, {n(2), s(std::int16_t(i)), n(std::int32_t(i == 4 ? 15099 : 3600 * i + 250)), W::null()});

    // Two designators; the cut columns come in blocks of twelve per course
    // (long course, short course metres, yards), so F(0) and F(1) are the
    // long-course A and B cuts and F(24) and F(25) the yards ones.
    const int stdname = table("STDNAME", {col("StdFile", W::Text), col("Descript", W::Text), col("Year", W::Text),
                                          col("D1", W::Text), col("D1Des", W::Text), col("D2", W::Text),
                                          col("D2Des", W::Text)});
    // StdFile is in small letters while the table's name is in capitals, and the second designator
    // has spaces around it.
    row(stdname, {t("std_ag"), t("Age group A"), t("2024"), t("A"), t("A time"), t(" B "), t("B time")});
    // Names the same table as the row before, in other letter case, so the two are one set unless
    // case is told apart.
    row(stdname, {t("STD_AG"), t("Age group A (again)"), t("2024"), t("A"), t("A time"), W::null(), W::null()});
    // No table of this name is added, so following this row leads nowhere.
    row(stdname, {t("STD_MISSING"), t("Not in the file"), W::null(), W::null(), W::null(), W::null(), W::null()});
    // The upper age column is spelled "Hi_age" here and "Hi_Age" in RECORDS.
    const int standard = table(standardTable, {col("Lo_Age", W::Integer), col("Hi_age", W::Integer),
                                                col("Sex", W::Text), col("Distance", W::Integer),
                                                col("Stroke", W::Integer), col("I_R", W::Text), col("F(0)", W::Long),
                                                col("F(1)", W::Long), col("F(24)", W::Long), col("F(25)", W::Long),
                                                col("S(24)", W::Long)});
    for (int i = 0; i < standardEvents; ++i) {
        // For i = 0 this is 3000: F(24) is 3000, F(25) 3300, F(0) 3400, F(1) 3700 and S(24) 4500,
        // for 50 at ages 10 to 12. For i = 2 it is 9000, and that row is the relay over 150 with
        // no S(24).
        const std::int32_t yards = 3000 + 3000 * i;
        // The last row is a relay cut for any age (0 is no upper age).
        const bool relay = i == standardEvents - 1;
        row(standard, {s(relay ? 0 : 10), s(relay ? 0 : 12), t("F"), s(std::int16_t(50 * (i + 1))), s(1),
                       t(relay ? "R" : "I"), n(yards + 400), n(yards + 700), n(yards), n(yards + 300),
                       relay ? W::null() : n(yards + 1500)});
    }

    // RECORDS rows name their set by RECNAME's Record key.
    const int recname = table("RECNAME", {col("Record", W::Text), col("RecFile", W::Text), col("Course", W::Text)});
    row(recname, {t("TR"), t("Team Records"), t("Y")});
    const int records = table("RECORDS", {col("Record", W::Text), col("Lo_Age", W::Integer), col("Hi_Age", W::Integer),
                                          col("Distance", W::Integer), col("Stroke", W::Integer), col("Sex", W::Text),
                                          col("I_R", W::Text), col("RecTime", W::Long), col("RecText", W::Text),
                                          col("RecDate", W::DateTime)});
    row(records, {t("TR"), s(11), s(12), s(100), s(1), t("F"), t("I"), n(6012), t("Lia Ander"), day(2023, 7, 1)});
    // RECNAME has no "ZZ", so this record belongs to no set.
    row(records, {t("ZZ"), s(0), s(0), s(50), s(1), t("F"), t("I"), n(2500), t("Nobody"), day(2023, 7, 1)});

    const int journal = table("JOURNAL", {col("JDate", W::DateTime), col("Title", W::Text), col("Note", W::Memo)});
    // The long note goes through `memoChain`, while ATHINFO uses `memoInline` and FAVORITES
    // `memoSingle`, so three ways of storing a memo occur in one file.
    row(journal, {day(2024, 3, 1), t("Season start"), W::memoChain(QString(1200, QLatin1Char('j')), 700)});
    const int wkparam = table("WKPARAM", {col("Workout", W::Long), col("WDate", W::DateTime), col("Title", W::Text)});
    // Workout 1 is tied to its set in WORKOUT by this number.
    row(wkparam, {n(1), day(2024, 3, 2), t("Aerobic")});
    const int workout = table("WORKOUT", {col("Workout", W::Long), col("SetNo", W::Integer), col("SetText", W::Text)});
    row(workout, {n(1), s(1), t("10x100 free @1:30")});
    const int attendance = table("ATTENDANCE", {col("Athlete", W::Long), col("ADate", W::DateTime),
                                                col("Present", W::Boolean)});
    row(attendance, {n(1), day(2024, 3, 2), W::boolean(true)});
    const int custom = table("CUSTOMAGEGROUP", {col("Lo_Hi", W::Integer), col("Label", W::Text)});
    // The label shows how the number is put together: 15 * 100 + 17 = 1517.
    row(custom, {s(1517), t("15-17")});
    const int favorites = table("FAVORITES", {col("Name", W::Text), col("Filter", W::Memo)});
    row(favorites, {t("Seniors"), W::memoSingle(QStringLiteral("Group=A"))});
    const int options = table("OPTIONS", {col("Option", W::Text), col("Value", W::Text)});
    row(options, {t("Course"), t("Y")});
    return w;
}

} // namespace qvl::test
