/*
 * Carries the whole list of attendance codes as one record and back. readCodes takes the codes it
 * can decode, and decodeOver falls back on the present list when none came out; decodeItem and
 * applyChanges share that path, so they judge a payload alike. An empty list is neither offered as
 * an item nor written to the database, and removals are passed over, so arriving changes cannot
 * leave the user without codes. isPristine tells an untouched factory list from one that was
 * changed.
 */
#include "sync/mappings/attendance_codes_sync_mapping.h"

#include <cmath>

namespace qvl {

const QString AttendanceCodesSyncMapping::allKey = QStringLiteral("all");

namespace attendance_codes_sync_mapping {

// A payload without a "codes" array gives nothing at all, which differs from an array with no
// readable code: that one gives the existing list, or an empty one when there is none.
std::optional<QList<AttendanceCode>> decodeOver(const WireJSON& payload, const QList<AttendanceCode>* existing)
{
    auto codes = AttendanceCodesSyncMapping::readCodes(payload);
    if (!codes)
        return std::nullopt;
    if (!codes->isEmpty())
        return codes;
    return existing ? *existing : QList<AttendanceCode>();
}

} // namespace attendance_codes_sync_mapping

std::optional<QList<AttendanceCode>> AttendanceCodesSyncMapping::readCodes(const WireJSON& payload,
                                                                           qsizetype* elementCount)
{
    const auto* object = payload.ifObject();
    if (!object || object->empty())
        return std::nullopt;
    const WireJSON* array = payload.valueForKey(u"codes");
    if (!array || !array->ifArray())
        return std::nullopt;
    QList<AttendanceCode> codes;
    for (const WireJSON& element : *array->ifArray()) {
        // An unreadable element is left out instead of failing the list. Of five elements with one
        // unreadable, `codes` holds four while elementCount says five, and isPristine relies on
        // that difference.
        if (auto code = decodePayloadRecord<AttendanceCode>(element))
            codes.append(std::move(*code));
    }
    if (elementCount)
        *elementCount = qsizetype(array->ifArray()->size());
    return codes;
}

WireKeySchema AttendanceCodesSyncMapping::keySchema() const
{
    return wireKeySchema(SyncDataset::attendanceCodes);
}

QStringList AttendanceCodesSyncMapping::localKeys(SyncContext& context) const
{
    if (context.db.attendanceCodes.isEmpty())
        return {};
    return {allKey};
}

std::optional<QList<AttendanceCode>> AttendanceCodesSyncMapping::item(const QString& key, SyncContext& context) const
{
    if (key != allKey || context.db.attendanceCodes.isEmpty())
        return std::nullopt;
    return context.db.attendanceCodes;
}

std::optional<QList<AttendanceCode>> AttendanceCodesSyncMapping::decodeItem(
    const WireJSON& payload, const QString&, const std::optional<QList<AttendanceCode>>& existing, SyncContext&) const
{
    return attendance_codes_sync_mapping::decodeOver(payload, existing ? &*existing : nullptr);
}

WireJSON AttendanceCodesSyncMapping::encode(const QList<AttendanceCode>& item, const QString&, const WireJSON*, bool,
                                            SyncContext&) const
{
    WireJSON::Array codes;
    for (const AttendanceCode& code : item) {
        if (auto value = WireJSON::fromRecord(code))
            codes.push_back(std::move(*value));
    }
    WireJSON::Object object;
    object.emplace(QStringLiteral("codes"), WireJSON(std::move(codes)));
    return WireJSON(std::move(object));
}

void AttendanceCodesSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db,
                                              SyncIDMap&, const std::set<QString>&) const
{
    for (const MacSyncChange& change : changes) {
        // The list is never removed: a phone without codes still marks with them.
        if (!change.isUpsert())
            continue;
        const QList<AttendanceCode> current = db.attendanceCodes;
        // When the array holds nothing readable this gives `current` back, so the assignment below
        // changes nothing.
        const auto codes = attendance_codes_sync_mapping::decodeOver(change.remote, &current);
        if (codes && !codes->isEmpty())
            db.attendanceCodes = *codes;
    }
}

std::optional<QString> AttendanceCodesSyncMapping::key(const WireJSON& payload) const
{
    const WireJSON* array = payload.ifObject() ? payload.valueForKey(u"codes") : nullptr;
    if (array && array->ifArray())
        return allKey;
    return std::nullopt;
}

bool AttendanceCodesSyncMapping::isPristine(const WireJSON& payload) const
{
    qsizetype elements = 0;
    const auto codes = readCodes(payload, &elements);
    if (!codes)
        return false;
    const auto& defaults = AttendanceCode::factoryDefaults();
    // An element that could not be read makes the list not pristine, since it may be something the
    // user made.
    if (codes->size() != qsizetype(defaults.size()) || elements != codes->size())
        return false;
    for (qsizetype i = 0; i < codes->size(); ++i) {
        const AttendanceCode& a = codes->at(i);
        const AttendanceCode& b = defaults[size_t(i)];
        // Codes are compared place by place, so factory codes in another order are not pristine.
        // Points may differ by rounding: 0.5 and 0.5000001 count as equal. Written as a negated
        // "less than", the test also treats NaN as a difference.
        if (a.code != b.code || a.label != b.label || !(std::fabs(a.points - b.points) < 1e-6)
            || a.countsAsAbsence != b.countsAsAbsence || a.countsAsTardy != b.countsAsTardy
            || a.isBuiltIn != b.isBuiltIn || a.isHidden != b.isHidden)
            return false;
    }
    return true;
}

QString AttendanceCodesSyncMapping::title(const WireJSON&, SyncContext&) const
{
    return QStringLiteral("Attendance codes");
}

} // namespace qvl
