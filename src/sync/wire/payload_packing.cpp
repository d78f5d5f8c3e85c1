#include "sync/wire/payload_packing.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <memory>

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

namespace payload_packing {
namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Fetched once: fetching it for every hash takes a lock the threads of a
// diff would wait on one another for.
const EVP_MD* sha256Digest()
{
    static EVP_MD* const digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return digest;
}

} // namespace
} // namespace payload_packing

QByteArray sha256Of(QByteArrayView bytes)
{
    // libcrypto's SHA-256 runs on the processor's SHA instructions where it
    // has them, several times faster than QCryptographicHash's: a diff
    // hashes the payload of every item it compares. Each thread keeps its
    // context from one hash to the next.
    using namespace payload_packing;
    thread_local const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    const EVP_MD* digest = sha256Digest();
    QByteArray hash(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    unsigned int length = 0;
    if (digest && context && EVP_DigestInit_ex2(context.get(), digest, nullptr) == 1
        && EVP_DigestUpdate(context.get(), bytes.data(), size_t(bytes.size())) == 1
        && EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(hash.data()), &length) == 1
        && length == SHA256_DIGEST_LENGTH)
        return hash;
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace qvl
