// The Codes page model over a real store: the tables and their counts, the
// code order, adding, editing in place, duplicating and deleting codes with
// the questions asked and the undo steps made.

#include "setup_fixture.h"

#include "views/setup/codes_page_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace codes_page_model_test {
namespace {

using test::code;

// The store starts empty, and the model starts on the Group table. Questions go to the confirm
// object, which records what was asked and gives a prepared answer.
class CodesPageModelTest : public ::testing::Test {
protected:
    test::SetupStore store;
    CodesPageModel model{store};
    test::SetupConfirm confirm;

    // Has to be in place before any removal, so that the question is answered by the test and not
    // put to a user.
    void SetUp() override { model.setConfirm(confirm.function()); }

    // The code texts of the current table in display order, which can differ from the order in
    // db().codes.
    QStringList shownCodes() const
    {
        QStringList out;
        for (const Code& c : model.rows())
            out << c.code;
        return out;
    }

    // Searches just the rows of the current table, so codes of other types are never included.
    // Where several rows share a text, the IDs of all of them are returned.
    QSet<QUuid> idsOf(const QStringList& texts) const
    {
        QSet<QUuid> ids;
        for (const Code& c : model.rows()) {
            if (texts.contains(c.code))
                ids.insert(c.id);
        }
        return ids;
    }
};

TEST_F(CodesPageModelTest, TablesHaveTheirTitlesHeadersAndDescriptions)
{
    QStringList titles;
    for (CodeType type : CodesPageModel::types())
        titles << CodesPageModel::typeTitle(type);
    // The order counts too, since the list is compared as a whole.
    EXPECT_EQ(titles, (QStringList{"Group", "Subgroup", "School Year", "Team Division", "Workout Group",
                                   "Workout Subgroup", "Meet Type", "Meet Division"}));
    EXPECT_EQ(CodesPageModel::header(CodeType::schoolYear), QStringLiteral("School Year codes"));
    // The two workout tables share one description.
    EXPECT_EQ(CodesPageModel::typeDescription(CodeType::wmGroup),
              CodesPageModel::typeDescription(CodeType::wmSubgroup));
    EXPECT_EQ(CodesPageModel::typeDescription(CodeType::meetDivision),
              QStringLiteral("Divisions for meet events (e.g. V / JV)."));
}

TEST_F(CodesPageModelTest, AddingUpperCasesTheCodeCountsItAndEmptiesTheFields)
{
    TeamDatabase db;
    // The subgroup code is there to show that counts and rows keep to one type.
    db.codes = {code(CodeType::group, "VAR"), code(CodeType::group, "A"), code(CodeType::subgroup, "X")};
    store.load(db);
    ASSERT_EQ(model.count(CodeType::group), 2);

    model.setNewCode(QStringLiteral("jv"));
    model.setNewDescription(QStringLiteral("Junior varsity"));
    model.add();

    // The new code appears in sorted position between A and VAR, although it was appended to the
    // stored list, as the check on last() below shows.
    EXPECT_EQ(shownCodes(), (QStringList{"A", "JV", "VAR"}));
    EXPECT_EQ(model.count(CodeType::group), 3);
    EXPECT_EQ(model.count(CodeType::subgroup), 1);
    EXPECT_EQ(store.db().codes.last().description, QStringLiteral("Junior varsity"));
    EXPECT_EQ(store.db().codes.last().type, CodeType::group);
    // The fields are emptied only after a successful add; with no code typed the description
    // stays.
    EXPECT_TRUE(model.newCode().isEmpty());
    EXPECT_TRUE(model.newDescription().isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Code"));
}

TEST_F(CodesPageModelTest, AddingWithoutACodeDoesNothingAndKeepsTheDescription)
{
    model.setNewDescription(QStringLiteral("typed"));
    model.add();
    EXPECT_TRUE(store.db().codes.isEmpty());
    EXPECT_EQ(store.undoStack().size(), 0);
    EXPECT_EQ(model.newDescription(), QStringLiteral("typed"));
}

// An empty code is the one thing that add() refuses. "jv" becomes "JV" and may repeat an existing
// code, and two spaces count as a code; they sort first because a space comes before the letters.
TEST_F(CodesPageModelTest, AddingIsNotCheckedAgainstExistingCodesOrTrimmed)
{
    model.setNewCode(QStringLiteral("jv"));
    model.add();
    model.setNewCode(QStringLiteral("JV"));
    model.add();
    model.setNewCode(QStringLiteral("  "));
    model.add();
    EXPECT_EQ(shownCodes(), (QStringList{"  ", "JV", "JV"}));
}

TEST_F(CodesPageModelTest, EditingACellStoresAtOnceWithoutAnUndoStepAndMovesTheRow)
{
    TeamDatabase db;
    db.codes = {code(CodeType::group, "A"), code(CodeType::group, "M"), code(CodeType::group, "Z")};
    store.load(db);
    // Edits name the code by its ID, so they keep reaching the same one while its row moves.
    const QUuid edited = db.codes[0].id;
    const QList<Code> before = store.db().codes;

    model.editCode(edited, QStringLiteral("s"));
    // Changing A to S moves the row from first to second, between M and Z.
    EXPECT_EQ(shownCodes(), (QStringList{"M", "S", "Z"}));
    // Follows directly on another edit of the same code text, so "s" and "sr" share one undo step.
    model.editCode(edited, QStringLiteral("sr"));
    model.editDescription(edited, QStringLiteral("Seniors, as typed"));
    // Index 0 is still the edited code: sorting affects the rows shown and never the stored list.
    EXPECT_EQ(store.db().codes[0].code, QStringLiteral("SR"));
    EXPECT_EQ(store.db().codes[0].description, QStringLiteral("Seniors, as typed"));
    // Full upper-casing, which may make the text longer.
    model.editCode(edited, QStringLiteral("straße"));
    EXPECT_EQ(store.db().codes[0].code, QStringLiteral("STRASSE"));

    // The code typed key by key, the description, the code again: three
    // "Edit Code" steps, undone one at a time.
    EXPECT_EQ(store.undoStack().size(), 3);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Code"));
    EXPECT_TRUE(store.isDirty());
    // The first undo turns STRASSE back into SR, the second takes back the description, and the
    // third undoes both keystrokes of the first step at once.
    store.undo();
    EXPECT_EQ(store.db().codes[0].code, QStringLiteral("SR"));
    store.undo();
    store.undo();
    EXPECT_EQ(store.db().codes, before);
}

TEST_F(CodesPageModelTest, AnEditOfACodeNoLongerThereWritesNothing)
{
    TeamDatabase db;
    db.codes = {code(CodeType::group, "A")};
    store.load(db);
    // The revision is compared as well as the dirty flag, so even a write that changes nothing
    // would be noticed.
    const quint64 revision = store.revision();
    model.editCode(QUuid::createUuid(), QStringLiteral("x"));
    model.editDescription(QUuid::createUuid(), QStringLiteral("x"));
    EXPECT_EQ(store.revision(), revision);
    EXPECT_FALSE(store.isDirty());
}

// The copy's text is the source plus "2", cut to eight characters as a reader counts them, not as
// UTF-16 units.
TEST_F(CodesPageModelTest, DuplicatedCodesKeepWholeCharactersWithinEight)
{
    const struct {
        QString source;
        QString copy;
    } cases[] = {
        {QStringLiteral("SENIOR"), QStringLiteral("SENIOR2")},
        {QStringLiteral("ABCDEFGH"), QStringLiteral("ABCDEFGH")},
        {QStringLiteral("ABCDEFG"), QStringLiteral("ABCDEFG2")},
        {QStringLiteral("ABCDEFG\U0001F600"), QStringLiteral("ABCDEFG\U0001F600")},
        {QStringLiteral("ABCDEFe\u0301"), QStringLiteral("ABCDEFe\u03012")},
        {QString(), QStringLiteral("2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(duplicatedCode(c.source), c.copy) << c.source.toStdString();
}

TEST_F(CodesPageModelTest, DuplicatingSelectsOnlyTheCopiesInOneNamedEdit)
{
    TeamDatabase db;
    db.codes = {code(CodeType::group, "SENIOR", "Senior squad"), code(CodeType::group, "A"),
                code(CodeType::group, "B")};
    store.load(db);

    // Two codes are selected but one is duplicated, so the check below proves that the old
    // selection is replaced and not extended.
    model.setSelection(idsOf({"SENIOR", "A"}));
    model.duplicate(idsOf({"SENIOR"}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Code"));
    const Code copy = store.db().codes.last();
    EXPECT_EQ(copy.code, QStringLiteral("SENIOR2"));
    EXPECT_EQ(copy.description, QStringLiteral("Senior squad"));
    EXPECT_EQ(model.selection(), QSet<QUuid>{copy.id});

    // Two codes make one edit, and its name turns plural.
    model.duplicate(idsOf({"A", "B"}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Codes"));
    // Three codes to begin with, one copy from the first call and two from this one.
    ASSERT_EQ(store.db().codes.size(), 6);
    // Copies come in stored order, whatever the set's order.
    EXPECT_EQ(store.db().codes[4].code, QStringLiteral("A2"));
    EXPECT_EQ(store.db().codes[5].code, QStringLiteral("B2"));
    EXPECT_EQ(model.selection(), (QSet<QUuid>{store.db().codes[4].id, store.db().codes[5].id}));

    const qsizetype depth = store.undoStack().size();
    // An ID that matches no code must not leave an empty undo step.
    model.duplicate({QUuid::createUuid()});
    EXPECT_EQ(store.undoStack().size(), depth);
}

TEST_F(CodesPageModelTest, DeletingAsksThenRemovesAndUndoPutsThemBack)
{
    TeamDatabase db;
    db.codes = {code(CodeType::group, "A"), code(CodeType::group, "JV"), code(CodeType::subgroup, "X"),
                code(CodeType::group, "B"), code(CodeType::group, "C")};
    Athlete athlete;
    // The athlete uses the code about to be deleted; the text has to stay, since athletes hold the
    // code's text and not a link to it.
    athlete.groupCode = QStringLiteral("JV");
    db.athletes = {athlete};
    store.load(db);
    const QList<Code> before = store.db().codes;

    model.remove(idsOf({"JV"}));
    // The recorder holds the title and the explanation as two entries of one list.
    EXPECT_EQ(confirm.asked,
              (QStringList{"Delete 1 code?", "Athletes and meets keep the code text; it just isn't offered any "
                                             "more. This can be undone with Ctrl+Z."}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Code"));
    EXPECT_EQ(store.db().athletes[0].groupCode, QStringLiteral("JV"));
    // Brings JV back, as the second half needs all four group codes.
    store.undo();

    // Emptied so that entry 0 is the title of the next question. value(0) below gives an empty
    // string if nothing was asked, so the check fails instead of crashing.
    confirm.asked.clear();
    // JV is selected but not removed, to show that only the deleted IDs leave the selection.
    model.setSelection(idsOf({"A", "B", "C", "JV"}));
    model.remove(idsOf({"A", "B", "C"}));
    EXPECT_EQ(confirm.asked.value(0), QStringLiteral("Delete 3 codes?"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Codes"));
    EXPECT_EQ(shownCodes(), QStringList{"JV"});
    EXPECT_EQ(model.selection(), idsOf({"JV"}));
    store.undo();
    // A, B and C were not next to each other in the stored list, so equality also requires undo to
    // put each back in its old position.
    EXPECT_EQ(store.db().codes, before);
}

TEST_F(CodesPageModelTest, CancellingOrAnEmptySetDeletesNothing)
{
    TeamDatabase db;
    db.codes = {code(CodeType::group, "A")};
    store.load(db);
    // An empty set is turned away before any question is asked.
    model.remove({});
    EXPECT_TRUE(confirm.asked.isEmpty());
    // Declining must leave the codes, the selection and the undo history as they were.
    confirm.answer = false;
    model.setSelection(idsOf({"A"}));
    model.remove(idsOf({"A"}));
    EXPECT_EQ(store.db().codes.size(), 1);
    EXPECT_EQ(model.selection().size(), 1);
    EXPECT_EQ(store.undoStack().size(), 0);
}

TEST_F(CodesPageModelTest, AnotherTableClearsTheSelectionButKeepsTheAddBar)
{
    TeamDatabase db;
    db.codes = {code(CodeType::group, "A")};
    store.load(db);
    model.setSelection(idsOf({"A"}));
    model.setNewCode(QStringLiteral("fr"));
    ASSERT_TRUE(model.canDelete());

    // Selected IDs belong to the old table, so they are dropped; the typed code belongs to no
    // table yet and stays.
    model.setType(CodeType::schoolYear);
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_FALSE(model.canDelete());
    // The type is taken at the moment of adding, so "fr" typed under Group becomes a School Year
    // code.
    model.add();
    EXPECT_EQ(store.db().codes.last().type, CodeType::schoolYear);
    EXPECT_EQ(store.db().codes.last().code, QStringLiteral("FR"));
}

// Opening the menu on a selected row targets the whole selection, on another row just that row,
// and on no row nothing.
TEST_F(CodesPageModelTest, TheMenuActsOnTheSelectionOnlyWhenOpenedOnASelectedRow)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    EXPECT_EQ(CodesPageModel::menuTargets(a, {a, b}), (QSet<QUuid>{a, b}));
    EXPECT_EQ(CodesPageModel::menuTargets(c, {a, b}), QSet<QUuid>{c});
    EXPECT_TRUE(CodesPageModel::menuTargets(std::nullopt, {a, b}).isEmpty());
}

TEST_F(CodesPageModelTest, CodesSortByCodePointKeepingEqualCodesInStoredOrder)
{
    TeamDatabase db;
    // The equal codes differ in their descriptions, which is how the checks below tell which one
    // comes first.
    Code first = code(CodeType::group, "B", "first");
    Code second = code(CodeType::group, "B", "second");
    // "10" comes before "9" because text is compared character by character, and "B" before "b".
    // U+FF21 must precede the emoji U+1F600; comparing UTF-16 units would reverse them, as the
    // emoji's first unit is 0xD83D.
    db.codes = {code(CodeType::group, "9"),          first, code(CodeType::group, "\U0001F600"),
                code(CodeType::group, "\uFF21"),     code(CodeType::group, "b"),
                code(CodeType::group, "10"),         second};
    store.load(db);
    EXPECT_EQ(shownCodes(), (QStringList{"10", "9", "B", "B", "b", "\uFF21", "\U0001F600"}));
    // The two B codes are stored apart and become neighbours when sorted, so a stable sort is
    // needed to keep "first" ahead.
    EXPECT_EQ(model.rows()[2].description, QStringLiteral("first"));
    EXPECT_EQ(model.rows()[3].description, QStringLiteral("second"));
    // The pickers read the same order.
    EXPECT_EQ(store.codeValues(CodeType::group), shownCodes());
}

} // namespace
} // namespace codes_page_model_test
} // namespace qvl
