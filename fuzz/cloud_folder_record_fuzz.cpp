#include "fuzz/fuzz_target.h"
#include "platform/cloud/folder/folder_cloud_store.h"

#include <cmath>

// A record file in the shared sync folder, written by any peer. A record
// that reads has a valid name, finite numbers and no asset (the assets
// folder given here does not exist, so no reference can resolve), and
// writes back to bytes that read as the same record. The same file may be
// a deletion's mark instead: one that reads names a valid record, is never
// also a record, and writes back to the same mark.
QVL_FUZZ_TARGET(cloud_folder_record)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const QString nowhere = QStringLiteral("/nonexistent-qvl-fuzz/assets");
    if (const auto marked = qvl::parseFolderDeletionMark(bytes)) {
        QVL_FUZZ_CHECK(qvl::isValidCloudRecordName(marked->recordName));
        QVL_FUZZ_CHECK(!qvl::parseFolderRecord(bytes, nowhere).has_value());
        const auto again = qvl::parseFolderDeletionMark(qvl::encodeFolderDeletionMark(*marked));
        QVL_FUZZ_CHECK(again.has_value());
        QVL_FUZZ_CHECK(*again == *marked);
        return 0;
    }
    const auto record = qvl::parseFolderRecord(bytes, nowhere);
    if (!record)
        return 0;
    QVL_FUZZ_CHECK(qvl::isValidCloudRecordName(record->recordID().recordName));
    for (const auto& field : record->fields()) {
        QVL_FUZZ_CHECK(!std::holds_alternative<qvl::CloudAsset>(field.value));
        if (const auto* d = std::get_if<double>(&field.value))
            QVL_FUZZ_CHECK(std::isfinite(*d));
    }
    const auto again = qvl::parseFolderRecord(qvl::encodeFolderRecord(*record, {}), nowhere);
    QVL_FUZZ_CHECK(again.has_value());
    QVL_FUZZ_CHECK(*again == *record);
    return 0;
}
