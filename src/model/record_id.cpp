#include "model/record_id.h"

#include <QRandomGenerator>

#include <array>
#include <cstdint>
#include <random>

namespace qvl {

namespace record_id {
namespace {

std::mt19937_64 seededGenerator()
{
    // The generator's whole state comes from the system's source, so no two
    // threads or runs share a sequence.
    std::array<std::uint32_t, std::mt19937_64::state_size * 2> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    std::seed_seq seed(words.begin(), words.end());
    return std::mt19937_64(seed);
}

} // namespace
} // namespace record_id

QUuid newRecordID()
{
    thread_local std::mt19937_64 generator = record_id::seededGenerator();
    const std::uint64_t high = generator();
    const std::uint64_t low = generator();
    // Version 4 in the high nibble of the seventh byte, the RFC 4122 variant
    // in the top bits of the ninth.
    const std::uint64_t versioned = (high & ~std::uint64_t(0xF000)) | 0x4000;
    const std::uint64_t varied = (low & ~(std::uint64_t(0xC0) << 56)) | (std::uint64_t(0x80) << 56);
    return QUuid(uint(versioned >> 32), ushort(versioned >> 16), ushort(versioned), uchar(varied >> 56),
                 uchar(varied >> 48), uchar(varied >> 40), uchar(varied >> 32), uchar(varied >> 24),
                 uchar(varied >> 16), uchar(varied >> 8), uchar(varied));
}

} // namespace qvl
