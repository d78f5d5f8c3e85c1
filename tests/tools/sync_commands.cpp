/*
 * Derives a stable sync UUID from texts, or builds the wire payload of one record in a database
 * file. For a payload, the file is decoded, brought to the current schema and moved into a
 * SyncContext; payloadOf then picks the mapping for the dataset, looks the key up and encodes the
 * item found. An unknown key travels back as nullopt, and syncPayload turns it into a message and
 * status 1.
 */
#include "tools/sync_commands.h"

#include "store/database_store.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/attendance_codes_sync_mapping.h"
#include "sync/mappings/attendance_days_sync_mapping.h"
#include "sync/mappings/facilities_sync_mapping.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/practice_sync_mappings.h"
#include "sync/mappings/records_sync_mapping.h"
#include "sync/mappings/standards_sync_mapping.h"
#include "sync/mappings/swims_sync_mapping.h"
#include "sync/mappings/teams_sync_mapping.h"
#include "sync/wire/sync_dataset.h"

#include <QFile>

namespace qvl::tools {

namespace sync_commands {
namespace {

// Serves any mapping that offers item and encode. The overload below shares the name; a call with
// a SyncDataset goes there because a non-template function wins over an equally good template.
template <typename M>
std::optional<WireJSON> payloadOf(const M& mapping, const QString& key, SyncContext& context)
{
    const auto item = mapping.item(key, context);
    if (!item)
        return std::nullopt;
    return mapping.encode(*item, key, nullptr, false, context);
}

std::optional<WireJSON> payloadOf(SyncDataset dataset, const QString& key, SyncContext& context)
{
    // There is no default label, so compilers that check switches over enumerations can point out
    // a dataset added without a case.
    switch (dataset) {
    case SyncDataset::teams:
        return payloadOf(TeamsSyncMapping(), key, context);
    // Meets take the same two steps, lookup then encoding, but through a static lookup and a free
    // function, so the template does not fit. The braces confine item to this case; without them
    // the later labels would jump past its initialization, which does not compile.
    case SyncDataset::meets: {
        const auto item = MeetsSyncMapping::item(key, context);
        if (!item)
            return std::nullopt;
        return encodeMeetPayload(*item, key, nullptr, false, context);
    }
    case SyncDataset::teamRecords:
        return payloadOf(RecordsSyncMapping(), key, context);
    case SyncDataset::timeStandards:
        return payloadOf(StandardsSyncMapping(), key, context);
    case SyncDataset::facilities:
        return payloadOf(FacilitiesSyncMapping(), key, context);
    case SyncDataset::swimResults:
        return payloadOf(SwimsSyncMapping(), key, context);
    case SyncDataset::practiceEntries:
        return payloadOf(PracticeEntriesSyncMapping(), key, context);
    case SyncDataset::practiceGroups:
        return payloadOf(PracticeGroupsSyncMapping(), key, context);
    case SyncDataset::attendanceSessions:
        return payloadOf(AttendanceDaysSyncMapping(), key, context);
    case SyncDataset::attendanceCodes:
        return payloadOf(AttendanceCodesSyncMapping(), key, context);
    }
    return std::nullopt;
}

} // namespace
} // namespace sync_commands

int syncUUID(const QStringList& arguments, QByteArray& out, QByteArray&)
{
    out += uuidText(stableSyncUUID(arguments)).toUtf8() + '\n';
    return 0;
}

int syncPayload(const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    std::optional<SyncDataset> dataset;
    QString key;
    QString path;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--dataset") && i + 1 < arguments.size()) {
            // The index moves on inside the call, so arguments[i] in the message below is already
            // the unknown word and not the option.
            dataset = enumFromRaw<SyncDataset>(arguments[++i]);
            if (!dataset) {
                err += "Unknown dataset " + arguments[i].toUtf8() + ".\n";
                return 2;
            }
        } else if (arguments[i] == QLatin1String("--key") && i + 1 < arguments.size()) {
            key = arguments[++i];
        } else if (path.isEmpty()) {
            path = arguments[i];
        } else {
            return 2;
        }
    }
    // The options and the file may come in any order, so completeness can only be judged after the
    // loop.
    if (!dataset || key.isEmpty() || path.isEmpty())
        return 2;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err += "Can't read " + path.toUtf8() + ".\n";
        return 2;
    }
    TeamDatabase db;
    try {
        db = qvl::decodeDatabase(file.readAll());
    } catch (const Error&) {
        err += path.toUtf8() + " is not a database document.\n";
        return 2;
    }
    // The upgrade must come before the next line, which moves the database into the context. From
    // then on db is no longer to be used, and the payload is built from the upgraded records.
    qvl::upgradeSchemaIfNeeded(db);
    SyncContext context(std::move(db), SyncIDMap(), {}, std::nullopt);
    const auto payload = sync_commands::payloadOf(*dataset, key, context);
    if (!payload) {
        err += "No record " + key.toUtf8() + " among the " + rawValue(*dataset).toUtf8() + ".\n";
        return 1;
    }
    out += payload->write() + '\n';
    return 0;
}

} // namespace qvl::tools
