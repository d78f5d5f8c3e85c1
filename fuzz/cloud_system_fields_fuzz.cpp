#include "fuzz/fuzz_target.h"
#include "platform/cloud/cloud_record.h"

// Saved system fields come back from state files that anything may have
// changed. What reads must be exactly what encoding writes again, and must
// be found again under its own identity only.
QVL_FUZZ_TARGET(cloud_system_fields)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const auto record = qvl::decodeCloudSystemFields(bytes);
    if (!record)
        return 0;
    QVL_FUZZ_CHECK(record->fields().isEmpty());
    QVL_FUZZ_CHECK(record->encodeSystemFields() == bytes);
    QVL_FUZZ_CHECK(qvl::recordFromSystemFields(bytes, record->recordID(), record->recordType()).has_value());
    qvl::CloudRecordID other = record->recordID();
    other.recordName += QLatin1Char('x');
    QVL_FUZZ_CHECK(!qvl::recordFromSystemFields(bytes, other, record->recordType()).has_value());
    return 0;
}
