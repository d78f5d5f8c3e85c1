/*
 * Runs a record search on a pool thread and brings its answer back to the main thread. The worker
 * gets its own values of the input, builds an index, finds the matches and makes the first few in
 * full. Progress comes back through atomics that a timer reads, and the answer as one queued call
 * to done(). Each start makes a new Shared block and a new generation number, so an older worker
 * can neither report into the newer search nor replace its answer.
 */
#include "views/performance/record_match_run.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace qvl {

// What the worker and the main thread share: written by the worker, read by
// the poll; the stop flag the other way round.
struct RecordMatchRun::Shared {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stop{false};
};

RecordMatchRun::RecordMatchRun(QObject* parent) : QObject(parent)
{
    // Often enough for the bar to move smoothly.
    m_poll.setInterval(40);
    connect(&m_poll, &QTimer::timeout, this, &RecordMatchRun::poll);
}

RecordMatchRun::~RecordMatchRun()
{
    // Sets the flag without waiting for the worker, which holds its own reference to Shared and
    // may outlive this object.
    if (m_shared)
        m_shared->stop = true;
}

void RecordMatchRun::start(const RecordSet& recordSet, const std::optional<QUuid>& meetID,
                           const TeamDatabase& database, bool bestOnly, qsizetype listFirst)
{
    if (m_shared)
        m_shared->stop = true;
    auto shared = std::make_shared<Shared>();
    // Gives the poll a total to divide by before the worker's first report.
    shared->total = database.results.size();
    m_shared = shared;
    const quint64 generation = ++m_generation;
    m_cancelled = false;
    m_progress = 0;
    // When one search replaces another the state stays running, so runningChanged is emitted just
    // for the step from idle.
    const bool wasRunning = std::exchange(m_running, true);
    m_poll.start();
    if (!wasRunning)
        Q_EMIT runningChanged();
    Q_EMIT progressChanged();

    QPointer<RecordMatchRun> self(this);
    QThreadPool::globalInstance()->start([self, generation, shared, recordSet, meetID, database, bestOnly,
                                          listFirst] {
        auto built = std::make_shared<const DatabaseIndex>(database);
        const DatabaseIndex& index = *built;
        // No value here means that the search was stopped, which done() turns into a cancelled
        // run.
        std::optional<std::vector<RecordMatchKey>> matches =
            recordMatchKeys(recordSet, meetID, database, index, std::nullopt, [&shared](qint64 done, qint64 total) {
                shared->done = done;
                shared->total = total;
                return !shared->stop.load();
            });
        if (matches && bestOnly)
            matches = bestRecordMatchKeys(*matches);
        std::vector<std::pair<qsizetype, RecordMatch>> listed;
        if (matches && listFirst > 0) {
            const qsizetype count = std::min<qsizetype>(qsizetype(matches->size()), listFirst);
            QSet<QUuid> ids;
            for (qsizetype i = 0; i < count; ++i)
                ids.insert((*matches)[size_t(i)].resultID);
            const QHash<QUuid, const SwimResult*> results = resultsByID(database, ids);
            for (qsizetype i = 0; i < count; ++i) {
                // The place i travels with the match: if the second of three cannot be made,
                // places 0 and 2 are listed.
                if (std::optional<RecordMatch> match = recordMatchOf((*matches)[size_t(i)], recordSet, results, index))
                    listed.emplace_back(i, std::move(*match));
            }
        }
        // Posted to the application object because this run may be gone by now. The QPointer is
        // tested inside the call, on the main thread, where the run is also destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, matches = std::move(matches), built = std::move(built),
             listed = std::move(listed)]() mutable {
                if (self)
                    self->done(generation, std::move(matches), std::move(built), std::move(listed));
            },
            Qt::QueuedConnection);
    });
}

void RecordMatchRun::cancel()
{
    // The run stays marked as running until the worker's answer reaches done().
    if (m_shared)
        m_shared->stop = true;
}

void RecordMatchRun::poll()
{
    if (!m_shared)
        return;
    const qint64 total = m_shared->total;
    // 250 of 1000 results give 0.25; a total of zero gives 0 instead of a division by zero.
    const double progress = total > 0 ? double(m_shared->done) / double(total) : 0;
    if (progress != m_progress) {
        m_progress = progress;
        Q_EMIT progressChanged();
    }
}

void RecordMatchRun::done(quint64 generation, std::optional<std::vector<RecordMatchKey>> matches,
                          std::shared_ptr<const DatabaseIndex> index,
                          std::vector<std::pair<qsizetype, RecordMatch>> listed)
{
    // The answer of a search replaced by a newer one is dropped.
    if (generation != m_generation)
        return;
    m_shared.reset();
    m_poll.stop();
    m_running = false;
    m_cancelled = !matches;
    // A cancelled search leaves the matches, listed rows and index of the last finished one in
    // place.
    if (matches) {
        m_matches = std::move(*matches);
        m_listed = std::move(listed);
        m_index = std::move(index);
        m_progress = 1;
        Q_EMIT progressChanged();
    }
    Q_EMIT runningChanged();
    Q_EMIT finished();
}

} // namespace qvl
