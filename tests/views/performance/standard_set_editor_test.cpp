// The standard set editor: designators, event rows, their order and the cut
// cells.

#include "performance_fixture.h"

#include "ui/field_problem.h"
#include "views/performance/standard_set_editor.h"
#include "views/performance/standard_set_editor_model.h"
#include "views/performance/standards_page_model.h"
#include "store/edits/store_edits.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::PerformanceStore;

class StandardEditor : public ::testing::Test {
protected:
    void start(TimeStandardSet set, const QList<TimeStandardSet>& others = {})
    {
        TeamDatabase db;
        db.standards = {set};
        db.standards.append(others);
        setID = set.id;
        store = std::make_unique<PerformanceStore>(db);
        page = std::make_unique<StandardsPageModel>(*store);
        page->selectOnly(setID);
        editor = std::make_unique<StandardSetEditorModel>(*store, *page, setID);
    }
    QStringList codes() const
    {
        QStringList out;
        for (const Designator& d : editor->set().designators)
            out << d.code;
        return out;
    }
    QUuid setID;
    std::unique_ptr<PerformanceStore> store;
    std::unique_ptr<StandardsPageModel> page;
    std::unique_ptr<StandardSetEditorModel> editor;
};

TEST_F(StandardEditor, DesignatorsAddRemoveAndCodes)
{
    start(TimeStandardSet{});
    editor->addDesignator();
    editor->addDesignator();
    editor->addDesignator();
    EXPECT_EQ(codes(), (QStringList{"D1", "D2", "D3"}));

    const QUuid second = editor->set().designators[1].id;
    editor->setDesignatorCode(second, QStringLiteral("abcdef"));
    editor->setDesignatorCode(editor->set().designators[0].id, QStringLiteral("b"));
    EXPECT_EQ(codes(), (QStringList{"B", "ABCD", "D3"}));
    // Typed codes are steps of their own.
    EXPECT_EQ(store->undoNames(), (QStringList{"Add Designator", "Add Designator", "Add Designator",
                                               "Edit Time Standard", "Edit Time Standard"}));
}

TEST_F(StandardEditor, RemovingADesignatorKeepsItsCutsForAColumnAddedLater)
{
    TimeStandardSet set;
    set.designators = {{QUuid::createUuid(), "D1", ""}, {QUuid::createUuid(), "D2", ""}};
    set.rows = {test::standardRow(Gender::female, Stroke::free, 50)};
    start(set);
    const QUuid row = set.rows[0].id;
    editor->setCut(row, 1, 28.5);
    editor->removeDesignator();
    EXPECT_EQ(codes(), QStringList{"D1"});
    EXPECT_EQ(editor->set().rows[0].faster[0], (CutTimes{0, 28.5}));
    editor->addDesignator();
    EXPECT_EQ(codes(), (QStringList{"D1", "D2"}));
    EXPECT_EQ(editor->cut(row, 1), 28.5);

    // The only designator cannot be removed; the step is still recorded.
    editor->removeDesignator();
    editor->removeDesignator();
    EXPECT_EQ(codes(), QStringList{"D1"});
    EXPECT_EQ(store->undoNames().last(), QStringLiteral("Remove Designator"));

    // Codes are not checked: "D1" renamed "D2" then a new column is "D2" too.
    editor->setDesignatorCode(editor->set().designators[0].id, QStringLiteral("D2"));
    editor->addDesignator();
    EXPECT_EQ(codes(), (QStringList{"D2", "D2"}));
}

TEST_F(StandardEditor, AddEventRowsPerGenderAndCourse)
{
    TimeStandardSet set;
    set.rows = {test::standardRow(Gender::female, Stroke::free, 50, 11, 12)};
    start(set);
    editor->addEventRows();
    // The 11-12 50 free does not stand for an open one.
    EXPECT_EQ(editor->set().rows.size(), 1u + 23u);
    editor->addEventRows();
    EXPECT_EQ(editor->set().rows.size(), 24u);
    EXPECT_EQ(store->undoNames(), (QStringList{"Add Event Rows", "Add Event Rows"}));

    page->setCourse(Course::lcm);
    editor->addEventRows();
    QStringList added;
    for (size_t i = 24; i < editor->set().rows.size(); ++i)
        added << EventKey{editor->set().rows[i].stroke, editor->set().rows[i].distance, false}.id();
    EXPECT_EQ(added, (QStringList{"A400I", "A800I", "A1500I"}));

    page->setGender(Gender::male);
    editor->addEventRows();
    EXPECT_EQ(editor->visibleRows().size(), 22u);
    for (const StandardRow& row : editor->set().rows) {
        EXPECT_EQ(row.faster.size(), 3u);
        EXPECT_EQ(row.slower.size(), 3u);
    }
}

TEST_F(StandardEditor, RowsShowByLowerAgeThenEventAndOnlyForTheChosenGender)
{
    TimeStandardSet set;
    set.rows = {
        test::standardRow(Gender::female, Stroke::free, 200, 0, 109, true),
        test::standardRow(Gender::female, Stroke::breast, 50, 13, 99),
        test::standardRow(Gender::female, Stroke::breast, 50),
        test::standardRow(Gender::mixed, Stroke::free, 50),
        test::standardRow(Gender::female, Stroke::back, 200),
        test::standardRow(Gender::male, Stroke::free, 50),
        test::standardRow(Gender::female, Stroke::im, 400),
    };
    start(set);
    EXPECT_EQ(test::eventsOf(editor->visibleRows()),
              (QStringList{"B200I 0-109", "C50I 0-109", "E400I 0-109", "A200R 0-109", "C50I 13-99"}));
    page->setGender(Gender::male);
    EXPECT_EQ(test::eventsOf(editor->visibleRows()), QStringList{"A50I 0-109"});

    editor->removeRow(set.rows[5].id);
    EXPECT_TRUE(editor->visibleRows().empty());
    EXPECT_EQ(store->undoNames(), QStringList{"Remove Event Row"});
}

TEST_F(StandardEditor, CutCellsReadAndWriteByCourseAndColumn)
{
    TimeStandardSet set;
    set.designators = {{QUuid::createUuid(), "A", ""}, {QUuid::createUuid(), "B", ""}, {QUuid::createUuid(), "C", ""}};
    StandardRow row = test::standardRow(Gender::female, Stroke::free, 100);
    row.faster = {{61.0}, {}, {}};
    // A row read from a file with only the yards list.
    StandardRow shortRow = test::standardRow(Gender::female, Stroke::back, 100);
    shortRow.faster = {{70.0}};
    set.rows = {row, shortRow};
    start(set);

    struct Case {
        const char* typed;
        qint64 column;
        CutTimes expected; // the yards list after the write
        bool written;
    };
    const Case cases[] = {
        {"1:05.30", 0, {65.3}, true},
        {"59.994", 2, {65.3, 0, 59.99}, true}, // padded, rounded to hundredths
        {"abc", 0, {65.3, 0, 59.99}, false},   // unreadable: the cut stays
        {"NT", 2, {65.3, 0, 59.99}, false},    // no digit: the cut stays
        {"1:xx", 2, {65.3, 0, 59.99}, false},
        // A trailing letter is a typo, not a course flag: the cut stays.
        {"2:1q", 0, {65.3, 0, 59.99}, false},
        {"5:2x", 2, {65.3, 0, 59.99}, false},
        {"1:05.30Y", 0, {65.3, 0, 59.99}, false},
        {"  ", 2, {65.3, 0, 0}, true},          // emptied: cleared, the entry stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        store->setDirtyForTest(false);
        EXPECT_EQ(editor->setCutText(row.id, c.column, QString::fromUtf8(c.typed)), c.written);
        EXPECT_EQ(editor->set().rows[0].faster[0], c.expected);
        EXPECT_EQ(store->isDirty(), c.written);
    }
    EXPECT_EQ(editor->cut(row.id, 0), 65.3);
    EXPECT_FALSE(store->undoNames().isEmpty());
    EXPECT_EQ(store->undoNames().last(), QStringLiteral("Edit Time Standard"));

    // The long-course list is missing: it reads as no cut, and a write pads.
    page->setCourse(Course::lcm);
    EXPECT_EQ(editor->cut(shortRow.id, 1), 0);
    EXPECT_EQ(editor->cut(QUuid::createUuid(), 0), 0);
    EXPECT_TRUE(editor->setCutText(shortRow.id, 1, QStringLiteral("1:20.00")));
    const StandardRow& written = editor->set().rows[1];
    ASSERT_EQ(written.faster.size(), 3u);
    EXPECT_EQ(written.faster[0], CutTimes{70.0});
    EXPECT_EQ(written.faster[2], (CutTimes{0, 80.0}));
}

// A typo keeps the cut and says so, naming what was typed and what stays;
// the next cut taken clears the reason.
TEST_F(StandardEditor, ATypedCutThatIsNotATimeIsToldAndTheCutStays)
{
    TimeStandardSet set;
    set.designators = {{QUuid::createUuid(), "A", ""}};
    StandardRow row = test::standardRow(Gender::female, Stroke::free, 50);
    row.faster = {{27.5}};
    set.rows = {row};
    start(set);
    EXPECT_TRUE(editor->cutProblem().isEmpty());
    EXPECT_FALSE(editor->setCutText(row.id, 0, QStringLiteral("2x.5q")));
    EXPECT_EQ(editor->cut(row.id, 0), 27.5);
    EXPECT_EQ(editor->cutProblem(),
              QStringLiteral("Not a time: \u201c2x.5q\u201d. The cut stays 27.50; type it as 1:02.34."));
    EXPECT_FALSE(editor->setCutText(row.id, 1, QStringLiteral("zz")));
    EXPECT_EQ(editor->cutProblem(), QStringLiteral("Not a time: \u201czz\u201d. The cut stays empty; type it as 1:02.34."));
    EXPECT_TRUE(editor->setCutText(row.id, 0, QStringLiteral("27.40")));
    EXPECT_TRUE(editor->cutProblem().isEmpty());

    // The grid's cell shows the stored cut again and the grid carries the reason.
    CutGridModel grid(*editor);
    QTableView view;
    view.setModel(&grid);
    QObject::connect(&grid, &CutGridModel::typedProblem, &view, [&view](const QString& why) { showFieldProblem(&view, why); });
    EXPECT_FALSE(grid.setData(grid.index(0, 2), QStringLiteral("2x.5q"), Qt::EditRole));
    EXPECT_EQ(grid.data(grid.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("27.40"));
    EXPECT_EQ(fieldProblem(&view), editor->cutProblem());
    EXPECT_TRUE(grid.setData(grid.index(0, 2), QStringLiteral("27.30"), Qt::EditRole));
    EXPECT_TRUE(fieldProblem(&view).isEmpty());
}

// In the editor itself: a typo in a cell, left by Tab or by a click
// elsewhere, keeps the cut, shows it in the cell and is told in the
// sentence the grid carries, by the window too.
TEST_F(StandardEditor, ACellLeftWithATypoIsToldHoweverItIsLeft)
{
    TimeStandardSet set;
    set.designators = {{QUuid::createUuid(), "A", ""}, {QUuid::createUuid(), "B", ""}};
    StandardRow row = test::standardRow(Gender::female, Stroke::free, 50);
    row.faster = {{27.5, 30.0}};
    set.rows = {row};
    start(set);
    QObject owner;
    QStringList announced;
    setFieldProblemAnnouncer(&owner, [&announced](const QString& why) { announced << why; });
    // The editor owns its model, and sits in a window as on its page.
    StandardSetEditorModel* model = editor.release();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new StandardSetEditor(model, &window);
    layout->addWidget(view);
    window.resize(700, 500);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QTest::qWait(20);
    auto* grid = view->findChild<QTableView*>(QStringLiteral("cutGrid"));
    ASSERT_TRUE(grid);
    auto* other = view->findChild<QLineEdit*>();
    ASSERT_TRUE(other);
    for (const bool byTab : {true, false}) {
        SCOPED_TRACE(byTab ? "Tab" : "a click elsewhere");
        announced.clear();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 2));
        grid->edit(grid->currentIndex());
        QTest::qWait(10);
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && grid->isAncestorOf(cell));
        cell->selectAll();
        QTest::keyClicks(cell, QStringLiteral("2x.5q"));
        if (byTab)
            QTest::keyClick(cell, Qt::Key_Tab);
        else
            other->setFocus(Qt::MouseFocusReason);
        QTest::qWait(10);
        EXPECT_EQ(model->cut(row.id, 0), 27.5);
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("27.50"));
        const QString why = QStringLiteral("Not a time: \u201c2x.5q\u201d. The cut stays 27.50; type it as 1:02.34.");
        EXPECT_EQ(fieldProblem(grid), why);
        EXPECT_EQ(announced, QStringList{why});
        grid->closePersistentEditor(grid->currentIndex());
    }
}

TEST_F(StandardEditor, TypingAfterAStructuralStepIsUndoneBeforeIt)
{
    TimeStandardSet set;
    set.designators = {{QUuid::createUuid(), "D1", ""}};
    set.rows = {test::standardRow(Gender::female, Stroke::free, 50)};
    start(set);
    editor->addDesignator();
    // Typed after the step, as steps of their own.
    editor->setDesignatorCode(editor->set().designators[1].id, QStringLiteral("bb"));
    EXPECT_TRUE(editor->setCutText(set.rows[0].id, 0, QStringLiteral("29.99")));
    store->undo();
    store->undo();
    EXPECT_EQ(editor->set().designators.size(), 2u);
    store->undo();
    EXPECT_EQ(editor->set(), set);
}

TEST_F(StandardEditor, TypedFieldsWriteNamedStepsAndAGoneSetStoresNothing)
{
    TimeStandardSet set;
    set.name = QStringLiteral("Old");
    start(set);
    editor->setName(QStringLiteral("Age Group Motivational"));
    editor->setYear(QStringLiteral("2025"));
    editor->setDescription(QStringLiteral("AAAA to B"));
    EXPECT_EQ(editor->set().name, QStringLiteral("Age Group Motivational"));
    EXPECT_EQ(editor->set().year, QStringLiteral("2025"));
    EXPECT_EQ(editor->set().description, QStringLiteral("AAAA to B"));
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->undoNames(), (QStringList{"Edit Time Standard", "Edit Time Standard", "Edit Time Standard"}));

    // The set is deleted elsewhere: the stand-by set shows, edits store nothing.
    EXPECT_TRUE(edits::deleteStandards(*store, {setID}));
    const TeamDatabase before = store->db();
    editor->setName(QStringLiteral("X"));
    EXPECT_TRUE(editor->set().name.isEmpty());
    EXPECT_TRUE(editor->set().designators.empty());
    editor->addDesignator();
    EXPECT_EQ(store->db().standards, before.standards);
    EXPECT_EQ(store->undoNames().last(), QStringLiteral("Add Designator"));
}


namespace standard_set_editor_test {

// A set of three rows of one gender, each with a yards cut in the first
// column: 30, 31 and 32 seconds.
TimeStandardSet threeRowSet()
{
    TimeStandardSet set;
    set.designators = {{QUuid::createUuid(), "A", ""}, {QUuid::createUuid(), "B", ""}};
    for (int r = 0; r < 3; ++r) {
        StandardRow row = test::standardRow(Gender::female, Stroke::free, 50 << r);
        row.faster = {{30.0 + r}, {}, {}};
        set.rows.push_back(row);
    }
    return set;
}

// `rows` rows of one gender, each with a yards cut of 30 + its position in
// the first of two columns, the second column empty.
TimeStandardSet manyRowSet(int rows)
{
    TimeStandardSet set;
    set.name = QStringLiteral("Big");
    set.designators = {{QUuid::createUuid(), "A", ""}, {QUuid::createUuid(), "B", ""}};
    for (int r = 0; r < rows; ++r) {
        StandardRow row = test::standardRow(Gender::female, Stroke::free, 50 + r);
        row.faster = {{30.0 + r}, {}, {}};
        set.rows.push_back(row);
    }
    return set;
}

// The positions at which two states of a set's rows hold rows that are not
// one and the same stored row: what an edit between them copied.
std::vector<qsizetype> unsharedRows(const TimeStandardSet& a, const TimeStandardSet& b)
{
    std::vector<qsizetype> out;
    for (qsizetype i = 0; i < qsizetype(a.rows.size()) && i < qsizetype(b.rows.size()); ++i)
        if (&a.rows[i] != &b.rows[i])
            out.push_back(i);
    return out;
}

// A copy of a set in rows of its own. A copy that shares its rows with the
// store would see a write made into a shared row, and so hide it.
TimeStandardSet ownCopy(const TimeStandardSet& set)
{
    return TimeStandardSet::fromJson(set.toJson());
}

} // namespace standard_set_editor_test

// Keys typed into one cut cell are one step, undone at once; another cell
// is a step of its own; a row found by a position that no longer holds it is
// looked for.
TEST_F(StandardEditor, TypedCutsOfOneCellAreOneStepAndAStalePositionStillFindsTheRow)
{
    const TimeStandardSet set = standard_set_editor_test::threeRowSet();
    start(set);
    const QUuid middle = set.rows[1].id;
    for (const char* typed : {"2", "29", "29.5"})
        EXPECT_TRUE(editor->setCutText(middle, 1, QString::fromLatin1(typed), 1));
    EXPECT_EQ(store->undoNames(), QStringList{"Edit Time Standard"});
    EXPECT_EQ(editor->cut(middle, 1), 29.5);
    EXPECT_EQ(editor->set().rows[1].faster[0], (CutTimes{31.0, 29.5}));
    EXPECT_TRUE(editor->setCutText(set.rows[2].id, 0, QStringLiteral("33.00"), 2));
    EXPECT_EQ(store->undoNames(), (QStringList{"Edit Time Standard", "Edit Time Standard"}));

    // The first row goes: every later row stands one place earlier than the
    // positions given.
    editor->removeRow(set.rows[0].id);
    EXPECT_EQ(editor->cut(set.rows[2].id, 0, 2), 33.0);
    EXPECT_EQ(editor->cut(middle, 1, 1), 29.5);
    EXPECT_TRUE(editor->setCutText(middle, 0, QStringLiteral("28.00"), 1));
    EXPECT_EQ(editor->set().rows[0].faster[0], (CutTimes{28.0, 29.5}));
    EXPECT_EQ(editor->set().rows[1].faster[0], CutTimes{33.0});
    EXPECT_EQ(editor->cut(set.rows[0].id, 0, 0), 0);

    for (int i = 0; i < 4; ++i)
        store->undo();
    EXPECT_EQ(editor->set(), set);
}

// The first key typed into an empty cell of a set of many rows starts a step
// of its own beside a run of keys in another cell. Each step undoes and
// redoes to exactly the set it left, another set never changes, and each key
// copies only its row: every other row is still the very row the step before
// holds, so that the key costs its row, not the set.
TEST_F(StandardEditor, AFirstKeyIntoAnEmptyCellOfALargeSetUndoesExactlyAndCopiesOnlyItsRow)
{
    using standard_set_editor_test::ownCopy;
    using standard_set_editor_test::unsharedRows;
    // Enough rows that one edited row stands in the middle of the set and
    // the other among its last.
    const TimeStandardSet set = standard_set_editor_test::manyRowSet(1000);
    TimeStandardSet other = standard_set_editor_test::threeRowSet();
    other.name = QStringLiteral("Other");
    start(set, {other});
    const TimeStandardSet original = ownCopy(editor->set());
    const TimeStandardSet stored = editor->set();

    // A run of keys into a cut that holds a time.
    const QUuid runRow = set.rows[300].id;
    for (const char* typed : {"2", "27", "27.1"})
        EXPECT_TRUE(editor->setCutText(runRow, 0, QString::fromLatin1(typed), 300));
    const TimeStandardSet afterRun = ownCopy(editor->set());
    const TimeStandardSet storedAfterRun = editor->set();
    EXPECT_EQ(unsharedRows(stored, storedAfterRun), std::vector<qsizetype>{300});

    // The first key into an empty cell, then one more in it.
    const QUuid emptyRow = set.rows[998].id;
    ASSERT_EQ(editor->cut(emptyRow, 1, 998), 0);
    EXPECT_TRUE(editor->setCutText(emptyRow, 1, QStringLiteral("2"), 998));
    EXPECT_EQ(store->undoNames(), (QStringList{"Edit Time Standard", "Edit Time Standard"}));
    EXPECT_EQ(unsharedRows(storedAfterRun, editor->set()), std::vector<qsizetype>{998});
    EXPECT_EQ(unsharedRows(store->undoStack().last().database.standards[0], editor->set()),
              std::vector<qsizetype>{998});
    EXPECT_TRUE(editor->setCutText(emptyRow, 1, QStringLiteral("29.5"), 998));
    EXPECT_EQ(store->undoNames().size(), 2);
    const TimeStandardSet typed = ownCopy(editor->set());
    EXPECT_EQ(typed.rows[998].faster[0], (CutTimes{30.0 + 998, 29.5}));
    EXPECT_EQ(typed.rows[300].faster[0], CutTimes{27.1});

    struct Stop {
        const char* step;
        void (DatabaseStore::*move)();
        const TimeStandardSet* expected;
    };
    const Stop stops[] = {
        {"undo of the first key's step", &DatabaseStore::undo, &afterRun},
        {"redo of it", &DatabaseStore::redo, &typed},
        {"undo again", &DatabaseStore::undo, &afterRun},
        {"undo of the run", &DatabaseStore::undo, &original},
        {"redo of the run", &DatabaseStore::redo, &afterRun},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.step);
        (store.get()->*stop.move)();
        ASSERT_EQ(store->db().standards.size(), 2);
        EXPECT_EQ(editor->set(), *stop.expected);
        EXPECT_EQ(store->db().standards[1], other);
        EXPECT_EQ(editor->cut(emptyRow, 1, 998), stop.expected->rows[998].faster[0][1]);
    }
}

// A typed cut redraws its own row of the grid, nothing else; any other
// change (an undo, a removed row) draws the grid again, so that every cell
// shows the stored set.
TEST_F(StandardEditor, ATypedCutRedrawsItsRowAndOtherChangesTheWholeGrid)
{
    const TimeStandardSet set = standard_set_editor_test::threeRowSet();
    start(set);
    StandardSetEditor widget(new StandardSetEditorModel(*store, *page, setID));
    CutGridModel& grid = *widget.gridModel();
    ASSERT_EQ(grid.rowCount(), 3);
    const auto shown = [&](int row, int designator) {
        return grid.data(grid.index(row, 2 + designator), Qt::DisplayRole).toString();
    };

    std::vector<std::pair<int, int>> redrawn;
    int resets = 0;
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, &grid,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         redrawn.emplace_back(from.row(), to.row());
                     });
    QObject::connect(&grid, &QAbstractItemModel::modelReset, &grid, [&] { ++resets; });

    for (const char* typed : {"2", "28", "28.75"}) {
        SCOPED_TRACE(typed);
        redrawn.clear();
        EXPECT_TRUE(grid.setData(grid.index(1, 3), QString::fromLatin1(typed), Qt::EditRole));
        ASSERT_FALSE(redrawn.empty());
        for (const auto& [from, to] : redrawn) {
            EXPECT_EQ(from, 1);
            EXPECT_EQ(to, 1);
        }
    }
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(shown(1, 1), QStringLiteral("28.75"));

    // Undo: the cell shows the stored cut again.
    store->undo();
    EXPECT_EQ(shown(1, 1), QString());
    EXPECT_EQ(shown(1, 0), QStringLiteral("31.00"));

    // A removed row: the rows below move up and show their own cuts; a cut
    // typed there goes to that row.
    widget.model().removeRow(set.rows[0].id);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(shown(0, 0), QStringLiteral("31.00"));
    EXPECT_EQ(shown(1, 0), QStringLiteral("32.00"));
    EXPECT_TRUE(grid.setData(grid.index(1, 2), QStringLiteral("31.5"), Qt::EditRole));
    EXPECT_EQ(editor->set().rows[1].id, set.rows[2].id);
    EXPECT_EQ(editor->set().rows[1].faster[0], CutTimes{31.5});
    EXPECT_EQ(shown(1, 0), QStringLiteral("31.50"));
    EXPECT_EQ(shown(0, 0), QStringLiteral("31.00"));
}

} // namespace
} // namespace qvl
