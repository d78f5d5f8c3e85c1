#include "update/update_installer.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "update_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qvl {
namespace install_script_test {

int modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The helper script itself, run by /bin/sh on bundles in a temporary folder
// whose programs leave a mark when they are started.
class InstallScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        apps = dir.filePath(QStringLiteral("My \"Apps\" 'here'"));
        QDir().mkpath(apps);
        marks = dir.filePath(QStringLiteral("marks"));
        QDir().mkpath(marks);
        destination = test::writeBundle(apps, QStringLiteral("Quorvel.app"), {},
                                        QStringLiteral("echo old > '%1/ran'\n").arg(marks));
        work = dir.filePath(QStringLiteral("work dir/QuorvelUpdate-1"));
        newApp = test::writeBundle(work + QStringLiteral("/expanded"), QStringLiteral("Quorvel.app"), {},
                                   QStringLiteral("echo new > '%1/ran'\n").arg(marks));
        log = dir.filePath(QStringLiteral("Logs/Quorvel Update.log"));
        QDir().mkpath(QFileInfo(log).absolutePath());
    }

    void TearDown() override
    {
        if (sleeper.state() != QProcess::NotRunning) {
            sleeper.kill();
            sleeper.waitForFinished();
        }
    }

    // Runs the script to its end, waiting for a `sleep` of `seconds` as the
    // program; returns its exit status.
    int run(const QString& text, double seconds = 1, const QString& logFile = QString())
    {
        const QString script = work + QStringLiteral("/install-update.sh");
        test::writeFile(script, text.toUtf8());
        sleeper.start(QStringLiteral("/bin/sleep"), {QString::number(seconds)});
        EXPECT_TRUE(sleeper.waitForStarted());
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), {script, QString::number(sleeper.processId()), newApp, destination, work,
                                             logFile.isEmpty() ? log : logFile});
        // Events are processed meanwhile, so the ended sleep is reaped and
        // no longer answers the script's signal test.
        QElapsedTimer clock;
        clock.start();
        while (!sh.waitForFinished(20) && clock.elapsed() < 60'000)
            QCoreApplication::processEvents();
        EXPECT_EQ(sh.state(), QProcess::NotRunning);
        return sh.exitCode();
    }

    QString logText() const
    {
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Which program was started again ("old", "new"), waiting for it a moment.
    QString reopened() const
    {
        QElapsedTimer clock;
        clock.start();
        // The reopened program makes the file and then writes its word: an
        // empty file is one still being written.
        QFile file(marks + QStringLiteral("/ran"));
        while ((!file.exists() || file.size() == 0) && clock.elapsed() < 5000)
            QThread::msleep(20);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll()).trimmed();
    }

    QString programIn(const QString& app) const
    {
        QFile file(app + QStringLiteral("/Contents/Linux/quorvel"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    QStringList appsEntries() const { return QDir(apps).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QTemporaryDir dir;
    QString apps;
    QString marks;
    QString destination;
    QString work;
    QString newApp;
    QString log;
    QProcess sleeper;
};

TEST_F(InstallScript, ReplacesTheBundleOnceTheProgramHasEndedAndOpensTheNewOne)
{
    EXPECT_EQ(run(UpdateInstaller::scriptText()), 0);
    EXPECT_TRUE(programIn(destination).contains(QStringLiteral("echo new")));
    EXPECT_EQ(reopened(), QStringLiteral("new"));
    EXPECT_EQ(appsEntries(), QStringList{QStringLiteral("Quorvel.app")});  // no "(old" copy left
    EXPECT_FALSE(QFileInfo::exists(work));
    const QString text = logText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("---- "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(": installing ") + newApp + QStringLiteral(" over ") + destination));
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("Installed."))) << text.toStdString();
    // The execute bit of the program came along.
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/Contents/Linux/quorvel")).isExecutable());
}

TEST_F(InstallScript, TheInstalledCopyTakesNoOpenPermissionsFromTheDownload)
{
    // A staged copy whose folders and files anyone may write to, as an
    // archive could have made it.
    const QStringList folders = {newApp, newApp + QStringLiteral("/Contents"),
                                 newApp + QStringLiteral("/Contents/Linux"), newApp + QStringLiteral("/Contents/Resources")};
    for (const QString& folder : folders)
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(newApp + QStringLiteral("/Contents/Linux/quorvel")).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(newApp + QStringLiteral("/Contents/Resources/notes.txt")).constData(), 0666), 0);

    EXPECT_EQ(run(UpdateInstaller::scriptText(), 0.1), 0);
    ASSERT_TRUE(programIn(destination).contains(QStringLiteral("echo new")));
    for (const QString& folder : folders) {
        const QString installed = destination + folder.mid(newApp.size());
        SCOPED_TRACE(installed.toStdString());
        EXPECT_EQ(modeOf(installed), 0755);
    }
    // Group and others lose write access; the program stays executable.
    const int program = modeOf(destination + QStringLiteral("/Contents/Linux/quorvel"));
    EXPECT_EQ(program & 0022, 0);
    EXPECT_EQ(program & 0100, 0100);
    EXPECT_EQ(modeOf(destination + QStringLiteral("/Contents/Resources/notes.txt")) & 0022, 0);
    EXPECT_EQ(reopened(), QStringLiteral("new"));
}

TEST_F(InstallScript, StopsEarlyWithoutTouchingAnything)
{
    // Unexpected destination: nothing reopened.
    const QString plain = apps + QStringLiteral("/Quorvel");
    QDir().rename(destination, plain);
    destination = plain;
    EXPECT_EQ(run(UpdateInstaller::scriptText()), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("Unexpected destination: ") + plain));
    EXPECT_TRUE(QFileInfo::exists(work));
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(marks + QStringLiteral("/ran")));
}

TEST_F(InstallScript, AMissingNewCopyReopensTheOldOne)
{
    QDir(newApp).removeRecursively();
    EXPECT_EQ(run(UpdateInstaller::scriptText()), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("The new copy is missing; nothing was changed.")));
    EXPECT_EQ(reopened(), QStringLiteral("old"));
    EXPECT_TRUE(programIn(destination).contains(QStringLiteral("echo old")));
}

TEST_F(InstallScript, AFailedCopyPutsTheOldCopyBack)
{
    // The copy fails half-way: something is made at the destination first.
    QString text = UpdateInstaller::scriptText();
    ASSERT_TRUE(text.contains(QStringLiteral("/bin/cp -R \"$NEW_APP\" \"$DEST_APP\"")));
    text.replace(QStringLiteral("/bin/cp -R \"$NEW_APP\" \"$DEST_APP\""),
                 QStringLiteral("/bin/mkdir \"$DEST_APP\" && /bin/false"));
    EXPECT_EQ(run(text), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Copying the new version failed; putting the old copy back.")));
    EXPECT_TRUE(programIn(destination).contains(QStringLiteral("echo old")));
    EXPECT_EQ(reopened(), QStringLiteral("old"));
    EXPECT_EQ(appsEntries(), QStringList{QStringLiteral("Quorvel.app")});
}

TEST_F(InstallScript, AFailedMoveBackKeepsTheDownloadAndSaysWhereTheOldCopyIs)
{
    QString text = UpdateInstaller::scriptText();
    text.replace(QStringLiteral("/bin/cp -R \"$NEW_APP\" \"$DEST_APP\""), QStringLiteral("/bin/false"));
    ASSERT_TRUE(text.contains(QStringLiteral("/bin/mv \"$OLD_APP\" \"$DEST_APP\"")));
    text.replace(QStringLiteral("/bin/mv \"$OLD_APP\" \"$DEST_APP\""), QStringLiteral("/bin/false"));
    EXPECT_EQ(run(text), 1);
    const QString logged = logText();
    EXPECT_TRUE(logged.contains(QStringLiteral("Could not put the old copy back; it is at ") + apps
                                + QStringLiteral("/Quorvel (old ")))
        << logged.toStdString();
    // The new copy and the old one both survive; nothing is started.
    EXPECT_TRUE(QFileInfo::exists(newApp + QStringLiteral("/Contents/Linux/quorvel")));
    ASSERT_EQ(appsEntries().size(), 1);
    EXPECT_TRUE(appsEntries().first().startsWith(QStringLiteral("Quorvel (old ")));
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(marks + QStringLiteral("/ran")));
}

TEST_F(InstallScript, GivesUpWhileTheProgramStillRuns)
{
    EXPECT_EQ(run(UpdateInstaller::scriptText(2), 30), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("Quorvel did not quit within 10 minutes; nothing was changed.")));
    EXPECT_TRUE(programIn(destination).contains(QStringLiteral("echo old")));
    EXPECT_TRUE(QFileInfo::exists(work));
    EXPECT_TRUE(UpdateInstaller::scriptText().contains(QStringLiteral("\nMAX_PASSES=1200\n")));
}

TEST_F(InstallScript, AnUnwritableLogDoesNotStopTheInstall)
{
    EXPECT_EQ(run(UpdateInstaller::scriptText(), 0.1, dir.filePath(QStringLiteral("no such folder/log"))), 0);
    EXPECT_TRUE(programIn(destination).contains(QStringLiteral("echo new")));
    EXPECT_EQ(reopened(), QStringLiteral("new"));
}

TEST_F(InstallScript, TheHelperStartsAtMostOnceAndOutlivesItsStarter)
{
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // A process that has already ended stands for the quitting program.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ended.waitForFinished();
    test::ManualScheduler scheduler;
    UpdateInstaller::Services services;
    services.scheduler = &scheduler;
    services.logFile = log;
    services.processId = ended.processId() > 0 ? ended.processId() : 999'999;
    services.probes.installedByPackageManager = [](const QString&) { return false; };
    services.probes.isOnReadOnlyVolume = [](const QString&) { return false; };
    services.probes.isWritable = [](const QString&) { return true; };
    services.requestQuit = [] { return true; };
    UpdateInstaller installer(services);
    PreparedAppUpdate prepared{QStringLiteral("2.2"), 41, work, newApp, destination, std::nullopt, false};
    installer.prepareInstall(prepared, destination + QStringLiteral("/Contents/Linux/quorvel"),
                             [](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    ASSERT_TRUE(installer.pending().has_value());
    scheduler.runUntilIdle();  // the quit is asked for, and agreed
    installer.launchHelper();
    installer.launchHelper();
    EXPECT_FALSE(installer.pending().has_value());
    EXPECT_EQ(reopened(), QStringLiteral("new"));
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo::exists(work) && clock.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(logText().count(QStringLiteral("---- ")), 1);
}

} // namespace install_script_test
} // namespace qvl
