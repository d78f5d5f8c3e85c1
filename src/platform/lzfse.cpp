#include "platform/lzfse.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstring>

namespace qvl {

LzfseError::LzfseError(QString detail)
    : Error(QCoreApplication::translate("Lzfse", "The data could not be unpacked"), std::move(detail))
{
}

namespace {

constexpr uint32_t magicRaw = 0x2d787662; // "bvx-"
constexpr uint32_t magicEnd = 0x24787662; // "bvx$"
constexpr qsizetype rawBlockSize = 1024 * 1024;

uint32_t readU32(const uchar* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void appendU32(QByteArray& out, uint32_t v)
{
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(bytes, 4);
}

} // namespace

QByteArray lzfseCompress(QByteArrayView input)
{
    QByteArray out;
    for (qsizetype at = 0; at < input.size(); at += rawBlockSize) {
        const QByteArrayView chunk = input.sliced(at, std::min(rawBlockSize, input.size() - at));
        appendU32(out, magicRaw);
        appendU32(out, uint32_t(chunk.size()));
        out.append(chunk);
    }
    appendU32(out, magicEnd);
    return out;
}

QByteArray lzfseDecompress(QByteArrayView input, qsizetype maxOutput)
{
    const auto* p = reinterpret_cast<const uchar*>(input.data());
    qsizetype at = 0;
    QByteArray out;
    for (;;) {
        if (input.size() - at < 4)
            throw LzfseError(QCoreApplication::translate("Lzfse", "The data ends without its end marker."));
        const uint32_t magic = readU32(p + at);
        if (magic == magicEnd)
            return out;
        if (magic != magicRaw)
            throw LzfseError(QCoreApplication::translate("Lzfse", "A block of an unsupported kind was found."));
        if (input.size() - at < 8)
            throw LzfseError(QCoreApplication::translate("Lzfse", "A block header is cut short."));
        const qsizetype n = readU32(p + at + 4);
        if (n > input.size() - at - 8)
            throw LzfseError(QCoreApplication::translate("Lzfse", "A block is cut short."));
        if (n > maxOutput - out.size())
            throw LzfseError(QCoreApplication::translate("Lzfse", "The data unpacks to more than allowed."));
        out.append(reinterpret_cast<const char*>(p + at + 8), n);
        at += 8 + n;
    }
}

} // namespace qvl
