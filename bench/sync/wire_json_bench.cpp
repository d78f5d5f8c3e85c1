// Reading and writing one meet-sized payload of about 1 MB: a meet of 60
// events with 40 entries each, relays with four legs, splits and the members
// the phone app writes. Both should stay well under 20 ms.

#include "sync/wire/wire_json.h"

#include <benchmark/benchmark.h>

#include <QUuid>

#include <cmath>
#include <random>

namespace {

using qvl::WireJSON;

// Makes each id from eleven 32-bit draws, which the casts cut down to the 16-bit and 8-bit parts
// that QUuid takes. The generator comes in by reference, so every call moves it on and the next id
// differs.
QString idText(std::mt19937& random)
{
    // Deterministic ids of the usual upper-case form.
    std::uniform_int_distribution<quint32> word;
    return QUuid(word(random), quint16(word(random)), quint16(word(random)), quint8(word(random)),
                 quint8(word(random)), quint8(word(random)), quint8(word(random)), quint8(word(random)),
                 quint8(word(random)), quint8(word(random)), quint8(word(random)))
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

// Stores a copy of the value and hands the value back. A name given twice keeps its last value,
// because insert_or_assign overwrites.
WireJSON member(WireJSON::Object& object, const char* name, WireJSON value)
{
    object.insert_or_assign(QString::fromLatin1(name), value);
    return value;
}

// Builds from the inside out: legs go into an entry, entries into an event, events into the meet.
// Each container is moved into its parent once it is full and is not read again after that.
WireJSON meetPayload()
{
    std::mt19937 random(20240305);
    std::uniform_real_distribution<double> seconds(24.0, 320.0);
    WireJSON::Array events;
    for (int e = 0; e < 45; ++e) {
        // Every fifth event is a relay: e = 4, 9 and so on up to 44, which makes 9 of the 45.
        const bool relay = e % 5 == 4;
        WireJSON::Array entries;
        for (int n = 0; n < 40; ++n) {
            WireJSON::Object entry;
            const double time = seconds(random);
            member(entry, "id", WireJSON(idText(random)));
            member(entry, "teamID", WireJSON(idText(random)));
            // A relay entry keeps this member but gives it a default-constructed value, since its
            // swimmers are named in relayLegs. It also draws no id here, so relays and individual
            // entries use up different amounts of the random sequence.
            member(entry, "athleteID", relay ? WireJSON() : WireJSON(idText(random)));
            member(entry, "gender", WireJSON(QStringLiteral("female")));
            // Rounded to hundredths: a time of 57.126 gives a finalTime of 57.13 and a seedTime of
            // 57.63. The splits further down use the unrounded time, so they carry many more
            // decimals.
            member(entry, "seedTime", WireJSON(std::round(time * 100) / 100 + 0.5));
            member(entry, "finalTime", WireJSON(std::round(time * 100) / 100));
            // Eight lanes fill one heat before the next begins, so 40 entries make heats 1 to 5.
            // For n = 17 this gives heat 3, lane 2.
            member(entry, "heat", WireJSON(n / 8 + 1));
            member(entry, "lane", WireJSON(n % 8 + 1));
            member(entry, "overallPlace", WireJSON(n + 1));
            // Falls from 20 points at n = 0 to 5 at n = 15, and is 0 from there on.
            member(entry, "pointsScored", WireJSON(n < 16 ? 20.0 - n : 0.0));
            member(entry, "isExhibition", WireJSON(false));
            member(entry, "notes", WireJSON(QStringLiteral("Seeded from the conference \u2014 lane 4/5")));
            member(entry, "timeCode", WireJSON(QString()));
            member(entry, "splits", WireJSON::numberArray({time / 4, time / 2, time * 3 / 4, time}));
            if (relay) {
                WireJSON::Array legs;
                for (int l = 0; l < 4; ++l) {
                    WireJSON::Object leg;
                    member(leg, "id", WireJSON(idText(random)));
                    member(leg, "athleteID", WireJSON(idText(random)));
                    member(leg, "manualAthleteName", WireJSON(QStringLiteral("Zo\u00eb O\u2019Brien")));
                    member(leg, "split", WireJSON(time / 4));
                    legs.emplace_back(std::move(leg));
                }
                member(entry, "relayLegs", WireJSON(std::move(legs)));
                member(entry, "relayDesignation", WireJSON(QStringLiteral("A")));
            }
            entries.emplace_back(std::move(entry));
        }
        WireJSON::Object event;
        member(event, "id", WireJSON(idText(random)));
        member(event, "number", WireJSON(e + 1));
        member(event, "name", WireJSON(relay ? QStringLiteral("200 Medley Relay") : QStringLiteral("100 Freestyle")));
        member(event, "distance", WireJSON(relay ? 200 : 100));
        member(event, "stroke", WireJSON(QStringLiteral("free")));
        member(event, "gender", WireJSON(QStringLiteral("female")));
        member(event, "sessionNumber", WireJSON(e / 20 + 1));
        member(event, "entries", WireJSON(std::move(entries)));
        events.emplace_back(std::move(event));
    }
    WireJSON::Object meet;
    member(meet, "id", WireJSON(idText(random)));
    member(meet, "name", WireJSON(QStringLiteral("Winter Championships")));
    member(meet, "startDate", WireJSON(QStringLiteral("2024-03-05T17:00:00Z")));
    member(meet, "course", WireJSON(QStringLiteral("SCY")));
    member(meet, "events", WireJSON(std::move(events)));
    return WireJSON(std::move(meet));
}

// Built on the first call and kept until the program ends, so both benchmarks work on the same
// value.
const WireJSON& payload()
{
    static const WireJSON value = meetPayload();
    return value;
}

void readMeetPayload(benchmark::State& state)
{
    // The payload is built and written before the loop starts, so the loop times reading alone.
    const QByteArray bytes = payload().write();
    for (auto _ : state)
        benchmark::DoNotOptimize(WireJSON::read(bytes));
    state.counters["bytes"] = double(bytes.size());
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void writeMeetPayload(benchmark::State& state)
{
    // Lives outside the loop because the bytes are gone after each iteration. Every iteration
    // writes the same value, so the last size holds for all of them.
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = payload().write();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(size);
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

BENCHMARK(readMeetPayload)->Unit(benchmark::kMillisecond);
BENCHMARK(writeMeetPayload)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
