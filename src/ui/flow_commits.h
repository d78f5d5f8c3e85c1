#pragma once

#include <QHash>
#include <QUuid>

#include <functional>

namespace qvl {

// The pending commits of one grid: text fields whose typed text has not yet
// reached the model register their commit here under their own id, and
// withdraw it when they commit by themselves. The grid runs them all when
// its current row changes or when it is left. Main thread only.
class FlowCommits {
public:
    using Commit = std::function<void()>;

    // Registers (or replaces) the commit of one field.
    void set(const QUuid& fieldID, Commit commit) { m_pending.insert(fieldID, std::move(commit)); }
    void remove(const QUuid& fieldID) { m_pending.remove(fieldID); }
    bool contains(const QUuid& fieldID) const { return m_pending.contains(fieldID); }
    qsizetype count() const { return m_pending.size(); }

    // Takes the whole table, leaves an empty one, then runs each taken commit
    // once (in no defined order). A commit that registers a new one while it
    // runs lands in the fresh table and is not run by this call.
    void commitAll();

private:
    QHash<QUuid, Commit> m_pending;
};

} // namespace qvl
