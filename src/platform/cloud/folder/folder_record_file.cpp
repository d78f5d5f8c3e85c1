/*
 * Turns a record into compact JSON and back, and does the same for the mark that stands for a
 * deletion. The two forms exclude each other by the member "v": a record must have it as 1, a mark
 * must not have it at all, so no bytes are read as both. Reading is strict, since the bytes come
 * from other computers: one bad member refuses the whole record, and only an asset that cannot be
 * used is left out by itself. Nothing is kept between calls.
 */
#include "platform/cloud/folder/folder_record_file.h"

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_log.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace qvl {

namespace folder_record_file {
namespace {

constexpr int maxFields = 1000;
// Both ends are themselves accepted: the last is 9999-12-31 23:59:59.999 UTC, and one millisecond
// more would be year 10000.
constexpr qint64 minDateMs = -62135596800000LL;  // year 1
constexpr qint64 maxDateMs = 253402300799999LL;  // year 9999

// Whole numbers travel as decimal strings, because a JSON number read as a double is exact only up
// to 2^53: 9007199254740993 would come back as 9007199254740992. A bare JSON number is therefore
// refused, and so is text beyond 64 bits such as "9223372036854775808", for which toLongLong
// clears `ok`.
std::optional<qint64> parseInt(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

std::optional<QDateTime> parseDate(const QJsonValue& v)
{
    // The range is checked before a QDateTime is made, so a huge number from a file never becomes
    // a date.
    const auto ms = parseInt(v);
    if (!ms || *ms < minDateMs || *ms > maxDateMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

} // namespace
} // namespace folder_record_file

// `assetNames` holds one name for each asset field, in the order of the record's fields.
QByteArray encodeFolderRecord(const CloudRecord& record, const QList<QString>& assetNames)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), 1);
    o.insert(QStringLiteral("zone"), record.recordID().zone.zoneName);
    o.insert(QStringLiteral("owner"), record.recordID().zone.ownerName);
    o.insert(QStringLiteral("name"), record.recordID().recordName);
    o.insert(QStringLiteral("type"), record.recordType());
    o.insert(QStringLiteral("tag"), record.changeTag());
    o.insert(QStringLiteral("created"), QString::number(record.creationDate().toMSecsSinceEpoch()));
    o.insert(QStringLiteral("modified"), QString::number(record.modificationDate().toMSecsSinceEpoch()));
    QJsonArray fields;
    qsizetype asset = 0;
    for (const auto& f : record.fields()) {
        QJsonObject field;
        field.insert(QStringLiteral("n"), f.name);
        // The reader picks how to read the value by this word alone: an int64, a date and a string
        // all look like JSON strings.
        field.insert(QStringLiteral("k"), cloudValueKind(f.value));
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // Base64 makes 4 characters of 3 bytes, so 1.5 MiB in one field already fills the
                // 2 MiB that parseFolderRecord accepts for a whole file. Asset fields are matched
                // by position: with fields string, asset, int64, asset, the second asset takes
                // assetNames[1]. value() gives an empty name where the list is too short, instead
                // of reading past its end.
                if constexpr (std::is_same_v<V, QByteArray>)
                    field.insert(QStringLiteral("v"), QString::fromLatin1(v.toBase64()));
                else if constexpr (std::is_same_v<V, CloudAsset>)
                    field.insert(QStringLiteral("v"), assetNames.value(asset++));
                else if constexpr (std::is_same_v<V, QDateTime>)
                    field.insert(QStringLiteral("v"), QString::number(v.toMSecsSinceEpoch()));
                else if constexpr (std::is_same_v<V, qint64>)
                    field.insert(QStringLiteral("v"), QString::number(v));
                else if constexpr (std::is_same_v<V, double>)
                    field.insert(QStringLiteral("v"), v);
                else
                    field.insert(QStringLiteral("v"), v);
            },
            f.value);
        fields.append(field);
    }
    o.insert(QStringLiteral("fields"), fields);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<CloudRecord> parseFolderRecord(const QByteArray& bytes, const QString& assetsFolder)
{
    // Checked before the JSON is parsed, so an oversized file costs no parsing.
    if (bytes.size() > folderRecordMaxBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // toInt gives 0 for a missing member or one that is no number, so those are refused here too.
    if (o.value(QStringLiteral("v")).toInt() != 1)
        return std::nullopt;
    // toString gives an empty string for a missing member or one of another type; the checks
    // further down decide on what came out.
    const CloudRecordID id{{o.value(QStringLiteral("zone")).toString(), o.value(QStringLiteral("owner")).toString()},
                           o.value(QStringLiteral("name")).toString()};
    const QString type = o.value(QStringLiteral("type")).toString();
    const QString tag = o.value(QStringLiteral("tag")).toString();
    const auto created = folder_record_file::parseDate(o.value(QStringLiteral("created")));
    const auto modified = folder_record_file::parseDate(o.value(QStringLiteral("modified")));
    if (!folder_cloud_store::shortText(id.zone.zoneName) || !folder_cloud_store::shortText(id.zone.ownerName) ||
        !isValidCloudRecordName(id.recordName) || !folder_cloud_store::shortText(type) ||
        !folder_cloud_store::shortText(tag) || !created || !modified)
        return std::nullopt;
    const QJsonValue fieldsValue = o.value(QStringLiteral("fields"));
    if (!fieldsValue.isArray() || fieldsValue.toArray().size() > folder_record_file::maxFields)
        return std::nullopt;

    CloudRecord record(id, type);
    record.setSystemFields(tag, *created, *modified);
    // An element that is no object reads as an empty one and is refused, at the latest for its
    // kind.
    for (const QJsonValue& fv : fieldsValue.toArray()) {
        const QJsonObject f = fv.toObject();
        const QString name = f.value(QStringLiteral("n")).toString();
        const QString kind = f.value(QStringLiteral("k")).toString();
        const QJsonValue v = f.value(QStringLiteral("v"));
        // A name used twice refuses the record. A skipped asset sets no field, so it does not
        // count as a first use of its name.
        if (!folder_cloud_store::shortText(name) || record.field(name))
            return std::nullopt;
        if (kind == QLatin1String("bytes")) {
            if (!v.isString())
                return std::nullopt;
            // Without this option the decoder would skip illegal characters and return other bytes
            // than were written.
            auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return std::nullopt;
            record.setField(name, *decoded);
        } else if (kind == QLatin1String("asset")) {
            // Only a plain UUID names an asset: never a path of the peer's
            // choosing. Anything else, or a file that is not there as a
            // plain file of bounded size, is an absent field.
            const QString file = v.toString();
            if (!folder_cloud_store::isPlainUuid(file))
                continue;
            const QString path = assetsFolder + QLatin1Char('/') + file;
            const auto st = folder_cloud_store::openedStatOf(path);
            if (!st || !folder_cloud_store::isOwnPlainFile(*st) || st->st_size > folderAssetMaxBytes)
                continue;
            // Only the path goes into the record; the asset's content is not read here.
            record.setField(name, CloudAsset{QFileInfo(path).absoluteFilePath()});
        } else if (kind == QLatin1String("date")) {
            const auto d = folder_record_file::parseDate(v);
            if (!d)
                return std::nullopt;
            record.setField(name, *d);
        } else if (kind == QLatin1String("int64")) {
            const auto n = folder_record_file::parseInt(v);
            if (!n)
                return std::nullopt;
            record.setField(name, *n);
        } else if (kind == QLatin1String("double")) {
            // isDouble is true for a whole number as well, so a double of 3, written as 3, still
            // reads back.
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                return std::nullopt;
            record.setField(name, v.toDouble());
        } else if (kind == QLatin1String("string")) {
            if (!v.isString())
                return std::nullopt;
            record.setField(name, v.toString());
        } else {
            // An unknown kind refuses the record rather than dropping the field, so no caller
            // takes a partly understood record for a complete one.
            return std::nullopt;
        }
    }
    return record;
}

QByteArray encodeFolderDeletionMark(const CloudRecordID& id)
{
    // No "v": a reader of record files, of any version, refuses it.
    QJsonObject o;
    // Only the record's ID goes in, nothing of the writer or the time, so two marks for one record
    // are the same byte for byte.
    o.insert(QStringLiteral("deleted"), true);
    o.insert(QStringLiteral("zone"), id.zone.zoneName);
    o.insert(QStringLiteral("owner"), id.zone.ownerName);
    o.insert(QStringLiteral("name"), id.recordName);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<CloudRecordID> parseFolderDeletionMark(const QByteArray& bytes)
{
    if (bytes.size() > folderRecordMaxBytes)
        return std::nullopt;
    // Malformed JSON gives an empty object, which the next check refuses. That check compares with
    // the boolean itself: "deleted" as 1 or as "true" does not pass.
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    if (o.value(QStringLiteral("deleted")) != QJsonValue(true) || o.contains(QStringLiteral("v")))
        return std::nullopt;
    const CloudRecordID id{{o.value(QStringLiteral("zone")).toString(), o.value(QStringLiteral("owner")).toString()},
                           o.value(QStringLiteral("name")).toString()};
    if (!folder_cloud_store::shortText(id.zone.zoneName) || !folder_cloud_store::shortText(id.zone.ownerName)
        || !isValidCloudRecordName(id.recordName))
        return std::nullopt;
    return id;
}

namespace folder_cloud_store {

// The paths come in the order of the fields, the same order in which encodeFolderRecord uses up
// its names, so the n-th path here goes with the n-th name there.
QStringList assetFilesOf(const CloudRecord& record)
{
    QStringList files;
    for (const auto& f : record.fields()) {
        if (const auto* a = std::get_if<CloudAsset>(&f.value))
            files << a->filePath;
    }
    return files;
}

} // namespace folder_cloud_store

} // namespace qvl
