// Speed of the LZFSE codec on the reference streams, run by hand on a release
// build, one core:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF
//   cmake --build build/bench --target qvl_lzfse_bench && taskset -c 0 build/bench/bench/platform/qvl_lzfse_bench
// Throughput is counted in unpacked bytes, for packing and unpacking alike.

#include "platform/lzfse.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QVL_FIXTURES_DIR "/lzfse/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

void unpack(benchmark::State& state, const char* stream)
{
    const QByteArray packed = fixture(stream);
    const qsizetype size = qvl::lzfseDecompress(packed).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::lzfseDecompress(packed));
    state.SetBytesProcessed(state.iterations() * size);
}

void pack(benchmark::State& state, const char* input)
{
    const QByteArray bytes = fixture(input);
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::lzfseCompress(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void unpackOwnStream(benchmark::State& state, const char* input)
{
    const QByteArray bytes = fixture(input);
    const QByteArray packed = qvl::lzfseCompress(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::lzfseDecompress(packed));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

// FSE blocks, packed and full headers.
BENCHMARK_CAPTURE(unpack, fse_records_json, "records-json.lzfse");
BENCHMARK_CAPTURE(unpack, fse_records_json_v1, "records-json-v1.lzfse");
BENCHMARK_CAPTURE(unpack, fse_utf8_names, "utf8-names.lzfse");
BENCHMARK_CAPTURE(unpack, fse_zeros, "zeros.lzfse");
BENCHMARK_CAPTURE(unpack, fse_random, "random.lzfse");
// LZVN blocks: the reference vector and what our encoder writes.
BENCHMARK_CAPTURE(unpack, lzvn_short_text, "short-text.lzfse");
BENCHMARK_CAPTURE(unpackOwnStream, lzvn_records_json, "records-json.bin");
BENCHMARK_CAPTURE(unpack, mixed_blocks, "mixed-blocks.lzfse");
// LZVN encoding.
BENCHMARK_CAPTURE(pack, lzvn_records_json, "records-json.bin");
BENCHMARK_CAPTURE(pack, lzvn_utf8_names, "utf8-names.bin");
BENCHMARK_CAPTURE(pack, lzvn_zeros, "zeros.bin");
BENCHMARK_CAPTURE(pack, random, "random.bin");

BENCHMARK_MAIN();
