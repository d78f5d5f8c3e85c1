// The record list that shares each element between its copies: a write copies
// only the element written, reads never copy, and the list still behaves as a
// list (order, removal, sorting, conversion to and from QList).

#include "model/database_index.h"
#include "model/shared_list.h"
#include "model/team_database.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvl {
namespace {

SharedList<QString> letters(const char* text)
{
    SharedList<QString> list;
    for (const char* c = text; *c; ++c)
        list.append(QString(QChar::fromLatin1(*c)));
    return list;
}

QString joined(const SharedList<QString>& list)
{
    QString out;
    for (const QString& s : list)
        out += s;
    return out;
}

// True when the two lists hold the very same element object at `i`.
template <typename T>
bool sameElement(const SharedList<T>& a, const SharedList<T>& b, qsizetype i)
{
    return &a.at(i) == &b.at(i);
}

TEST(SharedList, AWriteCopiesOnlyTheElementWritten)
{
    const SharedList<QString> original = letters("abcd");
    SharedList<QString> copy = original;
    for (qsizetype i = 0; i < original.size(); ++i)
        EXPECT_TRUE(sameElement(original, copy, i)) << i;

    // Each way of writing one element: it alone leaves the shared storage.
    struct Case {
        const char* name;
        void (*write)(SharedList<QString>&);
        qsizetype written;
    };
    const Case cases[] = {
        {"operator[]", [](SharedList<QString>& l) { l[2] = QStringLiteral("X"); }, 2},
        {"front", [](SharedList<QString>& l) { l.front() = QStringLiteral("X"); }, 0},
        {"last", [](SharedList<QString>& l) { l.last() = QStringLiteral("X"); }, 3},
        {"iterator", [](SharedList<QString>& l) { *(l.begin() + 1) = QStringLiteral("X"); }, 1},
        {"replace", [](SharedList<QString>& l) { l.replace(3, QStringLiteral("X")); }, 3},
    };
    for (const Case& c : cases) {
        SharedList<QString> written = original;
        c.write(written);
        EXPECT_EQ(joined(original), QStringLiteral("abcd")) << c.name;
        EXPECT_EQ(written.at(c.written), QStringLiteral("X")) << c.name;
        for (qsizetype i = 0; i < original.size(); ++i)
            EXPECT_EQ(sameElement(original, written, i), i != c.written) << c.name << " " << i;
    }
}

TEST(SharedList, ReadingThroughAWritableListCopiesNothing)
{
    const SharedList<QString> original = letters("abc");
    SharedList<QString> copy = original;
    qsizetype seen = 0;
    for (const QString& s : std::as_const(copy))
        seen += s.size();
    seen += copy.at(1).size() + std::as_const(copy)[2].size() + copy.constFirst().size();
    const auto found = std::find(copy.cbegin(), copy.cend(), QStringLiteral("b"));
    EXPECT_EQ(found - copy.cbegin(), 1);
    EXPECT_EQ(seen, 6);
    for (qsizetype i = 0; i < original.size(); ++i)
        EXPECT_TRUE(sameElement(original, copy, i)) << i;
}

TEST(SharedList, RemovalSortingAndInsertionKeepTheOtherCopyWhole)
{
    const SharedList<QString> original = letters("dbca");

    SharedList<QString> removed = original;
    EXPECT_EQ(removed.removeIf([](const QString& s) { return s == QStringLiteral("b"); }), 1);
    removed.removeAt(0);
    EXPECT_EQ(joined(removed), QStringLiteral("ca"));
    EXPECT_EQ(&removed.at(0), &original.at(2)); // the kept elements stay shared

    SharedList<QString> sorted = original;
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(joined(sorted), QStringLiteral("abcd"));

    SharedList<QString> grown = original;
    grown.insert(1, QStringLiteral("x"));
    grown.prepend(QStringLiteral("<"));
    grown.append(QStringLiteral(">"));
    grown.resize(grown.size() + 1);
    EXPECT_EQ(joined(grown), QStringLiteral("<dxbca>"));
    EXPECT_EQ(grown.size(), 8);
    EXPECT_TRUE(grown.last().isEmpty());

    SharedList<QString> taken = original;
    EXPECT_EQ(taken.takeAt(1), QStringLiteral("b"));
    taken.erase(taken.cbegin(), taken.cbegin() + 1);
    EXPECT_EQ(joined(taken), QStringLiteral("ca"));

    EXPECT_EQ(joined(original), QStringLiteral("dbca"));
}

// A short list (an index group) edited where it stands: members take other
// nodes of a source list, others leave; the kept members stay the very
// nodes they were, whether the list's block was its own or shared with a
// copy, which keeps what it held. A list of a whole chunk or more is left
// to the other edits and unchanged.
TEST(SharedList, AShortListEditedInPlaceKeepsItsNodesAndItsCopies)
{
    const SharedList<QString> source = letters("XYZ");
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared with a copy" : "its own");
        SharedList<QString> list = letters("abcdef");
        const SharedList<QString> copy = shared ? list : SharedList<QString>();
        const QString* c = &list.at(2);
        const QString* f = &list.at(5);
        ASSERT_TRUE(list.editShortList({{1, 0}, {4, 2}}, {0, 3}, source));
        EXPECT_EQ(joined(list), QStringLiteral("XcZf"));
        EXPECT_EQ(&list.at(0), &source.at(0));
        EXPECT_EQ(&list.at(1), c);
        EXPECT_EQ(&list.at(2), &source.at(2));
        EXPECT_EQ(&list.at(3), f);
        if (shared) {
            EXPECT_EQ(joined(copy), QStringLiteral("abcdef"));
            EXPECT_EQ(&copy.at(2), c);
        }
        ASSERT_TRUE(list.editShortList({}, {0, 1, 2, 3}, source));
        EXPECT_TRUE(list.isEmpty());
    }
    EXPECT_EQ(joined(source), QStringLiteral("XYZ"));

    SharedList<QString> whole;
    for (qsizetype i = 0; i < SharedList<QString>::ChunkSize; ++i)
        whole.append(QString::number(i));
    EXPECT_FALSE(whole.editShortList({{0, 0}}, {1}, source));
    EXPECT_EQ(whole.size(), SharedList<QString>::ChunkSize);
    EXPECT_EQ(whole.at(0), QStringLiteral("0"));
    EXPECT_EQ(whole.at(1), QStringLiteral("1"));
}

// Sorting by moving nodes: the order std::stable_sort gives (equal elements
// keep theirs), every element still the node it was, and a list already in
// order left as the very storage it was. Long enough to span chunks.
TEST(SharedList, StableSortByMovesNodesAndLeavesASortedListAlone)
{
    SharedList<std::pair<int, int>> list;
    for (int i = 0; i < 700; ++i)
        list.append({(i * 37) % 11, i});
    const SharedList<std::pair<int, int>> before = list;
    const auto byFirst = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };

    list.stableSortBy(byFirst);
    std::vector<std::pair<int, int>> expected(before.cbegin(), before.cend());
    std::stable_sort(expected.begin(), expected.end(), byFirst);
    ASSERT_EQ(list.size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list.at(i), expected[std::size_t(i)]) << i;
        EXPECT_EQ(&list.at(i), &before.at(list.at(i).second)) << "the element is still its node, " << i;
    }

    const SharedList<std::pair<int, int>> sorted = list;
    list.stableSortBy(byFirst);
    EXPECT_TRUE(list.isSharedWith(sorted));

    // Only the chunks from the first element that moves on are written:
    // one element that goes among the last few leaves the first chunks
    // shared.
    SharedList<std::pair<int, int>> nearly = sorted;
    nearly.append({9, 1000});
    const SharedList<std::pair<int, int>> appended = nearly;
    nearly.stableSortBy(byFirst);
    EXPECT_TRUE(std::is_sorted(nearly.cbegin(), nearly.cend(), byFirst));
    EXPECT_EQ(nearly.size(), 701);
    EXPECT_TRUE(nearly.sharesChunkWith(appended, 0));
    EXPECT_TRUE(nearly.sharesChunkWith(appended, 300));
    EXPECT_EQ(appended.back(), std::make_pair(9, 1000)) << "the copy keeps its order";
}

TEST(SharedList, CopiesToAndFromQListAndComparesByValue)
{
    const QList<QString> plain{QStringLiteral("a"), QStringLiteral("b")};
    const SharedList<QString> shared = plain;
    const QList<QString> back = shared.toList();
    EXPECT_EQ(back, plain);
    // Copying every record back into a QList is asked for by name, never
    // done by an initialisation or an argument that happens to want a QList.
    static_assert(!std::is_convertible_v<const SharedList<QString>&, QList<QString>>);
    static_assert(!std::is_constructible_v<QList<QString>, const SharedList<QString>&>);
    EXPECT_EQ(shared, letters("ab"));
    EXPECT_NE(shared, letters("ba"));
    EXPECT_NE(shared, letters("abc"));
    EXPECT_EQ(shared.indexOf(QStringLiteral("b")), 1);
    EXPECT_FALSE(shared.contains(QStringLiteral("c")));
    EXPECT_EQ(shared.value(5, QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(joined(shared.mid(1)), QStringLiteral("b"));
}

TEST(SharedList, RepeatedWritesNeverReachAnEarlierCopy)
{
    // An autosave encodes a snapshot on a worker while the window keeps
    // editing: the edited list must never write into the snapshot's records,
    // also once its elements are its own.
    SharedList<QString> edited = letters("abcdefgh");
    const SharedList<QString> snapshot = edited;
    for (int round = 0; round < 100; ++round)
        for (qsizetype i = 0; i < edited.size(); ++i)
            edited[i] += QStringLiteral("!");
    EXPECT_EQ(joined(snapshot), QStringLiteral("abcdefgh"));
    EXPECT_EQ(edited.at(0).size(), 101);
}

TEST(SharedList, TheIndexGroupsShareTheDatabaseRecords)
{
    TeamDatabase db;
    Athlete athlete;
    db.athletes.append(athlete);
    Meet meet;
    db.meets.append(meet);
    for (int i = 0; i < 3; ++i) {
        SwimResult r;
        r.meetID = meet.id;
        r.athleteID = i == 1 ? std::nullopt : std::optional<QUuid>(athlete.id);
        r.time = 30 + i;
        db.results.append(r);
        MeetEntry e;
        e.meetID = meet.id;
        db.entries.append(e);
    }
    const DatabaseIndex index(db);
    const SharedList<SwimResult>& byMeet = index.resultsByMeet[meet.id];
    const SharedList<SwimResult>& byAthlete = index.resultsByAthlete[athlete.id];
    ASSERT_EQ(byMeet.size(), 3);
    ASSERT_EQ(byAthlete.size(), 2);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(&byMeet.at(i), &db.results.at(i)) << i;
    EXPECT_EQ(&byAthlete.at(0), &db.results.at(0));
    EXPECT_EQ(&byAthlete.at(1), &db.results.at(2));
    EXPECT_EQ(&index.entriesByMeet[meet.id].at(2), &db.entries.at(2));

    // A later edit of the database leaves what the index holds alone.
    TeamDatabase edited = db;
    edited.results[0].time = 99;
    EXPECT_EQ(byMeet.at(0).time, 30);
    EXPECT_EQ(&byMeet.at(1), &edited.results.at(1));
}

// Lists of the sizes around a chunk's, with element i holding i.
constexpr qsizetype kChunk = SharedList<int>::ChunkSize;

SharedList<int> counting(qsizetype n)
{
    SharedList<int> list;
    for (qsizetype i = 0; i < n; ++i)
        list.append(int(i));
    return list;
}

std::vector<int> countingModel(qsizetype n)
{
    std::vector<int> model(static_cast<size_t>(n));
    std::iota(model.begin(), model.end(), 0);
    return model;
}

// Everything a reader can see of the list agrees with `model`: size, at(),
// forward and backward iteration, and comparison with a list built afresh.
void expectHolds(const SharedList<int>& list, const std::vector<int>& model, const std::string& what)
{
    ASSERT_EQ(list.size(), qsizetype(model.size())) << what;
    for (qsizetype i = 0; i < list.size(); ++i)
        ASSERT_EQ(list.at(i), model[size_t(i)]) << what << " at " << i;
    EXPECT_TRUE(std::equal(list.cbegin(), list.cend(), model.begin(), model.end())) << what;
    EXPECT_TRUE(std::equal(list.crbegin(), list.crend(), model.rbegin(), model.rend())) << what;
    EXPECT_EQ(std::distance(list.cbegin(), list.cend()), list.size()) << what;
    EXPECT_EQ(list, SharedList<int>(model.begin(), model.end())) << what;
}

TEST(SharedList, AWriteCopiesOneChunkAndLeavesTheOthersShared)
{
    const qsizetype n = 3 * kChunk + 5;
    const SharedList<int> original = counting(n);
    const qsizetype target = kChunk + 7; // in the second chunk

    struct Case {
        const char* name;
        void (*write)(SharedList<int>&, qsizetype);
    };
    const Case cases[] = {
        {"operator[]", [](SharedList<int>& l, qsizetype i) { l[i] = -1; }},
        {"iterator", [](SharedList<int>& l, qsizetype i) { *(l.begin() + i) = -1; }},
        {"replace", [](SharedList<int>& l, qsizetype i) { l.replace(i, -1); }},
        {"firstWritable", [](SharedList<int>& l, qsizetype i) { *l.firstWritable([i](int v) { return v == i; }) = -1; }},
        {"changeWhere", [](SharedList<int>& l, qsizetype i) {
             EXPECT_EQ(l.changeWhere([i](int v) { return v == i; }, [](int& v) { v = -1; }), 1);
         }},
        {"swapItemsAt", [](SharedList<int>& l, qsizetype i) {
             l.swapItemsAt(i, i + 1);
             l.swapItemsAt(i, i + 1);
             l[i] = -1;
         }},
    };
    for (const Case& c : cases) {
        SharedList<int> written = original;
        ASSERT_TRUE(written.isSharedWith(original));
        c.write(written, target);
        EXPECT_FALSE(written.isSharedWith(original)) << c.name;
        EXPECT_EQ(written.at(target), -1) << c.name;
        EXPECT_EQ(original.at(target), int(target)) << c.name;
        for (qsizetype i = 0; i < n; ++i) {
            const bool inWrittenChunk = i / kChunk == target / kChunk;
            EXPECT_EQ(written.sharesChunkWith(original, i), !inWrittenChunk) << c.name << " " << i;
            EXPECT_EQ(sameElement(original, written, i), i != target) << c.name << " " << i;
        }
        EXPECT_NE(written, original) << c.name;
    }

    // Appending changes the last chunk only, and a full last chunk not even that.
    SharedList<int> appended = original;
    appended.append(-1);
    for (qsizetype i = 0; i < n; ++i)
        EXPECT_EQ(appended.sharesChunkWith(original, i), i < 3 * kChunk) << i;
    const SharedList<int> full = counting(2 * kChunk);
    SharedList<int> grown = full;
    for (int k = 0; k < 3; ++k)
        grown.append(k);
    for (qsizetype i = 0; i < full.size(); ++i)
        EXPECT_TRUE(grown.sharesChunkWith(full, i)) << i;
    grown.removeLast();
    for (qsizetype i = 0; i < full.size(); ++i)
        EXPECT_TRUE(grown.sharesChunkWith(full, i)) << i;

    // Reading through a writable list copies no chunk; detaching copies every
    // chunk but still no element.
    SharedList<int> read = original;
    EXPECT_NE(std::find(std::as_const(read).begin(), std::as_const(read).end(), int(n - 1)), read.cend());
    EXPECT_TRUE(read.isSharedWith(original));
    read.detach();
    for (qsizetype i = 0; i < n; ++i) {
        EXPECT_FALSE(read.sharesChunkWith(original, i)) << i;
        EXPECT_TRUE(sameElement(original, read, i)) << i;
    }
}

TEST(SharedList, ChangesAcrossChunkBoundariesKeepBothCopiesWhole)
{
    struct Change {
        const char* name;
        void (*list)(SharedList<int>&);
        void (*model)(std::vector<int>&);
    };
    const Change changes[] = {
        {"append", [](SharedList<int>& l) { l.append(-1); }, [](std::vector<int>& m) { m.push_back(-1); }},
        {"append a list",
         [](SharedList<int>& l) { l.append(counting(kChunk + 2)); },
         [](std::vector<int>& m) {
             const std::vector<int> more = countingModel(kChunk + 2);
             m.insert(m.end(), more.begin(), more.end());
         }},
        {"append itself", [](SharedList<int>& l) { l += l; },
         [](std::vector<int>& m) {
             const std::vector<int> twice = m;
             m.insert(m.end(), twice.begin(), twice.end());
         }},
        {"prepend", [](SharedList<int>& l) { l.prepend(-1); }, [](std::vector<int>& m) { m.insert(m.begin(), -1); }},
        {"insert in the middle",
         [](SharedList<int>& l) { l.insert(l.size() / 2, -1); },
         [](std::vector<int>& m) { m.insert(m.begin() + std::ptrdiff_t(m.size() / 2), -1); }},
        {"remove from the middle",
         [](SharedList<int>& l) {
             if (!l.isEmpty())
                 l.removeAt(l.size() / 2);
         },
         [](std::vector<int>& m) {
             if (!m.empty())
                 m.erase(m.begin() + std::ptrdiff_t(m.size() / 2));
         }},
        {"remove the first",
         [](SharedList<int>& l) {
             if (!l.isEmpty())
                 l.removeFirst();
         },
         [](std::vector<int>& m) {
             if (!m.empty())
                 m.erase(m.begin());
         }},
        {"take the last",
         [](SharedList<int>& l) {
             if (!l.isEmpty()) {
                 const int last = l.at(l.size() - 1);
                 EXPECT_EQ(l.takeLast(), last);
             }
         },
         [](std::vector<int>& m) {
             if (!m.empty())
                 m.pop_back();
         }},
        {"erase a range over a boundary",
         [](SharedList<int>& l) {
             const qsizetype from = std::min<qsizetype>(l.size(), kChunk - 3);
             const qsizetype to = std::min<qsizetype>(l.size(), kChunk + 4);
             l.erase(l.cbegin() + from, l.cbegin() + to);
         },
         [](std::vector<int>& m) {
             const size_t from = std::min<size_t>(m.size(), size_t(kChunk - 3));
             const size_t to = std::min<size_t>(m.size(), size_t(kChunk + 4));
             m.erase(m.begin() + std::ptrdiff_t(from), m.begin() + std::ptrdiff_t(to));
         }},
        {"removeIf every third",
         [](SharedList<int>& l) { l.removeIf([](int v) { return v % 3 == 1; }); },
         [](std::vector<int>& m) { std::erase_if(m, [](int v) { return v % 3 == 1; }); }},
        {"move the first to the end",
         [](SharedList<int>& l) {
             if (l.size() > 1)
                 l.move(0, l.size() - 1);
         },
         [](std::vector<int>& m) {
             if (m.size() > 1)
                 std::rotate(m.begin(), m.begin() + 1, m.end());
         }},
        {"move the last to the front",
         [](SharedList<int>& l) {
             if (l.size() > 1)
                 l.move(l.size() - 1, 0);
         },
         [](std::vector<int>& m) {
             if (m.size() > 1)
                 std::rotate(m.rbegin(), m.rbegin() + 1, m.rend());
         }},
        {"sort descending",
         [](SharedList<int>& l) { std::sort(l.begin(), l.end(), std::greater<>()); },
         [](std::vector<int>& m) { std::sort(m.begin(), m.end(), std::greater<>()); }},
        {"stable sort by parity",
         [](SharedList<int>& l) {
             std::stable_sort(l.begin(), l.end(), [](int a, int b) { return a % 2 < b % 2; });
         },
         [](std::vector<int>& m) {
             std::stable_sort(m.begin(), m.end(), [](int a, int b) { return a % 2 < b % 2; });
         }},
        {"reverse", [](SharedList<int>& l) { std::reverse(l.begin(), l.end()); },
         [](std::vector<int>& m) { std::reverse(m.begin(), m.end()); }},
        {"shrink to a chunk",
         [](SharedList<int>& l) { l.resize(std::min<qsizetype>(l.size(), kChunk)); },
         [](std::vector<int>& m) { m.resize(std::min<size_t>(m.size(), size_t(kChunk))); }},
        {"grow by a chunk", [](SharedList<int>& l) { l.resize(l.size() + kChunk + 1); },
         [](std::vector<int>& m) { m.resize(m.size() + size_t(kChunk) + 1); }},
        {"mid from the second element",
         [](SharedList<int>& l) { l = l.mid(1); },
         [](std::vector<int>& m) {
             if (!m.empty())
                 m.erase(m.begin());
         }},
        {"mid over a boundary",
         [](SharedList<int>& l) { l = l.mid(kChunk - 1, 3); },
         [](std::vector<int>& m) {
             const size_t from = std::min(m.size(), size_t(kChunk - 1));
             m = std::vector<int>(m.begin() + std::ptrdiff_t(from), m.begin() + std::ptrdiff_t(std::min(m.size(), from + 3)));
         }},
        {"write every element",
         [](SharedList<int>& l) {
             for (int& v : l)
                 v += 1000;
         },
         [](std::vector<int>& m) {
             for (int& v : m)
                 v += 1000;
         }},
        {"clear then append", [](SharedList<int>& l) { l.clear(); l.append(7); },
         [](std::vector<int>& m) { m.assign(1, 7); }},
    };
    struct Start {
        std::string name;
        SharedList<int> list;
        std::vector<int> model;
    };
    std::vector<Start> starts;
    for (const qsizetype n : {qsizetype(0), qsizetype(1), kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 5})
        starts.push_back({std::to_string(n), counting(n), countingModel(n)});
    // Lists whose chunks lost elements and hold fewer than a full chunk: one
    // element out of the first chunk, most of the second (what is left of
    // it joins the chunks after it), one of the fourth and one of the tail.
    {
        const qsizetype n = 5 * kChunk + 9;
        const auto gone = [](int v) {
            return v == 3 || (v > kChunk && v < 2 * kChunk - 2) || v == 3 * kChunk + 7 || v == 5 * kChunk + 4;
        };
        Start cut{"chunks cut short", counting(n), countingModel(n)};
        cut.list.removeIf(gone);
        std::erase_if(cut.model, gone);
        starts.push_back(cut);
        Start single{"one element out of the middle", counting(n), countingModel(n)};
        single.list.removeAt(2 * kChunk + 1);
        single.model.erase(single.model.begin() + 2 * kChunk + 1);
        starts.push_back(single);
    }
    for (const Start& start : starts) {
        const SharedList<int>& original = start.list;
        for (const Change& c : changes) {
            const std::string what = std::string(c.name) + " on " + start.name;
            SharedList<int> changed = original;
            std::vector<int> model = start.model;
            c.list(changed);
            c.model(model);
            expectHolds(changed, model, what);
            expectHolds(original, start.model, what + " (the copy)");
            // The list keeps working after the change: one more append and
            // one more write land where a plain list puts them.
            changed.append(-2);
            model.push_back(-2);
            changed[0] = -3;
            model[0] = -3;
            expectHolds(changed, model, what + " and more");
        }
    }
}

// A chunk copied for a write or cut by a removal takes its nodes over from
// the chunk it came from, which an earlier state holds. Dropping that state
// (an undo step let go), writing either side, copying the copy and cutting it
// again must leave every list whole, keep each node alive exactly as long as
// some list holds it, and never keep alive more than a few records no list
// holds any longer.
TEST(SharedList, ChunksTakenFromAnEarlierStateOutliveItAndLetRemovedRecordsGo)
{
    struct Tracked {
        explicit Tracked(int v = 0, int* count = nullptr) : value(v), live(count) { if (live) ++*live; }
        Tracked(const Tracked& other) : value(other.value), live(other.live) { if (live) ++*live; }
        Tracked& operator=(const Tracked& other)
        {
            value = other.value;
            return *this;
        }
        ~Tracked()
        {
            if (live)
                --*live;
        }
        bool operator==(const Tracked& other) const { return value == other.value; }
        int value;
        int* live;
    };
    const auto expectList = [](const SharedList<Tracked>& list, const std::vector<int>& model, const std::string& what) {
        ASSERT_EQ(list.size(), qsizetype(model.size())) << what;
        for (qsizetype i = 0; i < list.size(); ++i)
            ASSERT_EQ(list.at(i).value, model[std::size_t(i)]) << what << " at " << i;
    };
    const qsizetype n = 3 * kChunk + 9;
    int live = 0;
    const auto make = [&] {
        SharedList<Tracked> list;
        for (qsizetype i = 0; i < n; ++i)
            list.append(Tracked(int(i), &live));
        return list;
    };

    struct Step {
        const char* name;
        std::function<void(SharedList<Tracked>&, std::vector<int>&)> edit;
    };
    const auto write = [](qsizetype i, int v) {
        return [i, v](SharedList<Tracked>& l, std::vector<int>& m) {
            l[i].value = v;
            m[std::size_t(i)] = v;
        };
    };
    const auto removeAt = [](std::vector<qsizetype> positions) {
        return [positions](SharedList<Tracked>& l, std::vector<int>& m) {
            l.removeAtPositions(positions);
            for (auto it = positions.rbegin(); it != positions.rend(); ++it)
                m.erase(m.begin() + *it);
        };
    };
    // Each step edits a copy of the newest state after the state before it
    // was dropped, so that the chunks it edits borrow from chunks no list
    // holds any longer.
    const Step steps[] = {
        {"a write into the second chunk", write(kChunk + 3, -1)},
        {"removals from the first chunk, the third and the tail", removeAt({5, 2 * kChunk + 1, 3 * kChunk + 2})},
        {"the cut chunk written", write(7, -2)},
        {"the cut chunk cut again", removeAt({0, 7, 100})},
        {"a write into the chunk written before", write(kChunk + 4, -3)},
        {"records appended to the cut tail", [](SharedList<Tracked>& l, std::vector<int>& m) {
             int* count = l.at(0).live;
             for (int k = 0; k < int(kChunk); ++k) {
                 l.append(Tracked(1000 + k, count));
                 m.push_back(1000 + k);
             }
         }},
        {"most of a chunk removed", [removeAt](SharedList<Tracked>& l, std::vector<int>& m) {
             std::vector<qsizetype> positions;
             for (qsizetype i = kChunk; i < kChunk + 150; ++i)
                 positions.push_back(i);
             removeAt(positions)(l, m);
         }},
        {"a short list's block edited in place after a write",
         [](SharedList<Tracked>& l, std::vector<int>& m) {
             l.resize(10);
             m.resize(10);
             const SharedList<Tracked> held = l;
             const int third = held.at(3).value;
             l[3].value = -4;
             m[3] = -4;
             EXPECT_TRUE(l.editShortList({{1, 2}}, {4}, held));
             m[1] = m[2];
             m.erase(m.begin() + 4);
             EXPECT_EQ(held.at(3).value, third);
         }},
    };
    {
        SharedList<Tracked> list = make();
        std::vector<int> model = countingModel(n);
        SharedList<Tracked> previous;
        const auto dropPrevious = [&](const std::string& what) {
            previous = SharedList<Tracked>();
            expectList(list, model, what + ", once the state before is gone");
            // What is alive is the list's own records (a node may stand at
            // two places), and at most as many again that its chunks keep.
            std::set<const Tracked*> held;
            for (const Tracked& t : list)
                held.insert(&t);
            EXPECT_GE(live, qsizetype(held.size())) << what;
            EXPECT_LE(live, 2 * qsizetype(held.size())) << what;
        };
        for (const Step& step : steps) {
            dropPrevious(std::string("before ") + step.name);
            SharedList<Tracked> next = list;
            std::vector<int> nextModel = model;
            step.edit(next, nextModel);
            expectList(next, nextModel, step.name);
            expectList(list, model, std::string(step.name) + ", the state before");
            previous = std::move(list);
            list = std::move(next);
            model = std::move(nextModel);
        }
        dropPrevious("at the end");
    }
    EXPECT_EQ(live, 0) << "records outlived every list";

    // A cut that keeps fewer than half of a chunk's records keeps no more
    // of them alive than it holds, once the earlier state is gone.
    {
        SharedList<Tracked> list = make();
        SharedList<Tracked> earlier = list;
        std::vector<qsizetype> positions;
        for (qsizetype i = 0; i < 150; ++i)
            positions.push_back(i);
        list.removeAtPositions(positions);
        earlier = SharedList<Tracked>();
        EXPECT_EQ(live, list.size());
        // One that keeps most of them keeps the few removed ones.
        earlier = list;
        list.removeAtPositions({1, 2});
        earlier = SharedList<Tracked>();
        EXPECT_LE(live, list.size() + 2);
    }
    EXPECT_EQ(live, 0);
}

// Removing a few elements out of a long list (an athlete's results) writes
// the chunks that held them and leaves every other chunk shared, also those
// after the removals, which now start at other indices.
// An edit's copy of the list shares its chunks with the states before it
// (the undo steps), which a session's earlier edits leave behind: writes and
// removals, one state after another and through chunks and a table shared by
// several states, must leave every earlier state as it was, and a rewritten
// chunk still holds the nodes of the records it did not write.
TEST(SharedList, EditsThroughChunksSharedByEarlierStatesLeaveEachStateWhole)
{
    struct Step {
        const char* name;
        std::function<void(SharedList<int>&, std::vector<int>&)> edit;
        // Positions after the edit whose node is still the previous state's.
        std::vector<qsizetype> sameNodes;
    };
    const qsizetype n = 3 * kChunk + 9;
    const auto write = [](qsizetype i, int v) {
        return [i, v](SharedList<int>& l, std::vector<int>& m) {
            l[i] = v;
            m[size_t(i)] = v;
        };
    };
    const Step steps[] = {
        {"a write into the second chunk", write(kChunk + 3, -1), {kChunk, kChunk + 2, kChunk + 4, 2 * kChunk - 1}},
        {"a write into the tail", write(3 * kChunk + 2, -2), {3 * kChunk, 3 * kChunk + 3, n - 1}},
        {"the second chunk written again", write(kChunk + 4, -3), {kChunk + 3, kChunk + 5}},
        {"writes into two chunks and the tail",
         [](SharedList<int>& l, std::vector<int>& m) {
             EXPECT_EQ(l.changeWhere([](int v) { return v == 7 || v == 2 * int(kChunk) + 7 || v == 3 * int(kChunk) + 7; },
                                     [](int& v) { v = -v; }),
                       3);
             for (int& v : m) {
                 if (v == 7 || v == 2 * int(kChunk) + 7 || v == 3 * int(kChunk) + 7)
                     v = -v;
             }
         },
         {0, 8, 2 * kChunk + 6, 3 * kChunk + 8}},
        {"records removed from two chunks",
         [](SharedList<int>& l, std::vector<int>& m) {
             l.removeAtPositions({5, 2 * kChunk + 1});
             m.erase(m.begin() + 2 * kChunk + 1);
             m.erase(m.begin() + 5);
         },
         {0, 4}},
        {"the last record removed", [](SharedList<int>& l, std::vector<int>& m) {
             l.removeLast();
             m.pop_back();
         }, {0}},
        {"records appended to a tail written before",
         [](SharedList<int>& l, std::vector<int>& m) {
             for (int k = 0; k < int(kChunk); ++k) {
                 l.append(1000 + k);
                 m.push_back(1000 + k);
             }
         },
         {0, 3 * kChunk - 3}},
        {"the first and the last record written",
         [write](SharedList<int>& l, std::vector<int>& m) {
             write(0, -4)(l, m);
             write(l.size() - 1, -5)(l, m);
         },
         {1, kChunk - 1}},
    };
    SharedList<int> list = counting(n);
    std::vector<int> model = countingModel(n);
    std::vector<SharedList<int>> states;
    std::vector<std::vector<int>> stateModels;
    for (const Step& step : steps) {
        states.push_back(list);
        stateModels.push_back(model);
        step.edit(list, model);
        expectHolds(list, model, step.name);
        for (const qsizetype i : step.sameNodes)
            EXPECT_EQ(&list.at(i), &states.back().at(i)) << step.name << " at " << i;
        for (std::size_t k = 0; k < states.size(); ++k)
            expectHolds(states[k], stateModels[k], std::string(step.name) + ", state " + std::to_string(k));
    }
    // Stepping back and forth through the states, as undo and redo do, and
    // writing into a state taken back, leaves the others whole.
    SharedList<int> back = states[1];
    back[kChunk + 3] = -6;
    back[3 * kChunk + 2] = -7;
    for (std::size_t k = 0; k < states.size(); ++k)
        expectHolds(states[k], stateModels[k], "after a state taken back was written, state " + std::to_string(k));
    expectHolds(list, model, "the newest state");
}

TEST(SharedList, RemovingElementsLeavesTheChunksAfterThemShared)
{
    const qsizetype n = 12 * kChunk + 40;
    const SharedList<int> original = counting(n);
    const std::set<int> removed = {5, 2 * kChunk + 17, 2 * kChunk + 18, 7 * kChunk, 12 * kChunk + 3};
    struct Removal {
        const char* name;
        void (*remove)(SharedList<int>&, const std::set<int>&);
    };
    const Removal removals[] = {
        {"removeIf", [](SharedList<int>& l, const std::set<int>& r) { l.removeIf([&](int v) { return r.contains(v); }); }},
        {"removeAt from the back",
         [](SharedList<int>& l, const std::set<int>& r) {
             for (auto it = r.rbegin(); it != r.rend(); ++it)
                 l.removeAt(*it);
         }},
        {"removeAtPositions",
         [](SharedList<int>& l, const std::set<int>& r) { l.removeAtPositions(std::vector<qsizetype>(r.cbegin(), r.cend())); }},
    };
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.name);
        SharedList<int> cut = original;
        removal.remove(cut, removed);
        std::vector<int> model = countingModel(n);
        std::erase_if(model, [&](int v) { return removed.contains(v); });
        expectHolds(cut, model, removal.name);
        expectHolds(original, countingModel(n), "the copy");

        // Every element left is the original's node, and the chunks without
        // a removal are shared where they now stand. None is shared at its
        // old place: all of them moved.
        qsizetype sharedChunks = 0;
        for (qsizetype i = 0; i < cut.size(); ++i) {
            const qsizetype was = cut.at(i);
            ASSERT_EQ(&cut.at(i), &original.at(was)) << i;
            if (const qsizetype run = cut.sharedChunkFrom(i, original, was)) {
                ++sharedChunks;
                for (qsizetype k = 0; k < run; ++k)
                    EXPECT_FALSE(removed.contains(int(was + k))) << "a shared chunk holds a removed element at " << i;
            }
            if (i % kChunk == 0)
                EXPECT_FALSE(cut.sharesChunkWith(original, i)) << i;
        }
        // Chunks 1, 3 to 6 and 8 to 11 (the tail lost an element too).
        EXPECT_EQ(sharedChunks, 9);

        // A write into a chunk that moved copies that chunk alone.
        SharedList<int> written = cut;
        written[4 * kChunk] = -1;
        EXPECT_EQ(original.at(4 * kChunk + 3), 4 * kChunk + 3);
        EXPECT_EQ(cut.at(4 * kChunk), 4 * kChunk + 3);
        EXPECT_EQ(written.sharedChunkFrom(5 * kChunk - 3, original, 5 * kChunk), kChunk);
        EXPECT_EQ(written.sharedChunkFrom(3 * kChunk - 3, original, 3 * kChunk), kChunk);
        EXPECT_FALSE(written == cut);
        written[4 * kChunk] = 4 * kChunk + 3;
        EXPECT_TRUE(written == cut);
    }
}

// Joining lists by moving one onto the end of another (as whole lists of
// decoded records are joined) hands the moved list's nodes over, in order,
// leaves it empty, and leaves every other copy of either list whole, also
// where the moved list's chunks were shared or cut short by removals.
TEST(SharedList, AListMovedOntoAnotherHandsOverItsNodes)
{
    struct Case {
        const char* name;
        qsizetype front;    // elements of the list appended to
        qsizetype back;     // elements of the list moved onto it
        bool cutShort;      // the moved list had elements removed from its chunks
        bool keepCopies;    // copies of both lists are held meanwhile
    };
    const Case cases[] = {
        {"onto an empty list", 0, 3 * kChunk + 5, false, true},
        {"an empty list", 2 * kChunk + 1, 0, false, true},
        {"tails only", 7, 9, false, true},
        {"whole chunks onto a tail", 5, 4 * kChunk, false, true},
        {"chunks cut short", 3 * kChunk + 2, 5 * kChunk + 17, true, true},
        {"lists no one else holds", kChunk + 3, 2 * kChunk + 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedList<int> front = counting(c.front);
        SharedList<int> back;
        std::vector<int> backModel;
        for (qsizetype i = 0; i < c.back; ++i) {
            back.append(int(1000000 + i));
            backModel.push_back(int(1000000 + i));
        }
        if (c.cutShort && c.back > 2 * kChunk) {
            const std::vector<qsizetype> removed{3, kChunk + 1, kChunk + 2, 2 * kChunk};
            back.removeAtPositions(removed);
            for (auto it = removed.rbegin(); it != removed.rend(); ++it)
                backModel.erase(backModel.begin() + *it);
        }
        const SharedList<int> frontCopy = c.keepCopies ? front : SharedList<int>();
        const SharedList<int> backCopy = c.keepCopies ? back : SharedList<int>();
        std::vector<const int*> backNodes;
        for (qsizetype i = 0; i < back.size(); ++i)
            backNodes.push_back(&back.at(i));

        front.append(std::move(back));

        std::vector<int> model = countingModel(c.front);
        model.insert(model.end(), backModel.begin(), backModel.end());
        expectHolds(front, model, "the joined list");
        EXPECT_TRUE(back.isEmpty());
        for (std::size_t i = 0; i < backNodes.size(); ++i)
            ASSERT_EQ(&front.at(c.front + qsizetype(i)), backNodes[i]) << "a moved element was copied at " << i;
        if (c.keepCopies) {
            expectHolds(frontCopy, countingModel(c.front), "the copy of the front");
            expectHolds(backCopy, backModel, "the copy of the moved list");
        }
        // The joined list is a list like any other: a write copies one element.
        if (!front.isEmpty()) {
            SharedList<int> written = front;
            written[front.size() - 1] = -1;
            EXPECT_EQ(front.at(front.size() - 1), model.back());
        }
    }

    // A list moved onto itself doubles, as a copy would.
    SharedList<int> twice = counting(kChunk + 4);
    twice.append(std::move(twice));
    std::vector<int> model = countingModel(kChunk + 4);
    model.insert(model.end(), model.begin(), model.end());
    expectHolds(twice, model, "a list moved onto itself");
}

// Removals one by one, as a coach deletes records over a session, cut
// chunks short again and again, and short chunks take in the chunks after
// them: after each of many such rounds every element is still where a plain
// list has it, and the copy taken first is untouched.
TEST(SharedList, ManyRemovalsOneByOneKeepEveryElementInPlace)
{
    SharedList<int> list = counting(20 * kChunk);
    std::vector<int> model = countingModel(20 * kChunk);
    SharedList<int> kept = list;
    for (int round = 0; round < 9; ++round) {
        for (qsizetype i = qsizetype(model.size()) - 1 - round; i >= 0; i -= 9) {
            list.removeAt(i);
            model.erase(model.begin() + i);
        }
        expectHolds(list, model, "round " + std::to_string(round));
        expectHolds(kept, countingModel(20 * kChunk), "the copy");
    }
}

// Removals at given positions, round after round: a few far apart, a run
// across a chunk's edge, a whole chunk, most of a chunk (which then takes in
// the chunk after it) and the tail's last: every element stays where a plain
// list has it, each chunk holds at most a chunk's worth, and the copy taken
// first is untouched.
TEST(SharedList, RemovalsAtPositionsRoundAfterRound)
{
    SharedList<int> list = counting(20 * kChunk + 7);
    std::vector<int> model = countingModel(20 * kChunk + 7);
    const SharedList<int> kept = list;
    const auto rounds = std::vector<std::vector<qsizetype>>{
        {0, 3 * kChunk + 1, 11 * kChunk + 200},
        {kChunk - 2, kChunk - 1, kChunk, kChunk + 1},
        [] {
            std::vector<qsizetype> whole(static_cast<std::size_t>(kChunk));
            std::iota(whole.begin(), whole.end(), 5 * kChunk);
            return whole;
        }(),
        [] {
            std::vector<qsizetype> most;
            for (qsizetype k = 2; k < kChunk; ++k)
                most.push_back(8 * kChunk + k);
            return most;
        }(),
        {kChunk / 2, 2 * kChunk / 3},
    };
    for (std::size_t round = 0; round < rounds.size() + 1; ++round) {
        std::vector<qsizetype> at = round < rounds.size() ? rounds[round] : std::vector<qsizetype>{list.size() - 1};
        list.removeAtPositions(at);
        for (auto it = at.rbegin(); it != at.rend(); ++it)
            model.erase(model.begin() + *it);
        expectHolds(list, model, "round " + std::to_string(round));
        expectHolds(kept, countingModel(20 * kChunk + 7), "the copy");
        for (qsizetype c = 0; c < list.chunkCount(); ++c) {
            const auto view = list.chunkView(c);
            EXPECT_GT(view.size, 0);
            EXPECT_LE(view.size, kChunk);
            EXPECT_EQ(list.chunkViewAt(view.start).identity, view.identity);
            EXPECT_EQ(list.chunkViewAt(view.start + view.size - 1).identity, view.identity);
        }
    }
}

// The runs of the same nodes at the front and the back of two states of a
// list, as the index's update asks for them, agree with a count element by
// element: with every chunk full, with chunks cut short by removals, with
// lengths that differ, and when the run ends exactly at a chunk's edge.
TEST(SharedList, RunsOfTheSameNodesMatchAnElementByElementCount)
{
    const qsizetype n = 9 * kChunk + 30;
    const SharedList<int> original = counting(n);
    struct Case {
        const char* name;
        void (*change)(SharedList<int>&);
    };
    const Case cases[] = {
        {"nothing changed", [](SharedList<int>&) {}},
        {"one write mid-chunk", [](SharedList<int>& l) { l[4 * kChunk + 77] = -1; }},
        {"a write at a chunk's first element", [](SharedList<int>& l) { l[3 * kChunk] = -1; }},
        {"a write at a chunk's last element", [](SharedList<int>& l) { l[6 * kChunk - 1] = -1; }},
        {"a write in the tail", [](SharedList<int>& l) { l[9 * kChunk + 3] = -1; }},
        {"the first and the last written", [](SharedList<int>& l) { l[0] = -1; l[l.size() - 1] = -1; }},
        {"one removed", [](SharedList<int>& l) { l.removeAt(2 * kChunk + 5); }},
        {"removed in several chunks",
         [](SharedList<int>& l) {
             l.removeIf([](int v) { return v == 5 || v == 3 * kChunk + 1 || v == 7 * kChunk + 200; });
         }},
        {"removed and then written after",
         [](SharedList<int>& l) {
             l.removeAt(kChunk + 1);
             l[5 * kChunk + 9] = -1;
         }},
        {"one inserted", [](SharedList<int>& l) { l.insert(5 * kChunk + 2, -1); }},
        {"appended", [](SharedList<int>& l) { l.append(-1); }},
    };
    const auto countFront = [](const SharedList<int>& a, const SharedList<int>& b, qsizetype limit) {
        qsizetype k = 0;
        while (k < limit && &a.at(k) == &b.at(k))
            ++k;
        return k;
    };
    const auto countBack = [](const SharedList<int>& a, const SharedList<int>& b, qsizetype limit) {
        qsizetype k = 0;
        while (k < limit && &a.at(a.size() - 1 - k) == &b.at(b.size() - 1 - k))
            ++k;
        return k;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also over a state whose chunks a removal already cut short.
        for (const bool cutFirst : {false, true}) {
            SharedList<int> before = original;
            if (cutFirst)
                before.removeIf([](int v) { return v == 3 || v == 4 * kChunk + 100; });
            SharedList<int> after = before;
            c.change(after);
            const qsizetype both = std::min(before.size(), after.size());
            for (const qsizetype limit : {both, both / 2, qsizetype(0)}) {
                const qsizetype front = after.sameNodesFrom(0, before, 0, limit);
                EXPECT_EQ(front, countFront(after, before, limit)) << cutFirst << " limit " << limit;
                const qsizetype rest = both - front;
                EXPECT_EQ(after.sameNodesBefore(after.size(), before, before.size(), rest),
                          countBack(after, before, rest))
                    << cutFirst << " limit " << limit;
            }
            // From inside both lists, at indices that differ.
            if (before.size() > 2 * kChunk && after.size() > 2 * kChunk) {
                const qsizetype limit = std::min(before.size() - kChunk, after.size() - kChunk - 1);
                qsizetype k = 0;
                while (k < limit && &after.at(kChunk + 1 + k) == &before.at(kChunk + k))
                    ++k;
                EXPECT_EQ(after.sameNodesFrom(kChunk + 1, before, kChunk, limit), k) << cutFirst;
            }
        }
    }
}

TEST(SharedList, IteratorsWalkAndJumpAcrossChunks)
{
    const qsizetype n = 3 * kChunk + 5;
    std::vector<int> shuffled = countingModel(n);
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + std::ptrdiff_t(n / 3), shuffled.end());
    const SharedList<int> original(shuffled.begin(), shuffled.end());

    SharedList<int> list = original;
    std::sort(list.begin(), list.end());
    expectHolds(list, countingModel(n), "sorted");
    expectHolds(original, shuffled, "the copy of the sorted list");

    const SharedList<int>& sorted = list;
    // Random access lands on the right element on both sides of a boundary.
    for (const qsizetype i : {qsizetype(0), kChunk - 1, kChunk, 2 * kChunk, n - 1}) {
        EXPECT_EQ(*(sorted.begin() + i), int(i)) << i;
        EXPECT_EQ(sorted.begin()[i], int(i)) << i;
        EXPECT_EQ(*(sorted.end() - (n - i)), int(i)) << i;
        EXPECT_EQ(std::lower_bound(sorted.begin(), sorted.end(), int(i)) - sorted.begin(), i) << i;
    }
    auto found = std::find_if(sorted.begin(), sorted.end(), [](int v) { return v == int(2 * kChunk + 1); });
    EXPECT_EQ(std::distance(sorted.begin(), found), 2 * kChunk + 1);
    EXPECT_EQ(*--found, int(2 * kChunk));
    EXPECT_EQ(*--found, int(2 * kChunk - 1));
    EXPECT_EQ(*(found++), int(2 * kChunk - 1));
    EXPECT_EQ(*found, int(2 * kChunk));
    EXPECT_EQ(*(sorted.end() - 1), int(n - 1));
    EXPECT_TRUE(sorted.begin() < found && found < sorted.end());

    // Stepping back from the end, one at a time, through every chunk.
    int expected = int(n);
    for (auto it = sorted.end(); it != sorted.begin();)
        EXPECT_EQ(*--it, --expected);
    EXPECT_EQ(expected, 0);
    std::vector<int> backwards(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(backwards.front(), int(n - 1));
    EXPECT_EQ(backwards.back(), 0);

    // A writable iterator's jumps and steps, and its conversion to a reading one.
    SharedList<int> written = list;
    SharedList<int>::iterator it = written.begin() + (kChunk - 1);
    *it++ = -1;
    *it = -2;
    SharedList<int>::const_iterator reading = it;
    EXPECT_EQ(*reading, -2);
    EXPECT_EQ(reading - written.cbegin(), kChunk);
    *(written.end() - 1) = -3;
    EXPECT_EQ(written.at(kChunk - 1), -1);
    EXPECT_EQ(written.at(kChunk), -2);
    EXPECT_EQ(written.constLast(), -3);
    EXPECT_EQ(sorted.at(kChunk), int(kChunk));
    EXPECT_FALSE(written.sharesChunkWith(list, kChunk - 1));
    EXPECT_TRUE(written.sharesChunkWith(list, 2 * kChunk)); // passed over, never dereferenced
}

} // namespace
} // namespace qvl
