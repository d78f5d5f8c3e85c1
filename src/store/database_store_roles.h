#pragma once

// The roles a `DatabaseStore` joins, for the store's own bodies and its
// tests; pages and views never include this.

#include "store/autosave_schedule.h"
#include "store/database_store.h"
#include "store/database_store_backups.h"
#include "store/document_file.h"
#include "store/edit_history.h"
#include "store/save_state.h"

namespace qvl {

struct DatabaseStore::Roles final : AutosaveSchedule::Target {
    Roles(DatabaseStore& owner, quint64 revision) : store(owner), autosave(*this), backups(*this, revision) {}

    void autosaveDue() override { store.autosave(); }

    DatabaseStore& store;
    EditHistory history;
    AutosaveSchedule autosave;
    Backups backups;
    DocumentFile file;
    SaveState saves;
};

} // namespace qvl
