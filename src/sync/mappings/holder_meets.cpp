#include "model/dates.h"
#include "model/standard_events.h"
#include "sync/mappings/meets_sync_mapping.h"

#include <algorithm>
#include <tuple>

namespace qvl {

namespace holder_meets {

// 99 or more means no upper age: the upper age of a new event.
qint64 upperAge(qint64 highAge)
{
    return highAge >= 99 ? 109 : highAge;
}

bool fits(const MeetEvent& event, const SwimResult& swim, qint64 number)
{
    if (event.kind != EventKind::result || event.stroke != swim.stroke || event.isRelay != swim.isRelay
        || event.gender != swim.gender || event.lowAge != swim.lowAge || event.highAge != upperAge(swim.highAge))
        return false;
    if (swim.stroke != Stroke::diving && event.distance != swim.distance)
        return false;
    return number == 0 || event.number == number;
}

namespace {

// A new result event of the swim's shape with the number.
MeetEvent resultEventFor(const SwimResult& swim, qint64 number)
{
    MeetEvent event;
    event.kind = EventKind::result;
    event.number = number;
    event.letter.clear();
    event.gender = swim.gender;
    event.isRelay = swim.isRelay;
    event.stroke = swim.stroke;
    event.distance = swim.stroke == Stroke::diving ? 0 : swim.distance;
    event.lowAge = swim.lowAge;
    event.highAge = upperAge(swim.highAge);
    event.session = 0;
    event.numDives = 0;
    if (swim.stroke == Stroke::diving)
        event.numDives = swim.diveSheet && !swim.diveSheet->empty() ? qint64(swim.diveSheet->size()) : 6;
    event.rounds = QStringLiteral("F");
    return event;
}

// The order of a holder's events: individual events before relays, strokes
// and distances as event lists show them, then gender and ages. Two events
// of one shape (which only older versions made) are told apart by number and
// ID, so that the order is total.
bool holderOrderLess(const MeetEvent& a, const MeetEvent& b)
{
    const auto key = [](const MeetEvent& e) {
        return std::tuple(eventOrderKey(e.stroke, e.distance, e.isRelay), qint64(e.gender), e.lowAge, e.highAge,
                          e.number);
    };
    const auto ka = key(a);
    const auto kb = key(b);
    if (ka != kb)
        return ka < kb;
    return uuidText(a.id) < uuidText(b.id);
}

} // namespace
} // namespace holder_meets

const QString MeetsSyncMapping::holderMeetName = QStringLiteral("Imported Best Times");
const QString MeetsSyncMapping::holderMeetNotes = QStringLiteral(
    "Swims from Harnel (iCloud) that aren't in one of its meets. Each swim keeps its own date; this meet only holds "
    "them.");

MeetsSyncMapping::HolderMeets::HolderMeets(const TeamDatabase& db, const SyncIDMap& ids)
{
    // The holders as IDs (only their exact ID texts count), so that the walk
    // over every meet makes no text per meet.
    QSet<QUuid> holders;
    for (const QString& text : ids.containerMeets) {
        if (const auto id = wireUuid(text); id && wireUuidText(*id) == text)
            holders.insert(*id);
    }
    const auto& meets = std::as_const(db.meets);
    for (qsizetype i = 0; !holders.isEmpty() && i < meets.size(); ++i) {
        if (holders.contains(meets.at(i).id))
            m_positions.push_back(i);
    }
}

qsizetype MeetsSyncMapping::HolderMeets::holderIndex(const QDateTime& swimDate, TeamDatabase& db, SyncIDMap& ids)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDateTime day = calendar.startOfDay(swimDate);
    const auto& meets = std::as_const(db.meets);
    for (const qsizetype i : m_positions) {
        if (calendar.isDateInSameDay(meets.at(i).startDate, day))
            return i;
    }
    Meet holder;
    holder.name = holderMeetName;
    holder.startDate = day;
    holder.endDate = day;
    holder.lanes = db.preferences.defaultLanes;
    holder.notes = holderMeetNotes;
    ids.containerMeets.insert(uuidText(holder.id));
    db.meets.append(std::move(holder));
    m_positions.push_back(db.meets.size() - 1);
    return db.meets.size() - 1;
}

qsizetype MeetsSyncMapping::holderMeetIndex(const QDateTime& swimDate, TeamDatabase& db, SyncIDMap& ids)
{
    return HolderMeets(db, ids).holderIndex(swimDate, db, ids);
}

QUuid MeetsSyncMapping::findOrAddEvent(const SwimResult& swim, qsizetype meetIndex, qint64 number, TeamDatabase& db)
{
    const Meet& meet = std::as_const(db.meets).at(meetIndex);
    qint64 highest = 0;
    bool anyResultEvent = false;
    for (const MeetEvent& event : meet.events) {
        if (holder_meets::fits(event, swim, number))
            return event.id;
        if (event.kind == EventKind::result) {
            highest = anyResultEvent ? std::max(highest, event.number) : event.number;
            anyResultEvent = true;
        }
    }
    MeetEvent event = holder_meets::resultEventFor(swim, number > 0 ? number : (anyResultEvent ? highest + 1 : 1));
    const QUuid id = event.id;
    db.meets[meetIndex].events.push_back(std::move(event));
    return id;
}

QUuid MeetsSyncMapping::holderEvent(const SwimResult& swim, qsizetype meetIndex, TeamDatabase& db)
{
    const Meet& meet = std::as_const(db.meets).at(meetIndex);
    for (const MeetEvent& event : meet.events) {
        if (holder_meets::fits(event, swim, 0))
            return event.id;
    }
    MeetEvent made = holder_meets::resultEventFor(swim, 0);
    const QUuid id = made.id;
    std::vector<MeetEvent>& events = db.meets[meetIndex].events;
    events.push_back(std::move(made));

    // The holder's result events are numbered 1, 2, ... in their order, so
    // the numbers follow from the swims it holds and not from the order in
    // which they came.
    std::vector<MeetEvent*> results;
    for (MeetEvent& event : events) {
        if (event.kind == EventKind::result)
            results.push_back(&event);
    }
    std::sort(results.begin(), results.end(),
              [](const MeetEvent* a, const MeetEvent* b) { return holder_meets::holderOrderLess(*a, *b); });
    for (size_t i = 0; i < results.size(); ++i)
        results[i]->number = qint64(i) + 1;
    return id;
}

} // namespace qvl
