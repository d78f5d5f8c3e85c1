#include "sync/engine/coach_item_record.h"

#include "model/json_budget.h"
#include "platform/error.h"
#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_record_file.h"
#include "platform/lzfse.h"
#include "store/files/file_utils.h"
#include "sync/engine/status/sync_error_texts.h"
#include "sync/state/state_file_reading.h"
#include "sync/wire/payload_packing.h"
#include "sync/wire/wire_json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QUuid>

#include <cmath>
#include <limits>

namespace qvl {

namespace coach_item_record {
namespace {

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// The integer value of "format" when it is a number; a fraction is cut
// toward zero and a value beyond the integers held is taken at their edge.
std::optional<qint64> formatValue(const CloudRecord& record)
{
    const CloudValue* value = record.field(field("format"));
    if (!value)
        return std::nullopt;
    if (const auto* whole = std::get_if<qint64>(value))
        return *whole;
    if (const auto* real = std::get_if<double>(value)) {
        if (!std::isfinite(*real))
            return std::nullopt;
        if (*real >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (*real <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(*real);
    }
    return std::nullopt;
}

std::optional<QDateTime> serverDate(const CloudRecord& record)
{
    if (!record.modificationDate().isValid())
        return std::nullopt;
    return record.modificationDate().toUTC();
}

// Between the writer's version and the tag in "writtenBy".
constexpr char replacedMarker[] = "; replaced ";
// Change tags are short; anything longer is no tag of ours.
constexpr qsizetype maxChangeTagLength = 256;

QDateTime modifiedAt(const CloudRecord& record)
{
    if (auto date = recordDateValue(record, field("modifiedAt")))
        return *date;
    if (auto date = serverDate(record))
        return *date;
    return coachItemDistantPast();
}

} // namespace
} // namespace coach_item_record

qint64 coachItemParsedBytes(const WireJSON& value)
{
    return qint64(sizeof(WireJSON)) + WireJSON::heldBytes(value);
}

const QDateTime& coachItemDistantPast()
{
    // 2001-01-01 (the reference date of property-list dates) less 2^31
    // seconds: 1932-12-13 20:45:52 UTC.
    static const QDateTime date =
        QDateTime::fromMSecsSinceEpoch((978'307'200LL + qint64(std::numeric_limits<qint32>::min())) * 1000, Qt::UTC);
    return date;
}

std::optional<QDateTime> recordDateValue(const CloudRecord& record, const QString& name)
{
    const CloudValue* value = record.field(name);
    if (!value)
        return std::nullopt;
    const auto* date = std::get_if<QDateTime>(value);
    if (!date || !date->isValid())
        return std::nullopt;
    return date->toUTC();
}

QString coachItemWrittenBy(const QString& version, const std::optional<QString>& replacedTag)
{
    if (!replacedTag || replacedTag->isEmpty())
        return version;
    return version + QLatin1String(coach_item_record::replacedMarker) + *replacedTag;
}

std::optional<QString> coachItemReplacedTag(const CloudRecord& record)
{
    const CloudValue* value = record.field(coach_item_record::field("writtenBy"));
    const auto* text = value ? std::get_if<QString>(value) : nullptr;
    if (!text)
        return std::nullopt;
    const qsizetype at = text->lastIndexOf(QLatin1String(coach_item_record::replacedMarker));
    if (at < 0)
        return std::nullopt;
    const QString tag = text->mid(at + qsizetype(sizeof(coach_item_record::replacedMarker)) - 1);
    if (tag.isEmpty() || tag.size() > coach_item_record::maxChangeTagLength)
        return std::nullopt;
    for (const QChar c : tag) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    return tag;
}

std::optional<QByteArray> coachItemCompressedPayload(const CloudRecord& record)
{
    std::optional<QByteArray> bytes = serverPayload(record);
    if (!bytes || bytes->size() > coachItemCompressedMaxBytes)
        return std::nullopt;
    return bytes;
}

std::optional<IncomingRecord> incomingRecord(const CloudRecord& record, const QString& key, QString* setAsideReason,
                                             qint64 room, bool* pastRoom)
{
    if (const auto format = coach_item_record::formatValue(record); format && *format >= 2)
        return std::nullopt;
    std::optional<QByteArray> compressed = coachItemCompressedPayload(record);
    if (!compressed)
        return std::nullopt;
    // Judged from what the stream's headers declare, before a byte of it is
    // unpacked: 40 KB that would unpack to 64 MB never takes the memory.
    const qsizetype limit = coachItemUnpackedLimit(compressed->size());
    if (const auto declared = lzfseDecodedSize(*compressed); declared && *declared > limit) {
        if (setAsideReason)
            *setAsideReason = QStringLiteral("it would unpack to %1 KB from %2 KB, more than any real item")
                                  .arg(*declared / 1024)
                                  .arg(compressed->size() / 1024);
        return std::nullopt;
    }
    std::optional<QByteArray> payload = unpackSyncPayload(*compressed, limit);
    if (!payload)
        return std::nullopt;
    // Read here, on the worker that unpacked it, within a budget of values
    // that follows the size it arrived with and what its text may take in
    // memory read: a small record that unpacks to megabytes of tiny values
    // is set aside at once, and one whose read tree takes far more than
    // any real item is set aside too. Other unreadable text still goes on,
    // for the adapter to judge as it always has.
    const qint64 parsedLimit = coachItemParsedLimit(payload->size());
    const qint64 values =
        std::min(WireJSON::valueBudget(compressed->size()), parsedLimit / qint64(sizeof(WireJSON)));
    // Counted first, in one pass that builds nothing: a text of tiny values,
    // or one whose tree would take far more than any real item, is refused
    // before any of its tree is made, and the tree is then made at the size
    // counted, so it takes what was counted and no more.
    const WireJSON::Layout layout = WireJSON::layout(*payload, values);
    if (layout.values > values) {
        if (setAsideReason)
            *setAsideReason = QLatin1String(WireJSON::tooManyValuesReason);
        return std::nullopt;
    }
    const qint64 parsedBytes = layout.treeBytes;
    if (parsedBytes > parsedLimit) {
        if (setAsideReason)
            *setAsideReason = QStringLiteral("it would take %1 MB in memory from %2 KB of text, more than any real item")
                                  .arg(parsedBytes / (1024 * 1024))
                                  .arg(payload->size() / 1024);
        return std::nullopt;
    }
    // One that would take more than the group has room for waits for a
    // group of its own, unread.
    if (parsedBytes > room - qint64(payload->size()) - qint64(compressed->size())) {
        if (pastRoom)
            *pastRoom = true;
        return std::nullopt;
    }
    std::shared_ptr<const WireJSON> parsed;
    try {
        parsed = std::make_shared<const WireJSON>(WireJSON::read(*payload, layout, values));
    } catch (const JsonReadError& e) {
        if (e.reason() == QLatin1String(WireJSON::tooManyValuesReason)) {
            if (setAsideReason)
                *setAsideReason = e.reason();
            return std::nullopt;
        }
    }
    IncomingRecord incoming;
    incoming.parsed = std::move(parsed);
    incoming.parsedBytes = incoming.parsed ? parsedBytes : 0;
    incoming.key = key;
    incoming.payload = std::move(*payload);
    incoming.compressedPayload = std::move(*compressed);
    incoming.systemFields = record.encodeSystemFields();
    incoming.modifiedAt = coach_item_record::modifiedAt(record);
    incoming.serverModifiedAt = coach_item_record::serverDate(record);
    incoming.overlookedOwnTag = record.overlookedOwnTag();
    incoming.ownTagMadeOn = record.ownTagMadeOn();
    incoming.replacedTag = coachItemReplacedTag(record);
    return incoming;
}

qsizetype coachItemUnpackedEstimate(const CloudRecord& record)
{
    if (const auto format = coach_item_record::formatValue(record); format && *format >= 2)
        return 0;
    const CloudValue* value = record.field(coach_item_record::field("payload"));
    if (const auto* inlineBytes = value ? std::get_if<QByteArray>(value) : nullptr) {
        if (inlineBytes->size() > coachItemCompressedMaxBytes)
            return 0;
        const qsizetype limit = coachItemUnpackedLimit(inlineBytes->size());
        const std::optional<qsizetype> declared = lzfseDecodedSize(*inlineBytes);
        // A stream declaring more than its limit is refused unread.
        if (!declared)
            return limit;
        return *declared > limit ? 0 : *declared;
    }
    return record.field(coach_item_record::field("payloadAsset")) ? lzfseDefaultMaxOutput : 0;
}

ParkedRecord parkedRecord(const CloudRecord& record)
{
    ParkedRecord parked;
    parked.compressedPayload = coachItemCompressedPayload(record);
    parked.systemFields = record.encodeSystemFields();
    parked.modifiedAt = coach_item_record::modifiedAt(record);
    parked.serverModifiedAt = coach_item_record::serverDate(record);
    parked.format = coach_item_record::formatValue(record).value_or(coachItemFormat);
    return parked;
}

std::optional<QString> packCoachItem(CloudRecord& record, const QByteArray& payload, const QDateTime& modifiedAt,
                                     const QString& outgoingFolder, const QString& writtenBy)
{
    const QByteArray compressed = packSyncPayload(payload);
    std::optional<QString> assetPath;
    if (compressed.size() > coachItemInlineMaxBytes) {
        preparePrivateFolder(outgoingFolder);
        const QByteArray nameHash =
            QCryptographicHash::hash(record.recordID().recordName.toUtf8(), QCryptographicHash::Sha256).toHex();
        const QString path = QDir(outgoingFolder).filePath(QString::fromLatin1(nameHash) + QLatin1Char('-')
                                                           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                                           + QStringLiteral(".lzfse"));
        writeSyncStateFile(path, compressed);
        record.setField(coach_item_record::field("payloadAsset"), CloudAsset{path});
        record.removeField(coach_item_record::field("payload"));
        assetPath = path;
    } else {
        record.setField(coach_item_record::field("payload"), compressed);
        record.removeField(coach_item_record::field("payloadAsset"));
    }
    record.setField(coach_item_record::field("modifiedAt"), modifiedAt);
    record.setField(coach_item_record::field("format"), coachItemFormat);
    record.setField(coach_item_record::field("writtenBy"), writtenBy);
    return assetPath;
}

std::optional<QByteArray> serverPayload(const CloudRecord& record)
{
    if (const CloudValue* value = record.field(QStringLiteral("payload"))) {
        if (const auto* bytes = std::get_if<QByteArray>(value))
            return *bytes;
    }
    if (const CloudValue* value = record.field(QStringLiteral("payloadAsset"))) {
        if (const auto* asset = std::get_if<CloudAsset>(value); asset && !asset->filePath.isEmpty()) {
            // Read from what was opened and checked, never by name after a
            // check: a file of the shared folder swapped for a link in
            // between would be followed. An asset's size is the server's
            // (or another device's) word: nothing larger than an asset may
            // be is read, in room for what the file holds.
            auto bytes = folder_cloud_store::readBounded(asset->filePath, folderAssetMaxBytes);
            if (!bytes)
                return std::nullopt;
            return bytes;
        }
    }
    return std::nullopt;
}

} // namespace qvl
