#pragma once

// The roles a `DatabaseStore` joins, for the store's own bodies and its
// tests; pages and views never include this.

#include "store/writes/autosave_schedule.h"
#include "store/database_store.h"
#include "store/backups/database_store_backups.h"
#include "store/document/document_file.h"
#include "store/document/document_files.h"
#include "store/writes/document_writes.h"
#include "store/history/edit_history.h"
#include "store/writes/save_state.h"
#include "store/writes/unsaved_work.h"

namespace qvl {

struct DatabaseStore::Roles final : AutosaveSchedule::Target, DocumentWrites::Store, UnsavedWork::Store {
    Roles(DatabaseStore& owner, quint64 revision) : store(owner), autosave(*this), backups(*this, revision) {}

    void autosaveDue() override { writes.autosave(); }

    // What the writes and the unsaved work ask of the store
    // (database_store_writes.cpp): the database, its revision and file, the
    // messages and questions, the document work and the signals. What the
    // document file or the backups do, the roles ask of those directly
    // (`files`, `backups`).
    const TeamDatabase& database() const override;
    quint64 revision() const override;
    const QString& currentPath() const override;
    bool isDirty() const override;
    void setDirty(bool dirty) override;
    bool hasContent() const override;
    QString displayTitle() const override;
    void postMessage(const QString& title, const QString& detail, bool isError) override;
    void showError(const QString& title, const QString& detail) override;
    bool canAsk() const override;
    std::optional<int> ask(const QString& title, const QString& detail, const QStringList& buttons) override;
    void runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work) override;
    void saveStateChanged() override;
    void databaseSwitched() override;

    DatabaseStore& store;
    EditHistory history;
    AutosaveSchedule autosave;
    Backups backups;
    DocumentFile file;
    DocumentFiles files{store};
    SaveState saves;
    UnsavedWork unsaved{*this, saves, autosave, files, backups};
    DocumentWrites writes{*this, autosave, file, unsaved, files};
};

} // namespace qvl
