// Copies of a shared map share one map until one of them changes it.

#include "sync/state/shared_map.h"
#include "sync/state/sync_ledger.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qvl {
namespace shared_map_test {

using Map = SharedMap<QString, int>;

Map abc()
{
    return Map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}};
}

TEST(SharedMapTest, ACopyIsSharedUntilOneOfThemChanges)
{
    // Each change made to the copy: the copy holds it, the original keeps
    // what it had; reads and removals of what is not there leave them shared.
    struct Case {
        const char* name;
        std::function<void(Map&)> change;
        std::map<QString, int> after;
        bool stillShared;
    };
    const std::map<QString, int> before = abc().toMap();
    const std::vector<Case> cases = {
        {"reads only",
         [](Map& m) {
             (void)m.find(QStringLiteral("a"));
             (void)m.at(QStringLiteral("b"));
             (void)m.contains(QStringLiteral("z"));
             (void)m.lower_bound(QStringLiteral("bb"));
             for (const auto& entry : m)
                 (void)entry;
         },
         before, true},
        {"a key not there removed", [](Map& m) { EXPECT_EQ(m.erase(QStringLiteral("z")), 0u); }, before, true},
        {"a key there emplaced", [](Map& m) { EXPECT_FALSE(m.emplace(QStringLiteral("a"), 7).second); }, before,
         true},
        {"a value set", [](Map& m) { m[QStringLiteral("a")] = 9; },
         {{QStringLiteral("a"), 9}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}}, false},
        {"a value replaced", [](Map& m) { EXPECT_FALSE(m.insert_or_assign(QStringLiteral("c"), 8).second); },
         {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 8}}, false},
        {"a key added", [](Map& m) { EXPECT_TRUE(m.insert_or_assign(QStringLiteral("d"), 4).second); },
         {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}, {QStringLiteral("d"), 4}},
         false},
        {"a key added before the first", [](Map& m) { EXPECT_TRUE(m.emplace(QStringLiteral("0"), 0).second); },
         {{QStringLiteral("0"), 0}, {QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}},
         false},
        {"a key removed", [](Map& m) { EXPECT_EQ(m.erase(QStringLiteral("b")), 1u); },
         {{QStringLiteral("a"), 1}, {QStringLiteral("c"), 3}}, false},
        {"the first key removed", [](Map& m) { EXPECT_EQ(m.erase(QStringLiteral("a")), 1u); },
         {{QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}}, false},
        {"emptied", [](Map& m) { m.clear(); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Map original = abc();
        Map copy = original;
        EXPECT_TRUE(copy.isSameAs(original));
        c.change(copy);
        EXPECT_EQ(copy.toMap(), c.after);
        EXPECT_EQ(copy.size(), c.after.size());
        EXPECT_EQ(copy.isSameAs(original), c.stillShared);
        EXPECT_EQ(original.toMap(), before);
        EXPECT_EQ(copy == original, c.after == before);
        // Found where it is, once the map is no longer one chunk's worth.
        if (!c.after.empty())
            EXPECT_EQ(copy.find(c.after.begin()->first)->second, c.after.begin()->second);
    }

    Map none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_EQ(none.find(QStringLiteral("x")), none.end());
    EXPECT_EQ(none.lower_bound(QStringLiteral("x")), none.end());
    EXPECT_THROW((void)none.at(QStringLiteral("x")), std::out_of_range);
    none[QStringLiteral("x")] = 1;
    EXPECT_EQ(none.size(), 1u);
    EXPECT_EQ(none.erase(QStringLiteral("x")), 1u);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
}

// Thousands of keys, changed in a scattered order through every member that
// changes, against a std::map changed the same way; a snapshot taken now and
// then keeps what it held. Its chunks split as they fill and go as they
// empty, which three keys never show.
TEST(SharedMapTest, ManyScatteredChangesMatchAStdMapAndLeaveSnapshotsAlone)
{
    std::map<QString, int> model;
    for (int i = 0; i < 3000; i += 2)
        model[QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0'))] = i;
    Map map(model);
    EXPECT_EQ(map, model);

    std::vector<std::pair<Map, std::map<QString, int>>> snapshots;
    quint32 state = 12345;
    const auto next = [&state](quint32 below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    for (int step = 0; step < 6000; ++step) {
        const QString key = QStringLiteral("k%1").arg(int(next(3400)), 5, 10, QLatin1Char('0'));
        switch (next(5)) {
        case 0:
            map[key] += 1;
            model[key] += 1;
            break;
        case 1:
            EXPECT_EQ(map.insert_or_assign(key, step).second, model.insert_or_assign(key, step).second);
            break;
        case 2:
            EXPECT_EQ(map.emplace(key, -step).second, model.emplace(key, -step).second);
            break;
        default:
            EXPECT_EQ(map.erase(key), model.erase(key));
            break;
        }
        if (step % 1000 == 0)
            snapshots.emplace_back(map, model);
    }
    // Emptied in the end, from the back, so that whole chunks go.
    for (int step = 0; step < 400; ++step) {
        const QString key = model.rbegin()->first;
        EXPECT_EQ(map.erase(key), 1u);
        model.erase(key);
    }

    EXPECT_EQ(map.size(), model.size());
    EXPECT_EQ(map, model);
    for (const auto& [key, value] : model) {
        const auto it = map.find(key);
        ASSERT_NE(it, map.end()) << key.toStdString();
        EXPECT_EQ(it->second, value);
    }
    // Every key between and beyond, asked for where it would go.
    for (int i = -1; i < 3500; ++i) {
        const QString key = QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')) + QStringLiteral("~");
        const auto want = model.lower_bound(key);
        const auto got = map.lower_bound(key);
        if (want == model.end())
            EXPECT_EQ(got, map.end()) << key.toStdString();
        else
            EXPECT_EQ(got->first, want->first) << key.toStdString();
        EXPECT_EQ(map.contains(key), model.contains(key));
    }
    // Walked backwards too.
    std::vector<QString> backwards;
    for (auto it = map.end(); it != map.begin();)
        backwards.push_back((--it)->first);
    EXPECT_TRUE(std::equal(backwards.begin(), backwards.end(), model.rbegin(), model.rend(),
                           [](const QString& a, const auto& b) { return a == b.first; }));

    for (const auto& [snapshot, held] : snapshots) {
        EXPECT_EQ(snapshot.size(), held.size());
        EXPECT_EQ(snapshot, held);
    }
}

// A reader on another thread walks and looks up a snapshot while this
// thread goes on changing the map it was taken from: the reader sees the
// snapshot whole and unchanged, every time. (Run under the address
// sanitizer, a part changed in place while the reader held it shows.)
TEST(SharedMapTest, AReaderOnAnotherThreadKeepsItsSnapshotWhileTheMapChanges)
{
    std::map<QString, int> initial;
    for (int i = 0; i < 4000; ++i)
        initial[QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0'))] = i;
    Map map(initial);

    struct Handed {
        Map snapshot;
        qint64 sum = 0;
        size_t size = 0;
    };
    std::mutex lock;
    std::condition_variable wake;
    std::optional<Handed> handed;
    bool finished = false;
    std::atomic<int> checked{0};
    std::atomic<int> wrong{0};

    std::thread reader([&] {
        for (;;) {
            Handed mine;
            {
                std::unique_lock held(lock);
                wake.wait(held, [&] { return handed || finished; });
                if (!handed)
                    return;
                mine = std::move(*handed);
                handed.reset();
            }
            // Read it over and over while the writer changes the map.
            for (int pass = 0; pass < 3; ++pass) {
                qint64 sum = 0;
                size_t size = 0;
                QString last;
                bool ordered = true;
                for (const auto& [key, value] : mine.snapshot) {
                    ordered = ordered && (size == 0 || last < key);
                    last = key;
                    sum += value;
                    ++size;
                }
                const bool found = mine.snapshot.find(QStringLiteral("k00007")) != mine.snapshot.end();
                if (!ordered || sum != mine.sum || size != mine.size || size != mine.snapshot.size() || !found)
                    ++wrong;
            }
            ++checked;
        }
    });

    qint64 sum = 0;
    for (const auto& [key, value] : initial)
        sum += value;
    int handedOut = 0;
    for (int round = 0; round < 40; ++round) {
        {
            std::lock_guard held(lock);
            if (!handed) {
                handed = Handed{map, sum, map.size()};
                ++handedOut;
            }
        }
        wake.notify_one();
        // A batch's worth of changes: new keys, changed values, removals.
        for (int i = 0; i < 300; ++i) {
            const int n = (round * 7919 + i * 104729) % 5000;
            const QString key = QStringLiteral("k%1").arg(n, 5, 10, QLatin1Char('0'));
            if (key == QStringLiteral("k00007"))
                continue;
            if (i % 3 == 0) {
                const auto it = map.find(key);
                if (it != map.end()) {
                    sum -= it->second;
                    map.erase(key);
                }
            } else {
                map[key] += 1;
                sum += 1;
            }
        }
    }
    {
        std::lock_guard held(lock);
        finished = true;
    }
    wake.notify_one();
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(checked.load(), 0);
    EXPECT_LE(checked.load(), handedOut);
}

// A copy of a ledger shares its large maps; a change to one copy's entries
// or upload dates is that copy's alone.
TEST(SharedMapTest, CopiesOfALedgerShareTheirEntries)
{
    SyncLedger ledger;
    ledger.entries[QStringLiteral("k")].payloadHash = "h";
    ledger.uploadedAt[QStringLiteral("k")] = syncEpoch().addDays(2);
    ledger.pendingSince[QStringLiteral("p")] = syncEpoch();
    SyncLedger copy = ledger;
    EXPECT_TRUE(copy.entries.isSameAs(ledger.entries));
    EXPECT_TRUE(copy.uploadedAt.isSameAs(ledger.uploadedAt));
    EXPECT_EQ(copy, ledger);

    copy.entries[QStringLiteral("n")].payloadHash = "n";
    copy.uploadedAt.erase(QStringLiteral("k"));
    EXPECT_EQ(ledger.entries.size(), 1u);
    EXPECT_TRUE(ledger.uploadedAt.contains(QStringLiteral("k")));
    EXPECT_NE(copy, ledger);

    // Written and read back as before.
    const auto bytes = copy.toPropertyList();
    ASSERT_TRUE(bytes);
    const auto read = SyncLedger::fromPropertyList(*bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, copy);
}

} // namespace shared_map_test
} // namespace qvl
