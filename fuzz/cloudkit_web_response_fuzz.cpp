#include "fuzz/fuzz_target.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_answers.h"

#include <QJsonArray>

// Answers of CloudKit Web Services come from the network. The first byte
// picks the operation whose answer the rest is read as; everything read must
// stay within the bounds asked for, and every record read must encode and
// read back with the same fields.
namespace cloudkit_web_response_fuzz {

const qvl::CloudZoneID zone{QStringLiteral("CoachData")};

void checkRecord(const qvl::CloudKitAnswerRecord& read)
{
    if (read.deleted)
        return;
    QVL_FUZZ_CHECK(qvl::isValidCloudRecordName(read.record.recordID().recordName));
    const QJsonObject json = qvl::encodeCloudKitRecord(read.record, {});
    const qvl::CloudKitAnswerRecord again = qvl::decodeCloudKitRecord(json, zone);
    QVL_FUZZ_CHECK(again.record.fields() == read.record.fields());
    QVL_FUZZ_CHECK(again.record.changeTag() == read.record.changeTag());
    QVL_FUZZ_CHECK(again.record.recordType() == read.record.recordType());
}

} // namespace cloudkit_web_response_fuzz

QVL_FUZZ_TARGET(cloudkit_web_response)
{
    using namespace cloudkit_web_response_fuzz;
    if (size == 0)
        return 0;
    const int operation = data[0] % 8;
    const QByteArray body = qvl::fuzz::bytesOf(data + 1, size - 1);

    // Every answer may also be an error answer.
    const int status = 400 + int(data[0]) % 130;
    const qvl::CloudError error = qvl::cloudKitRequestError(status, body);
    QVL_FUZZ_CHECK(error.codeNumber() > 0 && !error.description().isEmpty());
    QVL_FUZZ_CHECK(error.description().size() <= 1200);
    if (const auto address = qvl::cloudKitRedirectAddress(body))
        QVL_FUZZ_CHECK(address->scheme() == QLatin1String("https"));

    try {
        const QJsonObject answer = qvl::readCloudKitAnswer(body);
        switch (operation) {
        case 0: // changes/database
        {
            const auto changes = qvl::decodeCloudKitDatabaseChanges(answer);
            QVL_FUZZ_CHECK(changes.changedZones.size() + changes.deletions.size() <= qvl::cloudKitResultsLimit);
            break;
        }
        case 1: // changes/zone, as few as 3 records asked for
        case 2: {
            const int limit = operation == 1 ? 3 : qvl::cloudKitResultsLimit;
            const auto changes = qvl::decodeCloudKitZoneChanges(answer, zone, limit);
            QVL_FUZZ_CHECK(changes.records.size() <= limit);
            for (const auto& record : changes.records)
                checkRecord(record);
            break;
        }
        case 3: // records/modify and records/lookup
        case 4: {
            const qsizetype most = operation == 3 ? 2 : qvl::cloudKitOperationsPerRequest;
            const auto items = qvl::cloudKitAnswerItems(answer, QStringLiteral("records"), most);
            QVL_FUZZ_CHECK(items.size() <= most);
            for (const QJsonObject& item : items) {
                if (const auto itemError = qvl::cloudKitItemError(item)) {
                    QVL_FUZZ_CHECK(!itemError->description().isEmpty());
                    continue;
                }
                checkRecord(qvl::decodeCloudKitRecord(item, zone));
            }
            break;
        }
        case 5: // zones/modify and assets/upload
        case 6:
            for (const QJsonObject& item : qvl::cloudKitAnswerItems(answer, operation == 5 ? QStringLiteral("zones")
                                                                                          : QStringLiteral("tokens"),
                                                                   qvl::cloudKitOperationsPerRequest)) {
                (void)qvl::cloudKitItemError(item);
                (void)qvl::decodeCloudKitZoneID(item.value(QStringLiteral("zoneID")));
            }
            break;
        default: // one record on its own
            checkRecord(qvl::decodeCloudKitRecord(answer, zone));
            break;
        }
    } catch (const qvl::CloudError&) {
        // refused with a reason: fine
    }
    return 0;
}
