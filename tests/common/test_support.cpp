/*
 * Finds and reads checked-in test files, and picks the lengths at which to cut such a file short.
 * The signature at the start of the bytes decides between the zip and the XML rule, and the
 * lengths come out ascending, without duplicates and below the full size, so an empty file gives
 * none.
 */
#include "common/test_support.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace qvl::test {

QString fixturePath(const QString& relative)
{
    return QString::fromUtf8(QVL_FIXTURES_DIR "/") + relative;
}

QByteArray readFixture(const QString& relative)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << relative.toStdString();
        return {};
    }
    return file.readAll();
}

std::vector<qsizetype> cutLengths(const QByteArray& file, qsizetype xmlHead)
{
    const qsizetype size = file.size();
    std::vector<qsizetype> lengths;
    if (file.startsWith("PK\x03\x04")) {
        // Where the central directory starts, by the archive's own end record;
        // without one, the last 2 KiB.
        qsizetype tail = std::max<qsizetype>(0, size - 2048);
        const qsizetype end = file.lastIndexOf("PK\x05\x06");
        // The record's fixed part is 22 bytes, so this check keeps the four offset bytes at 16 to
        // 19 inside the file.
        if (end >= 0 && end + 22 <= size) {
            const auto* at = reinterpret_cast<const unsigned char*>(file.constData() + end + 16);
            // Little-endian: bytes 00 08 01 00 give 2048 + 65536 = 67584, and tail becomes 67072.
            const qsizetype directory = qsizetype(at[0]) | qsizetype(at[1]) << 8 | qsizetype(at[2]) << 16
                                        | qsizetype(at[3]) << 24;
            if (directory <= end)
                tail = std::max<qsizetype>(0, directory - 512);
        }
        for (qsizetype n = 0; n < size; ++n) {
            if (n < 1024 || n >= tail || n % 29 == 0)
                lengths.push_back(n);
        }
        return lengths;
    }
    for (qsizetype n = 0; n < size; ++n) {
        const bool besideMarkup = [&] {
            // A cut at n keeps byte n - 1 and drops byte n, so either being a bracket counts.
            for (qsizetype at = std::max<qsizetype>(0, n - 1); at <= n; ++at) {
                if (file[at] == '<' || file[at] == '>')
                    return true;
            }
            return false;
        }();
        if (n < xmlHead || besideMarkup || n % 29 == 0)
            lengths.push_back(n);
    }
    return lengths;
}

} // namespace qvl::test
