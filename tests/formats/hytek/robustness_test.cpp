// Every prefix of a small file of each kind, and many seeded corruptions of
// it, read without a crash (the sanitizers watch) and within the readers'
// bounds.

#include "formats/hytek/ev3_meet.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hytek_records.h"
#include "formats/hytek/hytek_standards.h"
#include "store/document/text_decoding.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace qvl {
namespace {

// Feeds damaged versions of one sample file per format to its reader and checks that whatever
// comes back stays within fixed limits. A shared sweep makes the inputs, first the truncated ones
// and then the randomly edited ones, and hands each to a callback that parses and checks it. A
// reader may refuse an input, and only accepted ones are checked.
constexpr int kCorruptions = 1000;

// Overwrites, inserts, deletes or repeats a few bytes; the same seed gives
// the same corruptions on every run.
QByteArray corrupted(const QByteArray& original, std::mt19937& rng)
{
    QByteArray b = original;
    const int edits = std::uniform_int_distribution<int>(1, 8)(rng);
    // From one to eight edits, each working on the result of the one before, so damage can pile up
    // in one place.
    for (int i = 0; i < edits; ++i) {
        // Earlier removals may have emptied the array. A distribution from 0 to -1 is not allowed,
        // so position 0 is used then.
        const qsizetype at = b.isEmpty() ? 0 : std::uniform_int_distribution<qsizetype>(0, b.size() - 1)(rng);
        const char byte = char(std::uniform_int_distribution<int>(0, 255)(rng));
        switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
        case 0:
            if (!b.isEmpty())
                b[at] = byte;
            break;
        case 1:
            b.insert(at, byte);
            break;
        case 2:
            // The count may reach past the end, and remove() then cuts off just what is there.
            b.remove(at, std::uniform_int_distribution<qsizetype>(1, 16)(rng));
            break;
        case 3:
            // mid() returns a copy of up to 200 bytes before insert() changes the array, so a
            // piece of the file is doubled in place.
            b.insert(at, b.mid(at, std::uniform_int_distribution<qsizetype>(1, 200)(rng)));
            break;
        default:
            // Digits and field characters stress the number readers.
            if (!b.isEmpty())
                b[at] = "0123456789.-+ ;*>\r\nMFXSPLYQ"[std::uniform_int_distribution<int>(0, 27)(rng)];
            break;
        }
    }
    return b;
}

// The callback's ASSERT macros return only from the callback, so the sweep carries on after a
// failure and can report several.
void sweep(const QString& fixture, const std::function<void(const QByteArray&)>& read)
{
    const QByteArray original = test::readFixture(QStringLiteral("hytek/") + fixture);
    ASSERT_FALSE(original.isEmpty());
    // Includes both the empty input and the whole file: three bytes would give four prefixes.
    for (qsizetype n = 0; n <= original.size(); ++n)
        read(original.left(n));
    std::mt19937 rng(20240305);
    // Each corruption starts from the original again, while the generator runs on, so the inputs
    // differ from one another.
    for (int i = 0; i < kCorruptions; ++i)
        read(corrupted(original, rng));
}

TEST(HytekRobustness, Hy3PrefixesAndCorruptions)
{
    sweep(QStringLiteral("mm4_ymca_col92_division_citizenship.hy3"), [](const QByteArray& bytes) {
        const HY3File file = HY3File::parse(decodeTextFile(bytes));
        for (const HY3Team& team : file.teams) {
            for (const HY3Athlete& a : team.athletes) {
                for (const HY3Entry& e : a.entries) {
                    ASSERT_LE(e.numDives, 20);
                    for (const HY3RoundResult& r : e.results)
                        ASSERT_LE(r.splits.size(), 1000u);
                }
            }
            for (const HY3Relay& r : team.relays) {
                // Legs beyond the usual four are allowed up to order 8, but an order or athlete
                // number of zero must not get through.
                for (const HY3RelayLeg& leg : r.legs)
                    ASSERT_TRUE(leg.order >= 1 && leg.order <= 8 && leg.athleteNumber >= 1);
            }
        }
    });
}

TEST(HytekRobustness, Ev3PrefixesAndCorruptions)
{
    sweep(QStringLiteral("Meet Events-2026 Tennessee Invitational-17Nov2026-002.ev3"), [](const QByteArray& bytes) {
        const auto meet = EV3Meet::parse(decodeTextFile(bytes));
        if (!meet)
            return;
        for (const MeetEvent& e : meet->events)
            ASSERT_TRUE(e.numDives >= 0 && e.numDives <= 20);
    });
}

TEST(HytekRobustness, StdPrefixesAndCorruptions)
{
    sweep(QStringLiteral("standards.std"), [](const QByteArray& bytes) {
        const auto set = parseHytekStandards(bytes, QStringLiteral("s.std"));
        if (!set)
            return;
        // Whole-number division: 2,600 bytes allow at most 10 rows, so the row count cannot
        // outgrow the input.
        ASSERT_LE(qsizetype(set->rows.size()), bytes.size() / 260);
        ASSERT_LE(set->designators.size(), 12u);
    });
}

TEST(HytekRobustness, RecPrefixesAndCorruptions)
{
    sweep(QStringLiteral("records.rec"), [](const QByteArray& bytes) {
        const auto set = parseHytekRecords(bytes, QStringLiteral("r.rec"));
        if (!set)
            return;
        // With 1,200 bytes at most 9 rows are allowed. Below 120 bytes the limit is -1, which even
        // an empty set exceeds, so the reader must refuse such short input.
        ASSERT_LE(qsizetype(set->rows.size()), bytes.size() / 120 - 1);
    });
}

} // namespace
} // namespace qvl
