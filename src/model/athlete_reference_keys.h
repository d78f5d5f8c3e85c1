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
#include <cstddef>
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

    // Every chunk of the list in list order (its identity, and the athletes
    // its records name, by key and then offset): a delete looks its athletes
    // up chunk by chunk, a few hundred tables read in a row rather than tens
    // of thousands of records, and finds each chunk's start from the list by
    // its number; an edit works out again only the tables of the chunks it
    // rewrote and moves the others over.
    std::vector<const void*> identities;
    std::vector<std::vector<Named>> tables;
    qsizetype size = 0;

    template <typename T>
    using Names = void (*)(const T&, std::vector<QUuid>&);

    static quint32 keyOf(const QUuid& id);

    // The places of one chunk's records, by key and then offset.
    template <typename T>
    static std::vector<Named> tableOf(const SharedList<T>& list, qsizetype c, Names<T> names,
                                      std::vector<QUuid>& found)
    {
        std::vector<Named> table;
        const auto view = list.chunkView(c);
        for (qsizetype k = 0; k < view.size; ++k) {
            found.clear();
            names(list.at(view.start + k), found);
            for (const QUuid& id : found)
                table.push_back(Named{keyOf(id), quint16(k)});
        }
        std::sort(table.begin(), table.end());
        return table;
    }

    template <typename T>
    static RecordPlaces of(const SharedList<T>& list, Names<T> names)
    {
        RecordPlaces places;
        places.size = list.size();
        const qsizetype count = list.chunkCount();
        places.identities.reserve(std::size_t(count));
        places.tables.reserve(std::size_t(count));
        std::vector<QUuid> found;
        for (qsizetype c = 0; c < count; ++c) {
            places.identities.push_back(list.chunkView(c).identity);
            places.tables.push_back(tableOf(list, c, names, found));
        }
        return places;
    }

    // True when these are the places of `list` as it stands: of every chunk
    // it holds, in its order, and of no other.
    template <typename T>
    bool describes(const SharedList<T>& list) const
    {
        if (list.size() != size || list.chunkCount() != qsizetype(identities.size()))
            return false;
        for (qsizetype c = 0; c < list.chunkCount(); ++c) {
            if (list.chunkView(c).identity != identities[std::size_t(c)])
                return false;
        }
        return true;
    }

    // The first place in `table` (sorted) of `key` or of a greater one. The
    // keys are mixed bits, spread evenly, so the place is guessed from the
    // key and found a few steps from the guess: the guess's address is known
    // without reading the table first, so the tables of many chunks are
    // read at once rather than one search's steps after another.
    static const Named* firstOfKey(const std::vector<Named>& table, quint32 key)
    {
        const Named* begin = table.data();
        const Named* end = begin + table.size();
        if (begin == end)
            return end;
        const Named* at = begin + std::ptrdiff_t((quint64(key) * table.size()) >> 32);
        constexpr int steps = 8;
        if (at->athlete < key) {
            for (int s = 0; s < steps; ++s) {
                if (++at == end || at->athlete >= key)
                    return at;
            }
            return std::lower_bound(at, end, Named{key, 0});
        }
        for (int s = 0; s < steps; ++s) {
            if (at == begin || (at - 1)->athlete < key)
                return at;
            --at;
        }
        return std::lower_bound(begin, at, Named{key, 0});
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
        std::vector<qsizetype> out;
        const std::size_t count = tables.size();
        // The tables are scattered: the guessed places of the ones a few
        // steps ahead are asked for early.
        constexpr std::size_t ahead = 8;
        const auto prefetch = [&](std::size_t c) {
            const std::vector<Named>& table = tables[c];
            if (table.empty())
                return;
            for (const quint32 key : keys)
                __builtin_prefetch(table.data() + ((quint64(key) * table.size()) >> 32));
        };
        for (std::size_t c = 0; c < std::min(ahead, count); ++c)
            prefetch(c);
        for (std::size_t c = 0; c < count; ++c) {
            if (c + ahead < count)
                prefetch(c + ahead);
            const std::vector<Named>& table = tables[c];
            const std::size_t before = out.size();
            for (const quint32 key : keys) {
                const Named* end = table.data() + table.size();
                for (const Named* at = firstOfKey(table, key); at != end && at->athlete == key; ++at)
                    out.push_back(at->offset);
            }
            if (out.size() == before)
                continue;
            const qsizetype start = list.chunkView(qsizetype(c)).start;
            for (std::size_t k = before; k < out.size(); ++k)
                out[k] += start;
            if (keys.size() > 1)
                std::sort(out.begin() + std::ptrdiff_t(before), out.end());
        }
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
