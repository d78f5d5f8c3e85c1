/*
 * Checks conflict copies in three layers: the functions that add to and remove from a list, the
 * store that keeps the list on disk, and the encodings of the index and of whole-meet and
 * whole-team bundles. Adding or removing yields a new list together with the ids that fell out of
 * it, and the tests pass both to the store so that index.json and the payload files change
 * together. The fixture gives each test a temporary folder of its own, with one queue behind the
 * file work. Tests of the encodings alone need no fixture and work on bytes in memory.
 */
#include "sync/state/conflict_copy_store.h"

#include "sync/state/sync_diagnostics.h"
#include "sync/wire/payload_packing.h"

#include "common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace qvl {

namespace conflict_copy_store_test {

// The fields follow from n except the id, which is new on each call, so two copies made with the
// same n are still unequal and have different payload files. A larger n is saved one second later,
// and even ones count as coming from another device.
ConflictCopy makeCopy(int n, bool justInCase)
{
    ConflictCopy copy;
    copy.id = QUuid::createUuid();
    copy.dataset = SyncDataset::swimResults;
    copy.key = QStringLiteral("K%1").arg(n);
    copy.title = QStringLiteral("Swim %1").arg(n);
    copy.savedAt = QDateTime::fromMSecsSinceEpoch(1700000000000 + n * 1000, Qt::UTC);
    copy.fromOtherDevice = n % 2 == 0;
    copy.justInCase = justInCase;
    return copy;
}

class ConflictStoreTest : public ::testing::Test {
protected:
    ConflictStoreTest()
    {
        // conflicts() builds on the current folder, so it has to be set before a test body asks
        // for a path.
        files.setCurrentFolder(dir.path() + QStringLiteral("/CloudSync/DB"));
    }

    QString conflicts() const { return files.currentFolder() + QStringLiteral("/Conflicts"); }
    QString payloadPath(const QUuid& id) const
    {
        return conflicts() + QLatin1Char('/') + ConflictCopyStore::payloadFileName(id);
    }
    // Reads the disk directly without waiting for the store, so the tests call loaded() first to
    // let earlier writes finish. A missing file gives no bytes, which differs from the "[]" of an
    // empty list.
    QByteArray index() const
    {
        QFile f(conflicts() + QStringLiteral("/index.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Turns the callback into a plain return value by blocking on the future. The callback may
    // hold `result` by reference because this function does not return before the value is set.
    QList<ConflictCopy> loaded()
    {
        std::promise<QList<ConflictCopy>> result;
        store.loadConflicts([&](QList<ConflictCopy> copies) { result.set_value(std::move(copies)); });
        return result.get_future().get();
    }

    // The order of these members matters: files uses the queue and the folder, and store uses
    // files. Destruction runs the other way, so the folder is deleted last.
    QTemporaryDir dir;
    SerialQueue queue{QStringLiteral("test.CloudSync.files")};
    SyncStateFiles files{queue, dir.path() + QStringLiteral("/CloudSync")};
    ConflictCopyStore store{files};
};

} // namespace conflict_copy_store_test

using namespace conflict_copy_store_test;

TEST_F(ConflictStoreTest, SavingWritesThePayloadAndTheIndex)
{
    const ConflictCopy copy = makeCopy(1, false);
    const QByteArray payload = "{\"id\":\"K1\",\"time\":61.5}";
    const ConflictListChange change = addingConflictCopy({}, copy);
    EXPECT_TRUE(change.dropped.isEmpty());
    store.save(copy, payload, change.dropped, change.copies);

    EXPECT_EQ(store.payload(copy.id), payload); // waits for the save
    // The file name is the id in upper case without braces, whatever case QUuid itself prints.
    EXPECT_EQ(ConflictCopyStore::payloadFileName(copy.id), copy.id.toString(QUuid::WithoutBraces).toUpper() + ".lzfse");
    EXPECT_TRUE(QFileInfo::exists(payloadPath(copy.id)));
    EXPECT_EQ(loaded(), QList<ConflictCopy>{copy});
    EXPECT_EQ(decodeConflictIndex(index()), QList<ConflictCopy>{copy});

    // An index that cannot be read lists nothing and leaves the payload
    // files where they are.
    QFile garbled(conflicts() + QStringLiteral("/index.json"));
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    // This is valid JSON, but an object where the index has to be an array.
    garbled.write("{\"not\": \"an array\"}");
    garbled.close();
    EXPECT_TRUE(loaded().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(payloadPath(copy.id)));

    // Put back after the file went behind the program's back: no bytes.
    QFile::remove(payloadPath(copy.id));
    EXPECT_EQ(store.payload(copy.id), std::nullopt);
    QFile damaged(payloadPath(copy.id));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The packed payload without its last three bytes: the file exists and opens but cannot be
    // unpacked, and that too has to give nullopt rather than partial bytes.
    damaged.write(packSyncPayload(payload).chopped(3));
    damaged.close();
    EXPECT_EQ(store.payload(copy.id), std::nullopt);
}

TEST_F(ConflictStoreTest, EachKindIsTrimmedToItsLimitAndTheDroppedFilesGo)
{
    struct Case {
        bool justInCase;
        qsizetype limit;
    };
    // Both kinds go through the same steps in the same folder, each in turn being the one that
    // overflows while the other stays below its limit.
    for (const Case c : {Case{false, maxReplacedEditCopies}, Case{true, maxJustInCaseCopies}}) {
        QList<ConflictCopy> list;
        // Five copies of the other kind, mixed in among the oldest.
        for (int n = 0; n < c.limit + 5; ++n) {
            // n from 0 to 4 makes the other kind and the remaining c.limit copies are of the kind
            // under test, so that kind ends exactly full and nothing is dropped yet.
            const ConflictCopy copy = makeCopy(n, n < 5 ? !c.justInCase : c.justInCase);
            const ConflictListChange change = addingConflictCopy(list, copy);
            ASSERT_TRUE(change.dropped.isEmpty()) << n;
            list = change.copies;
        }
        // New copies go to the front, so copy n sits at index size - 1 - n. Index size - 6 is
        // therefore n = 5, the oldest of the kind under test, with the five others behind it.
        const ConflictCopy oldestOfKind = list.at(list.size() - 6);
        ASSERT_EQ(oldestOfKind.key, QStringLiteral("K5"));
        // Only the two copies whose files are checked below get a payload, though the index lists
        // them all. Loading the list does not depend on the payload files being there.
        store.save(oldestOfKind, "{}", {}, list);
        store.save(list.back(), "{}", {}, list);
        const ConflictCopy newest = makeCopy(999, c.justInCase);
        const ConflictListChange change = addingConflictCopy(list, newest);
        EXPECT_EQ(change.dropped, QList<QUuid>{oldestOfKind.id});
        // One copy came in and one went out, so the total stays at c.limit + 5.
        EXPECT_EQ(change.copies.size(), list.size());
        EXPECT_EQ(change.copies.front(), newest);
        EXPECT_EQ(std::count_if(change.copies.begin(), change.copies.end(),
                                [&](const ConflictCopy& x) { return x.justInCase == c.justInCase; }),
                  c.limit);
        EXPECT_EQ(change.copies.mid(change.copies.size() - 5), list.mid(list.size() - 5)); // the other kind stays
        store.save(newest, "{}", change.dropped, change.copies);
        EXPECT_EQ(loaded(), change.copies);
        EXPECT_FALSE(QFileInfo::exists(payloadPath(oldestOfKind.id)));
        EXPECT_TRUE(QFileInfo::exists(payloadPath(newest.id)));
        EXPECT_TRUE(QFileInfo::exists(payloadPath(list.back().id)));

        // Clear everything for the other case.
        store.remove(removingConflictCopies(change.copies, true).dropped
                         + removingConflictCopies(change.copies, false).dropped,
                     {});
        EXPECT_TRUE(loaded().isEmpty());
        EXPECT_EQ(index(), "[]");
        // Just two payload files were left before the removal, so most of the ids passed to it
        // name files that were never written.
        EXPECT_TRUE(QDir(conflicts()).entryList({QStringLiteral("*.lzfse")}).isEmpty());
    }
}

TEST_F(ConflictStoreTest, WholeMeetsAreKeptOutsideTheSingleItemLimitAndCountedApart)
{
    // A whole meet is a Kept Just in Case copy too; what sets it apart is that wholeMeetSwims
    // holds a value.
    const auto wholeMeet = [](int n, qint64 swims) {
        ConflictCopy copy = makeCopy(n, true);
        copy.dataset = SyncDataset::meets;
        copy.wholeMeetSwims = swims;
        return copy;
    };
    // A whole meet among the oldest, then the single copies up to their limit.
    QList<ConflictCopy> list{wholeMeet(0, 300)};
    for (int n = 1; n <= maxJustInCaseCopies; ++n)
        list = addingConflictCopy(list, makeCopy(n, true)).copies;
    // One more than the limit without a drop, because the meet at the back takes no place among
    // the single copies.
    ASSERT_EQ(list.size(), maxJustInCaseCopies + 1);
    // The next single copy pushes out the oldest single one, not the meet.
    ConflictListChange change = addingConflictCopy(list, makeCopy(500, true));
    ASSERT_EQ(change.dropped.size(), 1);
    // The meet is last in the list, so the oldest single copy, n = 1, is the one before it.
    EXPECT_EQ(change.dropped.front(), list.at(list.size() - 2).id);
    EXPECT_EQ(change.copies.back(), list.back());
    list = change.copies;
    // Whole meets have a limit of their own, which leaves the single ones be.
    for (int n = 1; n < maxWholeMeetCopies; ++n) {
        // The meet made at the start already takes one place, so adding maxWholeMeetCopies - 1
        // more fills the limit exactly.
        change = addingConflictCopy(list, wholeMeet(600 + n, n));
        ASSERT_TRUE(change.dropped.isEmpty()) << n;
        list = change.copies;
    }
    // A meet with 0 swims is still a whole meet: having a count decides it, not its size. It
    // therefore pushes out the oldest meet, the one with 300 swims, and no single copy.
    change = addingConflictCopy(list, wholeMeet(700, 0));
    EXPECT_EQ(change.dropped, QList<QUuid>{list.back().id});
    EXPECT_EQ(std::count_if(change.copies.begin(), change.copies.end(),
                            [](const ConflictCopy& x) { return !x.wholeMeetSwims; }),
              maxJustInCaseCopies);

    // The count travels through the index; a copy without one is a single item.
    store.save(change.copies.front(), "{}", change.dropped, change.copies);
    EXPECT_EQ(loaded(), change.copies);
    // Four forms of the count: absent, text, negative and null.
    const QList<ConflictCopy> read = decodeConflictIndex(
        "[{\"id\":\"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B\",\"dataset\":\"meets\",\"key\":\"A\",\"title\":\"A\","
        "\"savedAt\":1,\"justInCase\":true},"
        "{\"id\":\"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5C\",\"dataset\":\"meets\",\"key\":\"B\",\"title\":\"B\","
        "\"savedAt\":1,\"wholeMeetSwims\":\"many\"},"
        "{\"id\":\"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5D\",\"dataset\":\"meets\",\"key\":\"C\",\"title\":\"C\","
        "\"savedAt\":1,\"wholeMeetSwims\":-1},"
        "{\"id\":\"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5E\",\"dataset\":\"meets\",\"key\":\"D\",\"title\":\"D\","
        "\"savedAt\":1,\"wholeMeetSwims\":null}]");
    // A and D remain, since absent and null both mean a single item. B and C are left out
    // altogether instead of being taken for single items with their bad count ignored.
    ASSERT_EQ(read.size(), 2);
    EXPECT_FALSE(read[0].wholeMeetSwims);
    EXPECT_EQ(read[1].key, QStringLiteral("D"));
    EXPECT_FALSE(read[1].wholeMeetSwims);
}

TEST(WholeMeetBundle, HoldsTheMeetAndItsSwimsAndRefusesAnythingElse)
{
    // Two of the four swims are no JSON objects. They are skipped while the others keep their
    // order, so one bad swim does not cost the whole bundle.
    const QByteArray bundle = wholeMeetBundle(R"({"id":"M","name":"Harbor"})",
                                              {R"({"id":"S1","meetID":"M"})", "not json", "[1]",
                                               R"({"id":"S2","meetID":"M"})"});
    const std::optional<WholeMeetParts> parts = readWholeMeetBundle(bundle);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->meet, QByteArray(R"({"id":"M","name":"Harbor"})"));
    EXPECT_EQ(parts->swims, (std::vector<QByteArray>{R"({"id":"S1","meetID":"M"})", R"({"id":"S2","meetID":"M"})"}));
    // A single item's payload, or a bundle without a meet, is no whole meet.
    for (const QByteArray& other : {QByteArray(R"({"id":"M","name":"Harbor"})"), wholeMeetBundle("[]", {}),
                                    QByteArray("[]"), QByteArray()})
        EXPECT_FALSE(readWholeMeetBundle(other)) << other.toStdString();
}

// The records as stored here ride along with the payloads and come back as
// they went; a copy kept without them, or with something that is not an
// object, has none.
TEST(WholeMeetBundle, CarriesTheMeetAsStoredHereWhenThereIsOne)
{
    const QByteArray meet = R"({"id":"M","name":"Harbor"})";
    // Compact JSON with its names in alphabetical order, as Qt writes objects, so comparing bytes
    // holds even where the text is parsed and written anew.
    const QByteArray here = R"({"entries":[],"meet":{"events":[{"diveBoard":3}],"id":"M"},"swims":[]})";
    const std::optional<WholeMeetParts> parts = readWholeMeetBundle(wholeMeetBundle(meet, {}, here));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->meet, meet);
    EXPECT_EQ(parts->here, std::optional<QByteArray>(here));
    for (const QByteArray& other : {QByteArray(), QByteArray("[1]"), QByteArray("not json")}) {
        const std::optional<WholeMeetParts> without = readWholeMeetBundle(wholeMeetBundle(meet, {}, other));
        // Bad records cost only themselves: the bundle still reads, and `here` is nullopt rather
        // than empty bytes.
        ASSERT_TRUE(without) << other.toStdString();
        EXPECT_FALSE(without->here) << other.toStdString();
    }
}

// A team kept whole is one Kept Just in Case copy: its swims counted in it,
// through the index, and its records as stored here beside its payload.
TEST_F(ConflictStoreTest, AWholeTeamIsOneCopyWithItsRecords)
{
    ConflictCopy team = makeCopy(1, true);
    team.dataset = SyncDataset::teams;
    team.wholeTeamSwims = 107;
    QList<ConflictCopy> list;
    // Starts at 2 and so adds one copy fewer than the limit, leaving a place for the team.
    for (int n = 2; n <= maxJustInCaseCopies; ++n)
        list = addingConflictCopy(list, makeCopy(n, true)).copies;
    const ConflictListChange change = addingConflictCopy(list, team);
    EXPECT_TRUE(change.dropped.isEmpty());
    EXPECT_EQ(change.copies.front(), team);
    store.save(team, "{}", change.dropped, change.copies);
    EXPECT_EQ(loaded(), change.copies);

    const QByteArray payload = R"({"athletes":[{"id":"A1"}],"id":"T","name":"Sharks"})";
    const QByteArray here = R"({"athletes":[],"entries":[],"swims":[{"diveBoard":3}],"team":{"id":"T"}})";
    const std::optional<WholeTeamParts> parts = readWholeTeamBundle(wholeTeamBundle(payload, here));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->team, payload);
    EXPECT_EQ(parts->here, std::optional<QByteArray>(here));
    // The bundle itself must still open here, since the result is dereferenced without a check.
    EXPECT_FALSE(readWholeTeamBundle(wholeTeamBundle(payload, "not json"))->here);
    // A single team's payload is no bundle.
    EXPECT_FALSE(readWholeTeamBundle(payload));
}

TEST_F(ConflictStoreTest, RemovingCopies)
{
    const ConflictCopy kept = makeCopy(1, true);
    const ConflictCopy replaced = makeCopy(2, false);
    QList<ConflictCopy> list;
    // Each save gets the list as it stands after that copy, so the index on disk keeps step with
    // the payload files.
    for (const ConflictCopy& copy : {kept, replaced}) {
        const auto change = addingConflictCopy(list, copy);
        list = change.copies;
        store.save(copy, "{}", change.dropped, list);
    }
    // Removing all copies of a kind that has none writes nothing at all.
    const auto noReplaced = removingConflictCopies(list, false);
    // The second argument picks the kind by its justInCase value: false takes `replaced` out and
    // leaves `kept`.
    EXPECT_EQ(noReplaced.dropped, QList<QUuid>{replaced.id});
    store.remove(noReplaced.dropped, noReplaced.copies);
    EXPECT_EQ(loaded(), QList<ConflictCopy>{kept});
    // With the index gone, any write by the next removal would show as the file coming back.
    QFile::remove(conflicts() + QStringLiteral("/index.json"));
    const auto again = removingConflictCopies(noReplaced.copies, false);
    EXPECT_TRUE(again.dropped.isEmpty());
    store.remove(again.dropped, again.copies);
    // A missing index loads as an empty list. The call also waits for the store before the file is
    // looked for.
    EXPECT_TRUE(loaded().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(conflicts() + QStringLiteral("/index.json")));

    // Deleting the last copy leaves an empty array and no payload file.
    store.remove(kept.id, {});
    EXPECT_TRUE(loaded().isEmpty());
    // The index was deleted above, so this removal had to create it again.
    EXPECT_EQ(index(), "[]");
    EXPECT_EQ(QDir(conflicts()).entryList(QDir::Files), QStringList{QStringLiteral("index.json")});
}

TEST(ConflictIndex, ElementsAreReadLeniently)
{
    // Seven elements, of which the first and the last are good. Between them come an unknown
    // dataset, a missing savedAt, an id in braces, a flag that is text, and a bare number; each is
    // left out without harm to its neighbours.
    const QByteArray json =
        "[{\"id\":\"6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b\",\"dataset\":\"teams\",\"key\":\"A\",\"title\":\"Ann\","
        "\"savedAt\":0.5},"
        "{\"id\":\"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5C\",\"dataset\":\"swimmers\",\"key\":\"B\",\"title\":\"B\","
        "\"savedAt\":1},"
        "{\"id\":\"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5D\",\"dataset\":\"meets\",\"key\":\"C\",\"title\":\"C\"},"
        "{\"id\":\"{6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5E}\",\"dataset\":\"meets\",\"key\":\"D\",\"title\":\"D\","
        "\"savedAt\":1},"
        "{\"id\":\"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5F\",\"dataset\":\"meets\",\"key\":\"E\",\"title\":\"E\","
        "\"savedAt\":1,\"justInCase\":\"yes\"},"
        "7,"
        "{\"id\":\"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A60\",\"dataset\":\"facilities\",\"key\":\"F\",\"title\":\"Pool\","
        "\"savedAt\":-2,\"fromOtherDevice\":true,\"justInCase\":null}]";
    const QList<ConflictCopy> copies = decodeConflictIndex(json);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].id, QUuid::fromString(QStringLiteral("{6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b}")));
    EXPECT_EQ(copies[0].dataset, SyncDataset::teams);
    // savedAt counts seconds from the start of 2001 in UTC, so 0.5 is half a second past midnight.
    // Fractions have to survive, and the last element's -2 shows that times before 2001 are
    // accepted.
    EXPECT_EQ(copies[0].savedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC));
    EXPECT_FALSE(copies[0].fromOtherDevice);
    EXPECT_FALSE(copies[0].justInCase);
    EXPECT_EQ(copies[1].key, QStringLiteral("F"));
    EXPECT_TRUE(copies[1].fromOtherDevice);
    // A null flag reads as false, whereas the text "yes" lost its element.
    EXPECT_FALSE(copies[1].justInCase);
    EXPECT_EQ(decodeConflictIndex(encodeConflictIndex(copies)), copies);
    EXPECT_FALSE(copies[0].keptAtJoin);
    EXPECT_FALSE(copies[0].otherEditedAt);
    // Why the copy was made and when the other version was edited travel
    // through the index; older indexes without them read as before.
    QList<ConflictCopy> joined = copies;
    joined[0].keptAtJoin = true;
    joined[0].otherEditedAt = QDateTime(QDate(2026, 3, 1), QTime(13, 41), Qt::UTC);
    EXPECT_EQ(decodeConflictIndex(encodeConflictIndex(joined)), joined);
    // A flag that is not set is left out of the JSON, not written as false.
    EXPECT_FALSE(encodeConflictIndex(copies).contains("keptAtJoin"));
    // The same as the first element above, which read well, plus an otherEditedAt that is text. An
    // optional field may be absent, but one of the wrong type drops the element.
    const QByteArray badTime = "[{\"id\":\"6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b\",\"dataset\":\"teams\",\"key\":\"A\","
                               "\"title\":\"Ann\",\"savedAt\":0.5,\"otherEditedAt\":\"noon\"}]";
    EXPECT_TRUE(decodeConflictIndex(badTime).isEmpty());

    // An object, a broken array, no bytes and null all give an empty list, so a caller cannot tell
    // them from an index that holds nothing.
    for (const QByteArray& unreadable : {QByteArray("{}"), QByteArray("[{]"), QByteArray(), QByteArray("null")})
        EXPECT_TRUE(decodeConflictIndex(unreadable).isEmpty());
}

} // namespace qvl
