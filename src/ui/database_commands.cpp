/*
 * Runs database commands only after the field being edited in the window has been committed. Each
 * member wraps its store call in a lambda for run, whose static form commits first and then calls
 * it; connectWindowCommand sends window actions through that same form. When the commit fails, the
 * store call never starts.
 */
#include "ui/database_commands.h"

#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/backups/database_store_backups.h"
#include "ui/field_commit.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace qvl {

DatabaseCommands::DatabaseCommands(DatabaseStore& store, QWidget* window)
    : m_store(store), m_window(window)
{
}

namespace database_commands {
namespace {

constexpr const char* kWindowCommandProperty = "_qvl_window_command";

} // namespace
} // namespace database_commands

bool DatabaseCommands::run(const std::function<void()>& command) const
{
    return run(m_window.data(), command);
}

bool DatabaseCommands::run(QWidget* window, const std::function<void()>& command)
{
    // Without a window (before it exists, or once it is gone) there is no
    // field to commit.
    if (!commitFieldBeingEdited(window))
        return false;
    command();
    return true;
}

void connectWindowCommand(QAction* action, QWidget* window, std::function<void()> command)
{
    action->setProperty(database_commands::kWindowCommandProperty, true);
    // The action is sender and context at once, so the connection lasts as long as the action. The
    // window may be destroyed earlier, so it is held in a QPointer that then turns null.
    QObject::connect(action, &QAction::triggered, action,
                     [window = QPointer<QWidget>(window), command = std::move(command)] {
                         (void)DatabaseCommands::run(window.data(), command);
                     });
}

bool isWindowCommand(const QAction* action)
{
    // An action without the property yields an invalid QVariant, which toBool reads as false.
    return action && action->property(database_commands::kWindowCommandProperty).toBool();
}

void DatabaseCommands::save() const
{
    run([this] {
        // The path is read inside the lambda, after the commit, so it is the one in force when the
        // save starts.
        if (!m_store.currentPath().isEmpty())
            m_store.save(m_store.currentPath(), false);
        else
            m_store.saveAs();
    });
}

void DatabaseCommands::saveAs() const
{
    run([this] { m_store.saveAs(); });
}

void DatabaseCommands::backUpNow() const
{
    run([this] { m_store.backUpNow(); });
}

void DatabaseCommands::backUpTo() const
{
    run([this] { m_store.backups().backUpToFile(); });
}

void DatabaseCommands::restoreFromBackup() const
{
    run([this] { m_store.files().restoreFromBackup(); });
}

void DatabaseCommands::newDatabase() const
{
    run([this] { m_store.files().createNewDatabase(); });
}

void DatabaseCommands::openWithPanel() const
{
    run([this] { m_store.files().openAnotherDatabase(); });
}

void DatabaseCommands::open(const QString& path) const
{
    // run calls the lambda before it returns, so capturing this is enough even for a short-lived
    // DatabaseCommands.
    run([this, path] { m_store.open(path); });
}

} // namespace qvl
