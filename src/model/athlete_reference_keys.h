#pragma once

// Small keys of the result, entry and attendance-session lists, one per
// record in list order, so that deleting athletes can find the records that
// name them without reading every record: the records sit in nodes spread
// over the heap, and at tens of thousands of them reading each one is most
// of what a delete costs, while these keys are a few contiguous bytes each.
//
// A key that matches only makes a record a candidate, which the record itself
// then settles; a key that does not match rules the record out. So the keys
// never change what a delete does, only how much of the database it reads.

#include "model/attendance.h"
#include "model/meet_entry.h"
#include "model/shared_list.h"
#include "model/swim_result.h"

#include <QUuid>

#include <vector>

namespace qvl {

// Athletes named by a record's legs or marks: each athlete sets one bit in
// each word, chosen apart, so that a record naming a few athletes passes for
// another one only when both of that one's bits are among them.
struct AthleteBits {
    quint64 first = 0;
    quint64 second = 0;

    AthleteBits& operator|=(const AthleteBits& other)
    {
        first |= other.first;
        second |= other.second;
        return *this;
    }
    // True when every bit of `athlete` (one athlete's bits) is set here.
    bool holds(const AthleteBits& athlete) const
    {
        return (first & athlete.first) == athlete.first && (second & athlete.second) == athlete.second;
    }
    bool isEmpty() const { return first == 0 && second == 0; }
    bool operator==(const AthleteBits&) const = default;
};

struct AthleteReferenceKeys {
    // The result's own id, folded to 32 bits.
    std::vector<quint32> resultIDs;
    // The athlete of an individual result, folded (never 0); 0 for a relay
    // and for a result without an athlete.
    std::vector<quint32> resultAthletes;
    // The athletes of the relay legs that name one.
    std::vector<AthleteBits> resultLegs;
    // The athlete of an individual entry, as for results.
    std::vector<quint32> entryAthletes;
    // A relay entry's legs, final and prelim, as for results; none for an
    // individual entry.
    std::vector<AthleteBits> entryLegs;
    // The athletes a session marks.
    std::vector<AthleteBits> sessionMarks;

    // The keys of every record of the lists.
    static AthleteReferenceKeys of(const SharedList<SwimResult>& results, const SharedList<MeetEntry>& entries,
                                   const SharedList<AttendanceSessionEntry>& sessions);

    static quint32 idKey(const QUuid& id);
    // Never 0, which stands for no athlete.
    static quint32 athleteKey(const QUuid& id);
    static AthleteBits athleteBits(const QUuid& id);
    static AthleteBits legBits(const RelayLegs& legs);

    static quint32 resultAthleteKey(const SwimResult& r);
    static AthleteBits resultLegBits(const SwimResult& r);
    static quint32 entryAthleteKey(const MeetEntry& e);
    static AthleteBits entryLegBits(const MeetEntry& e);
    static AthleteBits sessionMarkBits(const AttendanceSessionEntry& s);

    bool describesSizes(qsizetype results, qsizetype entries, qsizetype sessions) const;
    bool operator==(const AthleteReferenceKeys&) const = default;
};

} // namespace qvl
