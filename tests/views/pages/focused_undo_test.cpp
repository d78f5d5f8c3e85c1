// Edit ▸ Undo with the cursor in a text field of an editor, inside the main
// window with the application's own dialogs presenter: the step the item
// names is the one undone, whichever field has the focus, Redo stays
// available, no undo makes a step of its own, and the field with the focus
// shows the undone value.

#include "app/dialog_presenter.h"
#include "app/main_window.h"
#include "app/navigation_state.h"
#include "app/pinch_zoom_controller.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/sidebar_item.h"
#include "ui/symbol_icon.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"
#include "views/roster/athlete_editor_view.h"
#include "views/roster/athletes_view.h"
#include "views/roster/teams_view.h"
#include "views/view_pages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvl {
namespace focused_undo_test {
namespace {

class FocusedUndo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installViewPages(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        installKitSymbols();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        pinch = std::make_unique<PinchZoomController>(scheduler, hud, live);
        TeamDatabase db = DatabaseStore::newDatabase();
        Team team;
        team.code = QStringLiteral("TSTC");
        team.name = QStringLiteral("New Team");
        teamID = team.id;
        db.teams = {team};
        Athlete athlete;
        athlete.teamID = teamID;
        athlete.firstName = QStringLiteral("Ann");
        athlete.lastName = QStringLiteral("Lee");
        athleteID = athlete.id;
        db.athletes = {athlete};
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& stored) { stored = db; }));
    }

    void TearDown() override
    {
        store.setPresenter(nullptr);
        window.reset();
    }

    void open(SidebarItem page)
    {
        nav.setTeamID(teamID);
        nav.setSelection(page);
        MainWindowServices services;
        services.defaults = defaults.get();
        services.hud = &hud;
        services.live = &live;
        services.pinch = pinch.get();
        services.scheduler = &scheduler;
        window = std::make_unique<MainWindow>(store, nav, *scale, services);
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        presenter.setWindow(window.get());
        store.setPresenter(&presenter);
        test::settle(100);
        ASSERT_TRUE(window->currentPage());
    }

    // Types `text` over what `field` holds, as a person does after a click.
    static void typeOver(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // The case of the issue: a first field typed, Tab, a second field typed,
    // Shift+Tab back to the first; then Undo, Redo, Undo, Undo.
    void expectNamedStepsUndone(QLineEdit* first, QLineEdit* second, const QString& stepName,
                                const std::function<QString()>& firstStored,
                                const std::function<QString()>& secondStored)
    {
        const QString firstBefore = firstStored();
        const QString secondBefore = secondStored();
        const qsizetype depth = store.undoStack().size();
        typeOver(first, QStringLiteral("Dan"));
        ASSERT_EQ(firstStored(), QStringLiteral("Dan"));
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_EQ(focused(), second) << "Tab goes on to the next field";
        QTest::keyClicks(second, QStringLiteral("Q"));
        ASSERT_EQ(secondStored(), secondBefore + QStringLiteral("Q"));
        QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(focused(), first);
        ASSERT_EQ(store.undoStack().size(), depth + 2) << "one step for each field's typing";
        ASSERT_EQ(store.undoActionName(), stepName);

        // The named step is the newest one, "Q"'s: that is what is undone.
        store.undo();
        EXPECT_EQ(secondStored(), secondBefore);
        EXPECT_EQ(second->text(), secondBefore);
        EXPECT_EQ(firstStored(), QStringLiteral("Dan"));
        EXPECT_EQ(first->text(), QStringLiteral("Dan"));
        EXPECT_EQ(store.undoStack().size(), depth + 1) << "no undo makes a step";
        EXPECT_EQ(store.redoActionName(), stepName) << "Redo stays available";
        EXPECT_EQ(focused(), first) << "the field keeps the focus";

        store.redo();
        EXPECT_EQ(secondStored(), secondBefore + QStringLiteral("Q"));
        EXPECT_EQ(second->text(), secondBefore + QStringLiteral("Q"));
        store.undo();

        // The next Undo puts the first field back, in the store and on
        // screen, though that field has the focus.
        store.undo();
        EXPECT_EQ(firstStored(), firstBefore);
        EXPECT_EQ(first->text(), firstBefore);
        EXPECT_EQ(secondStored(), secondBefore);
        EXPECT_EQ(store.undoStack().size(), depth);
        EXPECT_EQ(store.redoStack().size(), 2);
        EXPECT_EQ(focused(), first);
        // Both come back with Redo, the newest last.
        store.redo();
        store.redo();
        EXPECT_EQ(firstStored(), QStringLiteral("Dan"));
        EXPECT_EQ(first->text(), QStringLiteral("Dan"));
        EXPECT_EQ(secondStored(), secondBefore + QStringLiteral("Q"));
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> pinch;
    DatabaseStore store;
    NavigationState nav;
    DialogPresenter presenter;
    std::unique_ptr<MainWindow> window;
    QUuid teamID, athleteID;
};

TEST_F(FocusedUndo, TheAthleteEditorUndoesTheStepItNames)
{
    open(SidebarItem::athletes);
    auto* page = qobject_cast<AthletesView*>(window->currentPage());
    ASSERT_TRUE(page);
    page->model().setInspectorShown(true);
    page->model().setSelection({athleteID});
    test::waitForLayouts();
    auto* editor = page->findChild<AthleteEditor*>();
    ASSERT_TRUE(editor);
    QLineEdit* first = editor->lineEdit(QStringLiteral("First"));
    QLineEdit* middle = editor->lineEdit(QStringLiteral("Middle"));
    ASSERT_TRUE(first && middle);
    const auto stored = [this](QString Athlete::*field) {
        return [this, field] { return store.db().athletes.first().*field; };
    };
    expectNamedStepsUndone(first, middle, QStringLiteral("Edit Athlete"), stored(&Athlete::firstName),
                           stored(&Athlete::middleName));
}

TEST_F(FocusedUndo, TheTeamEditorUndoesTheStepItNames)
{
    open(SidebarItem::teams);
    auto* page = qobject_cast<TeamsView*>(window->currentPage());
    ASSERT_TRUE(page);
    page->model().setSelection({teamID});
    test::waitForLayouts();
    ASSERT_TRUE(page->editor());
    QLineEdit* name = page->editor()->field(&Team::name);
    QLineEdit* shortName = page->editor()->field(&Team::shortName);
    ASSERT_TRUE(name && shortName);
    expectNamedStepsUndone(
        name, shortName, QStringLiteral("Edit Team"), [this] { return store.db().teams.first().name; },
        [this] { return store.db().teams.first().shortName; });
}

// The case: a field typed and left, typed again later and left:
// two undo steps, the first visit's value between them, in the athlete
// editor's first name and the team editor's short name.
TEST_F(FocusedUndo, TwoVisitsToOneFieldAreTwoSteps)
{
    for (const SidebarItem item : {SidebarItem::athletes, SidebarItem::teams}) {
        SCOPED_TRACE(int(item));
        open(item);
        QLineEdit* field = nullptr;
        QLineEdit* other = nullptr;
        std::function<QString()> stored;
        if (auto* athletes = qobject_cast<AthletesView*>(window->currentPage())) {
            athletes->model().setInspectorShown(true);
            athletes->model().setSelection({athleteID});
            test::waitForLayouts();
            auto* editor = athletes->findChild<AthleteEditor*>();
            ASSERT_TRUE(editor);
            field = editor->lineEdit(QStringLiteral("First"));
            other = editor->lineEdit(QStringLiteral("Middle"));
            stored = [this] { return store.db().athletes.first().firstName; };
        } else {
            auto* teams = qobject_cast<TeamsView*>(window->currentPage());
            ASSERT_TRUE(teams);
            teams->model().setSelection({teamID});
            test::waitForLayouts();
            ASSERT_TRUE(teams->editor());
            field = teams->editor()->field(&Team::shortName);
            other = teams->editor()->field(&Team::name);
            stored = [this] { return store.db().teams.first().shortName; };
        }
        ASSERT_TRUE(field && other);
        const QString original = stored();
        typeOver(field, QStringLiteral("Ann"));
        other->setFocus(Qt::MouseFocusReason);
        typeOver(field, QStringLiteral("Dan"));
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_EQ(stored(), QStringLiteral("Dan"));
        store.undo();
        EXPECT_EQ(stored(), QStringLiteral("Ann")) << "the first visit is a step of its own";
        EXPECT_EQ(field->text(), QStringLiteral("Ann"));
        store.undo();
        EXPECT_EQ(stored(), original);
        store.redo();
        store.redo();
        EXPECT_EQ(stored(), QStringLiteral("Dan"));
    }
}

// A field that stores its text only when it is left (as time fields do):
// Undo first stores what was typed, as its own step, and undoes that step;
// the earlier step stays, and Redo brings the typing back.
TEST_F(FocusedUndo, TypingNotYetStoredIsStoredAsTheStepUndone)
{
    open(SidebarItem::athletes);
    auto* field = new QLineEdit(window->currentPage());
    field->show();
    QObject::connect(field, &QLineEdit::editingFinished, field, [this, field] {
        const QString text = field->text();
        if (store.db().name != text)
            (void)store.mutate(QStringLiteral("Rename Database"), [text](TeamDatabase& db) { db.name = text; });
    });
    QObject::connect(&store, &DatabaseStore::databaseChanged, field, [this, field] {
        if (!field->hasFocus())
            field->setText(store.db().name);
    });
    field->setText(store.db().name);
    const QString before = store.db().name;
    ASSERT_TRUE(store.mutate(QStringLiteral("Earlier Step"), [](TeamDatabase& db) { db.preferences.backupReminderDays = 3; }));
    typeOver(field, QStringLiteral("Pool B"));
    ASSERT_EQ(store.db().name, before) << "not stored while typed";

    presenter.commitTextEditing();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Rename Database")) << "the menu names the typing";
    EXPECT_EQ(focused(), field);
    store.undo();
    EXPECT_EQ(store.db().name, before);
    EXPECT_EQ(field->text(), before);
    EXPECT_EQ(store.db().preferences.backupReminderDays, 3);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Earlier Step"));
    EXPECT_EQ(store.redoActionName(), QStringLiteral("Rename Database"));
    store.redo();
    EXPECT_EQ(store.db().name, QStringLiteral("Pool B"));
    EXPECT_EQ(field->text(), QStringLiteral("Pool B"));

    // Typed again and undone at once, without the menu's commit first.
    typeOver(field, QStringLiteral("Pool C"));
    store.undo();
    EXPECT_EQ(store.db().name, QStringLiteral("Pool B"));
    EXPECT_EQ(field->text(), QStringLiteral("Pool B"));
    EXPECT_EQ(store.redoActionName(), QStringLiteral("Rename Database"));
    EXPECT_EQ(focused(), field);
}

} // namespace
} // namespace focused_undo_test
} // namespace qvl
