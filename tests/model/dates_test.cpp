#include "model/dates.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdlib>
#include <ctime>

namespace qvl {
namespace {

// Switches the process's time zone for one scope and restores it after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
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

QDateTime noon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime);
}

struct DateCase {
    const char* text;
    int year = 0; // 0: unreadable
    int month = 0;
    int day = 0;
};

const DateCase kDateCases[] = {
    {"2024-01-15", 2024, 1, 15},
    {"  2024-1-5\n", 2024, 1, 5},
    {"24-1-5"},
    {"1-2-24"},
    {"2024-13-40", 2025, 2, 9},
    {"2024-02-30", 2024, 3, 1},
    {"0999-01-01"},
    {"2024-01-15T10:30:00"},
    {"1/15/24", 2024, 1, 15},
    {"15/1/2024", 2024, 1, 15},
    {"2024/1/15", 2024, 1, 15},
    {"2024/15/1", 2024, 1, 15},
    {"13/13/2024"},
    {"1/15/30", 1930, 1, 15},
    {"1/15/29", 2029, 1, 15},
    {"1/32/2024"},
    {"0/5/2024"},
    {"1/15"},
    {"1/15/2024 10:00"},
    // Empty pieces between separators are left out; a fourth piece is one
    // too many (then the digits alone decide).
    {"2024--1--5", 2024, 1, 5},
    {"//1//15//2024", 2024, 1, 15},
    {"1/15/2024/3"},
    {"2024-1-5-7"},
    {"01152024", 2024, 1, 15},
    {"20240115"},
    {"011524", 2024, 1, 15},
    {"011599", 1999, 1, 15},
    {"01.15.2024", 2024, 1, 15},
    // Six digits 15 20 24: month 15 carries into the next year.
    {"Jan 15, 2024", 2025, 3, 20},
    {""},
    {"   \t\n"},
    {"abc"},
    // Far beyond the years a stored date can hold.
    {"9999-12-32"},
    {"2024-99999999999-1"},
    {"2024-1-99999999999999999999"},
    {"1/15/123456"},
};

void expectDateCases()
{
    for (const DateCase& c : kDateCases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseLenientDate(QString::fromUtf8(c.text));
        // A view into a longer text reads the same as the text alone.
        const QString within = QStringLiteral("<") + QString::fromUtf8(c.text) + QStringLiteral(">");
        EXPECT_EQ(parseLenientDate(QStringView(within).mid(1, within.size() - 2)), parsed);
        if (c.year == 0) {
            EXPECT_FALSE(parsed.has_value()) << parsed->toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, noon(c.year, c.month, c.day));
        EXPECT_EQ(parsed->toLocalTime().time(), QTime(12, 0));
    }
}

TEST(Dates, LenientDatesAreNoonOfTheirDayInEitherTimeZone)
{
    {
        ScopedTimeZone zone("America/New_York");
        expectDateCases();
        EXPECT_EQ(parseLenientDate(QStringLiteral("2024-01-15"))->toUTC(),
                  QDateTime(QDate(2024, 1, 15), QTime(17, 0), Qt::UTC));
        EXPECT_EQ(isoDayString(parseLenientDate(QStringLiteral("1/15/24"))), QStringLiteral("2024-01-15"));
    }
    {
        ScopedTimeZone zone("Asia/Tokyo");
        expectDateCases();
        EXPECT_EQ(parseLenientDate(QStringLiteral("2024-01-15"))->toUTC(),
                  QDateTime(QDate(2024, 1, 15), QTime(3, 0), Qt::UTC));
        EXPECT_EQ(isoDayString(parseLenientDate(QStringLiteral("1/15/24"))), QStringLiteral("2024-01-15"));
    }
}

// Days around daylight saving changes, at hours that are skipped (spring)
// or come twice (autumn), and the noon a date text is read as.
struct LocalMomentCase {
    int year;
    int month;
    int day;
    int hour;
};

const LocalMomentCase kLocalMomentCases[] = {
    // New York: 2:00 skipped on 10 March 2024, 1:00 twice on 3 November.
    {2024, 3, 9, 12}, {2024, 3, 10, 1}, {2024, 3, 10, 2}, {2024, 3, 10, 3}, {2024, 3, 10, 12},
    {2024, 11, 3, 0}, {2024, 11, 3, 1}, {2024, 11, 3, 2}, {2024, 11, 3, 12}, {2024, 11, 4, 12},
    // Berlin: 2:00 skipped on 31 March 2024, 2:00 twice on 27 October.
    {2024, 3, 31, 2}, {2024, 3, 31, 12}, {2024, 10, 27, 2}, {2024, 10, 27, 12},
    // Sydney: 2:00 twice on 7 April 2024, 2:00 skipped on 6 October.
    {2024, 4, 7, 2}, {2024, 4, 7, 12}, {2024, 10, 6, 2}, {2024, 10, 6, 12},
    // Before the zones kept daylight saving, and a leap day.
    {1901, 6, 1, 12}, {2000, 2, 29, 12},
};

void expectSameLocalMoment(const QDateTime& made, const QDateTime& direct)
{
    EXPECT_EQ(made, direct);
    EXPECT_EQ(made.isValid(), direct.isValid());
    EXPECT_EQ(made.timeSpec(), direct.timeSpec());
    EXPECT_EQ(made.toMSecsSinceEpoch(), direct.toMSecsSinceEpoch());
    EXPECT_EQ(made.offsetFromUtc(), direct.offsetFromUtc());
    EXPECT_EQ(made.isDaylightTime(), direct.isDaylightTime());
    EXPECT_EQ(made.toString(Qt::ISODateWithMs), direct.toString(Qt::ISODateWithMs));
}

TEST(Dates, LocalMomentsAreTheConstructorsAcrossDaylightSavingAndZoneChanges)
{
    // Every zone sees every day, asked twice, so a moment remembered under
    // one zone would show up wrong under the next; New York comes back last.
    for (const char* zoneName : {"America/New_York", "Europe/Berlin", "Australia/Sydney", "UTC", "America/New_York"}) {
        ScopedTimeZone zone(zoneName);
        for (const LocalMomentCase& c : kLocalMomentCases) {
            SCOPED_TRACE(testing::Message() << zoneName << " " << c.year << "-" << c.month << "-" << c.day << " "
                                            << c.hour << ":00");
            const QDateTime direct(QDate(c.year, c.month, c.day), QTime(c.hour, 0), Qt::LocalTime);
            for (int ask = 0; ask < 2; ++ask) {
                const auto made = sharedGregorianCalendar().date(c.year, c.month, c.day, c.hour);
                ASSERT_TRUE(made.has_value());
                expectSameLocalMoment(*made, direct);
            }
            if (c.hour == 12) {
                const auto read = parseLenientDate(QStringLiteral("%1/%2/%3").arg(c.month).arg(c.day).arg(c.year));
                ASSERT_TRUE(read.has_value());
                expectSameLocalMoment(*read, direct);
            }
        }
    }
}

TEST(Dates, DayTextsFollowTheLocalCalendarDay)
{
    // 03:30 UTC on 5 February is still 4 February in New York.
    const QDateTime early(QDate(2024, 2, 5), QTime(3, 30), Qt::UTC);
    {
        ScopedTimeZone zone("America/New_York");
        EXPECT_EQ(isoDayString(early), QStringLiteral("2024-02-04"));
        EXPECT_EQ(dateMMDDYY(early), QStringLiteral("020424"));
    }
    {
        ScopedTimeZone zone("Asia/Tokyo");
        EXPECT_EQ(isoDayString(early), QStringLiteral("2024-02-05"));
        EXPECT_EQ(dateMMDDYY(early), QStringLiteral("020524"));
    }
    // Days already worked out for one zone are not reused in another.
    {
        ScopedTimeZone zone("America/New_York");
        EXPECT_EQ(sharedGregorianCalendar().day(early), QDate(2024, 2, 4));
    }
}

TEST(Dates, FixedDateTexts)
{
    const QDateTime d = noon(2024, 2, 5);
    EXPECT_EQ(isoDayString(d), QStringLiteral("2024-02-05"));
    EXPECT_EQ(dateSlashMMDDYYYY(d), QStringLiteral("02/05/2024"));
    EXPECT_EQ(dateMMDDYYYY(d), QStringLiteral("02052024"));
    EXPECT_EQ(dateMMDDYY(d), QStringLiteral("020524"));
    EXPECT_EQ(dateMMDDYY(noon(2009, 11, 30)), QStringLiteral("113009"));
    EXPECT_EQ(monthDayYearText(d, "%d.%d.%d"), QStringLiteral("2.5.2024"));
    EXPECT_EQ(sharedSlashDateFormatter().string(noon(987, 3, 4)), QStringLiteral("3/4/0987"));

    for (const std::optional<QDateTime>& none : {std::optional<QDateTime>(), std::optional<QDateTime>(QDateTime())}) {
        EXPECT_EQ(isoDayString(none), QString());
        EXPECT_EQ(dateSlashMMDDYYYY(none), QString());
        EXPECT_EQ(dateMMDDYYYY(none), QString());
        EXPECT_EQ(dateMMDDYY(none), QString());
    }
}

TEST(Dates, RangeTextJoinsTwoDaysOnly)
{
    EXPECT_EQ(dateRangeText(QDateTime(QDate(2025, 6, 1), QTime(0, 5)), QDateTime(QDate(2025, 6, 1), QTime(23, 55))),
              QStringLiteral("6/1/2025"));
    EXPECT_EQ(dateRangeText(noon(2024, 12, 31), noon(2025, 1, 1)), QStringLiteral("12/31/2024 \u2013 1/1/2025"));
    EXPECT_EQ(dateRangeText(noon(2025, 6, 1), noon(2025, 6, 3)), QStringLiteral("6/1/2025 \u2013 6/3/2025"));
}

TEST(Dates, WholeYearsCountFromTheBirthdayOn)
{
    const QDateTime born(QDate(2010, 3, 10), QTime(23, 59), Qt::LocalTime);
    EXPECT_EQ(wholeYears(born, QDateTime(QDate(2020, 3, 9), QTime(23, 59), Qt::LocalTime)), 9);
    EXPECT_EQ(wholeYears(born, QDateTime(QDate(2020, 3, 10), QTime(0, 0), Qt::LocalTime)), 10);
    EXPECT_EQ(wholeYears(born, born), 0);
    EXPECT_EQ(wholeYears(noon(2020, 3, 10), born), 0);
    EXPECT_EQ(wholeYears(noon(2008, 2, 29), noon(2009, 2, 28)), 0);
    EXPECT_EQ(wholeYears(noon(2008, 2, 29), noon(2009, 3, 1)), 1);
    EXPECT_EQ(wholeYears(QDateTime(), noon(2009, 3, 1)), 0);

    // The day counts in the local calendar, not in UTC: 03:00 UTC on
    // 10 March is still 9 March in New York.
    ScopedTimeZone zone("America/New_York");
    EXPECT_EQ(wholeYears(noon(2010, 3, 10), QDateTime(QDate(2020, 3, 10), QTime(3, 0), Qt::UTC)), 9);
}

TEST(Dates, AgeRangeLabels)
{
    const struct {
        qint64 low;
        qint64 high;
        const char* label;
    } cases[] = {
        {0, 109, "Open"}, {0, 99, "Open"},       {0, 8, "8 & Under"},  {-1, 98, "98 & Under"}, {15, 99, "15 & Over"},
        {1, 120, "1 & Over"}, {10, 10, "10"}, {9, 10, "9-10"},   {12, 9, "12-9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ageRangeLabel(c.low, c.high), QString::fromUtf8(c.label)) << c.low << " " << c.high;
}

// Month and week starts are local midnights of the moment's local day;
// weeks begin on Sunday unless another first weekday is asked for.
TEST(Dates, MonthAndWeekStarts)
{
    ScopedTimeZone zone("America/New_York");
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // 02:00 UTC on 1 March is still 28 February in New York.
    const QDateTime lateFebruary(QDate(2026, 3, 1), QTime(2, 0), Qt::UTC);
    EXPECT_EQ(calendar.startOfMonth(lateFebruary), QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(calendar.startOfWeek(lateFebruary), QDateTime(QDate(2026, 2, 22), QTime(0, 0), Qt::LocalTime));
    const QDateTime wednesday(QDate(2026, 3, 4), QTime(23, 0), Qt::LocalTime);
    EXPECT_EQ(calendar.startOfWeek(wednesday), QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(calendar.startOfWeek(wednesday, Qt::Monday), QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(calendar.startOfWeek(wednesday, Qt::Thursday), QDateTime(QDate(2026, 2, 26), QTime(0, 0), Qt::LocalTime));
    // The clocks go forward on 8 March 2026: that week still starts at a
    // midnight.
    EXPECT_EQ(calendar.startOfWeek(QDateTime(QDate(2026, 3, 9), QTime(12, 0), Qt::LocalTime)),
              QDateTime(QDate(2026, 3, 8), QTime(0, 0), Qt::LocalTime));
    EXPECT_FALSE(calendar.startOfMonth(QDateTime()).isValid());
    EXPECT_FALSE(calendar.startOfWeek(QDateTime()).isValid());
}

TEST(Dates, MonthTitles)
{
    const QDateTime march(QDate(2026, 3, 4), QTime(12, 0), Qt::LocalTime);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(monthTitleText(march), QStringLiteral("March 2026"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(monthTitleText(march), QStringLiteral("M\u00E4rz 2026"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(monthTitleText(march), QStringLiteral("March 2026"));
    EXPECT_EQ(monthTitleText(QDateTime()), QString());
}

// One date style for every screen, from the locale: its short date with the
// year written whole. The list texts, ranges and date fields all follow it,
// and it follows the locale when that changes; reports and files keep their
// one fixed form.
TEST(Dates, ScreenDatesFollowTheLocaleWithWholeYears)
{
    struct Case {
        QLocale locale;
        const char* format;
        const char* day; // 1 June 2025
    };
    const QDateTime june = noon(2025, 6, 1);
    for (const Case& c : {Case{QLocale::c(), "M/d/yyyy", "6/1/2025"},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy", "6/1/2025"},
                          Case{QLocale(QLocale::German, QLocale::Germany), "dd.MM.yyyy", "01.06.2025"},
                          Case{QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy", "01/06/2025"},
                          Case{QLocale(QLocale::Japanese, QLocale::Japan), "yyyy/MM/dd", "2025/06/01"},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy", "6/1/2025"}}) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(screenDateFormat(), QString::fromLatin1(c.format));
        EXPECT_EQ(screenDateText(june), QString::fromLatin1(c.day));
        EXPECT_EQ(screenDateRangeText(june, noon(2025, 6, 3)),
                  QString::fromLatin1(c.day) + QStringLiteral(" \u2013 ") + QLocale().toString(QDate(2025, 6, 3), screenDateFormat()));
        EXPECT_EQ(screenDateRangeText(june, june), QString::fromLatin1(c.day));
        EXPECT_EQ(screenDateText(QDateTime()), QString());
        // What reports print and files carry reads the same on every
        // computer, whatever its locale.
        EXPECT_EQ(sharedSlashDateFormatter().string(june), QStringLiteral("6/1/2025"));
        EXPECT_EQ(dateRangeText(june, noon(2025, 6, 3)), QStringLiteral("6/1/2025 \u2013 6/3/2025"));
    }
    // A locale with its own digits is written with them, not by the ASCII
    // shortcut.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(screenDateText(june), QLocale().toString(QDate(2025, 6, 1), screenDateFormat()));
    EXPECT_FALSE(screenDateText(june).contains(u'6'));
    EXPECT_TRUE(screenDateFormat().contains(QStringLiteral("yyyy")));
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace qvl
