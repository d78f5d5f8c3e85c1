// What every cloud backend must do the same way, run against the folder
// backend and against the iCloud web backend over the local fake server,
// each with two clients of one account.
#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "platform/cloud/folder/folder_cloud_database.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"
#include "support/fake_cloudkit_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cloud_database_contract_test {

using namespace qvl;
using qvl::test::FakeCloudKitServer;
using qvl::test::ManualScheduler;
using qvl::test::runTask;

const CloudZoneID zone{QStringLiteral("CoachData")};

// All records live in the one shared zone, so the name alone tells two of them apart in these
// tests.
CloudRecordID rid(const QString& name)
{
    return {zone, name};
}

// The record carries no change tag, which marks it as new. Saving it under a name that already
// exists is therefore refused; to change a stored record, copy the one returned by a save or a
// fetch.
CloudRecord item(const QString& name, const QByteArray& payload)
{
    CloudRecord r(rid(name), QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    return r;
}

// Turns a missing error into 0, so success and each error code can be checked with the same
// comparison.
int codeOf(const std::optional<CloudError>& e)
{
    return e ? e->codeNumber() : 0;
}

// Makes the clients of one account on one backend.
class Backend {
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<CloudDatabase> client() = 0;
};

class FolderBackend : public Backend {
public:
    // The account is created once, before a client exists, because the clients made later only
    // open the same folder.
    explicit FolderBackend(ManualScheduler& scheduler) : m_scheduler(scheduler)
    {
        // As when the first computer turns sync on with the folder.
        FolderCloudStore(m_dir.path(), QStringLiteral("Development")).createAccount();
    }
    std::unique_ptr<CloudDatabase> client() override
    {
        // Two clients share nothing in memory but the scheduler. What one saves reaches the other
        // through the folder.
        return std::make_unique<FolderCloudDatabase>(m_dir.path(), QStringLiteral("Development"), m_scheduler);
    }

private:
    ManualScheduler& m_scheduler;
    QTemporaryDir m_dir;
};

constexpr char container[] = "iCloud.app.example.harnel";
constexpr char apiToken[] = "api-0123456789abcdef";
constexpr char webToken[] = "web+token/with=signs";

class WebBackend : public Backend {
public:
    // The server has to be running and know the token before client() is called, as each client
    // signs in with that token straight away.
    explicit WebBackend(ManualScheduler& scheduler)
        : m_scheduler(scheduler), m_server(QString::fromLatin1(container), QString::fromLatin1(apiToken))
    {
        EXPECT_TRUE(m_server.start());
        m_server.acceptWebAuthToken(QString::fromLatin1(webToken));
    }
    std::unique_ptr<CloudDatabase> client() override
    {
        CloudKitWebSettings settings{QString::fromLatin1(container), QStringLiteral("Development"),
                                     QString::fromLatin1(apiToken)};
        // The counter is raised first, so the clients get cache1, cache2 and so on. With
        // directories of their own, one client can't find files that the other has downloaded.
        auto db = std::make_unique<CloudKitWebDatabase>(settings, std::make_unique<MemoryTokenStore>(true),
                                                        m_dir.filePath(QStringLiteral("cache%1").arg(++m_clients)));
        // This must come before the sign-in below, so that the token is sent to the local server
        // and not to the default address.
        EXPECT_TRUE(db->client().setBaseAddress(m_server.baseAddress()));
        runTask(m_scheduler, db->acceptWebAuthToken(QString::fromLatin1(webToken)));
        return db;
    }

private:
    ManualScheduler& m_scheduler;
    FakeCloudKitServer m_server;
    QTemporaryDir m_dir;
    int m_clients = 0;
};

enum class Kind { folder, web };

class CloudDatabaseContractTest : public ::testing::TestWithParam<Kind> {
protected:
    // The test parameter picks the backend, so each test body runs once per backend. Only the
    // first client creates the zone; the second one has to find it through the account.
    void SetUp() override
    {
        if (GetParam() == Kind::folder)
            backend = std::make_unique<FolderBackend>(scheduler);
        else
            backend = std::make_unique<WebBackend>(scheduler);
        a = backend->client();
        b = backend->client();
        runTask(scheduler, a->modifyZones({zone}, {}));
    }

    // Errors of single records come back inside the result, one entry for each save and delete in
    // the order given. Callers must look at them, as a refused save does not throw.
    CloudModifyResult save(CloudDatabase& db, QList<CloudRecord> saves, QList<CloudRecordID> deletes = {})
    {
        return runTask(scheduler, db.modifyRecords(std::move(saves), std::move(deletes)));
    }
    // An empty token reads the zone from its beginning. Unlike a save, a fetch from a zone that is
    // gone throws.
    CloudZoneChanges fetch(CloudDatabase& db, const QByteArray& token = {}, int limit = 200)
    {
        return runTask(scheduler, db.fetchZoneChanges(zone, token, limit));
    }

    // The order of these members matters. They are destroyed from last to first, so both clients
    // go before the backend with its folder or server, and the scheduler they refer to goes last.
    ManualScheduler scheduler;
    QTemporaryDir dir;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<CloudDatabase> a;
    std::unique_ptr<CloudDatabase> b;
};

TEST_P(CloudDatabaseContractTest, FieldsAndAMegabyteAssetReachTheOtherClient)
{
    const QString assetSource = dir.filePath(QStringLiteral("payload.bin"));
    // One mebibyte in a pattern that runs through all 256 byte values, zero included: index 37
    // gives 259, which is stored as 3. Bytes lost, moved or changed as text would show up in the
    // comparison.
    QByteArray big(1024 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    {
        // The inner block closes the file before the save, so that its whole content is on disk
        // when the backend reads it.
        QFile f(assetSource);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(big);
    }
    // The length is given because the payload starts with a zero byte. Without it the text would
    // end there and the payload would be empty.
    CloudRecord record = item(QStringLiteral("athletes_1"), QByteArray("\x00\x01zip", 5));
    record.setField(QStringLiteral("payloadAsset"), CloudAsset{assetSource});
    record.setField(QStringLiteral("modifiedAt"), QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, Qt::UTC));
    // This is one beyond 2 to the power of 53 in size, which a double can't hold. A backend that
    // passed whole numbers through a double would return a number ending in 992 instead of 993.
    record.setField(QStringLiteral("format"), qint64(-9'007'199'254'740'993));
    record.setField(QStringLiteral("ratio"), 0.1);
    record.setField(QStringLiteral("writtenBy"), QStringLiteral("Quorvel \u2713"));

    const auto result = save(*a, {record});
    ASSERT_EQ(result.saves.size(), 1);
    ASSERT_EQ(codeOf(result.saves[0].error), 0) << result.saves[0].error->description().toStdString();
    ASSERT_TRUE(result.saves[0].saved);
    EXPECT_FALSE(result.saves[0].saved->changeTag().isEmpty());
    EXPECT_TRUE(result.saves[0].saved->modificationDate().isValid());

    const auto changes = fetch(*b);
    ASSERT_EQ(changes.records.size(), 1);
    const CloudRecord& got = changes.records[0];
    EXPECT_EQ(got.recordID(), record.recordID());
    EXPECT_EQ(got.recordType(), record.recordType());
    EXPECT_EQ(got.changeTag(), result.saves[0].saved->changeTag());
    EXPECT_EQ(got.modificationDate(), result.saves[0].saved->modificationDate());
    // Equal counts, together with each sent field being found below, mean that no field was added
    // on the way.
    ASSERT_EQ(got.fields().size(), record.fields().size());
    for (const auto& f : record.fields()) {
        const CloudValue* v = got.field(f.name);
        ASSERT_NE(v, nullptr) << f.name.toStdString();
        // An asset's value is a local path, which differs from client to client. Its content is
        // compared separately below.
        if (!std::holds_alternative<CloudAsset>(f.value)) {
            EXPECT_EQ(*v, f.value) << f.name.toStdString();
        }
    }
    const auto& asset = std::get<CloudAsset>(*got.field(QStringLiteral("payloadAsset")));
    // Both clients run on one machine, so a backend that merely passed on the sender's path would
    // still open the right file. The path has to be a different one.
    EXPECT_NE(asset.filePath, assetSource);
    QFile stored(asset.filePath);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), big);
    // Closed before the client goes away, since some systems refuse to delete a file that is still
    // open.
    stored.close();

    // Downloaded files last as long as the backend that fetched them.
    if (GetParam() == Kind::web) {
        b.reset();
        EXPECT_FALSE(QFile::exists(asset.filePath));
    }
}

TEST_P(CloudDatabaseContractTest, StaleTagIsRefusedWith14CarryingTheServersRecord)
{
    const auto first = save(*a, {item(QStringLiteral("k"), "v1")}).saves[0].saved;
    ASSERT_TRUE(first);
    const auto fetched = fetch(*b).records;
    ASSERT_EQ(fetched.size(), 1);
    // Copying the saved record keeps its change tag, which is what makes this an edit of the
    // stored version and not a new record.
    CloudRecord aNext = *first;
    aNext.setField(QStringLiteral("payload"), QByteArray("v2"));
    const auto second = save(*a, {aNext}).saves[0];
    ASSERT_EQ(codeOf(second.error), 0);

    // This copy still has the tag from before the save of v2, so it is now one version behind.
    CloudRecord bEdit = fetched[0];
    bEdit.setField(QStringLiteral("payload"), QByteArray("from B"));
    const auto refused = save(*b, {bEdit}).saves[0];
    ASSERT_EQ(codeOf(refused.error), 14);
    ASSERT_TRUE(refused.error->serverRecord());
    EXPECT_EQ(refused.error->serverRecord()->changeTag(), second.saved->changeTag());
    // The record in the error holds v2, the stored value, and not the refused "from B". With its
    // tag and fields a client can merge and save again.
    EXPECT_EQ(*refused.error->serverRecord()->field(QStringLiteral("payload")), CloudValue(QByteArray("v2")));

    // A new record (no tag) over an existing one is a conflict too, with the
    // server's record; a tagged save of a record that is gone answers 11.
    const auto created = save(*b, {item(QStringLiteral("k"), "new")}).saves[0];
    EXPECT_EQ(codeOf(created.error), 14);
    ASSERT_TRUE(created.error && created.error->serverRecord());
    EXPECT_EQ(created.error->serverRecord()->changeTag(), second.saved->changeTag());
    // The same stale edit gets another answer once the record is deleted: 11 in place of 14, as no
    // stored version is left to conflict with.
    ASSERT_EQ(codeOf(save(*a, {}, {rid(QStringLiteral("k"))}).deletes[0].error), 0);
    EXPECT_EQ(codeOf(save(*b, {bEdit}).saves[0].error), 11);
}

TEST_P(CloudDatabaseContractTest, AFieldLeftOutOfASaveIsGoneForTheOtherClient)
{
    CloudRecord record = item(QStringLiteral("k"), "inline");
    record.setField(QStringLiteral("format"), qint64(1));
    const auto first = save(*a, {record}).saves[0].saved;
    ASSERT_TRUE(first);

    // The payload moves into a file: the inline bytes must not linger.
    const QString path = dir.filePath(QStringLiteral("moved.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("moved");
    }
    CloudRecord next = *first;
    // A save replaces the whole set of fields. A backend that merged the new fields into the
    // stored record would keep the old payload beside the asset. The format field survives only
    // because the copy still carries it.
    next.removeField(QStringLiteral("payload"));
    next.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
    ASSERT_EQ(codeOf(save(*a, {next}).saves[0].error), 0);

    const auto records = fetch(*b).records;
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].field(QStringLiteral("payload")), nullptr);
    EXPECT_NE(records[0].field(QStringLiteral("payloadAsset")), nullptr);
    EXPECT_EQ(*records[0].field(QStringLiteral("format")), CloudValue(qint64(1)));
}

TEST_P(CloudDatabaseContractTest, TokensResumeAfterTheLastChangeAndCarryDeletions)
{
    save(*a, {item(QStringLiteral("one"), "1"), item(QStringLiteral("two"), "2")});
    const auto first = fetch(*b);
    EXPECT_EQ(first.records.size(), 2);
    EXPECT_FALSE(first.moreComing);
    // The token covers everything returned with it, so asking again with no change in between
    // gives an empty list.
    EXPECT_TRUE(fetch(*b, first.token).records.isEmpty()) << "nothing new";

    // One call both saves and deletes. The fetch after it must report the two changes together and
    // leave out "two", which has not changed since the first token.
    const auto deleted = save(*a, {item(QStringLiteral("three"), "3")}, {rid(QStringLiteral("one"))});
    EXPECT_EQ(codeOf(deleted.saves[0].error), 0);
    EXPECT_EQ(codeOf(deleted.deletes[0].error), 0);
    const auto second = fetch(*b, first.token);
    ASSERT_EQ(second.records.size(), 1);
    EXPECT_EQ(second.records[0].recordID().recordName, QStringLiteral("three"));
    EXPECT_EQ(second.deletedIDs, QList<CloudRecordID>{rid(QStringLiteral("one"))});

    // A record deleted earlier and one that never existed get the same answer, so a client can't
    // tell the two cases apart by the code.
    const auto missing = save(*b, {}, {rid(QStringLiteral("one")), rid(QStringLiteral("never"))});
    EXPECT_EQ(codeOf(missing.deletes[0].error), 11);
    EXPECT_EQ(codeOf(missing.deletes[1].error), 11);
}

TEST_P(CloudDatabaseContractTest, ChangesComeInPagesWhileMoreIsComing)
{
    QList<CloudRecord> records;
    for (int i = 0; i < 7; ++i)
        records << item(QStringLiteral("r%1").arg(i), QByteArray::number(i));
    ASSERT_EQ(save(*a, records).saves.size(), 7);

    QByteArray token;
    QList<int> pages;
    QList<bool> more;
    QSet<QString> names;
    // Seven records at three a page take three rounds. The limit of five ends the loop if a
    // backend keeps saying that more is coming, and the page lists then show what went wrong.
    for (int round = 0; round < 5; ++round) {
        const auto page = fetch(*b, token, 3);
        pages << int(page.records.size());
        more << page.moreComing;
        for (const auto& r : page.records)
            names.insert(r.recordID().recordName);
        // Each page's token is where the next one starts. Without this step each round would fetch
        // the first three records again.
        token = page.token;
        if (!page.moreComing)
            break;
    }
    EXPECT_EQ(pages, (QList<int>{3, 3, 1}));
    EXPECT_EQ(more, (QList<bool>{true, true, false}));
    // The pages add up to seven records, so seven different names mean that none was repeated or
    // left out.
    EXPECT_EQ(names.size(), 7);
}

TEST_P(CloudDatabaseContractTest, ZoneRemovedByOneClientIsDeletedAnd26ForTheOther)
{
    // Fetched before the zone is removed, because the token from here is what makes the later call
    // report the removal as a change.
    const auto before = runTask(scheduler, b->fetchDatabaseChanges({}));
    EXPECT_EQ(before.changedZones, QList<CloudZoneID>{zone});
    // Puts a record into the zone before it is removed, so the empty fetch at the end shows that
    // the old content did not come back.
    save(*a, {item(QStringLiteral("x"), "1")});
    runTask(scheduler, a->modifyZones({}, {zone}));

    const auto after = runTask(scheduler, b->fetchDatabaseChanges(before.token));
    ASSERT_EQ(after.deletions.size(), 1);
    EXPECT_EQ(after.deletions[0].zone, zone);
    EXPECT_EQ(after.deletions[0].reason, CloudZoneDeletionReason::deleted);
    // Fetching from the missing zone fails as a whole and throws, while the save further down
    // returns normally and carries the same code 26 in the entry for its record.
    try {
        fetch(*b);
        ADD_FAILURE() << "no error";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.codeNumber(), 26);
    }
    EXPECT_EQ(codeOf(save(*b, {item(QStringLiteral("y"), "1")}).saves[0].error), 26);

    // Made again, the zone starts empty and old tokens start over.
    runTask(scheduler, b->modifyZones({zone}, {}));
    EXPECT_TRUE(fetch(*a).records.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, CloudDatabaseContractTest, ::testing::Values(Kind::folder, Kind::web),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             // The returned text becomes the last part of each test's name, so a
                             // failure shows its backend. Names must be unique and may hold only
                             // letters, digits and underscores. A new kind needs its own branch
                             // here and in SetUp, where anything but folder counts as web.
                             return info.param == Kind::folder ? std::string("Folder") : std::string("CloudKitWeb");
                         });

} // namespace cloud_database_contract_test
