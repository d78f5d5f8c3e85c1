// Two computers syncing through one shared folder, and through the fake
// iCloud server.

#include "sync/engine/two_computers_support.h"
#include "store/document/document_files.h"

#include "common/peak_memory.h"
#include "common/test_support.h"
#include "support/fake_cloudkit_server.h"

#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_index.h"
#include "sync/engine/cloud_sync_services.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/status/sync_error_texts.h"
#include "sync/wire/payload_packing.h"
#include "store/edits/store_edits.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace engine_two_computers_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

using two_computers_support::Computer;

// What keeps the shared folder from being written while the coach edits on
// A, and what mends it while A is closed.
struct FolderMishap {
    const char* what;
    std::function<void()> spoil;
    std::function<void()> mend;
};

class TwoComputersTest : public two_computers_support::TwoComputers {
protected:
    int joiners = 0;
    int peerPayloads = 0;
    // For each mishap in turn: the coach edits on A while the folder
    // cannot be written, and the edit waits; the coach quits, the folder is
    // mended, and A starts again: the edit goes out without Sync Now and
    // reaches B.
    void checkAnEditThatWaitedForTheFolderGoesOutAfterARestart(const std::vector<FolderMishap>& mishaps);
    // A edits an athlete, B edits it later before A's edit went up: B's
    // wins on both, and A keeps its own as a Replaced Edits copy.
    void checkTheLaterOfTwoEditsWins();
    // A deletes a swim and the cloud confirms it; B, which has not fetched
    // since, sends the swim again with no edit time, as its diff does when
    // a swim's payload follows its meet. The cloud refuses a save made on
    // the deleted version and B saves the swim anew; A, remembering its
    // deletion, deletes it again. It stays deleted on both, and no copy of
    // it counts as anyone's replaced edit.
    void checkASwimSentAgainStaysDeleted();
    // A peer saves `count` team records at once, each with `text` as its
    // payload, through `peerSaves`; B fetches them all while its peak memory
    // is taken. Each is set aside on B (a team is no list), none dropped,
    // and B does not say "Up to date" while any is unread. Answers the
    // highest rise of B's resident memory, in MB.
    long fetchOnBWithItsPeak(int count, const QByteArray& text,
                             const std::function<CloudModifyResult(const QList<CloudRecord>&)>& peerSaves);
};

// A team record a peer wrote, with `packed` as its payload.
CloudRecord peerTeamRecord(const QString& key, const QByteArray& packed, const QDateTime& at)
{
    CloudRecord record(CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(SyncDataset::teams, key)},
                       QStringLiteral("CoachItem"));
    record.setField(QStringLiteral("payload"), packed);
    record.setField(QStringLiteral("modifiedAt"), at);
    record.setField(QStringLiteral("format"), qint64(1));
    record.setField(QStringLiteral("writtenBy"), QStringLiteral("9.9 (1) Mac"));
    return record;
}

// "[37,5,81,…]" or "["k","qz",…]": `count` values at random, numbers below
// 100 or texts of one or two letters. Within every bound a payload has on
// its own (its packed and unpacked sizes, its values and what one of them
// takes read), but each takes many times its text read.
QByteArray smallValues(int count, bool texts, quint32 seed)
{
    QByteArray text;
    text.reserve(5 * qsizetype(count) + 2);
    text += '[';
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (i)
            text += ',';
        if (texts) {
            text += '"';
            text += char('a' + (seed >> 24) % 26);
            if ((seed >> 8) & 1)
                text += char('a' + (seed >> 16) % 26);
            text += '"';
        } else {
            text += QByteArray::number((seed >> 24) % 100);
        }
    }
    text += ']';
    return text;
}

long TwoComputersTest::fetchOnBWithItsPeak(int count, const QByteArray& text,
                                            const std::function<CloudModifyResult(const QList<CloudRecord>&)>& peerSaves)
{
    const QByteArray packed = packSyncPayload(text);
    // A payload too large to go inline goes as a file, as a peer sends it.
    std::optional<QString> asset;
    if (packed.size() > coachItemInlineMaxBytes) {
        asset = pathIn(QStringLiteral("peer-payload-%1.lzfse").arg(++peerPayloads));
        writeFile(*asset, packed);
    }
    QList<CloudRecord> records;
    std::set<QString> keys;
    for (int i = 0; i < count; ++i) {
        const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        records << peerTeamRecord(key, packed, scheduler.currentDateTime());
        if (asset) {
            records.back().removeField(QStringLiteral("payload"));
            records.back().setField(QStringLiteral("payloadAsset"), CloudAsset{*asset});
        }
        keys.insert(key);
    }
    // Each passes every check a payload has on its own (they share one).
    QString reason;
    EXPECT_TRUE(incomingRecord(records.front(), *keys.begin(), &reason)) << reason.toStdString();
    const CloudModifyResult saved = peerSaves(records);
    EXPECT_EQ(saved.saves.size(), records.size());
    for (const auto& save : saved.saves)
        EXPECT_FALSE(save.error) << save.error->description().toStdString();
    const auto parkedOnB = [&] {
        size_t count = 0;
        for (const auto& [key, parked] : b->sync->keeping().ledger(SyncDataset::teams).parked)
            count += keys.count(key);
        return count;
    };
    ResidentPeak memory;
    (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
    for (int i = 0; i < 960 && parkedOnB() < keys.size(); ++i) {
        run(500ms);

        if (parkedOnB() < keys.size())
            EXPECT_FALSE(b->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")))
                << "said with " << keys.size() - parkedOnB() << " unread";
    }
    memory.stop();
    EXPECT_EQ(parkedOnB(), keys.size()) << "a record dropped";
    EXPECT_TRUE(b->sync->reporting().statusText().contains(QStringLiteral("could not be read; kept aside")))
        << b->sync->reporting().statusText().toStdString();
    return memory.rise();
}

TEST_F(TwoComputersTest, ASecondComputerJoinsAndTheyKeepInStep)
{
    // A: the fixture database, saved, turned on; it uploads everything.
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    ASSERT_FALSE(a->store.db().teams.isEmpty());
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    ASSERT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    const auto uploaded = ledgerPayloads(*a->sync);
    ASSERT_FALSE(uploaded.empty());

    // B: an empty saved database joins and ends up with A's data.
    TeamDatabase empty = DatabaseStore::newDatabase();
    b->store.files().openDatabase(writeDatabase(empty, QStringLiteral("B.rurozu")));
    startEngine(*b);
    turnOn(*b);
    ASSERT_TRUE(b->sync->recentNotices().size() > 0);
    bool joinedNotice = false;
    for (const SyncNotice& notice : b->sync->recentNotices())
        joinedNotice = joinedNotice || notice.title == QStringLiteral("Folder Sync Is On");
    EXPECT_TRUE(joinedNotice);
    syncBoth();
    EXPECT_EQ(ledgerPayloads(*b->sync), ledgerPayloads(*a->sync));
    EXPECT_EQ(currentPayloads(*b->sync), currentPayloads(*a->sync));

    // A renames a team; B gets it.
    const QString renamed = QStringLiteral("Renamed On A");
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [&renamed](TeamDatabase& db) { db.teams[0].name = renamed; }));
    syncBoth();
    bool found = false;
    for (const Team& team : b->store.db().teams)
        found = found || team.name == renamed;
    EXPECT_TRUE(found);
    EXPECT_EQ(currentPayloads(*b->sync), currentPayloads(*a->sync));

    // A record of a newer format put into the folder is parked on B, also
    // after B starts again.
    {
        FolderCloudDatabase direct(cloudFolder, QStringLiteral("Production"), scheduler);
        CloudRecord newer(CloudRecordID{CloudZoneID{QStringLiteral("CoachData")}, QStringLiteral("teams_FROM-THE-FUTURE")},
                          QStringLiteral("CoachItem"));
        newer.setField(QStringLiteral("payload"), packSyncPayload(R"({"id":"FROM-THE-FUTURE"})"));
        newer.setField(QStringLiteral("format"), qint64(2));
        const auto result = runTask(scheduler, direct.modifyRecords({newer}, {}));
        ASSERT_EQ(result.saves.size(), 1);
        ASSERT_FALSE(result.saves[0].error);
    }
    syncBoth();
    EXPECT_EQ(b->sync->parkedCount(), 1);
    EXPECT_EQ(b->sync->keeping().ledger(SyncDataset::teams).parked.at(QStringLiteral("FROM-THE-FUTURE")).format, 2);
    b->sync->saveStateAndWait();
    b->sync.reset();
    syncFilesQueue().waitUntilIdle();
    startEngine(*b);
    for (int i = 0; i < 40 && !(b->sync->engine() && b->sync->meta().firstMergeDone); ++i)
        run(250ms);
    ASSERT_TRUE(b->sync->engine());
    EXPECT_EQ(b->sync->parkedCount(), 1);

    // A removes the zone: B turns off and keeps its data.
    const QList<Team> teamsOnB = b->store.db().teams;
    {
        FolderCloudDatabase direct(cloudFolder, QStringLiteral("Production"), scheduler);
        runTask(scheduler, direct.modifyZones({}, {CloudZoneID{QStringLiteral("CoachData")}}));
    }
    (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
    run(3000ms);
    EXPECT_FALSE(b->sync->isEnabled());
    bool removedNotice = false;
    for (const SyncNotice& notice : b->sync->recentNotices())
        removedNotice = removedNotice || notice.title == QStringLiteral("Sync Folder Data Removed");
    EXPECT_TRUE(removedNotice);
    EXPECT_EQ(b->store.db().teams, teamsOnB);
}

// Whoever can write the shared folder is a peer. One swaps the zone's
// records folder for a link to a folder of the user's, while both computers
// sync: their sends are refused with the folder's error, which each shows,
// both stay on, and nothing outside the shared folder changes.
TEST_F(TwoComputersTest, AHostileWriterLinkingOutOfTheFolderChangesNothingOutsideIt)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startEngine(*b);
    turnOn(*b);
    syncBoth();

    const QString victim = pathIn(QStringLiteral("victim"));
    QDir().mkpath(victim + QStringLiteral("/inner"));
    writeFile(victim + QStringLiteral("/letter.txt"), "private");
    writeFile(victim + QStringLiteral("/inner/notes.txt"), "more");
    const auto listing = [&victim] {
        QStringList out;
        QDirIterator it(victim, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            out << path + QLatin1Char(' ') + (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
        }
        out.sort();
        return out;
    };
    const QStringList before = listing();

    const QString zoneFolder = FolderCloudStore(cloudFolder, QStringLiteral("Production")).zoneFolder(QStringLiteral("CoachData"));
    const QString records = zoneFolder + QStringLiteral("/records");
    ASSERT_TRUE(QDir(records).removeRecursively());
    ASSERT_TRUE(QFile::link(QDir(zoneFolder).relativeFilePath(victim), records));

    ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [](TeamDatabase& db) { db.teams[0].name = QStringLiteral("Via A"); }));
    ASSERT_TRUE(b->store.mutate(QStringLiteral("Rename"), [](TeamDatabase& db) { db.teams[0].name = QStringLiteral("Via B"); }));
    run(15'000ms);
    a->sync->periodicFetch();
    b->sync->periodicFetch();
    run(5000ms);

    EXPECT_EQ(listing(), before);
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_TRUE(c->sync->isEnabled());
        EXPECT_EQ(int(c->sync->status().kind), int(MacCloudSync::Status::Kind::problem)) << c->sync->reporting().statusText().toStdString();
        EXPECT_TRUE(c->sync->reporting().statusDetail().value_or(QString()).contains(QStringLiteral("holds a link")));
    }
}

// A peer's page of 256 payloads of two-digit numbers through the shared
// folder: each within every bound a payload has, but all of them read at
// once took more than a gigabyte. What the page's payloads take read bounds
// what B holds of them at once, whatever their count, and each arrives.
TEST_F(TwoComputersTest, APageOfPayloadsOfSmallNumbersIsHeldByWhatTheyTakeRead)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const long rise = fetchOnBWithItsPeak(256, smallValues(500'000, false, 11), [this](const QList<CloudRecord>& saves) {
        const FolderCloudStore peer(cloudFolder, QStringLiteral("Production"), QStringLiteral("cccccccccccccccccccccccccccccccc"),
                                    pathIn(QStringLiteral("peer-state")));
        return peer.modifyRecords(saves, {}, QDateTime::currentDateTimeUtc());
    });
    std::printf("[ measured ] 256 payloads of two-digit numbers through the folder: resident rise %ld MB\n", rise);
    // 585 MB while a group took records until it had found it held its
    // budget (the sanitizers keep 256 MB of what is freed); 451 MB now.
    EXPECT_LT(rise, 530);
}

TEST_F(TwoComputersTest, TheLaterOfTwoEditsWinsAndTheOtherIsKept)
{
    checkTheLaterOfTwoEditsWins();
}

void TwoComputersTest::checkTheLaterOfTwoEditsWins()
{
    joinBoth();
    ASSERT_FALSE(a->store.db().athletes.isEmpty());
    const QUuid athlete = a->store.db().athletes[0].id;
    ASSERT_FALSE(firstNameOf(b->store, athlete).isEmpty());
    // The joining notices were read and closed.
    a->sync->reporting().setNotice(std::nullopt);
    b->sync->reporting().setNotice(std::nullopt);
    // A's edit has not gone up yet when B, later, edits the same athlete.
    a->sync->engine()->setAutomaticallySync(false);
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Edit"), [&athlete](TeamDatabase& db) {
        for (Athlete& x : db.athletes) {
            if (x.id == athlete)
                x.firstName = QStringLiteral("Edited On A");
        }
    }));
    run(2000ms);
    ASSERT_FALSE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    ASSERT_TRUE(b->store.mutate(QStringLiteral("Edit"), [&athlete](TeamDatabase& db) {
        for (Athlete& x : db.athletes) {
            if (x.id == athlete)
                x.firstName = QStringLiteral("Edited On B");
        }
    }));
    run(4000ms);
    ASSERT_TRUE(b->sync->engine()->pendingRecordZoneChanges().isEmpty());
    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    run(2000ms);
    a->sync->engine()->setAutomaticallySync(true);
    syncBoth();
    EXPECT_EQ(firstNameOf(a->store, athlete), QStringLiteral("Edited On B"));
    EXPECT_EQ(firstNameOf(b->store, athlete), QStringLiteral("Edited On B"));
    int replaced = 0;
    for (const ConflictCopy& copy : a->sync->conflictCopies())
        replaced += copy.justInCase ? 0 : 1;
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(hasNotice(*a->sync, QStringLiteral("Changed on Two Devices")));
}

const Athlete* athleteIn(const DatabaseStore& store, const QUuid& id)
{
    for (const Athlete& x : store.db().athletes) {
        if (x.id == id)
            return &x;
    }
    return nullptr;
}

int replacedEditCopies(const MacCloudSyncTestAccess& sync)
{
    int count = 0;
    for (const ConflictCopy& copy : sync.conflictCopies())
        count += copy.justInCase ? 0 : 1;
    return count;
}

// Two people edit one team: what only one of them changed is kept on both
// computers; only a member both changed goes to the later edit, and putting
// the other one back brings back that member alone.
TEST_F(TwoComputersTest, EditsOfOneTeamOnTwoComputersAreBothKept)
{
    joinBoth();
    // Three athletes of one team.
    std::vector<QUuid> team;
    {
        std::map<QUuid, std::vector<QUuid>> byTeam;
        for (const Athlete& x : a->store.db().athletes) {
            if (x.teamID)
                byTeam[*x.teamID].push_back(x.id);
        }
        for (const auto& [teamID, athletes] : byTeam) {
            if (athletes.size() > team.size())
                team = athletes;
        }
    }
    ASSERT_GE(team.size(), 3u) << "the fixture's largest team";
    const QUuid x = team[0], y = team[1], z = team[2];
    const auto edit = [](Computer& c, const QUuid& id, const std::function<void(Athlete&)>& change) {
        ASSERT_TRUE(c.store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
            for (Athlete& one : db.athletes) {
                if (one.id == id)
                    change(one);
            }
        }));
    };
    // A's edit is held back until B's, made later, has gone up.
    const auto concurrently = [&](const std::function<void()>& onA, const std::function<void()>& onB) {
        a->sync->reporting().setNotice(std::nullopt);
        b->sync->reporting().setNotice(std::nullopt);
        a->sync->engine()->setAutomaticallySync(false);
        onA();
        run(2000ms);
        ASSERT_FALSE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
        onB();
        run(4000ms);
        ASSERT_TRUE(b->sync->engine()->pendingRecordZoneChanges().isEmpty());
        (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
        run(2000ms);
        // Turning automatic sends back on sends nothing by itself.
        a->sync->engine()->setAutomaticallySync(true);
        (void)spawn(nullptr, a->sync->engine()->sendChanges(), scheduler);
        syncBoth();
    };

    // Different athletes: both renames everywhere, no copy, no conflict.
    concurrently([&] { edit(*a, y, [](Athlete& one) { one.firstName = QStringLiteral("Yvonne On A"); }); },
                 [&] { edit(*b, x, [](Athlete& one) { one.firstName = QStringLiteral("Xavier On B"); }); });
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_EQ(firstNameOf(c->store, x), QStringLiteral("Xavier On B"));
        EXPECT_EQ(firstNameOf(c->store, y), QStringLiteral("Yvonne On A"));
        // (B may keep its own recent upload "just in case", as it does for
        // any recent upload that an arriving version replaces.)
        EXPECT_EQ(replacedEditCopies(*c->sync), 0);
        EXPECT_FALSE(hasNotice(*c->sync, QStringLiteral("Changed on Two Devices")));
    }
    EXPECT_TRUE(currentPayloads(*b->sync) == currentPayloads(*a->sync));

    // The same member on both, and another athlete on each: B's later last
    // name wins, both other edits stay, and A keeps its last name as a copy.
    concurrently(
        [&] {
            edit(*a, x, [](Athlete& one) { one.lastName = QStringLiteral("Alder"); });
            edit(*a, y, [](Athlete& one) { one.middleName = QStringLiteral("Ann"); });
        },
        [&] {
            edit(*b, x, [](Athlete& one) { one.lastName = QStringLiteral("Birch"); });
            edit(*b, z, [](Athlete& one) { one.middleName = QStringLiteral("Bea"); });
        });
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        ASSERT_TRUE(athleteIn(c->store, x) && athleteIn(c->store, y) && athleteIn(c->store, z));
        EXPECT_EQ(athleteIn(c->store, x)->lastName, QStringLiteral("Birch"));
        EXPECT_EQ(athleteIn(c->store, y)->middleName, QStringLiteral("Ann"));
        EXPECT_EQ(athleteIn(c->store, z)->middleName, QStringLiteral("Bea"));
    }
    EXPECT_EQ(replacedEditCopies(*a->sync), 1);
    EXPECT_EQ(replacedEditCopies(*b->sync), 0);
    EXPECT_TRUE(hasNotice(*a->sync, QStringLiteral("Changed on Two Devices")));
    // The notice names the athlete whose edit was replaced, not the team.
    {
        QString message;
        for (const SyncNotice& notice : a->sync->recentNotices()) {
            if (notice.title == QStringLiteral("Changed on Two Devices"))
                message = notice.message;
        }
        EXPECT_TRUE(message.contains(QStringLiteral("\u201cXavier On B Alder\u201d"))) << message.toStdString();
    }

    // A edits on, then puts its copy back: only X's last name returns; A's
    // later edit, B's edits and the renames stay, on both computers.
    edit(*a, y, [](Athlete& one) { one.lastName = QStringLiteral("Later On A"); });
    syncBoth();
    ConflictCopy copy;
    for (const ConflictCopy& kept : a->sync->conflictCopies()) {
        if (!kept.justInCase)
            copy = kept;
    }
    ASSERT_EQ(copy.dataset, SyncDataset::teams);
    runTask(scheduler, a->sync->keeping().putBack(copy));
    syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_EQ(athleteIn(c->store, x)->lastName, QStringLiteral("Alder"));
        EXPECT_EQ(athleteIn(c->store, x)->firstName, QStringLiteral("Xavier On B"));
        EXPECT_EQ(athleteIn(c->store, y)->lastName, QStringLiteral("Later On A"));
        EXPECT_EQ(athleteIn(c->store, y)->middleName, QStringLiteral("Ann"));
        EXPECT_EQ(athleteIn(c->store, y)->firstName, QStringLiteral("Yvonne On A"));
        EXPECT_EQ(athleteIn(c->store, z)->middleName, QStringLiteral("Bea"));
    }
    EXPECT_EQ(replacedEditCopies(*a->sync), 0);
    EXPECT_EQ(replacedEditCopies(*b->sync), 0);
    EXPECT_TRUE(currentPayloads(*b->sync) == currentPayloads(*a->sync));
}

// B's edit of an athlete goes up first; A, not having fetched it, edits the
// same member later and wins. A says so, and so does B, whose change lost:
// each names the athlete, and B can put its change back.
TEST_F(TwoComputersTest, TheComputerWhoseEditLostSaysSoNamingTheAthlete)
{
    joinBoth();
    std::map<QUuid, std::vector<QUuid>> byTeam;
    for (const Athlete& one : a->store.db().athletes) {
        if (one.teamID)
            byTeam[*one.teamID].push_back(one.id);
    }
    std::vector<QUuid> team;
    for (const auto& [teamID, athletes] : byTeam) {
        if (athletes.size() > team.size())
            team = athletes;
    }
    ASSERT_GE(team.size(), 2u);
    const QUuid x = team[0], y = team[1];
    const QString first = athleteIn(a->store, x)->firstName;
    const auto edit = [](Computer& c, const QUuid& id, const std::function<void(Athlete&)>& change) {
        ASSERT_TRUE(c.store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
            for (Athlete& one : db.athletes) {
                if (one.id == id)
                    change(one);
            }
        }));
    };
    const auto lastMessage = [](const MacCloudSyncTestAccess& sync) {
        for (const SyncNotice& notice : sync.recentNotices()) {
            if (notice.title == QStringLiteral("Changed on Two Devices"))
                return notice.message;
        }
        return QString();
    };
    a->sync->reporting().setNotice(std::nullopt);
    b->sync->reporting().setNotice(std::nullopt);
    a->sync->engine()->setAutomaticallySync(false);
    edit(*b, x, [](Athlete& one) { one.lastName = QStringLiteral("Birch"); });
    run(4000ms);
    ASSERT_TRUE(b->sync->engine()->pendingRecordZoneChanges().isEmpty());
    run(1000ms);
    edit(*a, x, [](Athlete& one) { one.lastName = QStringLiteral("Alder"); });
    edit(*a, y, [](Athlete& one) { one.middleName = QStringLiteral("Ann"); });
    run(2000ms);
    ASSERT_FALSE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    run(2000ms);
    a->sync->engine()->setAutomaticallySync(true);
    (void)spawn(nullptr, a->sync->engine()->sendChanges(), scheduler);
    syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_EQ(athleteIn(c->store, x)->lastName, QStringLiteral("Alder"));
        EXPECT_EQ(athleteIn(c->store, y)->middleName, QStringLiteral("Ann"));
    }

    // A, whose edit won, keeps B's version and names the athlete.
    EXPECT_EQ(replacedEditCopies(*a->sync), 1);
    EXPECT_TRUE(lastMessage(*a->sync).contains(QStringLiteral("\u201c") + first)) << lastMessage(*a->sync).toStdString();
    // B, whose edit lost, says so, and keeps its change among the replaced
    // edits rather than just in case.
    EXPECT_EQ(lastMessage(*b->sync),
              QStringLiteral("Your change to \u201c") + first
                  + QStringLiteral(" Birch\u201d was replaced by the other computer's; it's kept under Replaced Edits "
                                   "in Folder Sync."));
    ASSERT_EQ(replacedEditCopies(*b->sync), 1);
    ConflictCopy lost;
    for (const ConflictCopy& copy : b->sync->conflictCopies()) {
        if (!copy.justInCase)
            lost = copy;
    }
    EXPECT_FALSE(lost.fromOtherDevice);

    // Put back on B: its last name returns everywhere, A's other edit stays.
    runTask(scheduler, b->sync->keeping().putBack(lost));
    syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_EQ(athleteIn(c->store, x)->lastName, QStringLiteral("Birch"));
        EXPECT_EQ(athleteIn(c->store, y)->middleName, QStringLiteral("Ann"));
    }
    // A's later send of the put-back version replaced nobody's edit: A
    // tells of nothing lost.
    EXPECT_FALSE(lastMessage(*a->sync).startsWith(QStringLiteral("Your change")));
    EXPECT_TRUE(currentPayloads(*b->sync) == currentPayloads(*a->sync));
}

TEST_F(TwoComputersTest, TheQuitDrainSendsAnEditUnlessQuittingWithoutSaving)
{
    joinBoth();
    const QUuid athlete = a->store.db().athletes[0].id;
    const auto rename = [&](const QString& name) {
        ASSERT_TRUE(a->store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
            for (Athlete& x : db.athletes) {
                if (x.id == athlete)
                    x.firstName = name;
            }
        }));
    };
    const auto drain = [&] {
        bool done = false;
        (void)spawn(nullptr, [](MacCloudSync* sync, bool* finished) -> Task<void> {
            co_await sync->drainPendingSends(4.0);
            *finished = true;
        }(a->sync.get(), &done), scheduler);
        for (int i = 0; i < 40 && !done; ++i) {
            scheduler.advance(100ms);
            settle(scheduler, 20);
        }
        ASSERT_TRUE(done);
    };
    const auto fetchOnB = [&] {
        (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
        run(2000ms);
    };

    rename(QStringLiteral("Sent At Quit"));
    drain();
    fetchOnB();
    EXPECT_EQ(firstNameOf(b->store, athlete), QStringLiteral("Sent At Quit"));

    // Quit Without Saving: the edit is not in the file, so nothing goes.
    rename(QStringLiteral("Never Saved"));
    ASSERT_TRUE(a->store.isDirty());
    a->sync->setQuittingWithoutSaving(true);
    drain();
    fetchOnB();
    EXPECT_EQ(firstNameOf(b->store, athlete), QStringLiteral("Sent At Quit"));
}

// The edit waiting since before the quit goes out as it does when the
// folder is mended while A runs.
void TwoComputersTest::checkAnEditThatWaitedForTheFolderGoesOutAfterARestart(const std::vector<FolderMishap>& mishaps)
{
    const QUuid athlete = a->store.db().athletes[0].id;
    int round = 0;
    for (const FolderMishap& mishap : mishaps) {
        SCOPED_TRACE(mishap.what);
        const QString name = QStringLiteral("Waited %1").arg(++round);
        mishap.spoil();
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(a->store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
            for (Athlete& x : db.athletes) {
                if (x.id == athlete)
                    x.firstName = name;
            }
        }));
        for (int i = 0; i < 40 && a->sync->engine()->pendingRecordZoneChanges().isEmpty(); ++i)
            run(500ms);
        ASSERT_FALSE(a->sync->engine()->pendingRecordZoneChanges().isEmpty()) << "the edit waits for the folder";
        run(5000ms);
        ASSERT_FALSE(a->sync->engine()->pendingRecordZoneChanges().isEmpty()) << "nothing took the edit meanwhile";
        // Told as waiting, never "Up to date".
        const auto detail = a->sync->reporting().statusDetail();
        EXPECT_FALSE(a->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")));
        EXPECT_TRUE(detail && detail->contains(QStringLiteral("wait"))) << a->sync->reporting().statusText().toStdString();

        // Quit, the folder mended, and start again.
        a->sync->saveStateAndWait();
        a->sync.reset();
        syncFilesQueue().waitUntilIdle();
        mishap.mend();
        if (testing::Test::HasFatalFailure())
            return;
        startEngine(*a);
        for (int i = 0; i < 240 && !(a->sync->engine() && a->sync->engine()->pendingRecordZoneChanges().isEmpty()
                                     && !a->sync->diffScheduled());
             ++i)
            run(500ms);
        ASSERT_TRUE(a->sync->engine());
        EXPECT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty()) << a->sync->reporting().statusText().toStdString();
        (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
        run(2000ms);
        EXPECT_EQ(firstNameOf(b->store, athlete), name);
    }
}

// The folder away: moved, as a drive unplugged, or an empty folder in its
// place, as a mount point with nothing mounted.
TEST_F(TwoComputersTest, AnEditThatWaitedForTheFolderGoesOutAfterARestart)
{
    joinBoth();
    const QString away = cloudFolder + QStringLiteral(".away");
    const auto goAway = [&] { ASSERT_TRUE(QDir().rename(cloudFolder, away)); };
    const auto comeBack = [&] { ASSERT_TRUE(QDir().rename(away, cloudFolder)); };
    checkAnEditThatWaitedForTheFolderGoesOutAfterARestart({
                   {"moved away", goAway, comeBack},
                   {"an empty folder in its place",
                    [&] {
                        goAway();
                        ASSERT_TRUE(QDir().mkpath(cloudFolder));
                    },
                    [&] {
                        ASSERT_TRUE(QDir(cloudFolder).removeRecursively());
                        comeBack();
                    }},
               });
}

// The folder on a disk of its own that fills up, and mounted read-only (a
// share or drive that refuses writes, to root too). Both need a file system
// of the test's own: the test runs itself again in a mount namespace of its
// own, where it may mount a small one, and is skipped where that is not
// allowed.
constexpr const char* ownMountsVariable = "QVL_TEST_OWN_MOUNTS";

TEST_F(TwoComputersTest, AnEditThatWaitedForAFullOrReadOnlyFolderGoesOutAfterARestart)
{
    if (!qEnvironmentVariableIsSet(ownMountsVariable)) {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            GTEST_SKIP() << "no unshare here to give the test mounts of its own";
        const QStringList ownNamespace{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                       QStringLiteral("private")};
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(unshare, ownNamespace + QStringList{QStringLiteral("true")});
        if (!probe.waitForFinished(30'000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "a mount namespace of its own is not allowed here: "
                         << probe.readAll().trimmed().toStdString();
        const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ownMountsVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(unshare, ownNamespace
                                 + QStringList{QCoreApplication::applicationFilePath(),
                                               QStringLiteral("--gtest_filter=%1.%2")
                                                   .arg(QString::fromUtf8(self->test_suite_name()),
                                                        QString::fromUtf8(self->name()))});
        ASSERT_TRUE(child.waitForStarted(30'000));
        if (!child.waitForFinished(900'000)) {
            child.kill();
            child.waitForFinished(30'000);
            FAIL() << "the test in its own mount namespace did not end: " << child.readAll().toStdString();
        }
        const QByteArray output = child.readAll();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
        if (output.contains("[  SKIPPED ]")) {
            const qsizetype from = output.indexOf("Skipped");
            GTEST_SKIP() << output.mid(from, output.indexOf('\n', from + 8) - from).toStdString();
        }
        ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    // A small file system for the shared folder alone: the computers'
    // settings and state stay where they were.
    const QString disk = pathIn(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=32m") != 0)
        GTEST_SKIP() << "mounting a file system is not allowed here: " << std::strerror(errno);
    cloudFolder = disk + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(cloudFolder));
    a = makeComputer(QStringLiteral("A"));
    b = makeComputer(QStringLiteral("B"));
    const auto unmount = qScopeGuard([&] {
        for (Computer* c : {a.get(), b.get()})
            c->sync.reset();
        syncFilesQueue().waitUntilIdle();
        ::umount2(QFile::encodeName(cloudFolder).constData(), MNT_DETACH);
        ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    });
    joinBoth();
    if (HasFatalFailure())
        return;

    const QByteArray filler = QFile::encodeName(disk + QStringLiteral("/filler"));
    const QByteArray folder = QFile::encodeName(cloudFolder);
    checkAnEditThatWaitedForTheFolderGoesOutAfterARestart(
        {
            {"its disk full",
             [&] {
                 const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                 ASSERT_GE(fd, 0) << std::strerror(errno);
                 const QByteArray block(64 * 1024, 'x');
                 qint64 written = 0;
                 for (ssize_t n = 0; (n = ::write(fd, block.constData(), std::size_t(block.size()))) > 0;)
                     written += n;
                 const int error = errno;
                 ::close(fd);
                 ASSERT_EQ(error, ENOSPC);
                 ASSERT_GT(written, 0);
             },
             [&] { ASSERT_EQ(::unlink(filler.constData()), 0) << std::strerror(errno); }},
            {"mounted read-only",
             [&] {
                 ASSERT_EQ(::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr), 0)
                     << std::strerror(errno);
                 ASSERT_EQ(::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
                     << std::strerror(errno);
                 ASSERT_NE(::access(folder.constData(), W_OK), 0) << "the folder refuses writes";
             },
             [&] { ASSERT_EQ(::umount2(folder.constData(), MNT_DETACH), 0) << std::strerror(errno); }},
        });
}

std::set<QUuid> swimIDs(const DatabaseStore& store)
{
    std::set<QUuid> ids;
    for (const SwimResult& swim : store.db().results)
        ids.insert(swim.id);
    return ids;
}

TEST_F(TwoComputersTest, ManyDeletionsWaitForTheUsersAnswer)
{
    joinBoth(60);
    const std::set<QUuid> all = swimIDs(a->store);
    ASSERT_GE(all.size(), 61u);
    ASSERT_EQ(swimIDs(b->store), all);
    const QList<SwimResult> swims = a->store.db().results.toList();
    const auto removeSwims = [&](qsizetype from) {
        std::set<QUuid> gone;
        for (qsizetype i = from; i < from + 30; ++i)
            gone.insert(swims[i].id);
        EXPECT_TRUE(a->store.mutate(QStringLiteral("Delete"), [gone](TeamDatabase& db) {
            db.results.removeIf([&gone](const SwimResult& swim) { return gone.contains(swim.id); });
        }));
        return gone;
    };

    // 30 swims deleted on A wait; allowed, they go on B too.
    const std::set<QUuid> allowed = removeSwims(1);
    // The diff reads the database on a worker: the clock moves until it held.
    for (int i = 0; i < 20 && !a->sync->heldDeletion(); ++i)
        run(1000ms);
    ASSERT_TRUE(a->sync->heldDeletion());
    EXPECT_EQ(a->sync->heldDeletion()->reason, HeldDeletionReason::many);
    EXPECT_EQ(a->sync->heldDeletion()->dataset, SyncDataset::swimResults);
    EXPECT_EQ(a->sync->heldDeletion()->keys.size(), 30u);
    syncBoth();
    EXPECT_EQ(swimIDs(b->store), all);
    a->sync->keeping().allowHeldDeletion();
    syncBoth();
    for (const QUuid& id : allowed)
        EXPECT_FALSE(swimIDs(b->store).contains(id));

    // 30 more deleted and kept: they come back on A and B never loses them.
    const std::set<QUuid> kept = removeSwims(31);
    for (int i = 0; i < 20 && !a->sync->heldDeletion(); ++i)
        run(1000ms);
    ASSERT_TRUE(a->sync->heldDeletion());
    a->sync->keeping().keepHeldDeletion();
    syncBoth();
    for (const QUuid& id : kept) {
        EXPECT_TRUE(swimIDs(a->store).contains(id));
        EXPECT_TRUE(swimIDs(b->store).contains(id));
    }
}

TEST_F(TwoComputersTest, ASwimSentAgainByTheOtherComputerStaysDeleted)
{
    checkASwimSentAgainStaysDeleted();
}

void TwoComputersTest::checkASwimSentAgainStaysDeleted()
{
    joinBoth(2);
    const QUuid gone = a->store.db().results.last().id;
    const QString key = gone.toString(QUuid::WithoutBraces).toUpper();
    ASSERT_TRUE(b->sync->keeping().ledger(SyncDataset::swimResults).entries.contains(key));
    b->sync->engine()->setAutomaticallySync(false);
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Delete"), [&gone](TeamDatabase& db) {
        db.results.removeIf([&gone](const SwimResult& swim) { return swim.id == gone; });
    }));
    for (int i = 0; i < 40 && a->sync->keeping().ledger(SyncDataset::swimResults).entries.contains(key); ++i)
        run(500ms);
    ASSERT_FALSE(a->sync->keeping().ledger(SyncDataset::swimResults).entries.contains(key)) << "the deletion went up";

    const CloudRecordID id{CloudZoneID{QString::fromLatin1(MacCloudSync::zoneName)},
                           syncRecordName(SyncDataset::swimResults, key)};
    b->sync->engine()->addPendingRecordZoneChanges({{PendingRecordZoneChange::Kind::save, id}});
    (void)spawn(nullptr, b->sync->engine()->sendChanges(), scheduler);
    run(2000ms);
    b->sync->engine()->setAutomaticallySync(true);
    syncBoth();
    syncBoth();

    EXPECT_FALSE(swimIDs(a->store).contains(gone));
    EXPECT_FALSE(swimIDs(b->store).contains(gone));
    EXPECT_EQ(swimIDs(a->store), swimIDs(b->store));
    for (Computer* c : {a.get(), b.get()}) {
        for (const ConflictCopy& copy : c->sync->conflictCopies())
            EXPECT_TRUE(copy.justInCase) << c->name.toStdString() << " kept a replaced edit of " << copy.key.toStdString();
    }
}

TEST_F(TwoComputersTest, AnOlderCopyOfTheFileGivesWayToICloud)
{
    joinBoth();
    const QString fileA = a->store.currentPath();
    const QByteArray older = readFile(fileA);
    const QString oldName = a->store.db().teams[0].name;
    const QString renamed = QStringLiteral("Renamed After The Copy");
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [&renamed](TeamDatabase& db) { db.teams[0].name = renamed; }));
    syncBoth();
    ASSERT_FALSE(a->store.isDirty());
    ASSERT_EQ(b->store.db().teams[0].name, renamed);

    // The file is replaced by the copy made before the rename, and opened.
    writeFile(fileA, older);
    setModified(fileA, QDateTime::currentDateTimeUtc().addSecs(-3600));
    a->sync->reporting().setNotice(std::nullopt);
    a->store.files().openDatabase(fileA);
    ASSERT_EQ(a->store.db().teams[0].name, oldName);
    for (int i = 0; i < 20 && a->store.db().teams[0].name != renamed; ++i)
        run(1000ms);
    syncBoth();
    EXPECT_TRUE(hasNotice(*a->sync, QStringLiteral("This Database's File Is Older Than the Sync Folder")));
    EXPECT_EQ(a->store.db().teams[0].name, renamed);
    EXPECT_EQ(b->store.db().teams[0].name, renamed);
    bool keptOld = false;
    for (const ConflictCopy& copy : a->sync->conflictCopies())
        keptOld = keptOld || (!copy.justInCase && copy.dataset == SyncDataset::teams);
    EXPECT_TRUE(keptOld);
}

// Empty files named like writers' change logs in the data zone's folder,
// all sorting before A's: B joins, and A's data comes with the join's own
// fetch, however many there are; B never says "Up to date" while it holds
// nothing of A's, nor that the folder had no synced data.
class TwoComputersFakeLogsTest : public TwoComputersTest, public testing::WithParamInterface<int> {};

TEST_P(TwoComputersFakeLogsTest, EmptyFakeLogsBeforeTheRealWriterDoNotHideItFromAJoin)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    const qsizetype athletes = a->store.db().athletes.size();
    ASSERT_GT(athletes, 0);
    const QString zoneFolder =
        FolderCloudStore(cloudFolder, QStringLiteral("Production"), QStringLiteral("99999999999999999999999999999999"),
                         pathIn(QStringLiteral("planter")))
            .zoneFolder(QString::fromLatin1(syncZoneName));
    ASSERT_TRUE(QDir(zoneFolder).exists());
    for (int i = 1; i <= GetParam(); ++i) {
        const QByteArray path = QFile::encodeName(zoneFolder + QStringLiteral("/changes-")
                                                  + QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'))
                                                  + QStringLiteral(".log"));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
    }

    // B is another program: what A's read of the folder holds is not B's.
    folder_cloud_store::forgetIndexesUnder(cloudFolder);
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startEngine(*b);
    (void)spawn(nullptr, b->sync->switching().turnOn(), scheduler);
    ASSERT_TRUE(pumpUntil(scheduler, [this] { return b->sync->isEnabled(); }));
    // A minute on B's clock: well within the first periodic fetch, so what
    // comes, comes with the join.
    std::set<std::string> saidWithNothing;
    for (int i = 0; i < 240 && b->store.db().athletes.size() < athletes; ++i) {
        run(250ms);
        if (b->store.db().athletes.isEmpty() && b->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")))
            saidWithNothing.insert(b->sync->reporting().statusText().toStdString());
    }
    EXPECT_EQ(b->store.db().athletes.size(), athletes);
    EXPECT_TRUE(b->sync->meta().firstMergeDone);
    EXPECT_EQ(saidWithNothing, std::set<std::string>());
    for (const SyncNotice& notice : b->sync->recentNotices())
        EXPECT_FALSE(notice.message.contains(QStringLiteral("no synced data"))) << notice.message.toStdString();
    syncBoth();
    EXPECT_EQ(differences(), "");
}

INSTANTIATE_TEST_SUITE_P(Counts, TwoComputersFakeLogsTest, testing::Values(10'000, 50'000),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// How the service brings the zone's folder back, a minute after A started
// with it gone and made it anew.
enum class ZoneFolderBack {
    inPlaceOfTheNewOne, // the new one moved aside, the old one back
    mergedIntoTheNewOne, // the old one's files copied in where none is
    besideTheNewOne, // the old one back under another name, the new one kept
    renamedByCase, // the old one back under its name in capitals, beside the new one
};

struct ZoneFolderBackRow {
    const char* name;
    ZoneFolderBack back;
};

class TwoComputersZoneFolderBackTest : public TwoComputersTest,
                                       public testing::WithParamInterface<ZoneFolderBackRow> {};

// The service moves the zone's folder aside while A is closed, and puts it
// back once A has started again without it: whatever it put there, A's
// next edit goes up and reaches B, and A does not wait for it for good.
TEST_P(TwoComputersZoneFolderBackTest, AnEditAfterTheZonesFolderCameBackGoesUp)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    // B's own edit is in the folder that goes: wherever that comes back,
    // both end with it.
    const QUuid bsAthlete = b->store.db().athletes.last().id;
    ASSERT_TRUE(b->store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
        for (Athlete& x : db.athletes) {
            if (x.id == bsAthlete)
                x.firstName = QStringLiteral("B Before It Went");
        }
    }));
    syncBoth();
    ASSERT_EQ(firstNameOf(a->store, bsAthlete), QStringLiteral("B Before It Went"));
    const QString zoneFolder =
        FolderCloudStore(cloudFolder, QStringLiteral("Production"), QStringLiteral("99999999999999999999999999999999"),
                         pathIn(QStringLiteral("looker")))
            .zoneFolder(QString::fromLatin1(syncZoneName));
    const QString aside = zoneFolder + QStringLiteral(".aside");
    const QString made = zoneFolder + QStringLiteral(".made");
    a->sync->saveStateAndWait();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    ASSERT_TRUE(QDir().rename(zoneFolder, aside));
    // B, running, looks at the folder while the zone's folder is away.
    run(5s);
    folder_cloud_store::forgetIndexesUnder(cloudFolder);

    startEngine(*a);
    for (int i = 0; i < 40 && !(a->sync->engine() && a->sync->meta().firstMergeDone); ++i)
        run(250ms);
    ASSERT_TRUE(a->sync->engine());
    run(60s);
    switch (GetParam().back) {
    case ZoneFolderBack::inPlaceOfTheNewOne:
        if (QFileInfo::exists(zoneFolder))
            ASSERT_TRUE(QDir().rename(zoneFolder, made));
        ASSERT_TRUE(QDir().rename(aside, zoneFolder));
        break;
    case ZoneFolderBack::mergedIntoTheNewOne: {
        QDirIterator files(aside, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString target = zoneFolder + QLatin1Char('/') + QDir(aside).relativeFilePath(path);
            QDir().mkpath(QFileInfo(target).path());
            if (!QFileInfo::exists(target))
                ASSERT_TRUE(QFile::copy(path, target));
        }
        ASSERT_TRUE(QDir(aside).removeRecursively());
        break;
    }
    case ZoneFolderBack::besideTheNewOne:
        ASSERT_TRUE(QDir().rename(aside, zoneFolder + QStringLiteral(" (1)")));
        break;
    case ZoneFolderBack::renamedByCase: {
        const QString name = QFileInfo(zoneFolder).fileName();
        ASSERT_NE(name, name.toUpper());
        ASSERT_TRUE(QDir().rename(aside, QFileInfo(zoneFolder).path() + QLatin1Char('/') + name.toUpper()));
        break;
    }
    }

    const QUuid athlete = a->store.db().athletes.first().id;
    const QString name = QStringLiteral("After It Came Back");
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
        for (Athlete& x : db.athletes) {
            if (x.id == athlete)
                x.firstName = name;
        }
    }));
    // As the programs run: A sends by itself, and B, told by its watcher
    // of the files now there, takes it well before its next periodic fetch.
    for (int i = 0; i < 240 && firstNameOf(b->store, athlete) != name; ++i)
        run(250ms);
    EXPECT_EQ(firstNameOf(b->store, athlete), name)
        << "B did not get A's edit within a minute: A says " << a->sync->reporting().statusText().toStdString()
        << ", B says " << b->sync->reporting().statusText().toStdString();
    for (int i = 0; i < 8 && firstNameOf(b->store, athlete) != name; ++i)
        syncBoth();
    EXPECT_EQ(firstNameOf(b->store, athlete), name) << a->sync->reporting().statusText().toStdString();
    syncBoth();
    EXPECT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    EXPECT_EQ(changesLeftToSend(*a), 0);
    EXPECT_EQ(firstNameOf(a->store, bsAthlete), QStringLiteral("B Before It Went"));
    EXPECT_EQ(firstNameOf(b->store, bsAthlete), QStringLiteral("B Before It Went"));
    for (Computer* c : {a.get(), b.get()})
        EXPECT_TRUE(c->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")))
            << c->name.toStdString() << ": " << c->sync->reporting().statusText().toStdString();
    EXPECT_EQ(differences(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TwoComputersZoneFolderBackTest,
    testing::Values(ZoneFolderBackRow{"InPlaceOfTheNewOne", ZoneFolderBack::inPlaceOfTheNewOne},
                    ZoneFolderBackRow{"MergedIntoTheNewOne", ZoneFolderBack::mergedIntoTheNewOne},
                    ZoneFolderBackRow{"BesideTheNewOne", ZoneFolderBack::besideTheNewOne},
                    ZoneFolderBackRow{"RenamedByCase", ZoneFolderBack::renamedByCase}),
    [](const testing::TestParamInfo<ZoneFolderBackRow>& info) { return std::string(info.param.name); });

// Every record file of the zone goes while A is closed (a service lost the
// records folder), the logs kept. At its start A does not say "Up to date"
// until the folder holds a readable version of every record its ledger
// says it holds: a computer joining then gets them all.
TEST_F(TwoComputersTest, ARecordsFolderLostWhileClosedIsWrittenAgainBeforeUpToDate)
{
    joinBoth(300);
    if (HasFatalFailure())
        return;
    std::size_t held = 0;
    for (const auto& [dataset, ledger] : a->sync->ledgers())
        held += ledger.entries.size();
    ASSERT_GT(held, 300u);
    const QString zoneFolder =
        FolderCloudStore(cloudFolder, QStringLiteral("Production"), QStringLiteral("99999999999999999999999999999999"),
                         pathIn(QStringLiteral("looker")))
            .zoneFolder(QString::fromLatin1(syncZoneName));
    // What a computer joining now would find readable in the folder.
    const auto readable = [&] {
        const QString copy = pathIn(QStringLiteral("joiner-%1").arg(++joiners));
        QDirIterator files(cloudFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString target = copy + QLatin1Char('/') + QDir(cloudFolder).relativeFilePath(path);
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(path, target);
        }
        const FolderCloudStore joiner(copy, QStringLiteral("Production"), QStringLiteral("cccccccccccccccccccccccccccccccc"),
                                      pathIn(QStringLiteral("joiner-state-%1").arg(joiners)));
        std::size_t count = 0;
        QByteArray token;
        for (int page = 0; page < 100; ++page) {
            const CloudZoneChanges changes = joiner.zoneChanges(CloudZoneID{QString::fromLatin1(syncZoneName)}, token, 1000);
            count += changes.records.size();
            token = changes.token;
            if (!changes.moreComing)
                break;
        }
        return count;
    };

    b->sync.reset();
    ASSERT_EQ(readable(), held) << "the folder as A left it";
    a->sync->saveStateAndWait();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    ASSERT_TRUE(QDir(zoneFolder + QStringLiteral("/records")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(zoneFolder + QStringLiteral("/records")));
    folder_cloud_store::forgetIndexesUnder(cloudFolder);

    ASSERT_EQ(readable(), 0u) << "every record file gone";
    startEngine(*a);
    bool upToDate = false;
    for (int i = 0; i < 240 && !upToDate; ++i) {
        run(250ms);
        upToDate = a->sync->engine() && a->sync->reporting().statusText().startsWith(QStringLiteral("Up to date"));
    }
    ASSERT_TRUE(upToDate) << a->sync->reporting().statusText().toStdString();
    EXPECT_EQ(readable(), held) << "when A first said " << a->sync->reporting().statusText().toStdString() << ", "
                                << a->sync->engine()->pendingRecordZoneChanges().size() << " changes pending";
    run(10s);
    EXPECT_EQ(readable(), held) << "moments later";
}

// The same two computers syncing through iCloud: the web backend against
// the local fake server, both signed in to one account.
class TwoComputersOverICloudTest : public TwoComputersTest {
protected:
    void SetUp() override
    {
        TwoComputersTest::SetUp();
        ASSERT_TRUE(server.start());
        server.acceptWebAuthToken(webToken);
        for (Computer* c : {a.get(), b.get()}) {
            c->defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QString::fromLatin1(cloudKitWebBackendName));
            c->defaults->setValue(QString::fromLatin1(MacCloudSync::containerIdentifierKey), container);
            c->defaults->setValue(QStringLiteral("cloudSync.apiToken"), apiToken);
        }
    }

    std::unique_ptr<CloudDatabase> makeBackend(const CloudBackendSettings& settings) override
    {
        if (settings.backend != QLatin1String(cloudKitWebBackendName))
            return nullptr;
        CloudKitWebSettings web{settings.containerIdentifier, QStringLiteral("Production"), apiToken};
        auto made = std::make_unique<CloudKitWebDatabase>(web, std::make_unique<MemoryTokenStore>(true, currentToken),
                                                          pathIn(QStringLiteral("cache%1").arg(++backends)));
        EXPECT_TRUE(made->client().setBaseAddress(server.baseAddress()));
        lastBackend = made.get();
        return made;
    }

    const QString container = QStringLiteral("iCloud.app.example.harnel");
    const QString apiToken = QStringLiteral("api-0f1e2d3c4b5a");
    const QString webToken = QStringLiteral("web-token+1");
    FakeCloudKitServer server{container, apiToken};
    int backends = 0;
    QString currentToken = webToken;
    QPointer<CloudKitWebDatabase> lastBackend;
};

TEST_F(TwoComputersOverICloudTest, ASecondComputerJoinsAndAnEditArrives)
{
    joinBoth();
    EXPECT_TRUE(hasNotice(*b->sync, QStringLiteral("iCloud Sync Is On")));
    EXPECT_FALSE(ledgerPayloads(*a->sync).empty());
    EXPECT_EQ(ledgerPayloads(*b->sync), ledgerPayloads(*a->sync));
    EXPECT_EQ(currentPayloads(*b->sync), currentPayloads(*a->sync));
    EXPECT_GT(server.recordCount(QStringLiteral("production"), QStringLiteral("CoachData")), 0);

    const QString renamed = QStringLiteral("Renamed On A");
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [&renamed](TeamDatabase& db) { db.teams[0].name = renamed; }));
    syncBoth();
    bool found = false;
    for (const Team& team : b->store.db().teams)
        found = found || team.name == renamed;
    EXPECT_TRUE(found);
    EXPECT_FALSE(server.requestLog().filter(QStringLiteral("/production/private/records/modify")).isEmpty());
}

// The same through iCloud, 32 payloads of short texts on one page of the
// test server's: all of them read at once took a gigabyte more.
TEST_F(TwoComputersOverICloudTest, APageOfPayloadsOfShortTextsIsHeldByWhatTheyTakeRead)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const long rise = fetchOnBWithItsPeak(32, smallValues(200'000, true, 13), [this](const QList<CloudRecord>& saves) {
        CloudKitWebSettings web{container, QStringLiteral("Production"), apiToken};
        CloudKitWebDatabase peer(web, std::make_unique<MemoryTokenStore>(true, webToken), pathIn(QStringLiteral("peer-cache")));
        EXPECT_TRUE(peer.client().setBaseAddress(server.baseAddress()));
        runTask(scheduler, peer.acceptWebAuthToken(webToken));
        return runTask(scheduler, peer.modifyRecords(saves, {}));
    });
    std::printf("[ measured ] 32 payloads of short texts through iCloud: resident rise %ld MB\n", rise);
    EXPECT_LT(rise, 300);
}

TEST_F(TwoComputersOverICloudTest, TheLaterOfTwoEditsWinsAndTheOtherIsKept)
{
    checkTheLaterOfTwoEditsWins();
}

TEST_F(TwoComputersOverICloudTest, ASwimSentAgainByTheOtherComputerStaysDeleted)
{
    checkASwimSentAgainStaysDeleted();
}

TEST_F(TwoComputersOverICloudTest, AnExpiredSignInWaitsForANewOneAndKeepsTheEditsMadeMeanwhile)
{
    using Kind = SyncStatus::Kind;
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    QPointer<CloudKitWebDatabase> backendA = lastBackend;
    ASSERT_TRUE(backendA);
    const std::optional<QString> binding = a->sync->meta().userRecordName;
    ASSERT_TRUE(binding);
    auto rename = [this](const QString& name) {
        return a->store.mutate(QStringLiteral("Rename"), [&name](TeamDatabase& db) { db.teams[0].name = name; });
    };

    // A lone 421 is asked again and the edit goes up.
    FakeCloudKitServer::Fault once;
    once.operation = QStringLiteral("records/modify");
    once.status = 421;
    once.serverErrorCode = QStringLiteral("AUTHENTICATION_REQUIRED");
    server.addFault(once);
    ASSERT_TRUE(rename(QStringLiteral("Once Refused")));
    syncBoth();
    EXPECT_FALSE(a->sync->waitingForSignIn());
    EXPECT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    const auto ledgers = ledgerPayloads(*a->sync);
    ASSERT_FALSE(ledgers.empty());

    // The sign-in expires while an edit waits to go up.
    server.revokeWebAuthTokens();
    const QString edited = QStringLiteral("Edited While Expired");
    ASSERT_TRUE(rename(edited));
    for (int i = 0; i < 80 && !a->sync->waitingForSignIn(); ++i)
        run(250ms);
    ASSERT_TRUE(a->sync->waitingForSignIn());
    run(20s);
    EXPECT_EQ(a->sync->status().kind, Kind::signInToResume);
    EXPECT_EQ(a->sync->reporting().statusText(), QStringLiteral("Sign in to resume"));
    EXPECT_TRUE(a->sync->isEnabled());
    EXPECT_EQ(a->sync->meta().userRecordName, binding);
    EXPECT_TRUE(a->sync->meta().firstMergeDone);
    EXPECT_EQ(ledgerPayloads(*a->sync), ledgers) << "nothing synced is let go";
    ASSERT_TRUE(a->sync->engine());
    EXPECT_FALSE(a->sync->engine()->pendingRecordZoneChanges().isEmpty()) << "the edit still waits";
    EXPECT_EQ(a->store.db().teams[0].name, edited);

    // Signed in again: the edit goes up and stays.
    currentToken = QStringLiteral("fresh-token");
    server.acceptWebAuthToken(currentToken);
    runTask(scheduler, backendA->acceptWebAuthToken(currentToken));
    for (int i = 0; i < 80 && !a->sync->engine()->pendingRecordZoneChanges().isEmpty(); ++i)
        run(250ms);
    EXPECT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    syncBoth();
    EXPECT_FALSE(a->sync->waitingForSignIn());
    EXPECT_NE(a->sync->status().kind, Kind::signInToResume);
    EXPECT_EQ(a->sync->meta().userRecordName, binding);
    EXPECT_EQ(a->store.db().teams[0].name, edited) << "nothing is reverted";

    // Another computer joining now gets the edit from the server.
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startEngine(*b);
    turnOn(*b);
    syncBoth();
    bool found = false;
    for (const Team& team : b->store.db().teams)
        found = found || team.name == edited;
    EXPECT_TRUE(found);
}

TEST_F(TwoComputersOverICloudTest, AMissingProductionSchemaPausesSendsWithTheSetUpNotice)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    a->sync->reporting().setNotice(std::nullopt);
    const int stored = server.recordCount(QStringLiteral("production"), QStringLiteral("CoachData"));

    // From now on every upload is refused, as the service refuses a record
    // type its production schema does not have.
    FakeCloudKitServer::Fault schema;
    schema.operation = QStringLiteral("records/modify");
    schema.status = 400;
    schema.serverErrorCode = QStringLiteral("BAD_REQUEST");
    schema.reason = QStringLiteral("Cannot create new type CoachItem in production schema");
    for (int i = 0; i < 50; ++i)
        server.addFault(schema);
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [](TeamDatabase& db) { db.teams[0].name = QStringLiteral("Not Yet"); }));
    for (int i = 0; i < 80 && !a->sync->sendsPausedForServerSetup(); ++i)
        run(250ms);
    EXPECT_TRUE(a->sync->sendsPausedForServerSetup());
    EXPECT_EQ(a->sync->reporting().problems().at(MacCloudSync::ProblemSource::send), serverSetupText());
    ASSERT_TRUE(a->sync->notice().has_value());
    EXPECT_EQ(a->sync->notice()->title, QStringLiteral("iCloud Isn't Set Up Yet"));
    EXPECT_EQ(server.recordCount(QStringLiteral("production"), QStringLiteral("CoachData")), stored);
}

} // namespace engine_two_computers_test

namespace engine_two_computers_test {

// The team of the fixture as both computers hold it, with two athletes of
// no swims added on A, and details that only B keeps (a note) given on B to
// one of them and to one who swims.
struct RemovedTeam {
    QString name;
    QString key;
    QStringList athletes;
    QString detailsNoSwims = QStringLiteral("Nia Solo");
    QString plain = QStringLiteral("Oto Plain");
    QString detailsAndSwims;
    QString swimsOnly;
    size_t swims = 0;
};

const QString removedTeamNote = QStringLiteral("Inhaler before every race");

QString fullName(const Athlete& athlete) { return athlete.firstName + QLatin1Char(' ') + athlete.lastName; }

const Athlete* athleteNamed(const DatabaseStore& store, const QString& name)
{
    for (const Athlete& athlete : store.db().athletes) {
        if (fullName(athlete) == name)
            return &athlete;
    }
    return nullptr;
}

const Team* teamCalled(const DatabaseStore& store, const QString& name)
{
    for (const Team& team : store.db().teams) {
        if (team.name == name)
            return &team;
    }
    return nullptr;
}

QStringList athletesOnTeam(const DatabaseStore& store, const QString& name)
{
    QStringList names;
    if (const Team* team = teamCalled(store, name)) {
        for (const Athlete& athlete : store.db().athletes) {
            if (athlete.teamID == team->id)
                names << fullName(athlete);
        }
    }
    names.sort();
    return names;
}

QStringList allAthletes(const DatabaseStore& store)
{
    QStringList names;
    for (const Athlete& athlete : store.db().athletes)
        names << fullName(athlete);
    names.sort();
    return names;
}

// Swims of individual athletes by their names, relays by the team's name.
size_t swimsOf(const DatabaseStore& store, const QStringList& athletes)
{
    size_t count = 0;
    for (const SwimResult& swim : store.db().results) {
        if (swim.isRelay || !swim.athleteID)
            continue;
        for (const Athlete& athlete : store.db().athletes) {
            if (athlete.id == *swim.athleteID && athletes.contains(fullName(athlete)))
                ++count;
        }
    }
    return count;
}

const SyncNotice* noticeTitled(const MacCloudSyncTestAccess& sync, const QString& start)
{
    for (const SyncNotice& notice : sync.recentNotices()) {
        if (notice.title.startsWith(start))
            return &notice;
    }
    return nullptr;
}

} // namespace engine_two_computers_test

namespace engine_two_computers_test {

class TeamRemovalTest {
protected:
    // After joinBoth: the athletes added on A and the notes given on B.
    static void prepareTeam(const std::function<void()>& syncBoth, Computer& a, Computer& b, RemovedTeam& team)
    {
        ASSERT_EQ(a.store.db().teams.size(), 1);
        team.name = a.store.db().teams.first().name;
        const QUuid teamID = a.store.db().teams.first().id;
        ASSERT_TRUE(a.store.mutate(QStringLiteral("Add Athletes"), [&](TeamDatabase& db) {
            for (const QString& name : {team.detailsNoSwims, team.plain}) {
                Athlete athlete;
                athlete.firstName = name.section(QLatin1Char(' '), 0, 0);
                athlete.lastName = name.section(QLatin1Char(' '), 1);
                athlete.teamID = teamID;
                db.athletes.append(athlete);
            }
        }));
        team.athletes = athletesOnTeam(a.store, team.name);
        syncBoth();
        ASSERT_EQ(athletesOnTeam(b.store, team.name), team.athletes);
        // Two of the team's swimmers on B: one given a note, one left as is.
        QStringList swimmers;
        for (const QString& name : team.athletes) {
            if (swimsOf(b.store, {name}) > 0)
                swimmers << name;
        }
        ASSERT_GE(swimmers.size(), 2);
        team.detailsAndSwims = swimmers.at(0);
        team.swimsOnly = swimmers.at(1);
        team.swims = swimsOf(b.store, team.athletes);
        ASSERT_TRUE(b.store.mutate(QStringLiteral("Notes"), [&](TeamDatabase& db) {
            for (qsizetype i = 0; i < db.athletes.size(); ++i) {
                const QString name = fullName(db.athletes.at(i));
                if (name == team.detailsNoSwims || name == team.detailsAndSwims)
                    db.athletes[i].notes = removedTeamNote;
            }
        }));
        syncBoth();
        ASSERT_TRUE(TeamsSyncMapping::hasComputerOnlyDetails(*athleteNamed(b.store, team.detailsNoSwims)));
        ASSERT_FALSE(TeamsSyncMapping::hasComputerOnlyDetails(*athleteNamed(a.store, team.detailsNoSwims)));
        const auto& teams = a.sync->keeping().ledger(SyncDataset::teams).entries;
        ASSERT_EQ(teams.size(), 1u);
        team.key = teams.begin()->first;
        for (Computer* c : {&a, &b})
            c->sync->reporting().clearRecentNotices();
    }

    // The team's copy on B put back: the team with every athlete and swim
    // on both, B's notes with them.
    static void putBackOnB(const std::function<void()>& syncBoth, Computer& a, Computer& b, const RemovedTeam& team,
                           ManualScheduler& scheduler)
    {
        std::optional<ConflictCopy> copy;
        for (const ConflictCopy& kept : b.sync->conflictCopies()) {
            if (kept.dataset == SyncDataset::teams)
                copy = kept;
        }
        ASSERT_TRUE(copy);
        runTask(scheduler, b.sync->keeping().putBack(*copy));
        syncBoth();
        for (Computer* c : {&a, &b}) {
            EXPECT_EQ(athletesOnTeam(c->store, team.name), team.athletes) << c->name.toStdString();
            EXPECT_EQ(swimsOf(c->store, team.athletes), team.swims) << c->name.toStdString();
        }
        for (const QString& name : {team.detailsNoSwims, team.detailsAndSwims}) {
            const Athlete* onB = athleteNamed(b.store, name);
            ASSERT_TRUE(onB) << name.toStdString();
            EXPECT_EQ(onB->notes, removedTeamNote) << name.toStdString();
        }
    }
};

class TeamRemovedOnAComputerTest : public TwoComputersTest, protected TeamRemovalTest {};

// A removes the team with its athletes: B, where two of them have notes,
// ends with the very athletes A has, field by field, and tells no story of
// athletes kept; the team's copy on B puts it all back on both.
TEST_F(TeamRemovedOnAComputerTest, BothComputersEndWithTheSameAthletes)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    RemovedTeam team;
    prepareTeam([this] { syncBoth(); }, *a, *b, team);
    if (HasFatalFailure())
        return;

    const Team* onA = teamCalled(a->store, team.name);
    ASSERT_TRUE(onA);
    ASSERT_TRUE(edits::deleteTeams(a->store, QStringLiteral("Delete Team"), {onA->id}));
    // The only team of the database: A asks before the removal goes.
    for (int i = 0; i < 40 && !a->sync->heldDeletion(); ++i)
        run(250ms);
    ASSERT_TRUE(a->sync->heldDeletion());
    a->sync->keeping().allowHeldDeletion();
    syncBoth();

    EXPECT_FALSE(teamCalled(b->store, team.name));
    EXPECT_EQ(allAthletes(b->store), allAthletes(a->store));
    EXPECT_EQ(differences(), "");
    const SyncNotice* keptDetails = noticeTitled(*b->sync, QStringLiteral("Kept "));
    EXPECT_FALSE(keptDetails) << keptDetails->message.toStdString();
    const SyncNotice* told = noticeTitled(*b->sync, QStringLiteral("Team Removed"));
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->message.startsWith(QStringLiteral("\u201c") + team.name
                                         + QStringLiteral("\u201d was removed on the other computer with its ")
                                         + QString::number(team.athletes.size()) + QStringLiteral(" athletes, ")))
        << told->message.toStdString();
    EXPECT_TRUE(
        told->message.contains(QStringLiteral(", and is removed here too. It's kept whole under Kept Just in Case")))
        << told->message.toStdString();

    putBackOnB([this] { syncBoth(); }, *a, *b, team, scheduler);
    EXPECT_EQ(differences(), "");
}

// Through iCloud the team's record is removed by the phone, which leaves
// the swims: on B the athletes with a note or swims stay without a team,
// the one with neither goes, and both notices say so; the team's copy puts
// it all back on both.
class TeamRemovedByThePhoneTest : public TwoComputersOverICloudTest, protected TeamRemovalTest {};

TEST_F(TeamRemovedByThePhoneTest, KeepsTheAthletesWithDetailsHereWithoutATeam)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    RemovedTeam team;
    prepareTeam([this] { syncBoth(); }, *a, *b, team);
    if (HasFatalFailure())
        return;

    CloudKitWebSettings web{container, QStringLiteral("Production"), apiToken};
    CloudKitWebDatabase phone(web, std::make_unique<MemoryTokenStore>(true, webToken),
                              pathIn(QStringLiteral("phone-cache")));
    ASSERT_TRUE(phone.client().setBaseAddress(server.baseAddress()));
    runTask(scheduler, phone.acceptWebAuthToken(webToken));
    const CloudRecordID record{CloudZoneID{QString::fromLatin1(syncZoneName)},
                               syncRecordName(SyncDataset::teams, team.key)};
    const CloudModifyResult removed = runTask(scheduler, phone.modifyRecords({}, {record}));
    ASSERT_EQ(removed.deletes.size(), 1);
    syncBoth();

    EXPECT_FALSE(teamCalled(b->store, team.name));
    for (const QString& name : {team.detailsNoSwims, team.detailsAndSwims, team.swimsOnly}) {
        const Athlete* kept = athleteNamed(b->store, name);
        ASSERT_TRUE(kept) << name.toStdString() << " was not kept";
        EXPECT_FALSE(kept->teamID) << name.toStdString();
    }
    EXPECT_EQ(athleteNamed(b->store, team.detailsNoSwims)->notes, removedTeamNote);
    EXPECT_FALSE(athleteNamed(b->store, team.plain));
    EXPECT_EQ(swimsOf(b->store, team.athletes), team.swims);
    const SyncNotice* details = noticeTitled(*b->sync, QStringLiteral("Kept "));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->title, QStringLiteral("Kept 1 athlete's computer-only details"));
    EXPECT_TRUE(details->message.contains(QStringLiteral("(") + team.detailsNoSwims + QStringLiteral(")")))
        << details->message.toStdString();
    const SyncNotice* told = noticeTitled(*b->sync, QStringLiteral("Team Removed"));
    ASSERT_TRUE(told);
    EXPECT_TRUE(
        told->message.startsWith(QStringLiteral("\u201c") + team.name + QStringLiteral("\u201d was removed elsewhere")))
        << told->message.toStdString();
    EXPECT_TRUE(told->message.contains(QStringLiteral(", and is removed here too; 1 of its athletes (")
                                       + team.detailsNoSwims
                                       + QStringLiteral(") has details only this computer keeps and stays here "
                                                        "without a team. It's kept whole")))
        << told->message.toStdString();

    putBackOnB([this] { syncBoth(); }, *a, *b, team, scheduler);
}

} // namespace engine_two_computers_test
