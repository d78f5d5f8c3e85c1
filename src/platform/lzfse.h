#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace qvl {

// Sync payloads travel packed as LZFSE streams. The decoder reads every block
// kind a peer may send; the encoder writes the kinds every LZFSE decoder
// reads: raw, LZVN for inputs under 4 KiB, FSE ("bvx2") from there on.

// Decoding stops with an error once the output would grow past this many
// bytes: a peer's payload must not be able to inflate without bound.
inline constexpr qsizetype lzfseDefaultMaxOutput = 64 * 1024 * 1024;

// A stream that cannot be decoded: malformed, truncated, or larger than the
// caller allows.
class LzfseError : public Error {
public:
    explicit LzfseError(QString detail);
};

// Writes raw ("bvx-"), LZVN ("bvxn") and FSE ("bvx2") blocks and the end
// marker, using only what the format defines, so that any LZFSE decoder
// reads it.
QByteArray lzfseCompress(QByteArrayView input);

// The most lzfseCompress writes for an input of this size, whatever its
// bytes: a block that would not pack smaller is stored raw.
qsizetype lzfseCompressBound(qsizetype inputSize);

// What a stream declares it decodes to, read from its block headers alone
// (nothing is decoded); none when the headers are malformed or truncated.
std::optional<qsizetype> lzfseDecodedSize(QByteArrayView input) noexcept;

// Throws LzfseError on any malformed stream or when the output would exceed
// maxOutput. Bytes after the end marker are ignored.
QByteArray lzfseDecompress(QByteArrayView input, qsizetype maxOutput = lzfseDefaultMaxOutput);

} // namespace qvl
