#include "views/reports/report_web_engine.h"
#include "views/reports/report_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWebEngineView>
#include <QtGlobal>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

bool anyWebViewLeft()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](QWidget* w) { return qobject_cast<QWebEngineView*>(w) != nullptr; });
}

// Pages are deleted later; they must be gone before the application ends
// and takes the shared profile with it. A page closed while the engine was
// still printing it goes only when that PDF comes back (a test whose step
// timed out can end before that), so wait for it, within reason.
class DeleteClosedPages : public ::testing::Environment {
public:
    void TearDown() override
    {
        // A closed report window goes when the next report opens; after the
        // last test none opens, and waiting for it would take the whole 30 s.
        for (const QPointer<qvl::ReportWindow>& window : qvl::reportWindows()) {
            if (window && !window->isVisible())
                window->deleteLater();
        }
        QElapsedTimer waited;
        waited.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (anyWebViewLeft() && waited.elapsed() < 30000);
    }
};

[[maybe_unused]] ::testing::Environment* const deleteClosedPages =
    ::testing::AddGlobalTestEnvironment(new DeleteClosedPages);

} // namespace

// The web engine in tests: no sandbox (the tests may run as root or inside
// a container without the namespaces the sandbox needs) and no GPU (the
// offscreen platform has none).
void qvlTestBeforeApplication()
{
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-dev-shm-usage");
    qvl::prepareReportWebEngine();
}

// The web engine library frees some of its own objects with a sized delete
// whose size differs from the allocation (inside Chromium, compiled without
// the sanitizer); AddressSanitizer reports that as a type mismatch before
// any of our code runs. Only that check is off for this program; every other
// check, leaks included, stays on. Options from ASAN_OPTIONS still apply.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

// Memory the web engine, the PDF reader (its PDF library globals) and udev keep until the process ends (their caches
// and threads); ours is not listed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libQt6Pdf.so\nleak:libudev.so\nleak:libfontconfig.so\n";
}
