// The store's side of writing its database: the encoding and the writes
// queue, the File menu's and the app's calls handed to the writes and the
// unsaved work, and what those roles ask of the store.

#include "store/database_store.h"
#include "store/database_store_roles.h"

#include "model/json_coding.h"
#include "store/files/backup_file_io.h"
#include "store/backups/backup_files.h"
#include "store/document/document_coding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

#include <new>
#include <optional>
#include <utility>

namespace qvl {

// ----- the queue ------------------------------------------------------------------------------------

SerialQueue& DatabaseStore::writesQueue()
{
    static SerialQueue queue(QStringLiteral("app.quorvel.writes"));
    return queue;
}

// ----- the writes and the unsaved work ------------------------------------------------------------

bool DatabaseStore::save(const QString& path, bool quietly)
{
    return m_roles->writes.save(path, quietly);
}

void DatabaseStore::setAutosaveHeld(bool held)
{
    m_roles->writes.setAutosaveHeld(held);
}

bool DatabaseStore::isNotSaved() const
{
    return m_roles->unsaved.isNotSaved();
}

QString DatabaseStore::quitWithoutSavingNote() const
{
    return m_roles->unsaved.quitWithoutSavingNote();
}

UnsavedWork& DatabaseStore::unsavedWork()
{
    return m_roles->unsaved;
}

// ----- what the writes and the unsaved work ask of the store -----------------------------------------

const TeamDatabase& DatabaseStore::Roles::database() const
{
    return store.m_db;
}

quint64 DatabaseStore::Roles::revision() const
{
    return store.m_revision;
}

const QString& DatabaseStore::Roles::currentPath() const
{
    return store.m_currentPath;
}

bool DatabaseStore::Roles::isDirty() const
{
    return store.m_isDirty;
}

void DatabaseStore::Roles::setDirty(bool dirty)
{
    store.setDirty(dirty);
}

bool DatabaseStore::Roles::hasContent() const
{
    return store.hasContent();
}

QString DatabaseStore::Roles::displayTitle() const
{
    return store.displayTitle();
}

void DatabaseStore::Roles::postMessage(const QString& title, const QString& detail, bool isError)
{
    store.postMessage(title, detail, isError);
}

void DatabaseStore::Roles::showError(const QString& title, const QString& detail)
{
    store.showError(title, detail);
}

bool DatabaseStore::Roles::canAsk() const
{
    return store.m_presenter != nullptr;
}

std::optional<int> DatabaseStore::Roles::ask(const QString& title, const QString& detail, const QStringList& buttons)
{
    // Timers keep running under a modal question: what fails meanwhile is
    // published as a message, not asked over the first.
    if (!store.m_presenter || store.m_alertShowing)
        return std::nullopt;
    store.m_alertShowing = true;
    const int choice = store.m_presenter->ask(title, detail, buttons);
    store.m_alertShowing = false;
    return choice;
}

void DatabaseStore::Roles::runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work)
{
    store.runDocumentWork(kind, subject, std::move(work));
}

void DatabaseStore::Roles::saveStateChanged()
{
    Q_EMIT store.saveStateChanged();
}

void DatabaseStore::Roles::databaseSwitched()
{
    Q_EMIT store.databaseSwitched();
}

} // namespace qvl
