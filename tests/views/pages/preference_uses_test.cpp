// Every setting Preferences shows changes what its card says it changes:
// one case per setting, each naming the page or report that reads it. The
// defaults a coach has not chosen read the same on every page that shows
// them.

#include "app/navigation_state.h"
#include "common/gui_test_support.h"
#include "model/database_index.h"
#include "platform/user_defaults.h"
#include "reports/catalog/report_catalog.h"
#include "reports/context/report_context.h"
#include "store/database_store.h"
#include "store/store_presenter.h"
#include "ui/athlete_filter.h"
#include "views/attendance/attendance_codes_sheet_model.h"
#include "views/database/import_page_model.h"
#include "views/roster/athletes_browser_model.h"
#include "views/setup/preferences/preferences_page_model.h"
#include "views/setup/preferences/preferences_view.h"
#include "views/training/practice/practice_generate_model.h"
#include "analysis/attendance/attendance_sessions.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace qvl {
namespace preference_uses_test {
namespace {

// Records where the import panels start, and answers none.
class StartFolderPresenter : public StorePresenter {
public:
    void showWarning(const QString&, const QString&) override {}
    // Returns the index of the last button: with two buttons the answer is 1, and with an empty
    // list it is -1.
    int ask(const QString&, const QString&, const QStringList& buttons) override { return int(buttons.size()) - 1; }
    std::optional<QString> chooseSaveFile(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseOpenFile(const QString&, const QStringList&, const QString&) override
    {
        return std::nullopt;
    }
    // Stands in for a panel that was closed with nothing chosen. The completion runs before this
    // method returns, so a caller has its (empty) answer by the time the call is over and the test
    // needs no waiting.
    void presentOpenPanelIn(const QString& startFolder, const QStringList&, bool,
                            std::function<void(const QStringList&)> completion) override
    {
        startFolders.append(startFolder);
        completion({});
    }

    // One entry per panel opened, in order. An entry is empty when the caller passed no start
    // folder.
    QStringList startFolders;
};

class ClubStore : public DatabaseStore {
public:
    explicit ClubStore(const TeamDatabase& database = {}) { setDatabase(database); }
};

// The name is keyed in mixed case on purpose: as keyed, in capitals and in Upper/Lower it gives
// three different texts, so no name case can pass for another. Age 14 and year SO are the values
// the report checks look for.
TeamDatabase club()
{
    TeamDatabase db;
    Team team;
    team.code = QStringLiteral("SHK");
    team.name = QStringLiteral("Sharks");
    db.teams = {team};
    Athlete athlete;
    athlete.lastName = QStringLiteral("o'brien-SMITH");
    athlete.firstName = QStringLiteral("JOANNA");
    // The id is read from the local team; the copy already placed in db.teams carries the same
    // one, so the athlete belongs to that team.
    athlete.teamID = team.id;
    athlete.age = 14;
    athlete.schoolYear = QStringLiteral("SO");
    db.athletes = {athlete};
    return db;
}

QString reportBody(const TeamDatabase& db)
{
    ReportContext context;
    context.db = db;
    // The index is built from the context's own database, so the assignment above has to come
    // first. Built earlier, it would describe an empty database.
    context.index = DatabaseIndex(context.db);
    // The parts are joined into one text so that a check can search the whole report at once.
    return ReportCatalog::athletesReport(context).parts.join(QLatin1Char('\n'));
}

// What one case gets to look at, gathered from the athletes list and from the printed report, so
// that a check can compare both without touching a store.
struct Shown {
    QString listName;
    QString reportBody;
    bool ageColumn = false;
    bool yearColumn = false;
};

// Builds a new browser model on each call, so what it reports comes from the store and defaults
// handed in and not from an earlier case.
Shown shownFor(DatabaseStore& store, UserDefaults& defaults)
{
    NavigationState navigation;
    AthletesBrowserModel athletes(store, navigation, defaults);
    AthleteFilter all;
    // Widened to every status so that the club's one athlete is listed whatever the model's own
    // starting filter is.
    all.status = AthleteStatusFilter::all;
    athletes.setFilter(all);
    Shown shown;
    const QList<AthleteRow> rows = athletes.rows();
    // An empty list gives an empty name, which fails the name checks, instead of calling front()
    // on a list without rows.
    shown.listName = rows.isEmpty() ? QString() : rows.front().name;
    shown.reportBody = reportBody(store.db());
    shown.ageColumn = athletes.isColumnShown(QStringLiteral("age"));
    shown.yearColumn = athletes.isColumnShown(QStringLiteral("year"));
    return shown;
}

TEST(PreferenceUses, EachDisplaySettingChangesTheListsAndReports)
{
    struct Case {
        const char* setting;
        // Runs on the database's preferences before the store is built; check then receives what
        // the pages made of them.
        std::function<void(Preferences&)> set;
        std::function<void(const Shown&)> check;
    };
    const Case cases[] = {
        {"nameCase as keyed", [](Preferences& p) { p.nameCase = NameCase::asKeyed; },
         [](const Shown& s) {
             EXPECT_EQ(s.listName, QStringLiteral("o'brien-SMITH, JOANNA"));
             // The apostrophe may be printed raw or as an HTML entity, and either form passes.
             EXPECT_TRUE(s.reportBody.contains(QStringLiteral("o&#39;brien-SMITH, JOANNA"))
                         || s.reportBody.contains(QStringLiteral("o'brien-SMITH, JOANNA")));
         }},
        {"nameCase ALL CAPS", [](Preferences& p) { p.nameCase = NameCase::allCaps; },
         [](const Shown& s) {
             EXPECT_EQ(s.listName, QStringLiteral("O'BRIEN-SMITH, JOANNA"));
             // The search starts after the apostrophe, so it holds whether or not that character
             // is escaped.
             EXPECT_TRUE(s.reportBody.contains(QStringLiteral("BRIEN-SMITH, JOANNA")));
         }},
        {"nameCase Upper/Lower", [](Preferences& p) { p.nameCase = NameCase::upperLower; },
         [](const Shown& s) {
             EXPECT_EQ(s.listName, QStringLiteral("O'Brien-Smith, Joanna"));
             EXPECT_TRUE(s.reportBody.contains(QStringLiteral("Brien-Smith, Joanna")));
         }},
        {"showAthleteAge off", [](Preferences& p) { p.showAthleteAge = false; },
         [](const Shown& s) {
             EXPECT_FALSE(s.ageColumn);
             EXPECT_TRUE(s.yearColumn);
             // The angle brackets tie the match to a whole cell. A 14 inside a longer number or a
             // date does not count as the age.
             EXPECT_FALSE(s.reportBody.contains(QStringLiteral(">14<")));
             EXPECT_TRUE(s.reportBody.contains(QStringLiteral(">SO<")));
         }},
        {"showSchoolYear off", [](Preferences& p) { p.showSchoolYear = false; },
         [](const Shown& s) {
             EXPECT_TRUE(s.ageColumn);
             EXPECT_FALSE(s.yearColumn);
             EXPECT_TRUE(s.reportBody.contains(QStringLiteral(">14<")));
             EXPECT_FALSE(s.reportBody.contains(QStringLiteral(">SO<")));
         }},
        {"both shown", [](Preferences&) {},
         [](const Shown& s) {
             // This case changes no preference, so it checks that both columns are shown by
             // default. Without it, a column that was always hidden would pass one of the two
             // cases above.
             EXPECT_TRUE(s.ageColumn);
             EXPECT_TRUE(s.yearColumn);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        QTemporaryDir folder;
        // Each case has its own settings file in its own temporary folder, so nothing saved in one
        // case reaches the next.
        UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
        TeamDatabase db = club();
        c.set(db.preferences);
        ClubStore store(db);
        c.check(shownFor(store, defaults));
    }
}

TEST(PreferenceUses, TheImportFolderIsWhereTheImportPanelStarts)
{
    QTemporaryDir folder;
    ClubStore store;
    StartFolderPresenter presenter;
    store.setPresenter(&presenter);
    ImportPageModel page(store);
    const ImportCard& card = ImportPageModel::cards().front();
    page.pick(card);
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.preferences.importDirectory = folder.path(); }));
    page.pick(card);
    // The first pick came before any folder was set and passed an empty string. The second came
    // after the change and passed the new folder, which shows that the page reads the preference
    // at each pick and keeps no earlier value.
    EXPECT_EQ(presenter.startFolders, (QStringList{QString(), folder.path()}));
    // The presenter is declared after the store and so is destroyed before it. Clearing the
    // pointer keeps the store from holding a dead one.
    store.setPresenter(nullptr);
}

// Unset, the default session and training level read the same in
// Preferences, on the attendance codes sheet, when a team is marked present
// and in the practice generator; once chosen, every page follows.
TEST(PreferenceUses, UnsetDefaultsReadTheSameOnEveryPage)
{
    ClubStore store(club());
    PreferencesPageModel preferences(store);
    AttendanceCodesSheetModel codes(store, [](const QString&, const QString&, const QString&) { return true; });
    // A new generator is made for each reading, so the level comes from the preferences of that
    // moment and not from an earlier load.
    const auto generatorLevel = [&store] {
        PracticeGenerateModel generator(store, QDateTime::currentDateTime(), std::nullopt);
        generator.loadDefaults();
        return generator.level;
    };
    EXPECT_EQ(preferences.attendanceDefaultSession(), AttendanceSession::am);
    EXPECT_EQ(codes.defaultSession(), AttendanceSession::am);
    // Marking works on a copy, so the session it adds does not reach the store that the two models
    // read.
    TeamDatabase marked = store.db();
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0));
    // The count is 1 because club() has a single athlete on its one team.
    ASSERT_EQ(AttendanceEngine::markAllPresent(day, marked.teams.front().id, marked), 1);
    ASSERT_EQ(marked.attendanceSessions.size(), 1);
    EXPECT_EQ(marked.attendanceSessions.front().session, AttendanceSession::am);
    EXPECT_EQ(preferences.practiceTrainingLevel(), QStringLiteral("College"));
    EXPECT_EQ(generatorLevel(), TrainingLevel::college);

    // The codes model was built before this change and is not rebuilt, so the check below also
    // shows that it follows the store.
    preferences.setAttendanceDefaultSession(AttendanceSession::pm);
    // Preferences deals in the level's text and the generator in an enumerator; the check below
    // covers the step from one to the other.
    preferences.setPracticeTrainingLevel(QStringLiteral("High School"));
    EXPECT_EQ(codes.defaultSession(), AttendanceSession::pm);
    EXPECT_EQ(generatorLevel(), TrainingLevel::highSchool);
}

// Who checks are payable to and where registrations are mailed are printed
// by no page, so Folders & Fees does not offer them.
TEST(PreferenceUses, NothingOnFoldersAndFeesIsLeftUnused)
{
    ClubStore store;
    PreferencesView view(store);
    view.resize(1000, 700);
    view.show();
    // The tab is chosen by position, so moving tabs means changing this index.
    view.tabBar()->setCurrentIndex(6);
    test::settle(20);
    EXPECT_EQ(view.findChild<QLineEdit*>(QStringLiteral("payableToField")), nullptr);
    EXPECT_EQ(view.findChild<QLineEdit*>(QStringLiteral("mailToField")), nullptr);
    // These two checks give the two above their worth: a missing field would also be reported on a
    // page that was never built, and finding the folder fields rules that out.
    EXPECT_NE(view.findChild<QLineEdit*>(QStringLiteral("folder Imports")), nullptr);
    EXPECT_NE(view.findChild<QLineEdit*>(QStringLiteral("folder Report exports")), nullptr);
}

} // namespace
} // namespace preference_uses_test
} // namespace qvl
