// A newer version's data is found wherever it sits in a document, and its
// file is never written over: a member this version does not know, at any
// depth, or a value it cannot read in a member it knows, opens the file
// read-only with the place named, and the file keeps every byte however long
// it stays open and whatever is edited. This version's own documents (every
// record filled, nulls, empties, the older schemas) open for writing.

#include "store/store_files_support.h"

#include "common/manual_scheduler.h"
#include "common/database_store_test_access.h"
#include "common/test_support.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl::test {
namespace store_newer_data_test {
namespace {

// The document that fills every kind of record, as this version writes it.
QByteArray everyRecord()
{
    return readFixture(QStringLiteral("document/every_record.json"));
}

QByteArray everyRecordWith(const QStringList& path, const QString& key, const QJsonValue& value)
{
    const QJsonObject root = QJsonDocument::fromJson(everyRecord()).object();
    return QJsonDocument(withMember(root, path, key, value).toObject()).toJson(QJsonDocument::Compact);
}

class StoreNewerDataTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setScheduler(&clock);
        store.setPresenter(&presenter);
    }

    void advance(int ms)
    {
        clock.advance(ms);
        settle();
    }

    ManualScheduler clock;
    ScriptedPresenter presenter;
    DatabaseStore store;
};

// ----- a newer version's data, wherever it sits -------------------------------------------------------

TEST_F(StoreNewerDataTest, ANewerVersionsDataAtAnyDepthKeepsTheFileWhole)
{
    const QString newKey = QStringLiteral("comingSoon");
    const QJsonValue text(QStringLiteral("kept by a newer version"));
    struct Case {
        const char* place; // as the sentence names it
        QStringList path;
        QString key;
        QJsonValue value;
    };
    const std::vector<Case> cases{
        {"athletes.registration.comingSoon", {"athletes", "0", "registration"}, newKey, text},
        {"athletes.medical.comingSoon", {"athletes", "1", "medical"}, newKey, text},
        {"athletes.goals.comingSoon", {"athletes", "0", "goals", "1"}, newKey, QJsonValue(12)},
        {"meets.events.comingSoon", {"meets", "0", "events", "2"}, newKey, text},
        {"meets.sessions.comingSoon", {"meets", "0", "sessions", "1"}, newKey, QJsonArray{QStringLiteral("a")}},
        {"meets.scoring.comingSoon", {"meets", "0", "scoring"}, newKey, true},
        {"meets.events.qualifying.comingSoon", {"meets", "0", "events", "0", "qualifying"}, newKey, QJsonValue(1.5)},
        {"pastSwims.splits.comingSoon", {"pastSwims", "0", "splits", "1"}, newKey, text},
        {"seasonPlans.weeks.days.comingSoon", {"seasonPlans", "0", "weeks", "0", "days", "2"}, newKey, text},
        {"standards.rows.comingSoon", {"standards", "0", "rows", "1"}, newKey, text},
        {"recordSets.rows.comingSoon", {"recordSets", "0", "rows", "1"}, newKey, text},
        {"attendanceSessions.records.comingSoon", {"attendanceSessions", "0", "records", "0"}, newKey, text},
        {"facilitySetup.comingSoon", {"facilitySetup"}, newKey, text},
        {"facilitySetup.laneAssignments.comingSoon", {"facilitySetup", "laneAssignments", "1"}, newKey, text},
        {"preferences.comingSoon", {"preferences"}, newKey, QJsonObject{{QStringLiteral("on"), true}}},
        {"preferences.autoBackup.comingSoon", {"preferences", "autoBackup"}, newKey, text},
        // A value this version cannot read in a member it knows: the record
        // holding it cannot be read here, and would be gone at the next save.
        {"meets.events.kind", {"meets", "0", "events", "1"}, QStringLiteral("kind"), QStringLiteral("Z")},
        {"results.course", {"results", "0"}, QStringLiteral("course"), QStringLiteral("X")},
        // Read here with its fallback, which a save would write for good.
        {"meets.ageSettings.ageUpRule", {"meets", "0", "ageSettings"}, QStringLiteral("ageUpRule"),
         QStringLiteral("byBirthMonth")},
        // A known member in another form, which the reader falls back from.
        {"meets.ageSettings.ageUpRule", {"meets", "0", "ageSettings"}, QStringLiteral("ageUpRule"),
         QJsonObject{{QStringLiteral("rule"), QStringLiteral("specificDate")}, {QStringLiteral("month"), 6}}},
        {"meets.ageSettings.systemID", {"meets", "0", "ageSettings"}, QStringLiteral("systemID"),
         QJsonObject{{QStringLiteral("id"), QStringLiteral("usa-swimming")}}},
        {"meets.ageSettings.filterEntries", {"meets", "0", "ageSettings"}, QStringLiteral("filterEntries"),
         QStringLiteral("always")},
        {"meets.ageSettings.swimUpRelays", {"meets", "0", "ageSettings"}, QStringLiteral("swimUpRelays"),
         QJsonValue(2)},
        // A date finer than the whole seconds this version keeps.
        {"results.swimDate", {"results", "0"}, QStringLiteral("swimDate"), QStringLiteral("2024-02-03T17:00:00.25Z")},
        {"athletes.birthDate", {"athletes", "0"}, QStringLiteral("birthDate"),
         QStringLiteral("2010-03-10T17:00:00.000001Z")},
        {"meets.startDate", {"meets", "0"}, QStringLiteral("startDate"), QStringLiteral("2024-02-03T08:00:00.5+01:00")},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.place);
        const QByteArray document = everyRecordWith(c.path, c.key, c.value);
        const QString path = pathIn(QStringLiteral("Newer %1.rurozu").arg(i));
        writeFile(path, document);
        presenter.questions.clear();
        presenter.warnings.clear();
        presenter.answers = {0}; // OK
        store.files().openDatabase(path);
        ASSERT_EQ(store.currentPath(), path);
        EXPECT_TRUE(store.isReadOnly());
        const QString& reason = DatabaseStoreTestAccess::readOnlyReason(store);
        EXPECT_TRUE(reason.contains(QStringLiteral("was written by a newer version of Quorvel: it holds "
                                                   "data this version does not know (")
                                    + QLatin1String(c.place) + QLatin1Char(')')))
            << reason.toStdString();
        EXPECT_EQ(presenter.questions.size(), 1u);
        EXPECT_TRUE(!presenter.questions.empty() && presenter.questions[0].detail.contains(QLatin1String(c.place)));
        // No word of records left out that a save would remove: none is saved.
        EXPECT_TRUE(presenter.warnings.empty());
        EXPECT_FALSE(store.isDirty());

        // Edits, an hour of the store's clock, an explicit save: the bytes stay.
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Kept")));
        advance(3600 * 1000);
        presenter.answers = {1}; // Cancel the offered Save As
        EXPECT_FALSE(store.save(path, false));
        settle();
        EXPECT_EQ(readFile(path), document);
    }
}

// ----- this version's own documents ------------------------------------------------------------------------

TEST_F(StoreNewerDataTest, ThisVersionsOwnDocumentsOpenForWriting)
{
    const QString newKey = QStringLiteral("comingSoon");
    struct Case {
        const char* name;
        QByteArray document;
    };
    const std::vector<Case> cases{
        {"every kind of record, filled", everyRecord()},
        {"the same as this version writes it", qvl::encodeDatabase(qvl::decodeDatabase(everyRecord()))},
        {"a new database", qvl::encodeDatabase(TeamDatabase())},
        {"schema 2", readFixture(QStringLiteral("store/schema2.rurozu"))},
        {"schema 2, relays", readFixture(QStringLiteral("store/schema-2-relays.rurozu"))},
        {"schema 3", readFixture(QStringLiteral("store/schema3.rurozu"))},
        {"schema 3, medleys", readFixture(QStringLiteral("store/schema-3-medley.rurozu"))},
        {"schema 4", readFixture(QStringLiteral("store/current.rurozu"))},
        {"a known optional member as null", everyRecordWith({"meets", "0", "events", "0"}, QStringLiteral("session"),
                                                            QJsonValue(QJsonValue::Null))},
        // Members of nothing: a save loses nothing by leaving them out.
        {"an unknown member holding null", everyRecordWith({"athletes", "0", "registration"}, newKey, QJsonValue(QJsonValue::Null))},
        {"an unknown member holding an empty text", everyRecordWith({"facilitySetup"}, newKey, QStringLiteral(""))},
        {"an unknown member holding an empty list", everyRecordWith({"preferences", "autoBackup"}, newKey, QJsonArray())},
        {"an unknown member holding an empty object", everyRecordWith({"meets", "0", "scoring"}, newKey, QJsonObject())},
        // Read exactly, kept exactly: a fraction of nothing, another zone's
        // form of the same instant, an empty value a lenient read falls
        // back from.
        {"a date with a zero fraction", everyRecordWith({"results", "0"}, QStringLiteral("swimDate"),
                                                        QStringLiteral("2024-02-03T17:00:00.000Z"))},
        {"a date with a zone offset", everyRecordWith({"athletes", "0"}, QStringLiteral("birthDate"),
                                                      QStringLiteral("2010-03-10T18:00:00+01:00"))},
        {"an age setting holding an empty text", everyRecordWith({"meets", "0", "ageSettings"},
                                                                 QStringLiteral("filterEntries"), QStringLiteral(""))},
        // The keys of a map are its data, not names of this version's.
        {"a registration flag of a new name", everyRecordWith({"athletes", "0", "registration", "flags"},
                                                              QStringLiteral("newFlag"), true)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString path = pathIn(QStringLiteral("Own %1.rurozu").arg(i));
        writeFile(path, c.document);
        presenter.questions.clear();
        store.files().openDatabase(path);
        ASSERT_EQ(store.currentPath(), path);
        EXPECT_FALSE(store.isReadOnly()) << DatabaseStoreTestAccess::readOnlyReason(store).toStdString();
        EXPECT_TRUE(presenter.questions.empty());

        // The autosave writes it, and what it wrote opens for writing too.
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Written")));
        advance(StoreTimings().autosaveMs);
        EXPECT_FALSE(store.isDirty());
        const QByteArray written = readFile(path);
        EXPECT_TRUE(hasAthlete(written, QStringLiteral("Written")));
        EXPECT_TRUE(qvl::decodeDatabase(written).unknownOnDecode.isEmpty());
    }
}

} // namespace
} // namespace store_newer_data_test
} // namespace qvl::test
