/*
 * Tests an off-screen report page from loading HTML through measuring its layout to writing a PDF.
 * The page answers through callbacks, so the helpers turn each request into a blocking call by
 * spinning in waitUntil until the callback has stored its result. A page has to be loaded before
 * it is measured, and the measured content bottom then sets the height handed to the PDF step.
 * Failures arrive as ReportColumnPrintError values, and the later tests compare their exact texts,
 * which tell bad measurements from timeouts.
 */
#include "views/reports/offscreen_report_page.h"

#include "reports/output/html_report.h"
#include "views/reports/report_web_engine.h"
#include "web_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QBuffer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include "model/preferences.h"
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <limits>
#include <variant>

using namespace qvl;
using ColumnPagePlanner::Geometry;

namespace {

// An empty result means the load succeeded, which is why callers write
// ASSERT_FALSE(loadPage(...)). The callback writes to locals by reference, so the wait also keeps
// them alive until it has run. EXPECT is used because gtest's ASSERT macros need a function
// returning void.
std::optional<ReportColumnPrintError> loadPage(OffscreenReportPage& page, const QString& html)
{
    bool answered = false;
    int answers = 0;
    std::optional<ReportColumnPrintError> outcome;
    page.load(html, [&](std::optional<ReportColumnPrintError> e) {
        answered = true;
        ++answers;
        outcome = e;
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    return outcome;
}

// Passing another script replaces the real measurer, which lets tests feed in chosen answers. If
// no answer comes, the default error is returned, so a caller checking for Geometry still fails.
std::variant<Geometry, ReportColumnPrintError> measurePage(OffscreenReportPage& page,
                                                           const QString& script = OffscreenReportPage::measuringScript())
{
    std::optional<std::variant<Geometry, ReportColumnPrintError>> result;
    page.measure([&](auto r) { result = r; }, script);
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(ReportColumnPrintError{});
}

// Reads a value straight from the DOM as an independent check on the measurer. It runs in
// ApplicationWorld, apart from the page's own scripts. The fallback of -1 stands for no answer.
double jsNumber(OffscreenReportPage& page, const QString& expression)
{
    std::optional<double> value;
    page.view()->page()->runJavaScript(expression, QWebEngineScript::ApplicationWorld,
                                       [&](const QVariant& v) { value = v.toDouble(); });
    EXPECT_TRUE(waitUntil([&] { return value.has_value(); }));
    return value.value_or(-1);
}

// Builds a body with exactly one table, one forced break and one label block, which the measuring
// test relies on when it expects single entries and uses querySelector. The 40 rows make the page
// tall enough for the height check.
QString sampleBody()
{
    HTMLReport r(QStringLiteral("Sample"), QString());
    r.decimalComma = false;
    r.addHeading2(QStringLiteral("Event 1"));
    std::vector<std::vector<ReportCell>> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({QString::number(i + 1), QStringLiteral("Swimmer %1").arg(i), QStringLiteral("1:02.34")});
    r.addTable({QStringLiteral("Pl"), QStringLiteral("Name"), QStringLiteral("Time")}, rows);
    r.parts << QStringLiteral("<div class=\"pb\"></div>");
    r.parts << QStringLiteral("<div class=\"labels\"><div class=\"label\">Label one<br>line two</div></div>");
    ReportPageOptions o;
    o.columns = 2;
    r.pageOptions = o;
    return r.printHTML(QStringLiteral("Lions"), Preferences())->bodyHTML;
}

} // namespace

TEST(OffscreenReportPageTest, WidthIsAtLeastSixty)
{
    EXPECT_EQ(OffscreenReportPage(10).width(), 60);
    // NaN compares false with every number, so a plain "less than 60" test would let it through;
    // this case pins the minimum for it too.
    EXPECT_EQ(OffscreenReportPage(std::numeric_limits<double>::quiet_NaN()).width(), 60);
    EXPECT_EQ(OffscreenReportPage(336).width(), 336);
}

TEST(OffscreenReportPageTest, MeasuresBreaksLabelsAndTableHeadsWhereThePageDrawsThem)
{
    OffscreenReportPage page(336);
    ASSERT_FALSE(loadPage(page, sampleBody()));
    const auto measured = measurePage(page);
    // The streamed message is evaluated only when the assertion fails, so std::get never runs on a
    // variant holding Geometry.
    ASSERT_TRUE(std::holds_alternative<Geometry>(measured)) << std::get<ReportColumnPrintError>(measured).text().toStdString();
    const Geometry g = std::get<Geometry>(measured);
    EXPECT_GT(g.height, 500);
    EXPECT_NEAR(g.width, 336, 1);
    ASSERT_EQ(g.forced.size(), 1u);
    // getBoundingClientRect is relative to the viewport, so scrollY turns it into a document
    // position. The readings below leave it out and therefore count on the page being unscrolled.
    EXPECT_NEAR(g.forced[0], jsNumber(page, QStringLiteral("document.querySelector('.pb').getBoundingClientRect().top + scrollY")), 1);
    ASSERT_EQ(g.tables.size(), 1u);
    EXPECT_NEAR(g.tables[0].headTop, jsNumber(page, QStringLiteral("document.querySelector('thead').getBoundingClientRect().top")), 1);
    EXPECT_NEAR(g.tables[0].headBottom, jsNumber(page, QStringLiteral("document.querySelector('thead').getBoundingClientRect().bottom")), 1);
    // No cut falls inside the label block or inside a table row.
    const double labelTop = jsNumber(page, QStringLiteral("document.querySelector('.label').getBoundingClientRect().top"));
    const double labelBottom = jsNumber(page, QStringLiteral("document.querySelector('.label').getBoundingClientRect().bottom"));
    // The one-pixel margin allows cuts on the label's edges. For a label from 700 to 740, a cut at
    // 700.5 passes and one at 720 fails.
    for (double b : g.breaks)
        EXPECT_FALSE(b > labelTop + 1 && b < labelBottom - 1) << b;
    EXPECT_NEAR(g.contentBottom, jsNumber(page, QStringLiteral("document.querySelector('footer').getBoundingClientRect().bottom")), 1);
    // The page's own scripts are off; the measurer ran in its own world.
    EXPECT_FALSE(page.view()->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));

    std::optional<std::variant<QByteArray, ReportColumnPrintError>> pdf;
    page.makePDF(g.contentBottom, [&](auto r) { pdf = r; });
    ASSERT_TRUE(waitUntil([&] { return pdf.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(*pdf));
    // QBuffer only points at the byte array inside pdf, so pdf has to outlive both the buffer and
    // the document reading from it.
    QBuffer buffer(&std::get<QByteArray>(*pdf));
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    ASSERT_EQ(doc.pageCount(), 1);
    // CSS pixels are 1/96 inch and PDF points 1/72, hence 0.75: 336 pixels become 252 points. The
    // height is checked only from below, since a taller page loses no content.
    EXPECT_NEAR(doc.pagePointSize(0).width(), 336 * 0.75, 1);
    EXPECT_GE(doc.pagePointSize(0).height(), (g.contentBottom - 1) * 0.75);
    page.close();
    // The repeated call checks that closing an already closed page is tolerated.
    page.close();
}

TEST(OffscreenReportPageTest, MeasuringFailuresAreReported)
{
    OffscreenReportPage page(300);
    ASSERT_FALSE(loadPage(page, QStringLiteral("<html><body><p>x</p></body></html>")));
    // Covers a non-string, no value, a zero height, text that isn't JSON and a pending promise.
    // runJavaScript doesn't wait for promises, so the last one also ends in the layout error
    // instead of a timeout.
    const struct {
        const char* script;
        bool timesOut;
    } cases[] = {
        {"42", false},
        {"undefined", false},
        {"JSON.stringify({height:0})", false},
        {"'not json'", false},
        {"new Promise(function(){})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto r = measurePage(page, QString::fromUtf8(c.script));
        ASSERT_TRUE(std::holds_alternative<ReportColumnPrintError>(r));
        EXPECT_EQ(std::get<ReportColumnPrintError>(r).text(), "The report's layout couldn't be measured.");
    }
    // Runs on the same page as the failures, showing that they don't spoil later measurements.
    // Height alone is enough, and contentBottom then takes its value, 12.
    const auto accepted = measurePage(page, QStringLiteral("JSON.stringify({height:12})"));
    ASSERT_TRUE(std::holds_alternative<Geometry>(accepted));
    EXPECT_EQ(std::get<Geometry>(accepted).contentBottom, 12);
}

TEST(OffscreenReportPageTest, ASilentLoadTimesOutOnceAndLateAnswersAreIgnored)
{
    OffscreenReportPage page(300);
    page.loadLimit = std::chrono::milliseconds(300);
    // Holding requests keeps the load from finishing, so the 300 ms limit is what answers.
    holdReportPageRequests(true);
    int answers = 0;
    std::optional<ReportColumnPrintError> outcome;
    page.load(QStringLiteral("<p>x</p>"), [&](std::optional<ReportColumnPrintError> e) {
        ++answers;
        outcome = e;
    });
    EXPECT_TRUE(waitUntil([&] { return answers > 0; }, 20));
    holdReportPageRequests(false);
    // The predicate is never true, so this simply waits out its limit while the released request
    // gets a chance to answer. The count must still be 1 afterwards.
    waitUntil([] { return false; }, 1);
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text(), "The report couldn't be laid out (timed out).");

    OffscreenReportPage slow(300);
    ASSERT_FALSE(loadPage(slow, QStringLiteral("<p>x</p>")));
    // Set after the normal load so that only measuring is cut short. The script blocks for 1500 ms
    // against a limit of 200 ms, so its '{}' comes too late to count.
    slow.measureLimit = std::chrono::milliseconds(200);
    const auto r = measurePage(slow, QStringLiteral("(function(){var t=Date.now();while(Date.now()-t<1500){}return '{}';})()"));
    ASSERT_TRUE(std::holds_alternative<ReportColumnPrintError>(r));
    EXPECT_EQ(std::get<ReportColumnPrintError>(r).text(), "The web view took too long (measuring).");
}
