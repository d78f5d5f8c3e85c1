#pragma once

// The first stored meet with an ID, found again and again: the page and the
// meet's editor ask at every refresh, and a key typed into the meet's name
// leaves it where it was. The place it was found last is looked at first,
// and taken while every meet before it is still the record passed over then
// (none of them had the ID); the meets are scanned otherwise. Records that
// the lists still share are compared a chunk at a time, so the check costs
// little more than the one record that changed. Main thread only.

#include "model/meet.h"
#include "model/shared_list.h"

#include <QUuid>

namespace qvl {

class MeetLookup {
public:
    // Null when no meet has the ID.
    const Meet* find(const SharedList<Meet>& meets, const QUuid& id) const
    {
        if (m_at >= 0 && id == m_id && m_at < meets.size() && m_at < m_seen.size() && meets.at(m_at).id == id
            && meets.sameNodesFrom(0, m_seen, 0, m_at) == m_at)
            return &meets.at(m_at);
        m_seen = meets;
        m_id = id;
        m_at = -1;
        for (qsizetype i = 0; i < meets.size(); ++i) {
            if (meets.at(i).id == id) {
                m_at = i;
                return &meets.at(i);
            }
        }
        return nullptr;
    }

private:
    // The meets of the last scan, the ID it looked for and where it was.
    mutable SharedList<Meet> m_seen;
    mutable QUuid m_id;
    mutable qsizetype m_at = -1;
};

} // namespace qvl
