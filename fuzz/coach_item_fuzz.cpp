#include "fuzz/fuzz_target.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "sync/engine/coach_item_record.h"
#include "sync/wire/payload_packing.h"
#include "sync/wire/sync_dataset.h"

#include <QDir>
#include <QFile>

// A CoachItem record as another device left it in the shared sync folder:
// the record file is read, then the record is read as something to apply or
// kept as a parked record. What reads as a payload packs into a new record
// that reads back as the same payload, date and format; a parked record
// keeps the record's bytes undecompressed.
QVL_FUZZ_TARGET(coach_item)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const QString nowhere = QStringLiteral("/nonexistent-qvl-fuzz/assets");
    const auto record = qvl::parseFolderRecord(bytes, nowhere);
    if (!record)
        return 0;
    const auto name = qvl::parseSyncRecordName(record->recordID().recordName);
    const QString key = name ? name->key : QStringLiteral("key");
    const auto incoming = qvl::incomingRecord(*record, key);
    const qvl::ParkedRecord parked = qvl::parkedRecord(*record);
    QVL_FUZZ_CHECK(parked.systemFields.has_value());
    QVL_FUZZ_CHECK(!parked.deleted.has_value());
    if (!incoming) {
        if (parked.compressedPayload && parked.format < 2)
            QVL_FUZZ_CHECK(!qvl::unpackSyncPayload(*parked.compressedPayload).has_value());
        return 0;
    }
    QVL_FUZZ_CHECK(incoming->key == key);
    QVL_FUZZ_CHECK(parked.compressedPayload == std::optional<QByteArray>(incoming->compressedPayload));
    QVL_FUZZ_CHECK(qvl::unpackSyncPayload(incoming->compressedPayload) == std::optional<QByteArray>(incoming->payload));
    QVL_FUZZ_CHECK(incoming->modifiedAt == parked.modifiedAt);

    qvl::CloudRecord packed(record->recordID(), QStringLiteral("CoachItem"));
    const QString outgoing = QDir::temp().filePath(QStringLiteral("qvl-fuzz-coach-item/Outgoing"));
    const auto asset = qvl::packCoachItem(packed, incoming->payload, incoming->modifiedAt, outgoing, QStringLiteral("fuzz"));
    const auto again = qvl::incomingRecord(packed, key);
    if (asset)
        QFile::remove(*asset);
    QVL_FUZZ_CHECK(again.has_value());
    QVL_FUZZ_CHECK(again->payload == incoming->payload);
    QVL_FUZZ_CHECK(again->modifiedAt == incoming->modifiedAt);
    QVL_FUZZ_CHECK(qvl::parkedRecord(packed).format == 1);
    return 0;
}
