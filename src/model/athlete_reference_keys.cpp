/*
 * Boils athlete ids down to small keys and bit masks, so that the records that may name an athlete
 * can be found without reading them all. Athletes, results and entries are indexed through the ids
 * they name; meets and sessions get one mask each, in list order. All keys and masks come from the
 * same mix of the id. Different ids can share a key or a mask, so a match marks a candidate that
 * has to be confirmed against the record.
 */
#include "model/athlete_reference_keys.h"

#include <cstring>

namespace qvl {

namespace athlete_reference_keys {
namespace {

// The id's 128 bits mixed into 64 (a fixed mix, not a seeded hash: the key
// of a record must come out the same whenever it is made).
quint64 mixed(const QUuid& id)
{
    // The three parts are 32, 16 and 16 bits wide and fill the 64 bits without overlap.
    quint64 high = (quint64(id.data1) << 32) | (quint64(id.data2) << 16) | quint64(id.data3);
    quint64 low = 0;
    // Copies the eight bytes in the machine's own byte order, so keys are comparable only between
    // machines that share it.
    std::memcpy(&low, id.data4, sizeof(low));
    quint64 h = high * 0x9E3779B97F4A7C15ull ^ low;
    // Multiplying carries a bit's influence upward only; the shifts bring it back down. Both ends
    // matter, as the 32-bit keys use the low bits and AthleteBits the top twelve.
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return h;
}

// Searches all that out already holds, not just the current legs, so a swimmer in both relay
// line-ups is listed once.
void addOnce(std::vector<QUuid>& out, const QUuid& id)
{
    if (std::find(out.cbegin(), out.cend(), id) == out.cend())
        out.push_back(id);
}

void addLegs(std::vector<QUuid>& out, const RelayLegs& legs)
{
    for (const std::optional<QUuid>& leg : legs) {
        if (leg)
            addOnce(out, *leg);
    }
}

} // namespace
} // namespace athlete_reference_keys

quint32 RecordPlaces::keyOf(const QUuid& id)
{
    return quint32(athlete_reference_keys::mixed(id));
}

quint32 AthleteReferenceKeys::idKey(const QUuid& id)
{
    return quint32(athlete_reference_keys::mixed(id));
}

void AthleteReferenceKeys::athleteNames(const Athlete& a, std::vector<QUuid>& out)
{
    out.push_back(a.id);
}

// The athlete of a relay result is ignored, but legs are taken whatever isRelay says. An
// individual result for A that also holds legs A and B names A and B.
void AthleteReferenceKeys::resultNames(const SwimResult& r, std::vector<QUuid>& out)
{
    if (!r.isRelay && r.athleteID)
        out.push_back(*r.athleteID);
    athlete_reference_keys::addLegs(out, r.relayLegs);
}

// Unlike a result, an individual entry has its legs ignored. A relay with legs A, B, C, D and
// preliminary legs A, B, C, E names five athletes.
void AthleteReferenceKeys::entryNames(const MeetEntry& e, std::vector<QUuid>& out)
{
    if (!e.isRelay) {
        if (e.athleteID)
            out.push_back(*e.athleteID);
        return;
    }
    athlete_reference_keys::addLegs(out, e.relayLegs);
    if (e.prelimRelayLegs)
        athlete_reference_keys::addLegs(out, *e.prelimRelayLegs);
}

// The top six bits of the mix choose a bit in the first word and the next six a bit in the second.
// If they read 3 and 5, the words are 8 and 32. Six bits reach at most 63, so the shift stays
// within the word.
AthleteBits AthleteBits::of(const QUuid& id)
{
    const quint64 h = athlete_reference_keys::mixed(id);
    return {quint64(1) << (h >> 58), quint64(1) << ((h >> 52) & 63)};
}

// The marks are merged by OR, which forgets who set a bit. Removing a mark therefore means
// building the mask again from the records.
AthleteBits AthleteReferenceKeys::sessionMarkBits(const AttendanceSessionEntry& s)
{
    AthleteBits bits;
    for (const AttendanceMark& mark : s.records)
        bits |= AthleteBits::of(mark.athleteID);
    return bits;
}

AthleteBits AthleteReferenceKeys::meetMarkBits(const Meet& m)
{
    AthleteBits bits;
    for (const QUuid& id : m.preEnteredAthleteIDs)
        bits |= AthleteBits::of(id);
    for (const auto& [key, sessions] : m.preEnteredSessions) {
        const QUuid id = QUuid::fromString(key);
        // A key that does not parse as an id sets every bit, so the meet is a candidate for any
        // athlete rather than being passed over.
        bits |= id.isNull() ? AthleteBits{~quint64(0), ~quint64(0)} : AthleteBits::of(id);
    }
    return bits;
}

// Returns positions in ascending order, each once however many ids match there. With no ids
// nothing matches and the result is empty.
std::vector<qsizetype> AthleteReferenceKeys::marking(const std::vector<AthleteBits>& column, const QSet<QUuid>& ids)
{
    std::vector<AthleteBits> each;
    for (const QUuid& id : ids)
        each.push_back(AthleteBits::of(id));
    std::vector<qsizetype> found;
    // One athlete, the usual delete: a plain pass over the column.
    if (each.size() == 1) {
        const AthleteBits one = each.front();
        for (std::size_t i = 0; i < column.size(); ++i) {
            if (column[i].holds(one))
                found.push_back(qsizetype(i));
        }
        return found;
    }
    for (std::size_t i = 0; i < column.size(); ++i) {
        const AthleteBits& marks = column[i];
        if (std::any_of(each.cbegin(), each.cend(), [&](const AthleteBits& one) { return marks.holds(one); }))
            found.push_back(qsizetype(i));
    }
    return found;
}

AthleteReferenceKeys AthleteReferenceKeys::of(const SharedList<Athlete>& athletes, const SharedList<Meet>& meets,
                                              const SharedList<SwimResult>& results,
                                              const SharedList<MeetEntry>& entries,
                                              const SharedList<AttendanceSessionEntry>& sessions)
{
    AthleteReferenceKeys keys;
    keys.athletes = RecordPlaces::of(athletes, &athleteNames);
    keys.results = RecordPlaces::of(results, &resultNames);
    keys.entries = RecordPlaces::of(entries, &entryNames);
    keys.meetMarks.reserve(std::size_t(meets.size()));
    // Masks are stored by position, so meetMarks[i] belongs to meets[i]; inserting or reordering
    // meets without the same change here would break the match.
    for (const Meet& m : meets)
        keys.meetMarks.push_back(meetMarkBits(m));
    keys.sessionMarks.reserve(std::size_t(sessions.size()));
    for (const AttendanceSessionEntry& s : sessions)
        keys.sessionMarks.push_back(sessionMarkBits(s));
    keys.resultIDCounts.reserve(results.size());
    // Counts the results' own ids, not athletes. A count above 1 can be a repeated id or two ids
    // sharing a 32-bit key.
    for (const SwimResult& r : results)
        ++keys.resultIDCounts[idKey(r.id)];
    return keys;
}

// For sessions and meets only the number of records is compared, and resultIDCounts is not
// consulted.
bool AthleteReferenceKeys::describes(const SharedList<Athlete>& athleteList, const SharedList<Meet>& meetList,
                                     const SharedList<SwimResult>& resultList,
                                     const SharedList<MeetEntry>& entryList,
                                     const SharedList<AttendanceSessionEntry>& sessionList) const
{
    return athletes.describes(athleteList) && results.describes(resultList) && entries.describes(entryList)
        && qsizetype(sessionMarks.size()) == sessionList.size() && qsizetype(meetMarks.size()) == meetList.size();
}

} // namespace qvl
