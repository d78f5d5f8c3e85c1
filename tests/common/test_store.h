#pragma once

// A store for the tests of pages, views and their models, held through the
// face the pages see (store_face.h): those tests do not include
// database_store.h, so that a change behind the face recompiles the store
// and its own tests, not every page's. A test that calls the File menu's
// commands, the backups or the opening of files makes a `DatabaseStore`.

#include "store/store_face.h"

#include <memory>

namespace qvl {

class StorePresenter;

namespace test {

class OwnedStore {
public:
    // A new store holding a new database, as the application starts with.
    OwnedStore();
    ~OwnedStore();
    OwnedStore(const OwnedStore&) = delete;
    OwnedStore& operator=(const OwnedStore&) = delete;

    StoreFace& face() const { return *m_store; }
    // Where the store's alerts and questions go; null answers as a headless
    // program does.
    void setPresenter(StorePresenter* presenter);

private:
    std::unique_ptr<StoreFace> m_store;
};

} // namespace test
} // namespace qvl
