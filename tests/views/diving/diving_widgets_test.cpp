// The diving entry pane on screen (offscreen): the Entries page's host shows
// it for a diving event, ticking enters with a blank sheet and opens it, Tab
// goes from a diver into the sheet, codes typed into the sheet are written
// key by key without undo steps, and the dive-table sheet hands a dive back.
// Also the pictures of the pane, a sheet with problems and the picker.

#include "common/gui_test_support.h"
#include "diving_fixture.h"
#include "ui/widget_test_support.h"

#include "analysis/diving/dive_list_validator.h"
#include "model/dd_column.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "ui/flow_context.h"
#include "ui/select_all_fields.h"
#include "ui/zoom_environment.h"
#include "views/diving/dive_sheet_editor.h"
#include "views/diving/dive_table_picker.h"
#include "views/diving/diving_entry_pane.h"
#include "views/common/elided_label.h"
#include "views/diving/score_sheet_editor.h"
#include "views/entries/entries_by_event.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace diving_widgets_test {
namespace {

// Tests the diving entry pane inside its host, the dive sheet editor and table picker reached from
// it, and the score sheet dialog. show builds a host over the seeded store, selects an event and
// hands back the pane; from there a test goes on to the editor and its picker. Checks look at the
// widgets and at the store, through stored and the undo stack. The score sheet needs no host:
// addResult writes a result and the dialog opens on its id. Tests that loop over events or
// palettes drop view within each pass, before show builds the next. DivingShots reuses the fixture
// for screenshots.
class DivingWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        installDivingEntryPane();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
    }
    // The host goes first, so its widgets take no part in the palette change; the light palette is
    // put back because a picture test may have left the dark one set.
    void TearDown() override
    {
        view.reset();
        QApplication::setPalette(lightPalette());
    }
    // Returns null when the window does not come up or when the host shows some other pane, so
    // callers assert on the result first. The pane belongs to view: the pointer dies with the next
    // view.reset() or show.
    DivingEntryPane* show(const MeetEvent& event)
    {
        // The new host is built before the assignment destroys the old one, so without a reset
        // beforehand two would exist for a moment.
        view = std::make_unique<EntriesByEvent>(store, f.meet.id, f.sharks.id, nullptr, defaults.get());
        view->resize(1280, 720);
        if (!test::showAndActivate(view.get()))
            return nullptr;
        view->selectEvent(event.id);
        test::settle(100);
        return qobject_cast<DivingEntryPane*>(view->pane());
    }
    // The pointer leads into the store's own list, so use it before the next write and call again
    // afterwards. Null means that the athlete has no entry in the event.
    const MeetEntry* stored(const Athlete& athlete, const MeetEvent& event) const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.athleteID == athlete.id && e.eventID == event.id)
                return &e;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::DivingFixture f = test::makeDivingFixture();
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    std::unique_ptr<EntriesByEvent> view;
};

TEST_F(DivingWidgetsTest, HostShowsThePaneAndTickingEntersWithABlankSheetShown)
{
    DivingEntryPane* pane = show(f.noNumber);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->boardLabel()->text(), QStringLiteral("6 dives \u00B7 High School (1M) DDs"));
    DivingEntryRowView* smith = pane->rowView(f.smith.id);
    ASSERT_NE(smith, nullptr);
    smith->tick()->click();
    test::settle(50);
    const MeetEntry* entry = stored(f.smith, f.noNumber);
    ASSERT_NE(entry, nullptr);
    // Six dives give six empty codes: the blank sheet has its full length from the start.
    EXPECT_EQ(entry->diveList, QStringList(6, QString()));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
    EXPECT_EQ(pane->selectedAthlete(), f.smith.id);
    ASSERT_NE(pane->editor(), nullptr);
    EXPECT_EQ(pane->editor()->shownRows(), 6);
    EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("1 entered"));

    // The same pane follows the host to another diving event.
    view->selectEvent(f.six.id);
    test::settle(50);
    EXPECT_EQ(view->pane(), pane);
    EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("1 entered (2 in all)"));
    EXPECT_FALSE(pane->editor()) << "Smith has no entry in this event";
    ASSERT_NE(pane->enterButton(), nullptr);
    EXPECT_EQ(pane->enterButton()->text(), QStringLiteral("Enter Smith, Ann"));
}

TEST_F(DivingWidgetsTest, TabOnAnEnteredDiverGoesIntoTheSheetAndTypedCodesAreWrittenKeyByKey)
{
    DivingEntryPane* pane = show(f.six);
    ASSERT_NE(pane, nullptr);
    view->focusEventList();
    test::press(Qt::Key_Tab);
    ASSERT_TRUE(pane->flowContext()->at());
    const QUuid first = pane->rows().front().id;
    EXPECT_EQ(pane->flowContext()->at()->row, first);

    // Down to the entered diver, then Tab into her sheet.
    while (pane->flowContext()->at() && pane->flowContext()->at()->row != f.inactive.id)
        test::press(Qt::Key_Down);
    // The loop above also ends when the pane has no current cell, so this tells reaching the
    // entered diver from losing the focus on the way.
    ASSERT_EQ(pane->selectedAthlete(), f.inactive.id);
    test::press(Qt::Key_Tab);
    test::settle(80);
    DiveSheetEditor* editor = pane->editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->flowContext()->at());
    // Tab lands on the sheet's own fields, not on the first dive, and the pane gives up its
    // current cell, so the two flow contexts do not both claim one.
    EXPECT_EQ(*editor->flowContext()->at(), (FlowFocus{DiveSheetModel::sheetFieldsRowID(), 0}));
    EXPECT_FALSE(pane->flowContext()->at());

    // Typing into row 2's code field: one write per key, no undo step, and
    // the field shows upper case with the cursor where it was.
    QLineEdit* code = editor->rowView(1).code;
    // Rows count from zero here: index 1 is the sheet's second dive, in rowView, diveRowID and
    // diveList alike.
    editor->flowContext()->move({DiveSheetModel::diveRowID(1), DiveSheetColumn::code}, FlowCellKind::text);
    test::settle(200);
    ASSERT_TRUE(code->hasFocus());
    const qsizetype depth = store.undoStack().size();
    int writes = 0;
    // Counts store changes, not keystrokes: the four characters of 401b must give four writes.
    // With code as context, the connection ends when the field is destroyed.
    QObject::connect(&store, &StoreFace::databaseChanged, code, [&writes] { ++writes; });
    test::typeText(QStringLiteral("401b"));
    test::settle(30);
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(code->text(), QStringLiteral("401B"));
    EXPECT_EQ(code->cursorPosition(), 4);
    // The typing does land on the undo stack: it must be deeper than before, with Edit Dive Sheet
    // on top, though the number of steps added is not checked.
    EXPECT_GT(store.undoStack().size(), depth);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Dive Sheet"));
    EXPECT_EQ(stored(f.inactive, f.six)->diveList->at(1), QStringLiteral("401B"));
    EXPECT_FALSE(editor->rowView(1).name->text().isEmpty());
}

TEST_F(DivingWidgetsTest, ThePickerOpensOnTheFirstGroupAndHandsBackTheCodeKeepingTheMark)
{
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) {
        // The trailing V is the mark that must survive the choice of another dive: 203BV becomes
        // 105BV, though the item picked from the table holds plain 105B.
        db.entries.append(test::makeDiveEntry(f.meet, f.threeMeter, f.smith, {QStringLiteral("203BV")}));
    }));
    DivingEntryPane* pane = show(f.threeMeter);
    ASSERT_NE(pane, nullptr);
    pane->selectAthlete(f.smith.id);
    DiveSheetEditor* editor = pane->editor();
    ASSERT_NE(editor, nullptr);

    editor->openPicker(0);
    DiveTablePicker* picker = editor->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->titleLabel()->text(), QStringLiteral("Dive Table (3 Meter)"));
    // The sheet holds a code that starts with 2, yet the table opens on group 1: the current code
    // does not steer it.
    EXPECT_EQ(picker->groups()->checkedId(), 1);
    EXPECT_EQ(picker->width(), 620);
    // Leaves another group and a search text behind, so the second opening can show that neither
    // is carried over.
    picker->chooseGroup(6);
    picker->setSearchText(QStringLiteral("x"));
    picker->reject(); // Escape: the editor closes the sheet
    test::settle(30);
    EXPECT_FALSE(editor->picker());
    EXPECT_EQ(stored(f.smith, f.threeMeter)->diveList->at(0), QStringLiteral("203BV"));

    editor->openPicker(0);
    picker = editor->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->groups()->checkedId(), 1) << "each opening starts on Forward";
    EXPECT_TRUE(picker->model().search().isEmpty());
    EXPECT_FALSE(picker->useButton()->isEnabled());
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < picker->list()->count(); ++i) {
        if (picker->list()->item(i)->data(Qt::UserRole).toString() == QStringLiteral("105B"))
            item = picker->list()->item(i);
    }
    ASSERT_NE(item, nullptr);
    // Emits the list's signal in place of a real double click, which would need the item's
    // position on screen.
    Q_EMIT picker->list()->itemDoubleClicked(item);
    test::settle(30);
    EXPECT_FALSE(editor->picker());
    EXPECT_EQ(stored(f.smith, f.threeMeter)->diveList->at(0), QStringLiteral("105BV"));
}

TEST_F(DivingWidgetsTest, RowsShowTheCodesDiveAndWarningsAsPlainText)
{
    f.smith.firstName = QStringLiteral("<b>Ann</b>");
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) {
        // Tags and an ampersand in a name: a label that guessed its format could show Ann in bold.
        // Index 0 has to be Smith, as the pane is later asked for f.smith.id.
        db.athletes[0].firstName = QStringLiteral("<b>Ann</b> & Co");
        db.entries.append(
            test::makeDiveEntry(f.meet, f.threeMeter, db.athletes[0], {QStringLiteral("104A"), QStringLiteral("12a")}));
    }));
    DivingEntryPane* pane = show(f.threeMeter);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->rowView(f.smith.id)->nameLabel()->textFormat(), Qt::PlainText);
    pane->selectAthlete(f.smith.id);
    DiveSheetEditor* editor = pane->editor();
    ASSERT_NE(editor, nullptr);
    // 104A is read as a dive but has no DD on this board, while 12a in the next row is no code at
    // all, so each row gives its own message.
    EXPECT_EQ(editor->rowView(0).dd->text(), QStringLiteral("n/a"));
    EXPECT_EQ(editor->rowView(0).dd->toolTip(), QStringLiteral("No DD from the 3 Meter board"));
    EXPECT_EQ(editor->rowView(1).name->text(), QStringLiteral("Not a dive code yet"));
    // Row 2 lies past the two codes given, so it is blank: it shows the sample code and has
    // nothing to mark as voluntary.
    EXPECT_TRUE(editor->rowView(2).code->placeholderText() == QStringLiteral("401B"));
    EXPECT_FALSE(editor->rowView(2).voluntary->isEnabled());
    EXPECT_FALSE(editor->removeButton()->isEnabled());
    EXPECT_TRUE(editor->copyButton()->isEnabled()) << "her sheet of the earlier meet";
    EXPECT_FALSE(editor->checkLines().isEmpty());

    // Removing her entry keeps her selected, with the button that enters her.
    pane->model().setConfirm([](const QString&, const QString&, const QString&) { return true; });
    pane->setEntered(f.smith.id, false);
    test::settle(30);
    EXPECT_EQ(pane->selectedAthlete(), f.smith.id);
    ASSERT_NE(pane->enterButton(), nullptr);
    // A single ampersand in button text marks a shortcut letter in Qt, so the one in the name is
    // doubled to show as itself.
    EXPECT_EQ(pane->enterButton()->text(), QStringLiteral("Enter Smith, <b>Ann</b> && Co"));
}

// A diving result of Smith in the 3 m event with the given sheet.
QUuid addResult(StoreFace& store, const test::DivingFixture& f, std::vector<DiveScore> sheet)
{
    SwimResult r;
    r.meetID = f.meet.id;
    r.eventID = f.threeMeter.id;
    r.eventNumber = f.threeMeter.number;
    r.athleteID = f.smith.id;
    r.teamID = f.sharks.id;
    r.gender = Gender::female;
    r.stroke = Stroke::diving;
    r.diveSheet = std::move(sheet);
    // Works from r.diveSheet because sheet was moved from on the line before.
    r.divePointsTotal = DiveListValidator::sheetPoints(*r.diveSheet);
    EXPECT_TRUE(store.mutateWithoutUndo([r](TeamDatabase& db) { db.results.append(r); }));
    return r.id;
}

// The DD is given by hand rather than looked up, so a test states all the numbers that a dive's
// score is worked out from.
DiveScore scored(const char* code, double dd, std::vector<double> awards, bool failed = false)
{
    DiveScore d;
    d.code = QString::fromLatin1(code);
    d.dd = dd;
    d.awards = std::move(awards);
    d.isFailed = failed;
    return d;
}

TEST_F(DivingWidgetsTest, ScoreSheetShowsThePanelsColumnsAndMakesOneUndoStepPerButton)
{
    const QUuid id = addResult(store, f, {scored("201B", 2.0, {6, 7, 7, 8}), scored("301B", 2.0, {5, 5, 5, 5})});
    ScoreSheetDialog dialog(store, id, 1.0);
    ASSERT_TRUE(test::showAndActivate(&dialog));
    ScoreSheetEditor* editor = dialog.editor();
    EXPECT_EQ(editor->columnTitles(),
              (QStringList{"#", "Code", "V", "DD", "J1", "J2", "J3", "J4", "Failed", "Net", "Score"}));
    EXPECT_EQ(editor->judgesPicker()->count(), 4);
    // The awards 6, 7, 7 and 8 average 7; three times that is the net 21.00, and times DD 2.0 it
    // makes 42.00.
    EXPECT_EQ(editor->rowView(0).net->text(), QStringLiteral("21.00"));
    EXPECT_EQ(editor->rowView(0).points->text(), QStringLiteral("42.00"));
    EXPECT_TRUE(dialog.doneButton()->isDefault());

    const qsizetype depth = store.undoStack().size();
    editor->addButton()->click();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Dive"));
    EXPECT_EQ(editor->shownRows(), 3);
    editor->removeButton()->click();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Dive"));
    editor->judgesPicker()->setCurrentIndex(editor->judgesPicker()->findData(5));
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
    // emits it to act as the user.
    Q_EMIT editor->judgesPicker()->activated(editor->judgesPicker()->currentIndex());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Judge Panel"));
    // Add, remove and panel change make one step each: three more than at the start. The failed
    // box below brings the fourth.
    EXPECT_EQ(store.undoStack().size(), depth + 3);
    EXPECT_EQ(editor->rowView(0).awards.size(), 5u);

    // A failed box clicked: "—", 0.00 and a step of its own.
    editor->rowView(1).failed->click();
    EXPECT_EQ(editor->rowView(1).net->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(editor->rowView(1).points->text(), QStringLiteral("0.00"));
    EXPECT_EQ(store.undoStack().size(), depth + 4);
}

TEST_F(DivingWidgetsTest, TheSheetFitsItsColumnAtTheNarrowestWindowAndTheValidListChecksOut)
{
    // The list is first run through the validator on its own, so a failure further down points at
    // the pane and not at the list.
    const QStringList valid = test::validNfhs11List();
    EXPECT_TRUE(DiveListValidator::validate(valid, f.eleven.numDives, ddColumnForBoard(f.eleven.diveBoard, f.db),
                                            DiveListFormat::nfhs11)
                    .isEmpty());
    // A second sheet whose row 2 holds a note in place of a dive's name.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) {
        QStringList list = test::validNfhs11List();
        list[1] = QStringLiteral("12a");
        db.entries.append(test::makeDiveEntry(f.meet, f.eleven, f.smith, test::validNfhs11List()));
        db.entries.append(test::makeDiveEntry(f.meet, f.threeMeter, f.smith, list));
    }));
    for (const MeetEvent* event : {&f.eleven, &f.threeMeter}) {
        DivingEntryPane* pane = show(*event);
        ASSERT_NE(pane, nullptr);
        pane->selectAthlete(f.smith.id);
        test::settle(100);
        DiveSheetEditor* editor = pane->editor();
        ASSERT_NE(editor, nullptr);
        auto* scroll = editor->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the sheet scrolls sideways";
        const QRect visible = scroll->viewport()->rect();
        for (QWidget* part : std::initializer_list<QWidget*>{editor->rowView(0).group, editor->rowView(0).dd,
                                                             editor->clearButton(), editor->totalLabel()}) {
            // Both rectangles are in viewport coordinates, and QRect::right() is the last column
            // inside: in a viewport 400 wide it is 399, so a part at x 300 and 100 wide just fits.
            const QRect at(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
            EXPECT_LE(at.right(), visible.right()) << part->metaObject()->className();
        }
        // Every dive name either fits or is shortened with its full text at hand.
        for (qint64 i = 0; i < editor->shownRows(); ++i) {
            const ElidedLabel* name = editor->rowView(i).name;
            if (name->text() != name->fullText()) {
                EXPECT_TRUE(name->text().endsWith(QChar(0x2026)));
                EXPECT_EQ(name->toolTip(), name->fullText());
            }
        }
        const QStringList problems = test::pictureProblems(*view);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        // event points at the fixture's own events, so comparing addresses tells which pass this
        // is. The list for the other event has 12a in its second row and is not expected to check
        // out.
        if (event == &f.eleven) {
            EXPECT_EQ(editor->checkLines(), QStringList{QStringLiteral("The list checks out.")});
        }
        // Drops the host before show builds the next, and with it pane, editor and scroll.
        view.reset();
    }
}

// ----- pictures -----

class DivingShots : public DivingWidgetsTest {
protected:
    // The application palette is set before the host exists, so its widgets start out with it. A
    // failed ASSERT ends just this helper, not the test that called it.
    void shootPane(const QPalette& palette, const QString& scheme)
    {
        QApplication::setPalette(palette);
        DivingEntryPane* pane = show(f.eleven);
        ASSERT_NE(pane, nullptr);
        view->setPalette(palette);
        pane->selectAthlete(f.smith.id);
        test::settle(100);
        test::checkScreenshot(*view, QStringLiteral("diving/entry-pane-") + scheme, &palette);
        view.reset();
    }
};

TEST_F(DivingShots, EntryPaneSheetWithProblemsAndPicker)
{
    // A valid high-school eleven-dive list (five voluntaries), and a 3 m list
    // with problems.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) {
        db.entries.append(test::makeDiveEntry(f.meet, f.eleven, f.smith, test::validNfhs11List()));
        // Several problems at once: 104A has no DD on this board, 12a is no dive code, and 401B
        // comes twice.
        db.entries.append(test::makeDiveEntry(f.meet, f.threeMeter, f.smith, {"104A", "999A", "12a", "401B", "401B"}));
    }));
    shootPane(lightPalette(), QStringLiteral("light"));
    shootPane(darkPalette(), QStringLiteral("dark"));

    for (const auto& [palette, scheme] : {std::pair{lightPalette(), QStringLiteral("light")},
                                          std::pair{darkPalette(), QStringLiteral("dark")}}) {
        QApplication::setPalette(palette);
        DivingEntryPane* pane = show(f.threeMeter);
        ASSERT_NE(pane, nullptr);
        ZoomEnvironment::setZoom(view.get(), 1.5);
        // The zoom is set and announced before the diver is chosen, so the selection already
        // happens at 1.5.
        ZoomEnvironment::notifyChanged(view.get());
        pane->selectAthlete(f.smith.id);
        test::settle(100);
        ASSERT_NE(pane->editor(), nullptr);
        test::checkScreenshot(*pane->editor(), QStringLiteral("diving/sheet-problems-zoom-") + scheme, &palette);
        pane->editor()->openPicker(0);
        test::settle(100);
        ASSERT_NE(pane->editor()->picker(), nullptr);
        test::checkScreenshot(*pane->editor()->picker(), QStringLiteral("diving/picker-3m-") + scheme, &palette);
        // Closes the host with its editor and picker, so the dialog is shown alone.
        view.reset();

        // Runs once per palette, so the second pass leaves two results for Smith in the store; the
        // dialog is opened on the id just returned, not on the athlete.
        const QUuid id = addResult(store, f,
                                   {scored("105B", 2.4, {6, 6.5, 7, 6, 6.5}), scored("203B", 2.2, {5, 5.5, 5, 5, 6}),
                                    scored("401B", 1.4, {2, 2, 2.5, 2, 2}, true), scored("5132D", 2.1, {7, 7, 7.5, 7, 7})});
        ScoreSheetDialog dialog(store, id, 1.0);
        dialog.setPalette(palette);
        dialog.resize(960, 640);
        ASSERT_TRUE(test::showAndActivate(&dialog));
        test::settle(100);
        test::checkScreenshot(dialog, QStringLiteral("diving/score-sheet-") + scheme, &palette);
    }
}

} // namespace
} // namespace diving_widgets_test
} // namespace qvl
