#include "io/import_lookup.h"

namespace qvl {

qsizetype AthletePositions::position(const TeamDatabase& db, const std::optional<QUuid>& id)
{
    if (!id)
        return -1;
    for (int pass = 0; pass < 2; ++pass) {
        if (known_ > db.athletes.size()) {
            // The list shrank behind the table: start again.
            positions_.clear();
            known_ = 0;
        }
        for (; known_ < db.athletes.size(); ++known_)
            positions_.insert(db.athletes.at(known_).id, known_);
        const auto it = positions_.constFind(*id);
        if (it != positions_.constEnd() && it.value() < db.athletes.size()
            && db.athletes.at(it.value()).id == *id)
            return it.value();
        // Not where the table says, or not in it: the list may have changed
        // behind it (an athlete removed, another appended), so it is read
        // again once.
        positions_.clear();
        known_ = 0;
    }
    return -1;
}

const Athlete* AthletePositions::find(const TeamDatabase& db, const std::optional<QUuid>& id)
{
    const qsizetype at = position(db, id);
    return at < 0 ? nullptr : &db.athletes.at(at);
}

Athlete* AthletePositions::findToChange(TeamDatabase& db, const std::optional<QUuid>& id)
{
    const qsizetype at = position(db, id);
    return at < 0 ? nullptr : &db.athletes[at];
}

qsizetype meetPosition(const TeamDatabase& db, const QUuid& id)
{
    // Checked against the list every time: the memo never names a meet the
    // list does not hold at that position.
    thread_local qsizetype lastFound = -1;
    const qsizetype n = db.meets.size();
    if (lastFound >= 0 && lastFound < n && db.meets.at(lastFound).id == id)
        return lastFound;
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (db.meets.at(i).id == id) {
            lastFound = i;
            return i;
        }
    }
    return -1;
}

const Meet* findMeet(const TeamDatabase& db, const QUuid& id)
{
    const qsizetype at = meetPosition(db, id);
    return at < 0 ? nullptr : &db.meets.at(at);
}

const MeetEvent* findMeetEvent(const TeamDatabase& db, const QUuid& meetID, const std::optional<QUuid>& eventID)
{
    if (!eventID)
        return nullptr;
    const Meet* meet = findMeet(db, meetID);
    if (!meet)
        return nullptr;
    for (const MeetEvent& e : meet->events) {
        if (e.id == *eventID)
            return &e;
    }
    return nullptr;
}

} // namespace qvl
