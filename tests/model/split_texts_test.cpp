/*
 * Checks how split times are turned into text, HTML and report cells in three styles: running
 * times, lap times, or running times with the lap in parentheses. The expected texts depend on the
 * decimal mark, so the fixture points the shared user defaults at its own file before each of its
 * tests. The tests of the report cell and of the style's stored names need no settings and do
 * without the fixture.
 */
#include "model/split_texts.h"

#include "platform/user_defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace split_texts_test {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

using Style = ReportSplitStyle;

// Split texts show times in their display form, so every test fixes the
// decimal-mark setting in a settings file of its own.
class SplitTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file is chosen before the value is set; in the other order the value would land in
        // the defaults that were in use before.
        UserDefaults::useFile(s_dir.filePath(QStringLiteral("splits.ini")));
        // Set again for each test, so the comma chosen in DecimalComma does not reach the tests
        // that run after it.
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    }
    // Static, so the directory outlives the single test object: the shared defaults still point
    // into it when a test has ended.
    static inline QTemporaryDir s_dir;
};

TEST_F(SplitTextsTest, ThreeStyles)
{
    const std::vector<double> splits{30.5, 63.25, 96.0};
    EXPECT_EQ(splitsText(splits, 96.0, Style::cumulative), u8("30.50  1:03.25  1:36.00"));
    // The first split is its own lap and gets no parentheses. The laps after it are 63.25 - 30.5 =
    // 32.75 and 96.0 - 63.25 = 32.75.
    EXPECT_EQ(splitsText(splits, 96.0, Style::both), u8("30.50  1:03.25 (32.75)  1:36.00 (32.75)"));
    EXPECT_EQ(splitsText(splits, 96.0, Style::subtractive), u8("30.50  32.75  32.75"));

    // The final time is a lap of its own only in the subtractive style.
    EXPECT_EQ(splitsText({30.5, 63.25}, 96.0, Style::cumulative), u8("30.50  1:03.25"));
    // The third lap comes from the final time: 96.0 - 63.25 = 32.75.
    EXPECT_EQ(splitsText({30.5, 63.25}, 96.0, Style::subtractive), u8("30.50  32.75  32.75"));
}

TEST_F(SplitTextsTest, UnknownSplits)
{
    // A 0 stands for an unknown split and costs two laps, its own and the next one, as both need
    // it. The lap after those is known again: 130.0 - 96.0 = 34.00.
    EXPECT_EQ(splitsText({30.5, 0, 96.0, 130.0}, std::nullopt, Style::subtractive),
              u8("30.50  \u2014  \u2014  34.00"));
    // Unknown laps at the end are cut; a dash is shown just where a known lap still follows.
    EXPECT_EQ(splitsText({30.5, 0, 96.0}, std::nullopt, Style::subtractive), u8("30.50"));
    EXPECT_EQ(splitsText({30.5, 0, 96.0}, std::nullopt, Style::cumulative), u8("30.50  1:36.00"));
    // 96.0 is known but the split before it is not, so it appears without a lap in parentheses.
    EXPECT_EQ(splitsText({30.5, 0, 96.0}, std::nullopt, Style::both), u8("30.50  1:36.00"));
    // A lap needs the split before it.
    EXPECT_EQ(splitsText({0, 40.0}, std::nullopt, Style::subtractive), QString());
    for (Style style : allCases<Style>()) {
        SCOPED_TRACE(rawValue(style).toStdString());
        // One split equal to the final time adds nothing to it, so the text is empty in each
        // style.
        EXPECT_EQ(splitsText({62.0}, 62.0, style), QString());
        EXPECT_EQ(splitsText({}, std::nullopt, style), QString());
        EXPECT_EQ(splitsText({0, -1}, std::nullopt, style), QString());
    }
}

TEST_F(SplitTextsTest, DecimalComma)
{
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(splitsText({30.5, 63.25}, std::nullopt, Style::subtractive), u8("30,50  32,75"));
    EXPECT_EQ(splitsHTML({30.5, 63.25}, std::nullopt, Style::both), u8("30,50  1:03,25 <b>(32,75)</b>"));
}

TEST_F(SplitTextsTest, HtmlAndReportCells)
{
    const std::vector<double> splits{30.5, 63.25, 96.0};
    EXPECT_EQ(splitsHTML(splits, 96.0, Style::both), u8("30.50  1:03.25 <b>(32.75)</b>  1:36.00 <b>(32.75)</b>"));
    EXPECT_EQ(splitsHTML(splits, 96.0, Style::cumulative), u8("30.50  1:03.25  1:36.00"));

    EXPECT_EQ(splitsCell(splits, 96.0, Style::both),
              ReportCell::html(u8("30.50  1:03.25 <b>(32.75)</b>  1:36.00 <b>(32.75)</b>")));
    // Without a bold lap there is no markup, and the cell stays plain text.
    EXPECT_EQ(splitsCell(splits, 96.0, Style::subtractive), ReportCell(u8("30.50  32.75  32.75")));
    EXPECT_FALSE(splitsCell(splits, 96.0, Style::cumulative).markup);
    // Nothing to show: an empty plain cell, not an empty markup cell.
    EXPECT_EQ(splitsCell({0, 0}, std::nullopt, Style::both), ReportCell());
    EXPECT_FALSE(splitsCell({0, 0}, std::nullopt, Style::both).markup);
}

TEST(ReportCell, OnlyMarkupCellsKeepTheirHtml)
{
    // A unit separator or tags inside data are just text.
    const ReportCell data(u8("\x1f<b>Ann & \"Bo\"</b>"));
    EXPECT_EQ(data.toHtml(), u8("\x1f&lt;b&gt;Ann &amp; &quot;Bo&quot;&lt;/b&gt;"));
    EXPECT_EQ(ReportCell::html(u8("<b>(32.75)</b>")).toHtml(), u8("<b>(32.75)</b>"));
    // Equality looks at the kind of cell as well as at its text.
    EXPECT_NE(ReportCell(u8("x")), ReportCell::html(u8("x")));
}

TEST(ReportSplitStyle, RawValues)
{
    EXPECT_EQ(allCases<ReportSplitStyle>(), (std::vector<Style>{Style::cumulative, Style::subtractive, Style::both}));
    EXPECT_EQ(readJson<Style>(QJsonValue(u8("subtractive"))), Style::subtractive);
    EXPECT_EQ(writeJson(Style::both), QJsonValue(u8("both")));
    // Stored names are matched with their case, so "Both" is not "both".
    EXPECT_THROW(readJson<Style>(QJsonValue(u8("Both"))), JsonReadError);
}

} // namespace
} // namespace split_texts_test
} // namespace qvl
