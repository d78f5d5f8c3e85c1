/*
 * Builds small reports in code, puts a window over each and drives it the way a user would: load
 * the page, save it as HTML, CSV or PDF, print it, close it. The save panel and the print dialog
 * are callbacks on the window, so a test scripts their answers and nothing blocks on a dialog.
 * Page loading, PDF making and column layout finish later, in the event loop, so a test starts the
 * action and waits on the window's status or flags before it reads the result. Files go to a
 * temporary folder and are read back. The size of the last closed window and the list of open
 * windows outlive a single test.
 */
#include "views/reports/report_window.h"

#include "model/preferences.h"
#include "platform/user_defaults.h"
#include "reports/output/html_report.h"
#include "web_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPdfDocument>
#include <QPrinter>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

using namespace qvl;

namespace {

// The title holds a slash and a colon, which a suggested file name must lose, and each name holds
// a comma, which CSV must quote. Without a column count the page options stay unset, so the report
// has no layout of its own.
HTMLReport roster(int rows, std::optional<qint64> columns = std::nullopt)
{
    HTMLReport r(QStringLiteral("Roster / Spring: A"), QStringLiteral("Lions"));
    r.decimalComma = false;
    if (columns) {
        ReportPageOptions o;
        o.columns = *columns;
        r.pageOptions = o;
    }
    r.addHeading2(QStringLiteral("Athletes"));
    std::vector<std::vector<ReportCell>> body;
    for (int i = 1; i <= rows; ++i)
        body.push_back({QStringLiteral("Swimmer%1, Ann").arg(i), QStringLiteral("1:02.30"),
                        ReportCell::html(QStringLiteral("30.50 <b>(30.50)</b>  1:02.30 <b>(31.80)</b>"))});
    r.addTable({QStringLiteral("Name"), QStringLiteral("Time"), QStringLiteral("Splits")}, std::move(body));
    return r;
}

// Answers the print dialog with a cancel, so a window that prints can't hang a test run. A test
// that looks at the printer replaces askPrinter on the returned window before it calls
// printReport.
std::unique_ptr<ReportWindow> window(const HTMLReport& r)
{
    auto w = std::make_unique<ReportWindow>(r, QStringLiteral("Lions"), Preferences());
    w->askPrinter = [](QPrinter&) { return false; };
    return w;
}

bool pageLoaded(ReportWindow& w)
{
    // Generous: a page of megabytes on a busy machine.
    return waitUntil([&] { return w.pageLoaded(); }, 300);
}

// Turns the page's asynchronous answer into a return value by running the event loop until the
// callback has filled it. No answer in time reads as an empty string, so the comparison in the
// test fails instead of the test hanging.
QString pageText(ReportWindow& w, const QString& expression)
{
    std::optional<QString> value;
    w.webView()->page()->runJavaScript(expression, QWebEngineScript::ApplicationWorld,
                                       [&](const QVariant& v) { value = v.toString(); });
    waitUntil([&] { return value.has_value(); });
    return value.value_or(QString());
}

// The document reads from the buffer, and the buffer from the bytes, so both are declared before
// it and outlive it. A file that can't be opened gives no bytes and so no pages, which fails a
// check for more than one.
int pdfPages(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray bytes = f.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    return doc.pageCount();
}

} // namespace

TEST(ReportWindowTest, ShowsAPageOfSeveralMegabytesFromMemory)
{
    const HTMLReport r = roster(23000);
    auto w = window(r);
    // Qt WebEngine's setHtml doesn't show content above 2 MB. The page must be larger than that
    // for this test to mean anything, so a shorter markup stops the test here.
    ASSERT_GT(w->html().toUtf8().size(), 3'000'000);
    w->show();
    ASSERT_TRUE(pageLoaded(*w));
    EXPECT_EQ(pageText(*w, QStringLiteral("document.title")), "Roster / Spring: A");
    EXPECT_EQ(pageText(*w, QStringLiteral("String(document.querySelectorAll('tbody tr').length)")), "23000");
    EXPECT_EQ(w->windowTitle(), "Roster / Spring: A");
}

TEST(ReportWindowTest, SizeAndButtonsFollowTheReport)
{
    HTMLReport wide(QStringLiteral("Wide"), QString());
    wide.landscape = true;
    wide.addNote(QStringLiteral("no tables"));
    auto w = window(wide);
    EXPECT_EQ(w->width(), 1100);
    // The button is found by its object name. A report that holds only a note has no table to
    // write as CSV, so the button is absent rather than disabled.
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("Save CSV")));
    // The page options win over the report's own flag: landscape is still true here, yet the
    // window opens 900 wide instead of 1100.
    ReportPageOptions portrait;
    portrait.orientation = ReportOrientation::portrait;
    wide.pageOptions = portrait;
    EXPECT_EQ(window(wide)->width(), 900);
    EXPECT_TRUE(window(roster(1))->findChild<QPushButton*>(QStringLiteral("Save CSV")));
}

TEST(ReportWindowTest, SavesHtmlAndCsvAndReportsFailures)
{
    QTemporaryDir dir;
    auto w = window(roster(3));
    QString suggested;
    QString answer;
    // Plays the save panel. It reads the answer when it is called, so changing the variable steers
    // the next save, and an empty answer is a cancel.
    w->chooseSaveFile = [&](const QString&, const QString& name, const QString&) -> std::optional<QString> {
        suggested = name;
        return answer.isEmpty() ? std::nullopt : std::optional<QString>(answer);
    };
    answer = dir.filePath(QStringLiteral("r.html"));
    w->saveHTML();
    EXPECT_FALSE(suggested.contains('/'));
    EXPECT_FALSE(suggested.contains(':'));
    EXPECT_EQ(w->status(), "Saved HTML");
    QFile html(answer);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(html.readAll()), w->html());

    answer = dir.filePath(QStringLiteral("r.csv"));
    w->saveCSV();
    EXPECT_EQ(w->status(), "Saved CSV");
    QFile csv(answer);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The title, the team, an empty line, the heading and then the table. The name is quoted for
    // its comma, while the splits cell loses its bold tags and keeps its two spaces.
    EXPECT_TRUE(bytes.startsWith("Roster / Spring: A\nLions\n\nAthletes\nName,Time,Splits\n\"Swimmer1, Ann\",1:02.30,30.50 (30.50)  1:02.30 (31.80)"));
    EXPECT_FALSE(bytes.endsWith('\n'));

    // The folder doesn't exist, so the file can't be opened. The same path serves both failing
    // saves below.
    answer = dir.filePath(QStringLiteral("missing/folder/r.html"));
    w->saveHTML();
    EXPECT_TRUE(w->status().startsWith("HTML failed: ")) << w->status().toStdString();
    // "HTML failed: " is 13 characters long, so a longer status means that a reason follows it.
    EXPECT_GT(w->status().size(), 13);
    w->saveCSV();
    EXPECT_TRUE(w->status().startsWith("CSV failed: "));

    // A cancelled panel changes nothing.
    answer.clear();
    w->saveHTML();
    EXPECT_TRUE(w->status().startsWith("CSV failed: "));

    w->copyHTML();
    EXPECT_EQ(w->status(), "Copied");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The clipboard holds the markup twice, as rich text and as plain text, so a plain editor
    // receives the source.
    EXPECT_EQ(data->html(), w->html());
    EXPECT_EQ(data->text(), w->html());
}

TEST(ReportWindowTest, SavesOneColumnAndColumnPdfs)
{
    QTemporaryDir dir;
    auto one = window(roster(200));
    one->show();
    ASSERT_TRUE(pageLoaded(*one));
    const QString onePath = dir.filePath(QStringLiteral("one.pdf"));
    one->chooseSaveFile = [&](const QString&, const QString&, const QString&) { return std::optional<QString>(onePath); };
    one->savePDF();
    // The status is empty until the PDF is written or has failed, so the first text in it is the
    // outcome.
    ASSERT_TRUE(waitUntil([&] { return !one->status().isEmpty(); }, 120));
    EXPECT_EQ(one->status(), "Saved PDF");
    EXPECT_GT(pdfPages(onePath), 1);

    auto columns = window(roster(400, 2));
    QStringList statuses;
    // Connected before the first save, so that its "Preparing columns…" is in the list when the
    // messages are counted at the end.
    QObject::connect(columns.get(), &ReportWindow::statusChanged, [&](const QString& s) { statuses << s; });
    const QString columnPath = dir.filePath(QStringLiteral("columns.pdf"));
    columns->chooseSaveFile = [&](const QString&, const QString&, const QString&) { return std::optional<QString>(columnPath); };
    columns->savePDF();
    // Print while the column PDF is being made is refused.
    columns->printReport();
    // No event loop has run since savePDF, so the column job can't have finished by now.
    EXPECT_EQ(columns->status(), "Columns are still being prepared — try again in a moment.");
    // Waits on the flag, not on the status, because the refused print has already put a text
    // there.
    ASSERT_TRUE(waitUntil([&] { return !columns->preparingColumns(); }, 300));
    EXPECT_EQ(columns->status(), "Saved PDF");
    const int pages = pdfPages(columnPath);
    EXPECT_GT(pages, 1);
    // The same paper again: the PDF is made once.
    columns->savePDF();
    ASSERT_TRUE(waitUntil([&] { return !columns->preparingColumns(); }, 300));
    EXPECT_EQ(statuses.count(QStringLiteral("Preparing columns…")), 1);
}

TEST(ReportWindowTest, AColumnJobThatTimesOutPrintsInOneColumn)
{
    auto w = window(roster(30, 3));
    int asked = 0;
    w->askPrinter = [&](QPrinter& printer) {
        ++asked;
        EXPECT_FALSE(printer.fullPage()); // the plain print, with its margins
        return false;
    };
    // One millisecond is too short to load the page, so the column job gives up in its first step.
    // The limit stays in force for the PDF below.
    w->columnLimits.load = std::chrono::milliseconds(1);
    w->printReport();
    ASSERT_TRUE(waitUntil([&] { return asked > 0; }, 60));
    // The cancelled dialog doesn't overwrite this message.
    EXPECT_EQ(w->status(), "Columns couldn't be prepared — printing in one column.");
    EXPECT_FALSE(w->preparingColumns());

    QTemporaryDir dir;
    w->chooseSaveFile = [&](const QString&, const QString&, const QString&) {
        return std::optional<QString>(dir.filePath(QStringLiteral("x.pdf")));
    };
    w->savePDF();
    ASSERT_TRUE(waitUntil([&] { return !w->preparingColumns(); }, 60));
    // Printing falls back to one column, but saving a PDF doesn't: it reports the failure and
    // leaves the choice to the user.
    EXPECT_EQ(w->status(), "PDF failed: The report couldn't be laid out (timed out).");
}

TEST(ReportWindowTest, OpenWindowsStayUntilClosedAndAnotherOpens)
{
    ReportWindow* first = openReportWindow(roster(1), QStringLiteral("Lions"), Preferences());
    ReportWindow* second = openReportWindow(roster(2), QStringLiteral("Lions"), Preferences());
    EXPECT_TRUE(reportWindows().contains(first));
    EXPECT_TRUE(reportWindows().contains(second));
    first->close();
    ReportWindow* third = openReportWindow(roster(3), QStringLiteral("Lions"), Preferences());
    // Opening the third window is what drops the closed first one from the list. The count of 2
    // also needs that no earlier test left a window open.
    const auto open = reportWindows();
    EXPECT_EQ(open.size(), 2);
    EXPECT_TRUE(open.contains(second));
    EXPECT_TRUE(open.contains(third));
    second->close();
    third->close();
    // One more opening clears the second and third window from the list, in the same way as the
    // third cleared the first.
    openReportWindow(roster(1), QStringLiteral("Lions"), Preferences())->close();
}

namespace report_window_test {

// A table as wide as a page allows, its last column "H/L".
HTMLReport wideTable()
{
    HTMLReport r(QStringLiteral("Top Times — a title long enough to need more than one line beside the buttons "
                                "of the window's bar"),
                 QStringLiteral("Lions"));
    QStringList head;
    for (int c = 0; c < 11; ++c)
        head << QStringLiteral("Column %1").arg(c + 1);
    head << QStringLiteral("H/L");
    std::vector<std::vector<ReportCell>> body;
    // Cells count from 0, so the first row ends with "Cell 0.10" and "H". The print test looks for
    // that cell and for the "H/L" heading to see that no column was cut off.
    for (int i = 0; i < 60; ++i) {
        std::vector<ReportCell> row;
        for (int c = 0; c < 11; ++c)
            row.push_back(QStringLiteral("Cell %1.%2").arg(i).arg(c));
        row.push_back(QStringLiteral("H"));
        body.push_back(std::move(row));
    }
    r.addTable(head, std::move(body));
    return r;
}

// Needs the pdftotext tool on the path; the last argument sends its text to standard output. A
// tool that can't start or takes over a minute gives an empty string, so checks for a text fail.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace report_window_test

// Opens centred over the window it came from and whole on the screen, keeps
// a long title whole, closes with Esc and with Ctrl+W, and opens the next
// report of the same orientation at the size it was closed at.
TEST(ReportWindowTest, PlacedOverItsWindowClosedByKeysAndSizedAsLastClosed)
{
    // Smaller than the report window, inside the 800 × 800 screen of the
    // tests, where the window centred over it fits.
    QWidget main;
    // The centre lies at about (400, 400), the middle of the screen, so a larger window centred
    // there has equal room on all sides.
    main.setGeometry(100, 150, 600, 500);
    main.show();
    auto w = window(report_window_test::wideTable());
    w->placeOver(&main);
    // The distance is the sum of both axes, which leaves about one pixel each for rounding.
    EXPECT_LE((w->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2)
        << w->frameGeometry().x() << ',' << w->frameGeometry().y() << ' ' << w->width() << 'x' << w->height() << " screen "
        << w->screen()->availableGeometry().width() << 'x' << w->screen()->availableGeometry().height();
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));

    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::processEvents();
    auto* title = w->findChild<QLabel*>(QStringLiteral("reportTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->wordWrap());
    // The label is at least as tall as its wrapped text needs at its present width, so no line of
    // the title is cut.
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        auto shown = window(roster(2));
        shown->show();
        shown->activateWindow();
        // Shortcuts reach only an active window, so the keys must wait for this. Each key gets a
        // window of its own, since the first one closes it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
        QTest::keySequence(shown.get(), keys);
        EXPECT_FALSE(shown->isVisible());
    }

    auto sized = window(roster(2));
    sized->show();
    sized->resize(1010, 640);
    sized->close();
    // Closing stored the size, and a new window takes it when it is made, before it is shown.
    EXPECT_EQ(window(roster(1))->size(), QSize(1010, 640));
    HTMLReport wide(QStringLiteral("Wide"), QString());
    wide.landscape = true;
    wide.addNote(QStringLiteral("no tables"));
    EXPECT_EQ(window(wide)->width(), 1100); // the other orientation keeps its own
    // The stored size lives in the standard defaults, shared with the other tests, one of which
    // expects a portrait window to be 900 wide.
    UserDefaults::standard().setValue(QStringLiteral("reportWindow.portraitSize"), QVariant());
}

// Print ▸ Print to File writes the web engine's PDF: text that can be read,
// every column on the page, and about the size Save PDF writes.
TEST(ReportWindowTest, PrintingToAFileWritesTheSamePdfAsSavePdf)
{
    QTemporaryDir dir;
    auto w = window(report_window_test::wideTable());
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    // An output file name makes the printer write to a file, and true accepts the dialog.
    w->askPrinter = [&](QPrinter& printer) {
        printer.setOutputFileName(printed);
        return true;
    };
    w->chooseSaveFile = [&](const QString&, const QString&, const QString&) { return std::optional<QString>(saved); };
    w->show();
    w->printReport();
    ASSERT_TRUE(waitUntil([&] { return w->status().startsWith(QStringLiteral("Printed to")); }, 120)) << w->status().toStdString();
    EXPECT_EQ(w->status(), QStringLiteral("Printed to printed.pdf"));
    w->savePDF();
    // Waits for this exact text, because the status still holds the print's message when the save
    // begins.
    ASSERT_TRUE(waitUntil([&] { return w->status() == QStringLiteral("Saved PDF"); }, 120));

    const QString text = report_window_test::pdfText(printed);
    EXPECT_TRUE(text.contains(QStringLiteral("H/L"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cell 0.10")));
    const qint64 printedSize = QFileInfo(printed).size();
    const qint64 savedSize = QFileInfo(saved).size();
    ASSERT_GT(savedSize, 0);
    EXPECT_GT(printedSize, 0);
    // The printed file may be smaller than the saved one, but not over twice its size; the page
    // counts must match exactly.
    EXPECT_LE(printedSize, 2 * savedSize);
    EXPECT_EQ(pdfPages(printed), pdfPages(saved));
}
