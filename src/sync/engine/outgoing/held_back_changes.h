#pragma once

// Changes the backend keeps refusing for a long while (another computer
// numbered the record's latest version as far as the folder's counters go),
// by record name, each with the line that tells of it and names the item.
// A change is told of until it is sent or no longer pending. Owned by the
// outgoing side; the status reads the first line and how many there are.

#include <QString>

#include <map>
#include <optional>
#include <set>

namespace qvl {

class HeldBackChanges {
public:
    void hold(const QString& recordName, const QString& line) { m_lines[recordName] = line; }
    void release(const QString& recordName) { m_lines.erase(recordName); }
    // Forgets every change that is no longer pending.
    void keepPending(const std::set<QString>& pendingNames);

    bool empty() const { return m_lines.empty(); }
    qsizetype size() const { return qsizetype(m_lines.size()); }
    // The line of the first change by record name, none when none is held.
    std::optional<QString> firstLine() const;

private:
    std::map<QString, QString> m_lines;
};

} // namespace qvl
