#pragma once

// The one database file sync is bound to: the settings that name it (its
// path, its ID and a bookmark of the file), knowing the bound file and its
// copies among the files opened, and the state folder that follows the open
// database. It reads the open store through the context and calls nothing
// else; what a change of binding means for the engine (a published path,
// adapters, kept copies) is the engine's.

#include "sync/engine/sync_engine_types.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class EngineContext;
class UserDefaults;

class SyncBinding {
public:
    // The settings that name the bound file.
    static constexpr char databasePathKey[] = "cloudSync.databasePath";
    static constexpr char databaseIDKey[] = "cloudSync.databaseID";
    static constexpr char databaseBookmarkKey[] = "cloudSync.databaseBookmark";

    SyncBinding(EngineContext& context, UserDefaults& defaults);
    SyncBinding(const SyncBinding&) = delete;
    SyncBinding& operator=(const SyncBinding&) = delete;

    // Binds sync to the file and the database ID; returns the path as stored.
    QString bind(const QString& path, const QUuid& databaseID);
    void recordBookmark(const QString& standardizedPath);
    void refreshBookmarkAfterSave();
    void clearBinding();
    // The bound path as stored, whether or not the file is still there.
    std::optional<QString> storedPath() const;
    // The bound file where it is now: followed through a rename in its
    // folder by its identity, else at its stored path; none when gone.
    std::optional<QString> resolveBoundFile() const;
    std::optional<QUuid> boundDatabaseID() const;
    bool isBoundFile(const QString& path) const;
    // The open database is the bound one: its ID and its file.
    bool openDatabaseIsBound() const;
    SyncPauseReason pauseReasonForOpenDatabase() const;

    // The state folder of the open database's sync state; none while no
    // database is open that could sync.
    const std::optional<QString>& folder() const { return m_folder; }
    // Returns whether the folder changed.
    bool setFolder(const std::optional<QString>& folder);

    // A path made absolute and clean, as stored and compared.
    static QString standardizedPath(const QString& path);
    // When the file at `path` last changed, in UTC; none when there is no
    // such file.
    static std::optional<QDateTime> fileDate(const QString& path);

private:
    EngineContext& m_context;
    UserDefaults& m_defaults;
    std::optional<QString> m_folder;
};

} // namespace qvl
