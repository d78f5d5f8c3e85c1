// The program's data copied to another computer while the first keeps
// running: both start under one ID. The one that finds the other's lines
// under that ID takes a new ID, keeps its data and sends again what the
// folder lost of its own; both computers' edits reach each other.

#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_identity.h"
#include "platform/cloud/folder/folder_index.h"

#include "common/folder_sync_service.h"
#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace folder_cloud_copied_id_test {

using namespace qvl;

const CloudZoneID zone{QStringLiteral("CoachData")};

CloudRecord item(const QString& name, const QByteArray& payload)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    return r;
}

QByteArray payloadOf(const CloudRecord& record)
{
    const auto* value = record.field(QStringLiteral("payload"));
    const auto* bytes = value ? std::get_if<QByteArray>(value) : nullptr;
    return bytes ? *bytes : QByteArray();
}

std::map<QString, QByteArray> fetchAll(const FolderCloudStore& store)
{
    std::map<QString, QByteArray> out;
    for (const CloudRecord& record : store.zoneChanges(zone, {}, 10'000).records)
        out[record.recordID().recordName] = payloadOf(record);
    return out;
}

CloudRecord currentOfRecord(const FolderCloudStore& store, const QString& name)
{
    for (const CloudRecord& record : store.zoneChanges(zone, {}, 10'000).records) {
        if (record.recordID().recordName == name)
            return record;
    }
    return item(name, {});
}

void save(const FolderCloudStore& store, const QString& name, const QByteArray& payload)
{
    const auto result = store.modifyRecords({item(name, payload)}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(result.saves.size(), 1);
    ASSERT_FALSE(result.saves[0].error) << result.saves[0].error->description().toStdString();
}

// What a service that keeps one version of a file both sides changed
// leaves: `winner`'s version of every file on both sides, and each file
// only one side has on the other.
void meet(const QString& winner, const QString& loser)
{
    const auto won = test::filesUnder(winner);
    const auto lost = test::filesUnder(loser);
    for (const auto& [name, bytes] : won) {
        const auto it = lost.find(name);
        if (it == lost.end() || it->second != bytes)
            test::putFile(loser, name, bytes);
    }
    for (const auto& [name, bytes] : lost) {
        if (!won.count(name))
            test::putFile(winner, name, bytes);
    }
}

void copyFolder(const QString& from, const QString& to)
{
    for (const auto& [name, bytes] : test::filesUnder(from))
        test::putFile(to, name, bytes);
}

constexpr char placeFileName[] = "sync-folder-computer-place";

// The program's data folder copied as an earlier version of the program
// kept it: its ID bound to no place, so that the copy is told apart only
// by what it writes (as is a copy the place cannot tell, a whole computer
// cloned).
void copyUnboundState(const QString& from, const QString& to)
{
    for (const auto& [name, bytes] : test::filesUnder(from)) {
        if (name != QLatin1String(placeFileName))
            test::putFile(to, name, bytes);
    }
}

enum class Meeting {
    // A writes again after the copy; B starts only once that arrived.
    copiedWhileAWrites,
    // Both write before either sees the other's; the service keeps one
    // computer's log of that ID.
    bothWroteAKept,
    bothWroteBKept,
};

struct Row {
    const char* name;
    Meeting meeting;
    // Other folders come into use between the steps (as the program's
    // earlier tests, or other documents, make them): what the program
    // keeps of each folder must not depend on how many there were.
    bool otherFolders = false;
};

// Stores of `count` other folders, each used once and gone.
void useOtherFolders(int count)
{
    for (int i = 0; i < count; ++i) {
        QTemporaryDir other;
        const FolderCloudStore store(other.path(), QStringLiteral("Production"),
                                     QStringLiteral("%1").arg(i + 1, 32, 16, QLatin1Char('0')), other.path());
        ASSERT_EQ(store.createAccount().status, CloudAccountStatus::available);
        store.modifyZones({zone}, {});
    }
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class CopiedDataTest : public ::testing::TestWithParam<Row> {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString idFileOf(const QString& state) const
    {
        QFile f(state + QStringLiteral("/sync-folder-computer-id"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    }
    QTemporaryDir dir;
};

TEST_P(CopiedDataTest, BothComputersEditsReachEachOther)
{
    ASSERT_TRUE(dir.isValid());
    const QString folderA = path("A-folder");
    const QString folderB = path("B-folder");
    const QString stateA = path("A-data");
    const QString stateB = path("B-data");
    ASSERT_TRUE(QDir().mkpath(folderA));
    const FolderCloudStore a(folderA, QStringLiteral("Production"), {}, stateA);
    ASSERT_EQ(a.createAccount().status, CloudAccountStatus::available);
    a.modifyZones({zone}, {});
    save(a, QStringLiteral("before the copy"), "first");
    const QString idOfA = a.computerID();

    // A's data and its copy of the folder, copied to B.
    copyFolder(folderA, folderB);
    copyUnboundState(stateA, stateB);
    const FolderCloudStore b(folderB, QStringLiteral("Production"), {}, stateB);
    const Meeting meeting = GetParam().meeting;
    if (meeting == Meeting::copiedWhileAWrites) {
        save(a, QStringLiteral("on A"), "a");
        meet(folderA, folderB);
        save(b, QStringLiteral("on B"), "b");
    } else {
        // Enough for what the program keeps of idle folders to be let go
        // at least once.
        const int others = GetParam().otherFolders ? 17 : 0;
        ASSERT_EQ(b.computerID(), idOfA);
        save(a, QStringLiteral("on A"), "a");
        save(b, QStringLiteral("on B"), "b");
        if (meeting == Meeting::bothWroteAKept)
            meet(folderA, folderB);
        else
            meet(folderB, folderA);
        // Each looks at the folder; what one lost goes out again.
        useOtherFolders(others);
        fetchAll(a);
        useOtherFolders(others);
        fetchAll(b);
    }
    meet(folderA, folderB);

    const std::map<QString, QByteArray> expected{
        {QStringLiteral("before the copy"), "first"}, {QStringLiteral("on A"), "a"}, {QStringLiteral("on B"), "b"}};
    EXPECT_EQ(fetchAll(a), expected);
    EXPECT_EQ(fetchAll(b), expected);
    EXPECT_NE(a.computerID(), b.computerID());
    // Exactly one of them took a new ID, kept with its data.
    const FolderCloudStore& moved = a.computerID() == idOfA ? b : a;
    const QString movedState = &moved == &a ? stateA : stateB;
    EXPECT_EQ((a.computerID() == idOfA) + (b.computerID() == idOfA), 1);
    EXPECT_EQ(idFileOf(movedState), moved.computerID());
    ASSERT_TRUE(moved.writerChange().has_value());
    EXPECT_EQ(moved.writerChange()->previous, idOfA);
    EXPECT_EQ(moved.writerChange()->current, moved.computerID());
    if (meeting == Meeting::copiedWhileAWrites)
        EXPECT_EQ(&moved, &b) << "B, the one started later, is the copy";

    // Edits go on both ways afterwards.
    save(a, QStringLiteral("later on A"), "a2");
    save(b, QStringLiteral("later on B"), "b2");
    meet(folderA, folderB);
    EXPECT_EQ(fetchAll(a), fetchAll(b));
    EXPECT_EQ(fetchAll(b).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Copies, CopiedDataTest,
                         ::testing::Values(Row{"CopiedWhileAWrites", Meeting::copiedWhileAWrites},
                                           Row{"BothWroteAKept", Meeting::bothWroteAKept},
                                           Row{"BothWroteBKept", Meeting::bothWroteBKept},
                                           Row{"BothWroteAKeptWhileOtherFoldersComeAndGo", Meeting::bothWroteAKept, true},
                                           Row{"BothWroteBKeptWhileOtherFoldersComeAndGo", Meeting::bothWroteBKept, true}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// What a service that keeps one version of each file both sides changed,
// and the other beside it as a conflicted copy, leaves: of the logs the
// version `logs` holds, of the record files the one `files` holds, on both
// sides, and the other versions under the copies' names.
void meetKeepingCopies(const QString& logs, const QString& files, const QString& a, const QString& b)
{
    const auto onA = test::filesUnder(a);
    const auto onB = test::filesUnder(b);
    for (const auto& [name, bytes] : onA) {
        const auto it = onB.find(name);
        if (it == onB.end() || it->second == bytes)
            continue;
        const QString& kept = name.endsWith(QLatin1String(".log")) ? logs : files;
        const QByteArray& keptBytes = kept == a ? bytes : it->second;
        const QByteArray& otherBytes = kept == a ? it->second : bytes;
        for (const QString& side : {a, b}) {
            test::putFile(side, name, keptBytes);
            test::putFile(side, test::conflictedCopyName(name), otherBytes);
        }
    }
    meet(a, b);
    meet(b, a);
}

struct OneVersionRow {
    const char* name;
    // Whose log and whose record file the service keeps.
    bool logOfA;
    bool fileOfA;
};

void PrintTo(const OneVersionRow& row, std::ostream* out)
{
    *out << row.name;
}

class OneIDOneVersionTest : public ::testing::TestWithParam<OneVersionRow> {};

// Both copies save one record over the same version while the service is
// away: the same change of the same ID, so the same tag and file name. The
// service keeps one computer's files and the other's as conflicted copies
// (or one's log and the other's record file). The computer whose version
// the folder lost then saves over that version again: that is a conflict, the folder's version handed back, as
// for two computers of two IDs; the kept edit is not replaced unseen. The
// loser's edit goes on with the engine, which saves it over the folder's.
TEST_P(OneIDOneVersionTest, ASaveOverTheVersionTheFolderLostIsAConflict)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folderA = dir.filePath(QStringLiteral("A-folder"));
    const QString folderB = dir.filePath(QStringLiteral("B-folder"));
    const QString stateA = dir.filePath(QStringLiteral("A-data"));
    const QString stateB = dir.filePath(QStringLiteral("B-data"));
    ASSERT_TRUE(QDir().mkpath(folderA));
    const FolderCloudStore a(folderA, QStringLiteral("Production"), {}, stateA);
    ASSERT_EQ(a.createAccount().status, CloudAccountStatus::available);
    a.modifyZones({zone}, {});
    save(a, QStringLiteral("shared"), "first");
    const auto fetched = a.zoneChanges(zone, {}, 100).records;
    ASSERT_EQ(fetched.size(), 1);
    const CloudRecord common = fetched.first();
    copyFolder(folderA, folderB);
    copyUnboundState(stateA, stateB);
    const FolderCloudStore b(folderB, QStringLiteral("Production"), {}, stateB);
    ASSERT_EQ(b.computerID(), a.computerID());

    const auto editOf = [](const CloudRecord& on, const QByteArray& payload) {
        CloudRecord edit = on;
        edit.setField(QStringLiteral("payload"), payload);
        return edit;
    };
    const auto saveOn = [&](const FolderCloudStore& store, const CloudRecord& on, const QByteArray& payload) {
        return store.modifyRecords({editOf(on, payload)}, {}, QDateTime::currentDateTimeUtc()).saves.value(0);
    };
    const auto byA = saveOn(a, common, "from A");
    const auto byB = saveOn(b, common, "from B");
    ASSERT_FALSE(byA.error);
    ASSERT_FALSE(byB.error);
    ASSERT_TRUE(byA.saved && byB.saved);
    EXPECT_NE(byA.saved->changeTag(), byB.saved->changeTag()) << "two versions, two version tags";

    // The computer whose record file the folder lost is the one whose save
    // over its version must meet the other's.
    const bool aKept = GetParam().fileOfA;
    meetKeepingCopies(GetParam().logOfA ? folderA : folderB, aKept ? folderA : folderB, folderA, folderB);
    const FolderCloudStore& winner = aKept ? a : b;
    const FolderCloudStore& loser = aKept ? b : a;
    const CloudRecord& lost = aKept ? *byB.saved : *byA.saved;
    const QByteArray kept = aKept ? "from A" : "from B";
    // Each looks at the folder, as its engine does when the files come.
    EXPECT_EQ(fetchAll(winner).at(QStringLiteral("shared")), kept);
    (void)fetchAll(loser);
    meet(folderA, folderB);
    meet(folderB, folderA);
    EXPECT_EQ(fetchAll(winner).at(QStringLiteral("shared")), kept);
    // The loser's engine is told: the folder's version was made without
    // its save, which it then keeps as an edit the other replaced.
    const auto seen = loser.zoneChanges(zone, {}, 100).records;
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(payloadOf(seen.first()), kept);
    EXPECT_EQ(seen.first().overlookedOwnTag(), std::optional(lost.changeTag()));

    const auto again = saveOn(loser, lost, "loser again");
    ASSERT_TRUE(again.error) << "the save over the lost version was taken";
    EXPECT_EQ(again.error->code(), CloudErrorCode::serverRecordChanged) << again.error->description().toStdString();
    ASSERT_TRUE(again.error->serverRecord());
    EXPECT_EQ(payloadOf(*again.error->serverRecord()), kept);

    // What the engine does with it: the loser's edit saved over the
    // folder's version, which both then hold.
    const auto merged = saveOn(loser, *again.error->serverRecord(), "both");
    ASSERT_FALSE(merged.error) << merged.error->description().toStdString();
    // Only the loser wrote since: its files are the newer ones.
    meet(aKept ? folderB : folderA, aKept ? folderA : folderB);
    EXPECT_EQ(fetchAll(winner).at(QStringLiteral("shared")), "both");
    EXPECT_EQ(fetchAll(loser).at(QStringLiteral("shared")), "both");
}

INSTANTIATE_TEST_SUITE_P(Copies, OneIDOneVersionTest,
                         ::testing::Values(OneVersionRow{"AKept", true, true}, OneVersionRow{"BKept", false, false},
                                           OneVersionRow{"LogOfAFileOfB", true, false},
                                           OneVersionRow{"LogOfBFileOfA", false, true}),
                         [](const ::testing::TestParamInfo<OneVersionRow>& info) { return std::string(info.param.name); });

// Both copies save under the common ID; the service keeps B's log and
// brings A's record file to B. The file carries B's ID and a counter past
// anything B's log names of its record, but B's log ends where B's last
// write ended: it lost nothing, so the file is the other copy's, not a
// save of B's own that the folder lost. B does not send it as its own; A,
// which finds B's lines under the ID, takes a new one and sends it.
TEST(CopiedData, AFileTheOtherCopyWroteUnderTheCommonIDIsNotSentAsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folderA = dir.filePath(QStringLiteral("A-folder"));
    const QString folderB = dir.filePath(QStringLiteral("B-folder"));
    const QString stateA = dir.filePath(QStringLiteral("A-data"));
    const QString stateB = dir.filePath(QStringLiteral("B-data"));
    ASSERT_TRUE(QDir().mkpath(folderA));
    const FolderCloudStore a(folderA, QStringLiteral("Production"), {}, stateA);
    ASSERT_EQ(a.createAccount().status, CloudAccountStatus::available);
    a.modifyZones({zone}, {});
    save(a, QStringLiteral("before the copy"), "first");
    const QString common = a.computerID();
    copyFolder(folderA, folderB);
    copyUnboundState(stateA, stateB);
    const FolderCloudStore b(folderB, QStringLiteral("Production"), {}, stateB);
    save(a, QStringLiteral("on A"), "a");
    save(b, QStringLiteral("on B"), "b");
    meet(folderB, folderA);

    // B's program started again (on its folder as it stands, under a path
    // of its own here) looks first: its record files are looked through
    // afresh.
    const QString folderB2 = dir.filePath(QStringLiteral("B-folder-again"));
    copyFolder(folderB, folderB2);
    const FolderCloudStore b2(folderB2, QStringLiteral("Production"), {}, stateB);
    const QString logOfB = b2.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + common + QStringLiteral(".log");
    (void)fetchAll(b2);
    EXPECT_EQ(b2.computerID(), common);
    QFile log(logOfB);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("\"on A\"")) << "A's save is A's to send";

    (void)fetchAll(a);
    EXPECT_NE(a.computerID(), common);
    meet(folderA, folderB);
    meet(folderB, folderA);
    const std::map<QString, QByteArray> expected{
        {QStringLiteral("before the copy"), "first"}, {QStringLiteral("on A"), "a"}, {QStringLiteral("on B"), "b"}};
    EXPECT_EQ(fetchAll(a), expected);
    EXPECT_EQ(fetchAll(b), expected);
}

// A computer whose own log holds another computer's lines under its ID
// takes a new one, and the sync pane's status says so, naming the folder.
// Its own writes, and a log the service set back, are no such lines.
TEST(CopiedData, TheStatusSaysWhatHappenedAndNamesTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::ManualScheduler scheduler;
    const QString id = QStringLiteral("abababababababababababababababab");
    FolderCloudDatabase db(dir.path(), QStringLiteral("Production"), scheduler, nullptr, id);
    test::runTask(scheduler, db.accountForTurningOn());
    test::runTask(scheduler, db.modifyZones({zone}, {}));
    const QString log = db.store().zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + id + QStringLiteral(".log");
    test::runTask(scheduler, db.modifyRecords({item(QStringLiteral("one"), "1")}, {}));
    const QByteArray afterOne = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    test::runTask(scheduler, db.modifyRecords({item(QStringLiteral("two"), "2")}, {}));
    // Set back to before "two": a service kept the older log.
    test::putFile(dir.path(), QDir(dir.path()).relativeFilePath(log), afterOne);
    test::runTask(scheduler, db.fetchZoneChanges(zone, {}, 100));
    EXPECT_EQ(db.store().computerID(), id) << "a log set back is no other computer";
    // Deleted, written anew, then put back as it was over the new one.
    const QByteArray beforeDeletion = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(QFile::remove(log));
    test::runTask(scheduler, db.modifyRecords({item(QStringLiteral("four"), "4")}, {}));
    test::putFile(dir.path(), QDir(dir.path()).relativeFilePath(log), beforeDeletion);
    test::runTask(scheduler, db.fetchZoneChanges(zone, {}, 100));
    EXPECT_EQ(db.store().computerID(), id) << "a log put back over a newer one is no other computer";
    EXPECT_FALSE(db.waitingText().has_value());

    // Another computer's line under our ID after our last one.
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("{\"name\":\"three\",\"n\":\"90\",\"op\":\"save\",\"tag\":\"90." + id.toLatin1() + "\"}\n");
    f.close();
    test::runTask(scheduler, db.fetchZoneChanges(zone, {}, 100));
    EXPECT_NE(db.store().computerID(), id);
    ASSERT_TRUE(db.waitingText().has_value());
    EXPECT_TRUE(db.waitingText()->contains(dir.path())) << db.waitingText()->toStdString();
    EXPECT_TRUE(db.waitingText()->contains(QStringLiteral("ID"))) << db.waitingText()->toStdString();
    // "two", lost with the log, went out again under the new ID.
    const auto changes = test::runTask(scheduler, db.fetchZoneChanges(zone, {}, 100));
    QStringList names;
    for (const CloudRecord& r : changes.records)
        names << r.recordID().recordName;
    EXPECT_TRUE(names.contains(QStringLiteral("two"))) << names.join(u',').toStdString();
}

// The machine the identities of the test belong to, given for its length.
class MachineNamed {
public:
    explicit MachineNamed(const QByteArray& name) { folder_cloud_store::WriterIdentity::useMachineIdentity(name); }
    ~MachineNamed() { folder_cloud_store::WriterIdentity::useMachineIdentity(std::nullopt); }
    MachineNamed(const MachineNamed&) = delete;
    MachineNamed& operator=(const MachineNamed&) = delete;
};

QString keptID(const QString& state)
{
    QFile f(state + QStringLiteral("/sync-folder-computer-id"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

enum class Start {
    // The data folder copied to another folder of this computer.
    copiedToAnotherFolder,
    // The data folder moved, under the same path, to another computer.
    movedToAnotherComputer,
    // The program started again where it ran.
    startedAgainInPlace,
    // Copied from an earlier version of the program, which kept no place
    // with the ID: taken as this computer's, and bound from then on.
    keptByAnEarlierVersion,
};

struct StartRow {
    const char* name;
    Start start;
    bool newID;
};

void PrintTo(const StartRow& row, std::ostream* out)
{
    *out << row.name;
}

class CopiedDataStartTest : public ::testing::TestWithParam<StartRow> {};

// Two computers that start with one ID are told apart before either
// writes: the one whose kept ID was kept for another computer or folder
// takes a new ID at once, says so, and writes nothing under the old one.
// Both then sync through the folder, each edit reaching the other.
TEST_P(CopiedDataStartTest, AComputerStartedOnACopyTakesANewIDBeforeItWrites)
{
    const StartRow& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folderA = dir.filePath(QStringLiteral("A-folder"));
    const QString folderB = dir.filePath(QStringLiteral("B-folder"));
    const QString stateA = dir.filePath(QStringLiteral("A-data"));
    ASSERT_TRUE(QDir().mkpath(folderA));
    QString idOfA;
    {
        const MachineNamed one("machine-one");
        const FolderCloudStore a(folderA, QStringLiteral("Production"), {}, stateA);
        ASSERT_EQ(a.createAccount().status, CloudAccountStatus::available);
        a.modifyZones({zone}, {});
        save(a, QStringLiteral("before the copy"), "first");
        idOfA = a.computerID();
        ASSERT_FALSE(a.writerChange().has_value()) << "a computer's first ID is its own";
    }
    // B reaches the folder through a copy of it, as a service keeps one on
    // each computer.
    copyFolder(folderA, folderB);
    QString stateB = stateA;
    if (row.start == Start::copiedToAnotherFolder || row.start == Start::keptByAnEarlierVersion) {
        stateB = dir.filePath(QStringLiteral("B-data"));
        copyFolder(stateA, stateB);
    }
    if (row.start == Start::keptByAnEarlierVersion)
        ASSERT_TRUE(QFile::remove(stateB + QLatin1Char('/') + QLatin1String(placeFileName)));
    const auto filesOfA = [&] {
        std::map<QString, QByteArray> files;
        for (const auto& [name, bytes] : test::filesUnder(folderB)) {
            if (name.contains(idOfA))
                files.emplace(name, bytes);
        }
        return files;
    };
    const auto underAsIDBefore = filesOfA();

    const MachineNamed machine(row.start == Start::movedToAnotherComputer ? "machine-two" : "machine-one");
    const FolderCloudStore b(folderB, QStringLiteral("Production"), {}, stateB);
    // Before any operation: nothing has been written yet.
    EXPECT_EQ(b.computerID() != idOfA, row.newID) << b.computerID().toStdString();
    EXPECT_EQ(keptID(stateB), b.computerID());
    ASSERT_EQ(b.writerChange().has_value(), row.newID);
    if (row.newID) {
        EXPECT_EQ(b.writerChange()->previous, idOfA);
        EXPECT_EQ(b.writerChange()->current, b.computerID());
        EXPECT_TRUE(b.writerChange()->copiedData);
    }
    save(b, QStringLiteral("on B"), "b");
    EXPECT_EQ(b.computerID() != idOfA, row.newID) << "no other writer was met meanwhile";
    if (row.newID)
        EXPECT_EQ(filesOfA(), underAsIDBefore) << "B wrote nothing under A's ID";

    if (row.start == Start::keptByAnEarlierVersion) {
        // Bound now: a copy made of it from here on is told apart.
        const QString stateC = dir.filePath(QStringLiteral("C-data"));
        copyFolder(stateB, stateC);
        const FolderCloudStore c(folderB, QStringLiteral("Production"), {}, stateC);
        EXPECT_NE(c.computerID(), b.computerID());
        ASSERT_TRUE(c.writerChange().has_value());
        EXPECT_TRUE(c.writerChange()->copiedData);
    }
    if (row.start != Start::copiedToAnotherFolder)
        return;
    // A goes on under its ID; each edit reaches the other.
    const MachineNamed one("machine-one");
    const FolderCloudStore a(folderA, QStringLiteral("Production"), {}, stateA);
    EXPECT_EQ(a.computerID(), idOfA);
    save(a, QStringLiteral("on A"), "a");
    meet(folderA, folderB);
    meet(folderB, folderA);
    const std::map<QString, QByteArray> expected{
        {QStringLiteral("before the copy"), "first"}, {QStringLiteral("on A"), "a"}, {QStringLiteral("on B"), "b"}};
    EXPECT_EQ(fetchAll(a), expected);
    EXPECT_EQ(fetchAll(b), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, CopiedDataStartTest,
    ::testing::Values(StartRow{"CopiedToAnotherFolder", Start::copiedToAnotherFolder, true},
                      StartRow{"MovedToAnotherComputer", Start::movedToAnotherComputer, true},
                      StartRow{"StartedAgainInPlace", Start::startedAgainInPlace, false},
                      StartRow{"KeptByAnEarlierVersion", Start::keptByAnEarlierVersion, false}),
    [](const ::testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

// The program's own data folder copied from another computer: the sync
// pane's status says the ID was made anew, naming the folder, and a fetch
// does not take that back.
TEST(CopiedData, TheStatusSaysACopiedDataFolderTookANewID)
{
    // The program's data folder is this test program's: what it kept is
    // put back after, for the tests that follow.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    std::map<QString, std::optional<QByteArray>> kept;
    for (const QString& name : QStringList{QStringLiteral("sync-folder-computer-id"), QLatin1String(placeFileName)}) {
        QFile f(data + QLatin1Char('/') + name);
        kept[name] = f.open(QIODevice::ReadOnly) ? std::optional(f.readAll()) : std::nullopt;
    }
    const auto putBack = qScopeGuard([&] {
        for (const auto& [name, bytes] : kept)
            test::putFile(data, name, bytes);
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::ManualScheduler scheduler;
    QString first;
    {
        const MachineNamed one("machine-one");
        QTemporaryDir elsewhere;
        const FolderCloudStore there(elsewhere.path(), QStringLiteral("Production"));
        first = there.computerID();
    }
    const MachineNamed two("machine-two");
    FolderCloudDatabase db(dir.path(), QStringLiteral("Production"), scheduler);
    EXPECT_NE(db.store().computerID(), first);
    test::runTask(scheduler, db.accountForTurningOn());
    test::runTask(scheduler, db.modifyZones({zone}, {}));
    test::runTask(scheduler, db.fetchZoneChanges(zone, {}, 100));
    ASSERT_TRUE(db.waitingText().has_value());
    EXPECT_TRUE(db.waitingText()->contains(dir.path())) << db.waitingText()->toStdString();
    EXPECT_TRUE(db.waitingText()->contains(QStringLiteral("copied"))) << db.waitingText()->toStdString();
    test::runTask(scheduler, db.modifyRecords({item(QStringLiteral("one"), "1")}, {}));
    test::runTask(scheduler, db.fetchZoneChanges(zone, {}, 100));
    EXPECT_TRUE(db.waitingText().has_value()) << "told for a while, not until the next fetch";
    EXPECT_FALSE(QFileInfo::exists(db.store().zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + first
                                   + QStringLiteral(".log")));
}

// Two programs on one folder that start with one ID and save at the same
// moment: the second of them started from a copy of the first one's data
// folder, or under the same ID given (a whole computer cloned, which its
// place cannot tell). Each round is a folder of its own that both start
// on afresh, and in it each program saves records of its own and the
// record both edit, the two writing at once.
constexpr char raceChildVariable[] = "QVL_FOLDER_SAME_INSTANT_CHILD";
constexpr int raceRounds = 20;
constexpr int savesPerRound = 3;

struct RacePlace {
    // The rounds' folders are below it.
    QString folders;
    QString state;
    // Empty: the ID kept in `state`.
    QString givenID;
    QString signalFolder;
    // The child's data folder is a copy made for each round.
    bool copiedEachRound = false;
};

QString roundFolder(const RacePlace& place, int round)
{
    return place.folders + QStringLiteral("/round-%1").arg(round);
}

QString roundState(const RacePlace& place, int round)
{
    return place.copiedEachRound ? place.state + QStringLiteral("-%1").arg(round) : place.state;
}

// Saves `payload` as `name` over what the folder holds, as the sync engine
// would: again over the newer version a conflict hands back, again in a
// moment when the folder asks to wait. The saves accepted, as name=payload.
void saveAsTheEngineWould(const FolderCloudStore& store, const QString& name, const QByteArray& payload,
                          QStringList& accepted)
{
    CloudRecord edit = currentOfRecord(store, name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        edit.setField(QStringLiteral("payload"), payload);
        const auto result = store.modifyRecords({edit}, {}, QDateTime::currentDateTimeUtc()).saves.value(0);
        if (!result.error) {
            accepted << name + QLatin1Char('=') + QString::fromLatin1(payload);
            return;
        }
        if (result.error->code() == CloudErrorCode::serverRecordChanged && result.error->serverRecord())
            edit = *result.error->serverRecord();
        else if (result.error->code() == CloudErrorCode::zoneBusy)
            edit = currentOfRecord(store, name);
        else
            FAIL() << result.error->description().toStdString();
    }
    FAIL() << "never saved: " << name.toStdString();
}

// A signal the other program reads as soon as it sees the file: written
// whole under another name and moved in, so it is never read half written.
void putSignal(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QSaveFile file(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit()) << name.toStdString();
}

void waitForFile(const QString& path)
{
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(path) && waited.elapsed() < 120'000)
        QThread::usleep(200);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// One program's part of a round: its saves from the signal on, then what
// it fetched once the other is done too, and the ID it started with.
void raceRoundOf(const RacePlace& place, int round, const QString& who, const QString& other, QStringList& accepted)
{
    const QString signal = place.signalFolder + QStringLiteral("/%1-").arg(round);
    waitForFile(signal + QStringLiteral("go"));
    const FolderCloudStore store(roundFolder(place, round), QStringLiteral("Production"), place.givenID,
                                 roundState(place, round));
    const QString idAtStart = store.computerID();
    for (int i = 0; i < savesPerRound; ++i) {
        const QString mark = QStringLiteral("%1-%2").arg(who).arg(i);
        saveAsTheEngineWould(store, QStringLiteral("%1-%2").arg(round).arg(mark), "own", accepted);
        saveAsTheEngineWould(store, QStringLiteral("%1-shared").arg(round), mark.toLatin1(), accepted);
    }
    test::putFile(place.signalFolder, QStringLiteral("%1-%2-done").arg(round).arg(who), QByteArray());
    waitForFile(signal + other + QStringLiteral("-done"));
    QByteArray seen;
    for (const auto& [name, payload] : fetchAll(store))
        seen += name.toUtf8() + '=' + payload + '\n';
    test::putFile(place.signalFolder, QStringLiteral("%1-%2-seen").arg(round).arg(who), seen);
    test::putFile(place.signalFolder, QStringLiteral("%1-%2-id").arg(round).arg(who), idAtStart.toLatin1());
}

// The second program of the race, run as a child process of the test
// below: the test program started again with its places in the
// environment.
TEST(CopiedDataSameInstantChild, SavesItsRounds)
{
    const QStringList given = qEnvironmentVariable(raceChildVariable).split(QLatin1Char('\n'));
    if (given.size() != 5)
        GTEST_SKIP() << "runs only as the second program of the same-instant test";
    const RacePlace place{given[0], given[1], given[2], given[3], given[4] == QLatin1String("copied")};
    QStringList accepted;
    for (int round = 0; round < raceRounds && !HasFatalFailure(); ++round)
        raceRoundOf(place, round, QStringLiteral("child"), QStringLiteral("parent"), accepted);
    test::putFile(place.signalFolder, QStringLiteral("child-accepted"), accepted.join(QLatin1Char('\n')).toUtf8());
}

std::map<QString, QByteArray> linesOf(const QByteArray& bytes)
{
    std::map<QString, QByteArray> out;
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype at = line.indexOf('=');
        if (at > 0)
            out[QString::fromUtf8(line.left(at))] = line.mid(at + 1);
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct RaceRow {
    const char* name;
    // The second program given the first one's ID, not a copy of its data.
    bool givenID;
};

void PrintTo(const RaceRow& row, std::ostream* out)
{
    *out << row.name;
}

class CopiedDataSameInstantTest : public ::testing::TestWithParam<RaceRow> {};

// Never apart: every save either program was told went in is in the
// folder for a third computer joining later (its own records with their
// payloads, the shared one as one of the accepted saves left it), all
// three see the same, and nothing waits for a file that never comes.
TEST_P(CopiedDataSameInstantTest, TwoProgramsOfOneIDSavingAtOnceNeverEndApart)
{
    const RaceRow& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folders = dir.filePath(QStringLiteral("folders"));
    const QString state = dir.filePath(QStringLiteral("parent-data"));
    const QString signalFolder = dir.filePath(QStringLiteral("signals"));
    ASSERT_TRUE(QDir().mkpath(signalFolder));
    QString givenID;
    if (row.givenID) {
        const FolderCloudStore first(dir.filePath(QStringLiteral("first")), QStringLiteral("Production"), {}, state);
        givenID = first.computerID();
    }
    const RacePlace parentPlace{folders, state, givenID, signalFolder, false};
    const RacePlace childPlace{folders, dir.filePath(QStringLiteral("child-data")), givenID, signalFolder,
                               !row.givenID};

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(raceChildVariable),
                       QStringList{childPlace.folders, childPlace.state, childPlace.givenID, childPlace.signalFolder,
                                   childPlace.copiedEachRound ? QStringLiteral("copied") : QStringLiteral("given")}
                           .join(QLatin1Char('\n')));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CopiedDataSameInstantChild.*")});
    ASSERT_TRUE(child.waitForStarted(30'000));
    const auto stopChild = qScopeGuard([&] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(30'000);
        }
    });
    QStringList accepted;
    std::vector<QString> commonIDs;
    for (int round = 0; round < raceRounds && !HasFatalFailure(); ++round) {
        // The round's folder, made by the first program, and the second's
        // data as a copy of the first's as it stands now.
        const QString folder = roundFolder(parentPlace, round);
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            const FolderCloudStore first(folder, QStringLiteral("Production"), givenID, state);
            ASSERT_EQ(first.createAccount().status, CloudAccountStatus::available);
            first.modifyZones({zone}, {});
            save(first, QStringLiteral("%1-shared").arg(round), "start");
            commonIDs.push_back(first.computerID());
        }
        if (childPlace.copiedEachRound)
            copyFolder(state, roundState(childPlace, round));
        test::putFile(signalFolder, QStringLiteral("%1-go").arg(round), QByteArray());
        raceRoundOf(parentPlace, round, QStringLiteral("parent"), QStringLiteral("child"), accepted);
    }
    ASSERT_TRUE(child.waitForFinished(300'000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    accepted += QString::fromUtf8(fileBytes(signalFolder + QStringLiteral("/child-accepted"))).split(QLatin1Char('\n'));

    int apart = 0;
    for (int round = 0; round < raceRounds; ++round) {
        SCOPED_TRACE(round);
        const QString signal = signalFolder + QStringLiteral("/%1-").arg(round);
        if (!row.givenID)
            EXPECT_NE(QString::fromLatin1(fileBytes(signal + QStringLiteral("child-id"))), commonIDs[std::size_t(round)])
                << "the copy took an ID of its own before it wrote";
        // The third computer, joining later, reads the folder anew.
        const QString folder = roundFolder(parentPlace, round);
        folder_cloud_store::forgetIndexesUnder(folder);
        const FolderCloudStore third(folder, QStringLiteral("Production"), QStringLiteral("cccccccccccccccccccccccccccccccc"),
                                     dir.filePath(QStringLiteral("third-data")));
        const std::map<QString, QByteArray> joined = fetchAll(third);
        const QString prefix = QStringLiteral("%1-").arg(round);
        bool lost = false;
        for (const QString& save : accepted) {
            const qsizetype at = save.indexOf(QLatin1Char('='));
            if (at <= 0 || !save.startsWith(prefix) || save.startsWith(prefix + QStringLiteral("shared=")))
                continue;
            const auto it = joined.find(save.left(at));
            lost = lost || it == joined.end() || it->second != save.mid(at + 1).toLatin1();
        }
        const auto shared = joined.find(prefix + QStringLiteral("shared"));
        const bool sharedAccepted = shared != joined.end()
                                    && (shared->second == "start"
                                        || accepted.contains(shared->first + QLatin1Char('=')
                                                             + QString::fromLatin1(shared->second)));
        const bool same = linesOf(fileBytes(signal + QStringLiteral("parent-seen"))) == joined
                          && linesOf(fileBytes(signal + QStringLiteral("child-seen"))) == joined;
        if (lost || !sharedAccepted || !same || joined.size() != std::size_t(2 * savesPerRound + 1)
            || !third.waitingCounts().empty())
            ++apart;
    }
    EXPECT_EQ(apart, 0) << "rounds of " << raceRounds << " that ended apart";
}

INSTANTIATE_TEST_SUITE_P(Race, CopiedDataSameInstantTest,
                         ::testing::Values(RaceRow{"CopiedDataFolder", false}, RaceRow{"SameIDGiven", true}),
                         [](const ::testing::TestParamInfo<RaceRow>& info) { return std::string(info.param.name); });

// Another writer under this computer's ID (a clone) took the names the
// next saves of a record would take: its files are never replaced. The
// save is refused for a moment, as one to try again, and goes in under a
// counter no one used; the folder then holds it for any computer.
TEST(CopiedData, ASaveNeverTakesAFileNameAnotherWriterOfItsIDTook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString id = QStringLiteral("abababababababababababababababab");
    const FolderCloudStore store(dir.filePath(QStringLiteral("folder")), QStringLiteral("Production"), id,
                                 dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
    ASSERT_EQ(store.createAccount().status, CloudAccountStatus::available);
    store.modifyZones({zone}, {});
    save(store, QStringLiteral("first"), "1");
    const QString tag = currentOfRecord(store, QStringLiteral("first")).changeTag();
    bool counted = false;
    const qint64 last = tag.section(QLatin1Char('.'), 0, 0).toLongLong(&counted);
    ASSERT_TRUE(counted) << tag.toStdString();
    const QString records = store.zoneFolder(zone.zoneName) + QStringLiteral("/records/");
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("taken"), QCryptographicHash::Sha256).toHex());
    std::map<QString, QByteArray> planted;
    for (qint64 counter = last + 1; counter <= last + 2; ++counter) {
        const QString name = hash + QLatin1Char('-') + id + QLatin1Char('-') + QString::number(counter) + QStringLiteral(".rec");
        planted[name] = "the other writer's file " + QByteArray::number(counter);
        test::putFile(records, name, planted[name]);
    }

    int refused = 0;
    std::optional<CloudRecordSaveResult> saved;
    for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
        auto result = store.modifyRecords({item(QStringLiteral("taken"), "mine")}, {}, QDateTime::currentDateTimeUtc())
                          .saves.value(0);
        if (!result.error) {
            saved = result;
            break;
        }
        EXPECT_EQ(result.error->code(), CloudErrorCode::zoneBusy) << result.error->description().toStdString();
        EXPECT_TRUE(result.error->retryAfter().has_value());
        ++refused;
    }
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(refused, 2);
    for (const auto& [name, bytes] : planted)
        EXPECT_EQ(fileBytes(records + name), bytes) << name.toStdString();
    EXPECT_TRUE(saved->saved->changeTag().startsWith(QString::number(last + 3) + QLatin1Char('.')))
        << saved->saved->changeTag().toStdString();
    folder_cloud_store::forgetIndexesUnder(dir.filePath(QStringLiteral("folder")));
    const FolderCloudStore other(dir.filePath(QStringLiteral("folder")), QStringLiteral("Production"),
                                 QStringLiteral("cdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcd"), dir.filePath(QStringLiteral("other")));
    const std::map<QString, QByteArray> expected{{QStringLiteral("first"), "1"}, {QStringLiteral("taken"), "mine"}};
    EXPECT_EQ(fetchAll(other), expected);
    EXPECT_TRUE(other.waitingCounts().empty());
}

// Two programs of one ID, on two computers (each its own lock), that
// delete and save one record at the same moment: a clone of a computer
// whose two copies both first write in a folder at once. The folder and
// the record were made by a third computer. In even rounds the first
// program deletes and the second saves an edit of one field; in odd rounds
// the other way round. Both then look, and a fourth computer joins.
constexpr char deleteRaceChildVariable[] = "QVL_FOLDER_DELETE_RACE_CHILD";
constexpr int deleteRaceRounds = 24;
const QString deleteRaceID = QStringLiteral("efefefefefefefefefefefefefefefef");

struct DeleteRacePlace {
    QString folders;
    QString state;
    QString signalFolder;
};

CloudRecord startOfShared(int round)
{
    CloudRecord r(CloudRecordID{zone, QStringLiteral("%1-shared").arg(round)}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("name"), QStringLiteral("Lane %1").arg(round));
    r.setField(QStringLiteral("time"), QStringLiteral("1:02.%1").arg(round));
    r.setField(QStringLiteral("place"), QStringLiteral("3"));
    return r;
}

// Every record and field a computer holds, a line each.
QByteArray fieldsSeen(const FolderCloudStore& store)
{
    QStringList lines;
    for (const CloudRecord& record : store.zoneChanges(zone, {}, 10'000).records) {
        for (const auto& f : record.fields()) {
            const auto* text = std::get_if<QString>(&f.value);
            lines << record.recordID().recordName + QLatin1Char('.') + f.name + QLatin1Char('=')
                         + (text ? *text : QStringLiteral("(not text)"));
        }
    }
    lines.sort();
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// As the sync engine would: deleted again in a moment when the folder asks
// to wait; already gone is done.
void deleteAsTheEngineWould(const FolderCloudStore& store, const CloudRecordID& id)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto result = store.modifyRecords({}, {id}, QDateTime::currentDateTimeUtc()).deletes.value(0);
        if (!result.error || result.error->code() == CloudErrorCode::unknownItem)
            return;
        if (result.error->code() != CloudErrorCode::zoneBusy)
            FAIL() << result.error->description().toStdString();
    }
    FAIL() << "never deleted: " << id.recordName.toStdString();
}

// The coach's edit of one field, saved over what the folder holds as the
// engine would; over a deletion it is kept, as the record made again.
void editAsTheEngineWould(const FolderCloudStore& store, CloudRecord edit)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        edit.setField(QStringLiteral("time"), QStringLiteral("edited"));
        const auto result = store.modifyRecords({edit}, {}, QDateTime::currentDateTimeUtc()).saves.value(0);
        if (!result.error)
            return;
        if (result.error->code() == CloudErrorCode::serverRecordChanged && result.error->serverRecord()) {
            edit = *result.error->serverRecord();
        } else if (result.error->code() == CloudErrorCode::unknownItem
                   || result.error->code() == CloudErrorCode::zoneBusy) {
            const CloudRecord now = currentOfRecord(store, edit.recordID().recordName);
            if (now.changeTag().isEmpty()) {
                CloudRecord again(edit.recordID(), edit.recordType());
                for (const auto& f : edit.fields())
                    again.setField(f.name, f.value);
                edit = again;
            } else {
                edit = now;
            }
        } else {
            FAIL() << result.error->description().toStdString();
        }
    }
    FAIL() << "never saved: " << edit.recordID().recordName.toStdString();
}

void deleteRaceRoundOf(const DeleteRacePlace& place, int round, bool first)
{
    const QString who = first ? QStringLiteral("first") : QStringLiteral("second");
    const QString other = first ? QStringLiteral("second") : QStringLiteral("first");
    const QString signal = place.signalFolder + QStringLiteral("/%1-").arg(round);
    const QString folder = place.folders + QStringLiteral("/round-%1").arg(round);
    waitForFile(signal + QStringLiteral("go"));
    const FolderCloudStore store(folder, QStringLiteral("Production"), deleteRaceID, place.state);
    // The version the maker saved, as both held it before: each change is
    // its program's first call on the folder, so that neither has written
    // there yet, nor named its run there.
    CloudRecord start = startOfShared(round);
    start.setSystemFields(QString::fromLatin1(fileBytes(signal + QStringLiteral("start"))),
                          QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc());
    if ((round % 2 == 0) == first)
        deleteAsTheEngineWould(store, start.recordID());
    else
        editAsTheEngineWould(store, start);
    test::putFile(place.signalFolder, QStringLiteral("%1-%2-done").arg(round).arg(who), QByteArray());
    waitForFile(signal + other + QStringLiteral("-done"));
    test::putFile(place.signalFolder, QStringLiteral("%1-%2-seen").arg(round).arg(who), fieldsSeen(store));
    test::putFile(place.signalFolder, QStringLiteral("%1-%2-id").arg(round).arg(who), store.computerID().toLatin1());
}

TEST(OneIDDeleteRaceChild, ChangesItsRounds)
{
    const QStringList given = qEnvironmentVariable(deleteRaceChildVariable).split(QLatin1Char('\n'));
    if (given.size() != 3)
        GTEST_SKIP() << "runs only as the second program of the delete-and-save test";
    const DeleteRacePlace place{given[0], given[1], given[2]};
    for (int round = 0; round < deleteRaceRounds && !HasFatalFailure(); ++round)
        deleteRaceRoundOf(place, round, false);
}

struct DeleteRaceRow {
    const char* name;
    // Both programs keep their ID, runs and writes in one data folder,
    // though no lock holds them together (two computers on one data
    // folder): nothing kept tells them apart, and the name each change
    // takes in the folder is all that keeps their changes apart. Else each
    // has a data folder of its own under the same ID, as a clone has.
    bool oneDataFolder;
};

void PrintTo(const DeleteRaceRow& row, std::ostream* out)
{
    *out << row.name;
}

class OneIDTwoComputersTest : public ::testing::TestWithParam<DeleteRaceRow> {};

// Never apart: both programs and a computer joining later see the same
// records, field by field; the shared record is either gone or the edit
// (never the version both changed, nor a mix), and nothing waits for a
// file that never comes.
TEST_P(OneIDTwoComputersTest, ADeletionAndASaveOfOneRecordAtOnceEndTheSameEverywhere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folders = dir.filePath(QStringLiteral("folders"));
    const QString signalFolder = dir.filePath(QStringLiteral("signals"));
    ASSERT_TRUE(QDir().mkpath(signalFolder));
    const DeleteRacePlace firstPlace{folders, dir.filePath(QStringLiteral("first-data")), signalFolder};
    const DeleteRacePlace secondPlace{folders, GetParam().oneDataFolder ? firstPlace.state
                                                                        : dir.filePath(QStringLiteral("second-data")),
                                      signalFolder};

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(deleteRaceChildVariable),
                       QStringList{secondPlace.folders, secondPlace.state, secondPlace.signalFolder}.join(u'\n'));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OneIDDeleteRaceChild.*")});
    ASSERT_TRUE(child.waitForStarted(30'000));
    const auto stopChild = qScopeGuard([&] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(30'000);
        }
    });
    for (int round = 0; round < deleteRaceRounds && !HasFatalFailure(); ++round) {
        const QString folder = folders + QStringLiteral("/round-%1").arg(round);
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            const FolderCloudStore maker(folder, QStringLiteral("Production"),
                                         QStringLiteral("cccccccccccccccccccccccccccccccc"),
                                         dir.filePath(QStringLiteral("maker-data")));
            ASSERT_EQ(maker.createAccount().status, CloudAccountStatus::available);
            maker.modifyZones({zone}, {});
            const auto made = maker.modifyRecords({startOfShared(round)}, {}, QDateTime::currentDateTimeUtc());
            ASSERT_FALSE(made.saves.value(0).error);
            putSignal(signalFolder, QStringLiteral("%1-start").arg(round),
                      made.saves.value(0).saved->changeTag().toLatin1());
        }
        test::putFile(signalFolder, QStringLiteral("%1-go").arg(round), QByteArray());
        deleteRaceRoundOf(firstPlace, round, true);
    }
    ASSERT_TRUE(child.waitForFinished(300'000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);

    int apart = 0;
    for (int round = 0; round < deleteRaceRounds; ++round) {
        SCOPED_TRACE(round);
        const QString folder = folders + QStringLiteral("/round-%1").arg(round);
        folder_cloud_store::forgetIndexesUnder(folder);
        const FolderCloudStore joining(folder, QStringLiteral("Production"),
                                       QStringLiteral("dddddddddddddddddddddddddddddddd"),
                                       dir.filePath(QStringLiteral("joining-data")));
        const QByteArray joined = fieldsSeen(joining);
        const QString name = startOfShared(round).recordID().recordName;
        const QByteArray edited = (name + QStringLiteral(".name=Lane %1\n").arg(round) + name
                                   + QStringLiteral(".place=3\n") + name + QStringLiteral(".time=edited\n"))
                                      .toUtf8();
        const QString signal = signalFolder + QStringLiteral("/%1-").arg(round);
        const bool same = fileBytes(signal + QStringLiteral("first-seen")) == joined
                          && fileBytes(signal + QStringLiteral("second-seen")) == joined;
        EXPECT_TRUE(joined == "\n" || joined == edited) << joined.toStdString();
        // Told apart once both looked (by the other's run named in the
        // folder, or by its line under the common ID after this one's own
        // last): one of them took an ID of its own.
        if (!GetParam().oneDataFolder)
            EXPECT_NE(fileBytes(signal + QStringLiteral("first-id")), fileBytes(signal + QStringLiteral("second-id")));
        if (!same || !joining.waitingCounts().empty())
            ++apart;
    }
    EXPECT_EQ(apart, 0) << "rounds of " << deleteRaceRounds << " that ended apart";
}

INSTANTIATE_TEST_SUITE_P(Race, OneIDTwoComputersTest,
                         ::testing::Values(DeleteRaceRow{"DataFolderEach", false},
                                           DeleteRaceRow{"OneDataFolder", true}),
                         [](const ::testing::TestParamInfo<DeleteRaceRow>& info) {
                             return std::string(info.param.name);
                         });

// Whose programs run under one ID beside this one's.
enum class Beside {
    // A clone of this computer's disk: the same ID, the same kept writes,
    // the place unable to tell (the data at the same path on the same
    // machine ID); it runs while this one looks.
    clonedComputer,
    // Another program of this computer, on the same data, still running.
    programOfThisComputer,
    // Another program of this computer that has ended.
    endedProgramOfThisComputer,
};

struct BesideRow {
    const char* name;
    Beside beside;
};

void PrintTo(const BesideRow& row, std::ostream* out)
{
    *out << row.name;
}

constexpr char besideChildVariable[] = "QVL_FOLDER_BESIDE_CHILD";

// The other program: it looks at the folder (writing no change), says so,
// and goes on running until told, then says which ID it ended with.
TEST(OneIDBesideChild, LooksAndWaits)
{
    const QStringList given = qEnvironmentVariable(besideChildVariable).split(QLatin1Char('\n'));
    if (given.size() != 4)
        GTEST_SKIP() << "runs only as the other program of the one-ID-beside test";
    const QString& folder = given[0];
    const QString& state = given[1];
    const QString& signalFolder = given[2];
    const bool waits = given[3] == QLatin1String("waits");
    {
        const FolderCloudStore store(folder, QStringLiteral("Production"), {}, state);
        fetchAll(store);
        putSignal(signalFolder, QStringLiteral("child-looked"), store.computerID().toLatin1());
        if (waits)
            waitForFile(signalFolder + QStringLiteral("/parent-looked"));
        fetchAll(store);
        putSignal(signalFolder, QStringLiteral("child-id"), store.computerID().toLatin1());
    }
}

class OneIDBesideTest : public ::testing::TestWithParam<BesideRow> {};

// A running program of another computer under this one's ID is found by
// what only a running program holds, before either writes a change: this
// computer takes an ID of its own and says so. Another program of this
// computer, running or ended, is this computer, and changes nothing.
TEST_P(OneIDBesideTest, AnotherComputerRunningUnderThisIDIsFoundAndTold)
{
    const BesideRow& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString state = dir.filePath(QStringLiteral("data"));
    const QString signalFolder = dir.filePath(QStringLiteral("signals"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(signalFolder));
    test::ManualScheduler scheduler;
    FolderCloudDatabase db(folder, QStringLiteral("Production"), scheduler, nullptr, {}, std::nullopt, state);
    test::runTask(scheduler, db.accountForTurningOn());
    test::runTask(scheduler, db.modifyZones({zone}, {}));
    test::runTask(scheduler, db.modifyRecords({item(QStringLiteral("one"), "1")}, {}));
    const QString id = db.store().computerID();

    QString childState = state;
    if (row.beside == Beside::clonedComputer) {
        childState = dir.filePath(QStringLiteral("clone-data"));
        copyUnboundState(state, childState);
    }
    // As if this program's run had not reached the folder yet: the other
    // program names its own there, and this one judges it.
    QFile::remove(folder + QStringLiteral("/QuorvelCloud/Production/running-") + id);
    const bool childWaits = row.beside != Beside::endedProgramOfThisComputer;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(besideChildVariable),
                       QStringList{folder, childState, signalFolder,
                                   childWaits ? QStringLiteral("waits") : QStringLiteral("ends")}
                           .join(u'\n'));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OneIDBesideChild.*")});
    ASSERT_TRUE(child.waitForStarted(30'000));
    const auto stopChild = qScopeGuard([&] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(30'000);
        }
    });
    waitForFile(signalFolder + QStringLiteral("/child-looked"));
    ASSERT_EQ(QString::fromLatin1(fileBytes(signalFolder + QStringLiteral("/child-looked"))), id);
    if (!childWaits)
        ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(120'000));

    test::runTask(scheduler, db.fetchZoneChanges(zone, {}, 100));
    const bool found = row.beside == Beside::clonedComputer;
    if (found) {
        EXPECT_NE(db.store().computerID(), id);
        ASSERT_TRUE(db.store().writerChange().has_value());
        EXPECT_EQ(db.store().writerChange()->previous, id);
        ASSERT_TRUE(db.waitingText().has_value());
        EXPECT_TRUE(db.waitingText()->contains(folder)) << db.waitingText()->toStdString();
        EXPECT_TRUE(db.waitingText()->contains(QStringLiteral("ID"))) << db.waitingText()->toStdString();
    } else {
        EXPECT_EQ(db.store().computerID(), id);
        EXPECT_FALSE(db.store().writerChange().has_value());
        EXPECT_FALSE(db.waitingText().has_value());
    }
    test::putFile(signalFolder, QStringLiteral("parent-looked"), QByteArray());
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(120'000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    // Only one side took a new ID; the other goes on under the common one.
    EXPECT_EQ(QString::fromLatin1(fileBytes(signalFolder + QStringLiteral("/child-id"))), id);

    // Both go on: a later edit of each reaches a computer joining.
    test::runTask(scheduler, db.modifyRecords({item(QStringLiteral("two"), "2")}, {}));
    folder_cloud_store::forgetIndexesUnder(folder);
    const FolderCloudStore joining(folder, QStringLiteral("Production"),
                                   QStringLiteral("dddddddddddddddddddddddddddddddd"),
                                   dir.filePath(QStringLiteral("joining-data")));
    const std::map<QString, QByteArray> expected{{QStringLiteral("one"), "1"}, {QStringLiteral("two"), "2"}};
    EXPECT_EQ(fetchAll(joining), expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, OneIDBesideTest,
                         ::testing::Values(BesideRow{"ClonedComputer", Beside::clonedComputer},
                                           BesideRow{"AnotherProgramOfThisComputer", Beside::programOfThisComputer},
                                           BesideRow{"AnEndedProgramOfThisComputer",
                                                     Beside::endedProgramOfThisComputer}),
                         [](const ::testing::TestParamInfo<BesideRow>& info) { return std::string(info.param.name); });

} // namespace folder_cloud_copied_id_test
