// Speed of the LZFSE codec on the reference streams, run by hand on a release
// build, one core:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF
//   cmake --build build/bench --target qvl_lzfse_bench && taskset -c 0 build/bench/bench/platform/qvl_lzfse_bench
// Throughput is counted in unpacked bytes, for packing and unpacking alike.
// The baseline of each figure is a plain copy of the same bytes in the same
// run ("copy_*"). Packing also reports its size as a share of what the
// format's reference encoder writes (when QVL_LZFSE_CHECK names it).

#include "bench/lzfse_reference.h"
#include "platform/lzfse.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QVL_FIXTURES_DIR "/lzfse/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

long peakResidentKiB()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void copy(benchmark::State& state, const char* input)
{
    const QByteArray bytes = fixture(input);
    for (auto _ : state) {
        QByteArray out(bytes.size(), Qt::Uninitialized);
        std::memcpy(out.data(), bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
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
    qsizetype packed = 0;
    for (auto _ : state) {
        const QByteArray out = qvl::lzfseCompress(bytes);
        packed = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["packed"] = double(packed);
    if (const qsizetype reference = qvl::bench::lzfseReferenceSize(bytes, QStringLiteral(QVL_LZFSE_CHECK)))
        state.counters["of_reference"] = double(packed) / double(reference);
}

void unpackOwnStream(benchmark::State& state, const char* input)
{
    const QByteArray bytes = fixture(input);
    const QByteArray packed = qvl::lzfseCompress(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::lzfseDecompress(packed));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Streams of nothing but empty raw blocks: 8 MiB or 64 MiB of headers that
// decode to no bytes. Reports how far decoding raised the process's peak
// resident size above what building the stream had already reached.
void unpackEmptyBlocks(benchmark::State& state)
{
    QByteArray stream;
    stream.reserve(state.range(0) + 4);
    for (qsizetype i = 0; i < state.range(0) / 8; ++i)
        stream += QByteArrayView("bvx-\0\0\0\0", 8);
    stream += "bvx$";
    stream.squeeze();
    // Touch a buffer twice the stream's size, so that the peak before
    // decoding is well above the stream and a decoder's growth shows.
    {
        QByteArray room(2 * stream.size(), '\1');
        benchmark::DoNotOptimize(room);
    }
    const long before = peakResidentKiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::lzfseDecompress(stream, qsizetype(1) << 40));
    state.counters["peak_growth_KiB"] = double(peakResidentKiB() - before);
}

} // namespace

BENCHMARK_CAPTURE(copy, records_json, "records-json.bin");
// FSE blocks, packed and full headers, the reference's and our own.
BENCHMARK_CAPTURE(unpack, fse_records_json, "records-json.lzfse");
BENCHMARK_CAPTURE(unpackOwnStream, own_records_json, "records-json.bin");
BENCHMARK_CAPTURE(unpack, fse_records_json_v1, "records-json-v1.lzfse");
BENCHMARK_CAPTURE(unpack, fse_utf8_names, "utf8-names.lzfse");
BENCHMARK_CAPTURE(unpack, fse_zeros, "zeros.lzfse");
BENCHMARK_CAPTURE(unpack, fse_random, "random.lzfse");
// LZVN blocks.
BENCHMARK_CAPTURE(unpack, lzvn_short_text, "short-text.lzfse");
BENCHMARK_CAPTURE(unpack, mixed_blocks, "mixed-blocks.lzfse");
// Packing: FSE from 4 KiB on, LZVN below.
BENCHMARK_CAPTURE(pack, records_json, "records-json.bin");
BENCHMARK_CAPTURE(pack, utf8_names, "utf8-names.bin");
BENCHMARK_CAPTURE(pack, zeros, "zeros.bin");
BENCHMARK_CAPTURE(pack, random, "random.bin");
BENCHMARK_CAPTURE(pack, lzvn_short_text, "short-text.bin");
BENCHMARK(unpackEmptyBlocks)->Arg(8 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
