// Two computers after they agreed on a version: a computer whose database
// lacks what that version holds sends once and then nothing, and a copy of
// a version is kept only where both computers changed the item since they
// last agreed.

#include "sync/engine/two_computers_support.h"
#include "store/document/document_files.h"

#include "io/hy3_import.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine_agreed_versions_test {

using namespace two_computers_support;

// When each key of a computer's ledgers was last sent from it.
std::map<std::pair<SyncDataset, QString>, QDateTime> uploads(const MacCloudSyncTestAccess& sync)
{
    std::map<std::pair<SyncDataset, QString>, QDateTime> out;
    for (const auto& [dataset, ledger] : sync.ledgers()) {
        for (const auto& [key, at] : ledger.uploadedAt)
            out[{dataset, key}] = at;
    }
    return out;
}

class AgreedVersionsTest : public TwoComputers {
protected:
    static TeamDatabase divingMeet()
    {
        TeamDatabase db = DatabaseStore::newDatabase();
        const QString name = QStringLiteral(
            "Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  Knox-SE-001.hy3");
        importHY3File(HY3File::parse(decodeTextFile(readFixture(QStringLiteral("hytek/") + name))), name, db,
                      ImportOptions());
        return db;
    }

    // A holding `db`, B an empty database, both on and in step.
    void joinOn(const TeamDatabase& db)
    {
        a->store.files().openDatabase(writeDatabase(db, QStringLiteral("A.rurozu")));
        startEngine(*a);
        turnOn(*a);
        syncBoth();
        b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
        startEngine(*b);
        turnOn(*b);
        syncBoth();
        for (Computer* c : {a.get(), b.get()})
            c->sync->reporting().setNotice(std::nullopt);
    }

    // Runs until neither computer has a save pending or a diff to come.
    void settleBoth()
    {
        syncBoth();
        for (Computer* c : {a.get(), b.get()})
            ASSERT_EQ(changesLeftToSend(*c), 0) << c->name.toStdString();
    }

    void expectNoCopyAndNoConflict()
    {
        for (Computer* c : {a.get(), b.get()}) {
            SCOPED_TRACE(c->name.toStdString());
            for (const ConflictCopy& copy : c->sync->conflictCopies())
                ADD_FAILURE() << (copy.justInCase ? "kept just in case: " : "replaced edit: ")
                              << copy.title.toStdString();
            EXPECT_FALSE(hasNotice(*c->sync, QStringLiteral("Changed on Two Devices")));
        }
    }

    static void editSwim(Computer& c, const QUuid& id, const std::function<void(SwimResult&)>& change)
    {
        ASSERT_TRUE(c.store.mutate(QStringLiteral("Edit Result"), [&](TeamDatabase& db) {
            for (SwimResult& swim : db.results) {
                if (swim.id == id)
                    change(swim);
            }
        }));
    }

    static const SwimResult* swimIn(const DatabaseStore& store, const QUuid& id)
    {
        for (const SwimResult& swim : store.db().results) {
            if (swim.id == id)
                return &swim;
        }
        return nullptr;
    }
};

// A's dives lose their boards (a backup from before boards travelled put
// back). Its last agreed versions hold them, and every look at its diving
// meet and dives finds them different; still A sends each one version at
// most, without the boards (it says nothing of them, so it clears none),
// and B at most its own with the boards once more, which gives A its
// boards back. Over ten minutes of the engines' own timers (diffs,
// fetches, state saves) no key is sent again, nobody keeps a copy and
// nobody says two devices changed it. An edit on each side then arrives on
// the other, again with no copy.
TEST_F(AgreedVersionsTest, AComputerWhoseDivesLostTheirBoardsSendsOnceAndThenNothing)
{
    joinOn(divingMeet());
    if (HasFatalFailure())
        return;
    std::vector<QUuid> dives;
    for (const SwimResult& swim : a->store.db().results) {
        if (swim.stroke == Stroke::diving && swim.diveBoard && swim.divePointsTotal > 0)
            dives.push_back(swim.id);
    }
    ASSERT_GE(dives.size(), 2u);
    ASSERT_TRUE(swimIn(b->store, dives[0]) && swimIn(b->store, dives[0])->diveBoard);
    const std::map<QUuid, std::optional<qint64>> boards = [&] {
        std::map<QUuid, std::optional<qint64>> out;
        for (const SwimResult& swim : a->store.db().results)
            out[swim.id] = swim.diveBoard;
        return out;
    }();

    ASSERT_TRUE(a->store.mutate(QStringLiteral("Restore"), [](TeamDatabase& db) {
        for (Meet& meet : db.meets) {
            for (MeetEvent& event : meet.events)
                event.diveBoard.reset();
        }
        for (SwimResult& swim : db.results)
            swim.diveBoard.reset();
    }));
    // Every version each computer sends, key by key, while the engines
    // run on their own for ten minutes.
    std::map<Computer*, std::map<std::pair<SyncDataset, QString>, std::set<QDateTime>>> sent;
    std::map<Computer*, std::map<std::pair<SyncDataset, QString>, QDateTime>> before;
    for (Computer* c : {a.get(), b.get()})
        before[c] = uploads(*c->sync);
    for (auto done = 0ms; done < 600'000ms; done += 500ms) {
        run(500ms);
        for (Computer* c : {a.get(), b.get()}) {
            for (const auto& [key, at] : uploads(*c->sync)) {
                const auto was = before[c].find(key);
                if (was == before[c].end() || was->second != at)
                    sent[c][key].insert(at);
            }
        }
    }
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        for (const auto& [key, times] : sent[c])
            EXPECT_LE(times.size(), 1u) << rawValue(key.first).toStdString() << " " << key.second.toStdString();
        EXPECT_EQ(changesLeftToSend(*c), 0);
    }
    EXPECT_FALSE(sent[a.get()].empty()) << "A's versions differ from what it last agreed on";
    for (const SwimResult& swim : b->store.db().results)
        EXPECT_EQ(swim.diveBoard, boards.at(swim.id)) << "B keeps its boards";
    for (const SwimResult& swim : a->store.db().results)
        EXPECT_EQ(swim.diveBoard, boards.at(swim.id)) << "B's version gave A its boards back";
    expectNoCopyAndNoConflict();

    // An edit on each side.
    const double onA = swimIn(a->store, dives[0])->divePointsTotal + 1.5;
    editSwim(*a, dives[0], [onA](SwimResult& swim) { swim.divePointsTotal = onA; });
    settleBoth();
    const double onB = swimIn(b->store, dives[1])->divePointsTotal + 2.5;
    editSwim(*b, dives[1], [onB](SwimResult& swim) { swim.divePointsTotal = onB; });
    settleBoth();
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_EQ(swimIn(c->store, dives[0])->divePointsTotal, onA);
        EXPECT_EQ(swimIn(c->store, dives[1])->divePointsTotal, onB);
    }
    expectNoCopyAndNoConflict();
}

// ---- Edits of one item on two computers ------------------------------------

// Who edits, step by step: one computer, its edit synced before the next
// step; or both at once (A's edit held back until B's, made later, went up).
enum class Edit { onA, onB, onBothAtOnce };

struct EditSequence {
    const char* name;
    std::vector<Edit> steps;
    // The items each computer keeps a copy of (Replaced Edits and Kept Just
    // in Case together).
    int copiesOnA;
    int copiesOnB;
};

// What is edited: an athlete's name (a team's record) or a swim's time.
enum class Item { athleteName, swimTime };

class EditSequenceTest : public TwoComputers,
                         public ::testing::WithParamInterface<std::tuple<EditSequence, Item>> {};

TEST_P(EditSequenceTest, KeepsACopyOnlyWhereBothChangedTheItemSinceTheyLastAgreed)
{
    const auto& [sequence, what] = GetParam();
    joinBoth();
    if (HasFatalFailure())
        return;
    for (Computer* c : {a.get(), b.get()})
        c->sync->reporting().setNotice(std::nullopt);
    ASSERT_FALSE(a->store.db().athletes.isEmpty());
    ASSERT_FALSE(a->store.db().results.isEmpty());
    const QUuid athlete = a->store.db().athletes[0].id;
    const QUuid swim = a->store.db().results[0].id;
    int made = 0;
    // Each edit gives the item a value of its own.
    const auto edit = [&](Computer& c) {
        ++made;
        ASSERT_TRUE(c.store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
            if (what == Item::athleteName) {
                for (Athlete& x : db.athletes) {
                    if (x.id == athlete)
                        x.firstName = QStringLiteral("Edit %1 on %2").arg(made).arg(c.name);
                }
            } else {
                for (SwimResult& x : db.results) {
                    if (x.id == swim)
                        x.time = 60.0 + made;
                }
            }
        }));
    };
    const auto valueOn = [&](const Computer& c) {
        if (what == Item::athleteName)
            return firstNameOf(c.store, athlete);
        for (const SwimResult& x : c.store.db().results) {
            if (x.id == swim)
                return QString::number(x.time);
        }
        return QString();
    };

    QString last;
    for (const Edit step : sequence.steps) {
        if (step == Edit::onBothAtOnce) {
            a->sync->engine()->setAutomaticallySync(false);
            edit(*a);
            run(2000ms);
            ASSERT_FALSE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
            edit(*b);
            run(4000ms);
            ASSERT_TRUE(b->sync->engine()->pendingRecordZoneChanges().isEmpty());
            last = valueOn(*b);
            (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
            run(2000ms);
            a->sync->engine()->setAutomaticallySync(true);
            (void)spawn(nullptr, a->sync->engine()->sendChanges(), scheduler);
        } else {
            Computer& c = step == Edit::onA ? *a : *b;
            edit(c);
            last = valueOn(c);
        }
        syncBoth();
    }
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_EQ(valueOn(*c), last) << "the later edit, on both";
        EXPECT_EQ(changesLeftToSend(*c), 0);
    }
    const auto copies = [](const Computer& c) {
        std::string out;
        for (const ConflictCopy& copy : c.sync->conflictCopies())
            out += rawValue(copy.dataset).toStdString() + (copy.justInCase ? " kept just in case: " : " replaced: ")
                + copy.title.toStdString() + "\n";
        return out;
    };
    // A swim's time shows in its meet's record too: both records changed on
    // both computers, and each keeps its copy.
    const int records = what == Item::swimTime ? 2 : 1;
    EXPECT_EQ(qsizetype(a->sync->conflictCopies().size()), sequence.copiesOnA * records) << copies(*a);
    EXPECT_EQ(qsizetype(b->sync->conflictCopies().size()), sequence.copiesOnB * records) << copies(*b);
    EXPECT_EQ(hasNotice(*a->sync, QStringLiteral("Changed on Two Devices")), sequence.copiesOnA > 0);
    EXPECT_FALSE(hasNotice(*b->sync, QStringLiteral("Changed on Two Devices")));
}

const EditSequence sequences[] = {
    {"OneSideOnly", {Edit::onA, Edit::onA, Edit::onA}, 0, 0},
    {"OtherSideOnly", {Edit::onB, Edit::onB}, 0, 0},
    {"Alternating", {Edit::onA, Edit::onB, Edit::onA, Edit::onB, Edit::onA, Edit::onB}, 0, 0},
    // A's held edit loses to B's later one: A keeps it, B keeps nothing.
    {"Concurrent", {Edit::onBothAtOnce}, 1, 0},
    // Agreed again after the conflict: the edits after it keep no more.
    {"ConcurrentThenAlternating", {Edit::onBothAtOnce, Edit::onA, Edit::onB}, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(
    Sequences, EditSequenceTest, ::testing::Combine(::testing::ValuesIn(sequences),
                                                    ::testing::Values(Item::athleteName, Item::swimTime)),
    [](const ::testing::TestParamInfo<std::tuple<EditSequence, Item>>& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == Item::athleteName ? "AthleteName" : "SwimTime");
    });

// Two copies of one database (a file copied to a second computer, or a
// backup opened there) join through the folder: every item is the same in
// both places, so the second computer keeps no copy of anything, says no
// item differed, and neither finds anything left to send. Among them swims
// kept in no event of their meet (lead-offs, a relay's legs, swims an import
// left out of every event), which a computer writing back what arrived
// once wrote without saying so.
TEST_F(AgreedVersionsTest, TwoCopiesOfOneDatabaseJoinWithNoCopyKeptAndNoItemSaidToDiffer)
{
    struct Row {
        const char* what;
        std::function<QByteArray()> bytes;
    };
    const Row rows[] = {
        {"a diving meet with lead-offs in no event",
         [this] { return readFile(writeDatabase(divingMeet(), QStringLiteral("diving.rurozu"))); }},
        {"the sync fixture", [] { return readFixture(QStringLiteral("sync/meet.rurozu")); }},
        {"a club's season", [] { return readFixture(QStringLiteral("reports/club.rurozu")); }},
        {"an entries meet", [] { return readFixture(QStringLiteral("entries/entries.rurozu")); }},
        {"a relay meet of an older schema", [] { return readFixture(QStringLiteral("store/schema-3-medley.rurozu")); }},
    };
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        useRoot(pathIn(QStringLiteral("copies-%1").arg(++round)));
        const QByteArray bytes = row.bytes();
        const QString fileA = placeOf(QStringLiteral("A.rurozu"));
        const QString fileB = placeOf(QStringLiteral("B.rurozu"));
        writeFile(fileA, bytes);
        writeFile(fileB, bytes);
        a->store.files().openDatabase(fileA);
        ASSERT_FALSE(a->store.db().results.isEmpty());
        startEngine(*a);
        turnOn(*a);
        syncBoth();
        b->store.files().openDatabase(fileB);
        startEngine(*b);
        turnOn(*b);
        syncBoth();

        expectNoCopyAndNoConflict();
        for (const SyncNotice& notice : b->sync->recentNotices())
            EXPECT_FALSE(notice.message.contains(QStringLiteral("differed"))) << notice.message.toStdString();
        settleBoth();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(currentPayloads(*b->sync), currentPayloads(*a->sync));
    }
}

} // namespace engine_agreed_versions_test
