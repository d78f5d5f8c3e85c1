// The line rules and value forms of DSV lists.

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_reader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvl::dsv {
namespace {

// A closing semicolon ends the last field instead of opening another, so "A:1;2;;" gives three
// fields and "A:1;2;" two. The drop leaves "A:" its single empty field: a colon means at least one
// field.
TEST(DsvFormat, FieldsKeepEmptiesButDropOneTrailingEmptyField)
{
    const struct { const char* line; QStringList fields; } cases[] = {
        {"A:1;2;", {"1", "2"}},
        {"A:1;2;;", {"1", "2", ""}},
        {"A:1;2", {"1", "2"}},
        {"A:", {""}},
        {"VEREIN: SV Musterstadt ; 1234 ; 17 ; ger ;", {"SV Musterstadt", "1234", "17", "ger"}},
    };
    for (const auto& c : cases) {
        const Record r = parseRecord(QString::fromUtf8(c.line));
        EXPECT_EQ(r.fields, c.fields) << c.line;
    }
    // Without a colon the whole line is the element, upper-cased, and the field list is empty
    // rather than holding one empty text.
    const Record bare = parseRecord(u"dateiende");
    EXPECT_EQ(bare.element, QStringLiteral("DATEIENDE"));
    EXPECT_TRUE(bare.fields.isEmpty());
}

TEST(DsvFormat, WholeNumbers)
{
    // An optional sign and at most nine digits after trimming; whatever else is read gives 0, so a
    // caller can't tell a written 0 from an unreadable number. Digits of other scripts are refused
    // too.
    const struct { const char* text; qint64 value; } cases[] = {
        {"+7", 7}, {"-3", -3}, {"07", 7}, {" 12\t", 12}, {"999999999", 999999999},
        {"7.0", 0}, {"7 a", 0}, {"", 0}, {"+", 0}, {"1000000000", 0},
        {"9223372036854775807", 0}, {"99999999999999999999999", 0}, {"١٢", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInt(QString::fromUtf8(c.text)), c.value) << c.text;
    // An index past the last field counts as an empty field and gives 0, which lets short lines be
    // read without a length check.
    EXPECT_EQ(intField(5, {QStringLiteral("1")}), 0);
}

TEST(DsvFormat, SwimTimes)
{
    // Parts build up from the left, the sum so far times 60 plus the next part: "1:-05" is 60 - 5
    // = 55, and the empty parts of "::5" count as 0. The sign is judged on the total, and a total
    // of zero means no time.
    const struct { const char* text; std::optional<double> seconds; } cases[] = {
        {"1:05,30", 65.3}, {"65,3", 65.3}, {"00:01:05.30", 65.3}, {"01:02:03,45", 3723.45},
        {"::5", 5.0}, {"1:-05", 55.0}, {"1e2", 100.0},
        {"0:00,00", std::nullopt}, {"", std::nullopt}, {"-1,0", std::nullopt}, {"1:2:3:4", std::nullopt},
        {"1: 05,3", std::nullopt}, {"1,05,3", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt},
        {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1000000001", std::nullopt}, {"1e", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> t = parseTime(QString::fromUtf8(c.text));
        // The assertion leaves the test on a mismatch, so c.seconds holds a value wherever t does
        // and may be dereferenced below.
        ASSERT_EQ(t.has_value(), c.seconds.has_value()) << c.text;
        if (t) {
            EXPECT_NEAR(*t, *c.seconds, 1e-9) << c.text;
        }
    }
}

TEST(DsvFormat, MoneyDatesFlagsAndSigns)
{
    // The point groups thousands and the comma marks the decimals, so "12.50" is 1250 and not
    // twelve and a half.
    EXPECT_DOUBLE_EQ(parseAmount(u"12,50"), 12.5);
    EXPECT_DOUBLE_EQ(parseAmount(u"1.234,50"), 1234.5);
    EXPECT_DOUBLE_EQ(parseAmount(u"12.50"), 1250);
    EXPECT_DOUBLE_EQ(parseAmount(u"EUR 5"), 0);
    EXPECT_DOUBLE_EQ(parseAmount(u"inf"), 0);
    EXPECT_DOUBLE_EQ(parseAmount(u"1e999"), 0);

    EXPECT_EQ(parseDate(u"01.02.2024"), QDate(2024, 2, 1));
    EXPECT_EQ(parseDate(u"1.2.2012"), QDate(2012, 2, 1));
    EXPECT_EQ(parseDate(u"2024-02-01"), std::nullopt);
    EXPECT_EQ(parseDate(u"31.02.2024"), std::nullopt);
    EXPECT_EQ(parseDate(u""), std::nullopt);
    EXPECT_EQ(dateText(QDate(2024, 2, 1)), QStringLiteral("01.02.2024"));

    EXPECT_TRUE(parseFlag(u"J"));
    EXPECT_TRUE(parseFlag(u"j"));
    for (const char16_t* no : {u"N", u"Ja", u"", u"1"})
        EXPECT_FALSE(parseFlag(no));
    EXPECT_TRUE(parseEarly(u"-"));
    // An en dash counts as the minus sign too.
    EXPECT_TRUE(parseEarly(u"\u2013"));
    EXPECT_FALSE(parseEarly(u"+"));
}

TEST(DsvFormat, CommentsEndAtTheirCloseOrAtTheLineEnd)
{
    // The comment goes but the blanks around it stay, hence the two spaces before the semicolon;
    // trimming the fields removes them later.
    EXPECT_EQ(stripComments(u"A:1 (* x *) ;2 (* y"), QStringLiteral("A:1  ;2 "));
    EXPECT_EQ(stripComments(u"(* only *)"), QString());
    EXPECT_EQ(parseRecord(trimBlanks(stripComments(u"A:1 (* x *) ;2 (* y"))).fields,
              QStringList({"1", "2"}));
}

TEST(DsvFormat, RecordStartsAreTestedCodePointByCodePoint)
{
    // These known elements start a record even without a colon; an unknown word such as FOO needs
    // one, and must be upper-case letters and digits beginning with a letter.
    EXPECT_TRUE(isRecordStart(u"DATEIENDE"));
    EXPECT_TRUE(isRecordStart(u"WETTKAMPF"));
    EXPECT_TRUE(isRecordStart(u"FOO: 1"));
    EXPECT_TRUE(isRecordStart(u"ÄRGER: 1"));
    EXPECT_TRUE(isRecordStart(u"A1: 1"));
    EXPECT_FALSE(isRecordStart(u"FOO"));
    EXPECT_FALSE(isRecordStart(u"foo: 1"));
    EXPECT_FALSE(isRecordStart(u"1A: 1"));
    EXPECT_FALSE(isRecordStart(u"A B: 1"));
    EXPECT_FALSE(isRecordStart(u"A-B: 1"));
    // Mathematical bold capital A (outside the BMP) is an upper-case letter.
    EXPECT_TRUE(isRecordStart(u"\U0001D400X: 1"));
    // A lone surrogate is neither.
    EXPECT_FALSE(isRecordStart(QString(QChar(0xD800)) + QStringLiteral("X: 1")));
}

TEST(DsvFormat, LinesBreakAtEveryLineBreakCharacterAndGlueContinuations)
{
    // The literals are split after \x0B, \x0C and \x85 because the F, A and D that follow are hex
    // digits and would be taken into the escape.
    const QString text = QStringLiteral(
        "FORMAT:Vereinsmeldeliste;7;\r\n"
        "PNMELDUNG:Muster,\n Anna;1;\r2;W;2010;;;GER;;;\u2028STARTPN:2;1;1:05,30;\u2029"
        "foo:bar;\x0B" "FOO:1;\x0C" "A:(* never closed\x85" "DATEIENDE");
    const std::vector<Record> records = splitRecords(text);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[1].element, QStringLiteral("PNMELDUNG"));
    // The continuation loses its leading blank before it is glued on, so no space is left after
    // the comma.
    EXPECT_EQ(records[1].fields.first(), QStringLiteral("Muster,Anna"));
    EXPECT_EQ(records[2].element, QStringLiteral("STARTPN"));
    // "foo:bar" starts in lower case, so it is no record of its own and becomes the fourth field
    // of the STARTPN line before it.
    EXPECT_EQ(records[2].fields, QStringList({"2", "1", "1:05,30", "foo:bar"}));
    EXPECT_EQ(records[3].element, QStringLiteral("FOO"));
    EXPECT_EQ(records[4].element, QStringLiteral("A"));
    // The open comment ends at the U+0085 line break, otherwise it would swallow DATEIENDE.
    EXPECT_EQ(records[4].fields, QStringList({""}));
    EXPECT_EQ(records[5].element, QStringLiteral("DATEIENDE"));
}

TEST(DsvFormat, TrimmingTakesTabsAndSpaceSeparatorsOnly)
{
    EXPECT_EQ(trimBlanks(u"\t\u00A0\u3000x y\u2003 "), QStringLiteral("x y"));
    // Other white space (here U+001F and U+200B) is kept.
    EXPECT_EQ(trimBlanks(u"\x1Fx\u200B"), QStringLiteral("\x1Fx\u200B"));
}

TEST(DsvFormat, ListTypesFromText)
{
    // Text from a list is matched trimmed and without regard to case; the raw value below has to
    // match exactly.
    EXPECT_EQ(listTypeFromText(QStringLiteral(" vereinsmeldeliste ")), ListType::clubEntries);
    EXPECT_EQ(listTypeFromText(QStringLiteral("Liste")), std::nullopt);
    EXPECT_EQ(listTypeFromRawValue(QStringLiteral("Vereinsmeldeliste")), ListType::clubEntries);
    EXPECT_EQ(listTypeFromRawValue(QStringLiteral("vereinsmeldeliste")), std::nullopt);
    EXPECT_EQ(listTypeFromRawValue(QStringLiteral("Vereinsmeldeliste ")), std::nullopt);
}

} // namespace
} // namespace qvl::dsv
