/*
 * Runs the sync mappings over database files and reports what does not survive encoding or
 * exchange. readDatabase writes its own message, so a command that gets nullopt only has to return
 * 2. withMapping turns a dataset value into the concrete mapping type and calls a generic lambda
 * with it, which lets the round trip and the loopback state their work once for all datasets. The
 * round trip starts each dataset with a new context, whereas the loopback keeps two SyncSide
 * objects throughout, because its second pass and final comparison build on what the first pass
 * left in them.
 */
#include "tools/sync_dataset_commands.h"

#include "platform/error.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "sync/mappings/sync_counts.h"
#include "sync/mappings/mapped_adapters.h"

#include "platform/task_runner.h"
#include "support/database_comparison.h"
#include "support/sync_loopback.h"

#include <QFile>
#include <QTemporaryDir>

namespace qvl::tools {

namespace sync_dataset_commands {
namespace {

std::optional<TeamDatabase> readDatabase(const QString& path, QByteArray& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err += "cannot read " + path.toUtf8() + '\n';
        return std::nullopt;
    }
    try {
        return qvl::decodeDatabase(file.readAll());
    } catch (const Error& error) {
        err += path.toUtf8() + ": " + QByteArray(error.what()) + '\n';
        return std::nullopt;
    }
}

// The mapping of each dataset, with one fixed moment for the mappings that
// stamp records, so that two encodes of the same record agree.
template <typename Visit>
void withMapping(SyncDataset dataset, const QDateTime& now, Visit&& visit)
{
    // Takes the mapping by value, sets the clock on that copy and returns it. Only mappings with a
    // clock member can go through here; the others are passed to the visitor as they are.
    const auto stamped = [&now](auto mapping) {
        mapping.clock = fixedSyncClock(now);
        return mapping;
    };
    // The mapping is a temporary that lives only for the call, so a visitor must not keep a
    // reference to it afterwards. Each case has its own mapping type, hence a visitor that accepts
    // any of them.
    switch (dataset) {
    case SyncDataset::teams:
        return visit(stamped(TeamsSyncMapping()));
    case SyncDataset::meets:
        return visit(MeetsSyncMapping());
    case SyncDataset::teamRecords:
        return visit(RecordsSyncMapping());
    case SyncDataset::timeStandards:
        return visit(stamped(StandardsSyncMapping()));
    case SyncDataset::facilities:
        return visit(FacilitiesSyncMapping());
    case SyncDataset::swimResults:
        return visit(stamped(SwimsSyncMapping()));
    case SyncDataset::practiceEntries:
        return visit(PracticeEntriesSyncMapping());
    case SyncDataset::practiceGroups:
        return visit(PracticeGroupsSyncMapping());
    case SyncDataset::attendanceSessions:
        return visit(AttendanceDaysSyncMapping());
    case SyncDataset::attendanceCodes:
        return visit(AttendanceCodesSyncMapping());
    }
}

QByteArray datasetName(SyncDataset dataset)
{
    return rawValue(dataset).toUtf8();
}

} // namespace
} // namespace sync_dataset_commands

int syncRoundtripCommand(const QStringList& args, QByteArray& out, QByteArray& err)
{
    using namespace sync_dataset_commands;
    if (args.size() != 1) {
        err += "usage: qvlfmt sync-roundtrip DB\n";
        return 2;
    }
    const auto db = readDatabase(args[0], err);
    if (!db)
        return 2;
    // One moment is taken for the whole run, ahead of the loop, and shared by every dataset.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool same = true;
    for (const auto& c : EnumTraits<SyncDataset>::cases) {
        withMapping(c.value, now, [&](const auto& mapping) {
            // No shadows: every payload is written from the database alone.
            std::optional<std::map<QString, QByteArray>> companion;
            // A mapping that names a companion dataset gets a companion that is present but empty;
            // the others get none. The two states are different values of the optional.
            if (mapping.companionDataset())
                companion.emplace();
            // The database is copied into a new context for each dataset, so nothing done to one
            // context reaches the next dataset. Within a dataset, all keys share the context.
            SyncContext context(*db, SyncIDMap(), {}, companion);
            qint64 records = 0;
            qint64 differ = 0;
            for (const QString& key : mapping.localKeys(context)) {
                const auto item = mapping.item(key, context);
                // A key without an item is passed over and left out of the record count.
                if (!item)
                    continue;
                ++records;
                const WireJSON payload = mapping.encode(*item, key, nullptr, false, context);
                const auto back = roundTrip(mapping, payload, key, item, context);
                // Both payloads are compared in the canonical form of the same mapping, so
                // differences that this form evens out do not count. A payload that cannot be read
                // back counts as differing.
                if (back && canonicalBytes(mapping, *back) == canonicalBytes(mapping, payload))
                    continue;
                ++differ;
                err += datasetName(c.value) + " " + key.toUtf8() + ": the payload does not read back as itself\n  "
                    + payload.normalized(mapping.preservedArrayKeys()).write() + "\n  "
                    + (back ? back->normalized(mapping.preservedArrayKeys()).write() : QByteArray("(unreadable)"))
                    + '\n';
            }
            // With 12 meets of which one fails, this line reads "meets: 12 records, 1 differ". The
            // flag below then stays false for the rest of the run, while the remaining datasets
            // are still checked and reported.
            out += datasetName(c.value) + ": " + QByteArray::number(records) + " records, "
                + QByteArray::number(differ) + " differ\n";
            same = same && differ == 0;
        });
    }
    return same ? 0 : 1;
}

int syncLoopbackCommand(const QStringList& args, QByteArray& out, QByteArray& err)
{
    using namespace sync_dataset_commands;
    if (args.size() != 2) {
        err += "usage: qvlfmt sync-loopback A B\n";
        return 2;
    }
    // Both files are read before either result is tested, so one run reports the errors of both.
    const auto from = readDatabase(args[0], err);
    // A file that is not there yet is a new, empty database.
    const auto into = QFile::exists(args[1]) ? readDatabase(args[1], err)
                                             : std::optional<TeamDatabase>(DatabaseStore::newDatabase());
    if (!from || !into)
        return 2;

    // Declared before the two sides, so it is destroyed after them. The sends and the later diffs
    // are all run through this one scheduler.
    test::ManualScheduler scheduler;
    test::SyncSide a(*from);
    test::SyncSide b(*into);
    // Both passes use this same moment. A later one in the second pass could make stamped records
    // look changed although nothing was.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool settled = true;
    for (const auto& c : EnumTraits<SyncDataset>::cases) {
        const SyncDataset dataset = c.value;
        withMapping(dataset, now, [&](const auto& mapping) {
            auto sender = a.adapter(dataset, mapping);
            auto receiver = b.adapter(dataset, mapping);
            // These are references, so the second pass meets the same ledgers again. The adapters,
            // in contrast, are made anew in each pass.
            SyncLedger& sent = a.ledgers[dataset];
            SyncLedger& received = b.ledgers[dataset];
            const test::LoopbackStep step = test::sendOnce(scheduler, *sender, sent, *receiver, received, now);
            // Without a diff there is no outcome to report. The return leaves only the lambda, so
            // the next dataset still runs and the failure is kept in settled.
            if (!step.diff) {
                err += datasetName(dataset) + ": no diff\n";
                settled = false;
                return;
            }
            out += datasetName(dataset) + ": " + QByteArray::number(qint64(step.diff->changed.size())) + " sent, "
                + QByteArray::number(step.outcome.added) + " added, " + QByteArray::number(step.outcome.replaced)
                + " replaced\n";
            for (const QString& key : step.outcome.unapplied) {
                err += datasetName(dataset) + " " + key.toUtf8() + ": not applied\n";
                settled = false;
            }
        });
    }
    // The next diff on either side, once every dataset has arrived (a meet
    // holds its results once its swims are there).
    for (const auto& c : EnumTraits<SyncDataset>::cases) {
        const SyncDataset dataset = c.value;
        withMapping(dataset, now, [&](const auto& mapping) {
            auto sender = a.adapter(dataset, mapping);
            auto receiver = b.adapter(dataset, mapping);
            SyncLedger& sent = a.ledgers[dataset];
            SyncLedger& received = b.ledgers[dataset];
            // The tuples hold plain pointers; sender and receiver own the adapters and outlive the
            // loop. Asking both sides matters: A would send again what its ledger did not take in,
            // and B would send back a record it stored differently from how it arrived.
            for (auto [adapter, ledger, side] :
                 {std::tuple{sender.get(), &sent, "A"}, std::tuple{receiver.get(), &received, "B"}}) {
                // The diff is taken against the entries now in the ledger, so a settled side
                // yields empty changed and deleted lists. Whatever is left in them is reported key
                // by key.
                const auto again = test::runTask(scheduler, adapter->localDiff(ledger->entries));
                if (!again) {
                    err += datasetName(dataset) + ": no second diff of " + side + '\n';
                    settled = false;
                    continue;
                }
                for (const auto& [key, payload] : again->changed) {
                    err += datasetName(dataset) + " " + key.toUtf8() + ": " + side + " still sends " + payload + '\n';
                    settled = false;
                }
                for (const QString& key : again->deleted) {
                    err += datasetName(dataset) + " " + key.toUtf8() + ": " + side + " still deletes\n";
                    settled = false;
                }
            }
        });
    }

    // Both sides record by record, every field: each swim and entry in the
    // same meet and event, each meet's events one list in one order.
    const std::set<QString> holdersOfA(a.shadows->ids().containerMeets.begin(), a.shadows->ids().containerMeets.end());
    const std::set<QString> holdersOfB(b.shadows->ids().containerMeets.begin(), b.shadows->ids().containerMeets.end());
    // The passes above judge by ledgers and payloads; this compares the stored databases
    // themselves, so it can show a difference that no diff reports. It runs even if settled is
    // already false.
    for (const std::string& line : test::databaseDifferences(a.store.db(), holdersOfA, b.store.db(), holdersOfB,
                                                             test::ComparedFields::all, 200)) {
        err += "apart: " + QByteArray::fromStdString(line) + '\n';
        settled = false;
    }

    // The file of B is opened for writing only here, so the earlier returns leave it untouched. It
    // is also written when the sides did not settle, with status 1; a failed write gives 2 in
    // either case.
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(qvl::encodeDatabase(b.store.db())) < 0) {
        err += "cannot write " + args[1].toUtf8() + '\n';
        return 2;
    }
    return settled ? 0 : 1;
}

int syncCountsCommand(const QStringList& args, QByteArray& out, QByteArray& err)
{
    using namespace sync_dataset_commands;
    if (args.size() != 1) {
        err += "usage: qvlfmt sync-counts DB\n";
        return 2;
    }
    const auto db = readDatabase(args[0], err);
    if (!db)
        return 2;
    const test::SyncTestStore store(*db);
    // No state folder: the counts of a database never synced here.
    const SyncStateFiles files(syncFilesQueue(), QString());
    // The counts come first, one line per dataset. The lines about data that stays on this
    // computer follow, told apart by a leading dash.
    for (const auto& [dataset, count] : syncItemCounts(store, files))
        out += datasetName(dataset) + ": " + QByteArray::number(count) + '\n';
    for (const QString& line : computerOnlyDataSummary(store, files))
        out += "- " + line.toUtf8() + '\n';
    return 0;
}

} // namespace qvl::tools
