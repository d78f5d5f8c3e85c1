// The Teams page as the user works it, offscreen: the bar and the detail
// pane following the selection, the merge command and sheet, the editor's
// fields typed into and refreshed without writing back, the coaches table
// with its keys, and pictures of the page in both appearances.

#include "teams_fixture.h"
#include "common/gui_test_support.h"

#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/roster_merge_actions.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "views/meets/meet_form_controls.h"
#include "views/roster/team_merge_sheet.h"
#include "views/roster/teams_coaches_table.h"
#include "views/roster/teams_editor.h"
#include "views/roster/teams_view.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace {

using test::team;

// Each test gets its own store of three teams and opens the page on it with open(). Members are
// destroyed in reverse order, so the view, declared after the defaults, scale, data window, store
// and navigation it is built from, would go before them even without TearDown. Keep it below them.
class TeamsViewTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<DataWindowStore> dataWindow;
    test::RosterStore store;
    NavigationState navigation;
    std::unique_ptr<TeamsView> view;
    test::ScriptedConfirm confirm;

    // Tests find these teams again by id, because the store works on its own copies and codes and
    // names change under test. They are loaded as Sharks, Rays, Alpha Beta but listed by code, so
    // db.teams[0] is Sharks while list row 0 is ABC, row 1 RAY and row 2 SHK.
    Team sharks = team("SHK", "Sharks");
    Team rays = team("RAY", "Rays");
    Team abc = team("ABC", "Alpha Beta");

    void SetUp() override
    {
        // One named style gives the same control metrics on every platform, which the height
        // checks and pictures depend on.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with null
        // defaults, scale or data window.
        ASSERT_TRUE(dir.isValid());
        // The defaults come first because the scale and the data window are both built on them.
        // The file lies in a fresh temporary directory, so nothing a test saves reaches the next
        // one or the user's own settings.
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        scale = std::make_unique<UIScale>(*defaults, nullptr);
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        TeamDatabase db;
        db.teams = {sharks, rays, abc};
        store.load(db);
    }

    void TearDown() override
    {
        // The page goes before the appearance is put back, so it does not restyle itself on the
        // way out. Scheme and palette belong to the whole application, and the picture test ends
        // in dark, which later tests would otherwise inherit.
        view.reset();
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
    }

    // Builds a new page over whatever the store holds now, so a test that needs other data changes
    // the store first. The reference it returns is good until the next open() or view.reset().
    TeamsView& open(QSize size = QSize(1180, 760))
    {
        view = std::make_unique<TeamsView>(PageEnvironment{store, navigation, *scale, *dataWindow});
        // The scripted answer replaces the real question before any key is pressed; a modal dialog
        // would wait for a user who is not there.
        view->model().setConfirm(confirm.function());
        view->resize(size);
        view->show();
        test::settle(100);
        return *view;
    }

    // Selects the rows of these teams in the list, as clicks would.
    void selectRows(const QList<QUuid>& ids)
    {
        QListWidget* list = view->list();
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i) {
            // The list keeps a team's id in the role after Qt::UserRole. Rows are added one by one
            // in list order, whatever the order of ids, so the page passes through smaller
            // selections before the final one. An id that is not listed is passed over.
            if (ids.contains(list->item(i)->data(Qt::UserRole + 1).toUuid()))
                list->item(i)->setSelected(true);
        }
        test::settle(20);
    }

    void key(QWidget* target, int which)
    {
        QTest::keyClick(target, Qt::Key(which));
        test::settle(20);
    }

    // Reads the team from the store rather than from the page, so a check proves the edit was
    // written. An id that is gone gives a default Team, so the comparison fails instead of
    // crashing.
    Team stored(const QUuid& id) const
    {
        for (const Team& t : store.db().teams) {
            if (t.id == id)
                return t;
        }
        return {};
    }
};

TEST_F(TeamsViewTest, AnEmptyDatabaseOffersOnlyAddTeam)
{
    // Replaces the three teams from SetUp. This has to happen before open(), so that the page
    // starts empty rather than being emptied.
    store.load(TeamDatabase{});
    TeamsView& page = open();
    EXPECT_EQ(page.list()->count(), 0);
    EXPECT_NE(qobject_cast<EmptyState*>(page.detail()), nullptr);
    EXPECT_TRUE(page.addButton()->isEnabled());
    EXPECT_FALSE(page.duplicateButton()->isEnabled());
    EXPECT_FALSE(page.mergeButton()->isEnabled());
    EXPECT_FALSE(page.deleteButton()->isEnabled());

    page.addButton()->click();
    test::settle(20);
    ASSERT_EQ(page.list()->count(), 1);
    // The label is the code, a dash and the name. The new team is also selected at once, which is
    // what puts the editor in the pane.
    EXPECT_EQ(page.list()->item(0)->text(), QStringLiteral("NEW — New Team"));
    EXPECT_TRUE(page.list()->item(0)->isSelected());
    ASSERT_NE(page.editor(), nullptr);
    EXPECT_EQ(page.editor()->codeField()->text(), QStringLiteral("NEW"));
}

TEST_F(TeamsViewTest, MergeIsOfferedForTwoOrMoreAndGetsTheTeamsInCodeOrder)
{
    TeamsView& page = open();
    EXPECT_EQ(page.list()->item(0)->text(), QStringLiteral("ABC — Alpha Beta"));

    selectRows({sharks.id});
    EXPECT_FALSE(page.mergeButton()->isEnabled());
    // The page publishes its commands as a value attached to itself. The value is there whenever
    // the page is, and a command that can't run now is an empty function inside it. The local is a
    // copy, so it has to be read again after the selection changes.
    std::optional<RosterMergeActions> actions = RosterMergeActionsKey::value(&page);
    ASSERT_TRUE(actions.has_value());
    EXPECT_FALSE(actions->mergeTeams);
    EXPECT_FALSE(actions->mergeAthletes);
    EXPECT_FALSE(actions->findDuplicates);

    selectRows({sharks.id, abc.id, rays.id});
    EXPECT_TRUE(page.mergeButton()->isEnabled());
    ASSERT_NE(page.panelMergeButton(), nullptr);
    auto* title = page.detail()->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    actions = RosterMergeActionsKey::value(&page);
    ASSERT_TRUE(actions && actions->mergeTeams);
    EXPECT_FALSE(actions->mergeAthletes);
    EXPECT_FALSE(actions->findDuplicates);

    page.mergeButton()->click();
    test::settle(50);
    auto* sheet = qobject_cast<TeamMergeSheet*>(page.mergeSheet());
    ASSERT_NE(sheet, nullptr);
    QList<QUuid> order;
    for (const Team& t : sheet->pane()->model().teams())
        order << t.id;
    // The rows were picked as Sharks, Alpha Beta, Rays, but the sheet receives ABC, RAY, SHK. The
    // selection is a set without an order, so the order has to come from the codes.
    EXPECT_EQ(order, (QList<QUuid>{abc.id, rays.id, sharks.id}));
    sheet->close();
    // Closing does not clear the sheet pointer at once, hence the wait. The model's request has to
    // be gone as well, or the page would still hold a merge nobody is looking at.
    EXPECT_TRUE(test::waitUntil([&] { return page.mergeSheet() == nullptr; }));
    EXPECT_FALSE(page.model().mergeRequest().has_value());

    // Double-clicking one row of the selection narrows it to that team.
    QListWidgetItem* row = page.list()->item(1);
    // Sending the signal alone leaves out the mouse presses, which would narrow the selection by
    // themselves. What is tested is the page's own answer to the double click.
    Q_EMIT page.list()->itemDoubleClicked(row);
    test::settle(20);
    EXPECT_EQ(page.model().selection(), QSet<QUuid>{rays.id});
    ASSERT_NE(page.editor(), nullptr);
    EXPECT_EQ(page.editor()->model().teamID(), rays.id);
    EXPECT_FALSE(RosterMergeActionsKey::value(&page)->mergeTeams);
}

TEST_F(TeamsViewTest, TheDeleteKeyAsksAboutTheSelectedTeams)
{
    TeamsView& page = open();
    selectRows({rays.id});
    confirm.answer = false;
    page.list()->setFocus();
    key(page.list(), Qt::Key_Delete);
    // value(0) gives an empty string when nothing was asked, so a missing question fails the check
    // instead of reading past the end.
    EXPECT_EQ(confirm.asked.value(0), QStringLiteral("Delete Rays?"));
    EXPECT_EQ(store.db().teams.size(), 3);
    confirm.answer = true;
    key(page.list(), Qt::Key_Delete);
    EXPECT_EQ(store.db().teams.size(), 2);
    // The deleted team must also leave the selection; with no team selected the pane falls back to
    // the empty state.
    EXPECT_NE(qobject_cast<EmptyState*>(page.detail()), nullptr);
}

TEST_F(TeamsViewTest, TheCodeFieldShowsTheStoredCodeAsItIsTyped)
{
    TeamsView& page = open();
    selectRows({sharks.id});
    ASSERT_NE(page.editor(), nullptr);
    QLineEdit* code = page.editor()->codeField();
    code->setFocus();
    // With everything selected the first key replaces the stored SHK instead of adding to it.
    code->selectAll();
    QTest::keyClicks(code, QStringLiteral("sharks"));
    test::settle(20);
    // Every key goes through the store and comes back: letters are raised to capitals and the code
    // is cut to five, so the sixth key of "sharks" leaves SHARK.
    EXPECT_EQ(code->text(), QStringLiteral("SHARK"));
    EXPECT_EQ(stored(sharks.id).code, QStringLiteral("SHARK"));
    // The cursor stays inside the text: a key typed at the start goes there.
    code->setCursorPosition(0);
    QTest::keyClicks(code, QStringLiteral("x"));
    // The x makes XSHARK, and the cut to five drops the K at the end. Rewriting the field's text
    // would normally send the cursor to the end, so it has to be put back at 1, right after the
    // typed letter.
    EXPECT_EQ(code->text(), QStringLiteral("XSHAR"));
    EXPECT_EQ(code->cursorPosition(), 1);
    EXPECT_EQ(page.list()->item(2)->text(), QStringLiteral("XSHAR — Sharks"));
}

TEST_F(TeamsViewTest, ShowingATeamNeverWritesIt)
{
    // These values are ones the controls can't offer: codes missing from the lists and an age at
    // the top of the stepper. A control that fell back to its nearest choice and wrote it would
    // lose the stored value.
    EXPECT_TRUE(store.mutate(QStringLiteral("Import"), [&](TeamDatabase& db) {
        Team& t = db.teams[0];
        t.lsc = QStringLiteral("ZZ");
        t.divisionCode = QStringLiteral("ZZ");
        t.minAge = 30;
        t.seasonStart = test::at(2025, 9, 1);
        db.preferences.stateLabel = QStringLiteral("Province");
    }));
    // Taken before the page exists, so a write while opening, selecting or refreshing would show
    // up in the count.
    const quint64 revision = store.revision();
    TeamsView& page = open();
    selectRows({sharks.id});
    ASSERT_NE(page.editor(), nullptr);
    TeamEditor& editor = *page.editor();
    // Another change of the store makes the editor show everything again.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.name = QStringLiteral("Club"); }));
    test::settle(20);
    EXPECT_EQ(store.revision(), revision + 1) << "only the change made here";
    EXPECT_EQ(stored(sharks.id).lsc, QStringLiteral("ZZ"));
    EXPECT_EQ(stored(sharks.id).minAge, 30);
    // Index -1 means no entry is chosen. The unlisted code is shown as the placeholder instead, so
    // the user still sees it and the box has nothing of its own to store.
    EXPECT_EQ(editor.lscBox()->currentIndex(), -1);
    EXPECT_EQ(editor.lscBox()->placeholderText(), QStringLiteral("ZZ"));
    EXPECT_EQ(editor.divisionBox()->currentIndex(), -1);
    EXPECT_EQ(editor.divisionBox()->count(), 1) << "only the none choice";
    EXPECT_EQ(editor.minAgeStepper()->label()->text(), QStringLiteral("Min age for entries: 30"));
    EXPECT_FALSE(editor.minAgeStepper()->upButton()->isEnabled());
    EXPECT_EQ(editor.stateField()->placeholderText(), QStringLiteral("Province"));
    EXPECT_EQ(editor.typeBox()->currentText(), QStringLiteral("High School Team"));

    // Picking "—" stores the empty code.
    editor.lscBox()->activated(0);
    // activated is what a combo box sends for a user's choice, not for an index set by code, so
    // refreshing the box does not look like a pick.
    EXPECT_EQ(stored(sharks.id).lsc, QString());
}

TEST_F(TeamsViewTest, CoachesTableAddsRemovesAndAsksOnDelete)
{
    TeamsView& page = open();
    selectRows({sharks.id});
    ASSERT_NE(page.editor(), nullptr);
    CoachesSection& coaches = *page.editor()->coaches();
    test::ScriptedConfirm asked;
    asked.answer = false;
    // The coaches section asks through its own model, so the page's scripted answer does not cover
    // it.
    coaches.model().setConfirm(asked.function());
    const double zoom = ZoomEnvironment::zoom(&page);

    EXPECT_EQ(coaches.table()->height(), kit::zoomedPixels(80, zoom));
    EXPECT_FALSE(coaches.removeButton()->isEnabled());

    coaches.addButton()->click();
    coaches.addButton()->click();
    coaches.addButton()->click();
    test::settle(20);
    ASSERT_EQ(coaches.tableModel()->rowCount(), 3);
    // The table grows with its rows: 26 * 3 + 30 = 108 before zoom, against 80 while it is empty.
    EXPECT_EQ(coaches.table()->height(), kit::zoomedPixels(26 * 3 + 30, zoom));
    // The first coach of a team becomes head coach; those added later do not take the mark away.
    EXPECT_EQ(coaches.tableModel()->index(0, CoachesTableModel::head).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(coaches.tableModel()->index(1, CoachesTableModel::head).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Empty cells say what goes in them.
    EXPECT_EQ(coaches.tableModel()->index(0, CoachesTableModel::email).data(Qt::DisplayRole).toString(), QString());
    // The hint has a role of its own while the display text stays empty, so it can't be mistaken
    // for a stored value.
    EXPECT_EQ(coaches.tableModel()->index(0, CoachesTableModel::email).data(CoachesTableModel::placeholderRole),
              QStringLiteral("Email"));
    EXPECT_EQ(coaches.tableModel()
                  ->index(2, CoachesTableModel::certifications)
                  .data(CoachesTableModel::placeholderRole),
              QStringLiteral("Name (exp M/D/Y); …"));

    // Nothing selected: the key asks nothing.
    coaches.table()->setFocus();
    key(coaches.table(), Qt::Key_Delete);
    EXPECT_TRUE(asked.asked.isEmpty());

    coaches.table()->selectRow(0);
    // A second selectRow would drop row 0. Adding to the selection model keeps both, and the Rows
    // flag matters because selectedRows counts only rows selected in full.
    coaches.table()->selectionModel()->select(coaches.tableModel()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(coaches.removeButton()->isEnabled());
    key(coaches.table(), Qt::Key_Delete);
    // One question leaves two entries, the title and the explanation. That is why the size is
    // still 2 after the button below removes the coaches.
    EXPECT_EQ(asked.asked, (QStringList{QStringLiteral("Delete 2 coaches?"),
                                        QStringLiteral("This can be undone with Ctrl+Z.")}));
    EXPECT_EQ(coaches.tableModel()->rowCount(), 3) << "cancelled";

    // The button does not ask.
    coaches.removeButton()->click();
    test::settle(20);
    EXPECT_EQ(coaches.tableModel()->rowCount(), 1);
    EXPECT_EQ(asked.asked.size(), 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Coaches"));
    // The removed ids must leave the model's selection as well as the table's, or the button would
    // stay enabled for coaches that no longer exist.
    EXPECT_TRUE(coaches.model().selection().isEmpty());
    EXPECT_TRUE(coaches.table()->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(coaches.removeButton()->isEnabled());
}

TEST_F(TeamsViewTest, ACertificationLineCanBeTypedKeyByKey)
{
    TeamsView& page = open();
    selectRows({sharks.id});
    ASSERT_NE(page.editor(), nullptr);
    CoachesSection& coaches = *page.editor()->coaches();
    coaches.addButton()->click();
    test::settle(20);
    const QModelIndex cell = coaches.tableModel()->index(0, CoachesTableModel::certifications);
    coaches.table()->setCurrentIndex(cell);
    coaches.table()->edit(cell);
    test::settle(20);
    // indexWidget returns the open editor while a cell is being edited. The field must survive
    // every stored key, so the table model can't reset on a change: a reset makes the view drop
    // its editors.
    auto* field = qobject_cast<QLineEdit*>(coaches.table()->indexWidget(cell));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Name (exp M/D/Y); …"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("First Aid; CPR (exp 03/01/2026)"));
    test::settle(20);
    EXPECT_EQ(field->text(), QStringLiteral("First Aid; CPR (exp 03/01/2026)")) << "the typed text stays";
    const std::optional<Coach> coach = coaches.model().coach(coaches.tableModel()->coachID(0));
    ASSERT_TRUE(coach.has_value());
    ASSERT_EQ(coach->certifications.size(), 2U);
    EXPECT_EQ(coach->certifications[0].name, QStringLiteral("First Aid"));
    EXPECT_EQ(coach->certifications[1].name, QStringLiteral("CPR"));
    // The line typed key by key is one step.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Coach"));
    // The two steps are adding the coach and the whole line, although 31 keys were typed and the
    // certifications stored along the way.
    EXPECT_EQ(store.undoStack().size(), 2);

    // Editing ends: the cell shows the stored line, normalised.
    key(field, Qt::Key_Return);
    // Only now is 03/01/2026 shown as 3/1/2026. Doing so during typing would change the text under
    // the cursor.
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QStringLiteral("First Aid; CPR (exp 3/1/2026)"));
    EXPECT_EQ(coaches.table()->indexWidget(cell), nullptr);
}

// ----- pictures ------------------------------------------------------------------------------------

TEST_F(TeamsViewTest, PicturesOfTheEditorAndTheMultipleSelection)
{
    // A default QLocale copies the current default, which is put back at the end. The locale is
    // fixed because dates are part of the pictures.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(store.mutate(QStringLiteral("Fill"), [&](TeamDatabase& db) {
        Team& t = db.teams[0];
        t.name = QStringLiteral("Sharks Swim Club");
        t.shortName = QStringLiteral("Sharks");
        t.lsc = QStringLiteral("NE");
        t.teamType = TeamType::ageGroup;
        t.registration = RegistrationType::uss;
        t.address = QStringLiteral("12 Harbor Road");
        t.city = QStringLiteral("Boston");
        t.state = QStringLiteral("MA");
        t.zip = QStringLiteral("02110");
        t.email = QStringLiteral("office@sharks.example");
        t.dayPhone = QStringLiteral("617-555-0100");
        t.seasonStart = test::at(2025, 9, 1);
        t.minAge = 8;
        // The last column is a certification line as a user would type it, so the same parser
        // fills the list: Pat gets two entries, one of them without a date.
        const char* const names[][4] = {{"Pat", "Rivera", "Head Coach", "CPR (exp 3/1/2026); Lifeguard"},
                                        {"Sam", "Okafor", "Assistant", "First Aid"},
                                        {"Lee", "Chen", "Age Group", ""}};
        bool first = true;
        for (const auto& n : names) {
            Coach c;
            c.teamID = t.id;
            c.firstName = QString::fromLatin1(n[0]);
            c.lastName = QString::fromLatin1(n[1]);
            c.title = QString::fromLatin1(n[2]);
            c.email = c.firstName.toLower() + QStringLiteral("@sharks.example");
            c.isHead = first;
            c.certifications = parseCertifications(QString::fromLatin1(n[3]));
            first = false;
            db.coaches.append(c);
        }
        Athlete a = test::athlete("Lee", "Ann", Gender::female, std::nullopt, t.id);
        db.athletes.append(a);
    }));
    const double zoom = 1.25;
    for (const bool dark : {false, true}) {
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // The window grows with the zoom, to 1475 by 1000, so the page has the same room in its
        // own units as 1180 by 800 at zoom 1.
        TeamsView& page = open(QSize(int(1180 * zoom), int(800 * zoom)));
        // The palette is set on the page itself and the zoom change is announced to it, so both
        // are in place before rows are selected and pictures taken.
        page.setPalette(scheme);
        ZoomEnvironment::setZoom(&page, zoom);
        ZoomEnvironment::notifyChanged(&page);
        test::settle(100);
        selectRows({sharks.id});
        test::settle(200);
        ASSERT_NE(page.editor(), nullptr);
        test::checkScreenshot(page, QStringLiteral("teams/editor") + suffix, &scheme);
        for (QToolButton* button : {page.addButton(), page.duplicateButton(), page.mergeButton(), page.deleteButton()})
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString() << " is cut short";
        selectRows({sharks.id, rays.id});
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("teams/multiple") + suffix, &scheme);
        // The page is dropped before the loop changes the scheme, so each picture shows a page
        // built in its own appearance.
        view.reset();
    }
    QLocale::setDefault(saved);
}

} // namespace
} // namespace qvl
