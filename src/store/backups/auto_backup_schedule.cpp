/*
 * Two timers ask the target for a backup, and `isDue` answers from the revision and time that
 * `written` and `reset` last recorded.
 */
#include "store/backups/auto_backup_schedule.h"

namespace qvl {

AutoBackupSchedule::AutoBackupSchedule(Target& target, quint64 revision)
    : m_target(target), m_lastRevision(revision), m_lastAt(QDateTime::fromSecsSinceEpoch(0, Qt::UTC))
{
    m_importSnapshot.setSingleShot(true);
    QObject::connect(&m_importSnapshot, &QTimer::timeout, [this] { m_target.autoBackupDue(true); });
    QObject::connect(&m_safety, &QTimer::timeout, [this] { m_target.autoBackupDue(false); });
}

void AutoBackupSchedule::startSafetyTimer(int ms)
{
    // Restarting would begin the countdown again, so a repeated call changes nothing, not even the
    // period.
    if (m_safety.isActive())
        return;
    m_safety.setTimerType(Qt::CoarseTimer);
    m_safety.start(ms);
}

bool AutoBackupSchedule::isDue(bool force, quint64 revision, const QDateTime& now, qint64 intervalMinutes) const
{
    if (m_lastRevision == revision)
        return false;
    // With 10 minutes, 599999 ms is too early and 600000 ms is due.
    if (!force && m_lastAt.msecsTo(now) < intervalMinutes * 60 * 1000)
        return false;
    return !m_inFlight;
}

void AutoBackupSchedule::written(quint64 takenAt, quint64 current, bool covered, const QDateTime& now)
{
    // Taken at 7 with the database now at 9: storing 7 leaves 9 due later, storing 9 does not.
    m_lastRevision = covered ? current : takenAt;
    m_lastAt = now;
    m_alertedCause.reset();
}

bool AutoBackupSchedule::failed(const QString& cause, bool canAlert)
{
    // An empty `m_alertedCause` equals no cause, not even an empty string.
    if (m_alertedCause == cause || !canAlert)
        return false;
    m_alertedCause = cause;
    return true;
}

void AutoBackupSchedule::reset(quint64 revision, const QDateTime& now)
{
    m_lastRevision = revision;
    m_lastAt = now;
    m_importSnapshot.stop();
}

} // namespace qvl
