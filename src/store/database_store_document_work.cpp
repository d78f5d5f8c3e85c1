// Whole-document work: opening, saving, backing up and restoring run on the
// writes queue while the main thread serves its events; what is asked for
// meanwhile waits for the work to end, or is refused.

#include "store/database_store.h"
#include "store/database_store_roles.h"

#include "model/localization.h"
#include "platform/async/serve_events_until_done.h"
#include "platform/async/task.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <exception>
#include <utility>

namespace qvl {

// ----- whole-document work -------------------------------------------------------------

DocumentWork DatabaseStore::documentWork() const
{
    return m_documentWork.isEmpty() ? DocumentWork::none : m_documentWork.last().first;
}

QString DatabaseStore::documentWorkSubject() const
{
    return m_documentWork.isEmpty() ? QString() : m_documentWork.last().second;
}

QString DatabaseStore::documentWorkDescription() const
{
    QString pattern;
    switch (documentWork()) {
    case DocumentWork::none:
        return QString();
    case DocumentWork::opening:
        pattern = QStringLiteral("Opening \u201c%1\u201d\u2026");
        break;
    case DocumentWork::saving:
        pattern = QStringLiteral("Saving \u201c%1\u201d\u2026");
        break;
    case DocumentWork::backingUp:
        pattern = QStringLiteral("Backing Up \u201c%1\u201d\u2026");
        break;
    case DocumentWork::restoring:
        pattern = QStringLiteral("Restoring \u201c%1\u201d\u2026");
        break;
    case DocumentWork::reading:
        pattern = QStringLiteral("Reading \u201c%1\u201d\u2026");
        break;
    }
    return localized(pattern).arg(documentWorkSubject());
}

void DatabaseStore::runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->thread() != QThread::currentThread()) {
        writesQueue().sync(work);
        return;
    }

    // The loop below serves the main thread's events while the work runs;
    // a coroutine step due meanwhile waits for it to end, so one step never
    // runs inside another.
    const ResumeHold hold;
    m_documentWork.append({kind, subject});
    if (m_documentWork.size() == 1)
        Q_EMIT documentWorkChanged();

    // The work reports its own failures; anything else it throws is thrown
    // again on the main thread, as if the work had run there. User input
    // waits (it is delivered after the work, in its order): nothing the
    // user does can change or replace the database half-way.
    const std::exception_ptr thrown = serveEventsUntilDone(
        [](std::function<void()> job) { writesQueue().async(std::move(job)); }, std::move(work));

    m_documentWork.removeLast();
    if (m_documentWork.isEmpty()) {
        Q_EMIT documentWorkChanged();
        // The commands that waited for the work run once it is done.
        if (!m_afterDocumentWork.isEmpty()) {
            QTimer::singleShot(0, this, [this] {
                // Each command may start work of its own, which the next then
                // waits for in turn.
                while (!m_afterDocumentWork.isEmpty() && !isDocumentWorkInFlight())
                    m_afterDocumentWork.takeFirst()();
            });
        }
    }
    if (thrown)
        std::rethrow_exception(thrown);
}

bool DatabaseStore::deferUntilDocumentWorkDone(std::function<void()> command)
{
    if (!isDocumentWorkInFlight())
        return false;
    m_afterDocumentWork.append(std::move(command));
    return true;
}

bool DatabaseStore::refuseEditWhileReplacing()
{
    if (!isBeingReplaced())
        return false;
    postMessage(QStringLiteral("Change not made"),
                QStringLiteral("Another database is being opened. Make the change again once it is open."), true);
    return true;
}

void DatabaseStore::discardInBackground(TeamDatabase database, QList<UndoEntry> undo, QList<UndoEntry> redo)
{
    writesQueue().async([database = std::move(database), undo = std::move(undo), redo = std::move(redo)]() mutable {
        database = TeamDatabase();
        undo.clear();
        redo.clear();
    });
}

// A dropped undo or redo step releases whatever only it still held (the
// records and chunks its edit replaced), which at tens of thousands of
// records takes milliseconds. The steps are released on the writes queue,
// and only once the edit's own turn of the event loop is over, so that the
// freeing neither holds up the edit nor competes with it (and with the index
// update and page refresh that follow it) for the allocator and memory.
void DatabaseStore::discardSteps(QList<UndoEntry> steps)
{
    if (steps.isEmpty())
        return;
    const bool scheduled = !m_stepsToDiscard.isEmpty();
    m_stepsToDiscard.append(std::move(steps));
    if (!scheduled) {
        QTimer::singleShot(0, this, [this] {
            discardInBackground(TeamDatabase(), std::exchange(m_stepsToDiscard, {}), {});
        });
    }
}

} // namespace qvl
