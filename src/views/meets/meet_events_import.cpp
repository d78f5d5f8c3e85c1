/*
 * Holds the process-wide import hooks and runs a page's file reading as a coroutine. start() gives
 * each reading a number and spawns read(), which calls the reader hook in the background and then
 * compares its number with the current one. Cancelling or starting again just changes that number,
 * so the old work runs on but its outcome is ignored.
 */
#include "views/meets/meet_events_import.h"

#include "model/localization.h"
#include "platform/async/background.h"
#include "platform/error.h"
#include "store/store_face.h"

#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <new>

namespace qvl {

namespace {

MeetEventsImportHooks& hooksStorage()
{
    // Created at first use, so it does not depend on the initialization order of other static
    // objects.
    static MeetEventsImportHooks hooks;
    return hooks;
}

} // namespace

const MeetEventsImportHooks& meetEventsImportHooks()
{
    return hooksStorage();
}

void setMeetEventsImportHooks(MeetEventsImportHooks hooks)
{
    // Nothing guards this assignment against a concurrent read of the hooks, hence the rule to set
    // them before the page exists.
    hooksStorage() = std::move(hooks);
}

const QStringList& meetEventsFileExtensions()
{
    static const QStringList extensions{
        QStringLiteral("lxf"),  QStringLiteral("lef"),  QStringLiteral("ev3"),  QStringLiteral("hyv"),
        QStringLiteral("xml"),  QStringLiteral("zip"),  QStringLiteral("dsv8"), QStringLiteral("dsv7"),
        QStringLiteral("dsv6"), QStringLiteral("dsv"),  QStringLiteral("dsv8z"),
    };
    return extensions;
}

MeetEventsFileReading::MeetEventsFileReading(StoreFace& store, QObject* parent)
    : QObject(parent), m_store(store), m_scheduler(&TaskScheduler::mainThread())
{
}

// Path and ID together: a copy of the database elsewhere differs by path, another database at the
// same path by ID.
MeetEventsFileReading::DatabaseKey MeetEventsFileReading::databaseKey() const
{
    return DatabaseKey{m_store.currentPath(), m_store.db().databaseID};
}

void MeetEventsFileReading::setRun(quint64 runID, const QString& fileName)
{
    // Taken before the fields change. Going from run 1 to run 2 still signals, because the file
    // name may differ; idle to idle does not.
    const bool wasBusy = busy();
    m_runID = runID;
    m_fileName = fileName;
    if (wasBusy || busy())
        Q_EMIT busyChanged();
}

void MeetEventsFileReading::start(const QString& path, const std::optional<QUuid>& targetMeetID)
{
    // Numbers start at 1, as 0 means idle, and are not reused after a cancel. If run 2 starts
    // while run 1 is reading, run 1 returns, finds 1 != 2 and stops.
    const quint64 runID = ++m_lastRunID;
    setRun(runID, QFileInfo(path).fileName());
    spawn(this, read(path, targetMeetID, runID, databaseKey()), *m_scheduler);
}

void MeetEventsFileReading::cancel()
{
    if (busy())
        setRun(0, QString());
}

// The parameters are taken by value because the coroutine outlives the call in start(); references
// could dangle once it suspends.
Task<void> MeetEventsFileReading::read(QString path, std::optional<QUuid> targetMeetID, quint64 runID,
                                       DatabaseKey key)
{
    // Kept locally, since setRun(0, ...) empties m_fileName before the messages below are built.
    const QString fileName = QFileInfo(path).fileName();
    std::optional<MeetEventsImportRequest> request;
    std::optional<Error> refusal;
    bool outOfMemory = false;
    // A named std::function: g++ 12 mishandles lambdas and temporaries with
    // destructors inside a co_await expression.
    std::function<MeetEventsImportRequest()> work
        = [reader = meetEventsImportHooks().readRequest, path, targetMeetID] { return reader(path, targetMeetID); };
    // Failures are only recorded here and shown after the run check, so a cancelled reading raises
    // no alert.
    try {
        request = co_await runInBackground(std::move(work));
    } catch (const Error& e) {
        refusal = e;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, which is the base class of
        // std::bad_alloc.
        outOfMemory = true;
    } catch (const std::exception&) {
        // A reader fault other than a refusal: the file is not taken, and
        // the page does not stay busy.
        refusal = Error(QStringLiteral("Couldn't read the file"),
                        localized(QStringLiteral("%1 couldn't be read. Nothing was changed.")).arg(fileName));
    }
    // Cancelled or replaced while it was read: nothing of it is kept or shown.
    if (runID != m_runID)
        co_return;
    // Idle before any alert or signal, so a slot of requestReady can already start another
    // reading.
    setRun(0, QString());
    if (refusal) {
        m_store.showError(refusal->title(), refusal->detail());
        co_return;
    }
    if (outOfMemory || !request) {
        m_store.showError(QStringLiteral("Couldn't read the file"),
                          localized(QStringLiteral("There is not enough memory to read %1. Nothing was changed."))
                              .arg(fileName));
        co_return;
    }
    // The request names a meet of the database it was read for.
    if (databaseKey() != key) {
        m_store.showError(QStringLiteral("Couldn't import the file"),
                          localized(QStringLiteral("Another database was opened while %1 was read, so nothing was "
                                                   "imported. Import the file again."))
                              .arg(fileName));
        co_return;
    }
    Q_EMIT requestReady(*request);
}

} // namespace qvl
