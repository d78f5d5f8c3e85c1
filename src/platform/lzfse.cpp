#include "platform/lzfse.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace qvl {

LzfseError::LzfseError(QString detail)
    : Error(QCoreApplication::translate("Lzfse", "The data could not be unpacked"), std::move(detail))
{
}

namespace {

// ---------------------------------------------------------------------------
// Stream layout

constexpr uint32_t fourCC(const char (&text)[5])
{
    return uint32_t(uchar(text[0])) | uint32_t(uchar(text[1])) << 8 | uint32_t(uchar(text[2])) << 16
        | uint32_t(uchar(text[3])) << 24;
}

constexpr uint32_t magicRaw = fourCC("bvx-");
constexpr uint32_t magicLzvn = fourCC("bvxn");
constexpr uint32_t magicFseFull = fourCC("bvx1");
constexpr uint32_t magicFsePacked = fourCC("bvx2");
constexpr uint32_t magicEnd = fourCC("bvx$");

constexpr qsizetype rawHeaderSize = 8;
constexpr qsizetype lzvnHeaderSize = 12;
constexpr qsizetype fullHeaderSize = 772; // 32-bit counts, states, 360 16-bit frequencies, 2 padding bytes
constexpr qsizetype packedFixedSize = 32; // magic, size, three packed 64-bit words

constexpr int literalsPerBlock = 40000;
constexpr int matchesPerBlock = 10000;

constexpr int lSymbols = 20;
constexpr int mSymbols = 20;
constexpr int dSymbols = 64;
constexpr int literalSymbols = 256;
constexpr int symbolCount = lSymbols + mSymbols + dSymbols + literalSymbols;
constexpr int lStates = 64;
constexpr int mStates = 64;
constexpr int dStates = 256;
constexpr int literalStates = 1024;

// Extra bits read after each L, M and D symbol; a symbol's base value is the
// sum of the ranges of the symbols before it.
constexpr std::array<uint8_t, lSymbols> lExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<uint8_t, mSymbols> mExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<uint8_t, dSymbols> dExtraBits = [] {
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

constexpr auto lBase = baseValues(lExtraBits);
constexpr auto mBase = baseValues(mExtraBits);
constexpr auto dBase = baseValues(dExtraBits);
constexpr int32_t maxMatchLength = mBase[mSymbols - 1] + (int32_t(1) << mExtraBits[mSymbols - 1]) - 1;

static_assert(lBase[lSymbols - 1] == 60 && mBase[mSymbols - 1] == 312 && dBase[dSymbols - 1] == 229372);

// One LZVN opcode byte can stand for at most 271 output bytes per two bytes
// of payload, so a block claiming more than this many output bytes per
// payload byte cannot be genuine.
constexpr qsizetype lzvnMaxExpansion = 136;

uint16_t readU16(const uchar* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t readU32(const uchar* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t readU64(const uchar* p)
{
    return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32;
}

uint64_t bitField(uint64_t word, int offset, int width)
{
    return (word >> offset) & ((uint64_t(1) << width) - 1);
}

[[noreturn]] void fail(const char* reason)
{
    throw LzfseError(QCoreApplication::translate("Lzfse", reason));
}

// The error texts; tests compare against them.
constexpr const char* noEndMarker = QT_TRANSLATE_NOOP("Lzfse", "The data ends without its end marker.");
constexpr const char* unknownBlock = QT_TRANSLATE_NOOP("Lzfse", "The data holds a block of an unknown kind.");
constexpr const char* blockCut = QT_TRANSLATE_NOOP("Lzfse", "A block is cut short.");
constexpr const char* tooLarge = QT_TRANSLATE_NOOP("Lzfse", "The data unpacks to more than is allowed.");
constexpr const char* impossibleSize = QT_TRANSLATE_NOOP("Lzfse", "A block declares more output than its contents can produce.");
constexpr const char* tooManyLiterals = QT_TRANSLATE_NOOP("Lzfse", "A block holds more literals than allowed.");
constexpr const char* tooManyMatches = QT_TRANSLATE_NOOP("Lzfse", "A block holds more matches than allowed.");
constexpr const char* badHeader = QT_TRANSLATE_NOOP("Lzfse", "A block header is malformed.");
constexpr const char* badFrequencies = QT_TRANSLATE_NOOP("Lzfse", "A block's frequency table does not add up.");
constexpr const char* badState = QT_TRANSLATE_NOOP("Lzfse", "A block's starting state is out of range.");
constexpr const char* bitsOverrun = QT_TRANSLATE_NOOP("Lzfse", "A block's coded data runs past its end.");
constexpr const char* literalsOverrun = QT_TRANSLATE_NOOP("Lzfse", "A block uses more literals than it holds.");
constexpr const char* outputOverrun = QT_TRANSLATE_NOOP("Lzfse", "A block produces more output than it declares.");
constexpr const char* outputShort = QT_TRANSLATE_NOOP("Lzfse", "A block produces less output than it declares.");
constexpr const char* badDistance = QT_TRANSLATE_NOOP("Lzfse", "A match refers to data before the start of the output.");
constexpr const char* badOpcode = QT_TRANSLATE_NOOP("Lzfse", "A block holds an undefined instruction.");
constexpr const char* noEndOfBlock = QT_TRANSLATE_NOOP("Lzfse", "A compressed block ends without its end instruction.");

// ---------------------------------------------------------------------------
// Reading bits from the end of a payload towards its start, most significant
// first, as the FSE blocks store them.

class BackwardBits {
public:
    // The last `-padding` bits of the payload (the top of its final byte) are
    // unused and must be zero.
    BackwardBits(const uchar* begin, const uchar* end, int padding)
        : m_begin(begin), m_next(end)
    {
        refill();
        if (padding < 0) {
            if (m_count < -padding)
                fail(bitsOverrun);
            m_count += padding;
            if ((m_bits >> m_count) & ((uint64_t(1) << -padding) - 1))
                fail(badHeader);
        }
    }

    // Keeps at least 56 bits ready while the payload has them.
    void refill()
    {
        if (m_count >= 56)
            return;
        if (m_next - m_begin >= 8) {
            const int bytes = (63 - m_count) >> 3;
            const uint64_t word = readU64(m_next - 8);
            m_bits = (m_bits << (bytes * 8)) | (word >> (64 - bytes * 8));
            m_next -= bytes;
            m_count += bytes * 8;
            return;
        }
        while (m_count < 56 && m_next > m_begin) {
            m_bits = (m_bits << 8) | *--m_next;
            m_count += 8;
        }
    }

    // At most 32 bits; never reads before the payload's start.
    uint32_t take(int n)
    {
        if (n > m_count)
            fail(bitsOverrun);
        m_count -= n;
        return uint32_t((m_bits >> m_count) & ((uint64_t(1) << n) - 1));
    }

private:
    const uchar* m_begin;
    const uchar* m_next;
    uint64_t m_bits = 0;
    int m_count = 0; // valid bits at the bottom of m_bits, at most 63
};

// ---------------------------------------------------------------------------
// FSE decoding tables. Every symbol owns as many consecutive states as its
// frequency; leaving a state reads k or k-1 bits that pick the next state.

struct StateStep {
    uint8_t bits;
    int16_t delta;
};

// Fills `steps` (one per state) and `symbols`; false when the frequencies do
// not add up to the state count.
template <typename Visit>
bool buildStates(const uint16_t* freq, int symbolCount, int stateCount, Visit visit)
{
    int sum = 0;
    for (int s = 0; s < symbolCount; ++s)
        sum += freq[s];
    if (sum != stateCount)
        return false;
    const int stateZeros = std::countl_zero(uint32_t(stateCount));
    int state = 0;
    for (int s = 0; s < symbolCount; ++s) {
        const int f = freq[s];
        if (f == 0)
            continue;
        // 2^k * f lies in [stateCount, 2 * stateCount).
        const int k = std::countl_zero(uint32_t(f)) - stateZeros;
        const int wide = ((2 * stateCount) >> k) - f;
        for (int j = 0; j < f; ++j, ++state) {
            StateStep step;
            if (j < wide)
                step = {uint8_t(k), int16_t(((f + j) << k) - stateCount)};
            else
                step = {uint8_t(k - 1), int16_t((j - wide) << (k - 1))};
            // Holds for every table that adds up; checked so that no state can
            // ever leave the table.
            if (step.delta < 0 || step.delta + (1 << step.bits) > stateCount)
                return false;
            visit(state, s, step);
        }
    }
    return true;
}

struct LiteralEntry {
    uint8_t bits;
    uint8_t symbol;
    uint16_t delta;
};

struct ValueEntry {
    uint8_t bits;
    uint8_t extraBits;
    uint16_t delta;
    int32_t base;
};

template <size_t N>
void buildValueTable(const uint16_t* freq, int symbols, int states, const std::array<uint8_t, N>& extraBits,
                     const std::array<int32_t, N>& base, ValueEntry* table)
{
    const bool ok = buildStates(freq, symbols, states, [&](int state, int symbol, StateStep step) {
        table[state] = {step.bits, extraBits[size_t(symbol)], uint16_t(step.delta), base[size_t(symbol)]};
    });
    if (!ok)
        fail(badFrequencies);
}

int32_t decodeValue(uint16_t& state, const ValueEntry* table, BackwardBits& in)
{
    const ValueEntry& e = table[state];
    state = uint16_t(e.delta + in.take(e.bits));
    return e.base + int32_t(in.take(e.extraBits));
}

// The two header forms of an FSE block, read into one shape.
struct FseHeader {
    qsizetype headerSize = 0;
    uint32_t rawBytes = 0;
    uint32_t literalCount = 0;
    uint32_t matchCount = 0;
    uint32_t literalPayload = 0;
    uint32_t lmdPayload = 0;
    int literalBits = 0;
    int lmdBits = 0;
    std::array<uint16_t, 4> literalState {};
    uint16_t lState = 0;
    uint16_t mState = 0;
    uint16_t dState = 0;
};

// An FSE block's frequency tables: L, M, D, then literals.
using FseFrequencies = std::array<uint16_t, symbolCount>;

// The counts and sizes only (enough to find the next block); `available` is
// the number of bytes from the block's start to the end of the input.
FseHeader readFseSizes(const uchar* p, qsizetype available, bool packed)
{
    FseHeader h;
    if (packed) {
        if (available < packedFixedSize)
            fail(blockCut);
        h.rawBytes = readU32(p + 4);
        const uint64_t w0 = readU64(p + 8);
        const uint64_t w1 = readU64(p + 16);
        const uint64_t w2 = readU64(p + 24);
        h.literalCount = uint32_t(bitField(w0, 0, 20));
        h.literalPayload = uint32_t(bitField(w0, 20, 20));
        h.matchCount = uint32_t(bitField(w0, 40, 20));
        h.literalBits = int(bitField(w0, 60, 3)) - 7;
        for (int i = 0; i < 4; ++i)
            h.literalState[size_t(i)] = uint16_t(bitField(w1, 10 * i, 10));
        h.lmdPayload = uint32_t(bitField(w1, 40, 20));
        h.lmdBits = int(bitField(w1, 60, 3)) - 7;
        h.headerSize = qsizetype(bitField(w2, 0, 32));
        h.lState = uint16_t(bitField(w2, 32, 10));
        h.mState = uint16_t(bitField(w2, 42, 10));
        h.dState = uint16_t(bitField(w2, 52, 10));
        if (h.headerSize < packedFixedSize)
            fail(badHeader);
    } else {
        if (available < fullHeaderSize)
            fail(blockCut);
        h.headerSize = fullHeaderSize;
        h.rawBytes = readU32(p + 4);
        const uint32_t payload = readU32(p + 8);
        h.literalCount = readU32(p + 12);
        h.matchCount = readU32(p + 16);
        h.literalPayload = readU32(p + 20);
        h.lmdPayload = readU32(p + 24);
        h.literalBits = int32_t(readU32(p + 28));
        for (int i = 0; i < 4; ++i)
            h.literalState[size_t(i)] = readU16(p + 32 + 2 * i);
        h.lmdBits = int32_t(readU32(p + 40));
        h.lState = readU16(p + 44);
        h.mState = readU16(p + 46);
        h.dState = readU16(p + 48);
        if (qint64(payload) != qint64(h.literalPayload) + h.lmdPayload || h.literalBits < -7 || h.literalBits > 0
            || h.lmdBits < -7 || h.lmdBits > 0)
            fail(badHeader);
    }
    if (h.literalCount > literalsPerBlock)
        fail(tooManyLiterals);
    if (h.matchCount > matchesPerBlock)
        fail(tooManyMatches);
    if (h.headerSize > available || qint64(h.literalPayload) + h.lmdPayload > available - h.headerSize)
        fail(blockCut);
    if (qint64(h.rawBytes) > qint64(h.literalCount) + qint64(h.matchCount) * maxMatchLength)
        fail(impossibleSize);
    return h;
}

// The packed form codes each frequency in 2 to 14 bits, least significant
// first: a short prefix for 0-7, then 4 bits for 8-23 or 10 bits for 24-1047.
void readPackedFrequencies(const uchar* p, const FseHeader& h, FseFrequencies& freq)
{
    const uchar* in = p + packedFixedSize;
    const uchar* end = p + h.headerSize;
    uint32_t bits = 0;
    int count = 0;
    for (int i = 0; i < symbolCount; ++i) {
        while (count <= 24 && in < end) {
            bits |= uint32_t(*in++) << count;
            count += 8;
        }
        int used;
        uint32_t value;
        if ((bits & 1) == 0) {
            used = 2;
            value = (bits >> 1) & 1; // "00" 0, "10" 1
        } else if ((bits & 3) == 1) {
            used = 3;
            value = 2 + ((bits >> 2) & 1); // "001" 2, "101" 3
        } else if ((bits & 7) == 3) {
            used = 5;
            value = 4 + ((bits >> 3) & 3);
        } else if ((bits & 15) == 7) {
            used = 8;
            value = 8 + ((bits >> 4) & 15);
        } else {
            used = 14;
            value = 24 + ((bits >> 4) & 1023);
        }
        if (used > count)
            fail(badHeader);
        freq[size_t(i)] = uint16_t(value);
        bits >>= used;
        count -= used;
    }
    // The table must fill its space exactly, up to padding in the last byte.
    if (in != end || count >= 8)
        fail(badHeader);
}

void readFullFrequencies(const uchar* p, FseFrequencies& freq)
{
    for (int i = 0; i < symbolCount; ++i)
        freq[size_t(i)] = readU16(p + 50 + 2 * i);
}

// ---------------------------------------------------------------------------
// Output

class Output {
public:
    Output(uchar* data, qsizetype begin, qsizetype end) : m_data(data), m_pos(begin), m_end(end) {}

    qsizetype room() const { return m_end - m_pos; }
    bool full() const { return m_pos == m_end; }

    void literals(const uchar* from, qsizetype n)
    {
        if (n == 0)
            return;
        if (n > room())
            fail(outputOverrun);
        std::memcpy(m_data + m_pos, from, size_t(n));
        m_pos += n;
    }

    // A short copy done as one fixed-size move of `wideCopy` bytes when the
    // source and the output both hold that many: what lies past the count is
    // written again by what follows, or was room never used.
    static constexpr qsizetype wideCopy = 16;

    // `available`: how many bytes `from` may be read, at least n.
    void shortLiterals(const uchar* from, qsizetype n, qsizetype available)
    {
        if (n <= wideCopy && available >= wideCopy && room() >= wideCopy) {
            std::memcpy(m_data + m_pos, from, wideCopy);
            m_pos += n;
            return;
        }
        literals(from, n);
    }

    // Copies from `distance` bytes back in everything written so far, earlier
    // blocks included; overlapping copies repeat the pattern.
    void match(qsizetype distance, qsizetype n)
    {
        if (n > room())
            fail(outputOverrun);
        if (distance <= 0 || distance > m_pos)
            fail(badDistance);
        uchar* to = m_data + m_pos;
        const uchar* from = to - distance;
        if (n <= wideCopy && distance >= 8 && room() >= wideCopy) {
            // Two moves of eight: the second reads only bytes the first, or
            // earlier output, already holds, as a byte-by-byte copy would.
            std::memcpy(to, from, 8);
            std::memcpy(to + 8, from + 8, 8);
            m_pos += n;
            return;
        }
        if (distance >= n)
            std::memcpy(to, from, size_t(n));
        else if (distance == 1)
            std::memset(to, *from, size_t(n));
        else
            for (qsizetype i = 0; i < n; ++i)
                to[i] = from[i];
        m_pos += n;
    }

private:
    uchar* m_data;
    qsizetype m_pos;
    qsizetype m_end;
};

// ---------------------------------------------------------------------------
// FSE blocks

void decodeFseBlock(const uchar* p, const FseHeader& h, bool packed, Output& out, std::vector<uchar>& literals)
{
    FseFrequencies freq;
    if (packed)
        readPackedFrequencies(p, h, freq);
    else
        readFullFrequencies(p, freq);

    const uint16_t* lFreq = freq.data();
    const uint16_t* mFreq = lFreq + lSymbols;
    const uint16_t* dFreq = mFreq + mSymbols;
    const uint16_t* literalFreq = dFreq + dSymbols;
    const uchar* literalBegin = p + h.headerSize;
    const uchar* lmdBegin = literalBegin + h.literalPayload;

    // Literals come four at a time from four interleaved states. A block
    // without literals may leave their table empty; it is never read.
    const qsizetype literalSlots = (qsizetype(h.literalCount) + 3) & ~qsizetype(3);
    literals.resize(size_t(literalSlots));
    if (literalSlots > 0) {
        std::array<LiteralEntry, literalStates> table;
        const bool ok = buildStates(literalFreq, literalSymbols, literalStates, [&](int state, int symbol, StateStep step) {
            table[size_t(state)] = {step.bits, uint8_t(symbol), uint16_t(step.delta)};
        });
        if (!ok)
            fail(badFrequencies);
        std::array<uint16_t, 4> state = h.literalState;
        for (const uint16_t s : state)
            if (s >= literalStates)
                fail(badState);
        BackwardBits in(literalBegin, lmdBegin, h.literalBits);
        uchar* to = literals.data();
        for (qsizetype i = 0; i < literalSlots; i += 4) {
            in.refill(); // 4 × 10 bits at most
            for (int k = 0; k < 4; ++k) {
                const LiteralEntry& e = table[state[size_t(k)]];
                to[i + k] = e.symbol;
                state[size_t(k)] = uint16_t(e.delta + in.take(e.bits));
            }
        }
    }

    if (h.matchCount > 0) {
        std::array<ValueEntry, lStates> lTable;
        std::array<ValueEntry, mStates> mTable;
        std::array<ValueEntry, dStates> dTable;
        buildValueTable(lFreq, lSymbols, lStates, lExtraBits, lBase, lTable.data());
        buildValueTable(mFreq, mSymbols, mStates, mExtraBits, mBase, mTable.data());
        buildValueTable(dFreq, dSymbols, dStates, dExtraBits, dBase, dTable.data());
        if (h.lState >= lStates || h.mState >= mStates || h.dState >= dStates)
            fail(badState);
        uint16_t lState = h.lState;
        uint16_t mState = h.mState;
        uint16_t dState = h.dState;
        BackwardBits in(lmdBegin, lmdBegin + h.lmdPayload, h.lmdBits);
        const uchar* nextLiteral = literals.data();
        const uchar* literalEnd = literals.data() + h.literalCount;
        qsizetype distance = 0;
        for (uint32_t i = 0; i < h.matchCount; ++i) {
            in.refill(); // L, M and D take at most 14 + 17 + 23 bits
            const int32_t l = decodeValue(lState, lTable.data(), in);
            const int32_t m = decodeValue(mState, mTable.data(), in);
            const int32_t d = decodeValue(dState, dTable.data(), in);
            if (d != 0)
                distance = d; // zero repeats the previous distance
            if (l > literalEnd - nextLiteral)
                fail(literalsOverrun);
            out.literals(nextLiteral, l);
            nextLiteral += l;
            if (m > 0)
                out.match(distance, m);
        }
    }
    if (!out.full())
        fail(outputShort);
}

// ---------------------------------------------------------------------------
// LZVN blocks: byte-aligned opcodes, each some literals copied from the
// payload and/or a match.

enum class Op : uint8_t {
    smallDistance, // LLMMMDDD DDDDDDDD
    mediumDistance, // 101LLMMM DDDDDDMM DDDDDDDD
    largeDistance, // LLMMM111 DDDDDDDD DDDDDDDD
    previousDistance, // LLMMM110
    smallMatch, // 1111MMMM
    largeMatch, // 11110000 MMMMMMMM
    smallLiteral, // 1110LLLL
    largeLiteral, // 11100000 LLLLLLLL
    nop,
    endOfStream,
    undefined,
};

// The match field of the distance forms shares its bits with other
// instructions: with L literals it holds at most 7 - 2L (a match of at most
// 10 - 2L bytes). Above that, two literals are the medium-distance form and
// one or three literals are undefined, as is a previous-distance
// instruction without literals other than the end marker and the two no-ops.
constexpr qsizetype lzvnLongestShortMatch(qsizetype literals)
{
    return 10 - 2 * literals;
}

constexpr std::array<Op, 256> lzvnOps = [] {
    std::array<Op, 256> ops {};
    for (int b = 0; b < 256; ++b) {
        const int literals = b >> 6;
        const bool fieldFits = ((b >> 3) & 7) + 3 <= lzvnLongestShortMatch(literals);
        Op op;
        if (b == 0x06)
            op = Op::endOfStream;
        else if (b == 0x0e || b == 0x16)
            op = Op::nop;
        else if (b >= 0xf0)
            op = b == 0xf0 ? Op::largeMatch : Op::smallMatch;
        else if (b >= 0xe0)
            op = b == 0xe0 ? Op::largeLiteral : Op::smallLiteral;
        else if (b >= 0xa0 && b < 0xc0)
            op = Op::mediumDistance;
        else if (!fieldFits)
            op = Op::undefined;
        else if ((b & 7) == 7)
            op = Op::largeDistance;
        else if ((b & 7) == 6)
            op = literals == 0 ? Op::undefined : Op::previousDistance;
        else
            op = Op::smallDistance;
        ops[size_t(b)] = op;
    }
    return ops;
}();

void decodeLzvnBlock(const uchar* in, const uchar* end, Output& out)
{
    qsizetype distance = 0;
    for (;;) {
        if (in >= end)
            fail(noEndOfBlock);
        const uint32_t b = *in;
        qsizetype opLength = 1;
        qsizetype literalCount = 0;
        qsizetype matchLength = 0;
        auto need = [&](qsizetype n) {
            if (end - in < n)
                fail(blockCut);
        };
        switch (lzvnOps[b]) {
        case Op::smallDistance:
            need(2);
            opLength = 2;
            literalCount = b >> 6;
            matchLength = ((b >> 3) & 7) + 3;
            distance = qsizetype((b & 7) << 8 | in[1]);
            break;
        case Op::mediumDistance:
            need(3);
            opLength = 3;
            literalCount = (b >> 3) & 3;
            matchLength = ((b & 7) << 2 | (in[1] & 3)) + 3;
            distance = qsizetype(in[1] >> 2 | in[2] << 6);
            break;
        case Op::largeDistance:
            need(3);
            opLength = 3;
            literalCount = b >> 6;
            matchLength = ((b >> 3) & 7) + 3;
            distance = readU16(in + 1);
            break;
        case Op::previousDistance:
            literalCount = b >> 6;
            matchLength = ((b >> 3) & 7) + 3;
            break;
        case Op::smallMatch:
            matchLength = b & 15;
            break;
        case Op::largeMatch:
            need(2);
            opLength = 2;
            matchLength = in[1] + 16;
            break;
        case Op::smallLiteral:
            literalCount = b & 15;
            break;
        case Op::largeLiteral:
            need(2);
            opLength = 2;
            literalCount = in[1] + 16;
            break;
        case Op::nop:
            ++in;
            continue;
        case Op::endOfStream:
            if (!out.full())
                fail(outputShort);
            return;
        case Op::undefined:
            fail(badOpcode);
        }
        need(opLength + literalCount);
        in += opLength;
        out.shortLiterals(in, literalCount, end - in);
        in += literalCount;
        if (matchLength > 0)
            out.match(distance, matchLength);
    }
}

// ---------------------------------------------------------------------------
// Encoding LZVN

constexpr qsizetype encodeBlockSize = 1024 * 1024;
constexpr qsizetype lzvnMaxDistance = 0xffff;
constexpr int hashBits = 14;

uint32_t load32(const uchar* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t hash4(uint32_t v)
{
    return (v * 2654435761u) >> (32 - hashBits);
}

// Writes LZVN instructions into at most `capacity` bytes. An instruction that
// would not fit is not written and the writer is marked full: the caller then
// stores the block raw, so no input can make the writer pass its buffer.
class LzvnWriter {
public:
    LzvnWriter(uchar* out, qsizetype capacity) : m_out(out), m_capacity(capacity) {}

    qsizetype size() const { return m_at; }
    bool full() const { return m_full; }

    void literals(const uchar* from, qsizetype n)
    {
        while (n > 0) {
            const qsizetype chunk = std::min<qsizetype>(n, 271);
            const qsizetype opcode = chunk >= 16 ? 2 : 1;
            if (!reserve(opcode + chunk))
                return;
            if (chunk >= 16) {
                put(0xe0);
                put(uchar(chunk - 16));
            } else {
                put(uchar(0xe0 | chunk));
            }
            std::memcpy(m_out + m_at, from, size_t(chunk));
            m_at += chunk;
            from += chunk;
            n -= chunk;
        }
    }

    // `length` is at least 3; up to three literals ride along with the
    // opcode that starts the match.
    void match(const uchar* literalsFrom, qsizetype literalCount, qsizetype distance, qsizetype length)
    {
        if (literalCount > 3) {
            literals(literalsFrom, literalCount);
            literalsFrom += literalCount;
            literalCount = 0;
        }
        const uint32_t l = uint32_t(literalCount);
        const qsizetype shortMax = lzvnLongestShortMatch(literalCount);
        qsizetype first;
        qsizetype opcode;
        if (distance == m_distance) {
            first = l > 0 ? std::min(length, shortMax) : 0;
            opcode = l > 0 ? 1 : 0;
        } else if (distance < 0x600) {
            first = std::min(length, shortMax);
            opcode = 2;
        } else if (distance < 0x4000) {
            first = std::min<qsizetype>(length, 34);
            opcode = 3;
        } else {
            first = std::min(length, shortMax);
            opcode = 3;
        }
        // The rest of the match repeats the distance just set.
        const qsizetype rest = length - first;
        const qsizetype tail = rest / 271 * 2 + (rest % 271 >= 16 ? 2 : rest % 271 > 0 ? 1 : 0);
        if (!reserve(opcode + literalCount + tail))
            return;
        if (distance == m_distance) {
            if (l > 0)
                put(uchar(l << 6 | uint32_t(first - 3) << 3 | 6));
        } else if (distance < 0x600) {
            put(uchar(l << 6 | uint32_t(first - 3) << 3 | uint32_t(distance >> 8)));
            put(uchar(distance));
        } else if (distance < 0x4000) {
            const uint32_t m = uint32_t(first - 3);
            put(uchar(0xa0 | l << 3 | m >> 2));
            put(uchar(uint32_t(distance) << 2 | (m & 3)));
            put(uchar(distance >> 6));
        } else {
            put(uchar(l << 6 | uint32_t(first - 3) << 3 | 7));
            put(uchar(distance));
            put(uchar(distance >> 8));
        }
        std::memcpy(m_out + m_at, literalsFrom, size_t(literalCount));
        m_at += literalCount;
        m_distance = distance;
        for (qsizetype left = rest; left > 0;) {
            if (left >= 16) {
                const qsizetype chunk = std::min<qsizetype>(left, 271);
                put(0xf0);
                put(uchar(chunk - 16));
                left -= chunk;
            } else {
                put(uchar(0xf0 | left));
                left = 0;
            }
        }
    }

    // The end instruction and seven bytes of padding, as LZFSE decoders
    // expect after it.
    void endOfStream()
    {
        if (!reserve(8))
            return;
        put(0x06);
        for (int i = 0; i < 7; ++i)
            put(0);
    }

private:
    bool reserve(qsizetype n)
    {
        if (m_full || m_capacity - m_at < n)
            m_full = true;
        return !m_full;
    }

    void put(uchar b) { m_out[m_at++] = b; }

    uchar* m_out;
    qsizetype m_capacity;
    qsizetype m_at = 0;
    qsizetype m_distance = 0;
    bool m_full = false;
};

// Greedy matching over one block, each match found through a hash of its
// first four bytes. Returns the payload size, or -1 when it would not fit in
// `capacity` bytes.
qsizetype encodeLzvn(const uchar* src, qsizetype n, uchar* out, qsizetype capacity, std::vector<int32_t>& table)
{
    std::fill(table.begin(), table.end(), -1);
    LzvnWriter writer(out, capacity);
    qsizetype pending = 0; // first literal not yet written
    qsizetype at = 0;
    qsizetype misses = 0;
    const qsizetype lastStart = n - 4; // a match needs four readable bytes
    while (at <= lastStart && !writer.full()) {
        const uint32_t head = load32(src + at);
        int32_t& slot = table[hash4(head)];
        const qsizetype candidate = slot;
        slot = int32_t(at);
        if (candidate < 0 || at - candidate > lzvnMaxDistance || load32(src + candidate) != head) {
            // Incompressible stretches are skipped faster the longer they last.
            at += 1 + (misses++ >> 5);
            continue;
        }
        misses = 0;
        qsizetype length = 4;
        while (at + length < n && src[candidate + length] == src[at + length])
            ++length;
        qsizetype start = at;
        qsizetype from = candidate;
        while (start > pending && from > 0 && src[from - 1] == src[start - 1]) {
            --start;
            --from;
            ++length;
        }
        writer.match(src + pending, start - pending, start - from, length);
        at = start + length;
        pending = at;
        if (at - 2 <= lastStart && at >= 2)
            table[hash4(load32(src + at - 2))] = int32_t(at - 2);
    }
    writer.literals(src + pending, n - pending);
    writer.endOfStream();
    return writer.full() ? -1 : writer.size();
}

void appendU32(QByteArray& out, uint32_t v)
{
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(bytes, 4);
}

void appendRawBlock(QByteArray& out, const uchar* src, qsizetype n)
{
    appendU32(out, magicRaw);
    appendU32(out, uint32_t(n));
    out.append(reinterpret_cast<const char*>(src), n);
}

// ---------------------------------------------------------------------------
// Encoding FSE blocks: LZ77 matching over the whole input, cut into blocks of
// at most 40,000 literals and 10,000 matches, each block's literals and
// (literal count, match length, distance) triples coded with tables of their
// own frequencies.

// Smaller inputs go in one LZVN block, where tables would cost more than
// they save.
constexpr qsizetype fseMinInput = 4096;
constexpr int32_t maxLiteralRun = lBase[lSymbols - 1] + (int32_t(1) << lExtraBits[lSymbols - 1]) - 1;
constexpr int32_t maxDistance = dBase[dSymbols - 1] + (int32_t(1) << dExtraBits[dSymbols - 1]) - 1;
constexpr int fseHashBits = 16;
constexpr int chainBits = 18;
static_assert((int32_t(1) << chainBits) > maxDistance);
constexpr int chainDepth = 4;
// A match this long is taken without looking further.
constexpr qsizetype goodEnoughMatch = 128;
// A match shorter than this is put off by a byte when the next one is longer.
constexpr qsizetype lazyBelow = 16;
// Payload bytes before the coded bits: decoders read the bits eight bytes at
// a time from the end, and a short stream must still hold eight.
constexpr qsizetype fseBitsLead = 8;

static_assert(maxLiteralRun == 315 && maxDistance == 262139);

struct Lmd {
    int32_t l;
    int32_t m;
    int32_t d; // 0: the previous distance
};

// The symbol of each literal count and match length, looked up.
template <size_t N, int32_t Largest>
constexpr std::array<uint8_t, Largest + 1> symbolTable(const std::array<int32_t, N>& base)
{
    std::array<uint8_t, Largest + 1> table {};
    size_t symbol = 0;
    for (int32_t v = 0; v <= Largest; ++v) {
        while (symbol + 1 < N && base[symbol + 1] <= v)
            ++symbol;
        table[size_t(v)] = uint8_t(symbol);
    }
    return table;
}

constexpr auto lSymbolOf = symbolTable<lSymbols, maxLiteralRun>(lBase);
constexpr auto mSymbolOf = symbolTable<mSymbols, maxMatchLength>(mBase);

// Distances past the first four come in groups of four symbols of g + 1
// extra bits, group g starting at 8 * 2^g - 4.
constexpr int dSymbolOf(int32_t d)
{
    if (d < 4)
        return d;
    const int g = int(std::bit_width(uint32_t(d + 4))) - 4;
    return 4 + 4 * g + ((d - ((8 << g) - 4)) >> (g + 1));
}

static_assert([] {
    for (int i = 1; i < dSymbols; ++i)
        if (dSymbolOf(dBase[size_t(i)]) != i || dSymbolOf(dBase[size_t(i)] - 1) != i - 1)
            return false;
    return dSymbolOf(maxDistance) == dSymbols - 1;
}());

// Frequencies proportional to the counts that add up to `states`, every
// symbol that occurs keeping at least one state.
void normalize(const uint32_t* counts, int symbols, int states, uint16_t* freq)
{
    uint64_t total = 0;
    for (int s = 0; s < symbols; ++s)
        total += counts[s];
    int assigned = 0;
    int largest = 0;
    for (int s = 0; s < symbols; ++s) {
        freq[s] = 0;
        if (counts[s] == 0)
            continue;
        freq[s] = uint16_t(std::max<uint64_t>(1, counts[s] * uint64_t(states) / total));
        assigned += freq[s];
        if (counts[s] > counts[largest])
            largest = s;
    }
    if (total == 0)
        return;
    int left = states - assigned;
    freq[largest] = uint16_t(freq[largest] + std::max(left, 0));
    // Too many rare symbols rounded up: take states back from the largest.
    while (left < 0) {
        int most = 0;
        for (int s = 1; s < symbols; ++s)
            if (freq[s] > freq[most])
                most = s;
        --freq[most];
        ++left;
    }
}

// Bits appended at increasing positions; the decoder reads them back from
// the end, the last written first.
class ForwardBits {
public:
    // Room for `maxBits` more bits is made at once, so that putting them
    // needs no check.
    ForwardBits(std::vector<uchar>& out, qsizetype maxBits) : m_out(out), m_at(out.size())
    {
        m_out.resize(m_at + size_t(maxBits / 8 + 8));
    }

    // At most 32 bits at a time.
    void put(uint32_t value, int n)
    {
        m_bits |= uint64_t(value) << m_count;
        m_count += n;
        m_total += n;
        if (m_count >= 32) {
            uchar* to = m_out.data() + m_at;
            to[0] = uchar(m_bits);
            to[1] = uchar(m_bits >> 8);
            to[2] = uchar(m_bits >> 16);
            to[3] = uchar(m_bits >> 24);
            m_at += 4;
            m_bits >>= 32;
            m_count -= 32;
        }
    }

    // Writes the last partial byte; returns the unused bits of it as the
    // (zero or negative) count the block header stores.
    int finish()
    {
        for (; m_count > 0; m_count -= 8, m_bits >>= 8)
            m_out[m_at++] = uchar(m_bits);
        m_out.resize(m_at);
        return int(m_total - (m_total + 7) / 8 * 8);
    }

private:
    std::vector<uchar>& m_out;
    size_t m_at;
    uint64_t m_bits = 0;
    int m_count = 0;
    int64_t m_total = 0;
};

// One symbol's share of an FSE table, from the encoder's side: the decoder's
// transitions read backwards.
struct EncodeSymbol {
    int16_t first = 0; // its first state
    int8_t k = 0;
    int16_t threshold = 0; // next states from here on take k bits, below it k - 1
    int16_t freq = 0;
};

void buildEncodeTable(const uint16_t* freq, int symbols, int states, EncodeSymbol* table)
{
    const int stateZeros = std::countl_zero(uint32_t(states));
    int first = 0;
    for (int s = 0; s < symbols; ++s) {
        const int f = freq[s];
        table[s] = {};
        if (f == 0)
            continue;
        const int k = std::countl_zero(uint32_t(f)) - stateZeros;
        table[s] = {int16_t(first), int8_t(k), int16_t((f << k) - states), int16_t(f)};
        first += f;
    }
}

// Moves `state` (the state the decoder is in after this symbol) to the one
// that decodes `symbol`, writing the bits that lead from one to the other.
inline void encodeSymbol(uint16_t& state, const EncodeSymbol& e, int states, ForwardBits& out)
{
    const int next = state;
    if (next >= e.threshold) {
        out.put(uint32_t((next + states) & ((1 << e.k) - 1)), e.k);
        state = uint16_t(e.first + ((next + states) >> e.k) - e.freq);
    } else {
        out.put(uint32_t(next & ((1 << (e.k - 1)) - 1)), e.k - 1);
        // The narrow states follow the wide ones.
        const int wide = ((2 * states) >> e.k) - e.freq;
        state = uint16_t(e.first + wide + (next >> (e.k - 1)));
    }
}

// Codes one block; returns its size, written at the end of `out`.
qsizetype writeFseBlock(QByteArray& out, std::vector<uchar>& literals, const std::vector<Lmd>& lmds, qsizetype rawBytes)
{
    // Literals go four at a time; the padding is decoded and never used.
    while (literals.size() < 4 || literals.size() % 4 != 0)
        literals.push_back(literals.empty() ? 0 : literals.back());

    std::array<uint32_t, symbolCount> counts {};
    uint32_t* lCount = counts.data();
    uint32_t* mCount = lCount + lSymbols;
    uint32_t* dCount = mCount + mSymbols;
    uint32_t* literalCount = dCount + dSymbols;
    for (const uchar c : literals)
        ++literalCount[c];
    std::vector<std::array<uint8_t, 3>> symbols(lmds.size());
    for (size_t i = 0; i < lmds.size(); ++i) {
        const Lmd& x = lmds[i];
        symbols[i] = {lSymbolOf[size_t(x.l)], mSymbolOf[size_t(x.m)], uint8_t(dSymbolOf(x.d))};
        ++lCount[symbols[i][0]];
        ++mCount[symbols[i][1]];
        ++dCount[symbols[i][2]];
    }
    std::array<uint16_t, symbolCount> freq {};
    normalize(lCount, lSymbols, lStates, freq.data());
    normalize(mCount, mSymbols, mStates, freq.data() + lSymbols);
    normalize(dCount, dSymbols, dStates, freq.data() + lSymbols + mSymbols);
    normalize(literalCount, literalSymbols, literalStates, freq.data() + lSymbols + mSymbols + dSymbols);

    std::array<EncodeSymbol, symbolCount> table;
    buildEncodeTable(freq.data(), lSymbols, lStates, table.data());
    buildEncodeTable(freq.data() + lSymbols, mSymbols, mStates, table.data() + lSymbols);
    buildEncodeTable(freq.data() + lSymbols + mSymbols, dSymbols, dStates, table.data() + lSymbols + mSymbols);
    const EncodeSymbol* literalTable = table.data() + lSymbols + mSymbols + dSymbols;
    buildEncodeTable(freq.data() + lSymbols + mSymbols + dSymbols, literalSymbols, literalStates,
                     table.data() + lSymbols + mSymbols + dSymbols);

    // The frequency header: 2 to 14 bits a value, least significant first.
    std::vector<uchar> header(size_t(packedFixedSize), 0);
    {
        uint64_t bits = 0;
        int count = 0;
        for (const uint16_t v : freq) {
            uint32_t code;
            int n;
            if (v < 2) {
                code = uint32_t(v) << 1;
                n = 2;
            } else if (v < 4) {
                code = 1 | uint32_t(v - 2) << 2;
                n = 3;
            } else if (v < 8) {
                code = 3 | uint32_t(v - 4) << 3;
                n = 5;
            } else if (v < 24) {
                code = 7 | uint32_t(v - 8) << 4;
                n = 8;
            } else {
                code = 15 | uint32_t(v - 24) << 4;
                n = 14;
            }
            bits |= uint64_t(code) << count;
            count += n;
            while (count >= 8) {
                header.push_back(uchar(bits));
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            header.push_back(uchar(bits));
    }

    // Literals, last first, each of the four states taking every fourth.
    std::vector<uchar> literalBits(size_t(fseBitsLead), 0);
    std::array<uint16_t, 4> literalState {};
    int literalPadding;
    {
        ForwardBits bits(literalBits, qsizetype(literals.size()) * 10);
        for (size_t i = literals.size(); i-- > 0;)
            encodeSymbol(literalState[i % 4], literalTable[literals[i]], literalStates, bits);
        literalPadding = bits.finish();
    }

    // Triples, last first; in each, what the decoder reads last goes first.
    std::vector<uchar> lmdBits(size_t(fseBitsLead), 0);
    uint16_t lState = 0;
    uint16_t mState = 0;
    uint16_t dState = 0;
    int lmdPadding;
    {
        ForwardBits bits(lmdBits, qsizetype(lmds.size()) * 54);
        for (size_t i = lmds.size(); i-- > 0;) {
            const Lmd& x = lmds[i];
            const auto [l, m, d] = symbols[i];
            bits.put(uint32_t(x.d - dBase[d]), dExtraBits[d]);
            encodeSymbol(dState, table[size_t(lSymbols + mSymbols + d)], dStates, bits);
            bits.put(uint32_t(x.m - mBase[m]), mExtraBits[m]);
            encodeSymbol(mState, table[size_t(lSymbols + m)], mStates, bits);
            bits.put(uint32_t(x.l - lBase[l]), lExtraBits[l]);
            encodeSymbol(lState, table[l], lStates, bits);
        }
        lmdPadding = bits.finish();
    }

    const qsizetype size = qsizetype(header.size() + literalBits.size() + lmdBits.size());
    auto put64 = [&](size_t at, uint64_t v) {
        for (int i = 0; i < 8; ++i)
            header[at + size_t(i)] = uchar(v >> (8 * i));
    };
    const uint32_t magic = magicFsePacked;
    for (int i = 0; i < 4; ++i) {
        header[size_t(i)] = uchar(magic >> (8 * i));
        header[size_t(4 + i)] = uchar(uint32_t(rawBytes) >> (8 * i));
    }
    put64(8, uint64_t(literals.size()) | uint64_t(literalBits.size()) << 20 | uint64_t(lmds.size()) << 40
                 | uint64_t(literalPadding + 7) << 60);
    put64(16, uint64_t(literalState[0]) | uint64_t(literalState[1]) << 10 | uint64_t(literalState[2]) << 20
                  | uint64_t(literalState[3]) << 30 | uint64_t(lmdBits.size()) << 40 | uint64_t(lmdPadding + 7) << 60);
    put64(24, uint64_t(header.size()) | uint64_t(lState) << 32 | uint64_t(mState) << 42 | uint64_t(dState) << 52);

    out.append(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
    out.append(reinterpret_cast<const char*>(literalBits.data()), qsizetype(literalBits.size()));
    out.append(reinterpret_cast<const char*>(lmdBits.data()), qsizetype(lmdBits.size()));
    return size;
}

// Gathers the blocks of one stream: each FSE block is kept only when it is at
// least a raw block header smaller than the bytes it stands for; the bytes of
// those that are not are stored raw, neighbours together.
class FseStream {
public:
    FseStream(const uchar* src, QByteArray& out) : m_src(src), m_out(out) {}

    void literals(qsizetype from, qsizetype n)
    {
        while (n > 0) {
            const qsizetype run = std::min<qsizetype>(n, maxLiteralRun);
            add(from, run, 0, 0);
            from += run;
            n -= run;
        }
    }

    void match(qsizetype literalsFrom, qsizetype literalCount, qsizetype distance, qsizetype length)
    {
        while (literalCount > maxLiteralRun) {
            add(literalsFrom, maxLiteralRun, 0, 0);
            literalsFrom += maxLiteralRun;
            literalCount -= maxLiteralRun;
        }
        while (length > 0) {
            const qsizetype m = std::min<qsizetype>(length, maxMatchLength);
            add(literalsFrom, literalCount, distance, m);
            literalsFrom += literalCount;
            literalCount = 0;
            length -= m;
        }
    }

    void finish(qsizetype end)
    {
        flushBlock();
        flushRaw(end);
    }

private:
    void add(qsizetype literalsFrom, qsizetype l, qsizetype distance, qsizetype m)
    {
        if (qsizetype(m_literals.size()) + l > literalsPerBlock - 4 || qsizetype(m_lmds.size()) >= matchesPerBlock)
            flushBlock();
        if (m_lmds.empty())
            m_distance = 0;
        m_literals.insert(m_literals.end(), m_src + literalsFrom, m_src + literalsFrom + l);
        // Without a match the distance is not used; the previous one costs
        // least to name, and a block's first names the smallest.
        qsizetype d = distance;
        if (m == 0)
            d = m_distance == 0 ? 1 : 0;
        else if (distance == m_distance)
            d = 0;
        if (d != 0)
            m_distance = d;
        m_lmds.push_back({int32_t(l), int32_t(m), int32_t(d)});
        m_blockBytes += l + m;
    }

    void flushBlock()
    {
        if (m_blockBytes == 0)
            return;
        const qsizetype blockStart = m_rawEnd;
        QByteArray block;
        const qsizetype size = writeFseBlock(block, m_literals, m_lmds, m_blockBytes);
        m_rawEnd += m_blockBytes;
        if (size + rawHeaderSize <= m_blockBytes) {
            flushRaw(blockStart);
            m_out += block;
            m_rawStart = m_rawEnd;
        }
        m_literals.clear();
        m_lmds.clear();
        m_blockBytes = 0;
    }

    // Stores [m_rawStart, end) raw, in blocks of at most encodeBlockSize.
    void flushRaw(qsizetype end)
    {
        for (qsizetype at = m_rawStart; at < end; at += encodeBlockSize)
            appendRawBlock(m_out, m_src + at, std::min(encodeBlockSize, end - at));
        m_rawStart = end;
    }

    const uchar* m_src;
    QByteArray& m_out;
    std::vector<uchar> m_literals;
    std::vector<Lmd> m_lmds;
    qsizetype m_blockBytes = 0;
    qsizetype m_distance = 0;
    qsizetype m_rawStart = 0; // first byte not yet in a block written
    qsizetype m_rawEnd = 0; // end of the bytes the blocks so far stand for
};

uint64_t load64(const uchar* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// How many bytes from `a` and `b` agree, at most `limit`; eight at a time.
qsizetype commonLength(const uchar* a, const uchar* b, qsizetype limit)
{
    qsizetype length = 0;
    while (limit - length >= 8) {
        const uint64_t differ = load64(a + length) ^ load64(b + length);
        if (differ != 0)
            return length + std::countr_zero(differ) / 8;
        length += 8;
    }
    while (length < limit && a[length] == b[length])
        ++length;
    return length;
}

// Hash chains over four-byte prefixes, the best of a few candidates within
// the largest distance, and one step of lazy matching: a match is put off by
// a byte when the next position starts a longer one.
void encodeFse(const uchar* src, qsizetype n, QByteArray& out)
{
    std::vector<int32_t> head(size_t(1) << fseHashBits, -1);
    std::vector<int32_t> chain(size_t(1) << chainBits, -1);
    constexpr qsizetype chainMask = (qsizetype(1) << chainBits) - 1;
    const qsizetype lastStart = n - 4;
    auto hash = [&](qsizetype at) { return (load32(src + at) * 2654435761u) >> (32 - fseHashBits); };
    qsizetype inserted = 0; // positions below this are in the chains
    auto insertUpTo = [&](qsizetype end) {
        for (end = std::min(end, lastStart + 1); inserted < end; ++inserted) {
            int32_t& h = head[hash(inserted)];
            chain[size_t(inserted & chainMask)] = h;
            h = int32_t(inserted);
        }
    };
    struct Found {
        qsizetype length = 0;
        qsizetype distance = 0;
    };
    auto find = [&](qsizetype at) {
        Found best;
        insertUpTo(at);
        const uint32_t first = load32(src + at);
        qsizetype candidate = head[hash(at)];
        for (int depth = 0; depth < chainDepth && candidate >= 0 && at - candidate <= maxDistance; ++depth) {
            if (load32(src + candidate) == first
                && (best.length == 0 || (at + best.length < n && src[candidate + best.length] == src[at + best.length]))) {
                const qsizetype length = commonLength(src + candidate, src + at, n - at);
                if (length > best.length) {
                    best = {length, at - candidate};
                    if (length >= goodEnoughMatch)
                        break;
                }
            }
            const qsizetype next = chain[size_t(candidate & chainMask)];
            if (next >= candidate)
                break;
            candidate = next;
        }
        return best;
    };

    FseStream stream(src, out);
    qsizetype pending = 0;
    qsizetype at = 0;
    qsizetype misses = 0;
    while (at <= lastStart) {
        Found match = find(at);
        if (match.length == 0) {
            // Incompressible stretches are skipped faster the longer they last.
            at += 1 + (misses++ >> 5);
            continue;
        }
        misses = 0;
        if (match.length < lazyBelow && at + 1 <= lastStart) {
            const Found next = find(at + 1);
            if (next.length > match.length) {
                ++at;
                match = next;
            }
        }
        // Extend backwards over literals that repeat too.
        qsizetype start = at;
        while (start > pending && start - match.distance > 0 && src[start - 1] == src[start - 1 - match.distance]) {
            --start;
            ++match.length;
        }
        stream.match(pending, start - pending, match.distance, match.length);
        at = start + match.length;
        pending = at;
        // Inside a long match only its ends are worth finding again: the
        // rest repeats bytes the chains already hold.
        if (at - inserted > 64) {
            insertUpTo(inserted + 16);
            inserted = std::max(inserted, at - 16);
        }
    }
    stream.literals(pending, n - pending);
    stream.finish(n);
}

// One block's header read far enough to find the next block and to know what
// it decodes to. Its frequency tables are read only when it is decoded.
struct BlockInfo {
    uint32_t magic = 0;
    qsizetype rawBytes = 0;
    qsizetype size = 0; // header and payload
    FseHeader fse;
};

// `available` is the number of bytes from the block's start to the input's
// end, at least 4.
BlockInfo readBlock(const uchar* p, qsizetype available)
{
    BlockInfo block;
    block.magic = readU32(p);
    switch (block.magic) {
    case magicRaw:
        if (available < rawHeaderSize)
            fail(blockCut);
        block.rawBytes = readU32(p + 4);
        if (block.rawBytes > available - rawHeaderSize)
            fail(blockCut);
        block.size = rawHeaderSize + block.rawBytes;
        break;
    case magicLzvn: {
        if (available < lzvnHeaderSize)
            fail(blockCut);
        block.rawBytes = readU32(p + 4);
        const qsizetype payload = readU32(p + 8);
        if (payload > available - lzvnHeaderSize)
            fail(blockCut);
        if (block.rawBytes > payload * lzvnMaxExpansion)
            fail(impossibleSize);
        block.size = lzvnHeaderSize + payload;
        break;
    }
    case magicFseFull:
    case magicFsePacked:
        block.fse = readFseSizes(p, available, block.magic == magicFsePacked);
        block.rawBytes = block.fse.rawBytes;
        block.size = block.fse.headerSize + block.fse.literalPayload + block.fse.lmdPayload;
        break;
    default:
        fail(unknownBlock);
    }
    return block;
}

} // namespace

qsizetype lzfseCompressBound(qsizetype inputSize)
{
    return inputSize + (inputSize / encodeBlockSize + 1) * rawHeaderSize + 4;
}

QByteArray lzfseCompress(QByteArrayView input)
{
    const auto* src = reinterpret_cast<const uchar*>(input.data());
    const qsizetype n = input.size();
    QByteArray out;
    if (n >= fseMinInput) {
        encodeFse(src, n, out);
    } else if (n > 0) {
        // An LZVN block is kept only when it is smaller than the raw one.
        const qsizetype capacity = n + rawHeaderSize - lzvnHeaderSize - 1;
        std::vector<uchar> payload(size_t(std::max<qsizetype>(capacity, 0)));
        std::vector<int32_t> table(size_t(1) << hashBits);
        const qsizetype packed = capacity > 0 ? encodeLzvn(src, n, payload.data(), capacity, table) : -1;
        if (packed >= 0) {
            appendU32(out, magicLzvn);
            appendU32(out, uint32_t(n));
            appendU32(out, uint32_t(packed));
            out.append(reinterpret_cast<const char*>(payload.data()), packed);
        } else {
            appendRawBlock(out, src, n);
        }
    }
    appendU32(out, magicEnd);
    return out;
}

namespace lzfse {
namespace {

struct HeaderWalk {
    qsizetype decodedBytes = 0;
    // Where the end marker stands.
    qsizetype end = 0;
};

// Walks the block headers up to the end marker, checking every size against
// the bytes present and `maxOutput` before anything is decoded or allocated;
// throws the stream's fault.
HeaderWalk walkBlockHeaders(const uchar* p, qsizetype size, qsizetype maxOutput)
{
    HeaderWalk walk;
    for (;;) {
        if (size - walk.end < 4)
            fail(noEndMarker);
        if (readU32(p + walk.end) == magicEnd)
            return walk;
        const BlockInfo block = readBlock(p + walk.end, size - walk.end);
        if (block.rawBytes > maxOutput - walk.decodedBytes)
            fail(tooLarge);
        walk.decodedBytes += block.rawBytes;
        walk.end += block.size;
    }
}

} // namespace
} // namespace lzfse

std::optional<qsizetype> lzfseDecodedSize(QByteArrayView input) noexcept
{
    try {
        return lzfse::walkBlockHeaders(reinterpret_cast<const uchar*>(input.data()), input.size(),
                                       std::numeric_limits<qsizetype>::max())
            .decodedBytes;
    } catch (const LzfseError&) {
        return std::nullopt;
    }
}

QByteArray lzfseDecompress(QByteArrayView input, qsizetype maxOutput)
{
    const auto* p = reinterpret_cast<const uchar*>(input.data());
    const qsizetype size = input.size();

    // First walk the block headers up to the end marker, so that every size
    // is checked against the bytes present and the cap before any output is
    // allocated. Nothing is kept per block: the second walk reads each header
    // again, so memory is the output and one block's tables, however many
    // blocks the stream holds.
    const lzfse::HeaderWalk walk = lzfse::walkBlockHeaders(p, size, maxOutput);
    const qsizetype total = walk.decodedBytes;
    const qsizetype end = walk.end;
    qsizetype at = 0;

    QByteArray result(total, Qt::Uninitialized);
    auto* data = reinterpret_cast<uchar*>(result.data());
    std::vector<uchar> literals;
    qsizetype written = 0;
    for (at = 0; at < end;) {
        const uchar* b = p + at;
        const BlockInfo block = readBlock(b, size - at);
        Output out(data, written, written + block.rawBytes);
        switch (block.magic) {
        case magicRaw:
            out.literals(b + rawHeaderSize, block.rawBytes);
            break;
        case magicLzvn:
            decodeLzvnBlock(b + lzvnHeaderSize, b + block.size, out);
            break;
        default:
            decodeFseBlock(b, block.fse, block.magic == magicFsePacked, out, literals);
            break;
        }
        written += block.rawBytes;
        at += block.size;
    }
    return result;
}

} // namespace qvl
