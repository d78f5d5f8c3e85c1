// The Workouts page, the workout editor and applying a workout's total to
// the attendance of its day, apart from their widgets.

#include "views/training/workouts/workout_editor_model.h"
#include "views/training/workouts/workouts_page_model.h"

#include "common/test_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace workouts_models_test {
namespace {

// Local time throughout, since the day of a workout is the user's own calendar day. Noon is the
// default, so a test that only cares about the date stays clear of midnight; the apply tests pass
// 0:00 and 23:59 to probe the edges.
QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// The id is left to the default construction of WorkoutSet. Tests address sets by that id and rely
// on it being distinct, so one that wants a clash has to copy the id by hand.
WorkoutSet set(qint64 reps, qint64 distance, const QString& stroke = QStringLiteral("Free"))
{
    WorkoutSet s;
    s.reps = reps;
    s.distance = distance;
    s.stroke = stroke;
    return s;
}

// The course is not set here: the tests read such a workout as one in yards and assign a metre
// course where they need it.
Workout workout(const QString& title, const QDateTime& date, std::vector<WorkoutSet> sets = {})
{
    Workout w;
    w.title = title;
    w.date = date;
    w.sets = std::move(sets);
    return w;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own store and an
// empty list of questions.
class WorkoutsTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    // Bound to the face of ownedStore, so it must stay declared after it: members are initialized
    // in order of declaration.
    qvl::StoreFace& store = ownedStore.face();
    // Filled by a confirm callback with message and detail in turn, so the even positions hold the
    // questions.
    QStringList asked;

    // The expected texts hold US dates such as 3/7/2025. The default locale is shared by the whole
    // process, which is why TearDown sets the C locale again for the tests that follow.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Seeds the store without leaving an undo step, so a later undo() takes back the action under
    // test and not the seeding. A failing ASSERT_TRUE here only leaves load; the test body goes
    // on, with the failure recorded.
    void load(const std::function<void(TeamDatabase&)>& fill) { ASSERT_TRUE(store.mutateWithoutUndo(fill)); }
    // Refers into the store's own list. Fetch it again after a write, or copy the value, as a
    // change to the list can leave the reference pointing at old data.
    const Workout& storedWorkout(qsizetype i = 0) const { return store.db().workouts.at(i); }
};

// ----- the page -----------------------------------------------------------------------------

TEST_F(WorkoutsTest, RowsShowTotalsUnitsAndGroups)
{
    // 10 x 100 + 4 x 500 = 3000, the figure the row detail has to show. The empty title calls for
    // the placeholder.
    Workout yards = workout("", local(2025, 3, 7), {set(10, 100), set(4, 500)});
    yards.group = QStringLiteral("Senior");
    Workout metres = workout("Long course", local(2025, 3, 8));
    metres.course = Course::lcm;
    EXPECT_EQ(WorkoutsPageModel::rowTitle(yards), QStringLiteral("Untitled workout"));
    EXPECT_EQ(WorkoutsPageModel::rowDetail(yards), QStringLiteral("3/7/2025 \u00b7 3000 yd \u00b7 Senior"));
    // No group, so the detail ends after the distance with no trailing separator. Both metre
    // courses, long and short, share the unit "m".
    EXPECT_EQ(WorkoutsPageModel::rowDetail(metres), QStringLiteral("3/8/2025 \u00b7 0 m"));
    metres.course = Course::scm;
    EXPECT_EQ(WorkoutsPageModel::rowDetail(metres), QStringLiteral("3/8/2025 \u00b7 0 m"));

    // The page exists before the data is loaded, so what it shows has to follow the store rather
    // than a list taken at construction.
    WorkoutsPageModel page(store);
    const Workout same = workout("Same", local(2025, 3, 7));
    load([&](TeamDatabase& db) { db.workouts = {yards, metres, same}; });
    QStringList titles;
    for (const Workout& w : page.shownWorkouts())
        titles << w.title;
    // Newest day first. The two workouts of 3/7 tie and keep their stored order, the untitled one
    // before "Same". The titles here are the raw fields, so the untitled one reads as "" and not
    // as the placeholder.
    EXPECT_EQ(titles, QStringList({"Long course", "", "Same"}));
    EXPECT_EQ(WorkoutsPageModel::emptyTitle(), QStringLiteral("Workouts"));
}

TEST_F(WorkoutsTest, AddIsInYardsWhateverThePreferences)
{
    // Long course metres as the preference, so that an add() which consulted it would fail the
    // yards check below.
    load([](TeamDatabase& db) { db.preferences.practiceCourse = Course::lcm; });
    WorkoutsPageModel page(store);
    page.add();
    ASSERT_EQ(store.db().workouts.size(), 1);
    EXPECT_EQ(storedWorkout().course, Course::scy);
    EXPECT_TRUE(storedWorkout().sets.empty());
    // The new workout becomes the whole selection, which is what brings up the editor for it.
    EXPECT_EQ(page.selection(), QSet<QUuid>{storedWorkout().id});
    EXPECT_EQ(page.detail(), WorkoutsPageModel::Detail::editor);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Workout"));
}

TEST_F(WorkoutsTest, DuplicatesGetCopyTitlesAndNewSetIDs)
{
    // Each text field of this set gets a value, so a copy that drops one of them shows up in the
    // comparison at the end.
    WorkoutSet first = set(8, 50, "Fly");
    first.interval = ":45";
    first.description = "descend";
    first.energyLevel = "EN2";
    first.workType = "Swim";
    Workout titled = workout("Threshold", local(2025, 3, 1), {first, set(1, 400)});
    titled.group = "Senior";
    titled.coach = "Kim";
    titled.notes = "n";
    const Workout untitled = workout("", local(2025, 3, 2));
    load([&](TeamDatabase& db) { db.workouts = {titled, untitled}; });
    WorkoutsPageModel page(store);
    page.duplicate({untitled.id});
    // The suffix is appended even to an empty title, which leaves a leading space. The result is
    // no longer empty, so the row shows it as it is instead of the placeholder.
    EXPECT_EQ(store.db().workouts.last().title, QStringLiteral(" Copy"));
    EXPECT_EQ(WorkoutsPageModel::rowTitle(store.db().workouts.last()), QStringLiteral(" Copy"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Workout"));

    page.duplicate({titled.id, untitled.id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Workouts"));
    // Two loaded, one copy from the first call and two from the second make 5. Copies go to the
    // end, so the latest two sit at positions 3 and 4.
    ASSERT_EQ(store.db().workouts.size(), 5);
    const Workout copy = store.db().workouts[3];
    EXPECT_EQ(copy.title, QStringLiteral("Threshold Copy"));
    EXPECT_EQ(store.db().workouts[4].title, QStringLiteral(" Copy"));
    // The copies are selected in place of their originals, ready to be edited or deleted together.
    EXPECT_EQ(page.selection(), (QSet<QUuid>{copy.id, store.db().workouts[4].id}));
    EXPECT_EQ(page.multiSelectionTitle(), QStringLiteral("2 workouts selected"));
    EXPECT_EQ(WorkoutsPageModel::multiSelectionMessage(),
              QStringLiteral("Delete or duplicate them together, or select one to edit it."));
    EXPECT_EQ(copy.group, titled.group);
    EXPECT_EQ(copy.coach, titled.coach);
    EXPECT_EQ(copy.notes, titled.notes);
    ASSERT_EQ(copy.sets.size(), titled.sets.size());
    for (size_t i = 0; i < copy.sets.size(); ++i) {
        EXPECT_NE(copy.sets[i].id, titled.sets[i].id);
        // The id is the one field meant to differ. Setting it equal first lets the whole-set
        // comparison cover everything else.
        WorkoutSet same = copy.sets[i];
        same.id = titled.sets[i].id;
        EXPECT_EQ(same, titled.sets[i]);
    }
}

TEST_F(WorkoutsTest, DeleteAsksAndLeavesAttendanceLinks)
{
    // Three workouts, so that one can go alone and two together: the question and the undo name
    // each have a singular and a plural.
    const Workout a = workout("A", local(2025, 3, 1));
    const Workout b = workout("B", local(2025, 3, 2));
    const Workout c = workout("C", local(2025, 3, 3));
    AttendanceSessionEntry session;
    session.workoutID = a.id;
    load([&](TeamDatabase& db) {
        db.workouts = {a, b, c};
        db.attendanceSessions = {session};
    });
    WorkoutsPageModel page(store);
    page.setConfirm([this](const QString& message, const QString& detail) {
        asked << message << detail;
        return true;
    });
    page.remove({a.id});
    EXPECT_EQ(asked, QStringList({"Delete 1 workout?", "This can be undone with Ctrl+Z."}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Workout"));
    // The whole session is compared, so its workoutID still names the deleted workout. An undo
    // that brings the workout back finds the link intact.
    EXPECT_EQ(store.db().attendanceSessions.front(), session);
    asked.clear();
    // The question counts the ids handed in: b, c and an id that no workout has give 3, while two
    // workouts are removed.
    page.remove({b.id, c.id, QUuid::createUuid()});
    EXPECT_EQ(asked.value(0), QStringLiteral("Delete 3 workouts?"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Workouts"));
    EXPECT_TRUE(store.db().workouts.isEmpty());
}

// ----- the editor ---------------------------------------------------------------------------

TEST_F(WorkoutsTest, TotalLineUnitAndApplyTitle)
{
    Workout w = workout("", local(2025, 3, 7, 6));
    EXPECT_EQ(WorkoutEditorModel::totalLine(w), QStringLiteral("Total: 0 yards"));
    EXPECT_EQ(WorkoutEditorModel::applyTitle(w), QStringLiteral("Apply 0 to attendance on 3/7/2025"));
    // 10 x 100 + 2 x 1500 = 4000. The total line names the unit after the course; the apply title
    // gives the bare number.
    w.sets = {set(10, 100), set(2, 1500)};
    EXPECT_EQ(WorkoutEditorModel::totalLine(w), QStringLiteral("Total: 4000 yards"));
    w.course = Course::scm;
    EXPECT_EQ(WorkoutEditorModel::totalLine(w), QStringLiteral("Total: 4000 meters"));
    w.course = Course::lcm;
    EXPECT_EQ(WorkoutEditorModel::applyTitle(w), QStringLiteral("Apply 4000 to attendance on 3/7/2025"));
    // Products and sums beyond 64 bits stop at the largest number.
    w.sets = {set(1'000'000'000'000, 100'000'000), set(1, 1)};
    // The first product is 10^20, above the qint64 limit of about 9.2 x 10^18, so it stops there.
    // Adding the second set's 1 must then stay at the limit and not wrap round to a negative
    // total.
    const QString max = QString::number(std::numeric_limits<qint64>::max());
    EXPECT_EQ(WorkoutEditorModel::totalLine(w), QStringLiteral("Total: ") + max + QStringLiteral(" meters"));
    EXPECT_EQ(WorkoutEditorModel::applyTitle(w), QStringLiteral("Apply ") + max + " to attendance on 3/7/2025");
}

TEST_F(WorkoutsTest, FieldsWriteTheirWorkoutAsOneStepEach)
{
    WorkoutSet kept = set(4, 100, "Kick-ish");
    kept.energyLevel = "SP1";
    const Workout w = workout("Old", local(2025, 3, 7, 6, 30), {kept});
    load([&](TeamDatabase& db) { db.workouts = {w}; });
    WorkoutEditorModel editor(store, w.id);
    // Counted after loading, so that only the editor's own writes enter the difference.
    const qsizetype steps = store.undoStack().size();
    editor.setTitle("Sprint");
    editor.setDay(QDate(2025, 3, 9));
    editor.setCourse(Course::scm);
    editor.setGroup("SR");
    editor.setCoach("Kim");
    editor.setNotes("Warm up well");
    editor.setReps(kept.id, 8);
    editor.setDistance(kept.id, -50);
    editor.setInterval(kept.id, "1:30");
    editor.setDescription(kept.id, "fast");
    editor.setWorkType(kept.id, "Kick");
    // Six fields of the workout and five of its set make 11 steps. Writes that follow each other
    // directly are not merged, even though they share one action name.
    EXPECT_EQ(store.undoStack().size(), steps + 11);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Workout"));
    const Workout& edited = storedWorkout();
    EXPECT_EQ(edited.title, "Sprint");
    // setDay gives only a date; the time of day, 6:30, has to survive from the old value.
    EXPECT_EQ(edited.date, local(2025, 3, 9, 6, 30));
    EXPECT_EQ(edited.course, Course::scm);
    EXPECT_EQ(edited.group, "SR");
    EXPECT_EQ(edited.coach, "Kim");
    EXPECT_EQ(edited.notes, "Warm up well");
    const WorkoutSet& s = edited.sets.front();
    EXPECT_EQ(s.reps, 8);
    // A negative distance is stored as given, neither clamped nor refused.
    EXPECT_EQ(s.distance, -50);
    EXPECT_EQ(s.interval, "1:30");
    EXPECT_EQ(s.description, "fast");
    EXPECT_EQ(s.workType, "Kick");
    // Neither shown nor changed: the stroke no choice holds, the energy level.
    EXPECT_EQ(s.stroke, "Kick-ish");
    EXPECT_EQ(s.energyLevel, "SP1");
    // Choices are pairs of shown text and stored value. The first shows a dash and stores an empty
    // string, so picking it clears the work type.
    editor.setWorkType(kept.id, WorkoutEditorModel::workTypeChoices().front().second);
    EXPECT_TRUE(storedWorkout().sets.front().workType.isEmpty());
    EXPECT_EQ(WorkoutEditorModel::workTypeChoices().front().first, QStringLiteral("\u2014"));
    // Strokes have no such blank entry, unlike the work types.
    EXPECT_FALSE(WorkoutEditorModel::strokeChoices().contains(QString()));
}

TEST_F(WorkoutsTest, SetsAddAndRemoveAsNamedSteps)
{
    const WorkoutSet shared = set(2, 200);
    // Same id but other numbers than shared. The two stand at the ends of the list with another
    // set between them, so removing by id has to take out both, not just the first match or a
    // neighbour.
    WorkoutSet twin = set(3, 300);
    twin.id = shared.id;
    const WorkoutSet other = set(5, 50, "Back");
    load([&](TeamDatabase& db) { db.workouts = {workout("W", local(2025, 3, 7), {shared, other, twin})}; });
    WorkoutEditorModel editor(store, storedWorkout().id);
    editor.removeSet(shared.id);
    EXPECT_EQ(storedWorkout().sets, std::vector<WorkoutSet>{other});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Set"));
    editor.addSet();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Set"));
    ASSERT_EQ(storedWorkout().sets.size(), size_t(2));
    // A copy, because the edits and undos below change the stored list.
    const WorkoutSet added = storedWorkout().sets.back();
    EXPECT_EQ(added.reps, 1);
    EXPECT_EQ(added.distance, 100);
    EXPECT_EQ(added.stroke, "Free");
    EXPECT_TRUE(added.interval.isEmpty() && added.description.isEmpty() && added.energyLevel.isEmpty()
                && added.workType.isEmpty());
    // The field edits made since are steps of their own, undone first.
    editor.setReps(added.id, 12);
    editor.setTitle("Edited");
    // The latest step goes first: this one takes back the title, the next one the 12 reps.
    store.undo();
    store.undo();
    EXPECT_EQ(storedWorkout().title, "W");
    EXPECT_EQ(storedWorkout().sets.back().reps, 1);
    // The third undo reaches the Add Set step itself and leaves the list as it was after the
    // removal.
    store.undo();
    EXPECT_EQ(storedWorkout().sets, std::vector<WorkoutSet>{other});
}

TEST_F(WorkoutsTest, GroupChoicesListBothCodeTablesAfterTheDash)
{
    // No workout has this id. The choices come from the codes in the store, so the editor can list
    // them all the same.
    WorkoutEditorModel editor(store, QUuid::createUuid());
    EXPECT_EQ(editor.groupChoices(), (QList<std::pair<QString, QString>>{{"\u2014", ""}}));
    load([](TeamDatabase& db) {
        // "SR" stands in both group tables, and the group codes are stored out of order. The
        // subgroup must not appear at all.
        db.codes = {Code{QUuid::createUuid(), CodeType::group, "SR", "Senior"},
                    Code{QUuid::createUuid(), CodeType::wmGroup, "MAS", "Masters"},
                    Code{QUuid::createUuid(), CodeType::group, "AG", "Age group"},
                    Code{QUuid::createUuid(), CodeType::wmGroup, "SR", "Senior"},
                    Code{QUuid::createUuid(), CodeType::subgroup, "X", "Other"}};
    });
    QStringList shown;
    for (const auto& [text, value] : editor.groupChoices()) {
        // The stored value is the code itself, except that the dash stands for an empty one.
        EXPECT_EQ(text == "\u2014" ? QString() : text, value);
        shown << text;
    }
    // The wmGroup codes come first, then the group codes, each run in order of its code: the
    // stored SR, AG turns into AG, SR. A code found in both tables is listed twice.
    EXPECT_EQ(shown, QStringList({"\u2014", "MAS", "SR", "AG", "SR"}));
}

TEST_F(WorkoutsTest, EditorKeepsItsWorkoutAfterAnUndoReinsertsAnother)
{
    const Workout first = workout("First", local(2025, 3, 1));
    const Workout open = workout("Open", local(2025, 3, 2), {set(1, 100)});
    load([&](TeamDatabase& db) { db.workouts = {first, open}; });
    WorkoutsPageModel page(store);
    page.setConfirm([](const QString&, const QString&) { return true; });
    page.remove({first.id});
    // With "First" removed, "Open" is at position 0 when the editor is made. The undo puts "First"
    // back there and moves "Open" to 1, so an editor that remembered a position would now write
    // into the wrong workout. It has to look its workout up by id at each write.
    WorkoutEditorModel editor(store, open.id);
    store.undo();
    editor.setTitle("Open, edited");
    editor.setReps(open.sets.front().id, 9);
    EXPECT_EQ(storedWorkout(0), first);
    EXPECT_EQ(storedWorkout(1).title, "Open, edited");
    EXPECT_EQ(storedWorkout(1).sets.front().reps, 9);

    // A workout that is gone: blank, field writes dropped, steps still named.
    page.remove({open.id});
    const quint64 revision = store.revision();
    editor.setTitle("lost");
    // An unchanged revision shows that the store was not touched at all, not merely that the data
    // came out the same.
    EXPECT_EQ(store.revision(), revision);
    EXPECT_TRUE(editor.workout().sets.empty());
    EXPECT_EQ(editor.workout().course, Course::scy);
    // Unlike a field write, this still records a step under its name, though there is no workout
    // to receive the set.
    editor.addSet();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Set"));
    EXPECT_EQ(store.db().workouts, QList<Workout>{first});
}

// ----- applying the total to attendance -----------------------------------------------------

class ApplyYardageTest : public WorkoutsTest {
protected:
    // Two teams, to show that the team of a session plays no part in which marks are credited.
    QUuid teamA = QUuid::createUuid();
    QUuid teamB = QUuid::createUuid();

    // An empty yardage means none was entered, which is distinct from an entered 0. The token is
    // passed in any case, as matching it is what the tests examine.
    static AttendanceMark mark(const QString& token, std::optional<qint64> yardage)
    {
        AttendanceMark m;
        m.athleteID = QUuid::createUuid();
        m.codeToken = token;
        m.yardage = yardage;
        return m;
    }
    static AttendanceSessionEntry session(const QDateTime& date, AttendanceSession slot, const QUuid& team,
                                          std::vector<AttendanceMark> marks)
    {
        AttendanceSessionEntry s;
        s.date = date;
        s.session = slot;
        s.teamID = team;
        s.records = std::move(marks);
        // A fixed stamp long past, so that a session which was written can be told from one left
        // alone.
        s.updatedAt = local(2020, 1, 1);
        return s;
    }
    // The older kind of row: a present flag in place of a code, and a plain number for the
    // yardage, which can be 0 but not empty.
    static AttendanceRecord legacy(const QDateTime& date, bool present, qint64 yardage)
    {
        return AttendanceRecord(QUuid::createUuid(), date, QUuid::createUuid(), present, yardage, std::nullopt, "");
    }
};

TEST_F(ApplyYardageTest, EverySessionOfTheDayCreditsItsMarksThatAreNoAbsence)
{
    // The factory codes: "P" present, "TP" tardy, "AU" an absence.
    const AttendanceSessionEntry am = session(local(2025, 3, 7, 6, 0), AttendanceSession::am, teamA,
                                              {mark("P", 100), mark("au", 2500), mark("tp", std::nullopt),
                                               mark("", std::nullopt), mark("ZZ", 5)});
    // This session and the next lie at 23:59 and 0:00 of the workout's day, the last and first
    // minute that count. The two after them are one minute before the day and exactly at its end,
    // and must stay out.
    const AttendanceSessionEntry pm = session(local(2025, 3, 7, 23, 59), AttendanceSession::pm, teamA, {mark("p", 0)});
    const AttendanceSessionEntry other = session(local(2025, 3, 7, 0, 0), AttendanceSession::am, teamB, {mark("P", 1)});
    const AttendanceSessionEntry before = session(local(2025, 3, 6, 23, 59), AttendanceSession::pm, teamA, {mark("P", 7)});
    const AttendanceSessionEntry after = session(local(2025, 3, 8, 0, 0), AttendanceSession::am, teamA, {mark("P", 7)});
    // The total is 10 x 100 + 2 x 1500 = 4000. The 15:00 start matches none of the sessions, so
    // only the day can link them.
    const Workout w = workout("Main", local(2025, 3, 7, 15, 0), {set(10, 100), set(2, 1500)});
    load([&](TeamDatabase& db) {
        db.workouts = {w};
        db.attendanceSessions = {am, pm, other, before, after};
    });
    WorkoutEditorModel editor(store, w.id);
    EXPECT_TRUE(editor.canApply());
    ASSERT_TRUE(editor.applyYardageToAttendance());
    const auto& sessions = store.db().attendanceSessions;
    // By position in the morning session: only "au" keeps its 2500, as codes match in any case.
    // The tardy mark, the blank one and the unknown "ZZ" are all credited, and yardage entered
    // before is overwritten.
    const std::vector<std::optional<qint64>> amYards{4000, 2500, 4000, 4000, 4000};
    for (size_t i = 0; i < amYards.size(); ++i)
        EXPECT_EQ(sessions[0].records[i].yardage, amYards[i]) << i;
    EXPECT_EQ(sessions[1].records[0].yardage, 4000);
    EXPECT_EQ(sessions[2].records[0].yardage, 4000);
    // Compared whole, so the old updatedAt has to be untouched as well.
    EXPECT_EQ(sessions[3], before);
    EXPECT_EQ(sessions[4], after);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(sessions[i].updatedAt, local(2020, 1, 1));
        EXPECT_EQ(sessions[i].records[0].codeToken, i == 1 ? "p" : "P"); // codes untouched
    }
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Yardage applied"));
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("All present athletes in the 3/7/2025 attendance sessions set to 4000"));
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Apply Yardage"));
    // One undo restores all three sessions, stamps included: the whole apply is a single step.
    store.undo();
    EXPECT_EQ(store.db().attendanceSessions, (QList<AttendanceSessionEntry>{am, pm, other, before, after}));
}

TEST_F(ApplyYardageTest, StoredAbsenceCodesDecideCaseBlind)
{
    AttendanceCode excused;
    excused.code = QStringLiteral("Ex");
    excused.countsAsAbsence = true;
    AttendanceCode late;
    late.code = QStringLiteral("LATE");
    // Tardy is not absent, so this code is credited.
    late.countsAsTardy = true;
    const AttendanceSessionEntry day = session(local(2025, 3, 7, 6), AttendanceSession::am, teamA,
                                               {mark("eX", 300), mark("late", 1), mark("AU", 1)});
    load([&](TeamDatabase& db) {
        db.attendanceCodes = {excused, late};
        db.attendanceSessions = {day};
    });
    // A copy, changed directly by the static function: no store, undo step or message is involved,
    // just the rule for who gets the yardage.
    TeamDatabase db = store.db();
    // Called with 20:00 against a session at 6:00; the function itself narrows the time to the
    // day. "eX" matches the stored "Ex" and keeps its 300.
    WorkoutEditorModel::setAttendanceYardage(db, local(2025, 3, 7, 20), 2000);
    EXPECT_EQ(db.attendanceSessions[0].records[0].yardage, 300);
    EXPECT_EQ(db.attendanceSessions[0].records[1].yardage, 2000);
    // "AU" is no code of this database: counted present.
    EXPECT_EQ(db.attendanceSessions[0].records[2].yardage, 2000);
}

TEST_F(ApplyYardageTest, ATotalOfZeroClearsMarksAndZeroesPresentLegacyRows)
{
    // With a total of 0 the present mark goes from 3000 to empty, while the absent one keeps its
    // 800.
    const AttendanceSessionEntry day =
        session(local(2025, 3, 7, 6), AttendanceSession::am, teamA, {mark("P", 3000), mark("AU", 800)});
    const AttendanceRecord present = legacy(local(2025, 3, 7, 9), true, 3000);
    const AttendanceRecord absent = legacy(local(2025, 3, 7, 9), false, 1200);
    const AttendanceRecord otherDay = legacy(local(2025, 3, 8, 9), true, 1200);
    const Workout empty = workout("Rest", local(2025, 3, 7, 18));
    load([&](TeamDatabase& db) {
        db.workouts = {empty};
        db.attendanceSessions = {day};
        db.attendance = {present, absent, otherDay};
    });
    WorkoutEditorModel editor(store, empty.id);
    // Succeeds although there is nothing to add up: what counts is that someone is present, not
    // how large the total is.
    ASSERT_TRUE(editor.applyYardageToAttendance());
    EXPECT_EQ(store.db().attendanceSessions[0].records[0].yardage, std::nullopt);
    EXPECT_EQ(store.db().attendanceSessions[0].records[1].yardage, 800);
    // A legacy row cannot hold an empty yardage, so its cleared state is 0.
    EXPECT_EQ(store.db().attendance[0].yardage, 0);
    EXPECT_EQ(store.db().attendance[1], absent);
    EXPECT_EQ(store.db().attendance[2], otherDay);
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("All present athletes in the 3/7/2025 attendance sessions set to 0"));
}

TEST_F(ApplyYardageTest, AMissingWorkoutCannotBeApplied)
{
    // Today's marks would be wiped by the blank workout shown in its place.
    const AttendanceSessionEntry today =
        session(QDateTime::currentDateTime(), AttendanceSession::am, teamA, {mark("P", 3000)});
    // Dated now, like the session, so both would be hit if the missing workout were treated as a
    // blank one of today.
    const AttendanceRecord row = legacy(QDateTime::currentDateTime(), true, 3000);
    load([&](TeamDatabase& db) {
        db.attendanceSessions = {today};
        db.attendance = {row};
    });
    WorkoutEditorModel editor(store, QUuid::createUuid());
    EXPECT_FALSE(editor.canApply());
    const qsizetype steps = store.undoStack().size();
    EXPECT_FALSE(editor.applyYardageToAttendance());
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(store.db().attendanceSessions.front(), today);
    EXPECT_EQ(store.db().attendance.front(), row);
    // Refused silently, in contrast to a day with nobody to credit, which posts an error message.
    EXPECT_FALSE(store.lastMessage());
}

TEST_F(ApplyYardageTest, ADayWithNobodyToCreditChangesNothingAndSaysWhy)
{
    // A session only of absences, an absent legacy row, and a present row
    // or session of another day: nothing on the workout's day to credit.
    const QDateTime day = local(2025, 12, 25, 8);
    // Both marks are absences, one in lower case and one without yardage, so the day has a session
    // and yet nobody to credit.
    const AttendanceSessionEntry absences =
        session(local(2025, 12, 25, 6), AttendanceSession::am, teamA, {mark("AU", 500), mark("au", std::nullopt)});
    const AttendanceSessionEntry nextDay =
        session(local(2025, 12, 26, 6), AttendanceSession::am, teamA, {mark("P", 500)});
    const AttendanceRecord absentRow = legacy(local(2025, 12, 25, 9), false, 700);
    const AttendanceRecord otherDayRow = legacy(local(2025, 12, 24, 9), true, 700);
    // The detail tells two reasons apart: the day has no session, or it has one in which nobody is
    // present.
    struct Case {
        const char* name;
        QList<AttendanceSessionEntry> sessions;
        QList<AttendanceRecord> rows;
        QString detail;
    };
    const std::vector<Case> cases{
        {"no session at all", {}, {}, "There is no attendance session on 12/25/2025."},
        {"sessions and rows of other days", {nextDay}, {otherDayRow}, "There is no attendance session on 12/25/2025."},
        {"a session of absences only", {absences, nextDay}, {absentRow},
         "No athlete is present in the 12/25/2025 attendance sessions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Workout w = workout("Lonely", day, {set(1, 1000)});
        // The cases share one store, so each load replaces all three lists and nothing of the
        // previous case's data remains.
        load([&](TeamDatabase& db) {
            db.workouts = {w};
            db.attendanceSessions = c.sessions;
            db.attendance = c.rows;
        });
        // Taken by value after the load, to compare with the lists once the apply has been
        // refused.
        const TeamDatabase before = store.db();
        const qsizetype steps = store.undoStack().size();
        WorkoutEditorModel editor(store, w.id);
        // The count behind the refusal: with 0 the editor changes nothing and adds no undo step.
        EXPECT_EQ(WorkoutEditorModel::creditedAthletes(store.db(), day), 0);
        EXPECT_FALSE(editor.applyYardageToAttendance());
        EXPECT_EQ(store.undoStack().size(), steps);
        EXPECT_EQ(store.db().attendanceSessions, before.attendanceSessions);
        EXPECT_EQ(store.db().attendance, before.attendance);
        ASSERT_TRUE(store.lastMessage());
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("No yardage applied"));
        EXPECT_EQ(store.lastMessage()->detail, c.detail);
        EXPECT_TRUE(store.lastMessage()->isError);
    }

    // One present legacy row is enough to apply.
    const Workout w = workout("One", day, {set(1, 1000)});
    // The sessions are not replaced here, so those of the last case remain: the day still has one
    // with absences only. The single legacy row is what raises the count from 0 to 1.
    load([&](TeamDatabase& db) {
        db.workouts = {w};
        db.attendance = {legacy(local(2025, 12, 25, 9), true, 0)};
    });
    WorkoutEditorModel editor(store, w.id);
    EXPECT_EQ(WorkoutEditorModel::creditedAthletes(store.db(), day), 1);
    ASSERT_TRUE(editor.applyYardageToAttendance());
    // 1 x 1000 replaces the row's 0.
    EXPECT_EQ(store.db().attendance.front().yardage, 1000);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Yardage applied"));
}

} // namespace
} // namespace workouts_models_test
} // namespace qvl
