/*
 * Turns a SyncMeta into JSON and back, and converts the dates of the state files to and from
 * seconds counted from 2001. Writing builds one object member by member. Reading parses the text
 * into a tree, starts from a default SyncMeta and overwrites the fields whose members are present
 * and not null. The small readers signal a value of the wrong type by throwing, and fromJSON turns
 * that into none, so a caller gets a whole meta or nothing. Names that match no known dataset or
 * reason are skipped without failing the read.
 */
#include "sync/state/sync_meta.h"

#include "sync/wire/wire_json.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace sync_meta {
namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970, the offset between QDateTime's count and the
// one written to the file.
constexpr qint64 referenceDateMs = 978307200000;
// About ±3,000 years around 2001: far beyond any real date, and small enough
// that milliseconds survive the trip through a double.
constexpr double maxReferenceSeconds = 1e11;

// Thrown by the readers below and caught in fromJSON, so it must not be let out of any other
// caller.
struct WrongType {};

WireJSON dateValue(const QDateTime& date)
{
    return WireJSON(referenceSeconds(date));
}

WireJSON datasetSet(const std::set<SyncDataset>& datasets)
{
    QStringList raw;
    for (const SyncDataset dataset : datasets)
        raw.append(rawValue(dataset));
    // The set iterates in the order of the enum's values; sorting the texts makes the array depend
    // on the raw values alone.
    std::sort(raw.begin(), raw.end());
    return WireJSON::stringArray(raw);
}

bool readBool(const WireJSON& value)
{
    const bool* flag = value.ifBool();
    if (!flag)
        throw WrongType{};
    return *flag;
}

QString readText(const WireJSON& value)
{
    const QString* text = value.ifString();
    if (!text)
        throw WrongType{};
    return *text;
}

// A number that dateFromReferenceSeconds refuses counts as a wrong type too, so one date out of
// range makes the whole meta unreadable.
QDateTime readDate(const WireJSON& value)
{
    const double* seconds = value.ifNumber();
    if (!seconds)
        throw WrongType{};
    const auto date = dateFromReferenceSeconds(*seconds);
    if (!date)
        throw WrongType{};
    return *date;
}

std::set<SyncDataset> readDatasetSet(const WireJSON& value)
{
    const WireJSON::Array* array = value.ifArray();
    if (!array)
        throw WrongType{};
    std::set<SyncDataset> datasets;
    for (const WireJSON& element : *array) {
        // An element that is not text throws, while a text naming no dataset is only left out.
        if (const auto dataset = enumFromRaw<SyncDataset>(readText(element)))
            datasets.insert(*dataset);
    }
    return datasets;
}

// The reference points into `value`, so the tree it belongs to has to outlive its use.
const WireJSON::Object& readObject(const WireJSON& value)
{
    const WireJSON::Object* object = value.ifObject();
    if (!object)
        throw WrongType{};
    return *object;
}

// The member's value when present and not null.
const WireJSON* member(const WireJSON& root, QStringView name)
{
    const WireJSON* value = root.valueForKey(name);
    return value && !value->isNull() ? value : nullptr;
}

} // namespace
} // namespace sync_meta

double referenceSeconds(const QDateTime& date)
{
    // An invalid date is written as the 1970 epoch, which gives -978307200.0.
    const qint64 ms = date.isValid() ? date.toMSecsSinceEpoch() : 0;
    return double(ms - sync_meta::referenceDateMs) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    // Checked before rounding: llround has no defined result for NaN, infinity or a value too
    // large for its type. At the limit, 1e11 seconds are 1e14 milliseconds, which fit a qint64
    // easily.
    if (!std::isfinite(seconds) || std::fabs(seconds) > sync_meta::maxReferenceSeconds)
        return std::nullopt;
    // Rounded rather than cut off, since a fraction such as 0.001 has no exact double: 1.001 gives
    // 1001, then 978307201001 after the offset is added.
    const qint64 ms = qint64(std::llround(seconds * 1000.0)) + sync_meta::referenceDateMs;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QByteArray SyncMeta::toJSON() const
{
    WireJSON::Object object;
    object.emplace(QStringLiteral("firstMergeDone"), WireJSON(firstMergeDone));
    object.emplace(QStringLiteral("zoneReady"), WireJSON(zoneReady));
    if (lastSyncedAt)
        object.emplace(QStringLiteral("lastSyncedAt"), sync_meta::dateValue(*lastSyncedAt));
    if (userRecordName)
        object.emplace(QStringLiteral("userRecordName"), WireJSON(*userRecordName));
    if (preSyncBackupName)
        object.emplace(QStringLiteral("preSyncBackupName"), WireJSON(*preSyncBackupName));
    if (turnedOnAt)
        object.emplace(QStringLiteral("turnedOnAt"), sync_meta::dateValue(*turnedOnAt));
    if (lastAppVersion)
        object.emplace(QStringLiteral("lastAppVersion"), WireJSON(*lastAppVersion));
    object.emplace(QStringLiteral("suspect"), sync_meta::datasetSet(suspect));
    WireJSON::Object holds;
    for (const auto& [dataset, reason] : holdOnce)
        holds.emplace(rawValue(dataset), WireJSON(rawValue(reason)));
    object.emplace(QStringLiteral("holdOnce"), WireJSON(std::move(holds)));
    WireJSON::Object changes;
    for (const auto& [dataset, date] : datasetChangedAt)
        changes.emplace(rawValue(dataset), sync_meta::dateValue(date));
    object.emplace(QStringLiteral("datasetChangedAt"), WireJSON(std::move(changes)));
    if (syncedFileDate)
        object.emplace(QStringLiteral("syncedFileDate"), sync_meta::dateValue(*syncedFileDate));
    object.emplace(QStringLiteral("iCloudWins"), sync_meta::datasetSet(iCloudWins));
    return WireJSON(std::move(object)).write();
}

std::optional<SyncMeta> SyncMeta::fromJSON(QByteArrayView json)
{
    const auto root = WireJSON::tryRead(json, WireJSON::maxValuesPerStateFile);
    if (!root || !root->ifObject())
        return std::nullopt;
    SyncMeta meta;
    try {
        if (const WireJSON* v = sync_meta::member(*root, u"firstMergeDone"))
            meta.firstMergeDone = sync_meta::readBool(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"zoneReady"))
            meta.zoneReady = sync_meta::readBool(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"lastSyncedAt"))
            meta.lastSyncedAt = sync_meta::readDate(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"userRecordName"))
            meta.userRecordName = sync_meta::readText(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"preSyncBackupName"))
            meta.preSyncBackupName = sync_meta::readText(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"turnedOnAt"))
            meta.turnedOnAt = sync_meta::readDate(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"lastAppVersion"))
            meta.lastAppVersion = sync_meta::readText(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"suspect"))
            meta.suspect = sync_meta::readDatasetSet(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"holdOnce")) {
            for (const auto& [name, reasonValue] : sync_meta::readObject(*v)) {
                // Read before the names are matched, so a reason that is not text fails the read
                // even under an unknown dataset.
                const QString reasonText = sync_meta::readText(reasonValue);
                const auto dataset = enumFromRaw<SyncDataset>(name);
                const auto reason = enumFromRaw<HeldDeletionReason>(reasonText);
                if (dataset && reason)
                    meta.holdOnce[*dataset] = *reason;
            }
        }
        if (const WireJSON* v = sync_meta::member(*root, u"datasetChangedAt")) {
            for (const auto& [name, dateValue] : sync_meta::readObject(*v)) {
                // Likewise, an unreadable date fails the read whether or not its dataset is known.
                const QDateTime date = sync_meta::readDate(dateValue);
                if (const auto dataset = enumFromRaw<SyncDataset>(name))
                    meta.datasetChangedAt[*dataset] = date;
            }
        }
        if (const WireJSON* v = sync_meta::member(*root, u"syncedFileDate"))
            meta.syncedFileDate = sync_meta::readDate(*v);
        if (const WireJSON* v = sync_meta::member(*root, u"iCloudWins"))
            meta.iCloudWins = sync_meta::readDatasetSet(*v);
    } catch (const sync_meta::WrongType&) {
        // Fields already filled in are given up with `meta`.
        return std::nullopt;
    }
    return meta;
}

} // namespace qvl
