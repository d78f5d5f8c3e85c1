/*
 * Words delete confirmations, adds row actions to menus and catches list keys. confirmDelete()
 * gets its wording from deleteConfirmationTexts() and asks only if there is any. The menu actions
 * and ListKeyCommands merely run the functions handed to them, so what a delete or an edit does is
 * decided by the caller.
 */
#include "ui/list_commands.h"

#include "model/localization.h"
#include "ui/alerts.h"
#include "ui/kit_style.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

namespace qvl {

std::optional<std::pair<QString, QString>> deleteConfirmationTexts(qint64 count, const QString& singular,
                                                                   const std::optional<QString>& plural,
                                                                   const QString& detail)
{
    if (count < 1)
        return std::nullopt;
    const QString title = QStringLiteral("Delete ") + pluralizedCount(count, singular, plural) + QLatin1Char('?');
    // A given detail replaces the undo sentence, it is not added to it.
    if (!detail.isEmpty())
        return std::pair{title, detail};
    // The undo shortcut in the platform's own spelling (Ctrl+Z here).
    const QString undo = QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText);
    return std::pair{title, localized(QStringLiteral("This can be undone with %1.")).arg(undo)};
}

bool confirmDelete(qint64 count, const QString& singular, const std::optional<QString>& plural, const QString& detail)
{
    const auto texts = deleteConfirmationTexts(count, singular, plural, detail);
    if (!texts)
        return false;
    return runConfirmAlert(texts->first, texts->second, QStringLiteral("Delete"));
}

QAction* addSwipeButton(QMenu* menu, const QString& title, const QString& systemImage, const QColor& tint,
                        const std::function<void()>& action)
{
    QAction* item = menu->addAction(kit::symbol(systemImage, tint, 16), localized(title));
    // The action is captured by value, so the caller's function object need not outlive this call.
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(item, &QAction::triggered, menu, [action] {
        if (action)
            action();
    });
    return item;
}

void addRowSwipeActions(QMenu* menu, const std::function<void()>& deleteAction, const std::function<void()>& edit)
{
    // The Delete entry is added even when `deleteAction` is empty, and choosing it then does
    // nothing.
    addSwipeButton(menu, QStringLiteral("Delete"), QStringLiteral("trash"), QColor(255, 59, 48), deleteAction);
    if (edit)
        addSwipeButton(menu, QStringLiteral("Edit"), QStringLiteral("pencil"), kit::accent(menu->palette()), edit);
}

ListKeyCommands* ListKeyCommands::install(QAbstractItemView* list, std::function<void()> deleteAction,
                                          std::function<void()> open, std::function<void()> selectAll)
{
    // The list owns the filter, so the caller need not delete the returned object.
    auto* commands = new ListKeyCommands(list);
    commands->m_delete = std::move(deleteAction);
    commands->m_open = std::move(open);
    commands->m_selectAll = std::move(selectAll);
    list->installEventFilter(commands);
    return commands;
}

bool ListKeyCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift and the keypad flag are left out of the test on purpose of matching: Shift+Delete
    // still deletes, and Enter on the keypad counts as Return.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool isDelete = plain && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace);
    const bool isSelectAll = key->matches(QKeySequence::SelectAll) && m_selectAll;
    const bool isReturn = plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_open;
    if (!isDelete && !isSelectAll && !isReturn)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The list takes these keys before any menu shortcut does.
        event->accept();
        return true;
    }
    // Only `m_delete` needs a test here, because the other two flags already include one. Without
    // a delete action the key is still consumed and does not reach the list.
    if (isDelete && m_delete)
        m_delete();
    else if (isSelectAll)
        m_selectAll();
    else if (isReturn)
        m_open();
    return true;
}

} // namespace qvl
