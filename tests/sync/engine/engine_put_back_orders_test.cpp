// A team and its meet removed on one computer and put back on the other
// from Kept Just in Case, in every order: every swim and entry comes back,
// on both computers and on a third that joins after, and no copy is given
// up while any of its records is not back.

#include "sync/engine/two_computers_support.h"
#include "store/document/document_files.h"

#include "common/test_support.h"

#include "store/edits/store_edits.h"

#include "common/folder_sync_service.h"
#include "platform/cloud/folder/folder_layout.h"

#include <QDirIterator>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace engine_put_back_orders_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

using two_computers_support::Computer;

enum class Step { team, meet, restartB };

struct PutBackOrder {
    const char* name;
    // Removed on A in this order, each synced before the next.
    bool meetRemovedFirst = false;
    // One athlete of the team removed on A (with her swims) before the
    // team: she stays removed.
    bool athleteRemovedFirst = false;
    // What B then does, in order.
    std::vector<Step> steps;
    // Swims added to the meet before the computers join: more than a page
    // of the folder's log and than one write of A's removals, so that B
    // takes A's removals in parts.
    int extraSwims = 0;
};

void PrintTo(const PutBackOrder& order, std::ostream* out) { *out << order.name; }

struct Counts {
    qsizetype teams = 0;
    qsizetype athletes = 0;
    qsizetype meets = 0;
    qsizetype swims = 0;
    qsizetype entries = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.teams << " teams, " << c.athletes << " athletes, " << c.meets << " meets, " << c.swims
               << " swims, " << c.entries << " entries";
}

Counts countsOf(const DatabaseStore& store)
{
    const TeamDatabase& db = store.db();
    return {db.teams.size(), db.athletes.size(), db.meets.size(), db.results.size(), db.entries.size()};
}

// No swim or entry names an athlete, team or meet the database does not
// hold: empty when none does.
std::string danglingIn(const DatabaseStore& store)
{
    const TeamDatabase& db = store.db();
    QSet<QUuid> athletes;
    for (const Athlete& a : db.athletes)
        athletes.insert(a.id);
    QSet<QUuid> teams;
    for (const Team& t : db.teams)
        teams.insert(t.id);
    QSet<QUuid> meets;
    for (const Meet& m : db.meets)
        meets.insert(m.id);
    std::string out;
    const auto check = [&](const auto& record, const char* what) {
        if (!meets.contains(record.meetID))
            out += std::string(what) + " of a meet not here; ";
        if (!record.isRelay && record.athleteID && !athletes.contains(*record.athleteID))
            out += std::string(what) + " of an athlete not here; ";
        if (record.isRelay && record.teamID && !teams.contains(*record.teamID))
            out += std::string(what) + " of a team not here; ";
    };
    for (const SwimResult& swim : db.results)
        check(swim, "a swim");
    for (const MeetEntry& entry : db.entries)
        check(entry, "an entry");
    return out;
}

class PutBackOrdersTest : public two_computers_support::TwoComputers, public testing::WithParamInterface<PutBackOrder> {
protected:
    // Removes on A through `remove`, answering the question a removal of
    // the database's only team or meet asks, and lets both computers sync.
    void removeOnA(const std::function<bool()>& remove)
    {
        ASSERT_TRUE(remove());
        for (int i = 0; i < 40 && !a->sync->heldDeletion(); ++i)
            run(250ms);
        if (a->sync->heldDeletion())
            a->sync->keeping().allowHeldDeletion();
        syncBoth();
    }

    std::optional<ConflictCopy> copyOnB(SyncDataset dataset) const
    {
        for (const ConflictCopy& copy : b->sync->conflictCopies()) {
            if (copy.dataset == dataset && copy.justInCase && (copy.wholeTeamSwims || copy.wholeMeetSwims))
                return copy;
        }
        return std::nullopt;
    }

    void putBackOnB(SyncDataset dataset)
    {
        const std::optional<ConflictCopy> copy = copyOnB(dataset);
        ASSERT_TRUE(copy) << "no copy of the " << rawValue(dataset).toStdString() << " on B";
        runTask(scheduler, b->sync->keeping().putBack(*copy));
        syncBoth();
    }
};

TEST_P(PutBackOrdersTest, EverySwimComesBackOnBothAndOnAThirdComputer)
{
    const PutBackOrder& order = GetParam();
    joinBoth(order.extraSwims);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(a->store.db().teams.size(), 1);
    ASSERT_EQ(a->store.db().meets.size(), 1);
    const QUuid teamID = a->store.db().teams.first().id;
    const QUuid meetID = a->store.db().meets.first().id;

    if (order.athleteRemovedFirst) {
        // A swimmer of the team, with her swims.
        std::optional<QUuid> swimmer;
        for (const SwimResult& swim : a->store.db().results) {
            if (!swim.isRelay && swim.athleteID)
                swimmer = swim.athleteID;
        }
        ASSERT_TRUE(swimmer);
        removeOnA([&] { return edits::deleteAthletes(a->store, QStringLiteral("Delete Athlete"), {*swimmer}); });
        ASSERT_EQ(differences(), "");
    }
    // What both hold before the removals, and what must come back.
    const Counts before = countsOf(a->store);
    ASSERT_EQ(countsOf(b->store), before);
    ASSERT_GT(before.swims, 0);
    ASSERT_GT(before.entries, 0);

    const auto removeTeam = [&] {
        removeOnA([&] { return edits::deleteTeams(a->store, QStringLiteral("Delete Team"), {teamID}); });
    };
    const auto removeMeet = [&] {
        removeOnA([&] { return edits::deleteMeets(a->store, QStringLiteral("Delete Meet"), {meetID}); });
    };
    if (order.meetRemovedFirst) {
        removeMeet();
        removeTeam();
    } else {
        removeTeam();
        removeMeet();
    }
    if (HasFatalFailure())
        return;
    EXPECT_EQ(countsOf(b->store).swims, 0);
    EXPECT_EQ(countsOf(b->store).teams, 0);
    ASSERT_TRUE(copyOnB(SyncDataset::teams));
    ASSERT_TRUE(copyOnB(SyncDataset::meets));

    bool meetBack = false;
    bool teamBack = false;
    for (const Step step : order.steps) {
        switch (step) {
        case Step::restartB:
            restartEngine(*b);
            syncBoth();
            break;
        case Step::team:
            putBackOnB(SyncDataset::teams);
            if (HasFatalFailure())
                return;
            teamBack = true;
            // Swims and entries whose meet is not back wait in the copy,
            // which says so, and the coach is told.
            if (!meetBack && !order.meetRemovedFirst) {
                const std::optional<ConflictCopy> waiting = copyOnB(SyncDataset::teams);
                ASSERT_TRUE(waiting) << "the team's copy went with swims not back";
                EXPECT_TRUE(waiting->partlyBack);
                EXPECT_GT(waiting->wholeTeamSwims.value_or(0), 0);
                ASSERT_TRUE(b->sync->notice());
                EXPECT_EQ(b->sync->notice()->title, QStringLiteral("Team Put Back"));
                EXPECT_TRUE(b->sync->notice()->message.contains(QStringLiteral("back when you put back the meet")))
                    << b->sync->notice()->message.toStdString();
            }
            break;
        case Step::meet:
            putBackOnB(SyncDataset::meets);
            if (HasFatalFailure())
                return;
            meetBack = true;
            // Put back before the team it took its swims from (the meet
            // went first): those swims and entries wait in the meet's copy
            // for their swimmers.
            if (!teamBack && order.meetRemovedFirst) {
                const std::optional<ConflictCopy> waiting = copyOnB(SyncDataset::meets);
                ASSERT_TRUE(waiting) << "the meet's copy went with swims not back";
                EXPECT_TRUE(waiting->partlyBack);
                ASSERT_TRUE(b->sync->notice());
                EXPECT_EQ(b->sync->notice()->title, QStringLiteral("Meet Put Back"));
                EXPECT_TRUE(b->sync->notice()->message.contains(QStringLiteral("back when you put back their team")))
                    << b->sync->notice()->message.toStdString();
            }
            break;
        }
        if (HasFatalFailure())
            return;
        for (Computer* c : {a.get(), b.get()})
            EXPECT_EQ(danglingIn(c->store), "") << c->name.toStdString() << " after a step";
    }

    for (Computer* c : {a.get(), b.get()}) {
        EXPECT_EQ(countsOf(c->store), before) << c->name.toStdString();
        EXPECT_EQ(danglingIn(c->store), "") << c->name.toStdString();
    }
    EXPECT_EQ(differences(), "");
    // Every record is back: no copy of the team or the meet is left.
    EXPECT_FALSE(copyOnB(SyncDataset::teams));
    EXPECT_FALSE(copyOnB(SyncDataset::meets));

    // A third computer joins and gets all of it.
    std::unique_ptr<Computer> c = makeComputer(QStringLiteral("C"));
    c->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startEngine(*c);
    turnOn(*c);
    for (int i = 0; i < 40 && countsOf(c->store) != before; ++i)
        run(500ms);
    EXPECT_EQ(countsOf(c->store), before);
    EXPECT_EQ(danglingIn(c->store), "");
    c->sync.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PutBackOrdersTest,
    testing::Values(PutBackOrder{"TeamThenMeet", false, false, {Step::team, Step::meet}},
                    PutBackOrder{"MeetThenTeam", false, false, {Step::meet, Step::team}},
                    PutBackOrder{"MeetRemovedFirstTeamThenMeet", true, false, {Step::team, Step::meet}},
                    PutBackOrder{"MeetRemovedFirstMeetThenTeam", true, false, {Step::meet, Step::team}},
                    PutBackOrder{"AthleteRemovedFirstTeamThenMeet", false, true, {Step::team, Step::meet}},
                    PutBackOrder{"TeamThenRestartThenMeet", false, false, {Step::team, Step::restartB, Step::meet}},
                    PutBackOrder{"MoreThanAPageOfSwimsMeetRemovedFirstMeetThenTeam", true, false,
                                 {Step::meet, Step::team}, 450},
                    PutBackOrder{"MoreThanAPageOfSwimsTeamThenMeet", false, false, {Step::team, Step::meet}, 450}),
    [](const testing::TestParamInfo<PutBackOrder>& info) { return std::string(info.param.name); });

} // namespace engine_put_back_orders_test

namespace engine_put_back_orders_test {

// What B does to an athlete of the team while A removes the team, before
// either syncs.
struct EditMeanwhile {
    const char* name;
    std::function<void(TeamDatabase&, const QUuid& athlete)> edit;
    // The swim times (or entry seeds) B holds of her after it.
    std::function<double(const TeamDatabase&, const QUuid& athlete)> mark;
    // Whose records B edits: by default a swimmer.
    std::function<std::optional<QUuid>(const TeamDatabase&)> pick = {};
};

void PrintTo(const EditMeanwhile& edit, std::ostream* out) { *out << edit.name; }

// The seeds of her entries.
double seedsOf(const TeamDatabase& db, const QUuid& athlete)
{
    double sum = 0;
    for (const MeetEntry& entry : db.entries) {
        if (!entry.isRelay && entry.athleteID == athlete)
            sum += entry.customTime.value_or(0);
    }
    return sum;
}

// An athlete with an entry of her own and no swim.
std::optional<QUuid> enteredWithoutSwims(const TeamDatabase& db)
{
    for (const MeetEntry& entry : db.entries) {
        if (entry.isRelay || !entry.athleteID)
            continue;
        const bool swims = std::any_of(db.results.begin(), db.results.end(),
                                       [&entry](const SwimResult& swim) { return swim.athleteID == entry.athleteID; });
        if (!swims)
            return entry.athleteID;
    }
    return std::nullopt;
}

double timesOf(const TeamDatabase& db, const QUuid& athlete)
{
    double sum = 0;
    for (const SwimResult& swim : db.results) {
        if (!swim.isRelay && swim.athleteID == athlete)
            sum += swim.time;
    }
    return sum;
}

// When A's coach answers "Remove Everywhere" for the swims held back with
// the team's removal.
enum class Allowed {
    // Before B's change is made.
    beforeTheEdit,
    // Once B's change went up, B took the team's removal and A took B's
    // change.
    afterTheEditArrived,
    // The same, with A's sync started again before it answers.
    afterTheEditArrivedAndARestart,
    // A quit (its database saved and opened again, so no edit history is
    // left) before B's change arrived, then answers once it did.
    afterAQuitAndTheEditArrived,
    // B makes its change once it took the team's removal (her swims still
    // there, waiting for theirs); A answers once the change arrived.
    afterTheEditMadeAfterTheRemovalArrived,
};

const char* nameOf(Allowed allowed)
{
    switch (allowed) {
    case Allowed::beforeTheEdit:
        return "AllowedBeforeTheEdit";
    case Allowed::afterTheEditArrived:
        return "AllowedAfterTheEditArrived";
    case Allowed::afterTheEditArrivedAndARestart:
        return "AllowedAfterTheEditArrivedAndARestart";
    case Allowed::afterAQuitAndTheEditArrived:
        return "AllowedAfterAQuitAndTheEditArrived";
    case Allowed::afterTheEditMadeAfterTheRemovalArrived:
        return "AllowedAfterTheEditMadeAfterTheRemovalArrived";
    }
    return "";
}

void PrintTo(Allowed allowed, std::ostream* out) { *out << nameOf(allowed); }

class TeamRemovedWhileEditedTest : public two_computers_support::TwoComputers,
                                   public testing::WithParamInterface<std::tuple<EditMeanwhile, Allowed>> {
protected:
    const EditMeanwhile& edit() const { return std::get<0>(GetParam()); }
    Allowed allowed() const { return std::get<1>(GetParam()); }
};

// A removes the team; B meanwhile changes a swim or an entry of one of its
// athletes.
// Both end with the same athletes and no swim naming one that is not
// there; the team's copy on B holds B's change, and putting it back brings
// the team, its athletes and B's change back on both.
TEST_P(TeamRemovedWhileEditedTest, BothComputersEndWithTheSameAthletesAndTheEditIsKept)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(a->store.db().teams.size(), 1);
    const QUuid teamID = a->store.db().teams.first().id;
    const Counts before = countsOf(b->store);
    std::optional<QUuid> swimmer;
    if (edit().pick) {
        swimmer = edit().pick(b->store.db());
    } else {
        for (const SwimResult& swim : b->store.db().results) {
            if (!swim.isRelay && swim.athleteID)
                swimmer = swim.athleteID;
        }
    }
    ASSERT_TRUE(swimmer);

    // B's change is the later one: A's removal is on its way first.
    ASSERT_TRUE(edits::deleteTeams(a->store, QStringLiteral("Delete Team"), {teamID}));
    for (int i = 0; i < 40 && !a->sync->heldDeletion(); ++i)
        run(250ms);
    ASSERT_TRUE(a->sync->heldDeletion());
    if (allowed() == Allowed::beforeTheEdit) {
        a->sync->keeping().allowHeldDeletion();
        run(1000ms);
    }
    if (allowed() == Allowed::afterAQuitAndTheEditArrived) {
        const QString path = a->store.currentPath();
        ASSERT_TRUE(a->store.save(path, true));
        a->sync->saveStateAndWait();
        a->sync.reset();
        syncFilesQueue().waitUntilIdle();
        a = makeComputer(QStringLiteral("A"));
        a->store.files().openDatabase(path);
        ASSERT_TRUE(a->store.undoStack().isEmpty());
        startEngine(*a);
        for (int i = 0; i < 80 && !(a->sync->engine() && a->sync->meta().firstMergeDone); ++i)
            run(250ms);
        ASSERT_TRUE(a->sync->engine() && a->sync->meta().firstMergeDone);
    }
    if (allowed() == Allowed::afterTheEditMadeAfterTheRemovalArrived) {
        syncBoth();
        ASSERT_TRUE(b->store.db().teams.isEmpty());
        // Meets are no held removal: A's meet without her entries came with
        // the team's, and B holds none of hers left to change.
        const TeamDatabase& onB = b->store.db();
        const bool namedOnB
            = std::any_of(onB.results.begin(), onB.results.end(),
                          [&](const SwimResult& swim) { return !swim.isRelay && swim.athleteID == swimmer; })
            || std::any_of(onB.entries.begin(), onB.entries.end(),
                           [&](const MeetEntry& entry) { return !entry.isRelay && entry.athleteID == swimmer; });
        if (!namedOnB)
            GTEST_SKIP() << "nothing of hers is left on B to change";
    }
    ASSERT_TRUE(b->store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) { edit().edit(db, *swimmer); }));
    const double editedOnB = edit().mark(b->store.db(), *swimmer);
    syncBoth();
    if (allowed() != Allowed::beforeTheEdit) {
        // B's change is on A while the swims' removals still wait there.
        if (allowed() == Allowed::afterTheEditArrivedAndARestart)
            restartEngine(*a);
        for (int i = 0; i < 40 && !a->sync->heldDeletion(); ++i)
            run(250ms);
        ASSERT_TRUE(a->sync->heldDeletion());
        a->sync->keeping().allowHeldDeletion();
    }
    syncBoth();

    QStringList onA;
    for (const Athlete& x : a->store.db().athletes)
        onA << uuidText(x.id);
    QStringList onB;
    for (const Athlete& x : b->store.db().athletes)
        onB << uuidText(x.id);
    onA.sort();
    onB.sort();
    EXPECT_EQ(onA, onB) << "the two computers hold different athletes";
    // A took B's change while her removal was still held: she came back
    // there without a team, and the coach is told.
    if (allowed() != Allowed::beforeTheEdit && allowed() != Allowed::afterTheEditArrivedAndARestart
        && onA.contains(uuidText(*swimmer)))
        EXPECT_TRUE(hasNotice(*a->sync, QStringLiteral("Athlete Kept Without a Team")));
    for (Computer* c : {a.get(), b.get()}) {
        EXPECT_EQ(danglingIn(c->store), "") << c->name.toStdString();
        // Nothing left waiting to go up for good.
        EXPECT_TRUE(c->sync->engine()->pendingRecordZoneChanges().isEmpty()) << c->name.toStdString();
    }
    EXPECT_EQ(differences(), "");

    // B's change is in the team's copy: put back, it is on both.
    std::optional<ConflictCopy> copy;
    for (const ConflictCopy& kept : b->sync->conflictCopies()) {
        if (kept.dataset == SyncDataset::teams && kept.wholeTeamSwims)
            copy = kept;
    }
    ASSERT_TRUE(copy);
    runTask(scheduler, b->sync->keeping().putBack(*copy));
    syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        EXPECT_EQ(countsOf(c->store).athletes, before.athletes) << c->name.toStdString();
        EXPECT_EQ(edit().mark(c->store.db(), *swimmer), editedOnB) << c->name.toStdString();
        EXPECT_EQ(danglingIn(c->store), "") << c->name.toStdString();
    }
    EXPECT_EQ(differences(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, TeamRemovedWhileEditedTest,
    testing::Combine(testing::Values(
        EditMeanwhile{"ASwimsTime",
                      [](TeamDatabase& db, const QUuid& athlete) {
                          for (qsizetype i = 0; i < db.results.size(); ++i) {
                              if (std::as_const(db.results).at(i).athleteID == athlete) {
                                  db.results[i].time += 0.5;
                                  return;
                              }
                          }
                      },
                      timesOf},
        EditMeanwhile{"ANewSwim",
                      [](TeamDatabase& db, const QUuid& athlete) {
                          for (const SwimResult& swim : std::as_const(db.results)) {
                              if (swim.athleteID == athlete) {
                                  SwimResult added = swim;
                                  added.id = QUuid::createUuid();
                                  added.time = swim.time + 3.25;
                                  db.results.append(added);
                                  return;
                              }
                          }
                      },
                      timesOf},
        // Her entry's seed, where she has no swim at all.
        EditMeanwhile{"AnEntrysSeed",
                      [](TeamDatabase& db, const QUuid& athlete) {
                          for (qsizetype i = 0; i < db.entries.size(); ++i) {
                              const MeetEntry& entry = std::as_const(db.entries).at(i);
                              if (!entry.isRelay && entry.athleteID == athlete) {
                                  const double seed = entry.customTime.value_or(60) - 0.75;
                                  db.entries[i].customTime = seed;
                                  return;
                              }
                          }
                      },
                      seedsOf, enteredWithoutSwims}),
                     testing::Values(Allowed::beforeTheEdit, Allowed::afterTheEditArrived,
                                     Allowed::afterTheEditArrivedAndARestart, Allowed::afterAQuitAndTheEditArrived,
                                     Allowed::afterTheEditMadeAfterTheRemovalArrived)),
    [](const testing::TestParamInfo<std::tuple<EditMeanwhile, Allowed>>& info) {
        return std::string(std::get<0>(info.param).name) + nameOf(std::get<1>(info.param));
    });

} // namespace engine_put_back_orders_test

namespace engine_put_back_orders_test {

// The changes logs in the shared folder and their sizes.
std::map<QString, qint64> logSizesIn(const QString& folder)
{
    std::map<QString, qint64> sizes;
    QDirIterator it(folder, {QStringLiteral("changes-*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        sizes[path] = QFileInfo(path).size();
    }
    return sizes;
}

class MeetRemovalReadInPartsTest : public two_computers_support::TwoComputers,
                                   public testing::WithParamInterface<int> {};

// B takes A's removal of a meet in parts, as when it fetches between two of
// A's writes (a removal of more swims than one write holds goes in
// several) or a file-sync service brings A's log a part at a time: however
// many of the removal's lines B reads first, the meet's copy on B holds
// every swim, and putting it back brings them all back on both.
TEST_P(MeetRemovalReadInPartsTest, TheMeetsCopyHoldsEverySwimWhereverTheReadStops)
{
    joinBoth(450);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(a->store.db().meets.size(), 1);
    const QUuid meetID = a->store.db().meets.first().id;
    const Counts before = countsOf(b->store);
    ASSERT_GT(before.swims, 450);

    // B is closed while A removes the meet and its swims.
    b->sync->saveStateAndWait();
    b->sync.reset();
    const std::map<QString, qint64> sizesBefore = logSizesIn(cloudFolder);
    ASSERT_TRUE(edits::deleteMeets(a->store, QStringLiteral("Delete Meet"), {meetID}));
    for (int i = 0; i < 40 && !a->sync->heldDeletion(); ++i)
        run(250ms);
    if (a->sync->heldDeletion())
        a->sync->keeping().allowHeldDeletion();
    syncBoth();
    ASSERT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    a->sync->saveStateAndWait();
    a->sync.reset();

    // A's log as B first reads it: the removal's first lines alone.
    QString log;
    qint64 from = 0;
    for (const auto& [path, size] : logSizesIn(cloudFolder)) {
        const auto was = sizesBefore.find(path);
        const qint64 old = was == sizesBefore.end() ? 0 : was->second;
        if (size > old) {
            ASSERT_TRUE(log.isEmpty()) << "two logs grew";
            log = path;
            from = old;
        }
    }
    ASSERT_FALSE(log.isEmpty());
    QByteArray whole;
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole = file.readAll();
    }
    QByteArrayList added = whole.mid(from).split('\n');
    if (!added.isEmpty() && added.last().isEmpty())
        added.removeLast();
    ASSERT_GT(added.size(), GetParam());
    const QByteArray part = whole.left(from) + QByteArrayList(added.mid(0, GetParam())).join('\n') + '\n';
    const auto writeLog = [&log](const QByteArray& bytes) {
        QFile file(log);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(writeLog(part));
    startEngine(*b);
    syncBoth();
    // Then the rest of it.
    ASSERT_TRUE(writeLog(whole));
    syncBoth();
    EXPECT_EQ(countsOf(b->store).swims, 0);

    std::optional<ConflictCopy> copy;
    for (const ConflictCopy& kept : b->sync->conflictCopies()) {
        if (kept.dataset == SyncDataset::meets && kept.justInCase)
            copy = kept;
    }
    ASSERT_TRUE(copy) << "no copy of the meet on B";
    EXPECT_EQ(copy->wholeMeetSwims.value_or(0), before.swims) << "the meet's copy lost the swims read first";

    startEngine(*a);
    syncBoth();
    runTask(scheduler, b->sync->keeping().putBack(*copy));
    syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        EXPECT_EQ(countsOf(c->store), before) << c->name.toStdString();
        EXPECT_EQ(danglingIn(c->store), "") << c->name.toStdString();
    }
    EXPECT_EQ(differences(), "");
}

// How many of the removal's lines B reads first: one, a write's worth,
// and all but the last.
INSTANTIATE_TEST_SUITE_P(Parts, MeetRemovalReadInPartsTest, testing::Values(1, 200, 400));

} // namespace engine_put_back_orders_test

namespace engine_put_back_orders_test {

// What a file-sync service brings A first of B's put back.
enum class Arrival {
    // The team's swims (and its meet), the team record held back.
    swimsBeforeTheTeam,
    // The team record, the swims held back.
    teamBeforeItsSwims,
    // Half the swims, then the team, then the other half.
    interleaved,
};

const char* nameOf(Arrival arrival)
{
    switch (arrival) {
    case Arrival::swimsBeforeTheTeam:
        return "SwimsBeforeTheTeam";
    case Arrival::teamBeforeItsSwims:
        return "TeamBeforeItsSwims";
    case Arrival::interleaved:
        return "Interleaved";
    }
    return "";
}

void PrintTo(Arrival arrival, std::ostream* out) { *out << nameOf(arrival); }

// Each computer with its own copy of the folder, a file-sync service
// between them that carries what the test lets it.
class TeamPutBackInPartsTest : public two_computers_support::TwoComputers, public testing::WithParamInterface<Arrival> {
protected:
    void SetUp() override
    {
        TwoComputers::SetUp();
        folderOfA = placeOf(QStringLiteral("A-folder"));
        folderOfB = placeOf(QStringLiteral("B-folder"));
        QDir().mkpath(folderOfA);
        QDir().mkpath(folderOfB);
        a->defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), folderOfA);
        b->defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), folderOfB);
        service = std::make_unique<FolderSyncService>(folderOfA, folderOfB, 190);
    }

    std::unique_ptr<CloudDatabase> makeBackend(const CloudBackendSettings& settings) override
    {
        if (settings.backend != QLatin1String("folder"))
            return nullptr;
        const QString id = settings.folderPath == folderOfA ? QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")
                                                            : QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
        return std::make_unique<FolderCloudDatabase>(settings.folderPath, QStringLiteral("Production"), scheduler,
                                                     nullptr, id);
    }

    // Both sync, the service carrying what it may between the rounds.
    void carry()
    {
        for (int round = 0; round < 3; ++round) {
            service->settle();
            syncBoth();
        }
    }

    // A with the meet fixture, then B joining through its own copy.
    void join()
    {
        const QString fileA = pathIn(QStringLiteral("A.rurozu"));
        writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
        a->store.files().openDatabase(fileA);
        startEngine(*a);
        turnOn(*a);
        syncBoth();
        service->settle();
        b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
        startEngine(*b);
        turnOn(*b);
        carry();
        ASSERT_EQ(differences(), "");
    }

    static QString recordFile(SyncDataset dataset, const QString& key)
    {
        return folder_cloud_store::sha256Hex(syncRecordName(dataset, key));
    }

    QString folderOfA;
    QString folderOfB;
    std::unique_ptr<FolderSyncService> service;
};

// A removes the team and lets its swims' removal go; B takes it and puts
// the team back from Kept Just in Case. Whatever of B's put back reaches A
// first, A removes none of it again: no swim on A names an athlete A does
// not have at any step, and both end with the team, its athletes, swims
// and entries as they were, equal record by record.
TEST_P(TeamPutBackInPartsTest, NothingPutBackIsRemovedAgainWhateverArrivesFirst)
{
    join();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(a->store.db().teams.size(), 1);
    const QUuid teamID = a->store.db().teams.first().id;
    const Counts before = countsOf(a->store);
    ASSERT_GT(before.swims, 1);
    const std::vector<QString> teamKeys = [this] {
        std::vector<QString> keys;
        for (const auto& [key, entry] : a->sync->keeping().ledger(SyncDataset::teams).entries)
            keys.push_back(key);
        return keys;
    }();
    ASSERT_EQ(teamKeys.size(), 1u);
    std::vector<QString> swimFiles;
    for (const auto& [key, entry] : a->sync->keeping().ledger(SyncDataset::swimResults).entries)
        swimFiles.push_back(recordFile(SyncDataset::swimResults, key));
    const QString teamFile = recordFile(SyncDataset::teams, teamKeys.front());

    ASSERT_TRUE(edits::deleteTeams(a->store, QStringLiteral("Delete Team"), {teamID}));
    for (int i = 0; i < 40 && !a->sync->heldDeletion(); ++i)
        run(250ms);
    if (a->sync->heldDeletion())
        a->sync->keeping().allowHeldDeletion();
    carry();
    ASSERT_TRUE(b->store.db().teams.isEmpty());
    ASSERT_TRUE(b->store.db().athletes.isEmpty());
    ASSERT_EQ(differences(), "");

    std::optional<ConflictCopy> copy;
    for (const ConflictCopy& kept : b->sync->conflictCopies()) {
        if (kept.dataset == SyncDataset::teams && kept.wholeTeamSwims)
            copy = kept;
    }
    ASSERT_TRUE(copy);
    const auto isSwim = [swimFiles](const QString& relative) {
        return std::any_of(swimFiles.begin(), swimFiles.end(),
                           [&relative](const QString& file) { return relative.contains(file); });
    };
    const auto isFirstHalfOfSwims = [swimFiles](const QString& relative) {
        return std::any_of(swimFiles.begin(), swimFiles.begin() + std::ptrdiff_t(swimFiles.size() / 2),
                           [&relative](const QString& file) { return relative.contains(file); });
    };
    const auto isTeam = [teamFile](const QString& relative) { return relative.contains(teamFile); };
    // Each stage: the files still held back, and what A then holds.
    struct Stage {
        std::function<bool(const QString&)> heldBack;
        bool teamOnA;
        bool allSwimsOnA;
    };
    std::vector<Stage> stages;
    switch (GetParam()) {
    case Arrival::swimsBeforeTheTeam:
        stages = {{isTeam, false, true}};
        break;
    case Arrival::teamBeforeItsSwims:
        stages = {{isSwim, true, false}};
        break;
    case Arrival::interleaved:
        stages = {{[=](const QString& relative) { return isTeam(relative) || isFirstHalfOfSwims(relative); }, false,
                   false},
                  {isFirstHalfOfSwims, true, false}};
        break;
    }
    service->withhold(stages.front().heldBack);
    runTask(scheduler, b->sync->keeping().putBack(*copy));
    for (std::size_t stage = 0; stage < stages.size(); ++stage) {
        SCOPED_TRACE(testing::Message() << "stage " << stage);
        service->withhold(stages[stage].heldBack);
        carry();
        ASSERT_EQ(!a->store.db().teams.isEmpty(), stages[stage].teamOnA);
        if (!stages[stage].teamOnA)
            ASSERT_FALSE(a->store.db().results.isEmpty()) << "swims came ahead of the team";
        ASSERT_EQ(a->store.db().results.size() == before.swims, stages[stage].allSwimsOnA);
        // A relay may wait for its team here a while; a swim or an entry
        // never names an athlete A does not have.
        const QString dangling = QString::fromStdString(danglingIn(a->store));
        EXPECT_FALSE(dangling.contains(QStringLiteral("athlete"))) << dangling.toStdString();
        // Nothing of it went again from A.
        EXPECT_EQ(countsOf(b->store), before) << "B";
    }
    service->release();
    carry();
    for (Computer* c : {a.get(), b.get()}) {
        EXPECT_EQ(countsOf(c->store), before) << c->name.toStdString();
        EXPECT_EQ(danglingIn(c->store), "") << c->name.toStdString();
    }
    EXPECT_EQ(differences(), "");
}

INSTANTIATE_TEST_SUITE_P(Orders, TeamPutBackInPartsTest,
                         testing::Values(Arrival::swimsBeforeTheTeam, Arrival::teamBeforeItsSwims, Arrival::interleaved),
                         [](const testing::TestParamInfo<Arrival>& info) { return std::string(nameOf(info.param)); });

} // namespace engine_put_back_orders_test
