/*
 * Turns the stored bytes of one column in one row into UTF-8 text. renderValue is the way in: it
 * consults the row's null mask, then decodes either a fixed-size value near the row's start or a
 * variable-size one found through offsets near its end. Text and memo bytes meet in the same
 * decoder, textToUtf8, but a memo may first have to be gathered from rows on other pages, fetched
 * through the database's cachedRead. Variable-size values are charged to the table, and a refused
 * charge makes the value read as null.
 */
#include "formats/teammanager/jet_format.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace qvl {

namespace jet_values {
namespace {

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    // For example, U+00E9 takes the second branch and becomes C3 A9. The caller has already joined
    // or replaced surrogates, so none arrive here.
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Text values are UCS-2 little-endian, or, after the mark FF FE, "compressed":
// one byte per unit, with 00 bytes switching between one- and two-byte units.
std::string textToUtf8(const std::uint8_t* data, std::int64_t n)
{
    std::string out;
    if (n <= 0)
        return out;
    // A two-byte unit needs at most three bytes of UTF-8, hence the factor 3/2. Compressed text
    // can need more, and the string then simply grows.
    out.reserve(std::size_t(n) * 3 / 2 + 1);
    const bool compressed = n >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    std::int64_t i = compressed ? 2 : 0;
    bool oneByte = compressed;
    std::uint32_t pendingHigh = 0;
    auto emit = [&](std::uint32_t unit) {
        // A high surrogate waits in pendingHigh until the next unit shows whether it forms a pair:
        // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (pendingHigh) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
                return;
            }
            // The waiting surrogate had no partner, so it becomes U+FFFD. The current unit is
            // still handled below and isn't lost.
            appendUtf8(out, 0xFFFD);
            pendingHigh = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            pendingHigh = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // Zero units fall through both branches and are dropped, since a NUL inside the text
            // would end it early for readers of a C string.
            appendUtf8(out, 0xFFFD);
        } else if (unit != 0) {
            appendUtf8(out, unit);
        }
    };
    while (i < n) {
        // Only the first byte of a unit is tested, so the 00 in the two-byte unit 41 00 is data.
        // FF FE 41 42 00 3B 04 reads as "AB", switches to two-byte units, then gives U+043B.
        if (compressed && data[i] == 0x00) {
            oneByte = !oneByte;
            ++i;
            continue;
        }
        if (oneByte) {
            emit(data[i]);
            ++i;
        } else {
            if (i + 1 >= n)
                break;
            emit(u16(data + i));
            i += 2;
        }
    }
    if (pendingHigh)
        appendUtf8(out, 0xFFFD);
    return out;
}

void appendNumber(std::string& out, std::int64_t v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// "%.<precision>g" without the process locale.
std::string generalNumber(double v, int precision)
{
    char buf[64];
    // A float or double that doesn't fit the buffer gives an empty string, which renderValue
    // reports as null.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    if (r.ec != std::errc())
        return {};
    return std::string(buf, r.ptr);
}

// Ten-thousandths as "[-]units.dddd"; the magnitude is taken unsigned so the
// most negative value has one too.
std::string currencyText(std::int64_t value)
{
    const bool negative = value < 0;
    // -12345 has the magnitude 12345 and prints as "-1.2345". The sign is printed apart from the
    // units because -5 has zero units and must still give "-0.0005".
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "", (unsigned long long)(magnitude / 10000),
                  (unsigned long long)(magnitude % 10000));
    return buf;
}

// Days since 30 December 1899, the fraction being the time of day.
bool dateText(double value, std::string& out)
{
    // The test is negated so that NaN, which fails every comparison, is refused too. The range
    // also keeps the conversion to an integer below well defined.
    if (!(value > -657435.0 && value < 2958466.0))
        return false;
    // The fraction counts forward from midnight even for negative days: -1.25 is day -1 at 06:00,
    // that is 29 December 1899, not a quarter day before it.
    std::int64_t day = std::int64_t(value); // truncates toward zero
    const double fraction = std::fabs(value - double(day));
    std::int64_t seconds = std::int64_t(std::floor(fraction * 86400.0 + 0.5));
    // Rounding to whole seconds can reach 24:00:00. 1.999999 gives 86400 seconds, which becomes
    // day 2 at 00:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    constexpr qint64 julianDayOf18991230 = 2415019;
    const QDate date = QDate::fromJulianDay(julianDayOf18991230 + day);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", date.month(), date.day(), date.year(),
                  int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    out = buf;
    return true;
}

// A row of a page by its slot: start at the masked offset, end at the
// smallest greater start among the slots before it, or the page's end.
bool rowBounds(const std::uint8_t* page, int slot, int& start, int& end)
{
    // Rows fill a page from its end downwards, so an earlier slot marks where this row stops. With
    // starts 4000 and 3900, slot 1 covers bytes 3900 to 3999. The masked start can lie beyond the
    // page; the final comparison refuses that. The caller must have checked the slot against the
    // page's count.
    start = u16(page + 14 + 2 * slot) & 0x1FFF;
    end = int(kPageSize);
    for (int k = 0; k < slot; ++k) {
        const int other = u16(page + 14 + 2 * k) & 0x1FFF;
        if (other > start && other < end)
            end = other;
    }
    return start < end;
}

// The low byte of the pointer is the slot and the rest is the page: 0x00012C05 means page 300,
// slot 5. The result points into the cached page and isn't a copy, so memoText copies what it
// needs before asking for another page.
bool longValueRow(JetDatabase* db, std::uint32_t pointer, const std::uint8_t*& data, int& length)
{
    if (pointer < 256)
        return false;
    const std::uint8_t* page = db->cachedRead(pointer >> 8);
    if (!page || page[0] != 1)
        return false;
    const int slot = int(pointer & 0xFF);
    if (slot >= std::min<int>(u16(page + 12), kMaxSlots))
        return false;
    int start = 0;
    int end = 0;
    if (!rowBounds(page, slot, start, end))
        return false;
    data = page + start;
    length = end - start;
    return true;
}

// The low 30 bits of the header are the length and the top two say where the text is: behind the
// 12-byte header, in one row elsewhere, or in a chain of rows that each start with a pointer to
// the next. 0x8000000A means ten bytes right here. Text that can't be fetched leaves what was
// gathered so far, possibly nothing, and still counts as a value.
bool memoText(JetTable* t, const std::uint8_t* data, int size, std::string& out)
{
    if (size < 12)
        return false;
    const std::uint32_t header = u32(data);
    const std::uint32_t length = header & 0x3FFFFFFF;
    if (length > kMaxMemoBytes)
        return false;
    // The stated length is charged before any page is read, so a large claim costs its full amount
    // even if little text follows.
    if (!t->charge(length))
        return false;
    std::vector<std::uint8_t> gathered;
    const std::uint32_t pointer = u32(data + 4);
    if (header & 0x80000000u) {
        const std::int64_t n = std::min<std::int64_t>(size - 12, length);
        gathered.assign(data + 12, data + 12 + n);
    } else if (header & 0x40000000u) {
        const std::uint8_t* row = nullptr;
        int rowLength = 0;
        if (longValueRow(t->database, pointer, row, rowLength)) {
            const std::int64_t n = std::min<std::int64_t>(rowLength, length);
            gathered.assign(row, row + n);
        }
    } else if (pointer != 0 && length != 0) {
        std::uint32_t next = pointer;
        for (int hop = 0; hop < kMaxLongValueRows; ++hop) {
            if (!t->charge(kLongValueHopCost))
                return false;
            const std::uint8_t* row = nullptr;
            int rowLength = 0;
            if (!longValueRow(t->database, next, row, rowLength) || rowLength < 4)
                break;
            next = u32(row);
            // The loop ends once the length is reached, so the remainder is above zero here and n
            // can't be negative.
            const std::int64_t n = std::min<std::int64_t>(rowLength - 4, std::int64_t(length) - std::int64_t(gathered.size()));
            gathered.insert(gathered.end(), row + 4, row + 4 + n);
            if (next == 0 || gathered.size() >= length)
                break;
        }
    }
    // Decoding waits until all rows are joined, because a two-byte unit, a surrogate pair or the
    // compression state may run across a row boundary.
    out = textToUtf8(gathered.data(), std::int64_t(gathered.size()));
    return true;
}

} // namespace
} // namespace jet_values

// False means null, while true with an empty text is an empty value. m is the size of the null
// mask at the row's end and v limits the variable columns. The caller must pass values that fit in
// len, as the offsets counted back from the end rely on it.
bool renderValue(JetTable* t, const JetColumn& c, const std::uint8_t* row, int len, int m, int v, std::string& out)
{
    using namespace jet_values;
    const int number = c.number;
    // A set bit means present: column number 10 is bit 2 of mask byte 1. A number beyond the mask
    // reads as absent.
    const bool present = number / 8 < m && (row[len - m + number / 8] >> (number % 8) & 1);
    // A type 1 value is its mask bit and has no bytes of its own, so this must come before the
    // null test; a clear bit is "0", not null.
    if (c.type == 1 && c.fixedLength) {
        out.assign(1, present ? '1' : '0');
        return true;
    }
    if (!present)
        return false;
    out.clear();
    if (c.fixedLength) {
        static constexpr int sizes[] = {0, 0, 1, 2, 4, 8, 4, 8, 8};
        if (c.type < 2 || c.type > 8)
            return false;
        const int size = sizes[c.type];
        if (int(c.fixedOffset) + size > len - 2)
            return false;
        const std::uint8_t* p = row + 2 + c.fixedOffset;
        switch (c.type) {
        case 2:
            appendNumber(out, p[0]);
            return true;
        case 3:
            appendNumber(out, std::int16_t(u16(p)));
            return true;
        case 4:
            appendNumber(out, std::int32_t(u32(p)));
            return true;
        case 5:
            out = currencyText(std::int64_t(u64(p)));
            return true;
        case 6: {
            float f;
            const std::uint32_t bits = u32(p);
            std::memcpy(&f, &bits, 4);
            // Seven digits suit a float: 0.1f prints as 0.1, where 15 digits would show the noise
            // of its widening to double.
            out = generalNumber(f, 7);
            return !out.empty();
        }
        case 7: {
            double d;
            const std::uint64_t bits = u64(p);
            std::memcpy(&d, &bits, 8);
            out = generalNumber(d, 15);
            return !out.empty();
        }
        case 8: {
            double d;
            const std::uint64_t bits = u64(p);
            std::memcpy(&d, &bits, 8);
            return dateText(d, out);
        }
        default:
            return false;
        }
    }
    if (c.type < 9 || c.type > 12)
        return false;
    // A row may hold fewer variable columns than the table defines; the absent ones read as null.
    if (c.variableIndex >= v)
        return false;
    // The end offsets run backwards from the mask, past two bytes. With len 40 and m 2, column 0
    // starts at the offset stored at byte 34 and ends at the one stored at 32.
    const int start = u16(row + len - m - 4 - 2 * c.variableIndex);
    const int end = u16(row + len - m - 4 - 2 * (c.variableIndex + 1));
    if (end < start || end > len)
        return true; // inconsistent offsets read as the empty text
    const std::uint8_t* data = row + start;
    const int size = end - start;
    switch (c.type) {
    case 9: {
        static const char hex[] = "0123456789ABCDEF";
        out.reserve(std::size_t(size) * 2);
        for (int i = 0; i < size; ++i) {
            out.push_back(hex[data[i] >> 4]);
            out.push_back(hex[data[i] & 15]);
        }
        return t->charge(2LL * size);
    }
    case 10:
        out = textToUtf8(data, size);
        return t->charge(std::int64_t(out.size()));
    case 12:
        return memoText(t, data, size, out);
    default:
        return false;
    }
}

} // namespace qvl
