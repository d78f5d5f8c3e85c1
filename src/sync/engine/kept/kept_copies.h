#pragma once

// The copies sync keeps of versions that lost (Replaced Edits) and of data
// removed on another computer (Kept Just in Case): the list the page shows
// and their files in the bound state folder. This part owns the list; the
// engine publishes it when a call here says it changed. Over its kind's
// limit the oldest copies of that kind go, files and all.

#include "sync/state/conflict_copy_store.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class SyncStateFiles;

class KeptCopies {
public:
    explicit KeptCopies(SyncStateFiles& files) : m_store(files) {}

    const QList<ConflictCopy>& copies() const { return m_copies; }

    // Puts the copy first with its payload (and the version it is measured
    // against when put back); true when the list changed.
    bool add(const ConflictCopy& copy, const QByteArray& payload, const std::optional<QByteArray>& base = std::nullopt);
    // The copy (by its ID) holds `payload` now and reads as `copy`, in its
    // place in the list; nothing when the list does not hold it. True when
    // the list changed.
    bool replace(const ConflictCopy& copy, const QByteArray& payload);
    // Removes the copy and its files; true when the list changed.
    bool remove(const QUuid& id);
    // Removes every copy of one kind and their files; true when the list
    // changed. Nothing at all when there is none of that kind.
    bool removeAll(bool justInCase);
    // Shows the list of another folder (or none): the files stay where they
    // are. True when the list changed.
    bool show(const QList<ConflictCopy>& copies);
    // Reads the current folder's list on the files queue; `completion` runs
    // on the queue.
    void load(std::function<void(QList<ConflictCopy>)> completion) { m_store.loadConflicts(std::move(completion)); }

private:
    QList<ConflictCopy> m_copies;
    ConflictCopyStore m_store;
};

} // namespace qvl
