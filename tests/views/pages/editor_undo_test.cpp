// Every editor of the team's data makes named undo steps: for each, an edit,
// its undo and redo, and the undo of an earlier step after it. No edit is
// ever lost to an undo, and a setting changed without undo stays through all
// of it.

#include "model/team_database.h"
#include "store/database_store.h"
#include "views/attendance/attendance_day_editor_model.h"
#include "views/diving/dive_sheet_model.h"
#include "views/diving/score_sheet_model.h"
#include "views/roster/athlete_editor_model.h"
#include "views/roster/teams_editor_model.h"
#include "views/training/facilities/facilities_models.h"
#include "views/training/journal/journal_page_model.h"
#include "views/training/pool/pool_setup_models.h"
#include "views/training/pool/practice_groups_models.h"
#include "views/training/season/season_setup_form_model.h"
#include "views/training/workouts/workout_editor_model.h"

#include <functional>

#include <gtest/gtest.h>

namespace qvl {
namespace editor_undo_test {
namespace {

struct Records {
    Team team;
    Athlete athlete;
    Meet meet;
    MeetEvent diving;
    MeetEntry entry;
    SwimResult result;
    AttendanceSessionEntry session;
    Workout workout;
    JournalEntry journal;
    SeasonPlanRecord plan;
    Facility facility;
    PracticeGroup group;
};

TeamDatabase databaseOf(Records& r)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    r.team.code = QStringLiteral("SHK");
    r.team.name = QStringLiteral("Sharks");
    r.athlete.lastName = QStringLiteral("Lee");
    r.athlete.firstName = QStringLiteral("Ann");
    r.athlete.teamID = r.team.id;
    r.diving.number = 1;
    r.meet.name = QStringLiteral("Dual");
    r.meet.events = {r.diving};
    r.entry.meetID = r.meet.id;
    r.entry.eventID = r.diving.id;
    r.entry.athleteID = r.athlete.id;
    r.result.meetID = r.meet.id;
    r.result.athleteID = r.athlete.id;
    r.session.teamID = r.team.id;
    r.session.title = QStringLiteral("Morning");
    r.workout.title = QStringLiteral("Aerobic");
    r.journal.title = QStringLiteral("Notes");
    r.plan.name = QStringLiteral("Fall");
    r.facility.name = QStringLiteral("Natatorium");
    r.group.name = QStringLiteral("Sprint");
    db.teams = {r.team};
    db.athletes = {r.athlete};
    db.meets = {r.meet};
    db.entries = {r.entry};
    db.results = {r.result};
    db.attendanceSessions = {r.session};
    db.workouts = {r.workout};
    db.journal = {r.journal};
    db.seasonPlans = {r.plan};
    db.facilities = {r.facility};
    db.practiceGroups = {r.group};
    return db;
}

template <typename List, typename Pred>
bool anyOf(const List& list, Pred pred)
{
    return std::any_of(list.cbegin(), list.cend(), pred);
}

struct EditorCase {
    const char* editor;
    const char* stepName;
    std::function<void(DatabaseStore&, const Records&)> edit;
    std::function<bool(const TeamDatabase&)> holds;
};

const EditorCase cases[] = {
    {"athlete", "Edit Athlete",
     [](DatabaseStore& s, const Records& r) { AthleteEditorModel(s, r.athlete.id).setText(&Athlete::middleName, QStringLiteral("Q")); },
     [](const TeamDatabase& db) { return db.athletes.first().middleName == QLatin1String("Q"); }},
    {"team", "Edit Team",
     [](DatabaseStore& s, const Records& r) { TeamEditorModel(s, r.team.id).setText(&Team::shortName, QStringLiteral("SHRK")); },
     [](const TeamDatabase& db) { return db.teams.first().shortName == QLatin1String("SHRK"); }},
    {"attendance", "Edit Attendance",
     [](DatabaseStore& s, const Records& r) { AttendanceDayEditorModel(s, r.session.id).setTitle(QStringLiteral("Doubles")); },
     [](const TeamDatabase& db) { return db.attendanceSessions.front().title == QLatin1String("Doubles"); }},
    {"dive sheet", "Edit Dive Sheet",
     [](DatabaseStore& s, const Records& r) {
         DiveSheetModel(s, r.entry.id, r.meet.id, r.diving.id).setCode(0, QStringLiteral("101B"));
     },
     [](const TeamDatabase& db) {
         const auto& list = db.entries.first().diveList;
         return list && !list->isEmpty() && list->first().contains(QLatin1String("101"));
     }},
    {"score sheet", "Edit Score Sheet",
     [](DatabaseStore& s, const Records& r) { ScoreSheetModel(s, r.result.id).setPlace(3); },
     [](const TeamDatabase& db) { return db.results.first().place == 3; }},
    {"workout", "Edit Workout",
     [](DatabaseStore& s, const Records& r) { WorkoutEditorModel(s, r.workout.id).setTitle(QStringLiteral("Threshold")); },
     [](const TeamDatabase& db) { return db.workouts.first().title == QLatin1String("Threshold"); }},
    {"journal", "Edit Journal Entry",
     [](DatabaseStore& s, const Records& r) { JournalEntryEditorModel(s, r.journal.id).setTitle(QStringLiteral("Taper")); },
     [](const TeamDatabase& db) { return db.journal.first().title == QLatin1String("Taper"); }},
    {"season setup", "Edit Season Setup",
     [](DatabaseStore& s, const Records& r) { SeasonSetupFormModel(s, r.plan.id).setName(QStringLiteral("Winter")); },
     [](const TeamDatabase& db) { return db.seasonPlans.front().name == QLatin1String("Winter"); }},
    {"facility", "Edit Facility",
     [](DatabaseStore& s, const Records& r) { (void)FacilityEditorModel(s, r.facility.id).setName(QStringLiteral("Pool Two")); },
     [](const TeamDatabase& db) { return db.facilities.first().name == QLatin1String("Pool Two"); }},
    {"pool", "Edit Pool Setup",
     [](DatabaseStore& s, const Records&) {
         PoolCardModel pool(s);
         FacilitySetup setup = pool.setup();
         setup.totalLanes = 9;
         (void)pool.setSetup(setup);
     },
     [](const TeamDatabase& db) { return db.facilitySetup && db.facilitySetup->totalLanes == 9; }},
    {"practice group", "Edit Practice Group",
     [](DatabaseStore& s, const Records& r) { (void)PracticeGroupEditorModel(s, r.group.id).setName(QStringLiteral("Distance")); },
     [](const TeamDatabase& db) { return db.practiceGroups.first().name == QLatin1String("Distance"); }},
};

TEST(EditorUndo, EveryEditorMakesNamedStepsThatNoUndoLoses)
{
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.editor);
        DatabaseStore store;
        Records records;
        const TeamDatabase loaded = databaseOf(records);
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = loaded; }));
        const auto earlierHolds = [&] {
            return anyOf(store.db().codes, [](const Code& code) { return code.code == QLatin1String("ZZ"); });
        };
        ASSERT_TRUE(store.mutate(QStringLiteral("Earlier Step"), [](TeamDatabase& db) {
            Code code;
            code.code = QStringLiteral("ZZ");
            db.codes.append(code);
        }));
        ASSERT_FALSE(c.holds(store.db()));

        c.edit(store, records);
        ASSERT_TRUE(c.holds(store.db()));
        EXPECT_EQ(store.undoActionName(), QString::fromLatin1(c.stepName));
        EXPECT_EQ(store.undoStack().size(), 2);
        // A setting changed without undo after the edit.
        ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.preferences.backupReminderDays = 9; }));

        store.undo();
        EXPECT_FALSE(c.holds(store.db()));
        EXPECT_TRUE(earlierHolds());
        EXPECT_EQ(store.redoActionName(), QString::fromLatin1(c.stepName));
        store.redo();
        EXPECT_TRUE(c.holds(store.db()));

        // The earlier step's undo takes the edit back first, and redo brings
        // both back: the edit is never lost, the setting never changes.
        store.undo();
        store.undo();
        EXPECT_FALSE(earlierHolds());
        EXPECT_FALSE(c.holds(store.db()));
        EXPECT_EQ(store.db().preferences.backupReminderDays, 9);
        store.redo();
        store.redo();
        EXPECT_TRUE(earlierHolds());
        EXPECT_TRUE(c.holds(store.db()));
        EXPECT_EQ(store.db().preferences.backupReminderDays, 9);
        EXPECT_EQ(store.undoActionName(), QString::fromLatin1(c.stepName));
    }
}

} // namespace
} // namespace editor_undo_test
} // namespace qvl
