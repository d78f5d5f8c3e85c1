/*
 * Checks the text helpers for file names, CSV, fixed-width columns, number formats, trimming and
 * ordering. The tests are mostly tables of input and expected text, and each calls its helper
 * directly without shared state. A theme in many of them is what counts as one character: UTF-8
 * bytes limit a file name, while columns and leading cuts count what a reader sees as one letter,
 * even if it takes several code units. The CSV writer and parser are also run against each other.
 */
#include "model/text_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace text_fields_test {
namespace {

// The parenthesis makes u8("x") a call of this function and not a literal with the u8 prefix.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(TextFields, SanitizedFileNames)
{
    // Forbidden characters become hyphens one for one, so "***" gives "---" and not the fallback
    // name. Spaces at the ends go before the folder names are recognized: " .. " is first cut to
    // ".." and then becomes "--". Three dots are an ordinary name and stay.
    const struct {
        QString title;
        QString name;
    } cases[] = {
        {u8("Meet: 1/2"), u8("Meet- 1-2")},
        {u8("***"), u8("---")},
        {u8("  a\\b?c\"d<e>f|g  "), u8("a-b-c-d-e-f-g")},
        {u8(" \t: x :\t "), u8("- x -")},
        {u8("Relays.v2.final"), u8("Relays.v2.final")},
        {u8("Café 2024"), u8("Café 2024")},
        {u8("\u00a0Ann\u00a0"), u8("Ann")},
        // Control characters go; the name is never empty or a folder link.
        {u8("Line\nbreak\x01\x7f"), u8("Linebreak")},
        {u8(""), u8("Untitled")},
        {u8("   "), u8("Untitled")},
        {u8("\n\t"), u8("Untitled")},
        {u8("."), u8("-")},
        {u8(" .. "), u8("--")},
        {u8("..."), u8("...")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizedFileName(c.title), c.name) << c.title.toStdString();
}

TEST(TextFields, SanitizedFileNamesKeepAt255BytesOnACharacterBoundary)
{
    // The limit counts UTF-8 bytes, not characters; for plain ASCII the two agree.
    EXPECT_EQ(sanitizedFileName(QString(300, u'a')), QString(255, u'a'));
    // "é" written as e and a combining accent (3 bytes) is never split.
    QString accented;
    for (int i = 0; i < 100; ++i)
        accented += u8("e\u0301");
    const QString cut = sanitizedFileName(accented);
    EXPECT_EQ(cut.toUtf8().size(), 255);
    // Each accented letter takes 3 bytes but 2 UTF-16 units. 255 / 3 = 85 letters fit, which is
    // 170 units.
    EXPECT_EQ(cut, accented.left(170));
    // Four-byte characters: 63 fit.
    QString emoji;
    for (int i = 0; i < 70; ++i)
        emoji += u8("\U0001F3CA");
    // 255 / 4 leaves room for 63 whole characters, or 252 bytes. Each is a surrogate pair, hence
    // 126 units.
    EXPECT_EQ(sanitizedFileName(emoji), emoji.left(126));
    // A cut that ends in a space loses it.
    EXPECT_EQ(sanitizedFileName(QString(254, u'a') + u8("  b")), QString(254, u'a'));
    // One character longer than the limit is cut between its code points.
    QString zalgo = u8("a");
    for (int i = 0; i < 200; ++i)
        zalgo += QChar(0x0300);
    // The letter with its 200 marks takes 1 + 200 * 2 = 401 bytes and counts as one character.
    // Cutting only between whole characters would leave nothing, so this checks that something
    // remains.
    const QString cutZalgo = sanitizedFileName(zalgo);
    EXPECT_FALSE(cutZalgo.isEmpty());
    EXPECT_LE(cutZalgo.toUtf8().size(), 255);
    // A four-byte character that Qt's grapheme finder splits in two is kept
    // whole or left out whole.
    const QString supplementary = QString::fromUcs4(U"\U00011FDF", 1);
    // The last character needs 4 bytes. After 251 letters it ends exactly at 255 and stays; after
    // 253 or 254 it would pass the limit and is dropped whole.
    const struct {
        int as;
        QString name;
    } tails[] = {
        {251, QString(251, u'a') + supplementary},
        {253, QString(253, u'a')},
        {254, QString(254, u'a')},
    };
    for (const auto& t : tails) {
        SCOPED_TRACE(t.as);
        const QString cutTail = sanitizedFileName(QString(t.as, u'a') + supplementary);
        EXPECT_EQ(cutTail, t.name);
        EXPECT_LE(cutTail.toUtf8().size(), 255);
        // No half pair: the name survives a trip through UTF-8 unchanged.
        EXPECT_EQ(QString::fromUtf8(cutTail.toUtf8()), cutTail);
    }
}

TEST(TextFields, CsvLinesQuoteOnlyWhatNeedsIt)
{
    // A comma, a quote, a line feed or a carriage return makes a field quoted, and quotes inside
    // are doubled. Spaces alone do not.
    EXPECT_EQ(csvLine({u8("a"), u8("b,c"), u8("d")}), u8("a,\"b,c\",d"));
    EXPECT_EQ(csvLine({u8("say \"hi\"")}), u8("\"say \"\"hi\"\"\""));
    EXPECT_EQ(csvLine({u8("   "), u8(""), u8("x")}), u8("   ,,x"));
    EXPECT_EQ(csvLine({u8("two\nlines"), u8("cr\r")}), u8("\"two\nlines\",\"cr\r\""));
    EXPECT_EQ(csvLine({}), QString());
    // A single empty field and no fields at all give the same line, so the two cannot be told
    // apart when read.
    EXPECT_EQ(csvLine({u8("")}), QString());

    EXPECT_EQ(csvDocument({u8("Name"), u8("Age")}, {}), u8("Name,Age\r\n"));
    EXPECT_EQ(csvDocument({u8("Name"), u8("Age")}, {{u8("Ann"), u8("12")}}), u8("Name,Age\r\nAnn,12\r\n"));
    // The header line is written even when it has no fields, and rows may differ in length because
    // nothing pads them.
    EXPECT_EQ(csvDocument({}, {{u8("x")}, {u8("y"), u8("z"), u8("w")}}), u8("\r\nx\r\ny,z,w\r\n"));
}

TEST(TextFields, ParsesCsvRows)
{
    using Rows = std::vector<QStringList>;
    // Quotes may open and close in the middle of a field, so x"y,z"w is the one field "xy,zw".
    // Rows that are blank or hold only spaces and tabs are skipped, and so is a lone pair of
    // quotes, but "," is a row of two empty fields. CR, LF and CRLF each end a row outside quotes;
    // inside them CRLF becomes LF. A quote that is never closed runs to the end of the text.
    const struct {
        const char* text;
        Rows rows;
    } cases[] = {
        {"a,\"b,c\",d\n", {{u8("a"), u8("b,c"), u8("d")}}},
        {"\"two\r\nlines\",x", {{u8("two\nlines"), u8("x")}}},
        {"\"say \"\"hi\"\"\"", {{u8("say \"hi\"")}}},
        {"x\"y\"z", {{u8("xyz")}}},
        {"x\"y,z\"w,v", {{u8("xy,zw"), u8("v")}}},
        {",", {{u8(""), u8("")}}},
        {"a,b\r\n\r\n   \n\t\r\nc,d\r", {{u8("a"), u8("b")}, {u8("c"), u8("d")}}},
        {"a,b\n", {{u8("a"), u8("b")}}},
        {"", {}},
        {"\n\n", {}},
        {"a,b,\n", {{u8("a"), u8("b"), u8("")}}},
        {" a , b ", {{u8(" a "), u8(" b ")}}},
        {"\"\"", {}},
        {"\"unterminated,\nfield", {{u8("unterminated,\nfield")}}},
        {"a\rb", {{u8("a")}, {u8("b")}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCSVRows(u8(c.text)), c.rows) << c.text;
}

TEST(TextFields, CsvRoundTripsEveryField)
{
    const QStringList header{u8("Name"), u8("Note, with comma"), u8("Quote \"q\"")};
    const std::vector<QStringList> rows{
        {u8("O'Brien, Pat"), u8("line one\nline two"), u8("\"quoted\"")},
        {u8("  padded  "), u8(""), u8("crlf\r\ninside")},
        {u8("Zoë"), u8(",,,"), u8("\"")},
    };
    const std::vector<QStringList> read = parseCSVRows(csvDocument(header, rows));
    // The header comes back as an ordinary row, so three rows give four.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0], header);
    EXPECT_EQ(read[1], rows[0]);
    // This row is spelled out because it does not return unchanged: its CRLF is read as a single
    // line feed.
    EXPECT_EQ(read[2], (QStringList{u8("  padded  "), u8(""), u8("crlf\ninside")}));
    EXPECT_EQ(read[3], rows[2]);
}

TEST(TextFields, AsciiFieldText)
{
    // Accents are dropped from letters that can be split into a base and a mark. Whatever is still
    // not printable ASCII becomes one space per character, not per UTF-16 unit, so two code points
    // above the basic plane give two spaces. "Ø" has no such split, and the "fi" ligature is not
    // expanded.
    EXPECT_EQ(asciiFieldText(u8("José")), u8("Jose"));
    EXPECT_EQ(asciiFieldText(u8("Jose\u0301")), u8("Jose"));
    EXPECT_EQ(asciiFieldText(u8("NUÑEZ Müller")), u8("NUNEZ Muller"));
    EXPECT_EQ(asciiFieldText(u8("a\r\nb\tc")), u8("a  b c"));
    EXPECT_EQ(asciiFieldText(u8("5 €")), u8("5  "));
    EXPECT_EQ(asciiFieldText(u8("\U0001F1FA\U0001F1F8")), u8("  "));
    EXPECT_EQ(asciiFieldText(u8("한")), u8(" "));
    EXPECT_EQ(asciiFieldText(u8("Øst\x7f")), u8(" st "));
    EXPECT_EQ(asciiFieldText(u8("ﬁne")), u8(" ne"));
}

TEST(TextFields, RightAlignedNumbers)
{
    EXPECT_EQ(padLeftInt(7, 3), u8("  7"));
    // Text that is too wide loses its left side, so the field width always holds. For -512 in 3
    // columns that removes the sign.
    EXPECT_EQ(padLeftInt(12345, 3), u8("345"));
    EXPECT_EQ(padLeftInt(-5, 3), u8(" -5"));
    EXPECT_EQ(padLeftInt(-512, 3), u8("512"));
    EXPECT_EQ(padLeftInt(0, 0), QString());
    EXPECT_EQ(padLeftInt(5, -1), QString());
    // The lowest 64-bit value has no positive counterpart, so code that negates it first would
    // overflow. Its text has 20 characters, leaving one space in 21.
    EXPECT_EQ(padLeftInt(std::numeric_limits<qint64>::min(), 21), u8(" -9223372036854775808"));

    EXPECT_EQ(padLeftDecimal(65.4, 2, 8), u8("   65.40"));
    // Rounding comes before cutting: "12345.68" has 8 characters and the last 7 are kept.
    EXPECT_EQ(padLeftDecimal(12345.678, 2, 7), u8("2345.68"));
    EXPECT_EQ(padLeftDecimal(-1.5, 1, 5), u8(" -1.5"));
    EXPECT_EQ(padLeftDecimal(2.5, 0, 2), u8(" 2"));
    // printf's own rounding of the binary value: 1.005 is just below 1.005.
    EXPECT_EQ(padLeftDecimal(1.005, 2, 4), u8("1.00"));
    EXPECT_EQ(padLeftDecimal(0.125, 2, 4), u8("0.12"));
    EXPECT_EQ(padLeftDecimal(1e300, 2, 6), u8("160.00"));
    EXPECT_EQ(padLeftDecimal(std::nan(""), 2, 4), u8(" nan"));
    // A negative number of decimals acts as zero.
    EXPECT_EQ(padLeftDecimal(5, -3, 2), u8(" 5"));
}

TEST(TextFields, ColumnCuts)
{
    const QString line = u8("  AB\tCD  X");
    ASSERT_EQ(line.size(), 10);
    // Columns count from 0 and the end is not included, so 0 to 6 covers "  AB\tC". columnText
    // then trims the ends, and rawColumnText does not.
    EXPECT_EQ(columnText(line, 0, 6), u8("AB\tC"));
    EXPECT_EQ(rawColumnText(line, 0, 6), u8("  AB\tC"));
    // An end past the line is cut back to its length.
    EXPECT_EQ(columnText(line, 7, 50), u8("X"));
    EXPECT_EQ(rawColumnText(line, 7, 50), u8("  X"));
    EXPECT_EQ(columnText(line, 10, 12), QString());
    EXPECT_EQ(rawColumnText(line, 11, 12), QString());
    // A negative start gives empty text and is not moved to 0.
    EXPECT_EQ(columnText(line, -1, 3), QString());
    EXPECT_EQ(columnText(line, 4, 4), QString());
    EXPECT_EQ(columnText(line, 5, 2), QString());

    // An accented letter counts once, however it is written.
    const QString decomposed = u8("Jose\u0301 Ruiz");
    EXPECT_EQ(rawColumnText(decomposed, 0, 4), u8("Jose\u0301"));
    // The accent shares column 3 with its letter, so the space is column 4 and "Ruiz" starts at 5,
    // although the string holds one more unit before it.
    EXPECT_EQ(columnText(decomposed, 5, 9), u8("Ruiz"));
    EXPECT_EQ(columnText(u8("\U0001F3CAab"), 1, 3), u8("ab"));
    // A carriage return with its line feed occupies a single column.
    EXPECT_EQ(rawColumnText(u8("a\r\nb"), 1, 2), u8("\r\n"));
}

// Report numbers are written as C's printf writes them in the C locale: exact
// halves go to the even neighbour, unlike QString::number.
TEST(TextFields, CFormatNumbers)
{
    // The first value is 12.5 and goes down to 12, while 37.5 goes up to 38, since both pick the
    // even neighbour. A negative value that rounds to zero keeps its sign, and large values are
    // written out without an exponent.
    const struct {
        double value;
        int decimals;
        const char* text;
    } fixed[] = {
        {1.0 / 8.0 * 100.0, 0, "12"}, {37.5, 0, "38"}, {200.0, 0, "200"}, {0.125, 2, "0.12"},
        {0.375, 2, "0.38"}, {7.5, 2, "7.50"}, {-0.4, 0, "-0"}, {65.4, 2, "65.40"}, {1e21, 0, "1000000000000000000000"},
    };
    for (const auto& c : fixed)
        EXPECT_EQ(fixedNumberText(c.value, c.decimals), u8(c.text)) << c.value;
    // These follow printf's %g with six significant digits: 100000 still fits, and 1e6 switches to
    // an exponent.
    const struct {
        double value;
        const char* text;
    } general[] = {{0.1, "0.1"}, {1.5, "1.5"}, {100000, "100000"}, {1e6, "1e+06"}, {2.0 / 3.0, "0.666667"}};
    for (const auto& c : general)
        EXPECT_EQ(generalNumberText(c.value), u8(c.text)) << c.value;
}

// No locale: a composed and a decomposed accent compare equal, an accented
// capital sorts after "z", and upper case before lower case.
// Both trims keep line breaks and what stands inside; only the first takes
// the other space characters (a no-break space, an ideographic space) too.
TEST(TextFields, SpacesAndTabsTrimmedInBothForms)
{
    // The ASCII trim stops at the first other character, so a plain space behind a no-break space
    // remains. U+2028 and U+2029 count as line breaks and survive both trims.
    const struct {
        const char* text;
        const char* anySpace;
        const char* asciiOnly;
    } cases[] = {
        {"", "", ""},
        {" \t ", "", ""},
        {" \ta b\t ", "a b", "a b"},
        {"\u00A0name\u3000", "name", "\u00A0name\u3000"},
        {" \u00A0 x \u00A0 ", "x", "\u00A0 x \u00A0"},
        {"\n x \r\n", "\n x \r\n", "\n x \r\n"},
        {" \u2028x\u2029 ", "\u2028x\u2029", "\u2028x\u2029"},
        {"\v\fx", "\v\fx", "\v\fx"},
        {" \U0001F3CA ", "\U0001F3CA", "\U0001F3CA"},
    };
    for (const auto& c : cases) {
        const QString text = u8(c.text);
        EXPECT_EQ(trimmedSpacesAndTabs(text), u8(c.anySpace)) << c.text;
        // The view form has to agree with the form above it in every case, so both share one
        // expected text.
        EXPECT_EQ(trimmedSpacesAndTabsView(text), u8(c.anySpace)) << c.text;
        EXPECT_EQ(trimmedAsciiSpacesAndTabs(text), u8(c.asciiOnly)) << c.text;
        EXPECT_EQ(trimmedAsciiSpacesAndTabsView(text), u8(c.asciiOnly)) << c.text;
    }
}

TEST(TextFields, PlainOrder)
{
    EXPECT_EQ(plainOrderKey(u8("Cha\u0301vez")), plainOrderKey(u8("Ch\u00E1vez")));
    // In decomposed form the capital would begin with a plain E and sort before "z", so the order
    // has to use the composed letter.
    EXPECT_TRUE(plainOrderLess(u8("zed"), u8("\u00C9clair")));
    EXPECT_TRUE(plainOrderLess(u8("Zed"), u8("apple")));
    EXPECT_TRUE(plainOrderLess(QString(), u8("A")));
    // Equal texts must not be less than each other, or the function could not be used as a sort
    // comparison.
    EXPECT_FALSE(plainOrderLess(u8("b"), u8("b")));
}

TEST(TextFields, LeadingCharactersCutsWholeCharacters)
{
    const QString decomposed = QStringLiteral("Rene\u0301e Jones");   // "é" as e + combining acute
    const QString astral = QString::fromUcs4(U"ab\U0001F600cd");
    struct Case {
        QString text;
        qsizetype count;
        QString expected;
    } const cases[] = {
        {QStringLiteral("Spring Invitational"), 14, QStringLiteral("Spring Invitat")},
        {QStringLiteral("Short"), 14, QStringLiteral("Short")},
        {decomposed, 4, QStringLiteral("Rene\u0301")},
        {decomposed, 3, QStringLiteral("Ren")},
        {astral, 3, QString::fromUcs4(U"ab\U0001F600")},
        {astral, 2, QStringLiteral("ab")},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), -1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadingCharacters(c.text, c.count), c.expected) << c.text.toStdString() << " " << c.count;
}

} // namespace
} // namespace text_fields_test
} // namespace qvl
