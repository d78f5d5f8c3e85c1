#include "fuzz/fuzz_target.h"
#include "platform/cloud/folder/folder_cloud_store.h"

#include <cmath>

// A record file in the shared sync folder, written by any peer. A record
// that reads has a valid name, finite numbers and no asset (the assets
// folder given here does not exist, so no reference can resolve), and
// writes back to bytes that read as the same record.
QVL_FUZZ_TARGET(cloud_folder_record)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const QString nowhere = QStringLiteral("/nonexistent-qvl-fuzz/assets");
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
