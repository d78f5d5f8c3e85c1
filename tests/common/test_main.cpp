// The main of every test program: a fixed time zone and locale, and home,
// settings and data folders inside a temporary folder, so that no test reads
// or writes the user's own files.
#include <QStandardPaths>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef QVL_GUI_TEST
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#ifdef QVL_TEST_BEFORE_APPLICATION
// Set-up a test program needs before its application object exists (web
// engine schemes and flags); defined by that program.
void qvlTestBeforeApplication();
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "America/New_York");
    tzset();

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    // Qt warns about a runtime folder that is missing or open to others, so
    // it is made, owner-only, before anything asks for it.
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);

#ifdef QVL_TEST_BEFORE_APPLICATION
    qvlTestBeforeApplication();
#endif
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("QuorvelTests"));
    TestApplication::setApplicationName(QStringLiteral("QuorvelTests"));

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // CTest runs a few suites per process: a process whose every case skipped
    // itself (a missing tool, a platform without the feature) is reported as
    // not run rather than as passed. The code is SKIP_RETURN_CODE of the
    // registration.
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.skipped_test_count() > 0 && unit.successful_test_count() == 0)
        return 77;
    return result;
}
