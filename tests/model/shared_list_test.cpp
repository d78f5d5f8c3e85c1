// The record list that shares each element between its copies: a write copies
// only the element written, reads never copy, and the list still behaves as a
// list (order, removal, sorting, conversion to and from QList).

#include "model/database_index.h"
#include "model/shared_list.h"
#include "model/team_database.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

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

TEST(SharedList, ConvertsToAndFromQListAndComparesByValue)
{
    const QList<QString> plain{QStringLiteral("a"), QStringLiteral("b")};
    const SharedList<QString> shared = plain;
    const QList<QString> back = shared;
    EXPECT_EQ(back, plain);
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

} // namespace
} // namespace qvl
