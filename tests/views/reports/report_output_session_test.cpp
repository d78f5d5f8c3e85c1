// A report as a user meets it: a long results report with split cells
// opened in its window, in one column and in two, saved as PDF, HTML and CSV
// and read back. When QVL_SHOTS_DIR names a folder, the window pictures and
// the saved files are kept there. QVL_REPORT_ROWS sets the number of result
// rows (1,500 unless set; 10,000 is the size looked at by hand, which takes
// minutes under the sanitizer).

#include "views/reports/report_window.h"

#include "common/gui_test_support.h"
#include "model/preferences.h"
#include "reports/output/html_report.h"
#include "ui/appearance.h"
#include "web_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace qvl;

namespace {

// Rows are dealt out in events of at most 250, each with its own heading and table, so 600 rows
// make tables of 250, 250 and 100. The place starts again at 1 in each event, while the row number
// runs on through the report. That makes "Row1" to "Row1500" usable as markers when the saved PDF
// is searched for its first and last row.
HTMLReport meetResults(int rows, qint64 columns)
{
    HTMLReport r(QStringLiteral("Meet Results"), QStringLiteral("Spring Invitational · Yards ·  · Lions"));
    r.decimalComma = false;
    ReportPageOptions o;
    o.columns = columns;
    r.pageOptions = o;
    int row = 0;
    for (int event = 1; row < rows; ++event) {
        r.addHeading2(QStringLiteral("Event %1 · Girls 100 Free").arg(event));
        std::vector<std::vector<ReportCell>> body;
        for (int place = 1; place <= 250 && row < rows; ++place) {
            ++row;
            // The time takes its hundredths from the row number, padded to two digits: row 7 gives
            // 1:02.07 and row 1500 gives 1:02.00. The last cell is HTML with bold parts, so the
            // savers meet markup as well as plain text.
            body.push_back({QString::number(place), QStringLiteral("Row%1 Swimmer").arg(row), QStringLiteral("LIO"),
                            QStringLiteral("1:02.%1").arg(row % 100, 2, 10, QLatin1Char('0')),
                            ReportCell::html(QStringLiteral("30.50 <b>(30.50)</b>  1:02.30 <b>(31.80)</b>"))});
        }
        r.addTable({QStringLiteral("Pl"), QStringLiteral("Name"), QStringLiteral("Team"), QStringLiteral("Time"),
                    QStringLiteral("Splits")},
                   std::move(body),
                   {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l")},
                   QStringLiteral("compact"));
    }
    return r;
}

// QTemporaryDir deletes its folder when the test ends, so files survive only with the environment
// variable set. Neither branch creates a folder.
QString keptPath(QTemporaryDir& scratch, const QString& name)
{
    const QString folder = qEnvironmentVariable("QVL_SHOTS_DIR");
    return folder.isEmpty() ? scratch.filePath(name) : QDir(folder).filePath(name);
}

// The "-" argument sends the text to standard output instead of a file beside the PDF. If the
// program can't start, the result is an empty string, which makes the text checks fail.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(300000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pageCount(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // The byte array and the buffer are declared before the document because it reads through
    // them, and locals are destroyed in reverse order.
    QByteArray bytes = f.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    return doc.pageCount();
}

// This has to return void because ASSERT_TRUE leaves the function with a plain return. A failed
// wait therefore ends this helper but not the test that called it.
void saveAll(ReportWindow& w, QTemporaryDir& scratch, const QString& stem)
{
    for (const char* kind : {"pdf", "html", "csv"}) {
        const QString path = keptPath(scratch, stem + QLatin1Char('.') + QLatin1String(kind));
        // The path is captured by value because the callback stays in the window after this pass
        // of the loop, when the local path is gone.
        w.chooseSaveFile = [path](const QString&, const QString&, const QString&) { return std::optional<QString>(path); };
        const QString before = w.status();
        if (QLatin1String(kind) == QLatin1String("pdf")) {
            w.savePDF();
            // The PDF is finished some time after savePDF returns. Waiting for either outcome lets
            // a failed save end the wait at once, and the check below then prints its message. The
            // HTML and CSV branches don't wait, so their status must be set before the call
            // returns.
            ASSERT_TRUE(waitUntil([&] { return w.status() == "Saved PDF" || w.status().startsWith("PDF failed"); }, 600));
        } else if (QLatin1String(kind) == QLatin1String("html")) {
            w.saveHTML();
        } else {
            w.saveCSV();
        }
        EXPECT_TRUE(w.status().startsWith("Saved")) << w.status().toStdString();
    }
}

} // namespace

TEST(ReportOutputSessionTest, LongResultsInOneAndTwoColumns)
{
    const int rows = qEnvironmentVariableIsSet("QVL_REPORT_ROWS") ? qEnvironmentVariableIntValue("QVL_REPORT_ROWS") : 1500;
    const QString lastRow = QStringLiteral("Row%1").arg(rows);
    QTemporaryDir scratch;
    const Preferences preferences;
    QApplication::setPalette(lightPalette());

    ReportWindow* one = openReportWindow(meetResults(rows, 1), QStringLiteral("Lions"), preferences);
    one->askPrinter = [](QPrinter&) { return false; };
    // The page loads in the background, and its content height passes 1000 only once a good part
    // of the table is laid out. Pictures or files taken earlier could show an empty page.
    ASSERT_TRUE(waitUntil([&] { return one->webView()->page()->contentsSize().height() > 1000; }, 120));
    test::settle(500);
    test::saveScreenshot(*one, QStringLiteral("window-light"));
    // The palette belongs to the whole application, so it is set back to light before the files
    // are saved and the second window is opened.
    QApplication::setPalette(darkPalette());
    test::settle(300);
    test::saveScreenshot(*one, QStringLiteral("window-dark"));
    QApplication::setPalette(lightPalette());
    saveAll(*one, scratch, QStringLiteral("results-one-column"));
    const QString onePdf = keptPath(scratch, QStringLiteral("results-one-column.pdf"));
    // With 1500 rows this asks for more than 15 pages, so fewer than 100 rows a page on average.
    // The two-column check below halves that bound: 1500 / 200 is 7 in whole numbers, so at least
    // 8 pages.
    EXPECT_GT(pageCount(onePdf), rows / 100);

    ReportWindow* two = openReportWindow(meetResults(rows, 2), QStringLiteral("Lions"), preferences);
    two->askPrinter = [](QPrinter&) { return false; };
    ASSERT_TRUE(waitUntil([&] { return two->webView()->page()->contentsSize().height() > 1000; }, 120));
    saveAll(*two, scratch, QStringLiteral("results-two-columns"));
    const QString twoPdf = keptPath(scratch, QStringLiteral("results-two-columns.pdf"));
    const int twoPages = pageCount(twoPdf);
    EXPECT_GT(twoPages, rows / 200);

    // The check comes this late so that a machine without the tool still runs the saves and the
    // page counts, and loses just the text search.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    for (const QString& path : {onePdf, twoPdf}) {
        SCOPED_TRACE(path.toStdString());
        const QString text = pdfText(path);
        // A narrow name cell can wrap between the two words, and pdftotext then puts a line break
        // there, so both forms count. The last row is searched by its first word alone and needs
        // no second form.
        EXPECT_TRUE(text.contains(QStringLiteral("Row1 Swimmer")) || text.contains(QStringLiteral("Row1\nSwimmer")));
        EXPECT_TRUE(text.contains(lastRow)) << pageCount(path);
    }
    one->close();
    two->close();
}
