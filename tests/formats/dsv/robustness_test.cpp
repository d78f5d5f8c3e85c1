// Damaged input never crashes the loading and reading.

#include "dsv_test_support.h"

#include "store/zip_writer.h"

#include <random>

namespace qvl::dsv {
namespace {

// Loading and reading as the program does it; refusals are fine.
void load(const QByteArray& bytes)
{
    const std::optional<QByteArray> list = extractListData(bytes);
    if (!list)
        return;
    try {
        const Document d = parseDocument(decodeText(*list));
        EXPECT_TRUE(d.version >= 6 && d.version <= 8);
    } catch (const ReadError&) {
    }
}

TEST(DsvRobustness, EveryPrefixOfAListPlainAndZipped)
{
    const QByteArray bytes = qvl::test::readFixture(test::twist);
    ZipWriter writer;
    writer.add(QStringLiteral("a.dsv7"), bytes);
    const QByteArray zipped = writer.archiveData(QDateTime(QDate(2025, 1, 1), QTime(12, 0)));
    for (qsizetype n = 0; n <= bytes.size(); n += 7)
        load(bytes.first(n));
    for (qsizetype n = 0; n <= zipped.size(); ++n)
        load(zipped.first(n));
}

TEST(DsvRobustness, SeededByteFlips)
{
    const QByteArray original = qvl::test::readFixture(test::dresdenDefinition);
    std::mt19937 random(56);
    for (int round = 0; round < 1000; ++round) {
        QByteArray bytes = original;
        for (int flips = 0; flips < 8; ++flips) {
            const auto at = qsizetype(random() % std::uint32_t(bytes.size()));
            bytes[at] = char(random() & 0xFF);
        }
        load(bytes);
    }
}

} // namespace
} // namespace qvl::dsv
