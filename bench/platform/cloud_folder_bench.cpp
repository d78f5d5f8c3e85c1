// The shared-folder cloud backend at the size of a large team: 5,000 records
// of 2 KB saved by one computer in calls of 200 (as the sync engine sends)
// and fetched by another in pages of 400. Each iteration uses a new folder in
// the system's temporary folder; put TMPDIR on the disk to measure.

#include "platform/cloud/folder_cloud_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int recordCount = 5000;
constexpr int recordBytes = 2048;
const qvl::CloudZoneID zone{QStringLiteral("CoachData")};

QList<qvl::CloudRecord> records()
{
    QList<qvl::CloudRecord> out;
    for (int i = 0; i < recordCount; ++i) {
        qvl::CloudRecord record({zone, QStringLiteral("athletes_%1").arg(i)}, QStringLiteral("CoachItem"));
        QByteArray payload(recordBytes, '\0');
        for (int b = 0; b < recordBytes; ++b)
            payload[b] = char((i * 31 + b * 7) & 0xff);
        record.setField(QStringLiteral("payload"), payload);
        record.setField(QStringLiteral("modifiedAt"), QDateTime::fromMSecsSinceEpoch(1'765'000'000'000 + i, Qt::UTC));
        out << record;
    }
    return out;
}

void saveAll(const qvl::FolderCloudStore& store, const QList<qvl::CloudRecord>& all)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype from = 0; from < all.size(); from += 200)
        store.modifyRecords(all.mid(from, 200), {}, now);
}

int fetchAll(const qvl::FolderCloudStore& store)
{
    int fetched = 0;
    QByteArray token;
    for (;;) {
        const auto page = store.zoneChanges(zone, token, 400);
        fetched += int(page.records.size());
        token = page.token;
        if (!page.moreComing)
            return fetched;
    }
}

void folder_save_5000x2KB(benchmark::State& state)
{
    const auto all = records();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const qvl::FolderCloudStore a(dir.path(), QStringLiteral("Production"));
        a.modifyZones({zone}, {});
        state.ResumeTiming();
        saveAll(a, all);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(folder_save_5000x2KB)->Unit(benchmark::kMillisecond)->Iterations(3);

void folder_fetch_5000x2KB(benchmark::State& state)
{
    QTemporaryDir dir;
    const qvl::FolderCloudStore a(dir.path(), QStringLiteral("Production"));
    a.modifyZones({zone}, {});
    saveAll(a, records());
    const qvl::FolderCloudStore b(dir.path(), QStringLiteral("Production"));
    for (auto _ : state) {
        const int fetched = fetchAll(b);
        if (fetched != recordCount)
            state.SkipWithError("not every record came back");
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(folder_fetch_5000x2KB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
