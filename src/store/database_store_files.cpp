// The face's commands of the document file, answered by its role
// (`DocumentFiles`), and what the face tells of the open file.

#include "store/database_store.h"
#include "store/database_store_roles.h"
#include "store/document_reading.h"
#include "store/recent_databases.h"

namespace qvl {

bool DatabaseStore::hasDiskConflict() const
{
    return m_roles->file.conflict;
}

bool DatabaseStore::isReadOnly() const
{
    return !m_roles->file.readOnlyReason.isEmpty();
}

void DatabaseStore::open(const QString& path)
{
    m_roles->files.open(path);
}

void DatabaseStore::openDatabase(const QString& path)
{
    m_roles->files.openDatabase(path);
}

void DatabaseStore::readAhead(const QString& path)
{
    m_roles->files.readAhead(path);
}

TeamDatabase DatabaseStore::readOtherDatabase(const QString& path)
{
    return m_roles->files.readOtherDatabase(path);
}

bool DatabaseStore::saveAs()
{
    return m_roles->files.saveAs();
}

void DatabaseStore::openAnotherDatabase()
{
    m_roles->files.openAnotherDatabase();
}

void DatabaseStore::createNewDatabase()
{
    m_roles->files.createNewDatabase();
}

void DatabaseStore::restoreFromBackup()
{
    m_roles->files.restoreFromBackup();
}

void DatabaseStore::restoreBackup(const QString& path, bool detached)
{
    m_roles->files.restoreBackup(path, detached);
}

void DatabaseStore::reopenLastDatabase()
{
    m_roles->files.reopenLastDatabase();
}

void DatabaseStore::recordRecentDatabase(const QString& path)
{
    RecentDatabases::record(path);
}

QStringList DatabaseStore::recentDatabases()
{
    return RecentDatabases::existing();
}

bool DatabaseStore::applyLoadTimeRepairs(TeamDatabase& database)
{
    return qvl::applyLoadTimeRepairs(database);
}

} // namespace qvl
