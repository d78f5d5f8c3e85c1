/*
 * Packs or unpacks one file with LZFSE and reports the sizes before and after. Both commands read
 * the whole input into memory, convert it, and write the output only once the conversion is done.
 * Packing also walks the finished stream block by block to list what the encoder chose.
 */
#include "tools/lzfse_commands.h"

#include "platform/lzfse.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace qvl::tools {

namespace {

// Larger inputs are not what sync payloads are; the tool refuses rather than
// reading without bound.
constexpr qint64 maxInput = 1024 * 1024 * 1024;

// The size is checked before anything is read, so a file over the limit is never loaded; one of
// exactly 1 GiB still passes.
bool readInput(const QString& path, QByteArray& bytes, QByteArray& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err += "cannot read " + path.toUtf8() + '\n';
        return false;
    }
    if (file.size() > maxInput) {
        err += path.toUtf8() + " is larger than 1 GiB\n";
        return false;
    }
    bytes = file.readAll();
    return true;
}

// QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
// write leaves an existing file as it was.
bool writeOutput(const QString& path, const QByteArray& bytes, QByteArray& err)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err += "cannot write " + path.toUtf8() + '\n';
        return false;
    }
    return true;
}

// "bvx2 455028, bvx- 70000, bvx$": the blocks of a stream our encoder wrote.
QByteArray blockList(const QByteArray& stream)
{
    QByteArray list;
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        const QByteArray magic = stream.mid(at, 4);
        if (!list.isEmpty())
            list += ", ";
        list += magic;
        // The end marker carries no size, and a header cut short can't be read, so in both cases
        // the magic is listed without a number and the walk ends.
        if (magic == "bvx$" || at + 12 > stream.size())
            break;
        const auto* p = reinterpret_cast<const uchar*>(stream.constData()) + at;
        const quint32 raw = qFromLittleEndian<quint32>(p + 4);
        list += ' ' + QByteArray::number(raw);
        if (magic == "bvx2") {
            if (at + 32 > stream.size())
                break;
            // The header's own size, then the literal and match payloads.
            const quint64 w0 = qFromLittleEndian<quint64>(p + 8);
            const quint64 w1 = qFromLittleEndian<quint64>(p + 16);
            const quint64 w2 = qFromLittleEndian<quint64>(p + 24);
            // The header size is the low 32 bits of w2; the payload sizes are 20-bit fields, at
            // bit 20 of w0 and bit 40 of w1. Sizes of 100, 2000 and 500 move on by 2600 bytes.
            at += qsizetype(w2 & 0xffffffff) + qsizetype((w0 >> 20) & 0xfffff) + qsizetype((w1 >> 40) & 0xfffff);
        } else {
            // A bvxn block has a second size after the raw one, hence 12 header bytes plus that
            // payload. Other blocks count as stored: "bvx-" with 70000 raw bytes moves on by
            // 70008.
            at += magic == "bvxn" ? 12 + qsizetype(qFromLittleEndian<quint32>(p + 8)) : 8 + qsizetype(raw);
        }
    }
    return list;
}

} // namespace

int lzfsePack(const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    if (arguments.size() != 2)
        return 2;
    QByteArray input;
    if (!readInput(arguments[0], input, err))
        return 2;
    const QByteArray packed = lzfseCompress(input);
    if (!writeOutput(arguments[1], packed, err))
        return 2;
    out += QByteArray::number(input.size()) + " -> " + QByteArray::number(packed.size()) + " bytes: "
        + blockList(packed) + '\n';
    return 0;
}

int lzfseUnpack(const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    if (arguments.size() != 2)
        return 2;
    QByteArray input;
    if (!readInput(arguments[0], input, err))
        return 2;
    QByteArray unpacked;
    try {
        // Returning from the catch keeps a refused stream from touching the output file.
        unpacked = lzfseDecompress(input);
    } catch (const LzfseError& error) {
        err += error.detail().toUtf8() + '\n';
        return 1;
    }
    if (!writeOutput(arguments[1], unpacked, err))
        return 2;
    out += QByteArray::number(input.size()) + " -> " + QByteArray::number(unpacked.size()) + " bytes\n";
    return 0;
}

} // namespace qvl::tools
