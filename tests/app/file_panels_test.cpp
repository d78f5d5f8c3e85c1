// The open and save panels of file imports and exports, as the user meets
// them: non-blocking file dialogs over the window that answer exactly once.
// Pictures of both, light and dark, go under $QVL_SHOTS_DIR/panels/ when that
// is set.

#include "ui/appearance.h"
#include "app/dialog_presenter.h"
#include "common/gui_test_support.h"
#include "platform/user_defaults.h"
#include "ui/file_dialog_folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace {

// Each test gets its own temporary folder, visible window and presenter. Members are destroyed in
// reverse order, so the presenter goes before the window it points to.
class FilePanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
        window.resize(900, 640);
        window.show();
    }
    // The palette belongs to the whole application, so a test that ends on its dark pass, or stops
    // early at a failed ASSERT, would otherwise colour the next one.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    // Searches all descendants of the window and gives null when there is no panel. The tests use
    // it both to reach the open panel and to show that it is gone, so a finished dialog must be
    // deleted before the next is presented.
    QFileDialog* openDialog() const { return window.findChild<QFileDialog*>(); }

    QTemporaryDir dir;
    QWidget window;
    DialogPresenter presenter{&window};
};

TEST_F(FilePanels, SavePanelStartsInTheFolderWithTheNameAndItsFilters)
{
    // Both passes share one window and presenter, so the dark pass also shows that a second panel
    // can follow an answered one.
    for (const auto& [palette, scheme] : {std::pair{lightPalette(), "light"}, std::pair{darkPalette(), "dark"}}) {
        QApplication::setPalette(palette);
        // A list of optionals tells the outcomes apart: no element means no answer yet, one
        // nullopt means cancelled, two elements mean the callback ran twice.
        QList<std::optional<QString>> answers;
        presenter.presentSavePanel(dir.path(), QStringLiteral("SHK-Results001.zip"),
                                   [&](const std::optional<QString>& path) { answers.append(path); });
        EXPECT_TRUE(answers.isEmpty()) << "the panel does not block";
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // canonicalPath() resolves symbolic links, which a system's temporary folder may contain;
        // the plain paths could differ for the same folder.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        // The type comes from the suggested name: ".zip" gives the pattern in lower and upper
        // case, then the catch-all.
        EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("Files (*.zip *.ZIP)"),
                                                      QStringLiteral("All files (*)")}));
        // This is the object name Qt gives the name field in its own widget dialog, so the lookup
        // depends on that dialog being used rather than a native one.
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        EXPECT_EQ(nameField->text(), QStringLiteral("SHK-Results001.zip"));
        test::settle(200);
        test::saveScreenshot(*dialog, QStringLiteral("panels/save-") + QString::fromLatin1(scheme));

        // accept() is protected in QFileDialog but public in QDialog. The cast only opens access;
        // being virtual, the call still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button does
        // No events are processed in between, so the answer has to arrive within accept() itself.
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers[0], QDir(dir.path()).filePath(QStringLiteral("SHK-Results001.zip")));
        // Deletion gets time in the event loop. The count is checked again afterwards because the
        // dialog's end must not send a second answer.
        test::settle(50);
        EXPECT_EQ(openDialog(), nullptr) << "the dialog goes away";
        EXPECT_EQ(answers.size(), 1);
    }
}

TEST_F(FilePanels, SavePanelWithoutExtensionOrUsableFolder)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // canonicalPath() is empty for a folder that does not exist, so without this the comparison
    // below would prove nothing.
    ASSERT_TRUE(QDir().mkpath(documents)); // below the tests' own home folder
    QList<std::optional<QString>> answers;
    // "gone" is never created and "README" has no extension, so both the folder and the filter
    // have to fall back.
    presenter.presentSavePanel(dir.filePath(QStringLiteral("gone")), QStringLiteral("README"),
                               [&](const std::optional<QString>& path) { answers.append(path); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("All files (*)")});
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
              QDir(documents).canonicalPath());
    dialog->reject();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0], std::nullopt);
}

TEST_F(FilePanels, OpenPanelTakesSeveralFilesOfEitherCase)
{
    // In the existing-files mode, accept() refuses names that are not on disk, so both files must
    // be there first.
    for (const char* name : {"a.hy3", "b.HY3"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const auto& [palette, scheme] : {std::pair{lightPalette(), "light"}, std::pair{darkPalette(), "dark"}}) {
        QApplication::setPalette(palette);
        QList<QStringList> answers;
        // Extensions may come in either case: "hy3" and "ZIP" each yield a lower and an upper
        // pattern, in the order given. The flag true asks for several files.
        presenter.presentOpenPanel({QStringLiteral("hy3"), QStringLiteral("ZIP")}, true,
                                   [&](const QStringList& paths) { answers.append(paths); });
        EXPECT_TRUE(answers.isEmpty());
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("Files (*.hy3 *.HY3 *.zip *.ZIP)"),
                                                      QStringLiteral("All files (*)")}));
        // No folder was passed to the presenter, so the test moves the panel itself; the bare
        // names typed below are resolved against this folder.
        dialog->setDirectory(dir.path());
        test::settle(200);
        test::saveScreenshot(*dialog, QStringLiteral("panels/open-") + QString::fromLatin1(scheme));

        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        // Qt's dialog reads several names from one field when each is in quotes and separated by a
        // space.
        nameField->setText(QStringLiteral("\"a.hy3\" \"b.HY3\""));
        static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button does
        ASSERT_EQ(answers.size(), 1);
        QStringList chosen = answers[0];
        // Sorting keeps the check from depending on the order in which the dialog reports the
        // files.
        chosen.sort();
        EXPECT_EQ(chosen, (QStringList{QDir(dir.path()).filePath(QStringLiteral("a.hy3")),
                                       QDir(dir.path()).filePath(QStringLiteral("b.HY3"))}));
        // Lets the light panel go away, so that openDialog() finds the new one in the next pass.
        test::settle(50);
    }
}

// Each kind of file has its own folder: a panel starts where the last panel
// of its kind was answered, else in the folder the caller names (a folder of
// Preferences), else in Documents; never in the folder the program was
// started from.
TEST_F(FilePanels, EachKindStartsInTheLastFolderUsedForItElseDocuments)
{
    // The standard defaults are not tied to this fixture, so a panel accepted in an earlier test
    // may have left a folder under one of these keys.
    for (const char* kind : {"hy3", "pdf", "rurozu"})
        UserDefaults::standard().remove(FileDialogFolders::key(QString::fromLatin1(kind)));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString meets = dir.filePath(QStringLiteral("meets"));
    const QString preferred = dir.filePath(QStringLiteral("imports"));
    ASSERT_TRUE(QDir().mkpath(meets) && QDir().mkpath(preferred));
    QFile file(QDir(meets).filePath(QStringLiteral("a.hy3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Reads the folder of the panel now on screen, so it may be called only while one is open.
    const auto shown = [this] { return QDir(openDialog()->directory()).canonicalPath(); };

    // Nothing used yet: Documents.
    QList<QStringList> opened;
    presenter.presentOpenPanel({QStringLiteral("hy3")}, false, [&](const QStringList& p) { opened.append(p); });
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(shown(), QDir(documents).canonicalPath());
    // Moving to "meets" and accepting a file there is what makes it the remembered folder for hy3.
    openDialog()->setDirectory(meets);
    openDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("a.hy3"));
    static_cast<QDialog*>(openDialog())->accept();
    ASSERT_EQ(opened.size(), 1);
    test::settle(50);

    // The same kind again: where the last file came from; a folder the
    // caller names wins; another kind still starts in Documents.
    presenter.presentOpenPanel({QStringLiteral("HY3"), QStringLiteral("zip")}, false, [](const QStringList&) {});
    // "HY3" with a further extension is still the same kind as the plain "hy3" above: neither the
    // case nor the second extension sets up a new one.
    EXPECT_EQ(shown(), QDir(meets).canonicalPath());
    openDialog()->reject();
    test::settle(50);
    presenter.presentOpenPanelIn(preferred, {QStringLiteral("hy3")}, false, [](const QStringList&) {});
    EXPECT_EQ(shown(), QDir(preferred).canonicalPath());
    openDialog()->reject();
    test::settle(50);
    std::optional<QString> saved;
    // An empty folder names no preference, and the kind comes from the name's extension, pdf, for
    // which nothing is remembered.
    presenter.presentSavePanel(QString(), QStringLiteral("Psych Sheet.pdf"),
                               [&](const std::optional<QString>& path) { saved = path; });
    EXPECT_EQ(shown(), QDir(documents).canonicalPath());
    // The suggested name is inside the start folder, not the working folder.
    static_cast<QDialog*>(openDialog())->accept();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(QFileInfo(*saved).absolutePath(), QDir(documents).absolutePath());
    test::settle(50);

    // A remembered folder that is gone: Documents again.
    UserDefaults::standard().setValue(FileDialogFolders::key(QStringLiteral("hy3")), dir.filePath(QStringLiteral("gone")));
    presenter.presentOpenPanel({QStringLiteral("hy3")}, false, [](const QStringList&) {});
    EXPECT_EQ(shown(), QDir(documents).canonicalPath());
    openDialog()->reject();
    test::settle(50);
    // Asked directly, startPath() returns the folder joined with the file name, not the folder
    // alone.
    EXPECT_EQ(FileDialogFolders::startPath(QStringLiteral("rurozu"), QStringLiteral("Club.rurozu")),
              QDir(documents).absoluteFilePath(QStringLiteral("Club.rurozu")));
}

TEST_F(FilePanels, EveryWayOutAnswersExactlyOnce)
{
    // Cancel: an empty list, and nothing more when the dialog is deleted.
    QList<QStringList> opened;
    presenter.presentOpenPanel({QStringLiteral("rurozu"), QStringLiteral("json")}, false,
                               [&](const QStringList& paths) { opened.append(paths); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->reject();
    test::settle(50);
    // One answer holding no files, which is not the same as no answer at all.
    EXPECT_EQ(opened, QList<QStringList>{QStringList()});

    // The window closing under an unanswered panel: none, once.
    auto other = std::make_unique<QWidget>();
    other->show();
    // Here the presenter outlives its window, the reverse of the fixture's order, so it has to
    // cope with the window going first.
    DialogPresenter otherPresenter(other.get());
    int saved = 0;
    // Starts with a value, so a nullopt at the end can only have come from the callback.
    std::optional<QString> answer = QStringLiteral("unset");
    otherPresenter.presentSavePanel(dir.path(), QStringLiteral("x.hy3"), [&](const std::optional<QString>& path) {
        ++saved;
        answer = path;
    });
    ASSERT_NE(other->findChild<QFileDialog*>(), nullptr);
    // Deleting the window deletes its child dialog too, without accept() or reject() being called
    // by the test.
    other.reset();
    test::settle(50);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(answer, std::nullopt);
}

} // namespace
} // namespace qvl
