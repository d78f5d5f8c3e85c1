/*
 * Feeds small RTF documents to `plainTextFromRTF` and compares the plain text that comes back. One
 * table covers characters, layout words, skipped groups and malformed input; a second test covers
 * nesting depth and size. Malformed input and exceeded bounds both show as empty text, not as an
 * exception.
 */
#include "platform/rtf/plain_text.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(PlainTextFromRTF, HandMadeSnippets)
{
    const struct {
        const char* what;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"plain words", "{\\rtf1\\ansi Warm up 400}", QStringLiteral("Warm up 400")},
        {"code page byte", "{\\rtf1\\ansi Caf\\'e9}", QStringLiteral("Caf\u00e9")},
        {"windows-1252 high byte", "{\\rtf1\\ansi 4\\'d7100 \\'96 easy}", QStringLiteral("4\u00d7100 \u2013 easy")},
        {"unicode with fallback", "{\\rtf1\\ansi A\\u8212?B}", QStringLiteral("A\u2014B")},
        {"unicode with two fallbacks", "{\\rtf1\\ansi\\uc2 A\\u8212\\'97\\'97B}", QStringLiteral("A\u2014B")},
        {"paragraphs, lines and tabs", "{\\rtf1 One\\par Two\\line Three\\tab Four\\par}",
         QStringLiteral("One\nTwo\nThree\tFour\n")},
        {"skipped destinations, nested",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1 Times;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "{\\*\\expandedcolortbl;;}{\\info{\\title Secret}}{\\stylesheet{\\s1 Heading;}}Kick 8x50}",
         QStringLiteral("Kick 8x50")},
        {"field instructions skipped, result kept",
         "{\\rtf1 See {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt the plan}}.}", QStringLiteral("See the plan.")},
        {"escaped braces and backslash", "{\\rtf1 a\\{b\\}c\\\\d}", QStringLiteral("a{b}c\\d")},
        {"line breaks in the source are not text", "{\\rtf1 one\r\ntwo}", QStringLiteral("onetwo")},
        {"another code page", "{\\rtf1\\ansi\\ansicpg1251 \\'c0}", QStringLiteral("\u0410")},
        {"not RTF", "Warm up 400", QString()},
        {"unbalanced close", "{\\rtf1 a}}", QString()},
        {"bad hex", "{\\rtf1 \\'zz}", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // QString() equals any empty string, so the rows expecting it accept null and empty alike.
        EXPECT_EQ(plainTextFromRTF(c.rtf), c.text);
    }
}

TEST(PlainTextFromRTF, BoundsGiveEmptyText)
{
    // The 200 inner groups are all closed again, so it is the depth that empties the result, not a
    // missing brace.
    QByteArray deep = "{\\rtf1 ";
    for (int i = 0; i < 200; ++i)
        deep += "{";
    deep += "x";
    for (int i = 0; i < 200; ++i)
        deep += "}";
    deep += "}";
    EXPECT_EQ(plainTextFromRTF(deep), QString());

    QByteArray shallow = "{\\rtf1 {{{x}}}}";
    EXPECT_EQ(plainTextFromRTF(shallow), QStringLiteral("x"));

    const QByteArray large = "{\\rtf1 " + QByteArray(2 * 1024 * 1024, 'a') + "}";
    EXPECT_EQ(plainTextFromRTF(large), QString());
    // A million letters come back whole while 2097152 give nothing, so the limit lies between the
    // two.
    const QByteArray fits = "{\\rtf1 " + QByteArray(1000 * 1000, 'a') + "}";
    EXPECT_EQ(plainTextFromRTF(fits).size(), 1000 * 1000);

    // The wrapper adds 8 bytes, which puts the input just over `maxInputBytes`.
    const QByteArray tooBig = "{\\rtf1 " + QByteArray(rtf::maxInputBytes, ' ') + "}";
    EXPECT_EQ(plainTextFromRTF(tooBig), QString());
}

} // namespace
} // namespace qvl
