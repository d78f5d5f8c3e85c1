// The entries template record: time, name, gender and stroke styles, the
// bytes of the finished text, the lenient JSON and the built-in layouts.

#include "reports/entries_export/entries_csv_template.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

using namespace qvl;

namespace entries_csv_template_test {
namespace {

TEST(EntriesCSVTimeStyle, FormatsHundredthsInEveryStyle)
{
    using S = EntriesCSVTimeStyle;
    struct Case {
        double seconds;
        const char* whenNeeded;
        const char* always;
        const char* padded;
        const char* seconds_;
    } cases[] = {
        {59.994, "59.99", "0:59.99", "00:59.99", "59.99"},
        {59.996, "1:00.00", "1:00.00", "01:00.00", "60.00"},
        {28.45, "28.45", "0:28.45", "00:28.45", "28.45"},
        {65.32, "1:05.32", "1:05.32", "01:05.32", "65.32"},
        {3725.5, "62:05.50", "62:05.50", "62:05.50", "3725.50"},
        {0, "0.00", "0:00.00", "00:00.00", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatTime(S::minutesWhenNeeded, c.seconds), QString::fromLatin1(c.whenNeeded));
        EXPECT_EQ(formatTime(S::alwaysMinutes, c.seconds), QString::fromLatin1(c.always));
        EXPECT_EQ(formatTime(S::paddedMinutes, c.seconds), QString::fromLatin1(c.padded));
        EXPECT_EQ(formatTime(S::seconds, c.seconds), QString::fromLatin1(c.seconds_));
    }
    // No hundredths count fits these: they are no time, in every style.
    for (const double t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                           1e7, -1.0}) {
        for (const auto style : allCases<S>())
            EXPECT_FALSE(formatTime(style, t)) << t;
    }
    EXPECT_EQ(formatTime(S::seconds, 9'999'999.99), QStringLiteral("9999999.99"));
}

TEST(EntriesCSVNameOrder, JoinsTrimmedParts)
{
    using O = EntriesCSVNameOrder;
    EXPECT_EQ(joinName(O::lastCommaFirst, QStringLiteral(" Ann "), QStringLiteral("Lee")), QStringLiteral("Lee, Ann"));
    EXPECT_EQ(joinName(O::firstLast, QStringLiteral("Ann"), QStringLiteral("\tLee\u00A0")), QStringLiteral("Ann Lee"));
    EXPECT_EQ(joinName(O::lastFirst, QStringLiteral("Ann"), QStringLiteral("Lee")), QStringLiteral("Lee Ann"));
    for (const auto order : allCases<O>()) {
        EXPECT_EQ(joinName(order, QStringLiteral("  "), QStringLiteral("Lee")), QStringLiteral("Lee"));
        EXPECT_EQ(joinName(order, QStringLiteral("Ann"), QString()), QStringLiteral("Ann"));
        EXPECT_EQ(joinName(order, QString(), QString()), QString());
    }
    // Line breaks are not the spaces trimmed.
    EXPECT_EQ(joinName(O::firstLast, QStringLiteral("Ann\n"), QStringLiteral("Lee")), QStringLiteral("Ann\n Lee"));
}

TEST(EntriesCSVGenderStyle, WordsOfEveryStyle)
{
    const char* expected[][3] = {
        {"M", "F", "X"},         {"Male", "Female", "Mixed"}, {"MALE", "FEMALE", "MIXED"},
        {"Men", "Women", "Mixed"}, {"Boys", "Girls", "Mixed"}, {"男子", "女子", "混合"},
    };
    const auto& styles = allCases<EntriesCSVGenderStyle>();
    ASSERT_EQ(styles.size(), std::size(expected));
    for (size_t i = 0; i < styles.size(); ++i) {
        EXPECT_EQ(genderText(styles[i], Gender::male), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(genderText(styles[i], Gender::female), QString::fromUtf8(expected[i][1]));
        EXPECT_EQ(genderText(styles[i], Gender::mixed), QString::fromUtf8(expected[i][2]));
        EXPECT_EQ(sample(styles[i]), QString::fromUtf8(expected[i][0]) + " / " + QString::fromUtf8(expected[i][1]));
    }
    EXPECT_EQ(rawValue(EntriesCSVGenderStyle::upperWord), QStringLiteral("upperWord"));
}

TEST(EntriesCSVStrokeStyle, WordsOfEveryStyleAndRelay)
{
    // free, free relay, back (relay too), breast, fly, im, im relay, diving
    const char* expected[][8] = {
        {"Freestyle", "Freestyle Relay", "Backstroke", "Breaststroke", "Butterfly", "Individual Medley",
         "Medley Relay", "Diving"},
        {"Free", "Free Relay", "Back", "Breast", "Fly", "IM", "Medley Relay", "Diving"},
        {"FREE", "FREE", "BACK", "BREAST", "FLY", "MEDLEY", "MEDLEY", "DIVING"},
        {"1", "6", "2", "3", "4", "5", "7", ""},
        {"自由形", "フリーリレー", "背泳ぎ", "平泳ぎ", "バタフライ", "個人メドレー", "メドレーリレー", "飛込"},
    };
    const auto& styles = allCases<EntriesCSVStrokeStyle>();
    ASSERT_EQ(styles.size(), std::size(expected));
    for (size_t i = 0; i < styles.size(); ++i) {
        SCOPED_TRACE(rawValue(styles[i]).toStdString());
        const auto& row = expected[i];
        EXPECT_EQ(strokeText(styles[i], Stroke::free, false), QString::fromUtf8(row[0]));
        EXPECT_EQ(strokeText(styles[i], Stroke::free, true), QString::fromUtf8(row[1]));
        EXPECT_EQ(strokeText(styles[i], Stroke::back, false), QString::fromUtf8(row[2]));
        EXPECT_EQ(strokeText(styles[i], Stroke::back, true), QString::fromUtf8(row[2]));
        EXPECT_EQ(strokeText(styles[i], Stroke::breast, true), QString::fromUtf8(row[3]));
        EXPECT_EQ(strokeText(styles[i], Stroke::fly, false), QString::fromUtf8(row[4]));
        EXPECT_EQ(strokeText(styles[i], Stroke::im, false), QString::fromUtf8(row[5]));
        EXPECT_EQ(strokeText(styles[i], Stroke::im, true), QString::fromUtf8(row[6]));
        EXPECT_EQ(strokeText(styles[i], Stroke::diving, true), QString::fromUtf8(row[7]));
    }
    EXPECT_EQ(rawValue(EntriesCSVStrokeStyle::short_), QStringLiteral("short"));
}

TEST(EntriesCSVEncoding, BytesOfEachEncoding)
{
    EXPECT_EQ(encode(EntriesCSVEncoding::utf8, QStringLiteral("abc")), QByteArray("abc"));
    EXPECT_EQ(encode(EntriesCSVEncoding::utf8BOM, QStringLiteral("abc")), QByteArray("\xEF\xBB\xBF" "abc"));
    EXPECT_EQ(encode(EntriesCSVEncoding::utf8BOM, QString()), QByteArray("\xEF\xBB\xBF"));
    // The wave dash goes out as its code page 932 twin, which a cp932 reader
    // gives back as U+FF5E: "11～12歳 4×50m".
    EXPECT_EQ(encode(EntriesCSVEncoding::shiftJIS, QStringLiteral("11〜12歳 4×50m")).toHex(' '),
              QByteArray("31 31 81 60 31 32 8d ce 20 34 81 7e 35 30 6d"));
    EXPECT_EQ(encode(EntriesCSVEncoding::shiftJIS, QStringLiteral("😀")), QByteArray("?"));
    EXPECT_EQ(encode(EntriesCSVEncoding::shiftJIS, QString()), QByteArray());
    // The folded characters, one each, and a character with no mapping at all.
    EXPECT_EQ(encode(EntriesCSVEncoding::shiftJIS, QStringLiteral("\u2014\u2212\u2016\u00A2\u00A3\u00AC")).toHex(' '),
              QByteArray("81 5c 81 7c 81 61 81 91 81 92 81 ca"));
    EXPECT_EQ(encode(EntriesCSVEncoding::shiftJIS, QStringLiteral("a\u0915b")), QByteArray("a?b"));
}

EntriesCSVTemplate decode(const char* json)
{
    const auto t = EntriesCSVTemplate::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
    EXPECT_TRUE(t) << json;
    return t.value_or(EntriesCSVTemplate());
}

TEST(EntriesCSVTemplate, LenientDecoder)
{
    const EntriesCSVTemplate defaults;
    const auto named = decode(R"({"name":"Mine"})");
    EXPECT_EQ(named.name, QStringLiteral("Mine"));
    EXPECT_EQ(named.id.size(), 36);
    EXPECT_TRUE(named.columns.empty());
    EntriesCSVTemplate expected = defaults;
    expected.id = named.id;
    expected.name = QStringLiteral("Mine");
    EXPECT_EQ(named, expected);

    EXPECT_FALSE(decode(R"({"isBuiltIn":true})").isBuiltIn);
    EXPECT_EQ(decode(R"({"delimiter":"pipe"})").delimiter, EntriesCSVDelimiter::comma);
    EXPECT_EQ(decode(R"({"delimiter":"tab"})").delimiter, EntriesCSVDelimiter::tab);
    EXPECT_EQ(decode(R"({"noTimeText":null})").noTimeText, QStringLiteral("NT"));
    EXPECT_EQ(decode(R"({"noTimeText":""})").noTimeText, QString());
    EXPECT_EQ(decode(R"({"id":"","name":""})").id, QString());
    EXPECT_EQ(decode(R"({"id":"","name":""})").name, QString());
    EXPECT_EQ(decode(R"({"useCRLF":"no","includeHeader":0})").useCRLF, true);
    // One element that is not a column costs only itself.
    const auto mixed = decode(R"({"columns":[{"field":"lastName"},7,{"field":"firstName"},null]})");
    ASSERT_EQ(mixed.columns.size(), 2u);
    EXPECT_EQ(mixed.columns[0].field, EntriesCSVField::lastName);
    EXPECT_EQ(mixed.columns[1].field, EntriesCSVField::firstName);
    EXPECT_TRUE(decode(R"({"columns":{"field":"lastName"}})").columns.empty());
    EXPECT_FALSE(EntriesCSVTemplate::fromJson(QJsonArray{}));
}

TEST(EntriesCSVTemplate, WritesEveryKeyAndReadsBackEqual)
{
    EntriesCSVTemplate t = EntriesCSVTemplate::splash().duplicated(QStringLiteral("Copy"));
    t.yearStyle = EntriesCSVYearStyle::buddhist;
    t.timeStyle = EntriesCSVTimeStyle::seconds;
    t.includeDiving = true;
    t.useCRLF = false;
    t.fileExtension = QStringLiteral("txt");
    const QJsonObject json = t.toJson();
    EXPECT_EQ(json.size(), 21);
    EXPECT_EQ(json.value(QStringLiteral("strokeStyle")).toString(), QStringLiteral("splash"));
    EXPECT_EQ(EntriesCSVTemplate::fromJson(json), t);
    EXPECT_EQ(qHash(*EntriesCSVTemplate::fromJson(json)), qHash(t));
}

TEST(EntriesCSVTemplate, BuiltInsAreFixedAndMadeOnce)
{
    const auto& all = EntriesCSVTemplate::builtIns();
    const char* ids[] = {"builtin.general", "builtin.splash", "builtin.thailand", "builtin.guam",
                         "builtin.hytekRoster"};
    const char* names[] = {"General Entry List", "Splash Meet Manager (Entries CSV)",
                           "Thailand \xE2\x80\x93 Club Entry List", "Guam / Hy-Tek Meets \xE2\x80\x93 Entry List",
                           "Hy-Tek Meet Manager Roster (CSV)"};
    const size_t columnCounts[] = {18, 31, 9, 11, 7};
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, QString::fromLatin1(ids[i]));
        EXPECT_EQ(all[i].name, QString::fromUtf8(names[i]));
        EXPECT_TRUE(all[i].isBuiltIn);
        EXPECT_EQ(all[i].columns.size(), columnCounts[i]) << ids[i];
    }
    EXPECT_EQ(EntriesCSVTemplate::general().notes,
              QStringLiteral("Every common column, one row per entry. Copy it and remove what your league doesn't want."));
    EXPECT_EQ(EntriesCSVTemplate::splash().notes,
              QString::fromUtf8("Splash's documented entries import: semicolons, a meet line first, one row per entry, "
                                "relay swimmers in columns 1\xE2\x80\x93" "4. Thai national meets (Swim Meets "
                                "Thailand) and many Asian and European meets run on Splash. Set your federation's club "
                                "code and nation code (THA, GUM, JPN \xE2\x80\xA6)."));
    EXPECT_EQ(EntriesCSVTemplate::thailand().notes,
              QString::fromUtf8("A per-entry list in the layout Thai club and school meets ask for by email: English "
                                "names, gender, date of birth (day/month/year), age, club, event and entry time. Meets "
                                "that take a Hy-Tek file want Export \xE2\x80\xBA Meet Entries instead. Switch the year "
                                "to Buddhist Era (2557) if the meet's form uses it."));
    EXPECT_EQ(EntriesCSVTemplate::guam().notes,
              QString::fromUtf8("Guam Aquatics meets (and Oceania and Pacific Games meets) run on Hy-Tek Meet Manager, "
                                "which imports a HyTek or SDIF entries file \xE2\x80\x94 use Export \xE2\x80\xBA Meet "
                                "Entries for that. This list is for hosts who take entries by email: event, age group, "
                                "swimmer, age, team and seed time (NT when there's none)."));
    EXPECT_EQ(EntriesCSVTemplate::hytekRoster().notes,
              QStringLiteral("The athletes entered in this meet, in Meet Manager's roster CSV import (ID first, gender "
                             "as MALE / FEMALE). The team must already exist in Meet Manager. Entries themselves go "
                             "in a HyTek or SDIF file."));

    const auto& splash = EntriesCSVTemplate::splash();
    EXPECT_EQ(splash.columns[15].field, EntriesCSVField::legLastName);
    EXPECT_EQ(splash.columns[15].leg, 1);
    EXPECT_EQ(splash.columns[15].header, QStringLiteral("LASTNAME1"));
    EXPECT_EQ(splash.columns[30].field, EntriesCSVField::legBirthDate);
    EXPECT_EQ(splash.columns[30].leg, 4);
    EXPECT_EQ(splash.columns[30].header, QStringLiteral("BIRTHDATE4"));
    EXPECT_EQ(splash.columns[10].field, EntriesCSVField::nation);
    EXPECT_EQ(splash.columns[11].field, EntriesCSVField::nation);
    EXPECT_EQ(splash.delimiter, EntriesCSVDelimiter::semicolon);
    EXPECT_EQ(splash.preamble, EntriesCSVPreamble::splashMeetLine);
    EXPECT_EQ(splash.encoding, EntriesCSVEncoding::utf8);
    EXPECT_EQ(splash.noTimeText, QString());
    for (int n = 1; n <= 4; ++n) {
        const auto& c = EntriesCSVTemplate::general().columns[size_t(13 + n)];
        EXPECT_EQ(c.field, EntriesCSVField::legFullName);
        EXPECT_EQ(c.leg, n);
        EXPECT_EQ(c.header, QStringLiteral("Swimmer %1").arg(n));
    }
    const auto& roster = EntriesCSVTemplate::hytekRoster();
    EXPECT_EQ(roster.rowMode, EntriesCSVRowMode::perAthlete);
    EXPECT_FALSE(roster.includeHeader);
    EXPECT_EQ(roster.genderStyle, EntriesCSVGenderStyle::upperWord);
    EXPECT_EQ(EntriesCSVTemplate::guam().genderStyle, EntriesCSVGenderStyle::menWomen);
    EXPECT_EQ(EntriesCSVTemplate::guam().columns[8].field, EntriesCSVField::teamCode);
    // One value per run, column ids included.
    EXPECT_EQ(EntriesCSVTemplate::splash(), EntriesCSVTemplate::splash());
    EXPECT_EQ(EntriesCSVTemplate::builtIns()[1], EntriesCSVTemplate::splash());
}

TEST(EntriesCSVTemplate, DuplicateOfABuiltInIsTheUsersOwn)
{
    const auto& thai = EntriesCSVTemplate::thailand();
    const auto copy = thai.duplicated(thai.name + QStringLiteral(" (copy)"));
    EXPECT_FALSE(copy.isBuiltIn);
    EXPECT_NE(copy.id, thai.id);
    EXPECT_EQ(copy.id.size(), 36);
    EXPECT_EQ(copy.name, QString::fromUtf8("Thailand \xE2\x80\x93 Club Entry List (copy)"));
    EXPECT_EQ(copy.nameOrder, EntriesCSVNameOrder::firstLast);
    EXPECT_EQ(copy.dateStyle, EntriesCSVDateStyle::dayMonthYearSlash);
    EXPECT_EQ(copy.notes, thai.notes);
    EXPECT_NE(copy.columns, thai.columns);
    ASSERT_EQ(copy.columns.size(), thai.columns.size());
    for (size_t i = 0; i < copy.columns.size(); ++i) {
        auto same = copy.columns[i];
        EXPECT_NE(same.id, thai.columns[i].id);
        same.id = thai.columns[i].id;
        EXPECT_EQ(same, thai.columns[i]);
    }
    EXPECT_FALSE(copy.writesImporterFile());
    EXPECT_TRUE(EntriesCSVTemplate::splash().writesImporterFile());
    EXPECT_TRUE(EntriesCSVTemplate::hytekRoster().writesImporterFile());
    EXPECT_FALSE(EntriesCSVTemplate::general().writesImporterFile());
}

TEST(EntriesCSVTemplate, OptionLabels)
{
    EXPECT_EQ(optionLabel(EntriesCSVDateStyle::dayMonthYearDot), QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(optionLabel(EntriesCSVStrokeStyle::sdifNumber), QString::fromUtf8("1\xE2\x80\x93" "7 (SDIF codes)"));
    EXPECT_EQ(optionLabel(EntriesCSVGenderStyle::japanese), QStringLiteral("男子 / 女子"));
    EXPECT_EQ(optionLabel(EntriesCSVEncoding::shiftJIS), QStringLiteral("Shift_JIS (日本語 Excel)"));
    EXPECT_EQ(optionLabel(EntriesCSVRowMode::perAthlete), QStringLiteral("One row per athlete (roster)"));
}

} // namespace
} // namespace entries_csv_template_test
