#pragma once

#include "platform/cloud/cloud_record.h"
#include "platform/error.h"

#include <optional>

namespace qvl {

// Failures of the cloud database, numbered as the platform's cloud service
// numbers them so that the sync engine's tables apply unchanged.
enum class CloudErrorCode : int {
    internalError = 1,
    partialFailure = 2,
    networkUnavailable = 3,
    networkFailure = 4,
    badContainer = 5,
    serviceUnavailable = 6,
    requestRateLimited = 7,
    missingEntitlement = 8,
    notAuthenticated = 9,
    permissionFailure = 10,
    unknownItem = 11,
    invalidArguments = 12,
    serverRecordChanged = 14,
    serverRejectedRequest = 15,
    incompatibleVersion = 18,
    constraintViolation = 19,
    operationCancelled = 20,
    changeTokenExpired = 21,
    batchRequestFailed = 22,
    zoneBusy = 23,
    badDatabase = 24,
    quotaExceeded = 25,
    zoneNotFound = 26,
    limitExceeded = 27,
    userDeletedZone = 28,
    referenceViolation = 31,
    managedAccountRestricted = 32,
    serverResponseLost = 34,
    accountTemporarilyUnavailable = 36,
};

class CloudError : public Error {
public:
    CloudError(CloudErrorCode code, QString description);

    CloudErrorCode code() const { return m_code; }
    int codeNumber() const { return int(m_code); }
    const QString& description() const { return detail(); }

    // Seconds the server asks to wait before trying again.
    std::optional<double> retryAfter() const { return m_retryAfter; }
    void setRetryAfter(std::optional<double> seconds);

    // For a conflict (14): the record as the server holds it now.
    const std::optional<CloudRecord>& serverRecord() const { return m_serverRecord; }
    void setServerRecord(std::optional<CloudRecord> record) { m_serverRecord = std::move(record); }

private:
    CloudErrorCode m_code;
    std::optional<double> m_retryAfter;
    std::optional<CloudRecord> m_serverRecord;
};

} // namespace qvl
