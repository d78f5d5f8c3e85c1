#pragma once

// The LZFSE stream layout the encoder and the decoder share: block kinds
// and header sizes, the symbol alphabets with their extra bits and base
// values, and the limits of an LZVN instruction.

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvl::lzfse_format {

// ---------------------------------------------------------------------------
// Stream layout

constexpr uint32_t fourCC(const char (&text)[5])
{
    return uint32_t(uchar(text[0])) | uint32_t(uchar(text[1])) << 8 | uint32_t(uchar(text[2])) << 16
        | uint32_t(uchar(text[3])) << 24;
}

inline constexpr uint32_t magicRaw = fourCC("bvx-");
inline constexpr uint32_t magicLzvn = fourCC("bvxn");
inline constexpr uint32_t magicFseFull = fourCC("bvx1");
inline constexpr uint32_t magicFsePacked = fourCC("bvx2");
inline constexpr uint32_t magicEnd = fourCC("bvx$");

inline constexpr qsizetype rawHeaderSize = 8;
inline constexpr qsizetype lzvnHeaderSize = 12;
inline constexpr qsizetype fullHeaderSize = 772; // 32-bit counts, states, 360 16-bit frequencies, 2 padding bytes
inline constexpr qsizetype packedFixedSize = 32; // magic, size, three packed 64-bit words

inline constexpr int literalsPerBlock = 40000;
inline constexpr int matchesPerBlock = 10000;

inline constexpr int lSymbols = 20;
inline constexpr int mSymbols = 20;
inline constexpr int dSymbols = 64;
inline constexpr int literalSymbols = 256;
inline constexpr int symbolCount = lSymbols + mSymbols + dSymbols + literalSymbols;
inline constexpr int lStates = 64;
inline constexpr int mStates = 64;
inline constexpr int dStates = 256;
inline constexpr int literalStates = 1024;

// Extra bits read after each L, M and D symbol; a symbol's base value is the
// sum of the ranges of the symbols before it.
inline constexpr std::array<uint8_t, lSymbols> lExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
inline constexpr std::array<uint8_t, mSymbols> mExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
inline constexpr std::array<uint8_t, dSymbols> dExtraBits = [] {
    std::array<uint8_t, dSymbols> bits {};
    for (int i = 0; i < dSymbols; ++i)
        bits[size_t(i)] = uint8_t(i < 4 ? 0 : (i - 4) / 4 + 1);
    return bits;
}();

template <size_t N>
constexpr std::array<int32_t, N> baseValues(const std::array<uint8_t, N>& extraBits)
{
    std::array<int32_t, N> base {};
    for (size_t i = 1; i < N; ++i)
        base[i] = base[i - 1] + (int32_t(1) << extraBits[i - 1]);
    return base;
}

inline constexpr auto lBase = baseValues(lExtraBits);
inline constexpr auto mBase = baseValues(mExtraBits);
inline constexpr auto dBase = baseValues(dExtraBits);
inline constexpr int32_t maxMatchLength = mBase[mSymbols - 1] + (int32_t(1) << mExtraBits[mSymbols - 1]) - 1;

static_assert(lBase[lSymbols - 1] == 60 && mBase[mSymbols - 1] == 312 && dBase[dSymbols - 1] == 229372);

// One LZVN opcode byte can stand for at most 271 output bytes per two bytes
// of payload, so a block claiming more than this many output bytes per
// payload byte cannot be genuine.
inline constexpr qsizetype lzvnMaxExpansion = 136;

// The match field of the distance forms shares its bits with other
// instructions: with L literals it holds at most 7 - 2L (a match of at most
// 10 - 2L bytes). Above that, two literals are the medium-distance form and
// one or three literals are undefined, as is a previous-distance
// instruction without literals other than the end marker and the two no-ops.
constexpr qsizetype lzvnLongestShortMatch(qsizetype literals)
{
    return 10 - 2 * literals;
}

} // namespace qvl::lzfse_format
