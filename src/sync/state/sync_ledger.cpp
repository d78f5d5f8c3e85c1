/*
 * Turns the sync ledger into a binary property list and back, and keeps its remembered deletions
 * bounded. Writing builds a libplist tree from the ledger's maps and gives no result if a key
 * cannot be stored. Reading checks the raw bytes with textsAreSafe, lets libplist parse them, then
 * copies the tree into a new SyncLedger. The readers throw Unreadable on a wrong type and fromTree
 * catches it, so such a file gives no ledger instead of a partial one. PlistPtr owns a tree at its
 * root; nodes set into a parent belong to that parent.
 */
#include "sync/state/sync_ledger.h"

#include "sync/wire/payload_packing.h"

#include <QCryptographicHash>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace qvl {

namespace sync_ledger {
namespace {

// Milliseconds from 1970 to the property lists' reference date, 2001.
constexpr qint64 referenceDateMs = 978307200000;

// Frees a node with all its children, so hold only a root this way: a child belongs to its parent
// and would be freed twice.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(plist_t(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// A value of the ledger that cannot be read: the ledger is unreadable.
struct Unreadable {};

// ---- Writing --------------------------------------------------------------

plist_t dateNode(const QDateTime& date)
{
    // An invalid date is written as 1970. The list counts from 2001, so earlier dates are
    // negative.
    const qint64 ms = (date.isValid() ? date.toMSecsSinceEpoch() : 0) - referenceDateMs;
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    // Division cuts toward zero, but the fraction has to be added to the seconds: -1500 ms gives
    // -1 and -500, turned here into -2 and 500.
    if (rest < 0) {
        seconds -= 1;
        rest += 1000;
    }
    // Dates beyond 32-bit seconds, about 68 years either side of 2001, are pinned to the limit,
    // since the cast below would not keep their value.
    if (seconds < std::numeric_limits<int32_t>::min())
        return plist_new_date(std::numeric_limits<int32_t>::min(), 0);
    if (seconds > std::numeric_limits<int32_t>::max())
        return plist_new_date(std::numeric_limits<int32_t>::max(), 0);
    // libplist hands a date back as whole seconds cut toward zero and the
    // fraction's magnitude, so a date less than a second before 2001 would
    // come back on the wrong side of it: such a date is written as the
    // whole second before.
    if (seconds == -1)
        rest = 0;
    return plist_new_date(int32_t(seconds), int32_t(rest * 1000));
}

plist_t dataNode(const QByteArray& bytes)
{
    return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
}

// False when the key cannot be a property-list key (C strings end at NUL).
bool setItem(plist_t dict, const QString& key, plist_t value)
{
    const QByteArray utf8 = key.toUtf8();
    // A key cut at the NUL could fall together with another key, so the write is given up. The
    // value has no parent yet and must be freed here.
    if (utf8.contains('\0')) {
        plist_free(value);
        return false;
    }
    plist_dict_set_item(dict, utf8.constData(), value);
    return true;
}

template <typename T, typename Make>
bool setMap(plist_t parent, const char* name, const T& map, Make make)
{
    plist_t dict = plist_new_dict();
    // Attached before it is filled, so that on an early return the dictionary is freed with the
    // root.
    plist_dict_set_item(parent, name, dict);
    for (const auto& [key, value] : map) {
        if (!setItem(dict, key, make(value)))
            return false;
    }
    return true;
}

// An absent optional leaves its key out, while a present but empty one is written as empty data;
// readOptionalData tells the two apart by the key.
plist_t entryNode(const SyncLedgerEntry& entry)
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "compressedPayload", dataNode(entry.compressedPayload));
    plist_dict_set_item(dict, "payloadHash", dataNode(entry.payloadHash));
    if (entry.systemFields)
        plist_dict_set_item(dict, "systemFields", dataNode(*entry.systemFields));
    plist_dict_set_item(dict, "modifiedAt", dateNode(entry.modifiedAt));
    if (entry.serverModifiedAt)
        plist_dict_set_item(dict, "serverModifiedAt", dateNode(*entry.serverModifiedAt));
    return dict;
}

plist_t parkedNode(const ParkedRecord& record)
{
    plist_t dict = plist_new_dict();
    if (record.compressedPayload)
        plist_dict_set_item(dict, "compressedPayload", dataNode(*record.compressedPayload));
    if (record.systemFields)
        plist_dict_set_item(dict, "systemFields", dataNode(*record.systemFields));
    plist_dict_set_item(dict, "modifiedAt", dateNode(record.modifiedAt));
    if (record.serverModifiedAt)
        plist_dict_set_item(dict, "serverModifiedAt", dateNode(*record.serverModifiedAt));
    // A negative format is stored as its unsigned 64-bit pattern, -1 as 18446744073709551615, and
    // readParked casts it back.
    plist_dict_set_item(dict, "format", plist_new_uint(uint64_t(record.format)));
    if (record.deleted)
        plist_dict_set_item(dict, "deleted", plist_new_bool(*record.deleted ? 1 : 0));
    if (record.awaiting)
        plist_dict_set_item(dict, "awaiting", plist_new_string(record.awaiting->toUtf8().constData()));
    if (record.unreadable)
        plist_dict_set_item(dict, "unreadable", plist_new_string(record.unreadable->toUtf8().constData()));
    return dict;
}

plist_t ownSavesNode(const std::vector<SyncOwnSave>& saves)
{
    plist_t array = plist_new_array();
    for (const SyncOwnSave& save : saves) {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "tag", plist_new_string(save.tag.toUtf8().constData()));
        plist_dict_set_item(dict, "compressedPayload", dataNode(save.compressedPayload));
        plist_array_append_item(array, dict);
    }
    return array;
}

// ---- Reading --------------------------------------------------------------

QDateTime readDate(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATE)
        throw Unreadable{};
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // A date that is not a number, or far outside what libplist holds,
    // comes back with a fraction of a second that is no fraction.
    if (microseconds <= -1000000 || microseconds >= 1000000)
        throw Unreadable{};
    // Whole seconds cut toward zero, and the fraction's magnitude, which
    // came through a double: rounded to the millisecond it was written with,
    // and kept within the seconds that are written.
    const qint64 fraction = qint64(std::llround(std::fabs(double(microseconds)) / 1000.0));
    // Before 2001 the fraction is taken away: -1 seconds and 500000 microseconds give -1500 ms,
    // the date that dateNode wrote as -2 and 500.
    const qint64 ms = std::clamp(qint64(seconds) * 1000 + (seconds < 0 ? -fraction : fraction),
                                 qint64(std::numeric_limits<int32_t>::min()) * 1000,
                                 qint64(std::numeric_limits<int32_t>::max()) * 1000);
    return QDateTime::fromMSecsSinceEpoch(ms + referenceDateMs, Qt::UTC);
}

QByteArray readData(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATA)
        throw Unreadable{};
    // Copied once, from the tree: not into a buffer of its own first.
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    return QByteArray(bytes, bytes ? qsizetype(length) : 0);
}

std::optional<QByteArray> readOptionalData(plist_t dict, const char* name)
{
    plist_t node = plist_dict_get_item(dict, name);
    if (!node)
        return std::nullopt;
    return readData(node);
}

std::optional<QDateTime> readOptionalDate(plist_t dict, const char* name)
{
    plist_t node = plist_dict_get_item(dict, name);
    if (!node)
        return std::nullopt;
    return readDate(node);
}

// A missing dictionary is an empty map, which is how the maps that toPropertyList leaves out when
// empty come back; one of another type makes the ledger unreadable.
template <typename T, typename Read>
std::map<QString, T> readMap(plist_t root, const char* name, Read read)
{
    std::map<QString, T> map;
    plist_t dict = plist_dict_get_item(root, name);
    if (!dict)
        return map;
    if (plist_get_node_type(dict) != PLIST_DICT)
        throw Unreadable{};
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    if (!iter)
        throw Unreadable{};
    // The iterator is plain allocated memory and read can throw, so an owner frees it on either
    // way out.
    std::unique_ptr<void, decltype(&std::free)> iterOwner(iter, &std::free);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        if (!key)
            break;
        const QString text = QString::fromUtf8(key);
        // Freed before read runs, because the key is a copy that would leak if read threw.
        std::free(key);
        map.insert_or_assign(text, read(value));
    }
    return map;
}

// Payload, hash and modifiedAt must be there: plist_dict_get_item gives null for a missing key,
// and readData and readDate throw on null.
SyncLedgerEntry readEntry(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DICT)
        throw Unreadable{};
    SyncLedgerEntry entry;
    entry.compressedPayload = readData(plist_dict_get_item(node, "compressedPayload"));
    entry.payloadHash = readData(plist_dict_get_item(node, "payloadHash"));
    entry.systemFields = readOptionalData(node, "systemFields");
    entry.modifiedAt = readDate(plist_dict_get_item(node, "modifiedAt"));
    entry.serverModifiedAt = readOptionalDate(node, "serverModifiedAt");
    return entry;
}

// Only modifiedAt and format are required. A payload may be missing here, unlike in readEntry, but
// a member that is there with the wrong type still throws.
ParkedRecord readParked(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DICT)
        throw Unreadable{};
    ParkedRecord record;
    record.compressedPayload = readOptionalData(node, "compressedPayload");
    record.systemFields = readOptionalData(node, "systemFields");
    record.modifiedAt = readDate(plist_dict_get_item(node, "modifiedAt"));
    record.serverModifiedAt = readOptionalDate(node, "serverModifiedAt");
    plist_t format = plist_dict_get_item(node, "format");
    if (!format || plist_get_node_type(format) != PLIST_UINT)
        throw Unreadable{};
    uint64_t value = 0;
    plist_get_uint_val(format, &value);
    record.format = qint64(value); // signed in the file; libplist hands it over unsigned
    if (plist_t deleted = plist_dict_get_item(node, "deleted")) {
        if (plist_get_node_type(deleted) != PLIST_BOOLEAN)
            throw Unreadable{};
        uint8_t flag = 0;
        plist_get_bool_val(deleted, &flag);
        record.deleted = flag != 0;
    }
    if (plist_t awaiting = plist_dict_get_item(node, "awaiting")) {
        if (plist_get_node_type(awaiting) != PLIST_STRING)
            throw Unreadable{};
        char* text = nullptr;
        plist_get_string_val(awaiting, &text);
        record.awaiting = QString::fromUtf8(text ? text : "");
        std::free(text);
    }
    if (plist_t unreadable = plist_dict_get_item(node, "unreadable")) {
        if (plist_get_node_type(unreadable) != PLIST_STRING)
            throw Unreadable{};
        char* text = nullptr;
        plist_get_string_val(unreadable, &text);
        // A reason is told, never parsed: kept short.
        record.unreadable = QString::fromUtf8(text ? text : "").left(500);
        std::free(text);
    }
    return record;
}

std::vector<SyncOwnSave> readOwnSaves(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_ARRAY)
        throw Unreadable{};
    // A full list loses its front before the next save is added, so it does not grow past
    // maxOwnSavesKept and the last ones in the file remain.
    std::vector<SyncOwnSave> saves;
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(node, i);
        if (!item || plist_get_node_type(item) != PLIST_DICT)
            throw Unreadable{};
        plist_t tag = plist_dict_get_item(item, "tag");
        if (!tag || plist_get_node_type(tag) != PLIST_STRING)
            throw Unreadable{};
        char* text = nullptr;
        plist_get_string_val(tag, &text);
        SyncOwnSave save;
        save.tag = QString::fromUtf8(text ? text : "");
        std::free(text);
        save.compressedPayload = readData(plist_dict_get_item(item, "compressedPayload"));
        // A file written by hand may hold more than are ever kept.
        if (saves.size() == maxOwnSavesKept)
            saves.erase(saves.begin());
        saves.push_back(std::move(save));
    }
    return saves;
}

// Past the most that are kept, the oldest deletions go (the earliest key
// first among equal dates, so the result does not depend on the order of
// a map's insertions).
void keepNewestDeletions(std::map<QString, QDateTime>& deleted)
{
    if (deleted.size() <= maxDeletionsRemembered)
        return;
    std::vector<std::pair<QDateTime, QString>> byDate;
    byDate.reserve(deleted.size());
    for (const auto& [key, when] : deleted)
        byDate.emplace_back(when, key);
    // Everything before cut is to go: with 3 more than the limit, cut is at index 3. The early
    // return above keeps the subtraction from going below zero.
    const auto cut = byDate.begin() + std::ptrdiff_t(byDate.size() - maxDeletionsRemembered);
    // A full sort is not needed: nth_element puts the smallest pairs before cut in no set order,
    // comparing by date and then by key.
    std::nth_element(byDate.begin(), cut, byDate.end());
    for (auto it = byDate.begin(); it != cut; ++it)
        deleted.erase(it->second);
}

// The first byte counts most: 01 02 gives 258. Eight bytes is the most the result can hold.
quint64 bigEndian(const uchar* bytes, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// libplist aborts the program on a dictionary key that holds a NUL
// character, and a ledger of ours never holds one in any text. So before
// libplist sees a file, every text object of its object table is checked:
// a file with a NUL in a text, or whose table points outside the file, is
// unreadable.
bool textsAreSafe(QByteArrayView file)
{
    constexpr qsizetype trailerSize = 32;
    const qsizetype size = file.size();
    if (size < 8 + trailerSize)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(file.data());
    // The last 32 bytes say how to find the objects: byte 6 is the width of an offset, bytes 8 to
    // 15 the number of objects, bytes 24 to 31 where the offset table starts.
    const uchar* trailer = bytes + size - trailerSize;
    const int offsetSize = trailer[6];
    if (offsetSize < 1 || offsetSize > 8)
        return false;
    const quint64 objectCount = bigEndian(trailer + 8, 8);
    const quint64 tableOffset = bigEndian(trailer + 24, 8);
    const quint64 objectsEnd = quint64(size - trailerSize);
    // Dividing the space left, rather than multiplying the count, keeps a huge count from
    // overflowing: with 100 bytes left and 2-byte offsets, at most 50 objects pass.
    if (tableOffset > objectsEnd || objectCount > (objectsEnd - tableOffset) / quint64(offsetSize))
        return false;
    for (quint64 i = 0; i < objectCount; ++i) {
        const quint64 offset = bigEndian(bytes + tableOffset + i * quint64(offsetSize), offsetSize);
        if (offset >= objectsEnd)
            return false;
        // The high half of the marker is the type, the low half a length up to 14: 0x53 is an
        // ASCII text of 3 characters.
        const uchar marker = bytes[offset];
        const int type = marker >> 4;
        if (type != 0x5 && type != 0x6) // ASCII and UTF-16 texts
            continue;
        quint64 length = marker & 0x0F;
        quint64 start = offset + 1;
        // A low half of 15 means that an integer object with the length follows: 5F 10 14 is a
        // text of 20 characters that starts 3 bytes after the marker's offset.
        if (length == 0x0F) {
            if (start >= objectsEnd || (bytes[start] >> 4) != 0x1)
                return false;
            const int lengthSize = 1 << (bytes[start] & 0x0F);
            if (lengthSize > 8 || start + 1 + quint64(lengthSize) > objectsEnd)
                return false;
            length = bigEndian(bytes + start + 1, lengthSize);
            start += 1 + quint64(lengthSize);
        }
        const quint64 unit = type == 0x6 ? 2 : 1;
        if (start > objectsEnd || length > (objectsEnd - start) / unit)
            return false;
        // In UTF-16 one zero byte is ordinary, as in 00 41 for A; only two zeros in the same unit
        // are a NUL.
        for (quint64 at = start; at < start + length * unit; at += unit) {
            if (bytes[at] == 0 && (unit == 1 || bytes[at + 1] == 0))
                return false;
        }
    }
    return true;
}

} // namespace
} // namespace sync_ledger

const QDateTime& syncEpoch()
{
    // Made at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return epoch;
}

std::optional<SyncLedgerEntry> SyncLedgerEntry::fromIncoming(const IncomingRecord& record)
{
    const auto payload = unpackSyncPayload(record.compressedPayload);
    if (!payload)
        return std::nullopt;
    SyncLedgerEntry entry;
    entry.compressedPayload = record.compressedPayload;
    // The hash is over the unpacked payload, so the same content packed in another way gets the
    // same hash. The entry itself keeps the packed bytes as they came.
    entry.payloadHash = QCryptographicHash::hash(*payload, QCryptographicHash::Sha256);
    entry.systemFields = record.systemFields;
    entry.modifiedAt = record.modifiedAt;
    entry.serverModifiedAt = record.serverModifiedAt;
    return entry;
}

std::optional<QByteArray> SyncLedger::toPropertyList() const
{
    sync_ledger::PlistPtr root(plist_new_dict());
    plist_t dict = plist_t(root.get());
    // The first map that fails stops the chain, and the root's owner frees what was built. The
    // last three are left out when empty, and readMap gives them back as empty.
    const bool written = sync_ledger::setMap(dict, "entries", entries, sync_ledger::entryNode) &&
                         sync_ledger::setMap(dict, "pendingSince", pendingSince, sync_ledger::dateNode) &&
                         sync_ledger::setMap(dict, "pendingCopies", pendingCopies, sync_ledger::dataNode) &&
                         sync_ledger::setMap(dict, "deleting", deleting, sync_ledger::dateNode) &&
                         sync_ledger::setMap(dict, "parked", parked, sync_ledger::parkedNode) &&
                         sync_ledger::setMap(dict, "uploadedAt", uploadedAt, sync_ledger::dateNode) &&
                         (savedOn.empty() || sync_ledger::setMap(dict, "savedOn", savedOn, sync_ledger::dataNode)) &&
                         (ownSaves.empty() || sync_ledger::setMap(dict, "ownSaves", ownSaves, sync_ledger::ownSavesNode)) &&
                         (deleted.empty() || sync_ledger::setMap(dict, "deleted", deleted, sync_ledger::dateNode));
    if (!written)
        return std::nullopt;
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    if (!bytes)
        return std::nullopt;
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

void SyncLedger::rememberDeletion(const QString& key, const QDateTime& when, const QDateTime& now)
{
    // An invalid date, or one at or before 1970, gives no age to judge by and is not remembered.
    if (!when.isValid() || when <= syncEpoch())
        return;
    deleted[key] = when;
    const QDateTime oldest = now.addDays(-deletionsRememberedDays);
    // The deletion just added is judged too, so one already older than the limit goes at once; one
    // exactly at it stays.
    std::erase_if(deleted, [&oldest](const auto& item) { return item.second < oldest; });
    sync_ledger::keepNewestDeletions(deleted);
}

namespace sync_ledger {
namespace {

// The file's tree; none when it is no binary property list or holds a text
// that is not safe to read.
PlistPtr parsedTree(QByteArrayView bytes)
{
    // The size comes first because the casts to uint32_t would cut a longer one, and the text
    // check has to pass before plist_from_bin sees the bytes.
    if (bytes.size() < 8 || bytes.size() > qsizetype(std::numeric_limits<uint32_t>::max())
        || !plist_is_binary(bytes.data(), uint32_t(bytes.size())) || !sync_ledger::textsAreSafe(bytes))
        return nullptr;
    plist_t parsed = nullptr;
    plist_from_bin(bytes.data(), uint32_t(bytes.size()), &parsed);
    return PlistPtr(parsed);
}

std::optional<SyncLedger> fromTree(const PlistPtr& root)
{
    const plist_t parsed = plist_t(root.get());
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT)
        return std::nullopt;
    try {
        SyncLedger ledger;
        ledger.entries = sync_ledger::readMap<SyncLedgerEntry>(parsed, "entries", sync_ledger::readEntry);
        ledger.pendingSince = sync_ledger::readMap<QDateTime>(parsed, "pendingSince", sync_ledger::readDate);
        ledger.pendingCopies = sync_ledger::readMap<QByteArray>(parsed, "pendingCopies", sync_ledger::readData);
        ledger.deleting = sync_ledger::readMap<QDateTime>(parsed, "deleting", sync_ledger::readDate);
        ledger.parked = sync_ledger::readMap<ParkedRecord>(parsed, "parked", sync_ledger::readParked);
        ledger.uploadedAt = sync_ledger::readMap<QDateTime>(parsed, "uploadedAt", sync_ledger::readDate);
        ledger.savedOn = sync_ledger::readMap<QByteArray>(parsed, "savedOn", sync_ledger::readData);
        ledger.ownSaves = sync_ledger::readMap<std::vector<SyncOwnSave>>(parsed, "ownSaves", sync_ledger::readOwnSaves);
        ledger.deleted = sync_ledger::readMap<QDateTime>(parsed, "deleted", sync_ledger::readDate);
        // A file may hold more deletions than the limit. Age is not checked here, as there is no
        // current time to compare with; the next rememberDeletion that adds one does that.
        sync_ledger::keepNewestDeletions(ledger.deleted);
        return ledger;
    } catch (const sync_ledger::Unreadable&) {
        return std::nullopt;
    }
}

} // namespace
} // namespace sync_ledger

std::optional<SyncLedger> SyncLedger::fromPropertyList(QByteArrayView bytes)
{
    return sync_ledger::fromTree(sync_ledger::parsedTree(bytes));
}

std::optional<SyncLedger> SyncLedger::fromPropertyList(QByteArray&& bytes)
{
    const sync_ledger::PlistPtr root = sync_ledger::parsedTree(bytes);
    // The tree has its own copies, so this array lets go of the file's bytes before the ledger is
    // built, which lowers the peak memory. The caller's array is empty afterwards, also when
    // parsing failed.
    bytes = QByteArray();
    return sync_ledger::fromTree(root);
}

} // namespace qvl
