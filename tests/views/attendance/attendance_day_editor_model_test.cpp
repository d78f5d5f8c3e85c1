// The editor of one attendance session: its rows and search, the roster
// refresh (today's sessions only, tried before it writes), the totals, Mark
// All, Delete Session, title and workout; per row the badge, picker, context
// menu, Present action, note and yards; and yardage for everyone present.

#include "attendance_fixture.h"

#include "model/dates.h"
#include "views/attendance/attendance_day_editor_model.h"

#include <gtest/gtest.h>

namespace qvl {

namespace attendance_day_editor_model_test {
namespace {

// Drives the model against a real store and checks both what the model then shows and what the
// store then holds. A test fills the fixture's db, copies it in with load() or loadPast(), and
// builds a model for one session ID. Edits go through the model, while stored() and markOf() read
// the store directly. Revision and undo name are checked apart, because a write may leave no undo
// step and several writes may share one.
class AttendanceDayEditorModelTest : public test::AttendanceFixture {
protected:
    // The lambda reads now when the model asks for the time, not when the model is built, so it
    // follows the fixture's clock.
    AttendanceDayEditorModel makeModel(const QUuid& id) { return AttendanceDayEditorModel(store, id, [this] { return now; }); }

    // Flattens rows to LastName:token, with - for a row without a mark, so one comparison checks
    // order, membership and codes together.
    static QStringList names(const QList<AttendanceEditorRow>& rows)
    {
        QStringList out;
        for (const AttendanceEditorRow& row : rows)
            out << row.athlete.lastName + QLatin1Char(':') + (row.mark ? row.mark->codeToken : QStringLiteral("-"));
        return out;
    }

    static QStringList texts(const QList<AttendanceChoice>& choices)
    {
        QStringList out;
        for (const AttendanceChoice& c : choices)
            out << c.text;
        return out;
    }

    // Returns the first of an athlete's marks, as the rows do. nullptr stands for a missing
    // session as well as a missing mark. The pointer leads into the store's live data, so fetch it
    // again after an edit.
    const AttendanceMark* markOf(const QUuid& sessionID, const QUuid& athleteID) const
    {
        const AttendanceSessionEntry* s = stored(sessionID);
        if (!s)
            return nullptr;
        for (const AttendanceMark& m : s->records)
            if (m.athleteID == athleteID)
                return &m;
        return nullptr;
    }

    // A past session (so nothing is added on showing) with the given marks.
    QUuid loadPast(const QList<std::pair<QUuid, QString>>& marks)
    {
        const AttendanceSessionEntry s = session(test::attendanceDay(2025, 3, 3), AttendanceSession::am, marks);
        db.attendanceSessions.append(s);
        load();
        return s.id;
    }
};

// Active swimmers of team A come first by name, then the marks that fit none of them, in stored
// order: Old is inactive, the random ID has no athlete, Cole is in team B. Sorting that tail by
// name would put Cole first. P, X and TP make the three present of five; the unknown X counts as
// present but earns no points.
TEST_F(AttendanceDayEditorModelTest, RowsListTheRosterThenMarksOffItAndShowTheFirstOfTwoMarks)
{
    const QUuid gone = QUuid::createUuid();
    const QUuid id = loadPast({{old.id, QStringLiteral("AE")},
                               {smith.id, QStringLiteral("P")},
                               {gone, QStringLiteral("X")},
                               {smith.id, QStringLiteral("AU")},
                               {cole.id, QStringLiteral("TP")}});
    AttendanceDayEditorModel model = makeModel(id);
    model.appear();
    // Smith before Smithson: a last name that begins a longer one sorts first.
    EXPECT_EQ(names(model.rows()), (QStringList{QStringLiteral("Adams:-"), QStringLiteral("Smith:P"),
                                                QStringLiteral("Smithson:-"), QStringLiteral("Old:AE"),
                                                QStringLiteral("Unknown:X"), QStringLiteral("Cole:TP")}));
    EXPECT_EQ(model.rows()[4].athlete.id, gone);
    // Totals count every mark, the duplicate and the unknown token too.
    EXPECT_EQ(model.totalsLine(), QStringLiteral("3 of 5 present \u00B7 2 points"));
    EXPECT_EQ(model.slotBadge(), QStringLiteral("AM"));

    // An edit through the row changes the mark the row shows.
    model.setCode(QStringLiteral("TP"), smith.id);
    // Smith has P stored first and AU later; had the edit hit the later mark, this row would still
    // read P.
    EXPECT_EQ(names(model.rows())[1], QStringLiteral("Smith:TP"));
}

// The expected lists fix what is searched: SMI finds Smith and Smithson despite its case, a12
// finds Smith by group, sue finds Smithson by first name. A search of nothing but spaces trims to
// an empty one and gives back the whole roster.
TEST_F(AttendanceDayEditorModelTest, SearchTrimsSpacesAndMatchesNamesAndGroups)
{
    const QUuid id = loadPast({});
    AttendanceDayEditorModel model = makeModel(id);
    const struct {
        const char* search;
        QStringList expected;
    } cases[] = {
        {"  SMI ", {QStringLiteral("Smith:-"), QStringLiteral("Smithson:-")}},
        {"\tsmi\u00A0", {QStringLiteral("Smith:-"), QStringLiteral("Smithson:-")}},
        {"a12", {QStringLiteral("Smith:-")}},
        {"sue", {QStringLiteral("Smithson:-")}},
        {"   ", {QStringLiteral("Adams:-"), QStringLiteral("Smith:-"), QStringLiteral("Smithson:-")}},
        {"smi\n", {}}, // line breaks are not trimmed
        {"zz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        model.setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(names(model.rows()), c.expected);
    }
}

// Reads and edits through an ID the store does not know must give empty results and must not
// create a session.
TEST_F(AttendanceDayEditorModelTest, AMissingSessionShowsNothingAndEditsNothing)
{
    load();
    AttendanceDayEditorModel model = makeModel(QUuid::createUuid());
    model.appear();
    EXPECT_EQ(model.session(), nullptr);
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_EQ(model.title(), QString());
    EXPECT_FALSE(model.workoutID());
    const TeamDatabase before = store.db();
    model.setCode(QStringLiteral("P"), smith.id);
    model.setNote(smith.id, QStringLiteral("x"));
    model.applyBulkYardage();
    EXPECT_EQ(store.db().attendanceSessions, before.attendanceSessions);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Apply Yardage")) << "the edits still make their steps";
}

// The three marks are for Smith, Smithson and Adams; inactive Old and Cole of team B are left out.
// The fill is a write, so the revision rises, but it is no user action, so Undo must not offer to
// take it back.
TEST_F(AttendanceDayEditorModelTest, TodaysEmptySessionTakesTheRosterOnceWithoutAnUndoStep)
{
    AttendanceSessionEntry today = session(now, AttendanceSession::am);
    db.attendanceSessions.append(today);
    load();
    const quint64 loaded = store.revision();
    AttendanceDayEditorModel model = makeModel(today.id);
    model.appear();
    EXPECT_GT(store.revision(), loaded);
    EXPECT_FALSE(store.undoActionName());
    const AttendanceSessionEntry* s = stored(today.id);
    ASSERT_EQ(s->records.size(), 3u);
    for (const AttendanceMark& mark : s->records)
        EXPECT_EQ(mark.codeToken, QStringLiteral("P"));
    EXPECT_GT(s->updatedAt, today.updatedAt);

    // Showing it again writes nothing.
    const quint64 reconciled = store.revision();
    // A new model has no memory of the first one, so what prevents a second fill has to be in the
    // stored data.
    AttendanceDayEditorModel again = makeModel(today.id);
    again.appear();
    EXPECT_EQ(store.revision(), reconciled);
}

// Filling a taken session would record P for swimmers nobody had marked. The newcomers therefore
// appear in the rows without a mark, and the stored records stay at one until someone marks them.
TEST_F(AttendanceDayEditorModelTest, SwimmersWhoJoinedAfterAttendanceWasTakenAreNotCountedPresent)
{
    // The day was taken with Smith alone on the roster; Adams and Smithson
    // came in later (a meet import, say).
    AttendanceSessionEntry today = session(now, AttendanceSession::am, {{smith.id, QStringLiteral("P")}});
    db.attendanceSessions.append(today);
    load();
    const quint64 loaded = store.revision();
    AttendanceDayEditorModel model = makeModel(today.id);
    model.appear();
    EXPECT_EQ(store.revision(), loaded) << "a taken session is not topped up";
    ASSERT_EQ(stored(today.id)->records.size(), 1u);
    EXPECT_EQ(names(model.rows()),
              (QStringList{QStringLiteral("Adams:-"), QStringLiteral("Smith:P"), QStringLiteral("Smithson:-")}))
        << "the newcomers are listed as not taken";

    // Marking one of them is the coach's own step, and it can be undone.
    model.setCode(QStringLiteral("P"), adams.id);
    ASSERT_NE(markOf(today.id, adams.id), nullptr);
    EXPECT_TRUE(store.undoActionName());
    // setCode() created the mark for Adams, so one undo removes the mark itself and not just its
    // code.
    store.undo();
    EXPECT_EQ(markOf(today.id, adams.id), nullptr);

    // A mark the coach removed does not come back at the next showing.
    model.removeMark(smith.id);
    // Today's session now has no marks, like the one in the previous test, yet appear() must add
    // none. An empty list is therefore not enough to trigger the fill.
    makeModel(today.id).appear();
    EXPECT_EQ(markOf(today.id, smith.id), nullptr);
}

// Two conditions guard the fill: the preference and the session's date. With now on 4 March, the
// session of the 3rd keeps its one mark under either setting, while the empty one of the 5th grows
// to three once the preference allows it. setEntryID() runs the same refresh as appear().
TEST_F(AttendanceDayEditorModelTest, PastSessionsAndTheOffPreferenceStayAsStored)
{
    AttendanceSessionEntry yesterday = session(test::attendanceDay(2025, 3, 3), AttendanceSession::pm,
                                               {{smith.id, QStringLiteral("P")}});
    AttendanceSessionEntry tomorrow = session(test::attendanceDay(2025, 3, 5), AttendanceSession::am);
    db.attendanceSessions = {yesterday, tomorrow};
    db.preferences.attendanceMarkAllPresent = false;
    load();
    const quint64 loaded = store.revision();
    AttendanceDayEditorModel model = makeModel(yesterday.id);
    model.appear();
    model.setEntryID(tomorrow.id);
    EXPECT_EQ(store.revision(), loaded) << "the preference is off";
    EXPECT_TRUE(stored(tomorrow.id)->records.empty());

    // reset() leaves the preference without a value, and that counts as on, unlike the stored
    // false above.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.preferences.attendanceMarkAllPresent.reset(); }));
    model.setEntryID(yesterday.id);
    EXPECT_EQ(stored(yesterday.id)->records.size(), 1u) << "yesterday's practice is not rewritten";
    model.setEntryID(tomorrow.id);
    EXPECT_EQ(stored(tomorrow.id)->records.size(), 3u) << "a future session follows the roster";
}

// Mark All gives a mark to roster swimmers without one and replaces the code of existing marks,
// leaving Smith's note and 2000 yards alone. The two rounds are separate undo steps, so one undo
// after Mark All P returns to AE, not to the marks first stored.
TEST_F(AttendanceDayEditorModelTest, MarkAllItemsAndTheirEdits)
{
    AttendanceSessionEntry s = session(test::attendanceDay(2025, 3, 3), AttendanceSession::am,
                                       {{smith.id, QStringLiteral("AE")}, {old.id, QStringLiteral("AU")}});
    s.records[0].note = QStringLiteral("late bus");
    s.records[0].yardage = 2000;
    db.attendanceSessions = {s};
    load();
    AttendanceDayEditorModel model = makeModel(s.id);
    const QList<AttendanceChoice> items = model.markAllItems();
    // One All Present item, then one item for each of the twelve codes.
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(items[0], (AttendanceChoice{QStringLiteral("P"), QStringLiteral("All Present (P)")}));
    EXPECT_EQ(items[2], (AttendanceChoice{QStringLiteral("AE"), QStringLiteral("Mark all AE \u2014 Absent Excused")}));

    model.markAll(QStringLiteral("AE"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark All AE"));
    EXPECT_EQ(names(model.rows()), (QStringList{QStringLiteral("Adams:AE"), QStringLiteral("Smith:AE"),
                                                QStringLiteral("Smithson:AE"), QStringLiteral("Old:AE")}));
    model.markAllPresent();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark All P"));
    EXPECT_EQ(markOf(s.id, old.id)->codeToken, QStringLiteral("P")) << "off-roster marks change too";
    EXPECT_EQ(markOf(s.id, smith.id)->note, QStringLiteral("late bus"));
    EXPECT_EQ(markOf(s.id, smith.id)->yardage, 2000);
    store.undo();
    EXPECT_EQ(markOf(s.id, smith.id)->codeToken, QStringLiteral("AE"));

    // With P hidden the first item names the next present code; hidden
    // codes are not offered.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) {
        // The database gets its own copy of the list so that an entry can be altered. Index 0 is
        // P; hiding it takes the menu from 13 items to 12. All Present stays and moves on to TP,
        // passing over AE, which does not count as present.
        d.attendanceCodes = QList<AttendanceCode>(AttendanceCode::factoryDefaults().begin(),
                                                  AttendanceCode::factoryDefaults().end());
        d.attendanceCodes[0].isHidden = true;
    }));
    const QList<AttendanceChoice> hidden = model.markAllItems();
    EXPECT_EQ(hidden[0].text, QStringLiteral("All Present (TP)"));
    EXPECT_EQ(hidden.size(), 12);
    EXPECT_FALSE(texts(hidden).contains(QStringLiteral("Mark all P \u2014 Present")));
}

// confirmDeleteSession() hands the question to a callback and deletes when that returns true, so
// the test can answer in place of a dialog.
TEST_F(AttendanceDayEditorModelTest, DeleteAsksThenDeletesAsOneStep)
{
    const QUuid id = loadPast({{smith.id, QStringLiteral("P")}});
    AttendanceDayEditorModel model = makeModel(id);
    const AttendanceDeleteQuestion q = model.deleteQuestion();
    EXPECT_EQ(q.message, QStringLiteral("Delete the AM session?"));
    EXPECT_EQ(q.informativeText, QStringLiteral("All marks for 3/3/2025 AM will be removed. You can undo this."));

    EXPECT_FALSE(model.confirmDeleteSession([](const AttendanceDeleteQuestion&) { return false; }));
    EXPECT_NE(stored(id), nullptr);
    EXPECT_TRUE(model.confirmDeleteSession([](const AttendanceDeleteQuestion&) { return true; }));
    EXPECT_EQ(stored(id), nullptr);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Session"));
    // The same model follows both the delete and the undo, because session() looks the ID up in
    // the store and undo restores the session under its old ID.
    EXPECT_EQ(model.session(), nullptr);
    store.undo();
    EXPECT_NE(model.session(), nullptr);
}

// The four keystrokes are four writes, but consecutive title edits merge into one undo step. One
// undo goes from Spri straight back to the empty title, not to Spr.
TEST_F(AttendanceDayEditorModelTest, TitleWritesEveryKeystrokeAsOneStep)
{
    const QUuid id = loadPast({});
    AttendanceDayEditorModel model = makeModel(id);
    // Puts a step with another name on the stack first, to show that title edits do not merge into
    // it: the stack ends at two steps, not one or five.
    model.setWorkout(std::nullopt);
    const quint64 before = store.revision();
    for (const char* typed : {"S", "Sp", "Spr", "Spri"})
        model.setTitle(QString::fromLatin1(typed));
    EXPECT_EQ(store.revision(), before + 4);
    EXPECT_EQ(model.title(), QStringLiteral("Spri"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Attendance"));
    EXPECT_EQ(store.undoStack().size(), 2);
    store.undo();
    EXPECT_EQ(model.title(), QString());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Link Workout"));
}

// The number in brackets is reps times distance, summed over the sets: 4 x 100 + 2 x 200 = 800 for
// Sprint, 0 without sets. The two workouts of 1 February keep their database order, and a blank
// title is shown as Workout.
TEST_F(AttendanceDayEditorModelTest, WorkoutOptionsNewestFirstAndADanglingLink)
{
    Workout sprint;
    sprint.date = test::attendanceDay(2025, 3, 7);
    sprint.title = QStringLiteral("Sprint");
    sprint.sets = {WorkoutSet{}, WorkoutSet{}};
    sprint.sets[0].reps = 4;
    sprint.sets[0].distance = 100;
    sprint.sets[1].reps = 2;
    sprint.sets[1].distance = 200;
    Workout untitled;
    untitled.date = test::attendanceDay(2025, 2, 1);
    Workout sameDay = untitled;
    // The copy took over untitled's ID; without a new one the two options could not be told apart.
    sameDay.id = QUuid::createUuid();
    sameDay.title = QStringLiteral("Later in the list");
    db.workouts = {untitled, sprint, sameDay};
    const QUuid id = loadPast({{smith.id, QStringLiteral("P")}});
    AttendanceDayEditorModel model = makeModel(id);
    EXPECT_EQ(model.workoutOptions(),
              (QList<AttendanceWorkoutOption>{{std::nullopt, QStringLiteral("None")},
                                              {sprint.id, QStringLiteral("3/7/2025 Sprint (800)")},
                                              {untitled.id, QStringLiteral("2/1/2025 Workout (0)")},
                                              {sameDay.id, QStringLiteral("2/1/2025 Later in the list (0)")}}));
    EXPECT_EQ(model.workoutTotalTitle(), QString()) << "no workout linked";

    model.setWorkout(sprint.id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Link Workout"));
    EXPECT_EQ(model.workoutTotalTitle(), QStringLiteral("Use workout total (800)"));
    model.applyWorkoutTotal();
    EXPECT_EQ(markOf(id, smith.id)->yardage, 800);

    // A deleted workout: the session keeps the ID, the button goes.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.workouts.removeAt(1); }));
    // removeAt(1) took out sprint, second in db.workouts although first in the options.
    // workoutID() reports the ID as stored, while linkedWorkout() looks it up and comes back
    // empty.
    EXPECT_EQ(model.workoutID(), sprint.id);
    EXPECT_FALSE(model.linkedWorkout());
    EXPECT_EQ(model.workoutTotalTitle(), QString());
    model.setWorkout(std::nullopt);
    EXPECT_FALSE(model.workoutID());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Link Workout"));
}

// Token matching ignores case, but the badge repeats the token as stored: p shows as p, with P's
// tone, help, picker value and check mark. The picker adds a hidden or unknown code at its end;
// without that, a row holding ta would have no option to select.
TEST_F(AttendanceDayEditorModelTest, BadgesPickersAndMenusPerToken)
{
    db.attendanceCodes = QList<AttendanceCode>(AttendanceCode::factoryDefaults().begin(),
                                               AttendanceCode::factoryDefaults().end());
    // Hiding one of the twelve codes leaves eleven context menu items, whatever the row's token,
    // since the menu does not add the row's own code as the picker does.
    db.attendanceCodes[9].isHidden = true; // TA
    const QUuid id = loadPast({});
    AttendanceDayEditorModel model = makeModel(id);
    const struct {
        std::optional<QString> token;
        AttendanceBadgeTone tone;
        QString help;
        QString selection; // the picker's value
        QString lastOption;
        QString checked; // the context menu item with the check mark
    } cases[] = {
        {std::nullopt, AttendanceBadgeTone::none, QString(), QString(), QStringLiteral("AA \u2014 Academic Absence (1)"), {}},
        {QStringLiteral("P"), AttendanceBadgeTone::present, QStringLiteral("Present \u00B7 1 pt"), QStringLiteral("P"),
         QStringLiteral("AA \u2014 Academic Absence (1)"), QStringLiteral("\u2713 P \u2014 Present")},
        {QStringLiteral("p"), AttendanceBadgeTone::present, QStringLiteral("Present \u00B7 1 pt"), QStringLiteral("P"),
         QStringLiteral("AA \u2014 Academic Absence (1)"), QStringLiteral("\u2713 P \u2014 Present")},
        {QStringLiteral("AE"), AttendanceBadgeTone::absent, QStringLiteral("Absent Excused \u00B7 0 pt"),
         QStringLiteral("AE"), QStringLiteral("AA \u2014 Academic Absence (1)"), QStringLiteral("\u2713 AE \u2014 Absent Excused")},
        {QStringLiteral("P1/3"), AttendanceBadgeTone::present, QStringLiteral("Present \u2153 \u00B7 \u2153 pt"),
         QStringLiteral("P1/3"), QStringLiteral("AA \u2014 Academic Absence (1)"),
         QStringLiteral("\u2713 P1/3 \u2014 Present \u2153")},
        // a hidden code: its own colour, offered last, no menu item
        {QStringLiteral("ta"), AttendanceBadgeTone::absent, QStringLiteral("Tardy Absent \u00B7 0 pt"),
         QStringLiteral("TA"), QStringLiteral("TA \u2014 Tardy Absent (0)"), {}},
        {QStringLiteral("X"), AttendanceBadgeTone::unknown, QStringLiteral("Unknown code (0 points)"),
         QStringLiteral("X"), QStringLiteral("X \u2014 Unknown code (0)"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.value_or(QStringLiteral("(none)")).toStdString());
        const AttendanceCodeBadge badge = model.codeBadge(c.token);
        EXPECT_EQ(badge.text, c.token.value_or(QStringLiteral("\u2014")));
        EXPECT_EQ(badge.tone, c.tone);
        EXPECT_EQ(badge.help, c.help);
        const QList<AttendanceChoice> options = model.pickerOptions(c.token);
        EXPECT_EQ(options.first().text, QStringLiteral("\u2014 Not marked"));
        EXPECT_EQ(options.last().text, c.lastOption);
        EXPECT_EQ(AttendanceDayEditorModel::pickerSelection(c.token, model.pickerCodes(c.token)), c.selection);
        // The row is built by hand and its mark is in no stored session, so the menu and the
        // Present action have to work from the row passed in.
        AttendanceEditorRow row{smith, std::nullopt};
        if (c.token) {
            row.mark = AttendanceMark{};
            row.mark->codeToken = *c.token;
        }
        const QStringList menu = texts(model.contextMenuItems(row));
        EXPECT_EQ(menu.size(), 11);
        QStringList checked;
        for (const QString& item : menu)
            if (item.startsWith(QStringLiteral("\u2713")))
                checked << item;
        EXPECT_EQ(checked, c.checked.isEmpty() ? QStringList() : QStringList{c.checked});
        // "Present" is offered unless the token is exactly the present one.
        EXPECT_EQ(model.offersPresentAction(row), c.token != QStringLiteral("P"));
    }
    // The caption joins group, gender and the inactive flag and leaves out what is empty: Adams
    // has no group and is active, so M alone remains.
    EXPECT_EQ(AttendanceDayEditorModel::athleteCaption(smith), QStringLiteral("A12 \u00B7 F"));
    Athlete senior = old;
    senior.groupCode = QStringLiteral("SR");
    senior.gender = Gender::female;
    EXPECT_EQ(AttendanceDayEditorModel::athleteCaption(senior), QStringLiteral("SR \u00B7 F \u00B7 inactive"));
    EXPECT_EQ(AttendanceDayEditorModel::athleteCaption(adams), QStringLiteral("M"));
}

// Code, note and yards live in one mark: changing the code leaves the other two in place, and
// removing the mark takes them with it. Undoing the removal brings the note back too.
TEST_F(AttendanceDayEditorModelTest, RowEditsKeepNoteAndYardsUntilTheMarkGoes)
{
    const QUuid id = loadPast({});
    AttendanceDayEditorModel model = makeModel(id);
    model.selectCode(QStringLiteral("P"), smith.id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Attendance"));
    ASSERT_NE(markOf(id, smith.id), nullptr);
    EXPECT_EQ(markOf(id, smith.id)->note, QString());
    EXPECT_FALSE(markOf(id, smith.id)->yardage);

    const quint64 before = store.revision();
    for (const char* typed : {"s", "si", "sic", "sick"})
        model.setNote(smith.id, QString::fromLatin1(typed));
    EXPECT_EQ(store.revision(), before + 4);
    EXPECT_EQ(model.note(smith.id), QStringLiteral("sick"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Attendance"));
    model.setYardage(smith.id, 3000);
    EXPECT_EQ(model.yardage(smith.id), 3000);
    // Zero and negative yardage both mean no yardage; neither is stored as a number. Setting 3000
    // first gives the second pass something to clear, since the first pass ends with none.
    for (qint64 cleared : {0, -5}) {
        model.setYardage(smith.id, 3000);
        model.setYardage(smith.id, cleared);
        EXPECT_FALSE(model.yardage(smith.id));
    }
    model.setYardage(smith.id, 3000);

    model.setCode(QStringLiteral("AE"), smith.id);
    EXPECT_EQ(model.note(smith.id), QStringLiteral("sick"));
    EXPECT_EQ(model.yardage(smith.id), 3000);

    // A note never creates a mark; the picker's empty value removes it.
    model.setNote(adams.id, QStringLiteral("x"));
    EXPECT_EQ(markOf(id, adams.id), nullptr);
    // A token passed to selectCode() marks the swimmer as Mark Attendance; an empty string removes
    // the mark under its own undo name.
    model.selectCode(QString(), smith.id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Mark"));
    EXPECT_EQ(markOf(id, smith.id), nullptr);
    store.undo();
    EXPECT_EQ(model.note(smith.id), QStringLiteral("sick"));
}

// Yardage follows the same idea of present as the totals: P, TP and the unknown X receive it, AE
// does not. Adams therefore keeps 1500 through the fill and both clears.
TEST_F(AttendanceDayEditorModelTest, YardageForEveryonePresent)
{
    const QUuid id = loadPast({{smith.id, QStringLiteral("P")},
                               {smithson.id, QStringLiteral("TP")},
                               {adams.id, QStringLiteral("AE")},
                               {old.id, QStringLiteral("X")}});
    // records[2] is Adams, in the order passed to loadPast(). Writing without undo keeps this
    // setup out of the steps counted at the end.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.attendanceSessions[0].records[2].yardage = 1500; }));
    AttendanceDayEditorModel model = makeModel(id);
    model.setBulkYardage(4000);
    model.applyBulkYardage();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Apply Yardage"));
    EXPECT_EQ(model.bulkYardage(), 4000) << "the field keeps its value";
    for (const QUuid& present : {smith.id, smithson.id, old.id})
        EXPECT_EQ(markOf(id, present)->yardage, 4000);
    EXPECT_EQ(markOf(id, adams.id)->yardage, 1500);
    EXPECT_EQ(model.updatedText(), QStringLiteral("Updated ") + screenDateText(stored(id)->updatedAt));

    for (std::optional<qint64> cleared : {std::optional<qint64>(), std::optional<qint64>(0)}) {
        model.setBulkYardage(cleared);
        model.applyBulkYardage();
        EXPECT_FALSE(markOf(id, smith.id)->yardage);
        EXPECT_EQ(markOf(id, adams.id)->yardage, 1500);
    }
    // Three applies ran: 4000, empty, 0. The last had nothing left to clear and still made its own
    // step, so two undos lead back to 4000 and a third to no yardage.
    store.undo();
    store.undo();
    EXPECT_EQ(markOf(id, smithson.id)->yardage, 4000) << "one undo per apply";
    store.undo();
    EXPECT_FALSE(markOf(id, smithson.id)->yardage);
    EXPECT_EQ(stored(id)->records.size(), 4u) << "no mark was made";
}

// Without swimmers or marks the counts come out as plain zeros, and the swimmers of the other
// teams stay out of the rows.
TEST_F(AttendanceDayEditorModelTest, EmptyTeamTotals)
{
    Team empty;
    db.teams.append(empty);
    AttendanceSessionEntry s = session(test::attendanceDay(2025, 3, 3), AttendanceSession::pm);
    // session() assigns team A, so the team has to be replaced before load() copies the entry.
    s.teamID = empty.id;
    db.attendanceSessions = {s};
    load();
    AttendanceDayEditorModel model = makeModel(s.id);
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_EQ(model.totalsLine(), QStringLiteral("0 of 0 present \u00B7 0 points"));
    EXPECT_EQ(model.slotBadge(), QStringLiteral("PM"));
}

} // namespace
} // namespace attendance_day_editor_model_test

} // namespace qvl
