// A peer's change log damaged after its lines (a power cut's run of zeros,
// a service's sparse placeholder, junk that ends no line) and the
// conflicted copies a file-sync service puts beside a log: a computer
// joining through the folder then gets everything, the one that wrote the
// log goes on when it starts again, and neither is stopped by what cannot
// be read.

#include "sync/engine/two_computers_support.h"
#include "store/document/document_files.h"

#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_index.h"
#include "sync/engine/sync_engine_types.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace engine_folder_damaged_log_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;
using two_computers_support::Computer;

enum class Damage {
    zeros,           // 64 MB of zero bytes after the last line
    junk,            // 64 MB of bytes that end no line
    conflictedCopies, // two copies of the log beside it, one with zeros after its lines
    // A third computer's log of one line (a record it saved again as it
    // was), then 64 MB of zeros or of junk with line breaks; it writes no
    // more.
    thirdWritersZeros,
    thirdWritersJunk,
    // The same computer's database log (the zones and the account it
    // joined), a line and then 64 MB of zeros.
    thirdWritersDatabaseLogZeros,
};

struct DamageRow {
    const char* name;
    Damage damage;
};

void PrintTo(const DamageRow& row, std::ostream* out)
{
    *out << row.name;
}

constexpr qint64 damageBytes = 64 * 1024 * 1024;

bool appendZeros(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.resize(file.size() + damageBytes);
}

bool appendJunk(const QString& path, bool lineBreaks = false)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    QRandomGenerator random(7);
    QByteArray chunk(1024 * 1024, '\0');
    for (qint64 written = 0; written < damageBytes; written += chunk.size()) {
        for (char& ch : chunk) {
            ch = char(random.bounded(256));
            if (!lineBreaks && (ch == '\n' || ch == '\0'))
                ch = '#';
        }
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

class DamagedLogTest : public two_computers_support::TwoComputers, public testing::WithParamInterface<DamageRow> {
protected:
    // Each computer writes under an ID of its own: the one of the computer
    // whose engine starts next.
    std::unique_ptr<CloudDatabase> makeBackend(const CloudBackendSettings& settings) override
    {
        if (settings.backend != QLatin1String("folder"))
            return nullptr;
        return std::make_unique<FolderCloudDatabase>(settings.folderPath, QStringLiteral("Production"), scheduler,
                                                     nullptr, nextID);
    }
    QString nextID = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");

    // A's change log of the program's zone: the one log there once A alone
    // has written.
    QString logOfA() const
    {
        const QString zone = FolderCloudStore(cloudFolder, QStringLiteral("Production"),
                                              QStringLiteral("99999999999999999999999999999999"),
                                              pathIn(QStringLiteral("looker")))
                                 .zoneFolder(QString::fromLatin1(syncZoneName));
        QDirIterator logs(zone, {QStringLiteral("changes-*.log")}, QDir::Files);
        QStringList found;
        while (logs.hasNext())
            found << logs.next();
        return found.size() == 1 ? found.first() : QString();
    }

    bool damage(const QString& log)
    {
        switch (GetParam().damage) {
        case Damage::zeros:
            return appendZeros(log);
        case Damage::junk:
            return appendJunk(log);
        case Damage::thirdWritersZeros:
        case Damage::thirdWritersJunk:
        case Damage::thirdWritersDatabaseLogZeros: {
            const FolderCloudStore third(cloudFolder, QStringLiteral("Production"),
                                         QStringLiteral("cccccccccccccccccccccccccccccccc"), pathIn(QStringLiteral("C")));
            const CloudZoneID zone{QString::fromLatin1(syncZoneName)};
            const CloudZoneChanges there = third.zoneChanges(zone, {}, 1);
            if (there.records.isEmpty()
                || third.modifyRecords({there.records.first()}, {}, QDateTime::currentDateTimeUtc()).saves.value(0).error)
                return false;
            (void)third.databaseChanges({});
            if (GetParam().damage == Damage::thirdWritersDatabaseLogZeros)
                return appendZeros(third.root() + QStringLiteral("/database-") + third.computerID() + QStringLiteral(".log"));
            const QString thirdLog = QFileInfo(log).path() + QStringLiteral("/changes-") + third.computerID()
                                     + QStringLiteral(".log");
            return GetParam().damage == Damage::thirdWritersZeros ? appendZeros(thirdLog) : appendJunk(thirdLog, true);
        }
        case Damage::conflictedCopies: {
            const QString base = log.chopped(4);
            const QString first = base + QStringLiteral(" (B's conflicted copy 2027-01-02).log");
            const QString second = base + QStringLiteral(" (A's conflicted copy 2027-01-02 1).log");
            return QFile::copy(log, first) && QFile::copy(log, second) && appendZeros(second);
        }
        }
        return false;
    }

    static bool stopped(const Computer& c)
    {
        return c.sync->status().kind == MacCloudSync::Status::Kind::problem;
    }
};

TEST_P(DamagedLogTest, AComputerJoiningGetsEverythingAndAnEditStillArrives)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    const QString log = logOfA();
    ASSERT_FALSE(log.isEmpty());
    // A is closed while B joins, as another program would be: what this
    // process read and wrote of the folder as A is forgotten.
    ASSERT_TRUE(a->store.save(fileA, true));
    a->sync->saveStateAndWait();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    ASSERT_TRUE(damage(log));
    folder_cloud_store::forgetIndexesUnder(cloudFolder);

    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    nextID = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    startEngine(*b);
    turnOn(*b);
    syncBoth();
    EXPECT_EQ(b->store.db().athletes.size(), a->store.db().athletes.size())
        << "B says " << b->sync->reporting().statusText().toStdString();
    EXPECT_FALSE(stopped(*b)) << b->sync->reporting().statusText().toStdString();

    nextID = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    startEngine(*a);
    for (int i = 0; i < 40 && !(a->sync->engine() && a->sync->meta().firstMergeDone); ++i)
        run(250ms);
    ASSERT_TRUE(a->sync->engine());
    syncBoth();
    EXPECT_EQ(b->store.db().athletes.size(), a->store.db().athletes.size())
        << "B says " << b->sync->reporting().statusText().toStdString();
    EXPECT_EQ(differences(), "");
    for (Computer* c : {a.get(), b.get()})
        EXPECT_FALSE(stopped(*c)) << c->name.toStdString() << ": " << c->sync->reporting().statusText().toStdString();

    // A goes on writing after what it cannot read of its own log, and B
    // reads that too.
    ASSERT_FALSE(a->store.db().athletes.isEmpty());
    const QUuid athlete = a->store.db().athletes.first().id;
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) { db.athletes.first().firstName = QStringLiteral("After The Damage"); }));
    for (int i = 0; i < 240 && firstNameOf(b->store, athlete) != QStringLiteral("After The Damage"); ++i)
        run(500ms);
    EXPECT_EQ(firstNameOf(b->store, athlete), QStringLiteral("After The Damage"))
        << "B says " << b->sync->reporting().statusText().toStdString();
    syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        EXPECT_TRUE(c->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")))
            << c->name.toStdString() << ": " << c->sync->reporting().statusText().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedLogTest,
                         testing::Values(DamageRow{"ZerosAfterItsLines", Damage::zeros},
                                         DamageRow{"JunkThatEndsNoLine", Damage::junk},
                                         DamageRow{"ConflictedCopiesBesideIt", Damage::conflictedCopies},
                                         DamageRow{"AThirdWritersLogOfALineAndZeros", Damage::thirdWritersZeros},
                                         DamageRow{"AThirdWritersLogOfALineAndJunk", Damage::thirdWritersJunk},
                                         DamageRow{"AThirdWritersDatabaseLogOfALineAndZeros",
                                                   Damage::thirdWritersDatabaseLogZeros}),
                         [](const testing::TestParamInfo<DamageRow>& info) { return std::string(info.param.name); });

} // namespace engine_folder_damaged_log_test
