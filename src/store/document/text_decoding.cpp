#include "store/document/text_decoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qvl {

namespace text_decoding {
namespace {

// Decodes UTF-8 into `out`. With `repair` off it stops at the first
// ill-formed sequence and returns false; with it on, each maximal subpart of
// an ill-formed sequence becomes U+FFFD and decoding goes on. The text is
// written straight into a buffer sized for the worst case (no sequence
// gives more UTF-16 units than it has bytes), then cut to length.
bool decodeUtf8(const QByteArray& bytes, QString& out, bool repair)
{
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    out.resize(n);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* o = begin;
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time where they allow.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                o[k] = char16_t(s[i + k]);
            o += 8;
            i += 8;
        }
        while (i < n && s[i] < 0x80)
            *o++ = char16_t(s[i++]);
        if (i == n)
            break;
        const std::uint8_t b0 = s[i];
        int need = 0;
        char32_t cp = 0;
        // The allowed range of the first continuation byte excludes overlong
        // forms, surrogates and code points above U+10FFFF.
        std::uint8_t lo = 0x80;
        std::uint8_t hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            cp = b0 & 0x0F;
            if (b0 == 0xE0)
                lo = 0xA0;
            else if (b0 == 0xED)
                hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            cp = b0 & 0x07;
            if (b0 == 0xF0)
                lo = 0x90;
            else if (b0 == 0xF4)
                hi = 0x8F;
        } else {
            if (!repair)
                return false;
            *o++ = QChar::ReplacementCharacter;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        int got = 0;
        while (got < need && j < n && s[j] >= lo && s[j] <= hi) {
            cp = (cp << 6) | (s[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
            ++j;
            ++got;
        }
        if (got < need) {
            if (!repair)
                return false;
            *o++ = QChar::ReplacementCharacter;
        } else if (cp > 0xFFFF) {
            *o++ = QChar::highSurrogate(cp);
            *o++ = QChar::lowSurrogate(cp);
        } else {
            *o++ = char16_t(cp);
        }
        i = j;
    }
    out.resize(o - begin);
    return true;
}

// Windows-1252 for 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
// From 0xA0 up it equals Latin-1.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool decodeWindows1252(const QByteArray& bytes, QString& out)
{
    out.resize(bytes.size());
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (char c : bytes) {
        const auto b = std::uint8_t(c);
        if (b >= 0x80 && b <= 0x9F) {
            const char16_t u = windows1252High[b - 0x80];
            if (u == 0)
                return false;
            *o++ = u;
        } else {
            *o++ = char16_t(b);
        }
    }
    return true;
}

} // namespace
} // namespace text_decoding

QString decodeUTF8Repairing(const QByteArray& bytes)
{
    QString text;
    text_decoding::decodeUtf8(bytes, text, true);
    return text;
}

QString decodeTextFile(const QByteArray& bytes)
{
    QString text;
    if (text_decoding::decodeUtf8(bytes, text, false))
        return text;
    if (text_decoding::decodeWindows1252(bytes, text))
        return text;
    return decodeUTF8Repairing(bytes);
}

} // namespace qvl
