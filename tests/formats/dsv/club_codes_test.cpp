/*
 * Checks four helpers that turn free text into the values a DSV entry list uses: a club number, a
 * three-letter nation code, the nation of a club, and a session start time. Each test runs a table
 * of inputs or a few direct calls, and text that cannot be read gives 0 or an empty string, except
 * that a club without a nation counts as GER.
 */
#include "formats/dsv/dsv_club_codes.h"

#include <gtest/gtest.h>

namespace qvl::DSVEntriesExport {
namespace {

TEST(DsvClubNumber, FirstFourDigitTextAboveZero)
{
    // The texts are tried in order and the first usable one wins, so " 1234 " is trimmed and taken
    // before 5678. GER1 is passed over and 0815 gives 815. 0000 has four digits but is not above
    // zero.
    const struct {
        QStringList texts;
        qint64 number;
    } cases[] = {
        {{QStringLiteral(" 1234 "), QStringLiteral("5678")}, 1234},
        {{QStringLiteral("GER1"), QStringLiteral("0815")}, 815},
        {{QStringLiteral("0000"), QStringLiteral("12345"), QStringLiteral("12 4"), QStringLiteral("+123")}, 0},
        {{}, 0},
        {{QStringLiteral("1234\n")}, 0}, // a line break is not trimmed
        {{QStringLiteral("\u0661\u0662\u0663\u0664")}, 0}, // digits, but not ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.join(u'|').toStdString());
        EXPECT_EQ(clubNumber(c.texts), c.number);
    }
}

TEST(DsvNationCode, NamesShortCodesAndThreeLetters)
{
    // The second Austrian name is written as O plus a combining mark, so composed and decomposed
    // letters must match alike. Three ASCII letters pass as a code in any case, but a doubled
    // space inside a name is not forgiven.
    const struct {
        const char16_t* text;
        const char* code;
    } cases[] = {
        {u" deutschland ", "GER"}, {u"\u00f6sterreich", "AUT"}, {u"O\u0308sterreich", "AUT"},
        {u"United States", "USA"}, {u"usa", "USA"},               {u"fra", "FRA"},
        {u"Deutschland (GER)", ""}, {u"D", ""},                   {u"U.S.A.", ""},
        {u"", ""},                 {u"\u00c4BC", ""},             {u"UNITED  STATES", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(nationCode(QString::fromUtf16(c.text)), QLatin1String(c.code));
    }
}

TEST(DsvClubNation, UsaWithAGermanNumberIsGerman)
{
    EXPECT_EQ(clubNation(QString(), 0, 0), u"GER");
    EXPECT_EQ(clubNation(QStringLiteral("USA"), 0, 0), u"USA");
    // A number above zero in either argument turns USA into GER, but leaves a nation such as
    // Austria alone.
    EXPECT_EQ(clubNation(QStringLiteral("USA"), 1234, 0), u"GER");
    EXPECT_EQ(clubNation(QStringLiteral("USA"), 0, 3), u"GER");
    EXPECT_EQ(clubNation(QStringLiteral("Austria"), 1234, 0), u"AUT");
}

TEST(DsvSessionStartTime, TwentyFourHourClock)
{
    // PM adds 12 only to hours below 12: 9:30 pm gives 21:30, while 12:15 and 13 stay. 12 AM
    // becomes 00:00. The last case overflows an integer and must give an empty text, not a wrapped
    // hour.
    const struct {
        const char* text;
        const char* time;
    } cases[] = {
        {"9:30", "09:30"},     {"9:30 pm", "21:30"},  {"9:30P.M.", "21:30"}, {"12:15 PM", "12:15"},
        {"12 AM", "00:00"},    {"0 PM", "12:00"},     {"13 PM", "13:00"},    {"6:30 PM", "18:30"},
        {"7", "07:00"},        {"9:", "09:00"},       {"9:5", "09:05"},      {" 9 : 30 ", "09:30"},
        {"+9:05", "09:05"},    {"24:00", ""},         {"9:60", ""},          {"-1", ""},
        {"9.30", ""},          {"9:30:00", ""},       {"PM", ""},            {"", ""},
        {"25:00", ""},         {"99999999999999999999:00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sessionStartTime(QString::fromLatin1(c.text)), QLatin1String(c.time));
    }
}

} // namespace
} // namespace qvl::DSVEntriesExport
