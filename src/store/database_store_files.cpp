// The face's commands of the document file, answered by its role
// (`DocumentFiles`), and what the face tells of the open file.

#include "store/database_store.h"
#include "store/database_store_roles.h"

namespace qvl {

bool DatabaseStore::hasDiskConflict() const
{
    return m_roles->file.conflict;
}

bool DatabaseStore::isReadOnly() const
{
    return !m_roles->file.readOnlyReason.isEmpty();
}

DocumentFiles& DatabaseStore::files()
{
    return m_roles->files;
}

void DatabaseStore::open(const QString& path)
{
    m_roles->files.open(path);
}

bool DatabaseStore::saveAs()
{
    return m_roles->files.saveAs();
}

} // namespace qvl
