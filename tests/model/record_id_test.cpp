#include "model/athlete.h"
#include "model/record_id.h"
#include "model/swim_result.h"

#include <gtest/gtest.h>

#include <QSet>

#include <thread>
#include <vector>

namespace qvl {
namespace record_id_test {
namespace {

// Well-formed version 4 ids, none repeated, on one thread and across
// several (each thread has its own generator, which must not share a seed).
TEST(RecordID, RandomVersionFourIdsNeverRepeat)
{
    constexpr int perThread = 50000;
    std::vector<std::vector<QUuid>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& ids : drawn)
        threads.emplace_back([&ids] {
            ids.reserve(perThread);
            for (int i = 0; i < perThread; ++i)
                ids.push_back(newRecordID());
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 1000; ++i)
        drawn[0].push_back(newRecordID());

    QSet<QUuid> seen;
    int highBitsSet = 0;
    for (const auto& ids : drawn) {
        for (const QUuid& id : ids) {
            ASSERT_EQ(id.version(), QUuid::Random) << id.toString().toStdString();
            ASSERT_EQ(id.variant(), QUuid::DCE) << id.toString().toStdString();
            ASSERT_FALSE(id.isNull());
            seen.insert(id);
            highBitsSet += (id.data1 >> 31) & 1;
        }
    }
    const qsizetype total = 4 * perThread + 1000;
    EXPECT_EQ(seen.size(), total);
    // The free bits are random: the top bit is set in about half of them.
    EXPECT_GT(highBitsSet, total * 45 / 100);
    EXPECT_LT(highBitsSet, total * 55 / 100);
}

TEST(RecordID, NewRecordsTakeFreshIds)
{
    const Athlete a;
    const Athlete b;
    const SwimResult r;
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.id, r.id);
    EXPECT_EQ(a.id.version(), QUuid::Random);
}

} // namespace
} // namespace record_id_test
} // namespace qvl
