#include "model/athlete_reference_keys.h"

#include <cstring>

namespace qvl {

namespace {

// The id's 128 bits mixed into 64 (a fixed mix, not a seeded hash: the keys
// of a record must come out the same whenever they are made).
quint64 mixed(const QUuid& id)
{
    quint64 high = (quint64(id.data1) << 32) | (quint64(id.data2) << 16) | quint64(id.data3);
    quint64 low = 0;
    std::memcpy(&low, id.data4, sizeof(low));
    quint64 h = high * 0x9E3779B97F4A7C15ull ^ low;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return h;
}

} // namespace

quint32 AthleteReferenceKeys::idKey(const QUuid& id)
{
    return quint32(mixed(id));
}

quint32 AthleteReferenceKeys::athleteKey(const QUuid& id)
{
    return quint32(mixed(id)) | 1u;
}

AthleteBits AthleteReferenceKeys::athleteBits(const QUuid& id)
{
    const quint64 h = mixed(id);
    return {quint64(1) << (h >> 58), quint64(1) << ((h >> 52) & 63)};
}

AthleteBits AthleteReferenceKeys::legBits(const RelayLegs& legs)
{
    AthleteBits bits;
    for (const std::optional<QUuid>& leg : legs) {
        if (leg)
            bits |= athleteBits(*leg);
    }
    return bits;
}

quint32 AthleteReferenceKeys::resultAthleteKey(const SwimResult& r)
{
    return !r.isRelay && r.athleteID ? athleteKey(*r.athleteID) : 0;
}

AthleteBits AthleteReferenceKeys::resultLegBits(const SwimResult& r)
{
    return legBits(r.relayLegs);
}

quint32 AthleteReferenceKeys::entryAthleteKey(const MeetEntry& e)
{
    return !e.isRelay && e.athleteID ? athleteKey(*e.athleteID) : 0;
}

AthleteBits AthleteReferenceKeys::entryLegBits(const MeetEntry& e)
{
    if (!e.isRelay)
        return {};
    AthleteBits bits = legBits(e.relayLegs);
    if (e.prelimRelayLegs)
        bits |= legBits(*e.prelimRelayLegs);
    return bits;
}

AthleteBits AthleteReferenceKeys::sessionMarkBits(const AttendanceSessionEntry& s)
{
    AthleteBits bits;
    for (const AttendanceMark& mark : s.records)
        bits |= athleteBits(mark.athleteID);
    return bits;
}

AthleteReferenceKeys AthleteReferenceKeys::of(const SharedList<SwimResult>& results,
                                              const SharedList<MeetEntry>& entries,
                                              const SharedList<AttendanceSessionEntry>& sessions)
{
    AthleteReferenceKeys keys;
    keys.resultIDs.reserve(std::size_t(results.size()));
    keys.resultAthletes.reserve(std::size_t(results.size()));
    keys.resultLegs.reserve(std::size_t(results.size()));
    for (const SwimResult& r : results) {
        keys.resultIDs.push_back(idKey(r.id));
        keys.resultAthletes.push_back(resultAthleteKey(r));
        keys.resultLegs.push_back(resultLegBits(r));
    }
    keys.entryAthletes.reserve(std::size_t(entries.size()));
    keys.entryLegs.reserve(std::size_t(entries.size()));
    for (const MeetEntry& e : entries) {
        keys.entryAthletes.push_back(entryAthleteKey(e));
        keys.entryLegs.push_back(entryLegBits(e));
    }
    keys.sessionMarks.reserve(std::size_t(sessions.size()));
    for (const AttendanceSessionEntry& s : sessions)
        keys.sessionMarks.push_back(sessionMarkBits(s));
    return keys;
}

bool AthleteReferenceKeys::describesSizes(qsizetype results, qsizetype entries, qsizetype sessions) const
{
    return qsizetype(resultIDs.size()) == results && qsizetype(resultAthletes.size()) == results
        && qsizetype(resultLegs.size()) == results && qsizetype(entryAthletes.size()) == entries
        && qsizetype(entryLegs.size()) == entries && qsizetype(sessionMarks.size()) == sessions;
}

} // namespace qvl
