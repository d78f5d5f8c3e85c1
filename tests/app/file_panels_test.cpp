// The open and save panels of file imports and exports, as the user meets
// them: non-blocking file dialogs over the window that answer exactly once.
// Pictures of both, light and dark, go under $QVL_SHOTS_DIR/panels/ when that
// is set.

#include "ui/appearance.h"
#include "app/dialog_presenter.h"
#include "common/gui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace {

class FilePanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window.resize(900, 640);
        window.show();
    }
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    QFileDialog* openDialog() const { return window.findChild<QFileDialog*>(); }

    QTemporaryDir dir;
    QWidget window;
    DialogPresenter presenter{&window};
};

TEST_F(FilePanels, SavePanelStartsInTheFolderWithTheNameAndItsFilters)
{
    for (const auto& [palette, scheme] : {std::pair{lightPalette(), "light"}, std::pair{darkPalette(), "dark"}}) {
        QApplication::setPalette(palette);
        QList<std::optional<QString>> answers;
        presenter.presentSavePanel(dir.path(), QStringLiteral("SHK-Results001.zip"),
                                   [&](const std::optional<QString>& path) { answers.append(path); });
        EXPECT_TRUE(answers.isEmpty()) << "the panel does not block";
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("Files (*.zip *.ZIP)"),
                                                      QStringLiteral("All files (*)")}));
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        EXPECT_EQ(nameField->text(), QStringLiteral("SHK-Results001.zip"));
        test::settle(200);
        test::saveScreenshot(*dialog, QStringLiteral("panels/save-") + QString::fromLatin1(scheme));

        static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button does
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers[0], QDir(dir.path()).filePath(QStringLiteral("SHK-Results001.zip")));
        test::settle(50);
        EXPECT_EQ(openDialog(), nullptr) << "the dialog goes away";
        EXPECT_EQ(answers.size(), 1);
    }
}

TEST_F(FilePanels, SavePanelWithoutExtensionOrUsableFolder)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents)); // below the tests' own home folder
    QList<std::optional<QString>> answers;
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
    for (const char* name : {"a.hy3", "b.HY3"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const auto& [palette, scheme] : {std::pair{lightPalette(), "light"}, std::pair{darkPalette(), "dark"}}) {
        QApplication::setPalette(palette);
        QList<QStringList> answers;
        presenter.presentOpenPanel({QStringLiteral("hy3"), QStringLiteral("ZIP")}, true,
                                   [&](const QStringList& paths) { answers.append(paths); });
        EXPECT_TRUE(answers.isEmpty());
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("Files (*.hy3 *.HY3 *.zip *.ZIP)"),
                                                      QStringLiteral("All files (*)")}));
        dialog->setDirectory(dir.path());
        test::settle(200);
        test::saveScreenshot(*dialog, QStringLiteral("panels/open-") + QString::fromLatin1(scheme));

        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        nameField->setText(QStringLiteral("\"a.hy3\" \"b.HY3\""));
        static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button does
        ASSERT_EQ(answers.size(), 1);
        QStringList chosen = answers[0];
        chosen.sort();
        EXPECT_EQ(chosen, (QStringList{QDir(dir.path()).filePath(QStringLiteral("a.hy3")),
                                       QDir(dir.path()).filePath(QStringLiteral("b.HY3"))}));
        test::settle(50);
    }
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
    EXPECT_EQ(opened, QList<QStringList>{QStringList()});

    // The window closing under an unanswered panel: none, once.
    auto other = std::make_unique<QWidget>();
    other->show();
    DialogPresenter otherPresenter(other.get());
    int saved = 0;
    std::optional<QString> answer = QStringLiteral("unset");
    otherPresenter.presentSavePanel(dir.path(), QStringLiteral("x.hy3"), [&](const std::optional<QString>& path) {
        ++saved;
        answer = path;
    });
    ASSERT_NE(other->findChild<QFileDialog*>(), nullptr);
    other.reset();
    test::settle(50);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(answer, std::nullopt);
}

} // namespace
} // namespace qvl
