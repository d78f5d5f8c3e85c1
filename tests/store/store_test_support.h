#pragma once

#include "model/team_database.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"

#include <QList>
#include <QUuid>

#include <vector>

namespace qvl::test::records {

// The ids of a list, in order.
template <typename List>
std::vector<QUuid> idsOf(const List& list)
{
    std::vector<QUuid> out;
    for (const auto& r : list)
        out.push_back(r.id);
    return out;
}

// The first record with the id, or null.
template <typename List>
const auto* findByID(const List& list, const QUuid& id)
{
    const typename List::value_type* found = nullptr;
    for (const auto& r : list) {
        if (r.id == id) {
            found = &r;
            break;
        }
    }
    return found;
}

// The database as the document holds it, with `updatedAt` left out: every
// edit, undo and redo stamps it anew.
inline QByteArray contentOf(TeamDatabase db)
{
    db.updatedAt = db.createdAt;
    return qvl::encodeDatabase(db);
}

// A store holding the given database as if it had just been opened: empty
// undo and redo stacks, not dirty.
class TestStore : public DatabaseStore {
public:
    explicit TestStore(TeamDatabase db)
    {
        setDatabase(std::move(db));
        setUndoStacks({}, {});
        setDirty(false);
    }
};

} // namespace qvl::test::records
