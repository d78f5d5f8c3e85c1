// The account of a shared folder when several computers made one at once:
// every computer that reads the same files names the same account, and the
// others are told as merged into it, never as another account.

#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_cloud_store.h"

#include "common/qstring_printer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

namespace folder_cloud_account_test {

using qvl::CloudAccountStatus;
using qvl::FolderCloudStore;

const QString idA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString idB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray accountFile(const char* name, const char* created)
{
    QByteArray out = QByteArray("{\"accountID\":\"X\",\"userRecordName\":\"") + name + '"';
    if (created)
        out += QByteArray(",\"created\":\"") + created + '"';
    return out + "}\n";
}

// Two computers, each with its own copy of the folder, turn sync on before
// either copy holds the other's account; then each copy gets the other's
// account file (the shared one stays as each wrote it, as a service that
// kept both sides' would leave it).
TEST(FolderAccount, TwoAccountsMadeAtOnceAreOneAccountOnBothComputers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderCloudStore a(dir.filePath(QStringLiteral("A")), QStringLiteral("Production"), idA);
    const FolderCloudStore b(dir.filePath(QStringLiteral("B")), QStringLiteral("Production"), idB);
    ASSERT_TRUE(QDir().mkpath(a.folder()));
    ASSERT_TRUE(QDir().mkpath(b.folder()));
    const QString madeOnA = a.createAccount().userRecordName;
    const QString madeOnB = b.createAccount().userRecordName;
    ASSERT_FALSE(madeOnA.isEmpty());
    ASSERT_FALSE(madeOnB.isEmpty());
    ASSERT_NE(madeOnA, madeOnB);

    const QString fileOfA = QStringLiteral("/account-") + idA + QStringLiteral(".json");
    const QString fileOfB = QStringLiteral("/account-") + idB + QStringLiteral(".json");
    ASSERT_TRUE(QFile::copy(a.root() + fileOfA, b.root() + fileOfA));
    ASSERT_TRUE(QFile::copy(b.root() + fileOfB, a.root() + fileOfB));

    const auto onA = a.account();
    const auto onB = b.account();
    EXPECT_EQ(onA.status, CloudAccountStatus::available);
    EXPECT_EQ(onA.userRecordName, onB.userRecordName);
    // Whichever was made first (the rule itself is the table below's), the
    // other is merged into it on both.
    const QString other = onA.userRecordName == madeOnA ? madeOnB : madeOnA;
    EXPECT_TRUE(onA.userRecordName == madeOnA || onA.userRecordName == madeOnB);
    EXPECT_EQ(onA.mergedAccounts, QStringList{other});
    EXPECT_EQ(onB.mergedAccounts, QStringList{other});
    // Turning on again over the folder makes no third account.
    EXPECT_EQ(b.createAccount().userRecordName, onA.userRecordName);
    EXPECT_EQ(QDir(b.root()).entryList({QStringLiteral("account-*.json")}).size(), 3); // v2, A's, B's
}

struct Files {
    const char* what;
    QByteArray shared;  // account-v2.json; empty: none
    QByteArray ofA;     // account-<A>.json; empty: none
    QByteArray ofB;
    const char* account;
    QStringList merged;
};

void PrintTo(const Files& files, std::ostream* out)
{
    *out << files.what;
}

class FolderAccountRule : public ::testing::TestWithParam<Files> {};

// The rule every computer applies to the files it reads: the account made
// first, then the lower name; an account of an earlier version (no time)
// was there first; an unreadable file is no account; the same account in
// two files is one.
TEST_P(FolderAccountRule, EveryComputerNamesTheSameAccount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderCloudStore store(dir.path(), QStringLiteral("Production"), idA);
    ASSERT_TRUE(QDir().mkpath(store.root()));
    write(store.root() + QStringLiteral("/layout"), "2\n");
    const Files& files = GetParam();
    if (!files.shared.isEmpty())
        write(store.root() + QStringLiteral("/account-v2.json"), files.shared);
    if (!files.ofA.isEmpty())
        write(store.root() + QStringLiteral("/account-") + idA + QStringLiteral(".json"), files.ofA);
    if (!files.ofB.isEmpty())
        write(store.root() + QStringLiteral("/account-") + idB + QStringLiteral(".json"), files.ofB);
    const auto account = store.account();
    EXPECT_EQ(account.status, CloudAccountStatus::available);
    EXPECT_EQ(account.userRecordName, QString::fromLatin1(files.account));
    EXPECT_EQ(account.mergedAccounts, files.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Made, FolderAccountRule,
    ::testing::Values(
        Files{"EarlierCreationWins", accountFile("_b", "2026-03-01T10:00:00.500Z"),
              accountFile("_a", "2026-03-01T10:00:00.400Z"), accountFile("_b", "2026-03-01T10:00:00.500Z"), "_a",
              {QStringLiteral("_b")}},
        Files{"SameTimeTheLowerName", {}, accountFile("_z", "2026-03-01T10:00:00.000Z"),
              accountFile("_c", "2026-03-01T10:00:00.000Z"), "_c", {QStringLiteral("_z")}},
        Files{"AnEarlierVersionsAccountWasThereFirst", accountFile("_old", nullptr),
              accountFile("_new", "2026-03-01T10:00:00.000Z"), {}, "_old", {QStringLiteral("_new")}},
        Files{"UnreadableFileIsNoAccount", "{not json", accountFile("_a", "2026-03-01T10:00:00.000Z"),
              "{\"userRecordName\":\"\"}", "_a", {}},
        Files{"OneAccountInTwoFiles", accountFile("_a", "2026-03-01T10:00:00.000Z"),
              accountFile("_a", "2026-03-01T10:00:00.000Z"), {}, "_a", {}},
        Files{"OnlyAComputersOwnFile", {}, {}, accountFile("_b", "2026-03-01T10:00:00.000Z"), "_b", {}}),
    [](const ::testing::TestParamInfo<Files>& info) { return std::string(info.param.what); });

// What a peer changes in the folder shows at the next call, however many
// calls read the folder just before: its listing and the account files are
// read again once they are not as they were, and a file rewritten in place
// with its size and time kept is no longer as it was either.
struct PeerChange {
    const char* what;
    std::function<void(const QString& root)> change;
    // An account the folder's account or its merged ones then name, and
    // one they no longer name; or a zone the database changes then hold.
    QString named;
    QString notNamed;
    QString zone;
};

void PrintTo(const PeerChange& row, std::ostream* out)
{
    *out << row.what;
}

const QString peerAccountFile = QStringLiteral("/account-") + idB + QStringLiteral(".json");

class FolderAccountPeerChange : public ::testing::TestWithParam<PeerChange> {};

TEST_P(FolderAccountPeerChange, ShowsAtTheNextCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderCloudStore a(dir.path(), QStringLiteral("Production"), idA);
    ASSERT_EQ(a.createAccount().status, CloudAccountStatus::available);
    a.modifyZones({qvl::CloudZoneID{QStringLiteral("CoachData")}}, {});
    // A peer's account file there from the start, of the same size as the
    // one that replaces it below.
    write(a.root() + peerAccountFile, accountFile("_11111111111111111111111111111111", nullptr));
    const auto names = [&a] {
        const qvl::CloudAccount account = a.account();
        return QStringList{account.userRecordName} + account.mergedAccounts;
    };
    const auto zones = [&a] {
        QStringList out;
        for (const qvl::CloudZoneID& zone : a.databaseChanges({}).changedZones)
            out << zone.zoneName;
        return out;
    };
    ASSERT_TRUE(names().contains(QStringLiteral("_11111111111111111111111111111111")));
    // Read again and again once the files are old enough for what was read
    // of them to be used again.
    const qint64 settled = QDateTime::currentMSecsSinceEpoch() + 2500;
    while (QDateTime::currentMSecsSinceEpoch() < settled)
        QThread::msleep(50);
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(names().isEmpty());
        ASSERT_TRUE(zones().contains(QStringLiteral("CoachData")));
    }

    GetParam().change(a.root());
    if (!GetParam().named.isEmpty())
        EXPECT_TRUE(names().contains(GetParam().named)) << names().join(QLatin1Char(' ')).toStdString();
    if (!GetParam().notNamed.isEmpty())
        EXPECT_FALSE(names().contains(GetParam().notNamed)) << names().join(QLatin1Char(' ')).toStdString();
    if (!GetParam().zone.isEmpty())
        EXPECT_TRUE(zones().contains(GetParam().zone)) << zones().join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Folder, FolderAccountPeerChange,
    ::testing::Values(
        PeerChange{"AnAccountFileAdded",
                   [](const QString& root) {
                       write(root + QStringLiteral("/account-cccccccccccccccccccccccccccccccc.json"),
                             accountFile("_22222222222222222222222222222222", nullptr));
                   },
                   QStringLiteral("_22222222222222222222222222222222"), {}, {}},
        PeerChange{"AnAccountFileRewrittenInPlaceWithItsSizeAndTimeKept",
                   [](const QString& root) {
                       const QByteArray path = QFile::encodeName(root + peerAccountFile);
                       struct stat was {};
                       ASSERT_EQ(::stat(path.constData(), &was), 0);
                       write(root + peerAccountFile, accountFile("_33333333333333333333333333333333", nullptr));
                       const struct timespec times[2] = {was.st_atim, was.st_mtim};
                       ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
                       struct stat now {};
                       ASSERT_EQ(::stat(path.constData(), &now), 0);
                       ASSERT_EQ(now.st_size, was.st_size);
                   },
                   QStringLiteral("_33333333333333333333333333333333"),
                   QStringLiteral("_11111111111111111111111111111111"), {}},
        PeerChange{"AnAccountFileRemoved",
                   [](const QString& root) { ASSERT_TRUE(QFile::remove(root + peerAccountFile)); }, {},
                   QStringLiteral("_11111111111111111111111111111111"), {}},
        PeerChange{"AWritersLogAdded",
                   [](const QString& root) {
                       qvl::FolderLogEntry entry;
                       entry.op = qvl::FolderLogEntry::Op::saveZone;
                       entry.name = QStringLiteral("FromB");
                       entry.counter = 1;
                       entry.epoch = QUuid::createUuid().toString(QUuid::WithoutBraces);
                       write(root + QStringLiteral("/database-") + idB + QStringLiteral(".log"),
                             qvl::encodeFolderLogLine(entry) + '\n');
                   },
                   {}, {}, QStringLiteral("FromB")}),
    [](const ::testing::TestParamInfo<PeerChange>& info) { return std::string(info.param.what); });

} // namespace folder_cloud_account_test
