// The meet payload of one meet of 2,000 entries and 4,000 swims (20 events,
// each swimmer entered with a prelim and a final swim): the item built and
// encoded in a fresh context, as a local diff does it once per meet, and the
// encode alone over an item already built.

#include "bench/lzfse_reference.h"
#include "platform/lzfse.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/meets_sync_mapping.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qvl;

// Swimmers go to the events in blocks of 100. Swimmer 250 falls in block 2, so event number 3,
// with heat 7, lane 3, a custom time of 70 and a swim time of 61.7.
TeamDatabase bigMeet()
{
    TeamDatabase db;
    Meet meet;
    meet.name = QStringLiteral("Championships");
    std::vector<MeetEvent> entryEvents;
    for (int e = 0; e < 20; ++e) {
        // The entry event must come before its result event: the swimmers below find them at 2 *
        // block and 2 * block + 1, so block 2 uses indices 4 and 5.
        for (const EventKind kind : {EventKind::entry, EventKind::result}) {
            MeetEvent event;
            event.kind = kind;
            event.number = e + 1;
            event.stroke = Stroke(e % 5);
            event.distance = 100;
            event.gender = e % 2 ? Gender::male : Gender::female;
            event.rounds = QStringLiteral("PF");
            meet.events.push_back(event);
        }
    }
    for (int i = 0; i < 2000; ++i) {
        Athlete athlete;
        // Follows the same even and odd rule as the events, so a swimmer's gender matches that of
        // the event entered.
        athlete.gender = (i / 100) % 2 ? Gender::male : Gender::female;
        db.athletes.append(athlete);
        // These references hold because no event is added to the meet after the loop above.
        const MeetEvent& entryEvent = meet.events[size_t((i / 100) * 2)];
        const MeetEvent& resultEvent = meet.events[size_t((i / 100) * 2 + 1)];
        MeetEntry entry;
        entry.meetID = meet.id;
        entry.eventID = entryEvent.id;
        entry.athleteID = athlete.id;
        entry.customTime = 60 + i % 30;
        // Eight swimmers to a heat, so a block fills heats 1 to 13, the last with four. Swimmers
        // of one heat follow each other, which keeps their lanes distinct.
        entry.heat = 1 + (i % 100) / 8;
        entry.lane = 1 + i % 8;
        db.entries.append(entry);
        for (const Round round : {Round::prelim, Round::final}) {
            SwimResult swim;
            swim.meetID = meet.id;
            swim.eventID = resultEvent.id;
            swim.athleteID = athlete.id;
            swim.gender = athlete.gender;
            swim.stroke = resultEvent.stroke;
            swim.distance = 100;
            swim.round = round;
            // Depends on the swimmer alone, so the prelim and the final have the same time,
            // between 58 and 72.43.
            swim.time = 58 + (i % 40) * 0.37;
            swim.place = 1 + i % 100;
            swim.splits = {28.1, swim.time};
            db.results.append(swim);
        }
    }
    // Added last, once its events are complete; the entries and swims needed only its ID.
    db.meets.append(meet);
    return db;
}

void BM_MeetItemAndPayload(benchmark::State& state)
{
    const TeamDatabase db = bigMeet();
    const QString key = uuidText(db.meets.at(0).id);
    for (auto _ : state) {
        // Made anew in each round, so nothing a context keeps from an earlier round can shorten
        // the work.
        SyncContext context(db, {}, {}, std::nullopt);
        const auto item = MeetsSyncMapping::item(key, context);
        benchmark::DoNotOptimize(encodeMeetPayload(*item, key, nullptr, false, context));
    }
}
BENCHMARK(BM_MeetItemAndPayload)->Unit(benchmark::kMillisecond);

void BM_MeetPayloadOverBase(benchmark::State& state)
{
    const TeamDatabase db = bigMeet();
    const QString key = uuidText(db.meets.at(0).id);
    SyncContext context(db, {}, {}, std::nullopt);
    const auto item = MeetsSyncMapping::item(key, context);
    // The same item encoded without a base, so the rounds encode over a base of equal content. It
    // has to outlive the loop, which passes its address.
    const WireJSON base = encodeMeetPayload(*item, key, nullptr, false, context);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeMeetPayload(*item, key, &base, false, context));
}
BENCHMARK(BM_MeetPayloadOverBase)->Unit(benchmark::kMillisecond);

// The payload's text packed as it goes to the server, against the reference
// encoder's size for the same bytes and a plain copy of them.
void BM_MeetPayloadPacked(benchmark::State& state)
{
    const TeamDatabase db = bigMeet();
    const QString key = uuidText(db.meets.at(0).id);
    SyncContext context(db, {}, {}, std::nullopt);
    const auto item = MeetsSyncMapping::item(key, context);
    // Encoded and written once, before the loop, so that only the packing is timed.
    const QByteArray text = encodeMeetPayload(*item, key, nullptr, false, context).write();
    qsizetype packed = 0;
    for (auto _ : state) {
        const QByteArray out = lzfseCompress(text);
        packed = out.size();
        benchmark::DoNotOptimize(out);
    }
    // Counts the bytes before packing, as the unpacking benchmark does too, so the two speeds can
    // be compared.
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["input"] = double(text.size());
    state.counters["packed"] = double(packed);
    // A size of 0 leaves the counter out, which also avoids dividing by it. A value of 1.05 means
    // 5 percent larger than the reference.
    if (const qsizetype reference = bench::lzfseReferenceSize(text, QStringLiteral(QVL_LZFSE_CHECK)))
        state.counters["of_reference"] = double(packed) / double(reference);
}
BENCHMARK(BM_MeetPayloadPacked)->Unit(benchmark::kMillisecond);

void BM_MeetPayloadUnpacked(benchmark::State& state)
{
    const TeamDatabase db = bigMeet();
    const QString key = uuidText(db.meets.at(0).id);
    SyncContext context(db, {}, {}, std::nullopt);
    const auto item = MeetsSyncMapping::item(key, context);
    const QByteArray text = encodeMeetPayload(*item, key, nullptr, false, context).write();
    // The input is what this program's own encoder makes, packed once outside the timed loop.
    const QByteArray packed = lzfseCompress(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(lzfseDecompress(packed));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_MeetPayloadUnpacked)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
