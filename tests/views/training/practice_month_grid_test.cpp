// The month calendar's cells, header and marks, the day totals, and the
// choices of the shared practice pickers.

#include "views/training/practice/practice_month_grid.h"

#include "common/qstring_printer.h"
#include "model/dates.h"
#include "views/training/common/practice_picker_rows.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

namespace qvl {
namespace practice_month_grid_test {
namespace {

// These tests check the pure data behind the month calendar and the practice pickers, with no
// widget on screen. A month and a first weekday become a flat row of optional days, and practice
// entries are summed into totals by date. Both then go into the finished cells with their counts,
// yards and marks. Dates are built as local times, so the default locale and the process time zone
// are shared state that a test sets and puts back. The last tests compare picker rows by text,
// order and tag.
QDateTime local(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

// Switches the process time zone for one scope. The old value is read in the initialiser list,
// before the body overwrites it. Create the object before any local time the test depends on,
// since the same date and hour mean another instant in another zone.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library reads TZ again here, so local times built from now on follow the new zone.
        tzset();
    }
    ~ScopedTimeZone()
    {
        qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

// Weekday names are compared as English literals, so US English is set for each test. TearDown
// goes back to the C locale, which also undoes the switch to German that one test makes in its
// body.
class PracticeMonthGridTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(PracticeMonthGridTest, LeadingAndTrailingBlanks)
{
    struct Case {
        QDateTime month;
        Qt::DayOfWeek first;
        int lead;
        int trail;
    };
    // A grid is lead + days + trail cells in whole weeks. 1 August 2026 is a Saturday, so with
    // Sunday first it has 6 blanks, 31 days and 5 blanks: 42 cells, six rows. February 2026 starts
    // on a Sunday, which is the last column when Monday comes first: 6 + 28 + 1 = 35.
    const Case cases[] = {
        {local(2026, 2, 1), Qt::Sunday, 0, 0},  // exactly four rows
        {local(2026, 2, 1), Qt::Monday, 6, 1},
        {local(2026, 8, 1), Qt::Sunday, 6, 5},
        {local(2028, 2, 1), Qt::Sunday, 2, 4}, // 29 days
    };
    for (const Case& c : cases) {
        const auto cells = PracticeMonthGrid::days(c.month, c.first);
        const QDate first = c.month.date();
        SCOPED_TRACE(first.toString(Qt::ISODate).toStdString());
        ASSERT_EQ(cells.size() % 7, 0);
        // This has to stop the test on failure, because the loop below works out each expected day
        // from the position in the list.
        ASSERT_EQ(cells.size(), c.lead + first.daysInMonth() + c.trail);
        for (int i = 0; i < cells.size(); ++i) {
            // Turns a cell index into a day number. With 6 leading blanks, index 0 gives -5 and
            // must be blank, index 6 gives the 1st and index 36 the 31st.
            const int day = i - c.lead + 1;
            if (day < 1 || day > first.daysInMonth()) {
                EXPECT_FALSE(cells[i].has_value()) << i;
            } else {
                // The next check reads through the optional, so an empty cell must end the test
                // first.
                ASSERT_TRUE(cells[i].has_value()) << i;
                EXPECT_EQ(*cells[i], local(first.year(), first.month(), day));
            }
        }
    }
}

TEST_F(PracticeMonthGridTest, WeekdayHeaderFollowsTheFirstDay)
{
    EXPECT_EQ(PracticeMonthGrid::weekdaySymbols(Qt::Sunday),
              (QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    EXPECT_EQ(PracticeMonthGrid::weekdaySymbols(Qt::Monday),
              (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    // The locale decides when no day is given.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Qt numbers weekdays from Monday as 1, so this expects the German name for Monday in the
    // first column.
    EXPECT_EQ(PracticeMonthGrid::weekdaySymbols().first(), QLocale().dayName(1, QLocale::ShortFormat));
    EXPECT_FALSE(PracticeMonthGrid::days(local(2026, 2, 1)).first().has_value()); // Monday first: 1 Feb is a Sunday
}

TEST_F(PracticeMonthGridTest, DayTotalsBadgesAndMarks)
{
    PracticeCalendarEntry byText;
    byText.date = local(2026, 2, 10);
    // This entry has no structured practice, so its yards are read from the text: 10 x 300 = 3000.
    byText.body = QStringLiteral("10x300");
    PracticeCalendarEntry byStructure;
    // Four in the afternoon, while the other practice is at midnight. Both must land on the same
    // date, so totals are grouped by day and not by exact time.
    byStructure.date = local(2026, 2, 10, 16);
    Practice practice;
    practice.totalYards = 4500;
    byStructure.structuredPractice = practice;
    PracticeCalendarEntry noSets;
    noSets.date = local(2026, 2, 11);
    // Text without a set still counts as one practice but adds no yards.
    noSets.body = QStringLiteral("easy swim");
    PracticeCalendarEntry elsewhere;
    elsewhere.date = local(2026, 3, 10);
    elsewhere.body = QStringLiteral("1x100");

    const PracticeDayStats stats = practiceDayStats({byText, byStructure, noSets, elsewhere});
    // Two practices: 3000 yards from the text plus 4500 from the structured one.
    EXPECT_EQ(stats.at(QDate(2026, 2, 10)), (PracticeDayStat{2, 7500}));
    EXPECT_EQ(stats.at(QDate(2026, 2, 11)), (PracticeDayStat{1, 0}));
    EXPECT_EQ(stats.at(QDate(2026, 3, 10)), (PracticeDayStat{1, 100})); // outside the month, still counted
    // The month's cards read the same totals from a span of days.
    const PracticeDayStats february = practiceDayStats({byText, byStructure, noSets, elsewhere}, QDate(2026, 2, 1),
                                                       QDate(2026, 2, 28));
    EXPECT_EQ(february.size(), 2u);
    EXPECT_EQ(february.at(QDate(2026, 2, 10)), stats.at(QDate(2026, 2, 10)));

    // The current time is passed as nine in the morning, yet the card for the 11th must be marked
    // as today, so the hour must not matter.
    const auto cells = PracticeMonthGrid::cells(local(2026, 2, 1), local(2026, 2, 10), stats, local(2026, 2, 11, 9),
                                                Qt::Sunday);
    auto cell = [&](int day) { return cells.at(day - 1); }; // no leading blanks
    EXPECT_EQ(cell(10).countText, QStringLiteral("2"));
    EXPECT_EQ(cell(10).yardsText, QStringLiteral("7500 yd"));
    EXPECT_TRUE(cell(10).isSelected);
    EXPECT_FALSE(cell(10).isToday);
    EXPECT_EQ(cell(11).countText, QStringLiteral("1"));
    // Zero yards leave the text empty and do not show "0 yd".
    EXPECT_TRUE(cell(11).yardsText.isEmpty());
    EXPECT_TRUE(cell(11).isToday);
    EXPECT_TRUE(cell(12).countText.isEmpty());
    EXPECT_EQ(cell(12).dayNumber, 12);

    // A selected day of another month marks no card.
    const auto other = PracticeMonthGrid::cells(local(2026, 2, 1), local(2026, 3, 10), stats, local(2026, 2, 11),
                                                Qt::Sunday);
    // 10 March has the same day number as a card in the February grid, so comparing day numbers
    // alone would mark the wrong card.
    EXPECT_TRUE(std::none_of(other.begin(), other.end(), [](const PracticeMonthCell& c) { return c.isSelected; }));

    // Yards from files stop at the end of the range.
    PracticeCalendarEntry huge;
    huge.date = local(2026, 2, 10);
    huge.body = QStringLiteral("9999999999x9999999999");
    // The product is close to 10^20, above the qint64 maximum of about 9.2 x 10^18. A second huge
    // entry and a normal one follow, so the sum must stay at the limit too and not wrap round.
    const PracticeDayStats saturated = practiceDayStats({huge, huge, byText});
    EXPECT_EQ(saturated.at(QDate(2026, 2, 10)).yards, std::numeric_limits<qint64>::max());
}

TEST_F(PracticeMonthGridTest, DaysAcrossAClockChangeAtMidnight)
{
    // Chile's clocks skip from midnight to one on 11 September 2022.
    const ScopedTimeZone zone("America/Santiago");
    // Built after the zone is set, so the month start belongs to Santiago time.
    const QDateTime month = practiceMonthStart(QDateTime(QDate(2022, 9, 20), QTime(12, 0), Qt::LocalTime));
    const auto cells = PracticeMonthGrid::days(month, Qt::Sunday);
    const int lead = 4; // 1 September 2022 was a Thursday
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    for (int day = 10; day <= 12; ++day) {
        ASSERT_TRUE(cells.at(lead + day - 1).has_value());
        // Compared by calendar day, because the 11th has no midnight and its first moment is one
        // o'clock.
        EXPECT_EQ(calendar.day(*cells.at(lead + day - 1)), QDate(2022, 9, day));
    }
    PracticeCalendarEntry e;
    // The day start is derived from noon, a time that does exist on the 11th.
    e.date = calendar.startOfDay(QDateTime(QDate(2022, 9, 11), QTime(12, 0), Qt::LocalTime));
    const PracticeDayStats stats = practiceDayStats({e});
    const auto marked = PracticeMonthGrid::cells(month, e.date, stats, e.date, Qt::Sunday);
    // Index 4 + 10 = 14 is the 11th. The cell before it is checked below, since an hour's error
    // around midnight would move the mark to the 10th.
    EXPECT_EQ(marked.at(lead + 10).dayNumber, 11);
    EXPECT_EQ(marked.at(lead + 10).countText, QStringLiteral("1"));
    EXPECT_TRUE(marked.at(lead + 10).isSelected);
    EXPECT_FALSE(marked.at(lead + 9).isSelected);
}

// ----- shared pickers -----

std::vector<QString> texts(const auto& rows)
{
    // Keeps the labels in row order and drops the tags, so one comparison covers both wording and
    // order.
    std::vector<QString> out;
    for (const auto& row : rows)
        out.push_back(row.text);
    return out;
}

TEST(PracticePickerRowsTest, TeamsByCodeUnderTheNoneLabel)
{
    TeamDatabase db;
    EXPECT_EQ(texts(practiceTeamPickerRows(db, QStringLiteral("No team"))), std::vector<QString>{"No team"});

    Team b1;
    b1.code = QStringLiteral("B");
    b1.name = QStringLiteral("Bears");
    Team a;
    a.code = QStringLiteral("A");
    a.name = QStringLiteral("Alpha");
    Team b2;
    b2.code = QStringLiteral("B");
    b2.name = QStringLiteral("Bulls & Co");
    // A team without a code is labelled by its name alone, with no dash, and sorts ahead of the
    // teams with codes.
    Team nameOnly;
    nameOnly.name = QStringLiteral("Nameonly");
    db.teams = {b1, a, b2, nameOnly};
    const auto rows = practiceTeamPickerRows(db, QStringLiteral("None"));
    EXPECT_EQ(texts(rows), (std::vector<QString>{"None", "Nameonly", "A — Alpha", "B — Bears", "B — Bulls & Co"}));
    // The none row carries an empty tag, which is how choosing it clears the team.
    EXPECT_EQ(rows[0].tag, std::nullopt);
    EXPECT_EQ(rows[3].tag, b1.id); // equal codes keep their database order
    EXPECT_EQ(rows[4].tag, b2.id);
}

TEST(PracticePickerRowsTest, GroupFilter)
{
    const QUuid t1 = QUuid::createUuid();
    const QUuid t2 = QUuid::createUuid();
    PracticeGroup ofT1;
    ofT1.name = QStringLiteral("T1 sprint");
    ofT1.teamID = t1;
    PracticeGroup anyTeam;
    anyTeam.name = QStringLiteral("Everyone");
    PracticeGroup ofT2;
    ofT2.name = QStringLiteral("T2 distance");
    ofT2.teamID = t2;
    TeamDatabase db;
    db.practiceGroups = {ofT1, anyTeam, ofT2};
    struct Case {
        std::optional<QUuid> team;
        std::vector<QString> rows;
    };
    // No team lists all groups. A given team lists its own groups and those tied to no team, in
    // database order, and an unknown team gets just the latter. "Whole team" comes first in each
    // case.
    const Case cases[] = {
        {std::nullopt, {"Whole team", "T1 sprint", "Everyone", "T2 distance"}},
        {t1, {"Whole team", "T1 sprint", "Everyone"}},
        {t2, {"Whole team", "Everyone", "T2 distance"}},
        {QUuid::createUuid(), {"Whole team", "Everyone"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(practiceGroupPickerRows(db, c.team)), c.rows);
}

TEST(PracticePickerRowsTest, SessionsEquipmentAndWeekdays)
{
    EXPECT_EQ(texts(practiceSessionPickerRows()), (std::vector<QString>{"Single session", "AM", "PM"}));
    EXPECT_EQ(practiceSessionPickerTitle(), QStringLiteral("Session"));

    const auto equipment = practiceEquipmentRows();
    ASSERT_EQ(equipment.size(), 13u);
    EXPECT_EQ(equipment.front().text, QStringLiteral("Fins"));
    EXPECT_EQ(equipment[8].text, QStringLiteral("Towers / Power Tower"));
    EXPECT_EQ(equipment.back().text, QStringLiteral("Sticks"));

    const auto days = practiceWeekdayRows();
    EXPECT_EQ(texts(days), (std::vector<QString>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    // Sunday is the last row but has raw value 1, so the display order must not be used as the
    // stored number.
    const std::set<DayOfWeek> withSunday = toggledMember(std::set<DayOfWeek>{}, days.back().tag, true);
    ASSERT_EQ(withSunday.size(), 1u);
    EXPECT_EQ(dayOfWeekRawValue(*withSunday.begin()), 1);
    EXPECT_TRUE(toggledMember(withSunday, DayOfWeek::sunday, false).empty());

    EXPECT_EQ(stringPickerRow(QStringLiteral("x")), (PickerRow<QString>{"x", "x"}));
    const auto levels = trainingLevelPickerRows();
    ASSERT_EQ(levels.size(), 6u);
    EXPECT_EQ(levels[4].text, QStringLiteral("College"));
    EXPECT_EQ(levels[4].tag, TrainingLevel::college);
}

} // namespace
} // namespace practice_month_grid_test
} // namespace qvl
