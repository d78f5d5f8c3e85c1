// The load-time upgrade of opened files: which repair passes run for which
// schema version, and that a repaired database is written only with the
// first edit.

#include "store/store_files_support.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "common/test_support.h"
#include "common/database_store_test_access.h"

namespace qvl::test {
namespace {

const QUuid relaySwimID(QStringLiteral("{eeeeeeee-0000-0000-0000-000000000002}"));
const QUuid medleySwimID(QStringLiteral("{eeeeeeee-0000-0000-0000-000000000003}"));

const SwimResult* result(const TeamDatabase& db, const QUuid& id)
{
    for (const SwimResult& r : db.results) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

class StoreUpgradeTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        StoreTimings timings;
        timings.autosaveMs = 20;
        DatabaseStoreTestAccess::setTimings(store, timings);
    }

    DatabaseStore store;
};

// Both older fixtures hold an individual swim filed under a relay event (the
// leg-swim pass of schema 2 turns it into a leg swim without an event) and a
// lead-off medley leg swim that no relay claims (the medley pass of schemas 2
// and 3 makes it backstroke).
TEST_F(StoreUpgradeTest, OlderSchemasGetTheirPassesAndAreWrittenOnlyWithTheFirstEdit)
{
    struct Case {
        const char* fixture;
        bool legSwimPass;
    };
    const Case cases[] = {{"schema2.rurozu", true}, {"schema3.rurozu", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = copyFixture(QString::fromLatin1(c.fixture), QStringLiteral("Old.rurozu"));
        const QByteArray before = readFile(path);
        store.files().openDatabase(path);

        EXPECT_EQ(store.db().schemaVersion, 4);
        // Nothing to save and nothing waiting to: an older program sharing
        // the folder still opens the file as its own.
        EXPECT_FALSE(store.isDirty());
        EXPECT_FALSE(DatabaseStoreTestAccess::isAutosaveScheduled(store));
        settle();
        EXPECT_EQ(readFile(path), before);
        EXPECT_TRUE(store.undoStack().isEmpty());
        const SwimResult* relaySwim = result(store.db(), relaySwimID);
        const SwimResult* medleySwim = result(store.db(), medleySwimID);
        ASSERT_TRUE(relaySwim && medleySwim);
        EXPECT_EQ(relaySwim->eventID.has_value(), !c.legSwimPass);
        EXPECT_EQ(relaySwim->legType != LegType::actual, c.legSwimPass);
        EXPECT_EQ(medleySwim->stroke, Stroke::back);

        // The first edit writes the upgraded database with it.
        ASSERT_TRUE(addAthlete(store, QStringLiteral("First")));
        ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));
        const TeamDatabase written = qvl::decodeDatabase(readFile(path));
        EXPECT_EQ(written.schemaVersion, 4);
        EXPECT_TRUE(hasAthlete(readFile(path), QStringLiteral("First")));
        const SwimResult* writtenMedley = result(written, medleySwimID);
        ASSERT_TRUE(writtenMedley);
        EXPECT_EQ(writtenMedley->stroke, Stroke::back);
        store.files().createNewDatabase();
    }
}

TEST_F(StoreUpgradeTest, ACurrentDatabaseRunsOnlyTheBlankEventPass)
{
    const QString path = copyFixture(QStringLiteral("current.rurozu"), QStringLiteral("Club.rurozu"));
    store.files().openDatabase(path);
    EXPECT_FALSE(store.isDirty());

    // A blank event that nothing refers to is removed even at schema 4.
    TeamDatabase db = qvl::decodeDatabase(readFile(path));
    MeetEvent blank;
    blank.number = 0;
    blank.distance = 0;
    db.meets[0].events.push_back(blank);
    const std::size_t events = db.meets[0].events.size();
    store.files().openDatabase(writeDatabase(db, QStringLiteral("Blank.rurozu")));
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.db().meets[0].events.size(), events - 1);
}

} // namespace
} // namespace qvl::test
