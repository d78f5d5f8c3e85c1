#pragma once

// A store whose database a test puts in place as opening a file would, and
// the delete questions a page asked, answered by a script.

#include "model/team_database.h"
#include "store/database_store.h"

#include <QStringList>

#include <functional>

namespace qvl::test {

class SetupStore : public DatabaseStore {
public:
    explicit SetupStore(const TeamDatabase& database = {}) { load(database); }
    void load(const TeamDatabase& database)
    {
        setDatabase(database);
        Q_EMIT databaseSwitched();
    }
};

struct SetupConfirm {
    bool answer = true;
    QStringList asked;

    std::function<bool(const QString&, const QString&)> function()
    {
        return [this](const QString& message, const QString& informative) {
            asked << message << informative;
            return answer;
        };
    }
};

inline Code code(CodeType type, const QString& text, const QString& description = {})
{
    Code c;
    c.type = type;
    c.code = text;
    c.description = description;
    return c;
}

} // namespace qvl::test
