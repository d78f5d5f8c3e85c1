// LENEX archives that claim far more than any meet holds: a 500 MB document
// deflated into a couple of megabytes is refused with a message before it is
// inflated, quickly and in little memory.

#include "common/peak_memory.h"
#include "formats/lenex/lenex_meet.h"
#include "platform/error.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace qvl::test {
namespace lenex_budget_test {
namespace {

void put16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void put32(QByteArray& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

// A zip archive of one deflated member: `head` followed by `filler` repeated
// (zeros when empty) up to `size` bytes, compressed as it is generated so the
// test never holds it.
QByteArray bombArchive(const QString& name, const QByteArray& head, std::uint32_t size,
                       const QByteArray& filler = {})
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray compressed;
    QByteArray chunk = filler.isEmpty() ? QByteArray(1 << 20, '\0') : filler.repeated((1 << 20) / filler.size());
    uLong crc = crc32_z(0, nullptr, 0);
    QByteArray out(1 << 16, Qt::Uninitialized);
    std::uint32_t left = size;
    bool first = true;
    while (left > 0) {
        QByteArray in = first ? head + chunk.left(chunk.size() - head.size()) : chunk;
        first = false;
        in.truncate(qsizetype(std::min<std::uint32_t>(left, std::uint32_t(in.size()))));
        left -= std::uint32_t(in.size());
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(in.constData()), z_size_t(in.size()));
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = uInt(in.size());
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(out.size());
            deflate(&zs, flush);
            compressed.append(out.constData(), out.size() - qsizetype(zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);

    const QByteArray nameBytes = name.toUtf8();
    QByteArray zip;
    put32(zip, 0x04034b50);
    put16(zip, 20);
    put16(zip, 0);
    put16(zip, 8);
    put32(zip, 0);
    put32(zip, std::uint32_t(crc));
    put32(zip, std::uint32_t(compressed.size()));
    put32(zip, size);
    put16(zip, std::uint16_t(nameBytes.size()));
    put16(zip, 0);
    zip += nameBytes + compressed;
    const std::uint32_t central = std::uint32_t(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, 20);
    put16(zip, 20);
    put16(zip, 0);
    put16(zip, 8);
    put32(zip, 0);
    put32(zip, std::uint32_t(crc));
    put32(zip, std::uint32_t(compressed.size()));
    put32(zip, size);
    put16(zip, std::uint16_t(nameBytes.size()));
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 0);
    put32(zip, 0);
    put32(zip, 0);
    zip += nameBytes;
    const std::uint32_t centralSize = std::uint32_t(zip.size()) - central;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, centralSize);
    put32(zip, central);
    put16(zip, 0);
    return zip;
}

TEST(LenexBudget, ADocumentInflatingTo500MBIsRefusedBeforeItIsInflated)
{
    const QByteArray archive = bombArchive(QStringLiteral("meet.lef"), "<?xml version=\"1.0\"?><LENEX version=\"3.0\">",
                                           500u * 1024 * 1024);
    // A file of a couple of megabytes (deflate at its fastest level).
    ASSERT_LT(archive.size(), 4 * 1024 * 1024);
    QString title;
    QString detail;
    try {
        (void)LenexMeet::read(archive);
    } catch (const Error& e) {
        title = e.title();
        detail = e.detail();
    }
    EXPECT_EQ(title, QStringLiteral("The LENEX file is too large to read."));
    EXPECT_TRUE(detail.contains(QStringLiteral("meet.lef"))) << detail.toStdString();

    const long rise = peakRiseMegabytes([&] {
        try {
            (void)LenexMeet::read(archive);
        } catch (const Error&) {
        }
    });
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, 64);

    // Within the limit the same kind of archive reads as usual.
    const QByteArray document = "<?xml version=\"1.0\"?><LENEX version=\"3.0\"></LENEX>";
    const QByteArray small = bombArchive(QStringLiteral("meet.lef"), document, std::uint32_t(document.size()));
    EXPECT_TRUE(LenexMeet::read(small).has_value());
}

// A 61 KB archive whose document nests 21 million elements deep (63 MB, just
// within the document limit) took a second to refuse: the whole document
// was inflated before the walk met the first element past the depth limit.
// Its first bytes are enough.
TEST(LenexBudget, AnArchiveNestingMillionsDeepIsRefusedFromItsFirstBytes)
{
    const QByteArray head = "<?xml version=\"1.0\"?><LENEX version=\"3.0\">";
    const QByteArray archive = bombArchive(QStringLiteral("meet.lef"), head, 21'000'000u * 3, "<a>");
    ASSERT_LT(archive.size(), 512 * 1024);
    QString title;
    QElapsedTimer timer;
    timer.start();
    try {
        (void)LenexMeet::read(archive);
    } catch (const Error& e) {
        title = e.title();
    }
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(title, QStringLiteral("The LENEX file is nested too deeply."));
    // 2 ms in the sanitizer build, against 280 ms when the whole document
    // was inflated first: a figure only, since a busy machine stretches it.
    std::printf("[ measured ] refused in %lld ms\n", qlonglong(elapsed));

    // Inflated whole, the document alone would take 63 MB.
    const long rise = peakRiseMegabytes([&] {
        try {
            (void)LenexMeet::read(archive);
        } catch (const Error&) {
        }
    });
    EXPECT_LT(rise, 32);
}

// A document listing more athletes or more swims than one import takes is
// refused as it is read, at the first one past the bound; one listing as
// many as it takes reads. Small bounds show where the count stops, then the
// real bound once.
TEST(LenexBudget, AthletesAndSwimsPastTheirBoundsAreRefused)
{
    const QByteArray head = R"(<?xml version="1.0"?><LENEX version="3.0"><MEETS><MEET name="Big" course="LCM">)"
                            R"(<SESSIONS><SESSION date="2024-06-07"><EVENTS><EVENT eventid="1" gender="M" )"
                            R"(number="1"><SWIMSTYLE distance="50" relaycount="1" stroke="FREE"/></EVENT>)"
                            R"(</EVENTS></SESSION></SESSIONS><CLUBS><CLUB name="C" code="C"><ATHLETES>)";
    const QByteArray tail = "</ATHLETES></CLUB></CLUBS></MEET></MEETS></LENEX>";
    const QByteArray athlete = R"(<ATHLETE athleteid="1" firstname="A" lastname="B" gender="M"/>)";
    const auto athletes = [&](qint64 n) { return head + athlete.repeated(n) + tail; };
    // One swimmer's swims, each of its own time (one time twice would be
    // one swim listed twice), and `listedAgain` listings of its first swim
    // under another ranking, which are no swims of their own.
    const auto swims = [&](qint64 n, qint64 listedAgain = 0) {
        QByteArray doc = head + R"(<ATHLETE athleteid="1" firstname="A" lastname="B" gender="M"><RESULTS>)";
        char swim[96];
        for (qint64 i = 0; i < n; ++i) {
            const qint64 t = 3000 + i;
            std::snprintf(swim, sizeof swim, R"(<RESULT eventid="1" swimtime="00:%02d:%02d.%02d"/>)", int(t / 6000),
                          int(t / 100 % 60), int(t % 100));
            doc += swim;
        }
        doc += QByteArray(R"(<RESULT eventid="1" swimtime="00:00:30.00"/>)").repeated(listedAgain);
        return doc + "</RESULTS></ATHLETE>" + tail;
    };
    const LenexReadBounds small{3, 3};
    const QString tooManyAthletes = QStringLiteral("It lists more than 3 athletes; one import takes at most that "
                                                   "many. Nothing was imported.");
    const QString tooManySwims = QStringLiteral("It lists more than 3 swims; one import takes at most that many. "
                                                "Nothing was imported.");
    struct Row {
        const char* what;
        QByteArray document;
        LenexReadBounds bounds;
        QString refusal; // empty: reads
    };
    const Row rows[] = {
        {"as many athletes as it takes", athletes(3), small, {}},
        {"one athlete more", athletes(4), small, tooManyAthletes},
        {"as many swims as it takes", swims(3), small, {}},
        {"as many swims, one listed again under other rankings", swims(3, 5), small, {}},
        {"one swim more", swims(4), small, tooManySwims},
        {"one athlete more than the real bound", athletes(maxLenexAthletes + 1), LenexReadBounds{},
         QStringLiteral("It lists more than 250,000 athletes; one import takes at most that many. Nothing was "
                        "imported.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::optional<LenexMeet> meet;
        QString title;
        QString detail;
        try {
            meet = LenexMeet::read(row.document, row.bounds);
        } catch (const Error& e) {
            title = e.title();
            detail = e.detail();
        }
        if (row.refusal.isEmpty()) {
            ASSERT_TRUE(meet);
            EXPECT_TRUE(title.isEmpty()) << title.toStdString();
            EXPECT_EQ(meet->athletesWithoutSwims.size() + meet->results.size(), 3u);
        } else {
            EXPECT_FALSE(meet);
            EXPECT_EQ(title, QStringLiteral("The LENEX file is too large to import."));
            EXPECT_EQ(detail, row.refusal);
        }
    }
}

} // namespace
} // namespace lenex_budget_test
} // namespace qvl::test
