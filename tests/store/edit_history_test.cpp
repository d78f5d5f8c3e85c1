#include "store/history/edit_history.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace qvl {
namespace edit_history_test {
namespace {

TeamDatabase named(const QString& name)
{
    TeamDatabase db;
    db.name = name;
    return db;
}

QStringList actionNames(const QList<UndoEntry>& steps)
{
    QStringList out;
    for (const UndoEntry& step : steps)
        out.append(step.actionName);
    return out;
}

TEST(EditHistoryTest, TheDepthFollowsTheSizeOfTheDatabaseBeforeTheEdit)
{
    struct Case {
        int entriesAndResults;
        int depth;
    };
    for (const Case c : {Case{0, 60}, Case{40000, 60}, Case{40001, 20}}) {
        SCOPED_TRACE(c.entriesAndResults);
        TeamDatabase db;
        db.entries.resize(c.entriesAndResults / 2);
        db.results.resize(c.entriesAndResults - c.entriesAndResults / 2);
        EXPECT_EQ(EditHistory::depthFor(db), c.depth);
    }

    EditHistory history;
    const TeamDatabase small;
    qsizetype dropped = 0;
    for (int i = 0; i < 61; ++i)
        dropped += history.record(QStringLiteral("Step %1").arg(i), small, {}).size();
    ASSERT_EQ(history.undoStack().size(), 60);
    EXPECT_EQ(history.undoStack().first().actionName, QStringLiteral("Step 1"));
    EXPECT_EQ(dropped, 1);

    // The edit that first crosses 40,000 was recorded over a small database
    // and keeps 60 steps; the next one, over the large one, cuts the history
    // to its newest 20 in one go and hands back the 41 it dropped.
    TeamDatabase large;
    large.results.resize(40001);
    EXPECT_TRUE(history.record(QStringLiteral("Grow"), small, {}).size() == 1);
    EXPECT_EQ(history.undoStack().size(), 60);
    EXPECT_EQ(history.record(QStringLiteral("After"), large, {}).size(), 41);
    ASSERT_EQ(history.undoStack().size(), 20);
    EXPECT_EQ(history.undoStack().last().actionName, QStringLiteral("After"));
    EXPECT_EQ(history.undoStack().first().actionName, QStringLiteral("Step 43"));
}

// An edit goes on with the newest step only under the same name, in the
// same non-empty run, with nothing to redo.
TEST(EditHistoryTest, AnEditContinuesTheRunOfTypingOnlyUnderItsNameAndRunWithNothingToRedo)
{
    const QString edit = QStringLiteral("Edit Team");
    struct Case {
        const char* what;
        QString name;
        QString run;
        bool redoPending;
        bool continues;
    };
    const Case cases[] = {
        {"the same field", edit, QStringLiteral("name"), false, true},
        {"another field", edit, QStringLiteral("code"), false, false},
        {"another edit", QStringLiteral("Edit Meet"), QStringLiteral("name"), false, false},
        {"no run", edit, QString(), false, false},
        {"after an undo", edit, QStringLiteral("name"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditHistory history;
        EXPECT_FALSE(history.continuesRun(edit, QStringLiteral("name")));
        (void)history.record(QStringLiteral("Earlier"), named(QStringLiteral("0")), {});
        (void)history.record(edit, named(QStringLiteral("1")), QStringLiteral("name"));
        if (c.redoPending) {
            // Undo, then the same key again: the step undone is redo's.
            ASSERT_TRUE(history.step(false, named(QStringLiteral("2"))));
        }
        EXPECT_EQ(history.continuesRun(c.name, c.run), c.continues);
        const qsizetype steps = history.undoStack().size();
        (void)history.record(c.name, named(QStringLiteral("3")), c.run);
        EXPECT_EQ(history.undoStack().size(), steps + (c.continues ? 0 : 1));
        // The step of a continued run still holds the database from before
        // the run began.
        if (c.continues)
            EXPECT_EQ(history.undoStack().last().database.name, QStringLiteral("1"));
    }

    // Ending the run makes the next key of the same field a step of its own.
    EditHistory history;
    (void)history.record(edit, named(QStringLiteral("1")), QStringLiteral("name"));
    history.endTypingRun();
    EXPECT_FALSE(history.continuesRun(edit, QStringLiteral("name")));
}

TEST(EditHistoryTest, UndoAndRedoExchangeTheNewestStepWithTheDatabaseGiven)
{
    EditHistory history;
    EXPECT_FALSE(history.step(false, named(QStringLiteral("now"))));
    EXPECT_FALSE(history.undoActionName());

    (void)history.record(QStringLiteral("Add Athlete"), named(QStringLiteral("a")), {});
    (void)history.record(QStringLiteral("Add Team"), named(QStringLiteral("b")), QStringLiteral("run"));

    const std::optional<UndoEntry> undone = history.step(false, named(QStringLiteral("c")));
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->actionName, QStringLiteral("Add Team"));
    EXPECT_EQ(undone->database.name, QStringLiteral("b"));
    EXPECT_EQ(history.redoActionName(), QStringLiteral("Add Team"));
    EXPECT_EQ(history.redoStack().last().database.name, QStringLiteral("c"));
    EXPECT_EQ(history.undoActionName(), QStringLiteral("Add Athlete"));

    const std::optional<UndoEntry> redone = history.step(true, named(QStringLiteral("b")));
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->database.name, QStringLiteral("c"));
    EXPECT_TRUE(history.redoStack().isEmpty());
    EXPECT_FALSE(history.step(true, named(QStringLiteral("c"))));
    // The step ended the run of typing the newest step held.
    EXPECT_FALSE(history.continuesRun(QStringLiteral("Add Team"), QStringLiteral("run")));

    // A new step ends what could be redone, and hands those steps back.
    ASSERT_TRUE(history.step(false, named(QStringLiteral("c"))));
    ASSERT_TRUE(history.step(false, named(QStringLiteral("b"))));
    const QList<UndoEntry> dropped = history.record(QStringLiteral("Add Meet"), named(QStringLiteral("a")), {});
    EXPECT_EQ(actionNames(dropped), (QStringList{QStringLiteral("Add Team"), QStringLiteral("Add Athlete")}));
    EXPECT_EQ(actionNames(history.undoStack()), QStringList{QStringLiteral("Add Meet")});

    const EditHistory::Steps all = history.takeAll();
    EXPECT_EQ(all.undo.size(), 1);
    EXPECT_TRUE(history.undoStack().isEmpty());
}

// What a change without undo made is made in every step; what a step's own
// edit set stays the step's.
TEST(EditHistoryTest, AChangeWithoutUndoIsCarriedIntoEveryStepAndOnlyWhatItChanged)
{
    EditHistory history;
    TeamDatabase first = named(QStringLiteral("Old"));
    first.athletes.resize(1);
    TeamDatabase second = first;
    second.preferences.defaultNCAADivision = QStringLiteral("D2");
    (void)history.record(QStringLiteral("Add Athlete"), first, {});
    (void)history.record(QStringLiteral("Set Default NCAA Division"), second, {});
    ASSERT_TRUE(history.step(false, second));

    TeamDatabase before = second;
    TeamDatabase after = second;
    after.name = QStringLiteral("New");
    after.preferences.backupReminderDays = before.preferences.backupReminderDays + 3;
    after.athletes.clear();
    ImportLogEntry logged;
    logged.id = QUuid::createUuid();
    after.importLog.append(logged);
    history.carry(before, after);

    const auto check = [&](const UndoEntry& step) {
        SCOPED_TRACE(step.actionName.toStdString());
        EXPECT_EQ(step.database.name, QStringLiteral("New"));
        EXPECT_EQ(step.database.importLog, after.importLog);
        EXPECT_EQ(step.database.preferences.backupReminderDays, after.preferences.backupReminderDays);
        // Records are never carried.
        EXPECT_EQ(step.database.athletes.size(), 1);
    };
    ASSERT_EQ(history.undoStack().size(), 1);
    ASSERT_EQ(history.redoStack().size(), 1);
    check(history.undoStack().first());
    check(history.redoStack().first());
    // The division was the undone step's own setting, not the change's.
    EXPECT_NE(history.undoStack().first().database.preferences.defaultNCAADivision,
              std::optional<QString>(QStringLiteral("D2")));
    EXPECT_EQ(history.redoStack().first().database.preferences.defaultNCAADivision,
              std::optional<QString>(QStringLiteral("D2")));

    // A change of nothing the history carries leaves every step as it was.
    const TeamDatabase unchanged = history.undoStack().first().database;
    TeamDatabase recordsOnly = after;
    recordsOnly.athletes.resize(5);
    history.carry(after, recordsOnly);
    EXPECT_EQ(history.undoStack().first().database.athletes.size(), unchanged.athletes.size());
}

} // namespace
} // namespace edit_history_test
} // namespace qvl
