/*
 * Feeds hand-made key and mouse events to the coordinator and checks which it consumes, which
 * callbacks it calls and what it lets pass. handle() answers true for a consumed event and false
 * for one that goes on to the window. A fake page supplies the grid, the current cell and the
 * callbacks as one flow, and records each call. The current cell is asked for through a callback,
 * so a test places it by assigning the page's field between events. Installed coordinators also
 * take notice of each other, which decides whether Tab may enter a grid.
 */
#include "ui/keyboard_flow_coordinator.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace keyboard_flow_coordinator_test {
namespace {

// Only the addresses of these two count: they stand for window identities and their values are
// never read.
int windowA = 1;
int windowB = 2;

// One kind for the whole row, since the kind decides which keys act on a cell and which pass.
FlowRow row(qint64 index, std::initializer_list<qint64> columns, FlowCellKind kind = FlowCellKind::text)
{
    FlowRow r{flowRowID(index), {}};
    for (qint64 c : columns)
        r.cells.push_back({c, kind});
    return r;
}

FlowFocus at(qint64 rowIndex, qint64 column)
{
    return {flowRowID(rowIndex), column};
}

// A key press in window A unless told otherwise. Tab, Space and the arrows work by key code and
// need no text; tests of typed characters pass the text too.
FlowKeyEvent key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
                 const void* window = &windowA)
{
    FlowKeyEvent e;
    e.type = FlowKeyEvent::Type::keyDown;
    e.key = k;
    e.modifiers = modifiers;
    e.text = text;
    e.window = window;
    return e;
}

// A page's grid: `go` makes a cell current, and every callback is recorded.
struct FakePage {
    FlowGrid grid;
    // Read by the callback at each event, so assigning it between two keys acts like a click into
    // another cell.
    std::optional<FlowFocus> current;
    QStringList calls;
    QList<FlowAction> actions;
    // canEnter and tabAnswer are read when their callbacks run and may change at any time. The
    // three with... flags are read once in flow() and decide whether a callback exists at all, so
    // they must be set before the coordinator is made.
    bool canEnter = true;
    bool tabAnswer = false;
    bool withTabHook = false;
    bool withLeaveVertically = true;
    bool withEscape = true;

    // The callbacks hold a pointer to this page, so it must outlive the coordinator that uses
    // them; the tests declare the page first for that reason.
    KeyboardFlow flow()
    {
        KeyboardFlow f;
        f.grid = grid;
        f.current = [this] { return current; };
        // Makes the cell current at once, so the next key starts from it. The record names only
        // the column; the row is checked through `current`.
        f.go = [this](const FlowFocus& c) {
            current = c;
            calls << QStringLiteral("go %1").arg(c.column);
        };
        f.act = [this](const FlowFocus&, const FlowAction& a) { actions << a; };
        if (withTabHook)
            f.tab = [this](const FlowFocus&, bool back) {
                // The flag is written as a number: "tab 0" is forwards and "tab 1" backwards, and
                // "leave" is recorded the same way.
                calls << QStringLiteral("tab %1").arg(back);
                return tabAnswer;
            };
        // Records the call but keeps the current cell, so a test can tell leaving from moving.
        f.leave = [this](bool back) { calls << QStringLiteral("leave %1").arg(back); };
        if (withLeaveVertically)
            f.leaveVertically = [this](int d, qint64 c) { calls << QStringLiteral("vertical %1 %2").arg(d).arg(c); };
        if (withEscape)
            f.escape = [this] { calls << QStringLiteral("escape"); };
        f.canEnter = [this] { return canEnter; };
        // Makes the first cell current, as a real page does, so a second Tab would move inside the
        // grid instead of entering it again.
        f.enter = [this] {
            calls << QStringLiteral("enter");
            current = grid.firstCell();
        };
        f.release = [this] { calls << QStringLiteral("release"); };
        return f;
    }
};

// The flow is taken from the page here, so its grid and its optional hooks must be complete before
// this call.
std::unique_ptr<KeyboardFlowCoordinator> coordinatorFor(FakePage& page, const void* window = &windowA)
{
    auto c = std::make_unique<KeyboardFlowCoordinator>([window]() -> std::optional<const void*> { return window; });
    c->setFlow(page.flow());
    c->install();
    return c;
}

TEST(KeyboardFlowCoordinator, TabMovesAtEdgesAndSkipsRowsWithoutCells)
{
    FakePage page;
    // Row 1 has no cells at all (a disabled row); row 3's columns differ.
    page.grid.rows = {row(0, {0, 2}), row(1, {}), row(2, {1}), row(3, {0, 5})};
    auto c = coordinatorFor(page);

    // Row 9 is not in the grid, so there is no place to move from: Tab falls back to the first
    // cell and Shift-Tab to the last. Column 3 is no cell of row 3 either, but the row is known,
    // so Tab goes on to the next higher column, 5.
    const struct {
        const char* name;
        FlowFocus from;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Empty when the key leaves the grid; the current cell must then be the one it started
        // from.
        std::optional<FlowFocus> to;
        const char* call;
    } cases[] = {
        {"next cell in the row", at(0, 0), Qt::Key_Tab, Qt::NoModifier, at(0, 2), "go 2"},
        {"over the empty row", at(0, 2), Qt::Key_Tab, Qt::NoModifier, at(2, 1), "go 1"},
        {"past the last cell leaves", at(3, 5), Qt::Key_Tab, Qt::NoModifier, std::nullopt, "leave 0"},
        {"Shift-Tab back over the empty row", at(2, 1), Qt::Key_Backtab, Qt::ShiftModifier, at(0, 2), "go 2"},
        {"Shift-Tab before the first cell leaves", at(0, 0), Qt::Key_Backtab, Qt::ShiftModifier, std::nullopt,
         "leave 1"},
        {"Tab with Shift counts as backwards", at(3, 5), Qt::Key_Tab, Qt::ShiftModifier, at(3, 0), "go 0"},
        {"an unknown row goes to the first cell", at(9, 0), Qt::Key_Tab, Qt::NoModifier, at(0, 0), "go 0"},
        {"an unknown row goes back to the last cell", at(9, 0), Qt::Key_Backtab, Qt::ShiftModifier, at(3, 5),
         "go 5"},
        {"a column between cells", at(3, 3), Qt::Key_Tab, Qt::NoModifier, at(3, 5), "go 5"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        page.current = t.from;
        page.calls.clear();
        // Consumed even at the edges: the leave callback decides where the focus goes, and the key
        // must not move it a second time.
        EXPECT_TRUE(c->handle(key(t.key, t.modifiers)));
        EXPECT_EQ(page.calls, QStringList{QString::fromLatin1(t.call)});
        if (t.to)
            EXPECT_EQ(page.current, t.to);
        else
            EXPECT_EQ(page.current, t.from);
    }
}

TEST(KeyboardFlowCoordinator, RowsThatWrapCycleInsteadOfLeaving)
{
    FakePage page;
    page.grid.rows = {row(0, {0, 1, 2}), row(1, {0, 1})};
    page.grid.wrapsInRow = true;
    auto c = coordinatorFor(page);
    // The last cell of the last row, where Tab would otherwise leave. Here it wraps from column 1
    // to 0, and Shift-Tab wraps from 0 back to 1.
    page.current = at(1, 1);
    c->handle(key(Qt::Key_Tab));
    EXPECT_EQ(page.current, at(1, 0));
    c->handle(key(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(page.current, at(1, 1));
    EXPECT_FALSE(page.calls.join(QLatin1Char(' ')).contains(QLatin1String("leave")));
}

TEST(KeyboardFlowCoordinator, ATabHookThatAnswersTrueSuppressesTheMove)
{
    FakePage page;
    page.grid.rows = {row(0, {0, 1})};
    page.withTabHook = true;
    auto c = coordinatorFor(page);
    page.current = at(0, 0);
    page.tabAnswer = true;
    EXPECT_TRUE(c->handle(key(Qt::Key_Tab)));
    // No "go" follows, yet the key counts as consumed, because the hook has dealt with it.
    EXPECT_EQ(page.calls, QStringList{QStringLiteral("tab 0")});
    page.tabAnswer = false;
    page.calls.clear();
    c->handle(key(Qt::Key_Tab));
    // The hook is asked first; only its false answer lets the normal move happen.
    EXPECT_EQ(page.calls, (QStringList{QStringLiteral("tab 0"), QStringLiteral("go 1")}));
}

TEST(KeyboardFlowCoordinator, VerticalMovesKeepTheAimedColumnAcrossShortRows)
{
    FakePage page;
    page.grid.rows = {row(0, {0, 1, 2, 3, 4, 5}), row(1, {0, 1, 2, 3}), row(2, {}), row(3, {0, 1, 2, 3, 4, 5, 6})};
    auto c = coordinatorFor(page);
    // Column 5 becomes the aim. Row 1 ends at column 3, so the cell moves 5, 3, 5 while the aim
    // stays 5.
    page.current = at(0, 5);
    EXPECT_TRUE(c->handle(key(Qt::Key_Down)));
    EXPECT_EQ(page.current, at(1, 3));
    EXPECT_TRUE(c->handle(key(Qt::Key_Down)));
    EXPECT_EQ(page.current, at(3, 5)) << "skips the row without cells and comes back to column 5";
    page.calls.clear();
    EXPECT_TRUE(c->handle(key(Qt::Key_Down)));
    // Past the last row the callback gets the direction, 1 for down, and the aimed column, so the
    // page can carry on in the same column.
    EXPECT_EQ(page.calls, QStringList{QStringLiteral("vertical 1 5")});

    // A cell made current by other means counts with its own column.
    page.current = at(3, 6);
    c->handle(key(Qt::Key_Up));
    EXPECT_EQ(page.current, at(1, 3));
    // The aim was 5. The cell set by hand is not the one the last move reached, so its column 6
    // becomes the new aim, although row 1 only reaches column 3.
    EXPECT_EQ(c->goal(), 6);

    // Shift-arrows and arrows with no current cell pass.
    EXPECT_FALSE(c->handle(key(Qt::Key_Down, Qt::ShiftModifier)));
    page.current.reset();
    EXPECT_FALSE(c->handle(key(Qt::Key_Down)));

    // Up on the first row without a vertical hook: consumed, nothing moves.
    FakePage single;
    single.grid.rows = {row(0, {0})};
    single.withLeaveVertically = false;
    auto s = coordinatorFor(single);
    single.current = at(0, 0);
    EXPECT_TRUE(s->handle(key(Qt::Key_Up)));
    EXPECT_TRUE(single.calls.isEmpty());
}

TEST(KeyboardFlowCoordinator, KeysActOnTogglesAndChoicesAndPassInTextCells)
{
    FakePage page;
    page.grid.rows = {row(0, {0}), row(1, {0}, FlowCellKind::toggle), row(2, {0}, FlowCellKind::choice)};
    auto c = coordinatorFor(page);

    // In a text cell these keys belong to the editing of the text, so all of them must reach the
    // field.
    page.current = at(0, 0);
    EXPECT_FALSE(c->handle(key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "))));
    EXPECT_FALSE(c->handle(key(Qt::Key_Backspace)));
    EXPECT_FALSE(c->handle(key(Qt::Key_Left)));
    EXPECT_FALSE(c->handle(key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"))));
    EXPECT_FALSE(c->handle(key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"))));

    page.current = at(1, 0);
    EXPECT_TRUE(c->handle(key(Qt::Key_Space)));
    EXPECT_TRUE(c->handle(key(Qt::Key_Space)));
    EXPECT_EQ(page.actions, (QList<FlowAction>{FlowAction::makeToggle(), FlowAction::makeToggle()}));
    // Space is what works a toggle; Delete has no meaning there and passes.
    EXPECT_FALSE(c->handle(key(Qt::Key_Delete)));

    page.actions.clear();
    page.current = at(2, 0);
    // Space and Right step a choice forwards, Left steps it back, and both delete keys clear it.
    EXPECT_TRUE(c->handle(key(Qt::Key_Space)));
    EXPECT_TRUE(c->handle(key(Qt::Key_Left)));
    EXPECT_TRUE(c->handle(key(Qt::Key_Right)));
    EXPECT_TRUE(c->handle(key(Qt::Key_Backspace)));
    EXPECT_TRUE(c->handle(key(Qt::Key_Delete)));
    EXPECT_FALSE(c->handle(key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"))));
    // Minus and period pass although they carry text, so they do not start a type-ahead in a
    // choice.
    EXPECT_FALSE(c->handle(key(Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"))));
    EXPECT_FALSE(c->handle(key(Qt::Key_Period, Qt::NoModifier, QStringLiteral("."))));
    EXPECT_EQ(page.actions, (QList<FlowAction>{FlowAction::makeStep(1), FlowAction::makeStep(-1),
                                               FlowAction::makeStep(1), FlowAction::makeClear(),
                                               FlowAction::makeClear()}));

    EXPECT_TRUE(c->handle(key(Qt::Key_Escape)));
    EXPECT_EQ(page.calls.last(), QStringLiteral("escape"));
}

TEST(KeyboardFlowCoordinator, ShortcutsOtherWindowsAndMissingFlowsAlwaysPass)
{
    FakePage page;
    // Choice cells take plain letters and arrows, so when such keys pass below, it is the modifier
    // or the window that makes the difference.
    page.grid.rows = {row(0, {0, 1}, FlowCellKind::choice)};
    auto c = coordinatorFor(page);
    page.current = at(0, 0);
    EXPECT_FALSE(c->handle(key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"))));
    EXPECT_FALSE(c->handle(key(Qt::Key_Tab, Qt::AltModifier)));
    EXPECT_FALSE(c->handle(key(Qt::Key_Left, Qt::MetaModifier)));
    EXPECT_FALSE(c->handle(key(Qt::Key_Tab, Qt::NoModifier, {}, &windowB)));
    // An event without a window does not count as one from the coordinator's own window.
    EXPECT_FALSE(c->handle(key(Qt::Key_Tab, Qt::NoModifier, {}, nullptr)));
    EXPECT_TRUE(page.actions.isEmpty());
    EXPECT_TRUE(page.calls.isEmpty());

    // Neither of these two is installed; handle() is called directly, so the answers come from the
    // absent window here and from the absent flow below.
    KeyboardFlowCoordinator gone([]() -> std::optional<const void*> { return std::nullopt; });
    gone.setFlow(page.flow());
    EXPECT_FALSE(gone.handle(key(Qt::Key_Space)));
    KeyboardFlowCoordinator noFlow([]() -> std::optional<const void*> { return &windowA; });
    EXPECT_FALSE(noFlow.handle(key(Qt::Key_Space)));

    // A left click in the window releases once and goes on.
    FlowKeyEvent click;
    click.type = FlowKeyEvent::Type::leftMouseDown;
    click.window = &windowA;
    EXPECT_FALSE(c->handle(click));
    EXPECT_EQ(page.calls, QStringList{QStringLiteral("release")});
    click.window = &windowB;
    EXPECT_FALSE(c->handle(click));
    // Still the one release from before: a click in another window leaves this grid's selection
    // alone.
    EXPECT_EQ(page.calls.size(), 1);

    // A dry run answers without acting.
    EXPECT_TRUE(c->handle(key(Qt::Key_Space), true));
    // Space would have stepped this choice. The answer is the same as for a real key, but no
    // action reaches the page.
    EXPECT_TRUE(page.actions.isEmpty());
}

TEST(KeyboardFlowCoordinator, TabEntersAGridOnlyWhenNoOtherGridOfTheWindowIsActive)
{
    FakePage first;
    first.grid.rows = {row(0, {0})};
    FakePage second;
    second.grid.rows = {row(0, {3})};
    auto a = coordinatorFor(first);
    auto b = coordinatorFor(second);

    // Only a forward Tab enters a grid. Shift-Tab passes although canEnter is true at this point.
    EXPECT_FALSE(a->handle(key(Qt::Key_Backtab, Qt::ShiftModifier)));
    first.canEnter = false;
    EXPECT_FALSE(a->handle(key(Qt::Key_Tab)));
    first.canEnter = true;

    // Both pages share window A. The second now has the current cell, so the first must leave Tab
    // to it even though it could be entered.
    second.current = at(0, 3);
    EXPECT_FALSE(a->handle(key(Qt::Key_Tab))) << "the other grid handles the Tab itself";
    second.current.reset();
    EXPECT_TRUE(a->handle(key(Qt::Key_Tab)));
    EXPECT_EQ(first.calls, QStringList{QStringLiteral("enter")});

    // A grid in another window does not hold this one back.
    FakePage elsewhere;
    elsewhere.grid.rows = {row(0, {0})};
    auto e = coordinatorFor(elsewhere, &windowB);
    elsewhere.current = at(0, 0);
    // The Tab above made a cell of this page current. Without the reset the next Tab would act
    // inside the grid, and its answer would say nothing about entering.
    first.current.reset();
    EXPECT_TRUE(a->handle(key(Qt::Key_Tab)));

    // Uninstalled coordinators are not consulted.
    second.current = at(0, 3);
    // The second page still has a current cell; only the uninstalling stops it from holding the
    // first one back.
    b->uninstall();
    first.current.reset();
    EXPECT_TRUE(a->handle(key(Qt::Key_Tab)));
}

TEST(KeyboardFlowCoordinator, TypeAheadBuffersCharactersTypedWithinOneSecond)
{
    FakePage page;
    page.grid.rows = {row(0, {0}, FlowCellKind::choice)};
    auto c = coordinatorFor(page);
    qint64 now = 10'000;
    // The clock is replaced so that the test can step the time by exact amounts without waiting.
    c->setClock([&] { return now; });
    page.current = at(0, 0);

    EXPECT_TRUE(c->handle(key(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"))));
    now += 400;
    EXPECT_TRUE(c->handle(key(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"))));
    now += 1000;
    // 400 after "b" the buffer grew to "br". Now exactly 1000 have passed since the last key,
    // which is already too long, so the buffer starts again with "r".
    EXPECT_TRUE(c->handle(key(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"))));
    now += 10;
    // Shift alone does not make a shortcut, and the typed text keeps its case and accent in the
    // buffer.
    EXPECT_TRUE(c->handle(key(Qt::Key_Eacute, Qt::ShiftModifier, QStringLiteral("É"))));
    EXPECT_EQ(page.actions, (QList<FlowAction>{FlowAction::makeType(QStringLiteral("b")),
                                               FlowAction::makeType(QStringLiteral("br")),
                                               FlowAction::makeType(QStringLiteral("r")),
                                               FlowAction::makeType(QStringLiteral("rÉ"))}));
    // A key that yields no text adds nothing to the buffer and passes.
    EXPECT_FALSE(c->handle(key(Qt::Key_unknown, Qt::NoModifier, QString())));
}

TEST(KeyboardFlowCoordinator, ChoiceIndexMatchesPrefixesThenWords)
{
    const QStringList strokes{QStringLiteral("Back"), QStringLiteral("Free")};
    const QStringList finishes{QStringLiteral("Did not finish"), QStringLiteral("Finished")};
    // White space around the typed text is ignored, so this looks for "Fre".
    EXPECT_EQ(flowChoiceIndex(QStringLiteral("  Fre \t"), strokes), 1);
    // No title starts with "not", so the words inside the titles are tried, and the second word of
    // title 0 matches.
    EXPECT_EQ(flowChoiceIndex(QStringLiteral("not"), finishes), 0);
    // Title 0 comes earlier and has the word "finish", but the prefixes of all titles are tried
    // before any word. Case is ignored, so "fin" matches "Finished".
    EXPECT_EQ(flowChoiceIndex(QStringLiteral("fin"), finishes), 1) << "a title prefix wins over a word";
    // Blank text must match nothing; taken as a prefix it would fit every title.
    EXPECT_EQ(flowChoiceIndex(QStringLiteral("   "), strokes), std::nullopt);
    EXPECT_EQ(flowChoiceIndex(QString(), strokes), std::nullopt);
    EXPECT_EQ(flowChoiceIndex(QStringLiteral("x"), strokes), std::nullopt);
    EXPECT_EQ(flowChoiceIndex(QStringLiteral("b"), {}), std::nullopt);
    // A hyphen separates words too, so "2" finds the end of "Lane-2".
    EXPECT_EQ(flowChoiceIndex(QStringLiteral("2"), {QStringLiteral("Lane-1"), QStringLiteral("Lane-2")}), 1);
}

} // namespace
} // namespace keyboard_flow_coordinator_test
} // namespace qvl
