#pragma once

// The roles a `DatabaseStore` joins, for the store's own bodies and its
// tests; pages and views never include this.

#include "store/auto_backup_schedule.h"
#include "store/autosave_schedule.h"
#include "store/database_store.h"
#include "store/document_file.h"
#include "store/document_files.h"
#include "store/edit_history.h"
#include "store/save_state.h"

namespace qvl {

struct DatabaseStore::Roles final : AutosaveSchedule::Target, AutoBackupSchedule::Target {
    Roles(DatabaseStore& owner, quint64 revision) : store(owner), autosave(*this), backups(*this, revision) {}

    void autosaveDue() override { store.autosave(); }
    void autoBackupDue(bool force) override { store.runAutoBackup(force); }

    DatabaseStore& store;
    EditHistory history;
    AutosaveSchedule autosave;
    AutoBackupSchedule backups;
    DocumentFile file;
    DocumentFiles files{store};
    SaveState saves;
};

} // namespace qvl
