#pragma once

// When the open database gets an automatic backup: every interval while it
// changes (the safety timer asks every minute), and soon after an import
// (the import snapshot); never twice for the same revision, one at a time,
// and a failure alerted once per cause.
//
// The schedule decides when and keeps what the last backup covered; what is
// written is its target's (`autoBackupDue`). Main thread only.

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <optional>

namespace qvl {

class AutoBackupSchedule {
public:
    class Target {
    public:
        // `force`: after an import, whatever the interval.
        virtual void autoBackupDue(bool force) = 0;

    protected:
        ~Target() = default;
    };

    // `revision`: the revision the database starts at, counted as backed
    // up; the first backup is due at once (its time is the distant past).
    AutoBackupSchedule(Target& target, quint64 revision);
    AutoBackupSchedule(const AutoBackupSchedule&) = delete;
    AutoBackupSchedule& operator=(const AutoBackupSchedule&) = delete;

    // The minute's check, started once; `ms` its period.
    void startSafetyTimer(int ms);
    // The backup after an import, `ms` after the import log changed.
    void scheduleImportSnapshot(int ms) { m_importSnapshot.start(ms); }
    bool isImportSnapshotScheduled() const { return m_importSnapshot.isActive(); }

    // Whether a backup of `revision` is due at `now`: not when that revision
    // is backed up already or one is being written; when forced, at once;
    // otherwise once `intervalMinutes` passed since the last.
    bool isDue(bool force, quint64 revision, const QDateTime& now, qint64 intervalMinutes) const;
    // A backup is being written; `isDue` answers no until it `ended`.
    void begin() { m_inFlight = true; }
    void ended() { m_inFlight = false; }
    bool isInFlight() const { return m_inFlight; }
    // The backup taken at `takenAt` was written at `now`, while the database
    // is at `current`: edits made while it was written still count as
    // changes for the next one, unless `covered` (nothing the next must
    // hold changed since).
    void written(quint64 takenAt, quint64 current, bool covered, const QDateTime& now);
    // The backup failed: true when `cause` is to be alerted (the first
    // failure of that cause since the last success). `canAlert` false when
    // no alert can be shown now: the cause is then not counted as alerted.
    [[nodiscard]] bool failed(const QString& cause, bool canAlert);

    // The database just put in place counts as backed up at `now`; a
    // pending import snapshot is dropped.
    void reset(quint64 revision, const QDateTime& now);

private:
    Target& m_target;
    QTimer m_importSnapshot;
    QTimer m_safety;
    quint64 m_lastRevision;
    QDateTime m_lastAt;
    std::optional<QString> m_alertedCause;
    bool m_inFlight = false;
};

} // namespace qvl
