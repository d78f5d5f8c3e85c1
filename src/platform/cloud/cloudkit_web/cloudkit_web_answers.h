#pragma once

// Reading and writing the JSON of CloudKit Web Services: the bounded reader
// of answers, the field codec, records with their system fields, and the
// table that turns the service's error names into cloud error numbers. No
// network here, so that every answer can be checked on its own.

#include "platform/cloud/cloud_database.h"

#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace qvl {

// Bounds on what the service may answer.
inline constexpr qint64 cloudKitAnswerMaxBytes = 16 * 1024 * 1024;
inline constexpr int cloudKitAnswerMaxDepth = 64;
inline constexpr qint64 cloudKitAssetMaxBytes = 64 * 1024 * 1024;
// The most operations (records, zones, asset tokens) of one request, and
// the most changes asked for at once.
inline constexpr int cloudKitOperationsPerRequest = 200;
inline constexpr int cloudKitResultsLimit = 200;
// The longest wait a server's Retry-After (or an item's "retryAfter") is
// taken for: a server that asks for a day would otherwise hold a change
// back that long after it answers again.
inline constexpr double cloudKitRetryAfterMaxSeconds = 300;
// The longest sync token an answer may carry: the service's are a few
// hundred bytes, and each is kept and sent back with the next request.
inline constexpr qsizetype cloudKitTokenMaxBytes = 8 * 1024;

// An answer body as one JSON object: at most 16 MiB, nested at most 64 deep.
// Anything else throws `CloudError` 1 with the reason.
QJsonObject readCloudKitAnswer(const QByteArray& body);

// The cloud error number of the service's `serverErrorCode` name, for an
// error about one record or zone (NOT_FOUND: the record is unknown).
CloudErrorCode cloudKitErrorCode(const QString& serverErrorCode);

// The error of a whole request from its HTTP status and its (possibly empty
// or unreadable) body; `retryAfterHeader` is the Retry-After header, if any.
// A wait the server asks for is taken for at most
// `cloudKitRetryAfterMaxSeconds`.
// A 404 without a more precise name is an unknown container (5).
CloudError cloudKitRequestError(int httpStatus, const QByteArray& body, const QByteArray& retryAfterHeader = {});

// The error an answer's item carries (a record, zone or token dictionary
// with a `serverErrorCode`), or none.
std::optional<CloudError> cloudKitItemError(const QJsonObject& item);

// The sign-in address of an "authentication required" answer, only when it
// is https.
std::optional<QUrl> cloudKitRedirectAddress(const QByteArray& body);

QJsonObject encodeCloudKitZoneID(const CloudZoneID& zone);
// The zone of an answer's `zoneID`; none when it is missing or no valid name.
std::optional<CloudZoneID> decodeCloudKitZoneID(const QJsonValue& value);

// A field of a record to send: `{"value": …, "type": …}`. Assets are sent as
// their upload receipt, so they are not encoded here (none).
std::optional<QJsonObject> encodeCloudKitField(const CloudValue& value);

// An asset field as the service answers it.
struct CloudKitAssetField {
    QString fieldName;
    QUrl downloadURL;
    qint64 size = -1; // -1: not given
    // The SHA-256 of the file when its "fileChecksum" is one (base64 of 32
    // bytes); empty when it names none or a checksum of another form, which
    // this program cannot check.
    QByteArray sha256;
    friend bool operator==(const CloudKitAssetField&, const CloudKitAssetField&) = default;
};

// A record of an answer: the record with its system fields and every field
// but assets, the assets to download, or a deletion.
struct CloudKitAnswerRecord {
    CloudRecord record;
    QList<CloudKitAssetField> assets;
    bool deleted = false;
};

// Reads one record dictionary of `zone`. Fields of types this program does
// not use (references, lists, locations) are left out; a field of a known
// type with a value that is not one, a missing or invalid name, or a wrong
// shape throws `CloudError` 1.
CloudKitAnswerRecord decodeCloudKitRecord(const QJsonObject& json, const CloudZoneID& zone);

// The dictionary of a record to save: name, type, the change tag when the
// record was saved before, and its fields but assets; `assetValues` holds the
// upload receipts of its asset fields by field name.
QJsonObject encodeCloudKitRecord(const CloudRecord& record, const QList<std::pair<QString, QJsonObject>>& assetValues);

// Reads the answer items of `key` ("records", "zones", "tokens"): an array of
// objects, no more of them than `most`. Throws `CloudError` 1 otherwise.
QList<QJsonObject> cloudKitAnswerItems(const QJsonObject& answer, const QString& key, qsizetype most);

// The answer of "changes/database" and "changes/zone" read completely.
CloudDatabaseChanges decodeCloudKitDatabaseChanges(const QJsonObject& answer);
struct CloudKitZoneChangesAnswer {
    QList<CloudKitAnswerRecord> records;
    QByteArray token;
    bool moreComing = false;
};
// Throws the zone's own error (26 for a zone that is gone) or 1 for an answer
// that is not one of `zone` or holds more than `limit` records.
CloudKitZoneChangesAnswer decodeCloudKitZoneChanges(const QJsonObject& answer, const CloudZoneID& zone, int limit);

} // namespace qvl
