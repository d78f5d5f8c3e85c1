// The age an import gives an athlete is the age the database shows after it
// is saved, closed and opened again: a swimmer must not be 22 on the Top
// Times and Athletes pages right after the import of a 2019 meet and 30 after
// a restart.

#include "io/hy3_import.h"

#include "app/navigation_state.h"
#include "common/test_support.h"
#include "formats/hytek/hy3_file.h"
#include "model/dates.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "store/document/text_decoding.h"
#include "ui/athlete_filter.h"
#include "ui/data_window_store.h"
#include "views/performance/top_times_page_model.h"
#include "views/roster/athletes_browser_model.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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

// What the two pages show of an open database: the Athletes page's rows
// (every athlete, active or not) by name, and the Top Times rows of every
// short-course-yards event by event, rank and name, each with its age.
struct ShownAges {
    QHash<QString, qint64> athletes;
    QHash<QString, QString> topTimes;
};

ShownAges shownAges(DatabaseStore& store, UserDefaults& defaults)
{
    ShownAges shown;
    NavigationState navigation;
    AthletesBrowserModel athletes(store, navigation, defaults);
    AthleteFilter all;
    all.status = AthleteStatusFilter::all;
    athletes.setFilter(all);
    for (const AthleteRow& row : athletes.rows())
        shown.athletes.insert(row.name + QLatin1Char('|') + row.birth, row.age);

    DataWindowStore window(defaults);
    TopTimesPageModel topTimes(store, window);
    topTimes.setCourse(Course::scy);
    topTimes.setTopN(TopTimesPageModel::topChoices().back());
    for (const EventKey& event : TopTimesPageModel::eventChoices(Course::scy)) {
        if (event.isRelay)
            continue;
        topTimes.setEventKey(event);
        for (const TopTimesRow& row : topTimes.rows())
            shown.topTimes.insert(event.displayName() + QLatin1Char('|') + QString::number(row.rank)
                                      + QLatin1Char('|') + row.name,
                                  row.age);
    }
    return shown;
}

TEST(ImportedAges, AnAgeReadsTheSameOnThePagesAfterTheDatabaseIsOpenedAgain)
{
    const QString name = QStringLiteral(
        "Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  Knox-SE-001.hy3");
    const HY3File file = HY3File::parse(decodeTextFile(test::readFixture(QStringLiteral("hytek/") + name)));

    // With birth dates in the file, the 2019 ages are not today's: the
    // setting decides which the database keeps, before and after.
    qint64 olderThanInTheFile = 0;
    for (const HY3Team& team : file.teams)
        for (const HY3Athlete& a : team.athletes)
            if (a.birthDate && a.age >= 1 && wholeYears(*a.birthDate, QDateTime::currentDateTime()) > a.age)
                olderThanInTheFile += 1;
    ASSERT_GT(olderThanInTheFile, 0);

    for (const bool ageUpToToday : {true, false}) {
        SCOPED_TRACE(ageUpToToday ? "ages up to today" : "ages as the file gives them");
        QTemporaryDir folder;
        UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
        const QString path = folder.filePath(QStringLiteral("Club.rurozu"));
        TeamDatabase empty;
        empty.preferences.autoAgeUpToToday = ageUpToToday;
        ASSERT_TRUE(writeFile(path, qvl::encodeDatabase(empty)));

        QHash<QUuid, qint64> imported;
        ShownAges shown;
        {
            DatabaseStore store;
            store.files().openDatabase(path);
            ASSERT_EQ(store.currentPath(), path);
            ASSERT_TRUE(store.mutate(QStringLiteral("Import"),
                                     [&](TeamDatabase& db) { (void)importHY3File(file, name, db, ImportOptions{}); }));
            imported = agesOf(store.db());
            ASSERT_FALSE(imported.isEmpty());
            shown = shownAges(store, defaults);
            ASSERT_TRUE(store.save(path, true));
        }
        ASSERT_EQ(shown.athletes.size(), imported.size());
        ASSERT_FALSE(shown.topTimes.isEmpty());

        DatabaseStore reopened;
        reopened.files().openDatabase(path);
        ASSERT_EQ(reopened.currentPath(), path);
        EXPECT_EQ(agesOf(reopened.db()), imported);
        // With the setting off some ages are those at the 2019 meet, below
        // today's; with it on, none is.
        qint64 belowToday = 0;
        for (const Athlete& a : reopened.db().athletes) {
            if (a.birthDate && a.age < wholeYears(*a.birthDate, QDateTime::currentDateTime()))
                belowToday += 1;
        }
        EXPECT_EQ(belowToday > 0, !ageUpToToday);
        const ShownAges again = shownAges(reopened, defaults);
        EXPECT_EQ(again.athletes, shown.athletes);
        EXPECT_EQ(again.topTimes, shown.topTimes);
    }
}

} // namespace
} // namespace imported_ages_test
} // namespace qvl
