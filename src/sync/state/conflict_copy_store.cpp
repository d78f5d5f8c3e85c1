/*
 * Keeps the list of conflict copies and the files behind it in a "Conflicts" folder under the
 * current state folder. Each copy has a packed payload file and perhaps a packed base file, both
 * named by its ID, while one index.json holds the list. The list functions touch no disk: they
 * return the new list with the IDs that fell out of it, and the caller hands both to the store,
 * which writes the index from that list as given. The bundle functions join several payloads into
 * one JSON object, so that a whole meet or team can be stored and read back as one payload. Disk
 * work runs on the files queue.
 */
#include "sync/state/conflict_copy_store.h"

#include "sync/state/sync_meta.h"
#include "sync/wire/payload_packing.h"
#include "sync/wire/wire_json.h"

namespace qvl {

namespace {

// With no state folder the path stays relative; joining anyway would give "/Conflicts", at the
// root of the file system.
QString conflictsFolder(const QString& stateFolder)
{
    return stateFolder.isEmpty() ? QStringLiteral("Conflicts") : stateFolder + QStringLiteral("/Conflicts");
}

// Reads one index entry, all or nothing: a required member that is missing or of the wrong type,
// an ID or date that doesn't convert, or an unknown dataset gives no copy at all. Optional members
// may be missing or null, but a wrong type there also rejects the entry.
std::optional<ConflictCopy> readCopy(const WireJSON& element)
{
    if (!element.ifObject())
        return std::nullopt;
    ConflictCopy copy;
    const auto id = element.stringForKey(u"id");
    const auto dataset = element.stringForKey(u"dataset");
    const auto key = element.stringForKey(u"key");
    const auto title = element.stringForKey(u"title");
    const WireJSON* savedAt = element.valueForKey(u"savedAt");
    if (!id || !dataset || !key || !title || !savedAt || !savedAt->ifNumber())
        return std::nullopt;
    const auto uuid = parseUuidText(*id);
    const auto kind = enumFromRaw<SyncDataset>(*dataset);
    const auto date = dateFromReferenceSeconds(*savedAt->ifNumber());
    if (!uuid || !kind || !date)
        return std::nullopt;
    copy.id = *uuid;
    copy.dataset = *kind;
    copy.key = *key;
    copy.title = *title;
    copy.savedAt = *date;
    // Missing or null reads as false; any other type makes the copy unreadable.
    for (const auto& [name, field] : {std::pair{u"fromOtherDevice", &copy.fromOtherDevice},
                                      std::pair{u"justInCase", &copy.justInCase},
                                      std::pair{u"keptAtJoin", &copy.keptAtJoin},
                                      std::pair{u"partlyBack", &copy.partlyBack}}) {
        const WireJSON* value = element.valueForKey(name);
        if (!value || value->isNull())
            continue;
        if (!value->ifBool())
            return std::nullopt;
        *field = *value->ifBool();
    }
    // The count's presence, not its size, marks a whole-meet copy in addingConflictCopy. So 0 is
    // kept as a count, and only missing or null leaves it unset.
    if (const WireJSON* swims = element.valueForKey(u"wholeMeetSwims"); swims && !swims->isNull()) {
        const std::optional<qint64> count = swims->intValue();
        if (!count || *count < 0)
            return std::nullopt;
        copy.wholeMeetSwims = *count;
    }
    if (const WireJSON* swims = element.valueForKey(u"wholeTeamSwims"); swims && !swims->isNull()) {
        const std::optional<qint64> count = swims->intValue();
        if (!count || *count < 0)
            return std::nullopt;
        copy.wholeTeamSwims = *count;
    }
    if (const WireJSON* edited = element.valueForKey(u"otherEditedAt"); edited && !edited->isNull()) {
        const std::optional<QDateTime> date =
            edited->ifNumber() ? dateFromReferenceSeconds(*edited->ifNumber()) : std::nullopt;
        if (!date)
            return std::nullopt;
        copy.otherEditedAt = *date;
    }
    return copy;
}

} // namespace

// Puts the new copy first and then walks the old list in order, dropping those of its kind beyond
// the limit. The list is therefore expected newest first, as repeated calls leave it; savedAt is
// not looked at. Copies of other kinds stay, even where they exceed their own limit.
ConflictListChange addingConflictCopy(const QList<ConflictCopy>& copies, const ConflictCopy& copy)
{
    ConflictListChange change;
    change.copies.append(copy);
    const bool whole = copy.wholeMeetSwims.has_value();
    const qsizetype limit = whole ? maxWholeMeetCopies
        : copy.justInCase         ? maxJustInCaseCopies
                                  : maxReplacedEditCopies;
    // A whole-meet copy is a kind of its own whatever its justInCase says, so it neither pushes
    // out the others nor is pushed out by them. A wholeTeamSwims count makes no kind: such a copy
    // counts by its justInCase flag.
    const auto sameKind = [&copy, whole](const ConflictCopy& other) {
        if (whole || other.wholeMeetSwims)
            return whole == other.wholeMeetSwims.has_value();
        return other.justInCase == copy.justInCase;
    };
    // Starts at 1 for the new copy. With a limit of 3 and three old ones of the kind, the count
    // reaches 2 and 3 for the first two, which stay, and 4 for the third, which is dropped.
    qsizetype ofKind = 1;
    for (const ConflictCopy& existing : copies) {
        if (sameKind(existing) && ++ofKind > limit) {
            change.dropped.append(existing.id);
            continue;
        }
        change.copies.append(existing);
    }
    return change;
}

// Splits by the justInCase flag alone, so whole-meet copies go or stay by that flag too, unlike in
// addingConflictCopy.
ConflictListChange removingConflictCopies(const QList<ConflictCopy>& copies, bool justInCase)
{
    ConflictListChange change;
    for (const ConflictCopy& copy : copies) {
        if (copy.justInCase == justInCase)
            change.dropped.append(copy.id);
        else
            change.copies.append(copy);
    }
    return change;
}

// Keeps the list's order, on which the dropping of old copies depends. Member names and types must
// match those readCopy expects, or the entry is lost at the next load.
QByteArray encodeConflictIndex(const QList<ConflictCopy>& copies)
{
    WireJSON::Array array;
    for (const ConflictCopy& copy : copies) {
        WireJSON::Object object;
        object.emplace(QStringLiteral("id"), WireJSON(uuidText(copy.id)));
        object.emplace(QStringLiteral("dataset"), WireJSON(rawValue(copy.dataset)));
        object.emplace(QStringLiteral("key"), WireJSON(copy.key));
        object.emplace(QStringLiteral("title"), WireJSON(copy.title));
        object.emplace(QStringLiteral("savedAt"), WireJSON(referenceSeconds(copy.savedAt)));
        object.emplace(QStringLiteral("fromOtherDevice"), WireJSON(copy.fromOtherDevice));
        object.emplace(QStringLiteral("justInCase"), WireJSON(copy.justInCase));
        if (copy.wholeMeetSwims)
            object.emplace(QStringLiteral("wholeMeetSwims"), WireJSON(*copy.wholeMeetSwims));
        if (copy.wholeTeamSwims)
            object.emplace(QStringLiteral("wholeTeamSwims"), WireJSON(*copy.wholeTeamSwims));
        // Written only when true, as readCopy takes a missing flag for false.
        if (copy.keptAtJoin)
            object.emplace(QStringLiteral("keptAtJoin"), WireJSON(true));
        if (copy.partlyBack)
            object.emplace(QStringLiteral("partlyBack"), WireJSON(true));
        if (copy.otherEditedAt)
            object.emplace(QStringLiteral("otherEditedAt"), WireJSON(referenceSeconds(*copy.otherEditedAt)));
        array.emplace_back(std::move(object));
    }
    return WireJSON(std::move(array)).write();
}

// An unreadable index, or one that is not an array, gives an empty list. A single bad entry is
// skipped and the rest keep their order.
QList<ConflictCopy> decodeConflictIndex(QByteArrayView json)
{
    QList<ConflictCopy> copies;
    const auto root = WireJSON::tryRead(json, WireJSON::maxValuesPerStateFile);
    if (!root || !root->ifArray())
        return copies;
    for (const WireJSON& element : *root->ifArray()) {
        if (auto copy = readCopy(element))
            copies.append(std::move(*copy));
    }
    return copies;
}

// Parts are parsed and nested as JSON objects, not as text. One that doesn't parse to an object is
// left out: without "meet" readWholeMeetBundle refuses the bundle, while a missing swim only
// shortens the list.
QByteArray wholeMeetBundle(const QByteArray& meet, const std::vector<QByteArray>& swims, const QByteArray& here)
{
    WireJSON::Object bundle;
    if (std::optional<WireJSON> read = WireJSON::tryRead(meet); read && read->ifObject())
        bundle.emplace(QStringLiteral("meet"), std::move(*read));
    WireJSON::Array list;
    list.reserve(swims.size());
    for (const QByteArray& swim : swims) {
        if (std::optional<WireJSON> read = WireJSON::tryRead(swim); read && read->ifObject())
            list.push_back(std::move(*read));
    }
    bundle.emplace(QStringLiteral("swims"), WireJSON(std::move(list)));
    // Optional, and read with the larger budget of a state file, unlike the meet and each swim.
    if (!here.isEmpty()) {
        if (std::optional<WireJSON> read = WireJSON::tryRead(here, WireJSON::maxValuesPerStateFile);
            read && read->ifObject())
            bundle.emplace(QStringLiteral("here"), std::move(*read));
    }
    return WireJSON(std::move(bundle)).write();
}

// Only "meet" is required. Each part is written out again as its own JSON, so its bytes may differ
// from those that went in, though not its content.
std::optional<WholeMeetParts> readWholeMeetBundle(const QByteArray& bundle)
{
    // Our own file, of one meet and every swim of it: read with the budget
    // of a state file, not of one item.
    const std::optional<WireJSON> root = WireJSON::tryRead(bundle, WireJSON::maxValuesPerStateFile);
    if (!root || !root->ifObject())
        return std::nullopt;
    const WireJSON* meet = root->valueForKey(u"meet");
    if (!meet || !meet->ifObject())
        return std::nullopt;
    WholeMeetParts parts;
    parts.meet = meet->write();
    for (const WireJSON& swim : root->arrayForKey(u"swims")) {
        if (swim.ifObject())
            parts.swims.push_back(swim.write());
    }
    if (const WireJSON* here = root->valueForKey(u"here"); here && here->ifObject())
        parts.here = here->write();
    return parts;
}

QByteArray wholeTeamBundle(const QByteArray& team, const QByteArray& here)
{
    WireJSON::Object bundle;
    if (std::optional<WireJSON> read = WireJSON::tryRead(team); read && read->ifObject())
        bundle.emplace(QStringLiteral("team"), std::move(*read));
    if (!here.isEmpty()) {
        if (std::optional<WireJSON> read = WireJSON::tryRead(here, WireJSON::maxValuesPerStateFile);
            read && read->ifObject())
            bundle.emplace(QStringLiteral("here"), std::move(*read));
    }
    return WireJSON(std::move(bundle)).write();
}

// Needs "team"; "here" is set only when the bundle has it as an object.
std::optional<WholeTeamParts> readWholeTeamBundle(const QByteArray& bundle)
{
    // Our own file, of a team and every swim of its athletes: read with the
    // budget of a state file, not of one item.
    const std::optional<WireJSON> root = WireJSON::tryRead(bundle, WireJSON::maxValuesPerStateFile);
    if (!root || !root->ifObject())
        return std::nullopt;
    const WireJSON* team = root->valueForKey(u"team");
    if (!team || !team->ifObject())
        return std::nullopt;
    WholeTeamParts parts;
    parts.team = team->write();
    if (const WireJSON* here = root->valueForKey(u"here"); here && here->ifObject())
        parts.here = here->write();
    return parts;
}

std::optional<QByteArray> readLZFSEFile(const QString& path)
{
    const auto bytes = readSyncStateFile(path);
    if (!bytes)
        return std::nullopt;
    return unpackSyncPayload(*bytes);
}

QString ConflictCopyStore::payloadFileName(const QUuid& id)
{
    return uuidText(id) + QStringLiteral(".lzfse");
}

QString ConflictCopyStore::baseFileName(const QUuid& id)
{
    return uuidText(id) + QStringLiteral(".base.lzfse");
}

// `copies` is the complete list after the change and `dropped` the IDs that left it, as
// addingConflictCopy returns them. Nothing here compares the two.
void ConflictCopyStore::save(const ConflictCopy& copy, const QByteArray& payload, const QList<QUuid>& dropped,
                             const QList<ConflictCopy>& copies, const std::optional<QByteArray>& base)
{
    // Both folders are read now, not when the block runs, so a later change of the current folder
    // can't send this copy elsewhere. The block holds values only and doesn't need the store to be
    // alive.
    const QString folder = conflictsFolder(m_files.currentFolder());
    const QString root = m_files.rootFolder();
    m_files.filesQueue().async([root, folder, copy, payload, dropped, copies, base] {
        const QByteArray packed = packSyncPayload(payload);
        SyncStateFiles::writeStateFile(root, packed.isEmpty() ? std::nullopt : std::optional(packed),
                             folder + QLatin1Char('/') + payloadFileName(copy.id));
        if (base) {
            const QByteArray packedBase = packSyncPayload(*base);
            SyncStateFiles::writeStateFile(root, packedBase.isEmpty() ? std::nullopt : std::optional(packedBase),
                                           folder + QLatin1Char('/') + baseFileName(copy.id));
        }
        // The base file is removed without knowing whether the copy had one, hence the ignored
        // errors.
        for (const QUuid& id : dropped) {
            SyncStateFiles::removeItemIgnoringErrors(folder + QLatin1Char('/') + payloadFileName(id));
            SyncStateFiles::removeItemIgnoringErrors(folder + QLatin1Char('/') + baseFileName(id));
        }
        // Last, so that the new copy's files are dealt with before the index names it.
        SyncStateFiles::writeStateFile(root, encodeConflictIndex(copies), folder + QStringLiteral("/index.json"));
    });
}

void ConflictCopyStore::remove(const QUuid& id, const QList<ConflictCopy>& copies)
{
    remove(QList<QUuid>{id}, copies);
}

// `copies` is the list that remains. With no IDs nothing is queued, so the index isn't rewritten
// even if `copies` differs from it.
void ConflictCopyStore::remove(const QList<QUuid>& ids, const QList<ConflictCopy>& copies)
{
    if (ids.isEmpty())
        return;
    const QString folder = conflictsFolder(m_files.currentFolder());
    const QString root = m_files.rootFolder();
    m_files.filesQueue().async([root, folder, ids, copies] {
        for (const QUuid& id : ids) {
            SyncStateFiles::removeItemIgnoringErrors(folder + QLatin1Char('/') + payloadFileName(id));
            SyncStateFiles::removeItemIgnoringErrors(folder + QLatin1Char('/') + baseFileName(id));
        }
        SyncStateFiles::writeStateFile(root, encodeConflictIndex(copies), folder + QStringLiteral("/index.json"));
    });
}

// The completion runs inside the queue's block, not on the caller's thread. It gets an empty list
// when the index can't be read, so the two cases look alike to it.
void ConflictCopyStore::loadConflicts(std::function<void(QList<ConflictCopy>)> completion)
{
    const QString path = conflictsFolder(m_files.currentFolder()) + QStringLiteral("/index.json");
    m_files.filesQueue().async([path, completion = std::move(completion)] {
        const auto bytes = readSyncStateFile(path);
        completion(bytes ? decodeConflictIndex(*bytes) : QList<ConflictCopy>{});
    });
}

std::optional<QByteArray> ConflictCopyStore::payload(const QUuid& id)
{
    const QString path = conflictsFolder(m_files.currentFolder()) + QLatin1Char('/') + payloadFileName(id);
    std::optional<QByteArray> bytes;
    // Waits for the read to finish, which is why the block may capture the locals by reference,
    // unlike the queued writes above.
    m_files.filesQueue().sync([&] { bytes = readLZFSEFile(path); });
    return bytes;
}

} // namespace qvl
