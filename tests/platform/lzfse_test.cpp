#include "platform/lzfse.h"

#include "common/reference_tool.h"
#include "common/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QVL_LZFSE_TEST_HEAP_HOOKS 1
// The sanitizer runtime's allocation hooks and statistics (gcc ships no
// header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*, size_t),
                                                          void (*onRelease)(const volatile void*));
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qvl {
namespace lzfse_test {

QByteArray vector(const QString& name)
{
    return test::readFixture(QStringLiteral("lzfse/") + name);
}

struct Block {
    QByteArray magic;
    qsizetype offset;
};

// The blocks of a well-formed stream, up to and including the end marker.
std::vector<Block> blocksOf(const QByteArray& stream)
{
    std::vector<Block> blocks;
    qsizetype at = 0;
    for (;;) {
        const QByteArray magic = stream.mid(at, 4);
        blocks.push_back({magic, at});
        const auto* p = reinterpret_cast<const uchar*>(stream.constData()) + at;
        if (magic == "bvx$")
            return blocks;
        if (magic == "bvx-")
            at += 8 + qFromLittleEndian<quint32>(p + 4);
        else if (magic == "bvxn")
            at += 12 + qFromLittleEndian<quint32>(p + 8);
        else if (magic == "bvx1")
            at += 772 + qFromLittleEndian<quint32>(p + 20) + qFromLittleEndian<quint32>(p + 24);
        else if (magic == "bvx2") {
            const quint64 w0 = qFromLittleEndian<quint64>(p + 8);
            const quint64 w1 = qFromLittleEndian<quint64>(p + 16);
            const quint64 w2 = qFromLittleEndian<quint64>(p + 24);
            at += qsizetype(w2 & 0xffffffff) + qsizetype((w0 >> 20) & 0xfffff) + qsizetype((w1 >> 40) & 0xfffff);
        } else {
            ADD_FAILURE() << "unknown block at " << at;
            return blocks;
        }
    }
}

QByteArrayList kindsOf(const QByteArray& stream)
{
    QByteArrayList kinds;
    for (const Block& block : blocksOf(stream))
        kinds << block.magic;
    return kinds;
}

// The kinds of blocks in order, each run of one kind counted once.
QByteArrayList runsOf(const QByteArray& stream)
{
    QByteArrayList runs;
    for (const QByteArray& kind : kindsOf(stream))
        if (runs.isEmpty() || runs.last() != kind)
            runs << kind;
    return runs;
}

const Block& firstBlock(const std::vector<Block>& blocks, const char* magic)
{
    for (const Block& block : blocks)
        if (block.magic == magic)
            return block;
    throw std::logic_error("no such block");
}

void putU32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// The detail of the error decoding throws, empty when it decodes.
std::string refusal(QByteArrayView stream, qsizetype maxOutput = lzfseDefaultMaxOutput)
{
    try {
        lzfseDecompress(stream, maxOutput);
    } catch (const LzfseError& error) {
        EXPECT_FALSE(error.title().isEmpty());
        return error.detail().toStdString();
    }
    return {};
}

QByteArray jsonLikeText(qsizetype size)
{
    QRandomGenerator random(76);
    static const char* const names[] = {"Ava", "Ben", "Chloé", "Dmitri", "Emma", "Farid", "Grace", "Hiro"};
    static const char* const strokes[] = {"free", "back", "breast", "fly", "IM"};
    QByteArray text = "[";
    while (text.size() < size) {
        text += QStringLiteral(R"({"id":"%1","athlete":"%2","event":"%3 %4","time":%5.%6,"meet":"Spring Invite %7"},)")
                    .arg(random.generate64(), 16, 16, QChar(u'0'))
                    .arg(QString::fromUtf8(names[random.bounded(8)]))
                    .arg(50 << random.bounded(4))
                    .arg(QLatin1String(strokes[random.bounded(5)]))
                    .arg(25 + random.bounded(300))
                    .arg(random.bounded(100), 2, 10, QChar(u'0'))
                    .arg(2020 + random.bounded(6))
                    .toUtf8();
    }
    text.truncate(size);
    return text;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.generate());
    return bytes;
}

// What costs an LZVN encoder the most: sixteen fresh bytes (a literal run
// with a two-byte opcode) and four repeated from `distance` back (a match
// whose opcode takes three bytes from 1,536 on), over and over. Each repeat
// comes from the middle of an earlier run of fresh bytes, where a greedy
// matcher has looked (until there is one that far back, from its own run or
// the one before), and every other one from 20 bytes further, so that no
// match can take the cheaper form that repeats the last distance.
QByteArray worstCaseForLzvn(qsizetype size, qsizetype distance)
{
    QByteArray bytes = randomBytes(size, 9);
    for (qsizetype at = 16, k = 0; at + 4 <= size; at += 20, ++k) {
        const qsizetype further = k % 2 == 0 ? 0 : 20;
        const qsizetype from = at >= distance + further + 16 ? at - distance - further : at - 10 - (at >= 36 ? further : 0);
        for (qsizetype i = 0; i < 4; ++i)
            bytes[at + i] = bytes[from + i];
    }
    return bytes;
}

// A stream of one LZVN block holding `payload`, which decodes to `rawBytes`.
QByteArray lzvnStream(const QByteArray& payload, qsizetype rawBytes)
{
    QByteArray stream = "bvxn";
    stream += QByteArray(8, '\0');
    putU32(stream, 4, quint32(rawBytes));
    putU32(stream, 8, quint32(payload.size() + 8));
    return stream + payload + QByteArray("\x06\0\0\0\0\0\0\0", 8) + "bvx$";
}

#ifdef QVL_LZFSE_TEST_HEAP_HOOKS
// The most heap in use at any allocation since it was last reset.
std::atomic<size_t> peakHeap = 0;

void notePeak(const volatile void*, size_t)
{
    const size_t now = __sanitizer_get_current_allocated_bytes();
    if (now > peakHeap)
        peakHeap = now;
}

void noteRelease(const volatile void*) {}
#endif

// The format's reference decoder, a separate program beside the checkout.
QString referenceDecoder()
{
    return QStringLiteral(QVL_LZFSE_CHECK);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "could not write " << path.toStdString();
}

struct ReferenceCase {
    std::string name;
    QByteArray stream;
    QByteArray expected;
};

// Runs the reference decoder on each case, a few at a time. For each case:
// nothing when it decodes the stream to the expected bytes, else its reason.
std::vector<std::optional<std::string>> referenceVerdicts(const std::vector<ReferenceCase>& cases)
{
    std::vector<std::optional<std::string>> verdicts(cases.size());
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return verdicts;
    }
    constexpr size_t parallel = 6;
    for (size_t first = 0; first < cases.size(); first += parallel) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (size_t i = first; i < std::min(cases.size(), first + parallel); ++i) {
            const QString stream = dir.filePath(QStringLiteral("%1.lzfse").arg(i));
            const QString expected = dir.filePath(QStringLiteral("%1.bin").arg(i));
            writeBytes(stream, cases[i].stream);
            writeBytes(expected, cases[i].expected);
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(referenceDecoder(), {stream, expected});
            running.push_back(std::move(process));
        }
        for (size_t k = 0; k < running.size(); ++k) {
            QProcess& process = *running[k];
            const bool finished = process.waitForFinished(60'000);
            const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
            if (!finished)
                verdicts[first + k] = "did not finish";
            else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
                verdicts[first + k] = QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(output).toStdString();
        }
    }
    return verdicts;
}

} // namespace lzfse_test

namespace {

using namespace lzfse_test;

TEST(Lzfse, ReferenceVectorsDecodeByteForByte)
{
    const struct {
        const char* name;
        QByteArrayList kinds;
    } cases[] = {
        {"empty", {"bvx$"}},
        {"tiny", {"bvx-", "bvx$"}},
        {"seven", {"bvx-", "bvx$"}},
        {"short-text", {"bvxn", "bvx$"}},
        {"lzvn-boundary", {"bvx2", "bvx$"}},
        {"utf8-names", {"bvx2", "bvx$"}},
        {"random", {"bvx2", "bvx2", "bvx$"}},
        {"zeros", {"bvx2", "bvx$"}},
        {"records-json", {"bvx2", "bvx2", "bvx2", "bvx2", "bvx2", "bvx$"}},
        {"records-json-v1", {"bvx1", "bvx1", "bvx1", "bvx1", "bvx1", "bvx$"}},
        {"mixed-blocks",
         {"bvxn", "bvx-", "bvx2", "bvx2", "bvx2", "bvx2", "bvx2", "bvx1", "bvx1", "bvx1", "bvx1", "bvx1", "bvx$"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = vector(QLatin1String(c.name) + QLatin1String(".lzfse"));
        const QByteArray expected = vector(QLatin1String(c.name) + QLatin1String(".bin"));
        EXPECT_EQ(kindsOf(stream), c.kinds);
        const QByteArray decoded = lzfseDecompress(stream);
        ASSERT_EQ(decoded.size(), expected.size());
        EXPECT_TRUE(decoded == expected);
    }
}

TEST(Lzfse, InvalidVectorsAreRefused)
{
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"invalid-truncated", "A block is cut short."},
        {"invalid-flipped-header", "A block header is malformed."},
        {"invalid-no-end", "The data ends without its end marker."},
        {"invalid-magic", "The data holds a block of an unknown kind."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(vector(QLatin1String(c.name) + QLatin1String(".lzfse"))), std::string(c.reason));
    }
}

TEST(Lzfse, TheDecodedSizeIsReadFromTheHeadersAlone)
{
    for (const qsizetype size : {qsizetype(0), qsizetype(100), qsizetype(5000), qsizetype(3 * 1024 * 1024)}) {
        SCOPED_TRACE(size);
        const QByteArray stream = lzfseCompress(QByteArray(size, 'q'));
        EXPECT_EQ(lzfseDecodedSize(stream), std::optional<qsizetype>(size));
        // No end marker, or a header cut short: no size to trust.
        EXPECT_EQ(lzfseDecodedSize(stream.left(stream.size() - 4)), std::nullopt);
        if (size > 0)
            EXPECT_EQ(lzfseDecodedSize(stream.left(6)), std::nullopt);
    }
    EXPECT_EQ(lzfseDecodedSize(QByteArray("not lzfse at all")), std::nullopt);
}

TEST(Lzfse, BytesAfterTheEndMarkerAreIgnored)
{
    const QByteArray stream = vector(QStringLiteral("short-text.lzfse")) + "bvx-\xff\xff\xff\xff trailing";
    EXPECT_EQ(lzfseDecompress(stream), vector(QStringLiteral("short-text.bin")));
}

TEST(Lzfse, EncodedInputsRoundTrip)
{
    // Runs of blocks of one kind: LZVN under 4 KiB, FSE from there on, raw
    // wherever packing would not make the bytes smaller.
    const struct {
        const char* name;
        QByteArray input;
        QByteArrayList runs;
    } cases[] = {
        {"0 B", {}, {"bvx$"}},
        {"1 B", "x", {"bvx-", "bvx$"}},
        {"7 B", "swim!!!", {"bvx-", "bvx$"}},
        {"4,095 B of text", jsonLikeText(4095), {"bvxn", "bvx$"}},
        {"4 KiB of text", jsonLikeText(4096), {"bvx2", "bvx$"}},
        {"4 KiB of one byte", QByteArray(4096, 'a'), {"bvx2", "bvx$"}},
        {"1 MiB random", randomBytes(1 << 20, 1), {"bvx-", "bvx$"}},
        {"1 MiB of JSON", jsonLikeText(1 << 20), {"bvx2", "bvx$"}},
        {"3 MB of JSON, random and zeros",
         jsonLikeText(1'200'000) + randomBytes(900'000, 2) + QByteArray(900'000, '\0'),
         {"bvx2", "bvx-", "bvx2", "bvx$"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray packed = lzfseCompress(c.input);
        EXPECT_EQ(runsOf(packed), c.runs);
        const QByteArray unpacked = lzfseDecompress(packed);
        ASSERT_EQ(unpacked.size(), c.input.size());
        EXPECT_TRUE(unpacked == c.input);
    }
    // Text packs well; random bytes cost no more than the block headers.
    EXPECT_LT(lzfseCompress(jsonLikeText(1 << 20)).size(), (1 << 20) / 3);
    EXPECT_EQ(lzfseCompress(randomBytes(1 << 20, 1)).size(), (1 << 20) + 12);
}

// Matches at every distance range and length the instructions distinguish,
// with 0 to 5 literals before them, including repeats of the last distance.
TEST(Lzfse, EncodedMatchesOfEveryFormRoundTrip)
{
    QByteArray input = randomBytes(70'000, 3);
    QRandomGenerator random(4);
    qsizetype at = 1000;
    const qsizetype distances[] = {1, 2, 7, 255, 1535, 1536, 5000, 16383, 16384, 40000, 65535};
    while (at < input.size() - 3000) {
        const qsizetype distance = distances[random.bounded(int(std::size(distances)))];
        const qsizetype length = 3 + random.bounded(random.bounded(2) ? 40 : 600);
        if (distance <= at) {
            for (qsizetype i = 0; i < length; ++i)
                input[at + i] = input[at + i - distance];
            at += length;
        }
        at += random.bounded(6);
    }
    const QByteArray packed = lzfseCompress(input);
    EXPECT_EQ(runsOf(packed), (QByteArrayList{"bvx2", "bvx$"}));
    EXPECT_TRUE(lzfseDecompress(packed) == input);
}

TEST(Lzfse, OutputUpToTheCapPassesAndOneByteMoreFails)
{
    const QByteArray stream = vector(QStringLiteral("mixed-blocks.lzfse"));
    const qsizetype size = vector(QStringLiteral("mixed-blocks.bin")).size();
    EXPECT_EQ(lzfseDecompress(stream, size).size(), size);
    EXPECT_EQ(refusal(stream, size - 1), "The data unpacks to more than is allowed.");

    const QByteArray raw = lzfseCompress(QByteArray(100, 'r') + randomBytes(100, 5));
    EXPECT_EQ(lzfseDecompress(raw, 200).size(), 200);
    EXPECT_EQ(refusal(raw, 199), "The data unpacks to more than is allowed.");
}

TEST(Lzfse, EveryTruncatedPrefixIsRefused)
{
    const QByteArray mixed = vector(QStringLiteral("mixed-blocks.lzfse"));
    int decoded = 0;
    for (qsizetype n = 0; n < mixed.size(); ++n) {
        if (!refusal(QByteArrayView(mixed).first(n)).empty())
            continue;
        ++decoded;
        ADD_FAILURE() << "a prefix of " << n << " bytes decodes";
    }
    EXPECT_EQ(decoded, 0);
    // Each prefix in an allocation of its own, so a read past its end is a
    // sanitizer report rather than a read of the rest of the stream.
    for (const char* name : {"short-text", "tiny", "lzvn-boundary", "utf8-names", "zeros"}) {
        SCOPED_TRACE(name);
        const QByteArray stream = vector(QLatin1String(name) + QLatin1String(".lzfse"));
        for (qsizetype n = 0; n < stream.size(); ++n) {
            std::vector<char> copy(stream.constData(), stream.constData() + n);
            EXPECT_FALSE(refusal(QByteArrayView(copy.data(), n)).empty()) << n;
        }
    }
}

// One vector holding every block kind, patched to break one check each.
TEST(Lzfse, HostilePatchesAreRefusedByTheCheckTheyTrip)
{
    const QByteArray base = vector(QStringLiteral("mixed-blocks.lzfse"));
    const std::vector<Block> blocks = blocksOf(base);
    const qsizetype lzvn = firstBlock(blocks, "bvxn").offset;
    const qsizetype raw = firstBlock(blocks, "bvx-").offset;
    const qsizetype packed = firstBlock(blocks, "bvx2").offset;
    const qsizetype full = firstBlock(blocks, "bvx1").offset;
    // The first LZVN block starts with 55 literals, then a match 55 bytes back.
    const qsizetype firstDistance = lzvn + 12 + 2 + 55 + 1;
    ASSERT_EQ(base[firstDistance], char(55));

    const struct {
        const char* check;
        std::function<QByteArray()> patched;
        const char* reason;
    } cases[] = {
        {"bad magic", [&] { return QByteArray(base).replace(lzvn, 4, "bvxz"); },
         "The data holds a block of an unknown kind."},
        {"raw block declaring 4 GiB in a 20-byte file",
         [&] {
             QByteArray file = base.mid(raw, 20);
             putU32(file, 4, 0xffffffff);
             return file;
         },
         "A block is cut short."},
        {"LZVN payload longer than the bytes present",
         [&] {
             QByteArray s = base;
             putU32(s, lzvn + 8, quint32(base.size()));
             return s;
         },
         "A block is cut short."},
        {"LZVN size beyond what its payload can produce",
         [&] {
             QByteArray s = base;
             putU32(s, lzvn + 4, 85 * 136 + 1);
             return s;
         },
         "A block declares more output than its contents can produce."},
        {"distance before the output's start",
         [&] {
             QByteArray s = base;
             s[firstDistance] = char(56);
             return s;
         },
         "A match refers to data before the start of the output."},
        {"LZVN undefined instruction",
         [&] {
             QByteArray s = base;
             s[lzvn + 12] = char(0x70);
             return s;
         },
         "A block holds an undefined instruction."},
        {"LZVN block producing more than declared",
         [&] {
             QByteArray s = base;
             putU32(s, lzvn + 4, 1999);
             return s;
         },
         "A block produces more output than it declares."},
        {"LZVN block producing less than declared",
         [&] {
             QByteArray s = base;
             putU32(s, lzvn + 4, 2001);
             return s;
         },
         "A block produces less output than it declares."},
        {"frequency table with the wrong sum",
         [&] {
             QByteArray s = base;
             s[full + 50] = char(s[full + 50] + 1); // the first L frequency
             return s;
         },
         "A block's frequency table does not add up."},
        {"40,001 literals (full header)",
         [&] {
             QByteArray s = base;
             putU32(s, full + 12, 40001);
             return s;
         },
         "A block holds more literals than allowed."},
        {"40,001 literals (packed header)",
         [&] {
             QByteArray s = base;
             auto* p = reinterpret_cast<uchar*>(s.data()) + packed + 8;
             qToLittleEndian((qFromLittleEndian<quint64>(p) & ~quint64(0xfffff)) | 40001, p);
             return s;
         },
         "A block holds more literals than allowed."},
        {"more literals than the coded bits hold",
         [&] {
             QByteArray s = base;
             putU32(s, full + 12, 40000);
             return s;
         },
         "A block's coded data runs past its end."},
        {"10,001 matches",
         [&] {
             QByteArray s = base;
             putU32(s, full + 16, 10001);
             return s;
         },
         "A block holds more matches than allowed."},
        {"literal state outside its table",
         [&] {
             QByteArray s = base;
             qToLittleEndian(quint16(1024), s.data() + full + 32);
             return s;
         },
         "A block's starting state is out of range."},
        {"D state outside its table",
         [&] {
             QByteArray s = base;
             qToLittleEndian(quint16(256), s.data() + full + 48);
             return s;
         },
         "A block's starting state is out of range."},
        {"unused bits that are not zero",
         [&] {
             QByteArray s = base;
             putU32(s, full + 28, quint32(-7)); // the last byte's top bits are coded data
             return s;
         },
         "A block header is malformed."},
        {"FSE block producing less than declared",
         [&] {
             QByteArray s = base;
             putU32(s, full + 4, qFromLittleEndian<quint32>(s.constData() + full + 4) + 1);
             return s;
         },
         "A block produces less output than it declares."},
        {"packed frequency table longer than its header",
         [&] {
             // One byte moves from the payload to the header, which the
             // frequency codes then no longer fill.
             QByteArray s = base;
             auto* p = reinterpret_cast<uchar*>(s.data()) + packed;
             qToLittleEndian(qFromLittleEndian<quint64>(p + 16) - (quint64(1) << 40), p + 16);
             qToLittleEndian(qFromLittleEndian<quint64>(p + 24) + 1, p + 24);
             return s;
         },
         "A block header is malformed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        // The cap is lifted so that only the check named can refuse.
        EXPECT_EQ(refusal(c.patched(), qsizetype(1) << 40), std::string(c.reason));
    }
}

// Every instruction byte the format leaves undefined, each after a few
// literals so that a match or a further instruction would be possible.
TEST(Lzfse, UndefinedInstructionsAreRefused)
{
    std::vector<int> undefined = {0x1e, 0x26, 0x2e, 0x36, 0x3e};
    for (int b = 0x70; b < 0x80; ++b)
        undefined.push_back(b);
    for (int b = 0xd0; b < 0xe0; ++b)
        undefined.push_back(b);
    std::vector<ReferenceCase> cases;
    for (const int b : undefined) {
        // Eight literals, the instruction, and bytes enough for any operands
        // and literals it might claim.
        const QByteArray payload = QByteArray("\xe8swimmers") + char(b) + QByteArray(8, '\1');
        const QByteArray stream = lzvnStream(payload, 8 + 3 + 10);
        SCOPED_TRACE(b);
        EXPECT_EQ(refusal(stream, qsizetype(1) << 40), "A block holds an undefined instruction.");
        cases.push_back({QByteArray::number(b, 16).toStdString(), stream, QByteArray("swimmers") + QByteArray(13, '\1')});
    }
    // The reference refuses them too, whatever output they were meant for.
    QVL_REQUIRE_REFERENCE_TOOL(referenceDecoder(), "QVL_LZFSE_CHECK");
    const auto verdicts = referenceVerdicts(cases);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(verdicts[i].has_value()) << cases[i].name << " accepted by the reference";
}

TEST(Lzfse, EncodingStaysWithinItsBoundWhateverTheInput)
{
    const struct {
        const char* name;
        QByteArray input;
    } cases[] = {
        // Under 4 KiB the input goes to LZVN, which would pass the raw size
        // here: the block is stored raw instead.
        {"LZVN, medium distances", worstCaseForLzvn(4000, 1610)},
        {"LZVN, small distances", worstCaseForLzvn(4095, 710)},
        {"small distances", worstCaseForLzvn(20'000, 1010)},
        {"medium distances", worstCaseForLzvn(20'000, 2010)},
        {"large distances", worstCaseForLzvn(100'000, 20'010)},
        {"1 MiB and one block more", worstCaseForLzvn((1 << 20) + 5000, 3010)},
        {"random", randomBytes(300'000, 8)},
        {"printable JSON", jsonLikeText(20'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray packed = lzfseCompress(c.input);
        EXPECT_LE(packed.size(), lzfseCompressBound(c.input.size()));
        EXPECT_TRUE(lzfseDecompress(packed) == c.input);
    }
    EXPECT_EQ(kindsOf(lzfseCompress(worstCaseForLzvn(4000, 1610))), (QByteArrayList{"bvx-", "bvx$"}));
    EXPECT_EQ(lzfseCompressBound(0), 12);
}

TEST(Lzfse, EmptyBlocksDecodeInMemoryOfTheOutput)
{
    // 8 MiB of raw blocks that hold nothing, then the same of LZVN blocks
    // whose payload is only the end instruction.
    QByteArray raw;
    for (int i = 0; i < 1024 * 1024; ++i)
        raw += QByteArrayView("bvx-\0\0\0\0", 8);
    raw += "bvx$";
    QByteArray lzvn;
    for (int i = 0; i < 8 * 1024 * 1024 / 20; ++i)
        lzvn += QByteArrayView("bvxn\0\0\0\0\x08\0\0\0\x06\0\0\0\0\0\0\0", 20);
    lzvn += "bvx$";
    for (const QByteArray* stream : {&raw, &lzvn}) {
#ifdef QVL_LZFSE_TEST_HEAP_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(notePeak, noteRelease) != 0;
        ASSERT_TRUE(installed);
        const size_t before = __sanitizer_get_current_allocated_bytes();
        peakHeap = before;
#endif
        EXPECT_TRUE(lzfseDecompress(*stream).isEmpty());
#ifdef QVL_LZFSE_TEST_HEAP_HOOKS
        EXPECT_LT(peakHeap - before, size_t(16) << 20);
#endif
    }
}

// The reference decoder reads what the encoder writes: the fixtures, the
// inputs the round trips above use, every block kind and size boundary.
TEST(LzfseReference, DecodesEveryStreamTheEncoderWrites)
{
    QVL_REQUIRE_REFERENCE_TOOL(referenceDecoder(), "QVL_LZFSE_CHECK");
    std::vector<std::pair<std::string, QByteArray>> inputs;
    const QDir fixtures(test::fixturePath(QStringLiteral("lzfse")));
    for (const QString& name : fixtures.entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name))
        inputs.emplace_back(name.toStdString(), vector(name));
    const QByteArray records = vector(QStringLiteral("records-json.bin"));
    std::vector<qsizetype> sizes;
    for (qsizetype n = 1; n <= 64; ++n)
        sizes.push_back(n);
    for (qsizetype n = 65; n <= 4200; n += 17)
        sizes.push_back(n);
    for (qsizetype n = 4090; n <= 4100; ++n)
        sizes.push_back(n);
    for (const qsizetype n : sizes)
        inputs.emplace_back("records-json.bin, first " + std::to_string(n) + " bytes", records.first(n));
    inputs.emplace_back("text", jsonLikeText(4096));
    inputs.emplace_back("one byte", QByteArray(4096, 'a'));
    inputs.emplace_back("1 MiB random", randomBytes(1 << 20, 1));
    inputs.emplace_back("1 MiB of JSON", jsonLikeText(1 << 20));
    inputs.emplace_back("3 MB", jsonLikeText(1'200'000) + randomBytes(900'000, 2) + QByteArray(900'000, '\0'));
    inputs.emplace_back("worst case, medium distances", worstCaseForLzvn(20'000, 2010));
    inputs.emplace_back("worst case under 4 KiB", worstCaseForLzvn(4000, 1610));
    {
        // Short matches close together (blocks end at 10,000 matches), runs
        // of fresh bytes longer than one count holds (315), and a pattern of
        // few distinct bytes (small tables).
        QRandomGenerator random(11);
        QByteArray shortMatches;
        const QByteArray words[] = {"lane", "heat", "swim", "time", "meet", "pool", "club", "kick"};
        while (shortMatches.size() < 200'000)
            shortMatches += words[random.bounded(8)] + char('0' + random.bounded(10));
        inputs.emplace_back("short matches", shortMatches);
        QByteArray longRuns;
        while (longRuns.size() < 200'000)
            longRuns += randomBytes(300 + random.bounded(1500), random.generate()) + words[random.bounded(8)].repeated(3);
        inputs.emplace_back("long literal runs", longRuns);
        QByteArray fewBytes(100'000, Qt::Uninitialized);
        for (char& c : fewBytes)
            c = "ab"[random.bounded(2)];
        inputs.emplace_back("two symbols", fewBytes);
    }
    for (const qsizetype distance : {1, 2, 7, 255, 1535, 1536, 5000, 16383, 16384, 40000, 65535, 65536, 100'000,
                                     262'139, 262'140}) {
        // A copy of every length up to 300 at one distance, between fresh bytes.
        QByteArray input = randomBytes(distance + 20'000, quint32(distance));
        qsizetype at = distance;
        for (qsizetype length = 3; length < 300 && at + length < input.size(); ++length) {
            for (qsizetype i = 0; i < length; ++i)
                input[at + i] = input[at + i - distance];
            at += length + length % 5;
        }
        inputs.emplace_back("copies at distance " + std::to_string(distance), input);
    }

    std::vector<ReferenceCase> cases;
    for (const auto& [name, input] : inputs) {
        const QByteArray packed = lzfseCompress(input);
        EXPECT_TRUE(lzfseDecompress(packed) == input) << name;
        cases.push_back({name, packed, input});
    }
    const auto verdicts = referenceVerdicts(cases);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(verdicts[i].has_value()) << cases[i].name << ": " << verdicts[i].value_or("");
}

// The longest match each instruction form holds with 0 to 3 literals, in
// streams written here byte by byte: both decoders read them alike.
// Short literal runs and matches are copied in fixed-size moves where the
// input and the output have room: every distance a move could overlap, each
// match long and short, and the output ending at the copy or well after it.
TEST(LzfseReference, ShortCopiesAtEveryDistanceEndAsByteByByteCopies)
{
    const QByteArray lead = "the 32 bytes matches copy from.."; // 32 literals
    std::vector<ReferenceCase> cases;
    int n = 0;
    for (const qsizetype distance : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31}) {
        for (const int length : {3, 8, 9, 16, 17, 30}) {
            for (const int trailing : {0, 3, 20}) {
                // Two of the carried literals in every other case, in the
                // match instruction itself.
                const int carriedCount = (n++ % 2) * 2;
                const QByteArray carried = QByteArray("XY").first(carriedCount);
                const int first = std::min(length, 10 - 2 * carriedCount);
                QByteArray payload = QByteArray(1, char(0xe0)) + char(lead.size() - 16) + lead;
                payload += char((carriedCount << 6) | ((first - 3) << 3) | int(distance >> 8));
                payload += char(distance & 0xff);
                payload += carried;
                // The rest of the match at the same distance, fifteen at most
                // an instruction.
                for (int rest = length - first; rest > 0; rest -= 15)
                    payload += char(0xf0 | std::min(rest, 15));
                const QByteArray tail = QByteArray("0123456789abcdefghijklmnop").first(trailing);
                if (trailing >= 16)
                    payload += QByteArray(1, char(0xe0)) + char(trailing - 16) + tail;
                else if (trailing > 0)
                    payload += char(0xe0 | trailing) + tail;

                QByteArray expected = lead + carried;
                for (int i = 0; i < length; ++i)
                    expected += expected[expected.size() - distance];
                expected += tail;
                const std::string name = "distance " + std::to_string(distance) + ", length " + std::to_string(length)
                    + ", " + std::to_string(carriedCount) + " carried, " + std::to_string(trailing) + " after";
                const QByteArray stream = lzvnStream(payload, expected.size());
                EXPECT_EQ(lzfseDecompress(stream), expected) << name;
                cases.push_back({name, stream, expected});
            }
        }
    }
    QVL_REQUIRE_REFERENCE_TOOL(referenceDecoder(), "QVL_LZFSE_CHECK");
    const auto verdicts = referenceVerdicts(cases);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(verdicts[i].has_value()) << cases[i].name << ": " << verdicts[i].value_or("");
}

TEST(LzfseReference, LongestMatchEachLiteralCountAllows)
{
    const QByteArray prefix = "0123456789abcdef"; // sixteen literals to copy from
    std::vector<ReferenceCase> cases;
    for (int literals = 0; literals <= 3; ++literals) {
        const int longest = 10 - 2 * literals;
        const QByteArray carried = QByteArray("XYZ").first(literals);
        const int field = (literals << 6) | ((longest - 3) << 3);
        const qsizetype distance = 5;
        QByteArray expected = prefix + carried;
        for (int i = 0; i < longest; ++i)
            expected += expected[expected.size() - distance];
        const QByteArray lead = QByteArray(1, char(0xe0 | 15)) + prefix.first(15) + char(0xe1) + prefix.right(1);
        const struct {
            const char* form;
            QByteArray instruction;
        } forms[] = {
            {"small distance", QByteArray(1, char(field | 0)) + char(distance)},
            {"large distance", QByteArray(1, char(field | 7)) + char(distance) + char(0)},
            // A match of three at the distance sets it for the instruction after.
            {"previous distance", QByteArray(1, char(0x00)) + char(distance) + char(field | 6)},
        };
        for (const auto& f : forms) {
            // Without literals a repeat of the distance is a match instruction
            // of its own; this form then does not exist.
            if (literals == 0 && std::string_view(f.form) == "previous distance")
                continue;
            QByteArray out = expected;
            QByteArray payload = lead + f.instruction + carried;
            if (std::string_view(f.form) == "previous distance") {
                // The three-byte match comes before the carried literals.
                out = prefix;
                for (int i = 0; i < 3; ++i)
                    out += out[out.size() - distance];
                out += carried;
                for (int i = 0; i < longest; ++i)
                    out += out[out.size() - distance];
            }
            const QByteArray stream = lzvnStream(payload, out.size());
            const std::string name = std::string(f.form) + ", " + std::to_string(literals) + " literals";
            EXPECT_EQ(lzfseDecompress(stream), out) << name;
            cases.push_back({name, stream, out});
        }
    }
    QVL_REQUIRE_REFERENCE_TOOL(referenceDecoder(), "QVL_LZFSE_CHECK");
    const auto verdicts = referenceVerdicts(cases);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(verdicts[i].has_value()) << cases[i].name << ": " << verdicts[i].value_or("");
}

} // namespace
} // namespace qvl
