#pragma once

// The 4-byte Microsoft Binary Format single in which the binary Hy-Tek files
// (STD, REC) keep times: b3 the exponent with bias 129 (0 means zero), the top
// bit of b2 the sign, a 23-bit mantissa with an implied leading 1.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace qvl {

// Zero, infinite and not-a-number values give four zero bytes; the exponent
// byte is kept within 0 to 255 and a mantissa that rounds up to the next
// power of two keeps its largest value.
std::array<std::uint8_t, 4> mbfSingleBytes(double value);

// 0 unless the bytes are exactly 4, not four blanks, with a non-zero
// exponent byte. Always finite.
double mbfSingleValue(QByteArrayView bytes);

} // namespace qvl
