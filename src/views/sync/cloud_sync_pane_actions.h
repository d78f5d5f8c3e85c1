#pragma once

// What the sync page's buttons do, and the questions some of them ask
// first: each question waits in a flag of its own until it is answered,
// and its confirming button then starts the operation, which the page never
// waits for. Everything else goes straight to the source or the store.
// Main thread only.

#include "views/sync/cloud_sync_button.h"
#include "views/sync/cloud_sync_source.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace qvl {

class DatabaseStore;

// In the order the page attaches them; when more than one waits, the first
// shows.
enum class CloudSyncConfirmationKind {
    turnOn,
    turnOff,
    switchDatabase,
    saveFirst,
    removeState,
    putBack,
    deleteCopies,
};

struct CloudSyncConfirmation {
    CloudSyncConfirmationKind kind = CloudSyncConfirmationKind::turnOn;
    QString title;
    QString message;
    // The confirming button first, then "Cancel" (the cancel role).
    QList<CloudSyncButton> buttons;
};

// What the cloud holds of a dataset: its ledger's entries that are not being
// deleted.
qint64 cloudHeldCount(const CloudSyncSource& source, SyncDataset dataset);

class CloudSyncPaneActions : public QObject {
    Q_OBJECT
public:
    // Shows a file selected in the file manager, and opens a folder.
    struct Revealer {
        std::function<void(const QString& file)> showFile;
        std::function<void(const QString& folder)> openFolder;
    };

    // The source and the store outlive the actions. The revealer is the
    // desktop's file manager until another is set.
    CloudSyncPaneActions(CloudSyncSource& source, DatabaseStore& store, QObject* parent = nullptr);

    void setRevealer(Revealer revealer);

    // ----- questions asked first -------------------------------------------------
    // A database never saved asks to save it first.
    void requestTurnOn();
    void requestTurnOff();
    void requestSyncThisDatabase();
    void requestRemoveState();
    void requestPutBack(const ConflictCopy& copy);
    void requestDeleteAll(bool justInCase);

    std::optional<CloudSyncConfirmation> confirmation() const;
    // A button of the confirmation of that kind; nothing when that
    // confirmation no longer waits. The cancel button's index is also what
    // Escape and closing the alert answer.
    void answerConfirmation(CloudSyncConfirmationKind kind, int buttonIndex);
    // Escape or the alert closed: the cancel button.
    void cancelConfirmation(CloudSyncConfirmationKind kind);

    bool confirmTurnOn() const { return m_confirmTurnOn; }
    bool confirmTurnOff() const { return m_confirmTurnOff; }
    bool confirmSwitch() const { return m_confirmSwitch; }
    bool confirmRemoveState() const { return m_confirmRemoveState; }
    bool needsSaveFirst() const { return m_needsSaveFirst; }
    const std::optional<bool>& confirmDeleteCopies() const { return m_confirmDeleteCopies; }
    const std::optional<ConflictCopy>& copyToPutBack() const { return m_copyToPutBack; }

    // The questions' texts composed from parts.
    QString turnOnMessage() const;
    QString turnOffMessage() const;
    QString switchDatabaseMessage() const;
    QString putBackMessage(const ConflictCopy& copy) const;

    // ----- done at once ---------------------------------------------------------
    // "Sync Now" and "Try Again": nothing while the engine is working.
    void syncNow();
    void openSyncedDatabase();
    void allowHeldDeletion();
    void putHeldDeletionBack();
    void carryOnWithLocalData(SyncDataset dataset);
    // Nothing when the cloud holds none of the dataset.
    void restoreFromCloud(SyncDataset dataset);
    void keepLocalData(SyncDataset dataset);
    void clearMessages();
    // Without a question.
    void discard(const ConflictCopy& copy);
    void showDatabaseFile();
    // The backup selected when it is in the backups folder; else the folder.
    void showSafetyBackup();

Q_SIGNALS:
    // A question came or went.
    void changed();

private:
    void setFlag(bool& flag, bool value);

    CloudSyncSource& m_source;
    DatabaseStore& m_store;
    Revealer m_revealer;

    bool m_confirmTurnOn = false;
    bool m_confirmTurnOff = false;
    bool m_confirmSwitch = false;
    bool m_confirmRemoveState = false;
    bool m_needsSaveFirst = false;
    std::optional<bool> m_confirmDeleteCopies;
    std::optional<ConflictCopy> m_copyToPutBack;
};

} // namespace qvl
