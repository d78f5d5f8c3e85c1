// The diving results pane on screen (offscreen): the Results page's host
// shows it for diving events, the keys and the row menu reach the model's
// actions, "Add divers" adds and selects, and the picture of a placed event.

#include "common/gui_test_support.h"
#include "diving_fixture.h"
#include "ui/widget_test_support.h"

#include "analysis/diving/dive_list_validator.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "views/diving/diving_results_pane.h"
#include "views/diving/score_sheet_editor.h"
#include "views/results/event_results_pane.h"
#include "views/results/results_key_by_event.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace diving_results_pane_test {
namespace {

// Drives the diving results pane, inside its host and on its own, against a store seeded from the
// shared diving fixture. Tests put results straight into the store with addResult and without undo
// steps, so the undo names they check come from the pane's own actions. Confirmation questions go
// to a callback that records the message in asked and returns answer, which lets a test refuse or
// accept a deletion. Checks read the store, the pane's models and its widgets. The last test
// builds dives with scored and compares screenshots in both palettes.
DiveScore scored(const char* code, double dd, std::vector<double> awards, bool failed = false)
{
    DiveScore d;
    d.code = QString::fromLatin1(code);
    d.dd = dd;
    d.awards = std::move(awards);
    d.isFailed = failed;
    return d;
}

class DivingResultsPaneTest : public ::testing::Test {
protected:
    // Installs the pane before a test can build the host that shows it. The fixture's data
    // replaces the whole database without an undo step, which leaves the undo stack to the actions
    // under test.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        installDivingResultsPane();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
    }
    // PlacedEventPicture sets a dark palette on the whole application, and it would last into
    // later tests. Restoring it here also covers a test that leaves early on a failed ASSERT.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    // Puts a result for the athlete into f.six and returns its id. With no sheet given, the result
    // still holds a sheet, an empty one, and not an absent value.
    QUuid addResult(const Athlete& athlete, std::vector<DiveScore> sheet = {})
    {
        SwimResult r;
        r.meetID = f.meet.id;
        r.eventID = f.six.id;
        r.eventNumber = f.six.number;
        r.athleteID = athlete.id;
        r.teamID = athlete.teamID;
        r.gender = f.six.gender;
        r.stroke = Stroke::diving;
        r.diveSheet = std::move(sheet);
        // Reads the sheet back from r, since the parameter was moved from on the line above.
        r.divePointsTotal = DiveListValidator::sheetPoints(*r.diveSheet);
        EXPECT_TRUE(store.mutateWithoutUndo([r](TeamDatabase& db) { db.results.append(r); }));
        return r.id;
    }
    // The callback captures this, so the pane must go before the fixture does; tests hold it in a
    // local, which ends in time.
    std::unique_ptr<DivingResultsPane> showPane()
    {
        auto pane = std::make_unique<DivingResultsPane>(store, f.meet.id, f.six.id);
        pane->model().setConfirm([this](const QString& message, const QString&, const QString&) {
            asked << message;
            return answer;
        });
        pane->resize(1000, 640);
        EXPECT_TRUE(test::showAndActivate(pane.get()));
        return pane;
    }
    // Also false when no result has this id, so only a true answer proves anything about the
    // result.
    bool isExhibition(const QUuid& id) const
    {
        for (const SwimResult& r : store.db().results) {
            if (r.id == id)
                return r.isExhibition;
        }
        return false;
    }

    // Members are destroyed in reverse order: defaults goes before the directory that holds its
    // file, and the store reference relies on ownedStore being declared above it.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::DivingFixture f = test::makeDivingFixture();
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    QStringList asked;
    // False stands for Cancel, so a deletion is refused until a test sets this to true.
    bool answer = false;
};

TEST_F(DivingResultsPaneTest, TheResultsHostShowsThePaneForDivingEventsAndKeepsIt)
{
    ResultsKeyByEvent view(store, f.meet.id, nullptr, defaults.get());
    view.resize(1280, 720);
    ASSERT_TRUE(test::showAndActivate(&view));
    view.chooseEvent(f.six.id);
    test::settle(50);
    auto* pane = qobject_cast<DivingResultsPane*>(view.detail());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->model().eventID(), f.six.id);
    EXPECT_FALSE(pane->placeAndScoreButton()->isEnabled()) << "no divers yet";

    // Another diving event: the same pane, its state started afresh.
    pane->setRound(Round::prelim);
    // The round was just moved to prelims so that a return to finals can be told from a round that
    // never changed.
    view.chooseEvent(f.eleven.id);
    test::settle(50);
    EXPECT_EQ(view.detail(), pane);
    EXPECT_EQ(pane->model().eventID(), f.eleven.id);
    EXPECT_EQ(pane->model().round(), Round::final);
    EXPECT_EQ(pane->roundPicker()->currentText(), QStringLiteral("Finals"));

    view.chooseEvent(f.swim.id);
    test::settle(50);
    EXPECT_NE(view.pane(), nullptr) << "a swim event gets the swims pane";
}

TEST_F(DivingResultsPaneTest, KeysAndTheRowMenuReachTheirActions)
{
    const QUuid a = addResult(f.smith);
    const QUuid b = addResult(f.ortiz);
    const QUuid c = addResult(f.ray);
    auto pane = showPane();
    ASSERT_EQ(pane->diverRows()->rowCount(), 3);
    QStringList rounds;
    for (int i = 0; i < pane->roundPicker()->count(); ++i)
        rounds << pane->roundPicker()->itemText(i);
    EXPECT_EQ(rounds, (QStringList{"Finals", "Prelims", "Semis"}));

    // Clicking rows drives the model's selection and the detail.
    pane->diversList()->selectAll();
    EXPECT_EQ(pane->model().selection(), (QSet<QUuid>{a, b, c}));
    QStringList shown;
    for (const QLabel* label : pane->detail()->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("3 divers selected"))) << shown.join(u'|').toStdString();

    // Delete asks; Cancel keeps them. Return with several selected does nothing.
    pane->diversList()->setFocus();
    test::press(Qt::Key_Delete);
    // answer is still false, so the question is recorded and all three results stay. Comparing the
    // whole list also shows that the key asked just once.
    EXPECT_EQ(asked, QStringList{"Delete 3 divers?"});
    EXPECT_EQ(store.db().results.size(), 3);
    test::press(Qt::Key_Return);
    EXPECT_EQ(pane->sheet(), nullptr);

    // The row menu, for the clicked row's set.
    std::unique_ptr<QMenu> menu(pane->makeContextMenu({b}, nullptr));
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"Score sheet…", "-", "Mark Exhibition", "Clear Exhibition", "-", "Delete…"}));
    // Separators count as actions: 0 is the score sheet, 1 a divider, 2 Mark Exhibition. The menu
    // was made for b alone, although all three rows were selected before.
    menu->actions().at(2)->trigger();
    EXPECT_TRUE(isExhibition(b));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Exhibition"));

    // One diver: Return opens the window-modal sheet; "Done" closes it.
    pane->setSelection({b});
    pane->diversList()->setFocus();
    test::press(Qt::Key_Return);
    test::settle(50);
    ASSERT_NE(pane->sheet(), nullptr);
    EXPECT_EQ(pane->sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(pane->sheet()->editor()->model().resultID(), b);
    pane->sheet()->doneButton()->click();
    test::settle(50);
    EXPECT_EQ(pane->sheet(), nullptr);

    // The detail's own "Delete" asks about one diver, and its detail goes.
    pane->setSelection({c});
    auto* remove = pane->detail()->findChild<QPushButton*>(QStringLiteral("deleteDiverButton"));
    ASSERT_NE(remove, nullptr);
    // From here the callback accepts, so the click deletes the result instead of just asking.
    answer = true;
    remove->click();
    test::settle(50);
    EXPECT_EQ(asked.back(), QStringLiteral("Delete 1 diver?"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swim"));
    EXPECT_EQ(pane->diverRows()->rowCount(), 2);
    EXPECT_EQ(pane->detail()->findChild<QPushButton*>(QStringLiteral("deleteDiverButton")), nullptr);
}

TEST_F(DivingResultsPaneTest, AddDiversAddsFromTheEntriesAndShowsTheNewDiver)
{
    auto pane = showPane();
    pane->rebuildAddMenu();
    const QList<QAction*> items = pane->addMenu()->actions();
    ASSERT_EQ(items.size(), 4); // From entries, a divider, two divers
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("From entries (2)"));
    EXPECT_EQ(items.at(2)->text(), QStringLiteral("Quill, Dee"));
    items.at(2)->trigger();
    test::settle(50);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Diver"));
    ASSERT_EQ(pane->diverRows()->rowCount(), 1);
    EXPECT_EQ(pane->diverRows()->rows().front().caption, QStringLiteral("SHK \u00B7 1 dives"));
    EXPECT_EQ(pane->model().selection(), QSet<QUuid>{pane->diverRows()->rows().front().id});
    EXPECT_TRUE(pane->diversList()->selectionModel()->isRowSelected(0, {}));
    EXPECT_TRUE(pane->placeAndScoreButton()->isEnabled());

    // A diver added without a declared list: the sheet is empty.
    pane->rebuildAddMenu();
    // One of the two entries became a result, so the count falls from 2 to 1. The actions are
    // fetched anew because items was read before the rebuild.
    EXPECT_EQ(pane->addMenu()->actions().at(0)->text(), QStringLiteral("From entries (1)"));
    pane->addMenu()->actions().at(0)->trigger();
    test::settle(50);
    ASSERT_EQ(pane->diverRows()->rowCount(), 2);
    auto* none = pane->detail()->findChild<QLabel*>(QStringLiteral("noDivesLabel"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), QStringLiteral("No dives keyed yet."));
}

TEST_F(DivingResultsPaneTest, PlacedEventPicture)
{
    addResult(f.smith, {scored("105B", 2.4, {6, 6.5, 7, 6, 6.5}), scored("203B", 2.2, {5, 5.5, 5, 5, 6}),
                        scored("401B", 1.4, {2, 2, 2.5, 2, 2}, true)});
    addResult(f.ortiz, {scored("101A", 1.3, {7, 7, 7.5, 7, 7}), scored("5132D", 2.1, {6, 6, 6, 6.5, 6})});
    // Same dives and awards as Ortiz, so the exhibition flag set below is what keeps this diver
    // out of the places. With the highest and lowest of five awards dropped, as is usual in
    // diving, 101A gives 21 times 1.3 = 27.30 and 5132D gives 18 times 2.1 = 37.80, together
    // 65.10. Smith leads with 45.60 + 34.10 = 79.70, the failed dive adding nothing.
    const QUuid tied = addResult(f.ray, {scored("101A", 1.3, {7, 7, 7.5, 7, 7}), scored("5132D", 2.1, {6, 6, 6, 6.5, 6})});
    EXPECT_TRUE(store.mutateWithoutUndo([tied](TeamDatabase& db) {
        for (SwimResult& r : db.results) {
            if (r.id == tied)
                r.isExhibition = true;
        }
    }));
    addResult(f.smithson);
    for (const auto& [palette, scheme] : {std::pair{lightPalette(), QStringLiteral("light")},
                                          std::pair{darkPalette(), QStringLiteral("dark")}}) {
        QApplication::setPalette(palette);
        auto pane = showPane();
        pane->setPalette(palette);
        pane->placeAndScoreButton()->click();
        test::settle(50);
        const std::vector<DiverListModel::Row>& rows = pane->diverRows()->rows();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0].place, QStringLiteral("1"));
        EXPECT_EQ(rows[1].place, QStringLiteral("2"));
        EXPECT_EQ(rows[2].place, QStringLiteral("\u2014")) << "the exhibition diver is not placed";
        pane->setSelection({rows[0].id});
        test::settle(100);
        test::checkScreenshot(*pane, QStringLiteral("diving/results-pane-") + scheme, &palette);
        // Takes back the placing, so the second palette starts from the same unplaced event. The
        // results themselves stay, since they were added without undo steps.
        store.undo();
    }
}

} // namespace
} // namespace diving_results_pane_test
} // namespace qvl
