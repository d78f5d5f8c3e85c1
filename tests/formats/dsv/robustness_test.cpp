// Damaged input never crashes the loading and reading.

#include "dsv_test_support.h"

#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_writer.h"
#include "store/backups/zip_writer.h"

#include <cmath>
#include <limits>

#include <random>

namespace qvl::dsv {
namespace {

// Loading and reading as the program does it; refusals are fine.
void load(const QByteArray& bytes)
{
    // An empty optional means the bytes were not taken as a list, which is a valid end for damaged
    // input.
    const std::optional<QByteArray> list = extractListData(bytes);
    if (!list)
        return;
    try {
        // ReadError is the one exception caught here. Another type would leave the function and
        // fail the calling test, so the parser may refuse a list in this way only. A document that
        // is returned must have a version from 6 to 8.
        const Document d = parseDocument(decodeText(*list));
        EXPECT_TRUE(d.version >= 6 && d.version <= 8);
    } catch (const ReadError&) {
    }
}

TEST(DsvRobustness, EveryPrefixOfAListPlainAndZipped)
{
    const QByteArray bytes = qvl::test::readFixture(test::twist);
    ZipWriter writer;
    writer.add(QStringLiteral("a.dsv7"), bytes);
    // The fixed moment keeps the archive's dates the same in each run, so a prefix length that
    // fails can be tried again.
    const QByteArray zipped = writer.archiveData(QDateTime(QDate(2025, 1, 1), QTime(12, 0)));
    // The plain list is cut in steps of 7 bytes, the archive at each byte. Both loops begin with
    // empty input, and the second one ends with the whole archive.
    for (qsizetype n = 0; n <= bytes.size(); n += 7)
        load(bytes.first(n));
    for (qsizetype n = 0; n <= zipped.size(); ++n)
        load(zipped.first(n));
}

TEST(DsvRobustness, SeededByteFlips)
{
    const QByteArray original = qvl::test::readFixture(test::dresdenDefinition);
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    std::mt19937 random(56);
    for (int round = 0; round < 1000; ++round) {
        // Each round starts from a fresh copy, so damage does not add up. At most 8 bytes differ,
        // because a position can be drawn twice or get its old value again.
        QByteArray bytes = original;
        for (int flips = 0; flips < 8; ++flips) {
            const auto at = qsizetype(random() % std::uint32_t(bytes.size()));
            bytes[at] = char(random() & 0xFF);
        }
        load(bytes);
    }
}

TEST(DsvRobustness, ExtremeValuesPassThroughBothWriters)
{
    // The largest 64-bit value, 2^63 - 1: adding 1 to it anywhere in the writers would overflow.
    // Its negative, used in a ranking below, still fits.
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    Document d;
    d.sessions = {Session{huge, QDate(2025, 1, 1), {}, {}, {}, false}};
    Event e;
    e.number = huge;
    e.round = QStringLiteral("F");
    e.session = huge;
    e.swimmers = huge;
    e.distance = huge;
    e.stroke = QStringLiteral("F");
    e.exercise = QStringLiteral("GL");
    e.qualifyingNumber = huge;
    d.events = {e};
    d.rankings = {Ranking{huge, QStringLiteral("F"), huge, QStringLiteral("AK"), QStringLiteral("999999999+"), {}, {}, {}},
                  Ranking{huge, QStringLiteral("F"), -huge, QStringLiteral("JG"), QStringLiteral("-999999999"), QStringLiteral("999999999"), {}, {}}};
    d.fees = {Fee{QStringLiteral("WKMELDEGELD"), HUGE_VAL, huge}};
    d.clubs = {Club{QStringLiteral("SV"), huge, huge, {}, {}}};
    Result r;
    r.event = huge;
    r.round = QStringLiteral("F");
    r.person = huge;
    r.place = huge;
    r.ranking = huge;
    r.birthYear = huge;
    r.dsvID = huge;
    r.time = HUGE_VAL;
    d.results = {r};
    RelayResult q;
    q.event = huge;
    q.round = QStringLiteral("F");
    q.relay = huge;
    // NaN differs from infinity in that comparisons with it are false, so a plain range check can
    // treat the two differently.
    q.time = std::nan("");
    d.relayResults = {q};
    d.relaySplits = {Split{huge, huge, QStringLiteral("F"), huge, huge, HUGE_VAL}, Split{huge, huge, QStringLiteral("F"), 2, 10, 1.0}};
    d.relayMembers = {RelayMember{huge, huge, {}, 0, QStringLiteral("X"), huge, huge, {}, huge, {}, {}}};
    // Each list type must come back without a warning, so whatever the writer puts in place of an
    // extreme value has to be readable.
    for (ListType type : allListTypes) {
        const Document again = parseDocument(writeList(d, type, 8));
        EXPECT_TRUE(again.warnings.isEmpty());
    }
    const QByteArray xml = lenexData(d, {}, QDate(2025, 6, 1));
    // All digits must survive. A detour through a double would round the number up to
    // 9223372036854775808.
    EXPECT_TRUE(xml.contains("eventid=\"9223372036854775807\""));
    EXPECT_FALSE(xml.contains("inf"));
    EXPECT_FALSE(xml.contains("nan"));
}

TEST(DsvRobustness, ListsAbove64MegabytesAreNotTaken)
{
    QByteArray big("FORMAT:Wettkampfergebnisliste;7;\n");
    // Fills the list up to exactly maxListBytes, header included. That size is still taken; the
    // one byte added next takes it over the limit.
    big.append(QByteArray(maxListBytes - big.size(), 'x'));
    EXPECT_TRUE(extractListData(big));
    big.append('x');
    EXPECT_FALSE(extractListData(big));
}

} // namespace
} // namespace qvl::dsv
