/*
 * Drives saveWithPanel with a scripted presenter and a temporary folder, and checks which stored
 * folders exportStartFolder accepts. A test puts the panel's answer into the presenter, calls
 * save() and then reads what reached the presenter, the completion list and the disk. A save
 * completes once: with the path after success, and with none after a cancel or a failed write, of
 * which only the failure warns.
 */
#include "formats/export/export_save.h"

#include "app/scripted_presenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Gives a marker text when the file can't be opened, so a missing file isn't mistaken for an empty
// one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT leaves only this helper, which is why it must return void; the calling test is
// marked as failed but goes on. The file is closed when it goes out of scope.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class SaveWithPanel : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScriptedPresenter presenter;
    ExportPackage package{QStringLiteral("SHK-Entries-Spring-05Mar2024.hy3"), QByteArray("A107..new\r\n"),
                          QStringLiteral("Meet Entries (HY3)")};
    // A list rather than one value, so that a second call of the callback would show.
    QList<std::optional<QString>> completions;

    void save(const std::optional<QString>& startFolder = std::nullopt)
    {
        // The tests read completions as soon as save() returns, so they rely on the callback
        // having run by then.
        saveWithPanel(package, presenter, startFolder,
                      [this](const std::optional<QString>& path) { completions.append(path); });
    }
};

TEST_F(SaveWithPanel, CancelCompletesOnceWithNone)
{
    presenter.saveAnswer = std::nullopt;
    save(dir.path());
    // The package's file name is what the panel proposes; the path written is the one the panel
    // answers.
    EXPECT_EQ(presenter.savePanels, QStringList{package.fileName});
    EXPECT_EQ(presenter.saveStartFolders, QStringList{dir.path()});
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0], std::nullopt);
    EXPECT_TRUE(presenter.warnings.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SaveWithPanel, WritesTheChosenPathAndReplacesAnEarlierFileWhole)
{
    const QString path = dir.filePath(QStringLiteral("entries.hy3"));
    // Far longer than the 11 bytes of the package, so a write that didn't shorten the file would
    // leave x's at its end.
    writeFile(path, QByteArray(4096, 'x'));
    presenter.saveAnswer = path;
    save();
    // Without a start folder the presenter receives an empty string.
    EXPECT_EQ(presenter.saveStartFolders, QStringList{QString()});
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0], path);
    EXPECT_EQ(contentOf(path), package.data) << "nothing of the longer earlier file remains";
    EXPECT_TRUE(presenter.warnings.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("entries.hy3")});
}

TEST_F(SaveWithPanel, AFailedWriteWarnsWithTheReasonAndCompletesWithNone)
{
    // A path below a regular file cannot be written, even by root.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    writeFile(blocker, "keep");
    // The warning takes its name from the chosen path, X.hy3, not from the package.
    presenter.saveAnswer = blocker + QStringLiteral("/X.hy3");
    save();
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0], std::nullopt);
    // An ASSERT, because the next line reads the first detail.
    ASSERT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't save X.hy3")});
    EXPECT_FALSE(presenter.warningDetails[0].isEmpty()) << "the system's reason";
    EXPECT_EQ(contentOf(blocker), QByteArray("keep"));
}

TEST_F(SaveWithPanel, AFailedWriteLeavesAnEarlierFileUntouched)
{
    // A folder standing where the file should go: the temporary file is
    // written but cannot take its place.
    const QString path = dir.filePath(QStringLiteral("taken.hy3"));
    ASSERT_TRUE(QDir().mkpath(path));
    // Shows that the folder and its content outlive the failed save.
    writeFile(path + QStringLiteral("/inside.txt"), "earlier");
    presenter.saveAnswer = path;
    save();
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0], std::nullopt);
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't save taken.hy3")});
    EXPECT_EQ(contentOf(path + QStringLiteral("/inside.txt")), QByteArray("earlier"));
    // Hidden is included because a temporary file may have a name that the plain listing leaves
    // out. The folder itself is no file and isn't listed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no temporary file left";
}

TEST(ExportStartFolder, OnlyAnExistingFolderOnThisComputer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    writeFile(file, "x");
    Preferences preferences;
    preferences.exportDirectory = dir.path();
    EXPECT_EQ(exportStartFolder(preferences), dir.path());
    // Nothing stored, a file instead of a folder, a folder that doesn't exist, and a path as
    // another computer might have stored it: each gives none, not a nearby folder.
    for (const QString& other : {QString(), file, dir.filePath(QStringLiteral("gone")),
                                 QStringLiteral("C:\\Users\\coach\\Exports")}) {
        preferences.exportDirectory = other;
        EXPECT_EQ(exportStartFolder(preferences), std::nullopt) << other.toStdString();
    }
}

} // namespace
} // namespace qvl
