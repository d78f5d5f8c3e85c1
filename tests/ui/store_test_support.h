#pragma once

// A database store whose database a test can replace as opening a file
// would: the new database is put in place and the switch announced.

#include "store/database_store.h"

namespace qvl::test {

class SwitchableStore : public DatabaseStore {
public:
    void switchTo(const TeamDatabase& database)
    {
        setDatabase(database);
        Q_EMIT databaseSwitched();
    }
};

} // namespace qvl::test
