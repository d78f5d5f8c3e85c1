#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace qvl::test {

std::uint16_t le16(const QByteArray& bytes, qsizetype at);
std::uint32_t le32(const QByteArray& bytes, qsizetype at);
void put16(QByteArray& bytes, qsizetype at, std::uint16_t value);
void put32(QByteArray& bytes, qsizetype at, std::uint32_t value);

// 14:30:59 on 2 March 2024, local time.
QDateTime fixedZipTime();

using Members = std::vector<std::pair<QString, QByteArray>>;

// An archive written by ZipWriter at fixedZipTime().
QByteArray writeArchive(const Members& members);

// Where the records of an archive without a comment begin.
struct ZipLayout {
    qsizetype endRecord = 0;
    qsizetype centralOffset = 0;
    std::vector<qsizetype> centralHeaders;
    std::vector<qsizetype> localHeaders;
    std::vector<qsizetype> dataEnds;  // one past each member's stored bytes
};
ZipLayout layoutOf(const QByteArray& archive);

// The archive with its central directory rebuilt from the given central
// headers of the original (by index; repeats allowed) and the end record
// updated to match.
QByteArray withCentralHeaders(const QByteArray& archive, const std::vector<int>& order);

} // namespace qvl::test
