/*
 * Checks the wording of the delete question, that nothing is asked when there are no rows, the
 * entries of a row's menu and the keys a list responds to. Counting callbacks stand in for the
 * real actions. Key events are sent straight to the lists, so no window has to be shown or
 * focused.
 */
#include "widget_test_support.h"

#include "ui/list_commands.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(ListCommands, DeleteConfirmationTexts)
{
    // Zero and negative counts give no texts at all, which callers can take as nothing to ask.
    EXPECT_EQ(deleteConfirmationTexts(0, QStringLiteral("swim"), std::nullopt, QString()), std::nullopt);
    EXPECT_EQ(deleteConfirmationTexts(-2, QStringLiteral("swim"), std::nullopt, QString()), std::nullopt);
    // One row takes the singular even when a plural is given, and an empty detail is replaced by
    // the sentence about undoing.
    const auto one = deleteConfirmationTexts(1, QStringLiteral("entry"), QStringLiteral("entries"), QString());
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->first, QStringLiteral("Delete 1 entry?"));
    EXPECT_EQ(one->second, QStringLiteral("This can be undone with Ctrl+Z."));
    const auto many = deleteConfirmationTexts(3, QStringLiteral("swim"), std::nullopt, QStringLiteral("Gone."));
    EXPECT_EQ(many->first, QStringLiteral("Delete 3 swims?"));
    EXPECT_EQ(many->second, QStringLiteral("Gone."));
    // Without a plural an "s" is simply added, so words such as "entry" have to come with their
    // own.
    EXPECT_EQ(deleteConfirmationTexts(2, QStringLiteral("entry"), std::nullopt, QString())->first,
              QStringLiteral("Delete 2 entrys?"));
}

TEST(ListCommands, ConfirmDeleteAsksNothingForNoRows)
{
    bool asked = false;
    // Has to run before the call. Should a question open after all, the watcher notes it and
    // closes it, so the test fails instead of waiting for an answer.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            asked = true;
            modal->close();
        }
    });
    watcher.start(5);
    EXPECT_FALSE(confirmDelete(0, QStringLiteral("swim")));
    test::processFor(20);
    EXPECT_FALSE(asked);
}

TEST(ListCommands, RowActionsAndListKeys)
{
    QMenu menu;
    int deleted = 0;
    int edited = 0;
    addRowSwipeActions(&menu, [&] { ++deleted; });
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Delete"));
    // A second call adds to the same menu: Delete and Edit bring the count from 1 to 3, with Edit
    // last.
    addRowSwipeActions(&menu, [&] { ++deleted; }, [&] { ++edited; });
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("Edit"));
    menu.actions()[2]->trigger();
    menu.actions()[0]->trigger();
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(deleted, 1);

    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    int opened = 0;
    int selectedAll = 0;
    ListKeyCommands::install(&list, [&] { ++deleted; }, [&] { ++opened; }, [&] { ++selectedAll; });
    auto send = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&list, &e);
    };
    send(Qt::Key_Delete);
    send(Qt::Key_Backspace);
    send(Qt::Key_Return);
    send(Qt::Key_A, Qt::ControlModifier);
    // One deletion came from the menu above; the Delete and Backspace keys add one each.
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(selectedAll, 1);

    // Without an open action Return goes on to the next handler.
    struct Parent : QWidget {
        int returns = 0;
        void keyPressEvent(QKeyEvent* e) override
        {
            if (e->key() == Qt::Key_Return)
                ++returns;
        }
    } parent;
    auto* plain = new QListWidget(&parent);
    plain->addItems({QStringLiteral("a")});
    ListKeyCommands::install(plain, [] {});
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Qt hands a key event that a widget ignores on to its parent, so the parent's count shows
    // that the list did not swallow Return.
    QApplication::sendEvent(plain, &ret);
    EXPECT_EQ(parent.returns, 1);
}

} // namespace
} // namespace qvl
