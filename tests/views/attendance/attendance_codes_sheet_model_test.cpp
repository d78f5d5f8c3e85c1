// The attendance codes sheet and its code editor without widgets: the
// sections, the bar and menu states, the keep-one-of-each rule with its
// confirmations and refusals, saving new and edited codes (renaming tokens
// in marks), resetting, the two preferences; the editor's checks, captions
// and its hide and delete results.

#include "attendance_fixture.h"

#include "views/attendance/attendance_code_editor_model.h"
#include "views/attendance/attendance_codes_sheet_model.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

namespace qvl {

namespace attendance_codes_sheet_model_test {
namespace {

// The whole refusal text is compared, and the same wording is expected whether the last visible
// absence is being hidden or deleted.
const QString kAbsentDetail = QStringLiteral(
    "You need at least one absent-type code (a code marked as an absence). Add or unhide another absent code first.");
const QString kPresentDetail =
    QStringLiteral("You need at least one present-type code (a code that is not marked as an absence). Add or unhide "
                   "another present code first.");

// Gives each test a sheet over the fixture's store and stands in for the confirmation dialog: each
// question is recorded and answered with `answer`. Codes are looked up by token in what the sheet
// lists, which also works while the store holds no codes and the sheet shows the factory list.
class AttendanceCodesSheetModelTest : public test::AttendanceFixture {
protected:
    // One confirmation as the sheet asked it: its headline, its explanation and the title of its
    // confirm button.
    struct Question {
        QString message, info, confirm;
    };

    // The callback reads `answer` when a question is asked, not when the sheet is made, so a test
    // can switch between accepting and cancelling with one sheet. It captures `this` and must not
    // outlive the fixture.
    AttendanceCodesSheetModel makeSheet()
    {
        return AttendanceCodesSheetModel(store, [this](const QString& m, const QString& i, const QString& c) {
            questions.append({m, i, c});
            return answer;
        });
    }

    // The token has to match exactly, case included. A token that is not found fails the test and
    // gives a null ID, so the test goes on.
    QUuid idOf(const AttendanceCodesSheetModel& sheet, const char* token) const
    {
        for (const AttendanceCode& code : sheet.codes())
            if (code.code == QLatin1String(token))
                return code.id;
        ADD_FAILURE() << token;
        return {};
    }

    // Returns a copy that keeps the code's ID. A test may change it freely; nothing reaches the
    // store until the copy is handed to the sheet to save.
    AttendanceCode codeOf(const AttendanceCodesSheetModel& sheet, const char* token) const
    {
        for (const AttendanceCode& code : sheet.codes())
            if (code.code == QLatin1String(token))
                return code;
        ADD_FAILURE() << token;
        return {};
    }

    // Keeps the list's order, so comparing the result also checks how the codes are sorted.
    static QStringList tokens(const QList<AttendanceCode>& codes)
    {
        QStringList out;
        for (const AttendanceCode& c : codes)
            out << c.code;
        return out;
    }

    QList<Question> questions;
    // Accepts by default; a test sets it to false to play a cancelled dialog.
    bool answer = true;
};

TEST_F(AttendanceCodesSheetModelTest, FactoryListInOneActiveSectionWithRowTexts)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    const QList<AttendanceCodeSection> sections = sheet.sections();
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].title, QStringLiteral("Active Codes"));
    // Nine present-type codes (P, P1/4, P1/3, P1/2, P2/3, P3/4, TP, MED, AA) and three absences
    // (AE, AU, TA). Later tests count on this split when they use up one kind.
    ASSERT_EQ(sections[0].codes.size(), 12);
    for (const AttendanceCode& code : sections[0].codes)
        EXPECT_TRUE(code.isBuiltIn);
    EXPECT_EQ(AttendanceCodesSheetModel::flagsText(codeOf(sheet, "TA")), QStringLiteral("tardy \u00B7 absence"));
    // A code without flags gives an empty text, not a placeholder.
    EXPECT_EQ(AttendanceCodesSheetModel::flagsText(codeOf(sheet, "P")), QString());
    EXPECT_EQ(AttendanceCodesSheetModel::pointsLabel(codeOf(sheet, "P1/3")), QStringLiteral("\u2153 pt"));
    // The twelve rows come from the built-in defaults while the stored list stays empty; merely
    // looking at the sheet must not write them.
    EXPECT_TRUE(store.db().attendanceCodes.isEmpty()) << "showing stores nothing";
}

TEST_F(AttendanceCodesSheetModelTest, BarAndMenuFollowTheSelection)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    EXPECT_FALSE(sheet.canEditOrHide());
    EXPECT_FALSE(sheet.canDelete());
    EXPECT_EQ(sheet.deleteButtonTitle(), QStringLiteral("Delete"));
    sheet.editSelected(); // Return with nothing selected
    EXPECT_FALSE(sheet.editing());

    sheet.setSelection({idOf(sheet, "AE")});
    EXPECT_TRUE(sheet.canEditOrHide());
    EXPECT_EQ(sheet.deleteButtonTitle(), QStringLiteral("Delete"));
    sheet.editSelected();
    ASSERT_TRUE(sheet.editing());
    EXPECT_EQ(sheet.editing()->code, QStringLiteral("AE"));
    // Closed before the next step, so a later check of editing() cannot pass on an editor left
    // open from this one.
    sheet.closeEditors();

    // Given with AU first on purpose. A QSet has no order of its own, so the editor opened further
    // down must be picked by the order of the code list, where P comes first.
    const QSet<QUuid> two{idOf(sheet, "AU"), idOf(sheet, "P")};
    sheet.setSelection(two);
    EXPECT_FALSE(sheet.canEditOrHide());
    EXPECT_TRUE(sheet.canDelete());
    // The number appears from two codes on; none and one both read plain "Delete".
    EXPECT_EQ(sheet.deleteButtonTitle(), QStringLiteral("Delete 2"));
    // The menu is asked about the IDs it is opened on, passed in here, and not about the
    // selection. With two codes, editing and hiding are off and the title falls back to "Hide
    // Code", while deleting stays possible.
    const AttendanceCodeMenuState menu = sheet.menuState(two);
    EXPECT_FALSE(menu.editEnabled);
    EXPECT_FALSE(menu.hideEnabled);
    EXPECT_EQ(menu.hideTitle, QStringLiteral("Hide Code"));
    EXPECT_TRUE(menu.deleteEnabled);
    // A double-click on the two opens the first in list order.
    sheet.openEditor(two);
    EXPECT_EQ(sheet.editing()->code, QStringLiteral("P"));
    sheet.closeEditors();
    sheet.openEditor({});
    EXPECT_FALSE(sheet.editing());

    // An ID that names no code selects nothing.
    sheet.setSelection({QUuid::createUuid()});
    // The selection may hold an ID whose code is gone, so selectedCode() has to be checked before
    // it is used.
    EXPECT_FALSE(sheet.selectedCode());
}

TEST_F(AttendanceCodesSheetModelTest, HidingAndDeletingKeepOneCodeOfEachKind)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    sheet.toggleHidden(codeOf(sheet, "AE"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Hide Attendance Code"));
    EXPECT_EQ(store.db().attendanceCodes.size(), 12) << "the first change stores the factory list";
    // Leaves TA as the last visible one of the three absences, which sets up the refusal below.
    sheet.toggleHidden(codeOf(sheet, "AU"));
    ASSERT_EQ(sheet.sections().size(), 2);
    EXPECT_EQ(sheet.sections()[1].title, QStringLiteral("Hidden Codes"));
    // Hidden codes keep the order of the list, AE before AU, in their own section.
    EXPECT_EQ(tokens(sheet.sections()[1].codes), (QStringList{QStringLiteral("AE"), QStringLiteral("AU")}));

    // Counted before the refused change, so the later comparison shows that a refusal adds no undo
    // step.
    const int steps = store.undoStack().size();
    sheet.toggleHidden(codeOf(sheet, "TA"));
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Can't hide this code"));
    EXPECT_EQ(store.lastMessage()->detail, kAbsentDetail);
    EXPECT_TRUE(store.lastMessage()->isError);
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_FALSE(codeOf(sheet, "TA").isHidden);

    // A hidden code deletes even while TA is the only visible absence.
    sheet.setSelection({idOf(sheet, "AE"), idOf(sheet, "P")});
    // Only AE is passed although P is selected too. The rule counts visible codes, so removing a
    // hidden one takes nothing away from it.
    sheet.deleteCodes({idOf(sheet, "AE")});
    ASSERT_FALSE(questions.isEmpty());
    // A single deletion names the code by its token and its label.
    EXPECT_EQ(questions.last().message, QStringLiteral("Delete \"AE \u2014 Absent Excused\"?"));
    EXPECT_EQ(questions.last().info, QStringLiteral("Existing marks using this code will show as the raw code with no points."));
    EXPECT_EQ(questions.last().confirm, QStringLiteral("Delete"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Attendance Code"));
    EXPECT_EQ(sheet.selection(), QSet<QUuid>{idOf(sheet, "P")}) << "only the deleted ID leaves the selection";
    sheet.toggleHidden(codeOf(sheet, "AU")); // unhiding is never refused
    EXPECT_FALSE(codeOf(sheet, "AU").isHidden);
}

TEST_F(AttendanceCodesSheetModelTest, DeletingSeveralIsCheckedAsAWholeAndRefusedWithNothingChanged)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    // All the absences at once. Checked one by one, the first two could go and only the third
    // would be refused; as a whole nothing may be deleted.
    const QSet<QUuid> absences{idOf(sheet, "AE"), idOf(sheet, "AU"), idOf(sheet, "TA")};
    sheet.setSelection(absences);
    sheet.deleteSelection();
    // The question comes before the check: the user is asked and agrees, and the refusal follows
    // as a store message.
    EXPECT_EQ(questions.last().message, QStringLiteral("Delete 3 codes?"));
    EXPECT_EQ(questions.last().info,
              QStringLiteral("Existing marks using these codes will show as the raw code with no points."));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Can't remove these codes"));
    EXPECT_EQ(store.lastMessage()->detail, kAbsentDetail);
    EXPECT_EQ(sheet.codes().size(), 12);
    EXPECT_EQ(sheet.selection(), absences);
    // No undo name at all, as this test has made no other change yet: the refused deletion
    // recorded nothing.
    EXPECT_FALSE(store.undoActionName());

    // A row outside the selection is deleted alone; the selection stays.
    sheet.setSelection({idOf(sheet, "AE")});
    sheet.deleteCodes({idOf(sheet, "P")});
    EXPECT_EQ(questions.last().message, QStringLiteral("Delete \"P \u2014 Present\"?"));
    EXPECT_EQ(tokens(sheet.codes()).indexOf(QStringLiteral("P")), -1);
    EXPECT_EQ(sheet.selection(), QSet<QUuid>{idOf(sheet, "AE")});
    // Brings P back, so the list has its twelve codes again for the counts below.
    store.undo();

    // Cancelled: nothing asked of the store.
    answer = false;
    sheet.deleteCodes({idOf(sheet, "P1/4")});
    EXPECT_EQ(sheet.codes().size(), 12);

    // The deleted code's marks keep their token.
    answer = true;
    // Sets up a mark without an undo step, so the step name checked after the deletion can only
    // come from the deletion.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
        d.attendanceSessions = {session(now, AttendanceSession::am, {{smith.id, QStringLiteral("P1/4")}})};
    }));
    sheet.deleteCodes({idOf(sheet, "P1/4"), idOf(sheet, "P1/3")});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Attendance Codes"));
    // Two of twelve are gone in one step, whose name is in the plural.
    EXPECT_EQ(sheet.codes().size(), 10);
    // A mark holds the token as text and not a link to the code, so it outlives the code and can
    // be shown raw.
    EXPECT_EQ(store.db().attendanceSessions[0].records[0].codeToken, QStringLiteral("P1/4"));
}

TEST_F(AttendanceCodesSheetModelTest, ResetAsksRecordsOneStepAndEmptiesTheSelection)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    AttendanceCode custom;
    custom.code = QStringLiteral("Z");
    custom.points = 1;
    sheet.saveNewCode(custom);
    // Hiding a factory code as well gives the reset two things to undo: an extra code and a
    // changed one.
    sheet.toggleHidden(codeOf(sheet, "AE"));
    sheet.setSelection({idOf(sheet, "Z")});
    answer = false;
    sheet.resetToDefaults();
    // Cancelled, so the twelve factory codes and Z are still there; a hidden code counts as well.
    EXPECT_EQ(sheet.codes().size(), 13);
    answer = true;
    sheet.resetToDefaults();
    EXPECT_EQ(questions.last().message, QStringLiteral("Reset all codes to the factory defaults?"));
    EXPECT_EQ(questions.last().info, QStringLiteral("Custom codes will be removed. Marks using them will show as the raw "
                                                    "code with no points."));
    EXPECT_EQ(questions.last().confirm, QStringLiteral("Reset"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Reset Attendance Codes"));
    EXPECT_EQ(sheet.codes().size(), 12);
    // A single section again shows that AE is visible, so the reset restores the flags of factory
    // codes and does not just drop the custom ones.
    EXPECT_EQ(sheet.sections().size(), 1);
    // Z was selected and no longer exists; its ID must not stay behind in the selection.
    EXPECT_TRUE(sheet.selection().isEmpty());
}

TEST_F(AttendanceCodesSheetModelTest, SavingNewAndEditedCodesRenamesMarks)
{
    // One mark is "P" and the other "p", so the rename has to find marks whatever their case.
    // `withP` and `withAE` also keep the old time stamps for the comparisons below.
    AttendanceSessionEntry withP = session(test::attendanceDay(2025, 3, 3), AttendanceSession::am,
                                           {{smith.id, QStringLiteral("P")}, {adams.id, QStringLiteral("p")}});
    AttendanceSessionEntry withAE = session(test::attendanceDay(2025, 3, 3), AttendanceSession::pm,
                                            {{smith.id, QStringLiteral("ae")}});
    db.attendanceSessions = {withP, withAE};
    load();
    AttendanceCodesSheetModel sheet = makeSheet();

    // The copy carries P's ID, which is how the save finds the entry to replace: the renamed code
    // stays first in the list and no thirteenth code appears.
    AttendanceCode edited = codeOf(sheet, "P");
    edited.code = QStringLiteral("PR");
    sheet.saveEditedCode(edited);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Attendance Code"));
    ASSERT_EQ(store.db().attendanceCodes.size(), 12) << "the factory list is stored with the one change";
    EXPECT_EQ(store.db().attendanceCodes[0].code, QStringLiteral("PR"));
    EXPECT_EQ(store.db().attendanceSessions[0].records[0].codeToken, QStringLiteral("PR"));
    // The lower-case "p" becomes "PR" too, written as the code's new token.
    EXPECT_EQ(store.db().attendanceSessions[0].records[1].codeToken, QStringLiteral("PR"));
    EXPECT_GT(store.db().attendanceSessions[0].updatedAt, withP.updatedAt);
    EXPECT_EQ(store.db().attendanceSessions[1].updatedAt, withAE.updatedAt) << "untouched sessions keep their stamp";

    AttendanceCode upper = codeOf(sheet, "AE");
    upper.code = QStringLiteral("ae");
    // Saved as "ae" and then back as "AE". The mark reads "ae" from the start, so the second save
    // is the telling one: a rename there would turn it into "AE".
    sheet.saveEditedCode(upper);
    upper.code = QStringLiteral("AE");
    sheet.saveEditedCode(upper);
    EXPECT_EQ(store.db().attendanceSessions[1].records[0].codeToken, QStringLiteral("ae")) << "case only: no mark";

    AttendanceCode y;
    y.code = QStringLiteral("Y");
    y.points = 1;
    sheet.saveNewCode(y);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Attendance Code"));
    EXPECT_EQ(sheet.codes().size(), 13);
    // Gives the new code a mark to rename; done without undo since it is only preparation.
    ASSERT_TRUE(store.mutateWithoutUndo(
        [&](TeamDatabase& d) { d.attendanceSessions[1].records[0].codeToken = QStringLiteral("Y"); }));
    AttendanceCode x = codeOf(sheet, "Y");
    // The spaces must be cut off before the token is used, both in the code list and in the marks.
    // Otherwise the marks would read " X " and no longer match the code.
    x.code = QStringLiteral(" X ");
    sheet.saveEditedCode(x);
    // Y was added at the end of the list, and its renamed form keeps that place.
    EXPECT_EQ(sheet.codes().last().code, QStringLiteral("X"));
    EXPECT_EQ(store.db().attendanceSessions[1].records[0].codeToken, QStringLiteral("X"));
}

TEST_F(AttendanceCodesSheetModelTest, PreferencesReadUnsetAsOnAndAMAndWriteWithoutUndo)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    EXPECT_TRUE(sheet.marksAllPresent());
    EXPECT_EQ(sheet.defaultSession(), AttendanceSession::am);
    // True is already what an unset preference reads as, so the sheet looks the same; the store is
    // checked to see that the value was really written.
    sheet.setMarksAllPresent(true);
    sheet.setDefaultSession(AttendanceSession::pm);
    EXPECT_EQ(store.db().preferences.attendanceMarkAllPresent, true) << "an explicit value, not unset";
    EXPECT_EQ(store.db().preferences.attendanceDefaultSession, AttendanceSession::pm);
    EXPECT_FALSE(store.undoActionName()) << "no step of their own";
    // There is no step to take back, so this undo must leave the PM choice alone.
    store.undo();
    EXPECT_EQ(sheet.defaultSession(), AttendanceSession::pm) << "undo leaves the preferences";
    sheet.setMarksAllPresent(false);
    EXPECT_FALSE(sheet.marksAllPresent());
}

// Builds on the sheet's test class for its lookups and its store, and adds an editor whose results
// are recorded. Saving only fills `saved` and leaves the store alone, while hiding and deleting
// really go to the store and can be refused there.
class AttendanceCodeEditorModelTest : public AttendanceCodesSheetModelTest {
protected:
    // A new code gets just the save callback; an existing one also gets those for hiding and
    // deleting. The callbacks hold the code by value, as it was when the editor was made, so text
    // typed later does not reach them.
    AttendanceCodeEditorModel editorFor(const AttendanceCode& code, bool isNew)
    {
        AttendanceCodeEditorModel editor =
            isNew ? AttendanceCodeEditorModel(store, code, true, [this](const AttendanceCode& c) { saved.append(c); })
                  : AttendanceCodeEditorModel(
                        store, code, false, [this](const AttendanceCode& c) { saved.append(c); },
                        [this, code](bool hidden) {
                            // Records the wanted state before the store decides, so a refused
                            // request can be seen as well.
                            hideRequests.append(hidden);
                            // The store's answer is passed on to the editor, which uses it to
                            // decide whether it may close.
                            return edits::setAttendanceCode(store, code, hidden);
                        },
                        [this, code] { return edits::deleteAttendanceCodes(store, {code}); });
        // Loaded here so that each test starts with the fields filled from the code. The callbacks
        // point at the fixture and not at this local editor, so returning it is no problem for
        // them.
        editor.load();
        return editor;
    }

    QList<AttendanceCode> saved;
    QList<bool> hideRequests;
};

TEST_F(AttendanceCodeEditorModelTest, ANewCodeStartsBlankWithOnePoint)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    sheet.addCode();
    // adding() has a value only after addCode(), so the order of these two lines matters.
    AttendanceCodeEditorModel editor = editorFor(*sheet.adding(), true);
    EXPECT_EQ(editor.title(), QStringLiteral("Add Code"));
    EXPECT_EQ(editor.token(), QString());
    EXPECT_EQ(editor.pointsText(), QStringLiteral("1"));
    EXPECT_EQ(editor.pointsCaption(), QStringLiteral("Shown as 1 pt"));
    EXPECT_FALSE(editor.offersHide());
    EXPECT_FALSE(editor.offersDelete());
    // One point is already a valid number; it is the empty token that keeps Save disabled.
    EXPECT_FALSE(editor.canSave());
    EXPECT_FALSE(editor.save()) << "Return while Save is disabled does nothing";
    EXPECT_TRUE(saved.isEmpty());
    // With a token the code can be saved; the description may stay blank.
    editor.setToken(QStringLiteral("ZZ"));
    EXPECT_EQ(editor.renameCaption(), QString()) << "no rename caption when adding";
    editor.setLabel(QStringLiteral("   "));
    ASSERT_TRUE(editor.save());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].label, QString()) << "a description of spaces is saved empty";
    EXPECT_EQ(saved[0].points, 1);
}

TEST_F(AttendanceCodeEditorModelTest, PointsTextsAndTheirCaptions)
{
    load();
    // This sheet is only read for the first code in the list and asks nothing, so it needs no
    // confirm callback. editorFor copies the code before the temporary sheet is gone.
    AttendanceCodeEditorModel editor = editorFor(AttendanceCodesSheetModel(store, {}).codes()[0], false);
    // A comma is read as a decimal point: "0,5" is a half and "1,000" is 1, not a thousand. A
    // whole number may stand before a fraction sign, with or without a space, but not before a
    // typed fraction, so "1 1/2" is refused. Division by zero, "nan" and "1e400", which is too
    // large for a double, are no numbers either.
    const struct {
        const char* typed;
        const char* caption;
    } cases[] = {
        {"1", "Shown as 1 pt"},       {"0.5", "Shown as \u00BD pt"},   {"0,5", "Shown as \u00BD pt"},
        {"1,000", "Shown as 1 pt"},   {"1/3", "Shown as \u2153 pt"},   {"1 / 3", "Shown as \u2153 pt"},
        {"3/2", "Shown as 1\u00BD pt"}, {"\u00BD", "Shown as \u00BD pt"}, {"2\u2153", "Shown as 2\u2153 pt"},
        {"2 \u2153", "Shown as 2\u2153 pt"}, {"1 1/2", "Enter a number."}, {"x\u00BD", "Enter a number."},
        {"2/0", "Enter a number."},   {"1/2/3", "Enter a number."},    {"", "Enter a number."},
        {"1e400", "Enter a number."}, {"nan", "Enter a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        editor.setPointsText(QString::fromUtf8(c.typed));
        EXPECT_EQ(editor.pointsCaption(), QString::fromUtf8(c.caption));
        // The token is left as it was, so the points alone decide whether Save is enabled.
        EXPECT_EQ(editor.canSave(), QString::fromUtf8(c.caption) != QStringLiteral("Enter a number."));
    }
}

TEST_F(AttendanceCodeEditorModelTest, TokensOfOtherCodesAreRefusedIgnoringCaseAndSpaces)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    // A hidden code still owns its token; "med" below has to be refused although MED is not among
    // the active codes.
    sheet.toggleHidden(codeOf(sheet, "MED"));
    AttendanceCodeEditorModel editor = editorFor(codeOf(sheet, "P"), false);
    EXPECT_EQ(editor.title(), QStringLiteral("Edit Code"));
    EXPECT_EQ(editor.builtInNote(),
              QStringLiteral("This is a built-in code. Renaming it migrates existing marks automatically."));
    // The rename caption compares the trimmed token with the code's own, ignoring case, so "p"
    // gives none. It is shown for a duplicate as well, where Save is disabled anyway. A blank
    // token is neither a duplicate nor a rename.
    const struct {
        const char* typed;
        bool duplicate;
        const char* rename;
    } cases[] = {
        {"p", false, ""},                     // its own token in another case
        {"ae", true, "Existing P marks will be changed to ae."},
        {"  AE\t", true, "Existing P marks will be changed to AE."},
        {"med", true, "Existing P marks will be changed to med."}, // a hidden code
        {"\u00C4E", false, "Existing P marks will be changed to \u00C4E."}, // accents count
        {"   ", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        editor.setToken(QString::fromUtf8(c.typed));
        EXPECT_EQ(editor.isDuplicateToken(), c.duplicate);
        EXPECT_EQ(editor.duplicateCaption().isEmpty(), !c.duplicate);
        EXPECT_EQ(editor.renameCaption(), QString::fromUtf8(c.rename));
        // Two separate reasons block Save: a duplicate such as "ae", and a token with nothing left
        // after trimming, as with the three spaces.
        EXPECT_EQ(editor.canSave(), !c.duplicate && !editor.trimmedToken().isEmpty());
    }
}

TEST_F(AttendanceCodeEditorModelTest, SaveTrimsAndReparsesTheStoredPoints)
{
    AttendanceCode a;
    a.code = QStringLiteral("A");
    a.label = QStringLiteral("Third");
    // A third has no exact decimal text, so what the points field shows must differ slightly from
    // the stored value.
    a.points = 1.0 / 3.0;
    // A stored list is used in place of the factory one, so the factory codes are copied in before
    // A is added. The two calls give iterators of one range, which needs factoryDefaults() to
    // return the same list both times.
    db.attendanceCodes = QList<AttendanceCode>(AttendanceCode::factoryDefaults().begin(),
                                               AttendanceCode::factoryDefaults().end());
    db.attendanceCodes.append(a);
    load();
    AttendanceCodeEditorModel editor = editorFor(a, false);
    // Eight decimals are shown, and this text, not the original double, is what a save reads back.
    EXPECT_EQ(editor.pointsText(), QStringLiteral("0.33333333"));
    editor.setToken(QStringLiteral(" AE2 "));
    EXPECT_EQ(editor.renameCaption(), QStringLiteral("Existing A marks will be changed to AE2."));
    editor.setCountsAsAbsence(true);
    ASSERT_TRUE(editor.save());
    // The ID is unchanged, so the receiver can tell this is the old code under a new token.
    EXPECT_EQ(saved[0].id, a.id);
    EXPECT_EQ(saved[0].code, QStringLiteral("AE2"));
    // Compared exactly: 0.33333333 and not 1.0 / 3.0, even though the points field was not
    // touched.
    EXPECT_EQ(saved[0].points, 0.33333333) << "an unchanged third is saved as its text reads";
    EXPECT_TRUE(saved[0].countsAsAbsence);
}

TEST_F(AttendanceCodeEditorModelTest, HideAndDeleteCloseOnlyWhenAllowed)
{
    load();
    AttendanceCodesSheetModel sheet = makeSheet();
    // Every present-type code but P hidden: hiding P is refused.
    for (const char* token : {"P1/4", "P1/3", "P1/2", "P2/3", "P3/4", "TP", "MED", "AA"})
        sheet.toggleHidden(codeOf(sheet, token));
    AttendanceCodeEditorModel editor = editorFor(codeOf(sheet, "P"), false);
    editor.setToken(QStringLiteral("PRESENT"));
    EXPECT_EQ(editor.hideTitle(), QStringLiteral("Hide Code"));
    // False tells the caller to keep the editor open. The request did reach the store, which
    // refused it, as the next lines show.
    EXPECT_FALSE(editor.toggleHidden());
    EXPECT_EQ(hideRequests, QList<bool>{true});
    // Hiding from the editor is refused under this title, while hiding from the sheet's own list
    // says "Can't hide this code"; the detail is shared by the two ways.
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Can't remove this code"));
    EXPECT_EQ(store.lastMessage()->detail, kPresentDetail);
    EXPECT_EQ(editor.token(), QStringLiteral("PRESENT")) << "the typing stays while the editor stays";

    // Hiding another code closes the editor and drops the typed token.
    AttendanceCodeEditorModel ae = editorFor(codeOf(sheet, "AE"), false);
    ae.setToken(QStringLiteral("ZZ"));
    EXPECT_TRUE(ae.toggleHidden());
    // The code is found under "AE", so the typed "ZZ" was not applied along with the hiding.
    EXPECT_TRUE(codeOf(sheet, "AE").isHidden);
    // Hiding does not go through the save callback, for the refused attempt on P as little as for
    // this one.
    EXPECT_TRUE(saved.isEmpty());
    // A new editor is needed to see the new title, because each one works from the copy of the
    // code it was given.
    AttendanceCodeEditorModel hidden = editorFor(codeOf(sheet, "AE"), false);
    EXPECT_EQ(hidden.hideTitle(), QStringLiteral("Unhide Code"));

    // Delete asks first; the last visible absences are refused.
    sheet.toggleHidden(codeOf(sheet, "AU"));
    AttendanceCodeEditorModel ta = editorFor(codeOf(sheet, "TA"), false);
    QStringList asked;
    // The question goes to the function passed to deleteCode(), which here says no, so the editor
    // stays open and the code is kept.
    EXPECT_FALSE(ta.deleteCode([&](const QString& m, const QString&, const QString&) {
        asked << m;
        return false;
    }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete \"TA \u2014 Tardy Absent\"?")});
    // Agreed to this time, yet still false: the store refuses to lose the last visible absence. A
    // false result can thus mean cancelled or refused, and the store's message tells which.
    EXPECT_FALSE(ta.deleteCode([](const QString&, const QString&, const QString&) { return true; }));
    EXPECT_EQ(store.lastMessage()->detail, kAbsentDetail);
    // AU is hidden, so deleting it leaves the visible absences as they are. It is allowed, and
    // true lets the editor close.
    AttendanceCodeEditorModel au = editorFor(codeOf(sheet, "AU"), false);
    EXPECT_TRUE(au.deleteCode([](const QString&, const QString&, const QString&) { return true; }));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Attendance Code"));
}

} // namespace
} // namespace attendance_codes_sheet_model_test

} // namespace qvl
