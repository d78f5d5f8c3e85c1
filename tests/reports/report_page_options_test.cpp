/*
 * Checks the CSS that ReportPageOptions produces and its reading and writing of JSON. The style
 * sheet cases set fields directly on an object and compare text, in places character for
 * character. The JSON cases go through fromJson and compare whole objects, so a default-built
 * object is the yardstick for every fallback.
 */
#include "reports/settings/report_page_options.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qvl;

namespace report_page_options_test {
namespace {

// Expected alone for default options, and last, after the size, shading and column rules, in the
// case that sets those. The literal pieces join without line breaks, so a space moved at a seam
// changes the expected text.
const QString alwaysRules = QStringLiteral(
    "header img.logo { float:left; height:44px; max-width:120px; object-fit:contain; margin:0 12px 0 0; "
    "background:#fff; border-radius:4px; padding:2px; }"
    "img.logo.plain { float:right; height:44px; max-width:120px; object-fit:contain; }"
    "h1.plain { margin:0 0 2px; color:var(--ink); } .plainteam { color:var(--muted); text-transform:uppercase; "
    "letter-spacing:.04em; font-size:11px; } .plainsub { color:var(--muted); margin-bottom:10px; } .plainhead { "
    "border-bottom:2px solid var(--accent); padding-bottom:6px; margin-bottom:12px; overflow:hidden; }");

ReportPageOptions decode(const char* json)
{
    // object() gives an empty object when the text is not valid JSON or holds no object, so a typo
    // in a test string would act like {} and yield defaults.
    return ReportPageOptions::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(ReportPageOptionsTest, DefaultStyleSheetIsTheAlwaysPresentRulesOnly)
{
    EXPECT_EQ(ReportPageOptions().styleSheet(), alwaysRules);
}

TEST(ReportPageOptionsTest, SmallUnshadedTwoColumnsGiveSizesShadingAndColumnRules)
{
    ReportPageOptions o;
    o.textSize = ReportTextSize::small;
    o.shadedRows = false;
    o.columns = 2;
    EXPECT_EQ(o.styleSheet(),
              "body { font-size:10.0px; }header h1, h1.plain { font-size:17.4px; }"
              "header .team, header .sub, .plainsub { font-size:10.4px; }h2 { font-size:12.2px; } h3 { "
              "font-size:10.9px; }table.grid th { font-size:9.1px; }table.grid.compact td, table.grid.compact th { "
              "font-size:9.1px; }p.note, footer { font-size:9.1px; } .label { font-size:9.6px; }"
              "table.grid tbody tr:nth-child(even) td { background:none; }"
              ".mcols { column-count:2; column-gap:18px; }.mcols h2, .mcols h3 { break-after:avoid; "
              "page-break-after:avoid; }.mcols table.grid { width:100%; }"
                  + alwaysRules);
}

TEST(ReportPageOptionsTest, FontSizesFollowTheSizeTable)
{
    // body, h1, team, h2, h3, th, compact, note, label per size.
    const struct {
        ReportTextSize size;
        const char* sizes[9];
    } cases[] = {
        {ReportTextSize::small, {"10.0", "17.4", "10.4", "12.2", "10.9", "9.1", "9.1", "9.1", "9.6"}},
        {ReportTextSize::large, {"13.6", "23.6", "14.2", "16.5", "14.8", "12.4", "12.4", "12.4", "13.0"}},
        {ReportTextSize::extraLarge, {"15.6", "27.2", "16.3", "19.0", "17.0", "14.3", "14.3", "14.3", "15.0"}},
    };
    for (const auto& c : cases) {
        ReportPageOptions o;
        o.textSize = c.size;
        const QString css = o.styleSheet();
        SCOPED_TRACE(css.toStdString());
        // Each search starts just past the previous hit, so the sizes must appear in table order,
        // and the 9.1 that the small size lists three times needs three separate rules.
        qsizetype from = 0;
        for (const char* size : c.sizes) {
            const qsizetype at = css.indexOf(QStringLiteral("font-size:") + QLatin1String(size) + QStringLiteral("px;"), from);
            ASSERT_GE(at, 0) << size;
            from = at + 1;
        }
    }
}

TEST(ReportPageOptionsTest, ColumnCountIsCappedAtThreeAndOneColumnHasNoRules)
{
    ReportPageOptions o;
    o.columns = 7;
    // The field itself holds 7 here, so the cap is applied while writing the CSS, independently of
    // the one in decoding.
    EXPECT_TRUE(o.styleSheet().contains(".mcols { column-count:3;"));
    o.columns = 1;
    EXPECT_FALSE(o.styleSheet().contains(".mcols"));
}

TEST(ReportPageOptionsTest, DecodingIsLenientKeyByKey)
{
    EXPECT_EQ(decode("{}"), ReportPageOptions());
    EXPECT_FALSE(decode("{}").showLogo);
    // Whole numbers are pulled into 1 to 3, so 0 gives 1 and 9 gives 3. A string, a fraction such
    // as 2.5 or a number far outside qint64 gives 1.
    const struct {
        const char* json;
        qint64 columns;
    } columnCases[] = {{"{\"columns\":0}", 1}, {"{\"columns\":9}", 3}, {"{\"columns\":\"2\"}", 1},
                       {"{\"columns\":2}", 2}, {"{\"columns\":2.5}", 1}, {"{\"columns\":-9e300}", 1}};
    for (const auto& c : columnCases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decode(c.json).columns, c.columns);
    }
    // Only showFooter has a usable value. The unknown name, the null, the 1 and the "no" each fall
    // back to their own default without affecting the key that is valid.
    const ReportPageOptions odd =
        decode("{\"textSize\":\"huge\",\"orientation\":null,\"showFooter\":false,\"showLogo\":1,\"shadedRows\":\"no\"}");
    ReportPageOptions expected;
    expected.showFooter = false;
    EXPECT_EQ(odd, expected);
    // Leniency stops at the outermost value: an array or a bare number throws instead of giving
    // defaults.
    EXPECT_THROW(ReportPageOptions::fromJson(QJsonDocument::fromJson("[1]").array()), JsonReadError);
    EXPECT_THROW(ReportPageOptions::fromJson(QJsonValue(3)), JsonReadError);
}

TEST(ReportPageOptionsTest, EncodingRoundTrips)
{
    ReportPageOptions o;
    o.orientation = ReportOrientation::landscape;
    o.textSize = ReportTextSize::extraLarge;
    // 3 is the largest count that decoding lets through; a higher one could not come back equal.
    o.columns = 3;
    o.showHeaderBand = false;
    o.showPrintDate = false;
    o.showLogo = true;
    EXPECT_EQ(ReportPageOptions::fromJson(o.toJson()), o);
    EXPECT_EQ(o.toJson().toObject().value("textSize").toString(), "extraLarge");
    EXPECT_EQ(ReportPageOptions::fromJson(ReportPageOptions().toJson()), ReportPageOptions());
}
} // namespace report_page_options_test
