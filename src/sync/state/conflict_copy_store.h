#pragma once

// Versions of synced items that sync let another version replace, kept so
// the user can look at them and put one back: "Conflicts/index.json" in the
// state folder lists them newest first, and "<ID>.lzfse" beside it holds each
// copy's payload. The engine keeps the list in memory and hands the store the
// whole new list with each change; all file work runs on the sync files
// queue, on the folder current when the operation is called.

#include "sync/state/sync_state_files.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

struct ConflictCopy {
    QUuid id; // also names the payload file
    SyncDataset dataset = SyncDataset::teams;
    QString key;
    QString title;
    QDateTime savedAt;
    // The kept version is the other device's (this computer's newer change
    // won); otherwise it is this computer's.
    bool fromOtherDevice = false;
    // A "Kept Just in Case" copy; otherwise a Replaced Edits copy.
    bool justInCase = false;
    // Set on a meet that another computer removed, kept whole with its
    // swims (this many): the payload is a bundle of the meet's payload and
    // its swims' (see wholeMeetBundle). Such copies are kept under Kept Just
    // in Case but outside its limit, which is counted in single items.
    std::optional<qint64> wholeMeetSwims;
    // Set on a team that another computer removed, kept whole with its
    // athletes and the swims (this many) and entries it took with it: the
    // payload is a bundle of the team's payload and its records as this
    // computer held them (see wholeTeamBundle). It is one copy of Kept Just
    // in Case, counted as one.
    std::optional<qint64> wholeTeamSwims;
    // A whole team's or meet's copy put back but for the records that had
    // nowhere to go yet (the swims and entries of a meet not here, the
    // swims of athletes not here): the copy holds only those now, and they
    // come back once what they need is back.
    bool partlyBack = false;
    // This computer's version lost because this computer was joining the
    // synced data, where the synced copy is kept whatever its age, and not
    // because the other edit was newer.
    bool keptAtJoin = false;
    // When the other device's version (the one kept, or this copy when it is
    // the other device's) was last edited there, where that is known.
    std::optional<QDateTime> otherEditedAt;

    bool operator==(const ConflictCopy&) const = default;
};

// How many copies of each kind are kept.
inline constexpr qsizetype maxReplacedEditCopies = 200;
inline constexpr qsizetype maxJustInCaseCopies = 100;
// Whole meets are counted apart: a removal of many meets at once must not
// push single items out, nor grow the folder without end.
inline constexpr qsizetype maxWholeMeetCopies = 50;

struct ConflictListChange {
    QList<ConflictCopy> copies;
    QList<QUuid> dropped; // copies that left the list; their files go too
};

// The list with a new copy in front; when its kind is then over its limit,
// the oldest copies of that kind are dropped. The other kind is untouched;
// whole meets are a kind of their own here.
ConflictListChange addingConflictCopy(const QList<ConflictCopy>& copies, const ConflictCopy& copy);
// The list without the copies of one kind.
ConflictListChange removingConflictCopies(const QList<ConflictCopy>& copies, bool justInCase);

// The index file: a compact JSON array, dates as seconds since 2001.
QByteArray encodeConflictIndex(const QList<ConflictCopy>& copies);
// Lenient: elements that cannot be read as a copy (a required member missing,
// a wrong type, an unknown dataset) are dropped, the others kept in order. A
// text that is not a JSON array gives an empty list.
QList<ConflictCopy> decodeConflictIndex(QByteArrayView json);

// A whole meet's copy: {"meet": <the meet's payload>, "swims": [<each swim's
// payload>], "here": <the meet as this computer holds it>}. The payloads
// carry only what travels; "here" (left out when empty) keeps the records
// as stored, with the fields and records that never leave this computer, so
// that putting the meet back loses none of them. Parts that are not JSON
// objects are left out.
QByteArray wholeMeetBundle(const QByteArray& meet, const std::vector<QByteArray>& swims,
                           const QByteArray& here = {});
struct WholeMeetParts {
    QByteArray meet;
    std::vector<QByteArray> swims;
    // None in a copy kept without it, or when it is not an object.
    std::optional<QByteArray> here;
};
// The bundle read back; none when it is not one (a swim that is not an
// object is skipped).
std::optional<WholeMeetParts> readWholeMeetBundle(const QByteArray& bundle);

// A whole team's copy: {"team": <the team's payload>, "here": <the team,
// its athletes and coaches, its relay best times, and the swims and entries
// of its athletes and relays, as this computer holds them>}. Parts that are
// not JSON objects are left out.
QByteArray wholeTeamBundle(const QByteArray& team, const QByteArray& here);
struct WholeTeamParts {
    QByteArray team;
    // None in a copy kept without it, or when it is not an object.
    std::optional<QByteArray> here;
};
// The bundle read back; none when it holds no team.
std::optional<WholeTeamParts> readWholeTeamBundle(const QByteArray& bundle);

// The file's bytes decompressed; none when either fails.
std::optional<QByteArray> readLZFSEFile(const QString& path);

class ConflictCopyStore {
public:
    explicit ConflictCopyStore(SyncStateFiles& files) : m_files(files) {}

    // Writes the copy's payload, deletes the payload files of `dropped`, and
    // writes `copies` (the complete new list) as the index.
    // `base`, when given, is kept beside the payload (see baseFileName).
    void save(const ConflictCopy& copy, const QByteArray& payload, const QList<QUuid>& dropped,
              const QList<ConflictCopy>& copies, const std::optional<QByteArray>& base = std::nullopt);
    // Deletes the copies' payload files and writes `copies` (the list without
    // them) as the index. Nothing at all when no ID is given.
    void remove(const QUuid& id, const QList<ConflictCopy>& copies);
    void remove(const QList<QUuid>& ids, const QList<ConflictCopy>& copies);

    // Reads the index of the current folder on the queue; `completion` runs
    // on the queue.
    void loadConflicts(std::function<void(QList<ConflictCopy>)> completion);
    // A copy's payload, read on the queue after every earlier save, waiting
    // for it; none when it cannot be read. Not to be called from the queue.
    std::optional<QByteArray> payload(const QUuid& id);

    static QString payloadFileName(const QUuid& id);
    // The version a copy kept by a merge is measured against, compressed as
    // the payload is; only such copies have one.
    static QString baseFileName(const QUuid& id);

private:
    SyncStateFiles& m_files;
};

} // namespace qvl
