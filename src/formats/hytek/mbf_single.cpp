/*
 * Converts between double and the 4-byte single by arithmetic on exponent and mantissa, lowest
 * mantissa byte first, so the machine's own byte order plays no part.
 */
#include "formats/hytek/mbf_single.h"

#include <algorithm>
#include <cmath>

namespace qvl {

std::array<std::uint8_t, 4> mbfSingleBytes(double value)
{
    if (value == 0 || !std::isfinite(value))
        return {0, 0, 0, 0};
    const std::uint8_t sign = value < 0 ? 0x80 : 0;
    double m = std::fabs(value);
    int e = 0;
    // frexp gives m in [0.5, 1); the format wants [1, 2).
    m = std::frexp(m, &e) * 2.0;
    // Makes up for the doubling above: 10 leaves frexp as 0.625 and 4 and becomes 1.25 and 3,
    // giving mantissa 2097152, exponent byte 132 and bytes 00 00 20 84.
    e -= 1;
    const double scaled = std::round((m - 1.0) * 8388608.0);
    const std::uint32_t mantissa = std::uint32_t(std::min(scaled, 8388607.0));
    const int exponent = std::clamp(e + 129, 0, 255);
    return {std::uint8_t(mantissa & 0xFF), std::uint8_t((mantissa >> 8) & 0xFF),
            std::uint8_t(((mantissa >> 16) & 0x7F) | sign), std::uint8_t(exponent)};
}

double mbfSingleValue(QByteArrayView bytes)
{
    if (bytes.size() != 4)
        return 0;
    const auto b = [&](int i) { return std::uint8_t(bytes[i]); };
    // A blank field has a non-zero exponent byte and would otherwise decode to a tiny number near
    // 2^-97.
    if (b(0) == 0x20 && b(1) == 0x20 && b(2) == 0x20 && b(3) == 0x20)
        return 0;
    if (b(3) == 0)
        return 0;
    const std::uint32_t mantissa = (std::uint32_t(b(2) & 0x7F) << 16) | (std::uint32_t(b(1)) << 8) | b(0);
    const double magnitude = std::ldexp(1.0 + double(mantissa) / 8388608.0, int(b(3)) - 129);
    return (b(2) & 0x80) ? -magnitude : magnitude;
}

} // namespace qvl
