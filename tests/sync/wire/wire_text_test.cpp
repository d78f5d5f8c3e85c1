/*
 * These tests pin down how text arriving from sync becomes days, instants and genders, how times
 * are written out, and which fixed values the sync constants hold. Most are tables of input and
 * expected result, with the input streamed into the failure message. The day test depends on the
 * process's time zone, so it sets one before building its table. The date test compares instants
 * built in UTC and so does not depend on the machine's zone.
 */
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_text.h"

#include "model/scoring_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace qvl::wire_text_test {

// Switches the process's time zone for one scope and restores it after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_saved(qgetenv("TZ"))
    {
        // Changing the variable is not enough: the C library keeps its own copy of the zone rules
        // until tzset() runs, here and again in the destructor.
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

// Noon in whatever zone is in force at the call, so a ScopedTimeZone has to be alive first.
QDateTime noonLocal(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime);
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

} // namespace qvl::wire_text_test

namespace qvl {

using namespace wire_text_test;

TEST(ParseWireDay, DayFirstTextsAndTheLenientReader)
{
    // Declared before the table, because the noonLocal() calls in it already read the zone.
    const ScopedTimeZone chicago("America/Chicago");
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    // Two-digit years split at 30: 23 becomes 2023, while 30 becomes 1930 and 99 becomes 1999.
    // That is why -5 gives 1995, and 100 is left as it stands. For 31/02/2024, February has 29
    // days that year, so two days are left over and the result is 2 March.
    const Case cases[] = {
        {"25/12/23", noonLocal(2023, 12, 25)},
        {"25/12/99", noonLocal(1999, 12, 25)},
        {"25/12/2023", noonLocal(2023, 12, 25)},
        {"  25/12/2023\n", noonLocal(2023, 12, 25)},
        {"25//12/2023", noonLocal(2023, 12, 25)}, // empty pieces dropped
        {"31/02/2024", noonLocal(2024, 3, 2)},    // rolls over into March
        {"13/1/-5", noonLocal(1995, 1, 13)},      // negative years count as below 30
        {"13/1/30", noonLocal(1930, 1, 13)},
        {"13/1/100", noonLocal(100, 1, 13)},
        {"+25/12/2023", noonLocal(2023, 12, 25)},
        // First number 1-12, or another layout: the general lenient reader.
        {"05/12/2023", noonLocal(2023, 5, 12)},
        {"2023-12-25", noonLocal(2023, 12, 25)},
        {"25/13/2023", std::nullopt}, // month out of range goes to the lenient reader, which refuses it
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"25/12/99999", std::nullopt}, // beyond the years a database can store
        {"13/1/99999999999999999999", std::nullopt},
        {"13/+-1/2020", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto day = parseWireDay(QString::fromUtf8(c.text));
        EXPECT_EQ(day, c.expected) << c.text;
        // The guard keeps a mismatch from dereferencing an empty optional; the line above has
        // already reported it.
        if (day && c.expected) {
            // QDateTime equality compares instants only, so the wall-clock reading is checked
            // separately.
            EXPECT_EQ(day->time(), QTime(12, 0)) << c.text;
        }
    }
    // No text at all, as opposed to the empty text in the table.
    EXPECT_EQ(parseWireDay(std::nullopt), std::nullopt);
    // 12:00 in Chicago's own zone, not New York's.
    EXPECT_EQ(parseWireDay(QStringLiteral("25/12/23"))->toUTC(), utc(2023, 12, 25, 18, 0, 0));
}

TEST(ParseWireDate, InternetDateTimesOnly)
{
    struct Case {
        const char16_t* text;
        std::optional<QDateTime> expected;
    };
    // Offsets are subtracted to reach UTC: 17:30 at +01:00 is 16:30, and 17:30:00.5 at -05:30 is
    // 23:00:00.500. The year limit applies after that step, so 0001-01-01T00:30 at +01:00 falls
    // back into year 0 and 9999-12-31T23:00 at -05:00 runs into year 10000; both are refused
    // although their written years are in range.
    const Case cases[] = {
        {u"2024-03-05T17:30:00Z", utc(2024, 3, 5, 17, 30, 0)},
        {u"2024-03-05T17:30:00.250Z", utc(2024, 3, 5, 17, 30, 0, 250)},
        {u"2024-03-05T17:30:00+01:00", utc(2024, 3, 5, 16, 30, 0)},
        {u"2024-03-05T17:30:00.5-05:30", utc(2024, 3, 5, 23, 0, 0, 500)},
        {u"2024-03-05T17:30:00", std::nullopt}, // no zone
        {u"2024-03-05 17:30:00Z", std::nullopt},
        {u"2024-03-05T17:30Z", std::nullopt},
        {u"2024-03-05T17:30:00+0100", std::nullopt},
        {u"2024-03-05T17:30:00Z\n", std::nullopt},
        {u"2024-02-30T00:00:00Z", std::nullopt},
        {u"2024-03-05T24:00:00Z", std::nullopt},
        {u"2024-03-05", std::nullopt},
        {u"", std::nullopt},
        // Outside the years 1 to 9999 once in UTC.
        {u"0000-06-01T00:00:00Z", std::nullopt},
        {u"0001-01-01T00:30:00+01:00", std::nullopt},
        {u"9999-12-31T23:00:00-05:00", std::nullopt},
        {u"9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWireDate(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

TEST(ParseWireGender, Words)
{
    struct Case {
        const char16_t* text;
        Gender expected;
    };
    // Case and surrounding white space do not matter, but the whole word must match: "men's" and
    // "mixed gender" get the fallback, not the gender they begin with.
    const Case cases[] = {
        {u" Boys ", Gender::male},    {u"M", Gender::male},        {u"men", Gender::male},
        {u"boy", Gender::male},       {u"W", Gender::female},      {u"Girls", Gender::female},
        {u"FEMALE", Gender::female},  {u"girl", Gender::female},   {u"Co-Ed", Gender::mixed},
        {u"coed", Gender::mixed},     {u"X", Gender::mixed},       {u"Mixed\n", Gender::mixed},
        {u"men's", Gender::female},   {u"", Gender::female},       {u"women s", Gender::female},
        {u"mixed gender", Gender::female},
    };
    // The default is female here, so a word read as female by mistake would
    // not show; the default cases are checked again with male below.
    for (const Case& c : cases)
        EXPECT_EQ(parseWireGender(QString::fromUtf16(c.text), Gender::female), c.expected)
            << QString::fromUtf16(c.text).toStdString();
    // The fallback is mixed because a fallback of male would hide "men's" being read as male.
    EXPECT_EQ(parseWireGender(QStringLiteral("men's"), Gender::mixed), Gender::mixed);
    EXPECT_EQ(parseWireGender(QStringLiteral("mixed gender"), Gender::male), Gender::male);
    EXPECT_EQ(parseWireGender(std::nullopt, Gender::mixed), Gender::mixed);
    // With male as the fallback, female can only come from the word itself.
    EXPECT_EQ(parseWireGender(QStringLiteral("w"), Gender::male), Gender::female);
}

TEST(WireGenderWord, EachGenderHasItsWordAndReadsBack)
{
    const struct {
        Gender gender;
        const char* word;
    } cases[] = {{Gender::male, "male"}, {Gender::female, "female"}, {Gender::mixed, "mixed"}};
    for (const auto& c : cases) {
        EXPECT_EQ(wireGenderWord(c.gender), QString::fromLatin1(c.word));
        // A fallback other than the gender itself, so a word not read back shows.
        const Gender other = c.gender == Gender::male ? Gender::female : Gender::male;
        EXPECT_EQ(parseWireGender(wireGenderWord(c.gender), other), c.gender) << c.word;
    }
}

TEST(WireTimeText, SecondsAndSwimTimes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        bool asSeconds;
        const char* expected;
    };
    // Zero, negative, NaN and infinite times all give empty text. Rounding to hundredths comes
    // before the split into minutes, so 59.999 becomes 1:00.00 and not 0:60.00. Minutes and hours
    // appear only in the swim-time form: 125 stays 125.00 as seconds, while 3725.5 is one hour,
    // two minutes and 5.5 seconds.
    const Case cases[] = {
        {0, false, ""},          {0, true, ""},         {-1, false, ""},       {-1, true, ""},
        {nan, true, ""},         {nan, false, ""},      {inf, true, ""},       {inf, false, ""},
        {59.999, true, "60.00"}, {65.4, true, "65.40"}, {125, true, "125.00"}, {65.4, false, "1:05.40"},
        {59.999, false, "1:00.00"}, {3725.5, false, "1:02:05.50"}, {0.01, true, "0.01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wireTimeText(c.seconds, c.asSeconds), QString::fromLatin1(c.expected))
            << c.seconds << " " << c.asSeconds;
}

TEST(WireConstants, Values)
{
    // 2000-01-01 at 12:00 UTC: 946,684,800 seconds to midnight plus 43,200 to noon.
    EXPECT_EQ(placeholderBirthDate().toSecsSinceEpoch(), 946'728'000);
    EXPECT_EQ(placeholderBirthDate().toUTC().time(), QTime(12, 0));
    // Comparing sets ignores order, but a missing, extra or respelled name fails.
    EXPECT_EQ(holderMeetNames(),
              QSet<QString>({QStringLiteral("Best Times (Harnel)"), QStringLiteral("Imported Best Times")}));
    // The championship names contain an en dash, so the same name typed with a hyphen is a
    // different entry.
    EXPECT_EQ(scoringPresetNames(), QSet<QString>({
                                        QStringLiteral("NCAA Championship \u2013 16 Place"),
                                        QStringLiteral("NCAA Championship \u2013 20 Place"),
                                        QStringLiteral("NCAA Championship \u2013 24 Place"),
                                        QStringLiteral("NCAA Championship \u2013 30 Place"),
                                        QStringLiteral("NCAA Dual Meet"),
                                        QStringLiteral("NFHS Championship \u2013 16 Place"),
                                        QStringLiteral("NFHS Dual Meet"),
                                    }));
}

} // namespace qvl
