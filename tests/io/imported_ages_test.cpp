// The age an import gives an athlete is the age the database shows after it
// is opened again: a swimmer must not be 22 right after the import of a 2019
// meet and 30 after a restart.

#include "io/hy3_import.h"

#include "common/test_support.h"
#include "formats/hytek/hy3_file.h"
#include "model/dates.h"
#include "store/database_store.h"
#include "store/text_decoding.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace imported_ages_test {
namespace {

QHash<QUuid, qint64> agesOf(const TeamDatabase& db)
{
    QHash<QUuid, qint64> ages;
    for (const Athlete& a : db.athletes)
        ages.insert(a.id, a.age);
    return ages;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(ImportedAges, AnAgeReadsTheSameAfterTheDatabaseIsOpenedAgain)
{
    const QString name = QStringLiteral(
        "Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  Knox-SE-001.hy3");
    const HY3File file = HY3File::parse(decodeTextFile(test::readFixture(QStringLiteral("hytek/") + name)));

    for (const bool ageUpToToday : {true, false}) {
        SCOPED_TRACE(ageUpToToday ? "ages up to today" : "ages as the file gives them");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Club.rurozu"));
        TeamDatabase empty;
        empty.preferences.autoAgeUpToToday = ageUpToToday;
        ASSERT_TRUE(writeFile(path, DatabaseStore::encodeDatabase(empty)));

        DatabaseStore store;
        store.openDatabase(path);
        ASSERT_EQ(store.currentPath(), path);
        ASSERT_TRUE(store.mutate(QStringLiteral("Import"),
                                 [&](TeamDatabase& db) { (void)importHY3File(file, name, db, ImportOptions{}); }));
        const QHash<QUuid, qint64> imported = agesOf(store.db());
        ASSERT_FALSE(imported.isEmpty());

        // With birth dates in the file, the 2019 ages are not today's: the
        // setting decides which the database keeps, before and after.
        qint64 olderThanInTheFile = 0;
        for (const HY3Team& team : file.teams)
            for (const HY3Athlete& a : team.athletes)
                if (a.birthDate && a.age >= 1 &&
                    wholeYears(*a.birthDate, QDateTime::currentDateTime()) > a.age)
                    olderThanInTheFile += 1;
        ASSERT_GT(olderThanInTheFile, 0);

        ASSERT_TRUE(writeFile(path, DatabaseStore::encodeDatabase(store.db())));
        DatabaseStore reopened;
        reopened.openDatabase(path);
        ASSERT_EQ(reopened.currentPath(), path);
        EXPECT_EQ(agesOf(reopened.db()), imported);
    }
}

} // namespace
} // namespace imported_ages_test
} // namespace qvl
