// The pages' widgets over a small database: what they show, that typing in
// a cell reaches the store and a refresh spares the field being typed in,
// the match sheet's size, and pictures for people to look at (written under
// $QVL_SHOTS_DIR/standards/ when that is set).

#include "performance_fixture.h"
#include "store/document/document_coding.h"
#include "store/files/backup_file_io.h"

#include "common/gui_test_support.h"
#include "ui/appearance.h"
#include "ui/empty_state.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_metrics.h"
#include "views/performance/performance_pages.h"
#include "views/performance/record_match_sheet.h"
#include "views/performance/record_set_editor.h"
#include "views/performance/set_list_frame.h"
#include "views/performance/standard_set_editor.h"

#include <QApplication>
#include <QScreen>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::PerformanceStore;

// Sample data whose positions the tests rely on: the motivational standards and the team records
// come first in their lists, and the row and column numbers used below follow from the order built
// here.
TeamDatabase sampleDatabase()
{
    test::SwimFixture f = test::makeSwimFixture();
    TimeStandardSet motivational;
    motivational.name = QStringLiteral("Age Group Motivational 2025");
    motivational.year = QStringLiteral("2025");
    motivational.description = QStringLiteral("USA-S motivational times, 11-12");
    // The position in this list is the cut's index, so AAAA is 0, AAA is 1 and B is 5. The loop
    // over c below must cover the same six.
    for (const char* code : {"AAAA", "AAA", "AA", "A", "BB", "B"})
        motivational.designators.push_back({QUuid::createUuid(), QString::fromLatin1(code), QString()});
    addStandardEventRows(motivational, Gender::female, Course::scy);
    for (StandardRow& row : motivational.rows) {
        // Seconds grow with distance and each slower level adds 4.5 percent of the base. For an
        // individual 100 free the base is 100 × 0.56 = 56.00, so AAAA is 56.00, AAA 58.52 and B
        // 68.60.
        const double base = row.distance * (row.stroke == Stroke::free ? 0.56 : 0.64) * (row.isRelay ? 0.9 : 1.0);
        for (qint64 c = 0; c < 6; ++c)
            row.setFaster(base * (1.0 + 0.045 * double(c)), Course::scy, c);
    }
    TimeStandardSet champs;
    champs.name = QStringLiteral("LSC Championship Cuts");
    champs.designators.push_back({QUuid::createUuid(), QStringLiteral("CUT"), QString()});
    addStandardEventRows(champs, Gender::male, Course::lcm);
    f.db.standards = {motivational, champs};

    RecordSet team;
    team.name = QStringLiteral("Riverside Team Records");
    team.course = Course::scy;
    addStandardEventRows(team, Gender::female);
    // These references point into team.rows, so they must be finished with before the dive is
    // appended below, which may move the rows in memory.
    RecordRow& free100 = team.rows[1];
    free100.time = 57.90;
    free100.holder = QStringLiteral("Moreau, Eve");
    free100.team = QStringLiteral("RVA");
    free100.meetName = QStringLiteral("Summer Champs");
    free100.date = f.summer.startDate;
    free100.isTie = true;
    RecordRow& back100 = team.rows[7];
    back100.time = 62.15;
    back100.holder = QStringLiteral("Lindqvist, Ada");
    back100.team = QStringLiteral("RVA");
    back100.meetName = QStringLiteral("Spring Invite");
    // For diving the distance is the board's height in metres and the time field holds a score,
    // here 245.5 points.
    RecordRow dive = test::recordRow(Gender::female, Stroke::diving, 1, 245.5, QStringLiteral("Lindqvist, Ada"));
    team.rows.push_back(dive);
    RecordSet pool;
    pool.name = QStringLiteral("Pool Records");
    pool.course = Course::lcm;
    f.db.recordSets = {team, pool};
    // Against the records above, Ada's 57.90 equals the 100 free, Eve's 56.80 beats it, and 61.40
    // beats the 62.15 in the 100 back. The fly swim meets an event with no record time filled in.
    // All four use swimOf's default course, the same as the team set's.
    f.db.results = {
        test::swimOf(f.spring, f.ada, Stroke::free, 100, 57.90),
        test::swimOf(f.summer, f.eve, Stroke::free, 100, 56.80),
        test::swimOf(f.summer, f.ada, Stroke::back, 100, 61.40),
        test::swimOf(f.summer, f.eve, Stroke::fly, 100, 63.05),
    };
    return f.db;
}

class PerformanceViews : public ::testing::Test {
protected:
    // The palette is application-wide, so the light one is put back for whatever test runs next.
    void TearDown() override { QApplication::setPalette(lightPalette()); }
};

TEST_F(PerformanceViews, AnEmptyDatabaseShowsTheEmptyStateWithNothingToDuplicateOrDelete)
{
    PerformanceStore store;
    StandardsView page(store);
    page.resize(900, 600);
    page.show();
    EXPECT_FALSE(page.frame()->duplicateButton()->isEnabled());
    EXPECT_FALSE(page.frame()->minusButton()->isEnabled());
    EXPECT_TRUE(page.frame()->plusButton()->isEnabled());
    EXPECT_NE(qobject_cast<EmptyState*>(page.frame()->detail()), nullptr);

    // Adding a set also selects it: the detail changes from the empty state to an editor, which is
    // why detail() is fetched again instead of being kept from before the click.
    page.frame()->plusButton()->click();
    EXPECT_TRUE(page.frame()->minusButton()->isEnabled());
    EXPECT_NE(qobject_cast<StandardSetEditor*>(page.frame()->detail()), nullptr);
    EXPECT_EQ(page.frame()->list()->model()->rowCount(), 1);
}

TEST_F(PerformanceViews, TypingInACutCellWritesAndRefreshesSpareTheFocusedField)
{
    PerformanceStore store(sampleDatabase());
    StandardsView page(store);
    page.resize(1100, 700);
    page.show();
    const QUuid setID = store.db().standards[0].id;
    page.model().selectOnly(setID);
    auto* editor = qobject_cast<StandardSetEditor*>(page.frame()->detail());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->codeFields().size(), 6u);
    EXPECT_EQ(editor->gridModel()->rowCount(), 23);
    // Two columns come before the cuts, so the cut at index i sits in column i + 2.
    EXPECT_EQ(editor->gridModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("AAAA"));

    CutGridModel* grid = editor->gridModel();
    // Column 3 is cut index 3 − 2 = 1, which is why the model is asked for cut 1 below.
    const QModelIndex cell = grid->index(1, 3); // 100 free, AAA
    const QUuid rowID = grid->rowID(1);
    EXPECT_TRUE(grid->setData(cell, QStringLiteral("1:05.30"), Qt::EditRole));
    // "1:05.30" is read as 60 + 5.30 = 65.3 seconds, and the cell writes it back in the form it
    // was typed.
    EXPECT_DOUBLE_EQ(editor->model().cut(rowID, 1), 65.3);
    EXPECT_EQ(grid->data(cell, Qt::DisplayRole).toString(), QStringLiteral("1:05.30"));
    // Text that is not a time is refused, and the earlier cut stays in place.
    EXPECT_FALSE(grid->setData(cell, QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(grid->data(cell, Qt::DisplayRole).toString(), QStringLiteral("1:05.30"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Time Standard"));

    // A change from elsewhere while the name is being typed: the field keeps
    // its text and cursor; the other fields follow the store.
    QLineEdit* name = editor->nameField();
    page.activateWindow();
    QApplication::setActiveWindow(&page);
    name->setFocus();
    // Focus needs an active window and can arrive late, so the test waits for it. Without focus
    // the field would not count as being typed in and the checks below would mean nothing.
    ASSERT_TRUE(test::waitUntil([&] { return name->hasFocus(); }, 2000));
    name->setText(QStringLiteral("Age Group Mot"));
    // Position 5 is inside the 13 characters. A refresh that set the text again would push the
    // cursor to the end, so this catches a rewrite even with identical text.
    name->setCursorPosition(5);
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.standards[0].name = QStringLiteral("Renamed elsewhere");
        db.standards[0].year = QStringLiteral("2026");
    }));
    EXPECT_EQ(name->text(), QStringLiteral("Age Group Mot"));
    EXPECT_EQ(name->cursorPosition(), 5);
    // The year changed in the same mutation as the name. Seeing it here proves the refresh did run
    // and passed over the name field on purpose.
    EXPECT_EQ(editor->yearField()->text(), QStringLiteral("2026"));
    // The course picker changes the page's course and shows that course's
    // (empty) cuts; nothing is stored.
    store.setDirtyForTest(false);
    editor->coursePicker()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
    // signal is sent by hand.
    Q_EMIT editor->coursePicker()->activated(2);
    EXPECT_EQ(page.model().course(), Course::lcm);
    EXPECT_EQ(grid->data(cell, Qt::DisplayRole).toString(), QString());
    // The flag was cleared just before the switch because the earlier edits changed the store;
    // what is tested is the course switch alone.
    EXPECT_FALSE(store.isDirty());
}

TEST_F(PerformanceViews, RecordTableWritesTypedHolderAndShowsTheTie)
{
    PerformanceStore store(sampleDatabase());
    RecordsView page(store);
    page.resize(1200, 700);
    page.show();
    const QUuid setID = store.db().recordSets[0].id;
    page.model().selectOnly(setID);
    auto* editor = qobject_cast<RecordSetEditor*>(page.frame()->detail());
    ASSERT_NE(editor, nullptr);
    RecordRowsModel* rows = editor->rowsModel();
    // The 23 standard events plus the dive.
    ASSERT_EQ(rows->rowCount(), 24);
    // The open 1 m dive sorts after the individual swims, before the relays.
    EXPECT_EQ(rows->data(rows->index(18, RecordRowsModel::event), Qt::DisplayRole).toString(),
              QStringLiteral("1 m Diving"));
    // A diving score is shown as a number with two decimals, 245.50 in the C locale, not as a
    // time, which would read 4:05.50.
    EXPECT_EQ(rows->data(rows->index(18, RecordRowsModel::record), Qt::DisplayRole).toString(),
              QLocale().toString(245.5, 'f', 2));
    EXPECT_EQ(rows->data(rows->index(1, RecordRowsModel::tie), Qt::DisplayRole).toString(), QStringLiteral("TIE"));

    const QModelIndex holder = rows->index(0, RecordRowsModel::holder);
    for (const QString& typed : {QStringLiteral("K"), QStringLiteral("Ka"), QStringLiteral("Kai")})
        EXPECT_TRUE(rows->setData(holder, typed, Qt::EditRole));
    EXPECT_EQ(store.db().recordSets[0].rows[0].holder, QStringLiteral("Kai"));
    // The store starts with empty undo stacks, so the single entry comes from the three edits
    // being merged.
    EXPECT_EQ(store.undoStack().size(), 1) << "the holder typed key by key is one step";

    // The context menu's words follow the rows it applies to.
    std::unique_ptr<QMenu> one(editor->makeContextMenu(rows->rowID(0)));
    EXPECT_EQ(one->actions().last()->text(), QStringLiteral("Delete Row…"));
    // With both rows selected and the menu asked for on one of them, the action covers the whole
    // selection and its text turns plural.
    editor->model().setRowSelection({rows->rowID(0), rows->rowID(1)});
    std::unique_ptr<QMenu> two(editor->makeContextMenu(rows->rowID(1)));
    EXPECT_EQ(two->actions().last()->text(), QStringLiteral("Delete Rows…"));
    // With no row under the pointer the menu is still built, but everything in it except
    // separators is disabled. The caller owns each returned menu.
    std::unique_ptr<QMenu> none(editor->makeContextMenu(std::nullopt));
    for (QAction* action : none->actions())
        EXPECT_TRUE(action->isSeparator() || !action->isEnabled());
}

TEST_F(PerformanceViews, MatchSheetOpensFromTheEditorAndTakesItsZoomedSize)
{
    PerformanceStore store(sampleDatabase());
    RecordsView page(store);
    // The zoom is set on the page before the sheet exists, so the sheet has to take it over from
    // the page when it opens.
    ZoomEnvironment::setZoom(&page, 1.5);
    page.resize(1400, 900);
    page.show();
    page.model().selectOnly(store.db().recordSets[0].id);
    page.model().setShowMatch(true);
    RecordMatchSheet* sheet = page.matchSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    test::settle(100);
    // 760 × 430 at zoom 1.5 is 1140 × 645, held within the screen (the
    // offscreen screen of the tests is narrower).
    EXPECT_EQ(zoomedSheetSize(QSizeF(760, 430), 1.5, std::nullopt), QSizeF(1140, 645));
    // The expected size comes from the same function with the real screen as its limit, so the
    // check holds on screens of different widths. The height check below needs a screen with room
    // for 645.
    const QSizeF expected = zoomedSheetSize(QSizeF(760, 430), 1.5,
                                            QSizeF(QGuiApplication::primaryScreen()->availableGeometry().size()));
    EXPECT_EQ(sheet->size(), expected.toSize());
    EXPECT_EQ(sheet->height(), 645);
    EXPECT_EQ(sheet->footer()->text(), QStringLiteral("%1 matches").arg(sheet->items()->rowCount()));
    EXPECT_TRUE(sheet->updateButton()->isDefault());
    sheet->reject();
    // Rejecting the sheet has to switch the model's flag off too, or the page would still believe
    // the sheet is open. The wait allows for that happening a little later.
    EXPECT_TRUE(test::waitUntil([&] { return !page.model().showMatch(); }));
}

// The parameter is true for the dark scheme and false for the light one.
class PerformanceShots : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { QApplication::setPalette(lightPalette()); }
};

TEST_P(PerformanceShots, PagesEditorsAndTheMatchSheet)
{
    const bool dark = GetParam();
    const QPalette scheme = dark ? darkPalette() : lightPalette();
    // Set before any page is built, so widgets start with this scheme; each page is then given the
    // same palette directly.
    QApplication::setPalette(scheme);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    PerformanceStore store(sampleDatabase());
    // The same database as a document, to open in the application by hand.
    const QString folder = qEnvironmentVariable("QVL_SHOTS_DIR");
    // Both schemes use the same data, so only the light run writes the document. With the variable
    // unset the folder is empty and nothing is written.
    if (!folder.isEmpty() && !dark)
        qvl::writeFileAtomically(QDir(folder).filePath(QStringLiteral("standards/sample.rurozu")),
                                           qvl::encodeDatabase(store.db()));

    StandardsView standards(store);
    standards.setPalette(scheme);
    standards.resize(1100, 720);
    // Selecting the first set puts its editor in the picture.
    standards.model().selectOnly(store.db().standards[0].id);
    standards.show();
    test::settle(150);
    test::checkScreenshot(standards, QStringLiteral("standards/standards") + suffix, &scheme);

    RecordsView records(store);
    records.setPalette(scheme);
    records.resize(1200, 720);
    records.model().selectOnly(store.db().recordSets[0].id);
    records.show();
    test::settle(150);
    test::checkScreenshot(records, QStringLiteral("standards/records") + suffix, &scheme);

    records.model().setShowMatch(true);
    ASSERT_NE(records.matchSheet(), nullptr);
    // The picture is of the matches found: on a busy machine the search may
    // still be running after a fixed pause.
    EXPECT_TRUE(test::waitUntil([&] { return records.matchSheet()->searchingLine()->isHidden(); }));
    test::settle(150);
    test::checkScreenshot(*records.matchSheet(), QStringLiteral("standards/record-match") + suffix, &scheme);
    // Closes the sheet while the page and its store are still alive.
    records.matchSheet()->reject();
}

// The generator names the two runs "light" and "dark" in place of the indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(Schemes, PerformanceShots, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

} // namespace
} // namespace qvl
