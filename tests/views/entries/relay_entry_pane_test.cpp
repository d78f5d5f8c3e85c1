// The relay pane on screen (offscreen): cards kept per relay while the
// database changes, the keyboard grid over the athlete choices, pickers that
// write only when chosen, the clipboard summary, the copy sheet, and
// pictures of the pane and the sheet in both schemes.

#include "common/gui_test_support.h"
#include "entries_fixture.h"
#include "ui/widget_test_support.h"

#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/time_field.h"
#include "ui/windowed_meet_picker.h"
#include "views/entries/copy_relays_sheet.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/relay_card.h"
#include "views/entries/relay_entry_pane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Each test works on a real store and a shown view, with the pane fetched through the view. The
// fixture data `f` is copied into the store once, so later edits in the store don't touch `f.db`,
// and tests can compare against it as the starting state.
class RelayEntryPaneTest : public ::testing::Test {
protected:
    // The order matters: results are added to `f.db` first, then the whole database goes into the
    // store, and only then is the view built over it. A fatal failure here, also inside showEvent,
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // This goes into the process-wide defaults, not the temporary file used for everything
        // else, so it would outlast the test if TearDown didn't remove it.
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        // Yards leg times: 50s of every stroke, some of them flying-start
        // splits, for the girls and the boys of ABC.
        const auto swim = [&](int athlete, Stroke stroke, double time, LegType legType) {
            // Team and gender are taken from the athlete, so a result can't disagree with its
            // swimmer. It's appended to `f.db` only; the store sees it through the assignment
            // further down.
            SwimResult r;
            r.meetID = f.past.id;
            r.athleteID = f.athletes[athlete].id;
            r.teamID = f.athletes[athlete].teamID;
            r.gender = f.athletes[athlete].gender;
            r.stroke = stroke;
            r.distance = 50;
            r.course = Course::scy;
            r.time = time;
            r.legType = legType;
            r.swimDate = f.past.startDate;
            f.db.results.append(r);
        };
        // Athletes 0 to 3 get 25.40, 25.77, 26.14 and 26.51. Only athlete 1 gets a flying-start
        // time here, which the split mark check in the first test depends on.
        for (int i = 0; i < 4; ++i)
            swim(i, Stroke::free, 25.4 + i * 0.37, i == 1 ? LegType::nonLeadOff : LegType::actual);
        swim(4, Stroke::back, 27.9, LegType::actual);
        swim(5, Stroke::breast, 29.85, LegType::nonLeadOff);
        swim(6, Stroke::fly, 25.72, LegType::actual);
        // The three medley swimmers also get a freestyle time, so each has two strokes to be
        // chosen for. Athletes 4 and 5 have one flying-start time and one ordinary time each, in
        // opposite strokes.
        swim(4, Stroke::free, 22.61, LegType::nonLeadOff);
        swim(6, Stroke::free, 23.04, LegType::actual);
        swim(5, Stroke::free, 24.4, LegType::actual);
        // Loading without undo leaves no step of its own on the undo stack.
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
        view = std::make_unique<EntriesByEvent>(store, f.meet.id, f.abc.id, nullptr, defaults.get());
        view->setDataWindow(dataWindow.get());
        view->resize(1280, 700);
        // The window has to be active, not merely visible, because Qt gives keyboard focus only to
        // widgets of the active window.
        ASSERT_TRUE(test::showAndActivate(view.get()));
        test::settle(100);
        showEvent(f.girlsFreeRelay.id);
    }
    // The view goes first, while the store and the defaults it points to are still alive. The
    // separator and the palette belong to the whole process and are put back for the tests that
    // follow.
    void TearDown() override
    {
        view.reset();
        UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
        QApplication::setPalette(lightPalette());
    }
    // Changing the event can replace the pane, so `pane` is fetched again here. Pointers to cards
    // or pickers taken before this call shouldn't be used after it.
    void showEvent(const QUuid& eventID)
    {
        view->selectEvent(eventID);
        test::settle(50);
        pane = qobject_cast<RelayEntryPane*>(view->pane());
        ASSERT_NE(pane, nullptr);
    }
    // Returns null when no entry has the id. The pointer leads into the store's own list, so read
    // it at once and don't keep it across an edit.
    const MeetEntry* stored(const QUuid& id) const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.id == id)
                return &e;
        }
        return nullptr;
    }
    // Relies on the fixture's entry order: index 9 must stay the girls' free relay, the one whose
    // card reads ABC 'A'.
    QUuid freeRelayID() const { return f.db.entries[9].id; }
    // Empty when the keyboard is not in the card grid, as after Escape.
    std::optional<FlowFocus> at() const { return pane->flowContext()->at(); }

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so these declarations keep each object alive longer
    // than its users: the defaults outlast the data window, and both outlast the view.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    test::EntriesFixture f = test::makeEntriesFixture();
    qvl::test::OwnedStore ownedStore;
    // A reference into `ownedStore`, which therefore has to be declared before it.
    qvl::StoreFace& store = ownedStore.face();
    std::unique_ptr<EntriesByEvent> view;
    // Not owned; it's the view's current pane and dangles once the view is reset.
    RelayEntryPane* pane = nullptr;
};

TEST_F(RelayEntryPaneTest, CardsAreKeptPerRelayAndPickersWriteOnlyWhenChosen)
{
    ASSERT_EQ(pane->cardsInOrder().size(), 1u);
    RelayCardView* card = pane->cardView(freeRelayID());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("ABC 'A'"));
    EXPECT_EQ(card->legLabel(0)->text(), QStringLiteral("Leg 1"));
    EXPECT_EQ(pane->titleLabel()->textFormat(), Qt::PlainText);
    // Taken before the first edit, so the later count shows exactly how many steps the add and the
    // pick made.
    const qsizetype depth = store.undoStack().size();

    // Adding a relay keeps the first card (and its picker) as it was.
    QComboBox* leg4 = card->slotPicker(3);
    pane->addRelay();
    test::settle(50);
    ASSERT_EQ(pane->cardsInOrder().size(), 2u);
    // Addresses are compared, not texts: a card rebuilt with the same content would look right but
    // lose an open picker or the focus.
    EXPECT_EQ(pane->cardView(freeRelayID()), card);
    EXPECT_EQ(card->slotPicker(3), leg4);
    EXPECT_EQ(stored(freeRelayID())->relayLegs, f.db.entries[9].relayLegs); // a refill never writes

    // Choosing Roe (leg 1) for leg 4 moves her there.
    const int roe = leg4->findData(f.athletes[0].id);
    ASSERT_GE(roe, 0);
    EXPECT_TRUE(leg4->itemText(roe).startsWith(QStringLiteral("Roe, Ann  (")));
    // Setting the index from code doesn't send `activated`, which Qt keeps for a choice by the
    // user. The signal is therefore sent by hand, and it's what makes the pane write.
    leg4->setCurrentIndex(roe);
    Q_EMIT leg4->activated(roe);
    test::settle(50);
    // The pick moves a swimmer rather than swapping two: leg 4 takes athlete 0, leg 1 becomes
    // empty, and legs 2 and 3 stay. The last two of the six slots remain unset.
    EXPECT_EQ(stored(freeRelayID())->relayLegs,
              (RelayLegs{std::nullopt, f.athletes[1].id, f.athletes[2].id, f.athletes[0].id, std::nullopt,
                         std::nullopt}));
    // Row 0 is the empty choice, so the card has followed the store without being rebuilt.
    EXPECT_EQ(card->slotPicker(0)->currentIndex(), 0);
    // Choosing in a picker also moves the keyboard position to that slot, here the first leg's
    // column plus 3.
    EXPECT_EQ(pane->flowContext()->at(), (FlowFocus{freeRelayID(), RelayCardColumn::firstLeg + 3}));
    // The Add Relay, then the pick as a step of its own.
    EXPECT_EQ(store.undoStack().size(), depth + 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Entry"));

    // The split mark fits the interface font.
    const QString marked = card->slotPicker(1)->itemText(card->slotPicker(1)->findData(f.athletes[1].id));
    EXPECT_TRUE(marked.contains(QChar(0x02E2))) << marked.toStdString();
    EXPECT_TRUE(QFontMetrics(card->slotPicker(1)->font()).inFont(QChar(0x02E2)));

    // The trash is one undoable edit.
    card->trashButton()->click();
    test::settle(50);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    EXPECT_EQ(pane->cardsInOrder().size(), 1u);
}

TEST_F(RelayEntryPaneTest, KeyboardEntersOnLegOneMovesDownScrollsAndGivesTheFocusBack)
{
    // Five more relays make six cards, too many for the reduced height, so reaching the last one
    // requires scrolling.
    for (int i = 0; i < 5; ++i)
        pane->addRelay();
    view->resize(1280, 420);
    test::settle(100);
    const std::vector<RelayCardView*> cards = pane->cardsInOrder();
    ASSERT_EQ(cards.size(), 6u);

    view->focusEventList();
    QApplication::processEvents();
    ASSERT_TRUE(view->eventList()->hasFocus());
    test::press(Qt::Key_Tab);
    test::processFor(50);
    ASSERT_EQ(at(), (FlowFocus{freeRelayID(), RelayCardColumn::firstLeg}));
    EXPECT_TRUE(cards[0]->isHighlighted());

    // Right steps leg 1's choice: never onto a swimmer of another slot.
    const RelayKeyboardOptions options = cards[0]->model().keyboardOptions(0);
    // The options were read before this press, so the expected swimmer comes from the list as it
    // stood when the key arrived.
    test::press(Qt::Key_Right);
    test::processFor(50);
    EXPECT_EQ(cards[0]->model().legAthlete(0), options.ids[1]);

    // Five steps lead from the first of six cards to the last, and the column stays on leg 1
    // throughout.
    for (int i = 0; i < 5; ++i)
        test::press(Qt::Key_Down);
    test::processFor(100);
    const QUuid last = pane->relays().back().id;
    ASSERT_EQ(at(), (FlowFocus{last, RelayCardColumn::firstLeg}));
    EXPECT_TRUE(cards.back()->isHighlighted());
    EXPECT_FALSE(cards[0]->isHighlighted());
    EXPECT_GT(pane->scrollArea()->verticalScrollBar()->value(), 0);
    // The card's corner is mapped into viewport coordinates, so both rectangles share one origin.
    // Intersecting is enough: the card must be partly in view, not wholly.
    const QRect shown = pane->scrollArea()->viewport()->rect();
    const QRect lastCard(cards.back()->mapTo(pane->scrollArea()->viewport(), QPoint(0, 0)), cards.back()->size());
    EXPECT_TRUE(shown.intersects(lastCard));

    // Escape must both clear the grid position and return the focus to the event list, where Tab
    // started.
    test::press(Qt::Key_Escape);
    test::processFor(50);
    EXPECT_EQ(at(), std::nullopt);
    EXPECT_TRUE(view->eventList()->hasFocus());
}

TEST_F(RelayEntryPaneTest, ToolsMenuSummaryAndAFreshPanePerEvent)
{
    // Separators have no text worth comparing, so they're written as a dash; this way the grouping
    // is checked along with the order.
    QStringList items;
    for (QAction* action : pane->toolsMenu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"Seed these relays from best relay times", "-",
                                  "Build A/B relays for every relay event (empty events only)",
                                  "Rebuild A/B relays for every relay event", "Copy relays from another meet\u2026",
                                  "Capture lead-off splits from this meet's results", "-",
                                  "Copy relay summary to clipboard"}));

    // The clipboard is compared with the model's own summary, so this checks the copying and the
    // message, not the wording.
    pane->copySummary();
    EXPECT_EQ(QApplication::clipboard()->text(), pane->model().summaryText());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Relay summary copied"));

    // The switch is turned off only to show that the setting belongs to one pane: after the event
    // changes, the new pane starts with splits on again.
    pane->splitsSwitch()->click();
    EXPECT_FALSE(pane->model().useNonLeadOff());
    showEvent(f.boysMedleyRelay.id);
    EXPECT_TRUE(pane->model().useNonLeadOff());
    EXPECT_TRUE(pane->splitsSwitch()->isChecked());
    RelayCardView* medley = pane->cardsInOrder().at(0);
    // Medley legs are named by stroke, where the free relay's card says Leg 1.
    EXPECT_EQ(medley->legLabel(0)->text(), QStringLiteral("Back"));
    EXPECT_EQ(medley->legLabel(3)->text(), QStringLiteral("Free"));
}

TEST_F(RelayEntryPaneTest, CopySheetCopiesOnReturnOnceAMeetIsChosen)
{
    // The earlier meet gets the relay events and a relay to copy.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        // Only the girls' free relay is added, the same event as in the open meet, so exactly one
        // relay can match.
        db.meets[0].events = {f.girlsFreeRelay};
        MeetEntry relay = test::makeEntry(db.meets[0], f.girlsFreeRelay, std::nullopt, f.abc.id);
        relay.relayLetter = QStringLiteral("B");
        relay.relayLegs = {f.athletes[0].id, {}, {}, {}};
        db.entries.append(relay);
    }));
    CopyRelaysSheet* sheet = pane->openCopySheet();
    ASSERT_NE(sheet, nullptr);
    test::settle(50);
    EXPECT_EQ(sheet->width(), 460);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The button is already the default while disabled, so Return has nothing to trigger until a
    // meet is chosen.
    EXPECT_FALSE(sheet->copyButton()->isEnabled());
    EXPECT_TRUE(sheet->copyButton()->isDefault());
    std::vector<QUuid> offered;
    for (const Meet& m : sheet->model().sourceMeets())
        offered.push_back(m.id);
    // The open meet is not offered as a source for itself.
    EXPECT_EQ(offered, std::vector<QUuid>{f.past.id});

    sheet->meetPicker()->setSelection(f.past.id);
    // Sent by hand to stand in for the user's choice, as with the leg picker.
    Q_EMIT sheet->meetPicker()->selectionChanged(f.past.id);
    test::settle(20);
    EXPECT_TRUE(sheet->copyButton()->isEnabled());
    EXPECT_EQ(sheet->previewLabel()->text(), QStringLiteral("1 relay matches an event in this meet"));
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes straight to the sheet, so the result doesn't depend on which child widget has
    // the focus.
    QApplication::sendEvent(sheet, &returnKey);
    test::settle(50);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Copy Relays"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("1 relay copied"));
    // The relay already there plus the copied one.
    EXPECT_EQ(pane->cardsInOrder().size(), 2u);
}

// ----- pictures -----

TEST_F(RelayEntryPaneTest, Pictures)
{
    // Both schemes run in one test on one store, so whatever the first pass changes is still there
    // in the second.
    for (const auto& [palette, scheme] :
         {std::pair{lightPalette(), QStringLiteral("light")}, std::pair{darkPalette(), QStringLiteral("dark")}}) {
        QApplication::setPalette(palette);
        view->setPalette(palette);
        showEvent(f.boysMedleyRelay.id);
        // The added relay stays in the store, so the dark medley picture has one card more than
        // the light one.
        pane->addRelay();
        test::settle(100);
        test::checkScreenshot(*view, QStringLiteral("entries/relay-medley-") + scheme, &palette);
        showEvent(f.girlsFreeRelay.id);
        test::settle(100);
        test::checkScreenshot(*view, QStringLiteral("entries/relay-free-") + scheme, &palette);
        CopyRelaysSheet* sheet = pane->openCopySheet();
        sheet->meetPicker()->setSelection(f.past.id);
        Q_EMIT sheet->meetPicker()->selectionChanged(f.past.id);
        test::settle(100);
        test::checkScreenshot(*sheet, QStringLiteral("entries/copy-relays-") + scheme, &palette);
        // Closes the sheet without copying, so the free relay's cards are the same in the second
        // pass.
        sheet->reject();
        test::settle(50);
    }
}

} // namespace
} // namespace qvl
