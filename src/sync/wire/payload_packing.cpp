#include "sync/wire/payload_packing.h"

namespace qvl {

QByteArray packSyncPayload(QByteArrayView json)
{
    return lzfseCompress(json);
}

std::optional<QByteArray> unpackSyncPayload(QByteArrayView packed, qsizetype maxOutput)
{
    try {
        return lzfseDecompress(packed, maxOutput);
    } catch (const LzfseError&) {
        return std::nullopt;
    }
}

} // namespace qvl
