#include "platform/lzfse.h"

#include "platform/lzfse_format.h"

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

namespace lzfse_decode {
namespace {

using namespace lzfse_format;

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
} // namespace lzfse_decode

std::optional<qsizetype> lzfseDecodedSize(QByteArrayView input) noexcept
{
    try {
        return lzfse_decode::walkBlockHeaders(reinterpret_cast<const uchar*>(input.data()), input.size(),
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
    const lzfse_decode::HeaderWalk walk = lzfse_decode::walkBlockHeaders(p, size, maxOutput);
    const qsizetype total = walk.decodedBytes;
    const qsizetype end = walk.end;
    qsizetype at = 0;

    QByteArray result(total, Qt::Uninitialized);
    auto* data = reinterpret_cast<uchar*>(result.data());
    std::vector<uchar> literals;
    qsizetype written = 0;
    for (at = 0; at < end;) {
        const uchar* b = p + at;
        const lzfse_decode::BlockInfo block = lzfse_decode::readBlock(b, size - at);
        lzfse_decode::Output out(data, written, written + block.rawBytes);
        switch (block.magic) {
        case lzfse_format::magicRaw:
            out.literals(b + lzfse_format::rawHeaderSize, block.rawBytes);
            break;
        case lzfse_format::magicLzvn:
            lzfse_decode::decodeLzvnBlock(b + lzfse_format::lzvnHeaderSize, b + block.size, out);
            break;
        default:
            lzfse_decode::decodeFseBlock(b, block.fse, block.magic == lzfse_format::magicFsePacked, out, literals);
            break;
        }
        written += block.rawBytes;
        at += block.size;
    }
    return result;
}

} // namespace qvl
