// Sync payloads from a peer are unpacked before anything else reads them:
// decoding must refuse or succeed within its cap, and whatever the encoder
// writes must decode to its input.

#include "fuzz/fuzz_target.h"
#include "platform/lzfse.h"

namespace {

// Small enough that the fuzzer spends its time on streams, not on memset.
constexpr qsizetype fuzzCap = 4 * 1024 * 1024;

} // namespace

QVL_FUZZ_TARGET(lzfse)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    // What the headers declare is what a stream that decodes gives; a stream
    // whose headers declare nothing never decodes.
    const std::optional<qsizetype> declared = qvl::lzfseDecodedSize(bytes);
    try {
        const QByteArray decoded = qvl::lzfseDecompress(bytes, fuzzCap);
        QVL_FUZZ_CHECK(decoded.size() <= fuzzCap);
        QVL_FUZZ_CHECK(declared == std::optional<qsizetype>(decoded.size()));
        // The same stream under a cap of exactly its output still decodes,
        // and one byte less refuses it.
        QVL_FUZZ_CHECK(qvl::lzfseDecompress(bytes, decoded.size()) == decoded);
        bool refused = false;
        try {
            qvl::lzfseDecompress(bytes, decoded.size() - 1);
        } catch (const qvl::LzfseError&) {
            refused = true;
        }
        QVL_FUZZ_CHECK(refused || decoded.isEmpty());
    } catch (const qvl::LzfseError&) {
        // refused with a message: fine (a declared size past the cap too)
    }

    // The decoder refuses every instruction the format leaves undefined, so
    // this also holds the encoder to what any LZFSE decoder reads.
    const QByteArray packed = qvl::lzfseCompress(bytes);
    QVL_FUZZ_CHECK(packed.size() <= qvl::lzfseCompressBound(qsizetype(size)));
    QVL_FUZZ_CHECK(qvl::lzfseDecompress(packed, qsizetype(size)) == bytes);
    return 0;
}
