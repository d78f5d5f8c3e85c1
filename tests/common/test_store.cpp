/*
 * Builds a DatabaseStore behind the face; the downcast in setPresenter holds because nothing
 * reseats m_store after construction.
 */
#include "common/test_store.h"

#include "store/database_store.h"

namespace qvl::test {

OwnedStore::OwnedStore() : m_store(std::make_unique<DatabaseStore>()) {}

OwnedStore::~OwnedStore() = default;

void OwnedStore::setPresenter(StorePresenter* presenter)
{
    static_cast<DatabaseStore&>(*m_store).setPresenter(presenter);
}

} // namespace qvl::test
