#pragma once

// Local records and the phone app's records do not always share an ID: a
// local record matched to an incoming one keeps its own, a meet's events are
// folded into the phone's event slots, a time-standard set is split into one
// phone record per course. The identifier map remembers, per kind of record,
// which local ID goes with which remote ID; an ID without a link is the same
// on both sides.

#include "model/enums.h"
#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>
#include <set>

namespace qvl {

// A UUID derived from text parts, equal to the one the phone app derives from
// the same parts: the SHA-256 of "QVL-sync|" and the parts joined with "|"
// (no escaping, so ("a", "b") and ("a|b") give the same UUID), cut to 16
// bytes and marked as version 5, RFC 4122 variant. The parts are hashed as
// given, without Unicode normalisation.
QUuid stableSyncUUID(const QStringList& parts);

// A two-way table for one kind of record. IDs are kept as upper-case texts;
// an ID whose remote and local forms are equal has no entry, so an empty
// table means every ID is the same on both sides.
struct SyncIDTable {
    std::map<QString, QString> toLocal;  // remote ID -> local ID
    std::map<QString, QString> toRemote; // local ID -> remote ID

    // The linked ID, or the given one when there is no entry or the entry is
    // not a UUID text.
    QUuid localID(const QUuid& remote) const;
    QUuid remoteID(const QUuid& local) const;

    // Drops every earlier pair that involved either ID, then links them.
    // Linking an ID to itself is how a pairing is forgotten.
    void link(const QUuid& remote, const QUuid& local);
    // Forgets the pairing of one side's ID, and its partner's entry.
    void unlinkRemote(const QUuid& remote);
    void unlinkLocal(const QUuid& local);

    bool operator==(const SyncIDTable&) const = default;
};

// How one remote time-standard record maps onto a local set.
struct SyncStandardLink {
    QString setID;
    QStringList courses;                // one-letter course codes, in order
    std::map<QString, QString> entries; // remote entry ID -> local row key

    SyncStandardLink() = default;
    SyncStandardLink(const QUuid& setID, const QList<Course>& courses);

    bool operator==(const SyncStandardLink&) const = default;
};

// "Y", "S" and "L".
QString courseCode(Course course);
// The courses of the exact one-letter codes, in order; other texts skipped.
QList<Course> coursesFromCodes(const QStringList& codes);
// True when the map has the UUID's upper-case text as a key.
bool idTableHasEntry(const QUuid& id, const std::map<QString, QString>& table);

struct SyncIDMap {
    SyncIDTable teams;
    SyncIDTable athletes;
    SyncIDTable meets;
    SyncIDTable facilities;
    SyncIDTable events;
    SyncIDTable entries;
    SyncIDTable records;
    std::map<QString, QString> resultEvents; // phone event slot -> local result event
    std::map<QString, SyncStandardLink> standardSets;
    std::set<QString> containerMeets;
    std::set<QString> cloudMeets;
    SyncIDTable swims;
    // Athletes another computer's version of a team left out while swims or
    // entries here name them: kept on that team (remote athlete text ->
    // team record key) until those records go too, or a version of a team
    // names the athlete again.
    std::map<QString, QString> athletesKeptForRecords;
    // Raw values of the datasets whose links have not been confirmed since
    // the map was last made from nothing.
    std::set<QString> unverified;

    // A key of `resultEvents` whose value is the event's text and which is a
    // UUID; none when there is none.
    std::optional<QUuid> resultEventID(const QUuid& mappedTo) const;
    // The key of a standard-set link of that set that carries the course.
    std::optional<QString> standardSetKey(const QUuid& localSet, Course course) const;

    // Every member, empty ones too, sets sorted; compact with sorted member
    // names.
    QByteArray toJSON() const;
    // Lenient member by member: a member that is missing, null or of the
    // wrong shape keeps its empty default. None only when the text is not
    // JSON or its top level is not an object.
    static std::optional<SyncIDMap> fromJSON(QByteArrayView json);

    bool operator==(const SyncIDMap&) const = default;
};

} // namespace qvl
