/*
 * Turns answers of CloudKit Web Services into cloud records, changes and errors, and cloud records
 * back into JSON. A body enters through readCloudKitAnswer, which bounds its size and nesting
 * before parsing; the decoders work on the object it returns. cloudKitAnswerItems takes a list out
 * of an answer, decodeCloudKitRecord reads one record, and the change decoders build on both
 * steps. A malformed answer ends in `unreadable`, which throws, so a change decoder yields a
 * complete result or none at all. Errors the service reports itself become CloudError values
 * through cloudKitErrorCode. No state is kept between calls.
 */
#include "platform/cloud/cloudkit_web/cloudkit_web_answers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace cloudkit_web_answers {
namespace {

// Callers use optionals and converted values right after a check that ends here, without an else
// branch. This must therefore keep throwing: if it returned, they would go on with the value they
// had just rejected.
[[noreturn]] void unreadable(const QString& reason)
{
    throw CloudError(CloudErrorCode::internalError, QStringLiteral("The iCloud service sent an unreadable answer: ") + reason);
}

// The deepest nesting of arrays and objects, counted before parsing so that
// a deep answer costs nothing; strings (and their escapes) are skipped.
int nestingDepth(const QByteArray& bytes)
{
    // The counter can drop below zero on stray closing brackets. That does no harm, since the
    // parser fails at such a bracket and does not reach what follows it.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // For [{"a":[ the depth goes 1, 2, 3. The scan stops at the first bracket past the
            // limit, so the returned value is then 65 and not the true depth.
            deepest = std::max(deepest, ++depth);
            if (deepest > cloudKitAnswerMaxDepth)
                return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// Whole milliseconds within years 1 … 9999, as servers write dates.
std::optional<QDateTime> dateFromMilliseconds(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives back its default for a number that is no whole 64-bit integer, such as 1.5.
    // The smallest qint64 serves as that mark because it lies far outside the accepted dates
    // anyway.
    const qint64 ms = value.toInteger(std::numeric_limits<qint64>::min());
    if (ms == std::numeric_limits<qint64>::min() || ms < -62135596800000LL || ms > 253402300799999LL)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// An integer the JSON holds exactly (Qt keeps integer literals that fit in
// 64 bits as such; a fraction or an exponent makes them doubles).
std::optional<qint64> exactInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Two different defaults tell a real number from a fallback: 7 gives 7 and 7, and 0 gives 0
    // and 0, but 1.5 gives 0 and 1 and is refused. With a single default, a genuine value equal to
    // it could not be told from a failure.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// Reads the `timestamp` inside a system field such as `created`. The two empty results differ: an
// invalid QDateTime means the service gave no date, which is accepted, while nullopt means that
// something is there but is no date, which decodeCloudKitRecord turns into an error.
std::optional<QDateTime> systemDate(const QJsonObject& json, const QString& key)
{
    const QJsonValue stamp = json.value(key);
    if (stamp.isUndefined())
        return QDateTime();
    if (!stamp.isObject())
        return std::nullopt;
    const QJsonValue ms = stamp.toObject().value(QStringLiteral("timestamp"));
    if (ms.isUndefined())
        return QDateTime();
    return dateFromMilliseconds(ms);
}

// Reads the wait in seconds from an item or a whole answer. Text, a negative number or a missing
// value gives none, not zero, so that cloudKitRequestError can still turn to the header; 1000
// becomes 300.
std::optional<double> retryAfterOf(const QJsonObject& item)
{
    const QJsonValue value = item.value(QStringLiteral("retryAfter"));
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0)
        return std::nullopt;
    return std::min(value.toDouble(), cloudKitRetryAfterMaxSeconds);
}

// The sync token of an answer or zone item; a missing one, or one longer
// than any real token, makes the answer unreadable.
QByteArray syncTokenOf(const QJsonObject& item)
{
    const QJsonValue token = item.value(QStringLiteral("syncToken"));
    if (!token.isString())
        unreadable(QStringLiteral("it holds no sync token"));
    const QString text = token.toString();
    // Checked by its length in characters first: a token of megabytes is
    // never converted.
    if (text.size() > cloudKitTokenMaxBytes)
        unreadable(QStringLiteral("its sync token is %1 KB long, far longer than any real one").arg(text.size() / 1024));
    // One character can take up to three bytes in UTF-8, so a text of 8192 characters that passed
    // the first check may still be 24576 bytes long. The limit is therefore checked again on the
    // bytes.
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > cloudKitTokenMaxBytes)
        unreadable(QStringLiteral("its sync token is far longer than any real one"));
    return bytes;
}

// A missing reason, or one that is not text, comes back empty; both callers then put a text of
// their own in its place.
QString reasonOf(const QJsonObject& item)
{
    // A reason is the service's text; it is shown, so it is kept short.
    const QString reason = item.value(QStringLiteral("reason")).toString();
    return reason.left(1000);
}

} // namespace
} // namespace cloudkit_web_answers

QJsonObject readCloudKitAnswer(const QByteArray& body)
{
    using namespace cloudkit_web_answers;
    // The order of the checks matters: the size bounds the depth scan, and the depth scan bounds
    // the nesting the parser meets. A body of exactly 16 MiB still passes.
    if (body.size() > cloudKitAnswerMaxBytes)
        unreadable(QStringLiteral("it is larger than 16 MB"));
    if (nestingDepth(body) > cloudKitAnswerMaxDepth)
        unreadable(QStringLiteral("it is nested too deeply"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        unreadable(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    // A top-level array is well-formed JSON but is refused too, since the decoders look everything
    // up by key.
    if (!document.isObject())
        unreadable(QStringLiteral("it is not a JSON object"));
    return document.object();
}

// The comparison is exact, including case. An empty or unlisted name gives internalError, so a
// name the service adds later still yields an error. Several names may share a code: CONFLICT and
// EXISTS both mean that the server's record differs from what the save expected.
CloudErrorCode cloudKitErrorCode(const QString& name)
{
    struct Row {
        const char* name;
        CloudErrorCode code;
    };
    static constexpr Row table[] = {
        {"AUTHENTICATION_REQUIRED", CloudErrorCode::notAuthenticated},
        {"AUTHENTICATION_FAILED", CloudErrorCode::notAuthenticated},
        {"ACCESS_DENIED", CloudErrorCode::permissionFailure},
        {"BAD_REQUEST", CloudErrorCode::invalidArguments},
        {"CONFLICT", CloudErrorCode::serverRecordChanged},
        {"EXISTS", CloudErrorCode::serverRecordChanged},
        {"NOT_FOUND", CloudErrorCode::unknownItem},
        {"ZONE_NOT_FOUND", CloudErrorCode::zoneNotFound},
        {"QUOTA_EXCEEDED", CloudErrorCode::quotaExceeded},
        {"THROTTLED", CloudErrorCode::requestRateLimited},
        {"TRY_AGAIN_LATER", CloudErrorCode::serviceUnavailable},
        {"INTERNAL_ERROR", CloudErrorCode::serverRejectedRequest},
        {"ATOMIC_ERROR", CloudErrorCode::batchRequestFailed},
        {"VALIDATING_REFERENCE_ERROR", CloudErrorCode::referenceViolation},
    };
    for (const Row& row : table) {
        if (name == QLatin1String(row.name))
            return row.code;
    }
    return CloudErrorCode::internalError;
}

// The mere presence of `serverErrorCode` makes the item an error. If its value is null or a
// number, the name reads as empty and the code becomes internalError; the item is not mistaken for
// a success.
std::optional<CloudError> cloudKitItemError(const QJsonObject& item)
{
    using namespace cloudkit_web_answers;
    const QJsonValue name = item.value(QStringLiteral("serverErrorCode"));
    if (name.isUndefined())
        return std::nullopt;
    const QString code = name.toString();
    QString reason = reasonOf(item);
    // The name comes from the service and ends up in a shown message, so it is cut to 64
    // characters.
    if (reason.isEmpty())
        reason = QStringLiteral("iCloud refused it (%1).").arg(code.isEmpty() ? QStringLiteral("no reason") : code.left(64));
    CloudError error(cloudKitErrorCode(code), reason);
    error.setRetryAfter(retryAfterOf(item));
    return error;
}

CloudError cloudKitRequestError(int httpStatus, const QByteArray& body, const QByteArray& retryAfterHeader)
{
    using namespace cloudkit_web_answers;
    QJsonObject json;
    try {
        // An error answer may have an empty body or one that is not JSON, such as a page from a
        // proxy. `json` then stays empty, the lookups below find nothing, and no exception about
        // the body hides the HTTP failure.
        json = readCloudKitAnswer(body);
    } catch (const CloudError&) {
        // The status alone then decides.
    }
    const QString name = json.value(QStringLiteral("serverErrorCode")).toString();
    std::optional<double> retryAfter = retryAfterOf(json);
    // The body's wait wins over the header. A Retry-After header may also hold a date in place of
    // seconds; that does not convert to a number, so it leaves the wait unset.
    if (!retryAfter && !retryAfterHeader.isEmpty()) {
        bool ok = false;
        const double seconds = retryAfterHeader.trimmed().toDouble(&ok);
        if (ok && std::isfinite(seconds) && seconds >= 0)
            retryAfter = std::min(seconds, cloudKitRetryAfterMaxSeconds);
    }
    QString reason = reasonOf(json);

    CloudErrorCode code = CloudErrorCode::internalError;
    // This case comes before the table because the table maps NOT_FOUND to unknownItem, which fits
    // a single record only. A 404 named ZONE_NOT_FOUND goes past it and becomes zoneNotFound.
    if (httpStatus == 404 && (name.isEmpty() || name == QLatin1String("NOT_FOUND"))) {
        // The records and zones a request names are answered item by item,
        // so a request that is not found as a whole names a container the
        // service does not know.
        code = CloudErrorCode::badContainer;
        // Replaces the service's own reason, if it sent one.
        reason = QStringLiteral("The iCloud container was not found.");
    } else if (!name.isEmpty()) {
        // A name is more precise than the status, which is not looked at in this branch: a 400
        // named QUOTA_EXCEEDED becomes quotaExceeded, not invalidArguments.
        code = cloudKitErrorCode(name);
    } else {
        // Reached without a name, for example after an unreadable body. A status not listed here,
        // such as 502, keeps internalError.
        switch (httpStatus) {
        case 401: case 421: code = CloudErrorCode::notAuthenticated; break;
        case 403: code = CloudErrorCode::permissionFailure; break;
        case 400: code = CloudErrorCode::invalidArguments; break;
        case 409: code = CloudErrorCode::serverRecordChanged; break;
        case 429: code = CloudErrorCode::requestRateLimited; break;
        case 503: code = CloudErrorCode::serviceUnavailable; break;
        case 500: code = CloudErrorCode::serverRejectedRequest; break;
        default: break;
        }
    }
    // With status 503 and the name TRY_AGAIN_LATER the text ends in "HTTP status 503
    // (TRY_AGAIN_LATER)."; without a name the parentheses are left out.
    if (reason.isEmpty())
        reason = QStringLiteral("The iCloud service answered with HTTP status %1%2.")
                     .arg(httpStatus)
                     .arg(name.isEmpty() ? QString() : QStringLiteral(" (") + name.left(64) + QLatin1Char(')'));
    CloudError error(code, reason);
    error.setRetryAfter(retryAfter);
    return error;
}

// An unreadable body gives none here instead of throwing, so the caller has one case to handle
// when there is no address to open.
std::optional<QUrl> cloudKitRedirectAddress(const QByteArray& body)
{
    QJsonObject json;
    try {
        json = readCloudKitAnswer(body);
    } catch (const CloudError&) {
        return std::nullopt;
    }
    // A missing or non-text `redirectURL` becomes an empty address, which is not valid and is
    // refused below. Strict mode refuses malformed addresses where the tolerant one would repair
    // them.
    const QUrl url(json.value(QStringLiteral("redirectURL")).toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QJsonObject encodeCloudKitZoneID(const CloudZoneID& zone)
{
    // Zones of the signed-in user's own database go without an owner: the
    // service fills it in.
    QJsonObject json{{QStringLiteral("zoneName"), zone.zoneName}};
    // Leaving the owner out matters only for the default owner name, which is a local placeholder;
    // another owner has to be sent, or the service would look in the user's own zones.
    if (zone.ownerName != QLatin1String(cloudDefaultOwnerName))
        json.insert(QStringLiteral("ownerRecordName"), zone.ownerName);
    return json;
}

std::optional<CloudZoneID> decodeCloudKitZoneID(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonValue name = value.toObject().value(QStringLiteral("zoneName"));
    if (!name.isString() || !isValidCloudRecordName(name.toString()))
        return std::nullopt;
    // An owner in the answer is not read, so the result carries the name alone. Code that compares
    // it with a requested zone must drop that zone's owner first, as decodeCloudKitZoneChanges
    // does.
    return CloudZoneID{name.toString()};
}

// Tries the alternatives of the value one after another. The last line takes what is left as text,
// and std::get throws if it is not: a new alternative in CloudValue needs a branch of its own
// before it.
std::optional<QJsonObject> encodeCloudKitField(const CloudValue& value)
{
    auto field = [](QJsonValue v, const char* type) {
        return QJsonObject{{QStringLiteral("value"), v}, {QStringLiteral("type"), QLatin1String(type)}};
    };
    // JSON has no binary type, so bytes travel as base64 text; decodeCloudKitRecord reverses this.
    if (const auto* bytes = std::get_if<QByteArray>(&value))
        return field(QString::fromLatin1(bytes->toBase64()), "BYTES");
    if (std::holds_alternative<CloudAsset>(value))
        return std::nullopt;
    // An invalid date has no milliseconds to send, so its value goes out as JSON null.
    if (const auto* date = std::get_if<QDateTime>(&value))
        return field(date->isValid() ? QJsonValue(date->toMSecsSinceEpoch()) : QJsonValue(), "TIMESTAMP");
    if (const auto* number = std::get_if<qint64>(&value))
        return field(*number, "INT64");
    if (const auto* real = std::get_if<double>(&value))
        return field(*real, "DOUBLE");
    return field(std::get<QString>(value), "STRING");
}

// Checks the name first, then handles a deletion, then the system fields, then each field by its
// declared type. The zone comes from the caller; a zone named inside the dictionary is not read.
// One bad field rejects the whole record, so the caller gets no record that silently lacks data.
CloudKitAnswerRecord decodeCloudKitRecord(const QJsonObject& json, const CloudZoneID& zone)
{
    using namespace cloudkit_web_answers;
    const QJsonValue nameValue = json.value(QStringLiteral("recordName"));
    if (!nameValue.isString() || !isValidCloudRecordName(nameValue.toString()))
        unreadable(QStringLiteral("a record has no valid name"));
    const CloudRecordID id{zone, nameValue.toString()};
    CloudKitAnswerRecord out;
    // Returns before the checks below because a deletion need not carry a type, dates or fields.
    // Its record type may therefore be empty.
    if (json.value(QStringLiteral("deleted")).toBool(false)) {
        out.deleted = true;
        out.record = CloudRecord(id, json.value(QStringLiteral("recordType")).toString());
        return out;
    }
    const QJsonValue type = json.value(QStringLiteral("recordType"));
    if (!type.isString() || type.toString().isEmpty() || type.toString().size() > 255)
        unreadable(QStringLiteral("a record has no type"));
    const QJsonValue tag = json.value(QStringLiteral("recordChangeTag"));
    // A missing tag is allowed and becomes an empty one, which encodeCloudKitRecord later leaves
    // out. A tag of another type is refused, as it would otherwise read as empty and lose the
    // version of the record.
    if (!tag.isUndefined() && (!tag.isString() || tag.toString().size() > 255))
        unreadable(QStringLiteral("a record's change tag is not text"));
    const auto created = systemDate(json, QStringLiteral("created"));
    const auto modified = systemDate(json, QStringLiteral("modified"));
    if (!created || !modified)
        unreadable(QStringLiteral("a record's dates are not dates"));

    CloudRecord record(id, type.toString());
    record.setSystemFields(tag.toString(), *created, *modified);
    const QJsonValue fieldsValue = json.value(QStringLiteral("fields"));
    if (!fieldsValue.isUndefined() && !fieldsValue.isObject())
        unreadable(QStringLiteral("a record's fields are not a dictionary"));
    const QJsonObject fields = fieldsValue.toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString& fieldName = it.key();
        if (fieldName.isEmpty() || fieldName.size() > 255)
            unreadable(QStringLiteral("a field has no valid name"));
        if (!it.value().isObject())
            unreadable(QStringLiteral("field %1 is not a dictionary").arg(fieldName));
        const QJsonObject field = it.value().toObject();
        const QString fieldType = field.value(QStringLiteral("type")).toString();
        const QJsonValue value = field.value(QStringLiteral("value"));
        // Has to leave by exception, since the branches below dereference their optionals right
        // after calling it. It names the field but not the value, so record contents stay out of
        // the message.
        auto bad = [&fieldName] { unreadable(QStringLiteral("field %1 holds no value of its type").arg(fieldName)); };
        if (fieldType == QLatin1String("BYTES")) {
            if (!value.isString())
                bad();
            // Without the abort option, characters that are not base64 would be skipped and
            // damaged data would come back as if it were whole.
            auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                bad();
            // Decoded in place, in the buffer its text was converted in (two
            // bytes for each letter of the base64, nearly three times what
            // it decodes to): a payload set aside, or kept as the cloud's
            // copy, would otherwise hold all of that buffer while it is kept.
            decoded.decoded.squeeze();
            record.setField(fieldName, std::move(decoded.decoded));
        } else if (fieldType == QLatin1String("ASSETID")) {
            if (!value.isObject())
                bad();
            const QJsonObject asset = value.toObject();
            CloudKitAssetField ref;
            ref.fieldName = fieldName;
            // An address without a scheme counts as relative and is refused, as is a missing one,
            // which becomes an empty address.
            ref.downloadURL = QUrl(asset.value(QStringLiteral("downloadURL")).toString(), QUrl::StrictMode);
            if (!ref.downloadURL.isValid() || ref.downloadURL.isRelative())
                bad();
            if (asset.contains(QStringLiteral("size"))) {
                const auto size = exactInteger(asset.value(QStringLiteral("size")));
                // Negative sizes are refused, so -1 in the result can only mean that the service
                // gave no size.
                if (!size || *size < 0)
                    bad();
                ref.size = *size;
            }
            // Any other form of checksum is left unchecked; a text this long
            // is no checksum at all.
            const QJsonValue checksum = asset.value(QStringLiteral("fileChecksum"));
            if (checksum.isString() && checksum.toString().size() <= 64) {
                // 32 bytes make 44 characters of base64, well within the limit of 64. A checksum
                // of 28 characters decodes to 20 or 21 bytes and leaves `sha256` empty; unlike a
                // bad value, it does not reject the record.
                const auto digest = QByteArray::fromBase64Encoding(checksum.toString().toLatin1(),
                                                                   QByteArray::AbortOnBase64DecodingErrors);
                if (digest && digest.decoded.size() == 32)
                    ref.sha256 = digest.decoded;
            }
            out.assets << ref;
        } else if (fieldType == QLatin1String("TIMESTAMP")) {
            const auto date = dateFromMilliseconds(value);
            if (!date)
                bad();
            record.setField(fieldName, *date);
        } else if (fieldType == QLatin1String("INT64")) {
            // Goes through exactInteger because a double holds integers exactly only up to 2^53;
            // 9007199254740993 read as a double would become 9007199254740992.
            const auto number = exactInteger(value);
            if (!number)
                bad();
            record.setField(fieldName, *number);
        } else if (fieldType == QLatin1String("DOUBLE")) {
            // Qt reports integer literals as doubles too, so a DOUBLE field answered as 3 is
            // accepted and stored as 3.0.
            if (!value.isDouble() || !std::isfinite(value.toDouble()))
                bad();
            record.setField(fieldName, value.toDouble());
        } else if (fieldType == QLatin1String("STRING")) {
            if (!value.isString())
                bad();
            record.setField(fieldName, value.toString());
        } else if (fieldType.isEmpty()) {
            // A field without a type is a malformed answer, whereas a field whose type is merely
            // not handled here matches no branch and is skipped.
            unreadable(QStringLiteral("field %1 has no type").arg(fieldName));
        }
        // Other types (references, lists, locations) are no field this
        // program writes or reads; they stay on the server untouched, since
        // saves change only the fields they name.
    }
    out.record = std::move(record);
    return out;
}

QJsonObject encodeCloudKitRecord(const CloudRecord& record, const QList<std::pair<QString, QJsonObject>>& assetValues)
{
    QJsonObject fields;
    for (const CloudField& field : record.fields()) {
        // Asset fields encode to none and are passed over here. They enter the dictionary through
        // `assetValues` below, so an asset without an entry there is not part of the save.
        if (auto encoded = encodeCloudKitField(field.value))
            fields.insert(field.name, *encoded);
    }
    for (const auto& [name, value] : assetValues)
        fields.insert(name, QJsonObject{{QStringLiteral("value"), value}, {QStringLiteral("type"), QStringLiteral("ASSETID")}});
    QJsonObject json{{QStringLiteral("recordName"), record.recordID().recordName},
                     {QStringLiteral("recordType"), record.recordType()},
                     {QStringLiteral("fields"), fields}};
    if (!record.changeTag().isEmpty())
        json.insert(QStringLiteral("recordChangeTag"), record.changeTag());
    return json;
}

// A missing key is an error and not an empty list, so an answer of the wrong shape is not taken
// for "nothing changed". Exactly `most` items are allowed: with 200, a list of 201 throws.
QList<QJsonObject> cloudKitAnswerItems(const QJsonObject& answer, const QString& key, qsizetype most)
{
    using namespace cloudkit_web_answers;
    const QJsonValue value = answer.value(key);
    if (!value.isArray())
        unreadable(QStringLiteral("it holds no list of %1").arg(key));
    const QJsonArray array = value.toArray();
    if (array.size() > most)
        unreadable(QStringLiteral("it holds %1 %2 where at most %3 were asked for").arg(array.size()).arg(key).arg(most));
    // Grown as items are taken, never sized from the answer's own count.
    QList<QJsonObject> items;
    for (const QJsonValue& item : array) {
        if (!item.isObject())
            unreadable(QStringLiteral("an item of %1 is not a dictionary").arg(key));
        items << item.toObject();
    }
    return items;
}

// The token stands for all the changes listed with it. Any bad zone throws, so the caller does not
// receive a token that would move it past a change it has not seen.
CloudDatabaseChanges decodeCloudKitDatabaseChanges(const QJsonObject& answer)
{
    using namespace cloudkit_web_answers;
    CloudDatabaseChanges changes;
    changes.token = syncTokenOf(answer);
    changes.moreComing = answer.value(QStringLiteral("moreComing")).toBool(false);
    for (const QJsonObject& item : cloudKitAnswerItems(answer, QStringLiteral("zones"), cloudKitResultsLimit)) {
        const auto zone = decodeCloudKitZoneID(item.value(QStringLiteral("zoneID")));
        if (!zone)
            unreadable(QStringLiteral("a zone has no valid name"));
        // `purged` is tested before `deleted`, so an item that carries both flags is reported as
        // purged.
        if (item.value(QStringLiteral("purged")).toBool(false))
            changes.deletions << CloudZoneDeletion{*zone, CloudZoneDeletionReason::purged};
        else if (item.value(QStringLiteral("deleted")).toBool(false))
            changes.deletions << CloudZoneDeletion{*zone, CloudZoneDeletionReason::deleted};
        else
            changes.changedZones << *zone;
    }
    return changes;
}

CloudKitZoneChangesAnswer decodeCloudKitZoneChanges(const QJsonObject& answer, const CloudZoneID& zone, int limit)
{
    using namespace cloudkit_web_answers;
    // The answer must cover exactly one zone: two are refused here, and an empty list by the next
    // check.
    const QList<QJsonObject> zones = cloudKitAnswerItems(answer, QStringLiteral("zones"), 1);
    if (zones.isEmpty())
        unreadable(QStringLiteral("it holds no zone"));
    const QJsonObject& item = zones.first();
    // Comes before the zone and token checks, because an error item may lack both and would then
    // be reported as unreadable, hiding the service's real error.
    if (auto error = cloudKitItemError(item))
        throw *error;
    // The wanted zone is rebuilt from its name alone because the decoded one has no owner either.
    // An invalid or missing `zoneID` decodes to none, which is unequal as well, so it is refused
    // by the same test.
    if (decodeCloudKitZoneID(item.value(QStringLiteral("zoneID"))) != std::optional<CloudZoneID>(CloudZoneID{zone.zoneName}))
        unreadable(QStringLiteral("it is about another zone"));
    CloudKitZoneChangesAnswer out;
    out.token = syncTokenOf(item);
    out.moreComing = item.value(QStringLiteral("moreComing")).toBool(false);
    // The bound is at least 1, so a limit of zero or less still admits one record. Each record
    // gets the caller's `zone`, with its owner, and not the owner-less one decoded from the
    // answer.
    for (const QJsonObject& record : cloudKitAnswerItems(item, QStringLiteral("records"), std::max(limit, 1)))
        out.records << decodeCloudKitRecord(record, zone);
    return out;
}

} // namespace qvl
