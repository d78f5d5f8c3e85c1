#pragma once

// The record one synced item travels in, shared with the phone app: type
// "CoachItem", named by the dataset's raw value, "_" and the item key, with
// the fields "payload" (the LZFSE-packed JSON) or "payloadAsset" (a file of
// it, for large payloads), "modifiedAt", "format" and "writtenBy".
//
// Reading: a record this version can apply becomes an `IncomingRecord`;
// anything else (a newer format, a payload that cannot be read or is too
// large) becomes a `ParkedRecord` kept untouched. Writing: `packCoachItem`
// fills a record from a payload.

#include "model/json_budget.h"
#include "platform/cloud/cloud_record.h"
#include "platform/lzfse.h"
#include "sync/state/sync_ledger.h"
#include "sync/wire/incoming_record.h"
#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <limits>
#include <optional>

namespace qvl {

inline constexpr char coachItemRecordType[] = "CoachItem";
// The payload format this version writes and reads.
inline constexpr qint64 coachItemFormat = 1;
// A compressed payload up to this size goes inline; a larger one as a file.
inline constexpr qsizetype coachItemInlineMaxBytes = 700'000;
// No more compressed bytes than this are read from a record, inline or as a
// file: a larger payload counts as unreadable.
inline constexpr qsizetype coachItemCompressedMaxBytes = 64 * 1024 * 1024;

// How far a payload may unpack: at most this many times its packed size,
// and never past 64 MB, but always to `coachItemUnpackedFloorBytes`. Our own
// payloads of real results files pack at most 1:8.3 (a meet of 150 KB); the
// bound leaves five times that. A payload packed far tighter than any real
// one is made to blow up, and is refused from its block headers before
// anything is unpacked.
inline constexpr qsizetype coachItemUnpackRatio = 40;
inline constexpr qsizetype coachItemUnpackedFloorBytes = 2 * 1024 * 1024;
constexpr qsizetype coachItemUnpackedLimit(qsizetype packedBytes)
{
    const qsizetype byRatio = packedBytes > lzfseDefaultMaxOutput / coachItemUnpackRatio
        ? lzfseDefaultMaxOutput
        : packedBytes * coachItemUnpackRatio;
    return std::min(lzfseDefaultMaxOutput, std::max(coachItemUnpackedFloorBytes, byRatio));
}

// How much memory a payload's read tree may take: at most this many times
// its text, never past 160 MB, but always 32 MB. Real items take at most
// about twelve times their text read (a standards table of short texts and
// small numbers); a text of nothing but one-digit numbers takes sixty, and
// is made to take the memory. Past it, the record is set aside, judged
// before its tree is made. The most is what keeps one record within what a
// page of arrivals may take (512 MB of resident memory): while it is
// applied, its text (up to 64 MB), its tree and what the apply makes of it
// (about half the tree again) are held at once, 300 MB at the most; at
// 256 MB a record of a million texts of 60 letters took 383 MB.
inline constexpr qint64 coachItemParsedRatio = 24;
inline constexpr qint64 coachItemParsedFloorBytes = 32LL * 1024 * 1024;
inline constexpr qint64 coachItemParsedMaxBytes = 160LL * 1024 * 1024;
constexpr qint64 coachItemParsedLimit(qint64 textBytes)
{
    return std::clamp(textBytes * coachItemParsedRatio, coachItemParsedFloorBytes, coachItemParsedMaxBytes);
}

// About how many bytes a read payload's tree takes in memory: its values,
// containers, member names and texts, as the allocator holds them. A tree
// read with its text's layout takes what the layout's `treeBytes` counted
// before it was made.
qint64 coachItemParsedBytes(const WireJSON& value);

// The date of a record whose writer gave none and that the server never
// dated: the earliest date a ledger file holds, so it reads back unchanged
// and still sorts before every real edit.
const QDateTime& coachItemDistantPast();

// The field's value when it is a date.
std::optional<QDateTime> recordDateValue(const CloudRecord& record, const QString& field);

// The compressed payload: "payload" when it is bytes, else the file of
// "payloadAsset"; none when neither reads or it is larger than
// `coachItemCompressedMaxBytes`.
std::optional<QByteArray> coachItemCompressedPayload(const CloudRecord& record);

// The record as something to apply, for the item `key`; none for a format of
// 2 or more, no readable payload, or one that does not decompress, one that
// would unpack past `coachItemUnpackedLimit` of its packed size, whose
// payload holds more values than its compressed size allows, or whose read
// tree would take more than `coachItemParsedLimit` of its text (for these
// three `setAsideReason` says so; the last two are judged before the tree
// is made, from its layout). The payload is
// read here too, so that this may run on a worker: it touches nothing else.
//
// `room`: what the record may hold read (its text, its packed form and
// what its layout counts of its tree), so that a group of records stays
// within its budget; one that would take more is not read and
// `pastRoom` is set: it waits to be read first in a group of its own.
std::optional<IncomingRecord> incomingRecord(const CloudRecord& record, const QString& key,
                                             QString* setAsideReason = nullptr,
                                             qint64 room = std::numeric_limits<qint64>::max(),
                                             bool* pastRoom = nullptr);

// At most how many bytes reading the record unpacks, judged before it is
// read: for an inline payload what its stream's headers declare (nothing
// when that is past its `coachItemUnpackedLimit`, as it is refused unread),
// for a payload in a file (not read here) the whole 64 MB, and nothing for a
// record that is parked as it came.
qsizetype coachItemUnpackedEstimate(const CloudRecord& record);

// The record kept as it came: its compressed bytes (not decompressed), its
// system fields, dates and format (1 when it gives none).
ParkedRecord parkedRecord(const CloudRecord& record);

// "writtenBy" as this version writes it: the writer's version, then, for a
// save that settled a conflict between two computers in this computer's
// favour, "; replaced " and the change tag of the other computer's version
// whose edit it replaced. The phone app never reads the field, so the
// record keeps the fields it shares with it; the other computer learns
// from it that its change lost.
QString coachItemWrittenBy(const QString& version, const std::optional<QString>& replacedTag);
// The change tag a record's "writtenBy" names as replaced; none when it
// names none (older writers, the phone) or the tag is not a plausible one.
std::optional<QString> coachItemReplacedTag(const CloudRecord& record);

// Fills "payload" or "payloadAsset", "modifiedAt", "format" and "writtenBy"
// from an uncompressed payload. A compressed payload larger than
// `coachItemInlineMaxBytes` is written as a file into `outgoingFolder`
// (created readable by its owner only), named by the SHA-256 of the record
// name (record names come from other devices and are never path parts), "-",
// a fresh UUID and ".lzfse"; the answer is that file's path. Throws Error
// when the folder or the file cannot be written.
std::optional<QString> packCoachItem(CloudRecord& record, const QByteArray& payload, const QDateTime& modifiedAt,
                                     const QString& outgoingFolder, const QString& writtenBy);

// A record's payload as stored: the "payload" bytes, else the contents of
// the "payloadAsset" file (at most as large as an asset may be); none when
// neither is there or the file cannot be read.
std::optional<QByteArray> serverPayload(const CloudRecord& record);

} // namespace qvl
