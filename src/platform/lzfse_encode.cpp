#include "platform/lzfse.h"

#include "platform/lzfse_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace qvl {

namespace lzfse_encode {
namespace {

using namespace lzfse_format;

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

} // namespace
} // namespace lzfse_encode

qsizetype lzfseCompressBound(qsizetype inputSize)
{
    return inputSize + (inputSize / lzfse_encode::encodeBlockSize + 1) * lzfse_format::rawHeaderSize + 4;
}

QByteArray lzfseCompress(QByteArrayView input)
{
    const auto* src = reinterpret_cast<const uchar*>(input.data());
    const qsizetype n = input.size();
    QByteArray out;
    if (n >= lzfse_encode::fseMinInput) {
        lzfse_encode::encodeFse(src, n, out);
    } else if (n > 0) {
        // An LZVN block is kept only when it is smaller than the raw one.
        const qsizetype capacity = n + lzfse_format::rawHeaderSize - lzfse_format::lzvnHeaderSize - 1;
        std::vector<uchar> payload(size_t(std::max<qsizetype>(capacity, 0)));
        std::vector<int32_t> table(size_t(1) << lzfse_encode::hashBits);
        const qsizetype packed = capacity > 0 ? lzfse_encode::encodeLzvn(src, n, payload.data(), capacity, table) : -1;
        if (packed >= 0) {
            lzfse_encode::appendU32(out, lzfse_format::magicLzvn);
            lzfse_encode::appendU32(out, uint32_t(n));
            lzfse_encode::appendU32(out, uint32_t(packed));
            out.append(reinterpret_cast<const char*>(payload.data()), packed);
        } else {
            lzfse_encode::appendRawBlock(out, src, n);
        }
    }
    lzfse_encode::appendU32(out, lzfse_format::magicEnd);
    return out;
}

} // namespace qvl
