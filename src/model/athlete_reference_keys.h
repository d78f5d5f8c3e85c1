#pragma once

// Where the records that name each athlete stand, so that deleting athletes
// goes straight to their athlete records, results, entries and attendance
// sessions: the records sit in nodes spread over the heap, and at tens of
// thousands of them reading or even scanning a key of each is most of what
// a delete costs, while an athlete is named by a few dozen.
//
// A place is kept by the chunk of the shared list that holds the record
// (its identity) and the record's offset in it, not by its position in the
// list: a change elsewhere in the list leaves a chunk as it is, shared, so
// an edit, a delete or its undo costs the places of the chunks it rewrote,
// and every other place still holds. A position is worked out when asked
// for, from where each chunk starts.
//
// A place only makes a record a candidate, which the record itself then
// settles; so places never change what a delete does, only how much of the
// database it reads.

#include "model/athlete.h"
#include "model/attendance.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/shared_list.h"
#include "model/swim_result.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace qvl {

// The places of the records of one list that name athletes.
struct RecordPlaces {
    // An athlete (by the folded key of its id) named by the record at
    // `offset` of its chunk. Two athletes may share a key: a place is a
    // candidate, which the record settles.
    struct Named {
        quint32 athlete = 0;
        quint16 offset = 0;
        bool operator==(const Named&) const = default;
        bool operator<(const Named& other) const
        {
            return athlete != other.athlete ? athlete < other.athlete : offset < other.offset;
        }
    };

    // Every chunk of the list, with the athletes its records name, by key
    // and then offset: a delete looks its athletes up in each chunk's table
    // (a few hundred chunks, not tens of thousands of records), and an edit
    // works out again only the tables of the chunks it rewrote.
    QHash<const void*, std::vector<Named>> chunks;
    qsizetype size = 0;

    template <typename T>
    using Names = void (*)(const T&, std::vector<QUuid>&);

    static quint32 keyOf(const QUuid& id);

    template <typename T>
    static RecordPlaces of(const SharedList<T>& list, Names<T> names)
    {
        RecordPlaces places;
        places.size = list.size();
        places.chunks.reserve(list.chunkCount());
        std::vector<QUuid> found;
        for (qsizetype c = 0; c < list.chunkCount(); ++c) {
            const auto view = list.chunkView(c);
            std::vector<Named>& table = places.chunks[view.identity];
            for (qsizetype k = 0; k < view.size; ++k) {
                found.clear();
                names(list.at(view.start + k), found);
                for (const QUuid& id : found)
                    table.push_back(Named{keyOf(id), quint16(k)});
            }
            std::sort(table.begin(), table.end());
        }
        return places;
    }

    // True when these are the places of `list` as it stands: of every chunk
    // it holds, and of no other.
    template <typename T>
    bool describes(const SharedList<T>& list) const
    {
        if (list.size() != size || list.chunkCount() != chunks.size())
            return false;
        for (qsizetype c = 0; c < list.chunkCount(); ++c) {
            if (!chunks.contains(list.chunkView(c).identity))
                return false;
        }
        return true;
    }

    // The positions in `list` (which these describe) of the records that
    // may name one of `ids`, ascending, each once.
    template <typename T>
    std::vector<qsizetype> positionsOf(const SharedList<T>& list, const QSet<QUuid>& ids) const
    {
        std::vector<quint32> keys;
        for (const QUuid& id : ids)
            keys.push_back(keyOf(id));
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // Each table is searched where the hash keeps it; the tables are
        // scattered, so the middle of the ones a few steps ahead is asked
        // for early, and the chunks' starts are looked up only for the few
        // that hold a place.
        std::vector<std::pair<const void*, quint16>> hits;
        constexpr int ahead = 8;
        auto next = chunks.cbegin();
        for (int k = 0; k < ahead && next != chunks.cend(); ++k, ++next) {
            if (!next.value().empty())
                __builtin_prefetch(next.value().data() + next.value().size() / 2);
        }
        for (auto it = chunks.cbegin(); it != chunks.cend(); ++it) {
            if (next != chunks.cend()) {
                if (!next.value().empty())
                    __builtin_prefetch(next.value().data() + next.value().size() / 2);
                ++next;
            }
            const std::vector<Named>& table = it.value();
            for (const quint32 key : keys) {
                auto at = std::lower_bound(table.cbegin(), table.cend(), Named{key, 0});
                for (; at != table.cend() && at->athlete == key; ++at)
                    hits.emplace_back(it.key(), at->offset);
            }
        }
        std::vector<qsizetype> out;
        if (hits.empty())
            return out;
        std::sort(hits.begin(), hits.end());
        for (qsizetype c = 0; c < list.chunkCount(); ++c) {
            const auto view = list.chunkView(c);
            auto at = std::lower_bound(hits.cbegin(), hits.cend(), std::pair<const void*, quint16>(view.identity, 0));
            for (; at != hits.cend() && at->first == view.identity; ++at)
                out.push_back(view.start + at->second);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    bool operator==(const RecordPlaces&) const = default;
};

// The athletes a session marks: each athlete sets one bit in each word,
// chosen apart, so that a session passes for an athlete it does not mark
// only when both of that athlete's bits are among its marks'. A session
// marks many athletes and the list is short, so one such key per session,
// read in a row, costs less than places in chunks that every marked
// athlete's delete would rewrite.
struct AthleteBits {
    quint64 first = 0;
    quint64 second = 0;

    static AthleteBits of(const QUuid& id);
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
    bool operator==(const AthleteBits&) const = default;
};

struct AthleteReferenceKeys {
    RecordPlaces athletes;
    RecordPlaces results;
    RecordPlaces entries;
    // One per session, in list order.
    std::vector<AthleteBits> sessionMarks;
    // One per meet, in list order: the athletes it pre-enters, by id or by
    // session key; a key that is not an id passes for every athlete.
    std::vector<AthleteBits> meetMarks;
    // How many results hold each folded result id: a result removed with its
    // athlete takes every record of its id along, and only an id held more
    // than once needs the records searched for the others.
    QHash<quint32, qint32> resultIDCounts;

    // The places of every record of the lists.
    static AthleteReferenceKeys of(const SharedList<Athlete>& athletes, const SharedList<Meet>& meets,
                                   const SharedList<SwimResult>& results, const SharedList<MeetEntry>& entries,
                                   const SharedList<AttendanceSessionEntry>& sessions);
    bool describes(const SharedList<Athlete>& athletes, const SharedList<Meet>& meets,
                   const SharedList<SwimResult>& results, const SharedList<MeetEntry>& entries,
                   const SharedList<AttendanceSessionEntry>& sessions) const;

    static quint32 idKey(const QUuid& id);
    // The athletes a record names, each once: an athlete record its own id;
    // an individual result or entry its athlete; every result its relay
    // legs; a relay entry its legs, final and prelim; a session its marks.
    static void athleteNames(const Athlete& a, std::vector<QUuid>& out);
    static void resultNames(const SwimResult& r, std::vector<QUuid>& out);
    static void entryNames(const MeetEntry& e, std::vector<QUuid>& out);
    static AthleteBits sessionMarkBits(const AttendanceSessionEntry& s);
    static AthleteBits meetMarkBits(const Meet& m);
    // The positions of the sessions (meets) whose keys may mark (pre-enter)
    // one of `ids`.
    std::vector<qsizetype> sessionsMarking(const QSet<QUuid>& ids) const { return marking(sessionMarks, ids); }
    std::vector<qsizetype> meetsPreEntering(const QSet<QUuid>& ids) const { return marking(meetMarks, ids); }
    static std::vector<qsizetype> marking(const std::vector<AthleteBits>& column, const QSet<QUuid>& ids);

    bool operator==(const AthleteReferenceKeys&) const = default;
};

} // namespace qvl
