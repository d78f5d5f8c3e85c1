// qvl-report: builds one catalog report from a database file and writes it
// as HTML, CSV or PDF, as the Reports page and the report window would.
// Exit status: 0 written, 1 the database or the output could not be used,
// 2 an unknown report, meet or field, a report not available yet, or
// arguments that cannot be read.

#include "tools/report_command.h"

#include "platform/error.h"
#include "views/reports/report_web_engine.h"
#include "views/reports/report_window.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace qvl;
using namespace qvl::tools;

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

bool writeText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        printLine(stderr, path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    file.write(text.toUtf8());
    if (!file.commit()) {
        printLine(stderr, path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

// Prints the report the way the report window's Save PDF does, off-screen.
int writePDF(const HTMLReport& report, const TeamDatabase& database, const QString& path)
{
    ReportWindow window(report, database.name, database.preferences);
    window.chooseSaveFile = [path](const QString&, const QString&, const QString&) { return std::optional(path); };
    QEventLoop loop;
    QString outcome;
    QObject::connect(&window, &ReportWindow::statusChanged, &loop, [&](const QString& status) {
        if (status.startsWith(QLatin1String("Saved PDF")) || status.startsWith(QLatin1String("PDF failed"))) {
            outcome = status;
            loop.quit();
        }
    });
    QTimer::singleShot(120000, &loop, [&] {
        outcome = QStringLiteral("PDF failed: timed out");
        loop.quit();
    });
    window.savePDF();
    loop.exec();
    // The web pages are deleted later; they must be gone before the
    // application object takes the shared profile with it.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (outcome != QLatin1String("Saved PDF")) {
        printLine(stderr, outcome);
        return 1;
    }
    return 0;
}

} // namespace

// The web engine frees some of its own objects with a sized delete whose size
// differs from the allocation (inside Chromium, built without the sanitizer);
// only that check is off, and only the engine's own long-lived memory is
// kept out of the leak report.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libQt6Pdf.so\nleak:libudev.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto parsed = parseReportArguments(arguments);
    if (const QString* message = std::get_if<QString>(&parsed)) {
        printLine(stderr, *message);
        printLine(stderr, reportToolUsage());
        return 2;
    }
    const ReportRequest& request = std::get<ReportRequest>(parsed);
    if (request.list) {
        for (const QString& line : reportCatalogListing())
            printLine(stdout, line);
        return 0;
    }

    // The web engine needs its scheme before the application object exists;
    // only a PDF needs the web engine at all.
    const bool pdf = !request.pdfPath.isEmpty();
    if (pdf) {
        // A tool run as root or in a container has no namespaces for the
        // web engine's sandbox, and the offscreen platform has no GPU.
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-dev-shm-usage");
        prepareReportWebEngine();
    }
    std::unique_ptr<QCoreApplication> app(pdf ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));

    TeamDatabase database;
    try {
        database = openReportDatabase(request.databasePath);
    } catch (const Error& error) {
        printLine(stderr, error.title() + QLatin1Char(' ') + error.detail());
        return 1;
    }
    auto built = !request.seasonPlanName.isEmpty()       ? buildSeasonPlanPrint(database, request)
                 : !request.attendanceTeamCode.isEmpty() ? buildAthleteAttendancePrint(database, request)
                                                         : buildCatalogReport(database, request);
    if (const QString* message = std::get_if<QString>(&built)) {
        printLine(stderr, *message);
        return 2;
    }
    HTMLReport report = std::get<HTMLReport>(std::move(built));
    // A pinned clock pins the page's print date too, so a written page can be
    // compared with a golden.
    if (request.now)
        report.printDate = *request.now;
    if (!request.htmlPath.isEmpty())
        return writeText(request.htmlPath, report.html(database.name, database.preferences)) ? 0 : 1;
    if (!request.csvPath.isEmpty())
        return writeText(request.csvPath, report.csvText()) ? 0 : 1;
    return writePDF(report, database, request.pdfPath);
}
