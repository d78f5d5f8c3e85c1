#pragma once

// A record search on a worker thread, for the pages that search a whole
// database (Find Record, Record Match): the search reads its own shared copy
// of the set and the database, reports how far it got and stops
// when cancelled. The window goes on answering meanwhile; the pages show the
// progress with a Cancel button and act on the IDs found once it is done.
// Main thread only (the worker touches no QObject).

#include "analysis/record_match.h"
#include "model/database_index.h"
#include "model/record_set.h"
#include "model/team_database.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace qvl {

class RecordMatchRun : public QObject {
    Q_OBJECT
public:
    explicit RecordMatchRun(QObject* parent = nullptr);
    // Cancels a search under way; its answer is dropped.
    ~RecordMatchRun() override;

    // Starts a search of the values as they are now (shared, not copied
    // record by record); a search under way is cancelled and its answer
    // dropped.
    // `bestOnly`: only the best match of each row is kept (done on the
    // worker, so that the main thread never goes through every match).
    // The index is built on the worker too: the store's may not be made yet,
    // and making it for a large database would hold up the window.
    // `listFirst`: the first that many matches are also made in full on the
    // worker (`listedMatches`), so a page listing them never walks the
    // database's results on the main thread.
    void start(const RecordSet& recordSet, const std::optional<QUuid>& meetID, const TeamDatabase& database,
               bool bestOnly = false, qsizetype listFirst = 0);
    // Stops the search under way: `finished` comes with `wasCancelled`.
    void cancel();

    bool isRunning() const { return m_running; }
    // The share of the results looked at, 0 to 1.
    double progress() const { return m_progress; }
    // The matches of the last search that ran to its end.
    const std::vector<RecordMatchKey>& matches() const { return m_matches; }
    bool wasCancelled() const { return m_cancelled; }
    // The index the last finished search made of its database: the store's
    // may be stale or not made yet, and making it would hold up the window.
    const std::shared_ptr<const DatabaseIndex>& index() const { return m_index; }
    // Hands the matches over, leaving none.
    std::vector<RecordMatchKey> takeMatches() { return std::exchange(m_matches, {}); }
    // The first `listFirst` matches of the last finished search in full, by
    // their place among the matches, from the database as it was searched;
    // a match whose row or swim it lacks is left out.
    const std::vector<std::pair<qsizetype, RecordMatch>>& listedMatches() const { return m_listed; }

Q_SIGNALS:
    void runningChanged();
    void progressChanged();
    // The search ended, with matches or cancelled.
    void finished();

private:
    struct Shared;
    void poll();
    void done(quint64 generation, std::optional<std::vector<RecordMatchKey>> matches,
              std::shared_ptr<const DatabaseIndex> index, std::vector<std::pair<qsizetype, RecordMatch>> listed);

    std::shared_ptr<Shared> m_shared;
    quint64 m_generation = 0;
    bool m_running = false;
    bool m_cancelled = false;
    double m_progress = 0;
    std::vector<RecordMatchKey> m_matches;
    std::vector<std::pair<qsizetype, RecordMatch>> m_listed;
    std::shared_ptr<const DatabaseIndex> m_index;
    QTimer m_poll;
};

} // namespace qvl
