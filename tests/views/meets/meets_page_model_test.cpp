/*
 * Runs the meets page model against a real store and checks its rows and header text, its edits
 * and their undo steps, its selection and navigation, and the reading of meet events from a file
 * on a worker. Tests put a database in place through the fixture, act on the model, then compare
 * what it shows with the store's current data. Listing tests also check which row texts and
 * listing versions are kept from one look to the next. The file tests hold the reader at a
 * semaphore, so the page can be looked at while a reading is under way.
 */
#include "meets_fixture.h"

#include "common/gui_test_support.h"
#include "model/age_group_system.h"
#include "platform/error.h"
#include "store/store_presenter.h"
#include "views/meets/meets_page_model.h"
#include "store/edits/store_edits.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvl {
namespace {

using test::day;
using test::eventOf;
using test::meetOn;
using test::resultAt;

// Keeps the order of the list, so comparing the result checks the sorting as well as which meets
// are listed.
QStringList names(const std::vector<const Meet*>& meets)
{
    QStringList out;
    for (const Meet* meet : meets)
        out.append(meet->name);
    return out;
}

class MeetsPageModelTest : public test::MeetsFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the data window and defaults that the next line
        // dereferences.
        MeetsFixture::SetUp();
        model = std::make_unique<MeetsPageModel>(store, nav, *dataWindow, *defaults);
        // Takes the place of the question dialog: it records both texts and returns `answer` at
        // the time of the call, so a test can check the wording and choose the outcome.
        model->setConfirm([this](const QString& message, const QString& informative) {
            asked.append({message, informative});
            return answer;
        });
    }

    // Declared in the derived class, the model is destroyed before the store, navigation, window
    // and defaults it was given.
    std::unique_ptr<MeetsPageModel> model;
    QList<QStringList> asked;
    bool answer = true;
};

// ----- listing --------------------------------------------------------------------------------

TEST_F(MeetsPageModelTest, SearchMatchesNameOrLocationIgnoringCaseWithoutTrimming)
{
    // "aqua " with its trailing space fits "Aqua Center" but not "Aquatics", where a "t" follows;
    // trimmed, it would list both meets. Plain "aqua" does find both, one by location and one by
    // name, and the later start (-5 against -10) comes first.
    TeamDatabase db;
    db.meets = {meetOn(QStringLiteral("Aquatics Open"), -10, -9, QStringLiteral("Town Pool")),
                meetOn(QStringLiteral("Spring Invite"), -5, -4, QStringLiteral("Aqua Center"))};
    load(db);
    const struct {
        QString search;
        QStringList listed;
    } cases[] = {
        {QStringLiteral("aqua "), {QStringLiteral("Spring Invite")}},
        {QStringLiteral("AQUA C"), {QStringLiteral("Spring Invite")}},
        {QStringLiteral("aqua"), {QStringLiteral("Spring Invite"), QStringLiteral("Aquatics Open")}},
        {QStringLiteral("town"), {QStringLiteral("Aquatics Open")}},
        {QStringLiteral("relay"), {}},
    };
    for (const auto& c : cases) {
        model->setSearch(c.search);
        EXPECT_EQ(names(model->visibleMeets()), c.listed) << c.search.toStdString();
    }
}

TEST_F(MeetsPageModelTest, PastYearHidesOldMeetsAndCountsThemUntilShowEarlier)
{
    TeamDatabase db;
    // With today at 15 June 2025, a start 730 days back lies outside the past year and one 30 days
    // back inside it. The coming meet is listed too, so the window does not cut off the future.
    db.meets = {meetOn(QStringLiteral("Old"), -730, -729), meetOn(QStringLiteral("Recent"), -30, -29),
                meetOn(QStringLiteral("Coming"), 20, 21)};
    load(db);
    setWindow(DataWindowKind::pastYear);
    EXPECT_TRUE(model->offersShowEarlier());
    EXPECT_EQ(names(model->visibleMeets()), (QStringList{QStringLiteral("Coming"), QStringLiteral("Recent")}));
    EXPECT_EQ(model->detailText(), QStringLiteral("· 2 meets · 1 earlier"));

    // With the box ticked the old meet joins the count, 2 + 1 = 3, and the "earlier" part goes
    // because nothing is hidden any more.
    model->setShowEarlier(true);
    EXPECT_EQ(names(model->visibleMeets()).size(), 3);
    EXPECT_EQ(model->detailText(), QStringLiteral("· 3 meets"));

    // Any change of the window unticks the box.
    model->dataWindowChanged();
    EXPECT_FALSE(model->showEarlier());
    EXPECT_EQ(model->hiddenCount(), 1);

    // With search text the count of earlier meets is left out.
    model->setSearch(QStringLiteral("c"));
    // The "c" is found in both "Coming" and "Recent", so the number stays 2 and the missing "1
    // earlier" is the one difference from the text before.
    EXPECT_EQ(model->detailText(), QStringLiteral("· 2 meets"));

    // A window without limits hides nothing, so there is nothing for the box to bring back.
    setWindow(DataWindowKind::all);
    EXPECT_FALSE(model->offersShowEarlier());
}

TEST_F(MeetsPageModelTest, RunningMeetIsListedWhileTheWindowReachesToday)
{
    TeamDatabase db;
    // The start, 400 days back, is outside the past year, but the meet ends today. A test of the
    // start date alone would drop it.
    db.meets = {meetOn(QStringLiteral("Long Season Meet"), -400, 0)};
    load(db);
    setWindow(DataWindowKind::pastYear);
    EXPECT_EQ(names(model->visibleMeets()), QStringList{QStringLiteral("Long Season Meet")});

    // A custom window that ended last month does not reach today.
    setWindow(DataWindowKind::custom, day(-300), day(-40));
    // The window runs from 300 to 40 days ago. The start lies before it, and since the window
    // stops short of today the running meet gets no exception and is counted as earlier.
    EXPECT_TRUE(model->visibleMeets().empty());
    EXPECT_EQ(model->detailText(), QStringLiteral("· 0 meets · 1 earlier"));
}

TEST_F(MeetsPageModelTest, SelectedMeetOutsideTheWindowIsListedAndNotCounted)
{
    TeamDatabase db;
    db.meets = {meetOn(QStringLiteral("Old"), -730, -729), meetOn(QStringLiteral("Recent"), -30, -29)};
    load(db);
    setWindow(DataWindowKind::pastYear);
    // Selecting the old meet keeps it in the list whatever the window says, so the meet being
    // edited does not vanish from it.
    model->setSelection({db.meets[0].id});
    EXPECT_EQ(names(model->visibleMeets()), (QStringList{QStringLiteral("Recent"), QStringLiteral("Old")}));
    // The selected old meet counts among the 2 listed and not as hidden. Once deselected it moves
    // to the other side of the text: 1 listed, 1 earlier, with "meet" in the singular.
    EXPECT_EQ(model->detailText(), QStringLiteral("· 2 meets"));
    model->setSelection({});
    EXPECT_EQ(model->detailText(), QStringLiteral("· 1 meet · 1 earlier"));
}

TEST_F(MeetsPageModelTest, EqualStartsKeepStoredOrder)
{
    TeamDatabase db;
    // First and Second both start three days back at noon. Second ends a day later, which must not
    // move it ahead: after the start date the stored position decides.
    db.meets = {meetOn(QStringLiteral("First"), -3, -3), meetOn(QStringLiteral("Newer"), -1, -1),
                meetOn(QStringLiteral("Second"), -3, -2)};
    load(db);
    EXPECT_EQ(names(model->visibleMeets()),
              (QStringList{QStringLiteral("Newer"), QStringLiteral("First"), QStringLiteral("Second")}));
}

TEST_F(MeetsPageModelTest, RowDetailCountsEventsAndResults)
{
    TeamDatabase db;
    Meet meet = meetOn(QStringLiteral("Winter Open"), -10, -9);
    meet.courseMode.raw = QStringLiteral("LY");
    meet.events = {eventOf(EventKind::entry, 1), eventOf(EventKind::entry, 2), eventOf(EventKind::result, 1)};
    db.meets = {meet};
    // Three results are stored, but the last belongs to an ID that no meet here has, so the line
    // must say 2 and not 3.
    db.results = {resultAt(meet.id), resultAt(meet.id), resultAt(QUuid::createUuid())};
    load(db);
    // The date part comes from dateRangeText, so the expectation follows the locale the test runs
    // in. "2E/1R" stands for the two entry events and the one result event added above.
    EXPECT_EQ(model->rowDetail(meet),
              dateRangeText(meet.startDate, meet.endDate) + QStringLiteral(" · LY · 2E/1R events · 2 results"));
    // A new result is counted at once.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.results.append(resultAt(meet.id)); }));
    // Nothing tells the model about the new result, so the count must come from the store as it
    // now is: 2 becomes 3.
    EXPECT_EQ(model->resultCount(meet.id), 3);
}

// Each step changes the database the way the page sees it change; then every
// listed row's line must be what a fresh build gives, and a row whose meet,
// result count and date style stayed the same must be the line already built
// (the same string), not built again.
TEST_F(MeetsPageModelTest, ListedRowsAreBuiltAgainOnlyForWhatChanged)
{
    TeamDatabase db;
    Meet a = meetOn(QStringLiteral("Alpha"), -10, -9);
    Meet b = meetOn(QStringLiteral("Bravo"), -20, -20);
    Meet c = meetOn(QStringLiteral("Charlie"), -30, -28);
    a.events = {eventOf(EventKind::entry, 1), eventOf(EventKind::result, 1)};
    b.events = {eventOf(EventKind::result, 1)};
    db.meets = {a, b, c};
    db.results = {resultAt(b.id)};
    load(db);

    // Edits a copy of the stored meet and saves it through the store, as an edit on the page does;
    // the stored meet is const. The save leaves an undo step, which the "undo" step below takes
    // back.
    const auto editA = [this, id = a.id](const std::function<void(Meet&)>& edit) {
        Meet meet = *stored(id);
        edit(meet);
        EXPECT_TRUE(edits::saveMeet(store, meet));
    };
    // The steps run in order on one store, and each starts from what the last one left, so they
    // cannot be reordered: "undo" takes back the dates and course, and "the delete undone" needs
    // the delete before it. `rebuilt` names the rows whose line must be a new string. A name edit
    // counts as a rebuild although the line does not contain the name.
    const struct {
        const char* step;
        std::function<void()> change;
        QSet<QUuid> rebuilt;
    } steps[] = {
        {"nothing", [] {}, {}},
        {"an event, written in place without an undo step",
         [&] {
             EXPECT_TRUE(store.mutateWithoutUndo([id = a.id](TeamDatabase& d) {
                 // Found read-only: a writable walk would copy every meet.
                 for (qsizetype i = 0; i < d.meets.size(); ++i) {
                     if (d.meets.at(i).id == id)
                         d.meets[i].events.push_back(eventOf(EventKind::entry, 2));
                 }
             }));
         },
         {a.id}},
        {"a key in a name", [&] { editA([](Meet& m) { m.name += QLatin1Char('x'); }); }, {a.id}},
        {"the dates and course",
         [&] {
             editA([](Meet& m) {
                 m.endDate = day(-8);
                 m.courseMode.raw = QStringLiteral("LY");
             });
         },
         {a.id}},
        {"undo", [&] { store.undo(); }, {a.id}},
        {"a result imported into another meet",
         [&] {
             // Only Charlie's result count changes, from 0 to 1, so Alpha and Bravo must keep
             // their strings although the results list they are counted from is a changed one.
             EXPECT_TRUE(store.mutate(QStringLiteral("Import"),
                                      [id = c.id](TeamDatabase& d) { d.results.append(resultAt(id)); }));
         },
         {c.id}},
        {"a result of a meet that is not here", [&] {
             // The results list changes but no listed meet's count does, so no row may be built
             // again.
             EXPECT_TRUE(store.mutate(QStringLiteral("Import"), [](TeamDatabase& d) {
                 d.results.append(resultAt(QUuid::createUuid()));
             }));
         },
         {}},
        {"a meet deleted", [&] { model->deleteMeets({b.id}); }, {}},
        {"the delete undone", [&] { store.undo(); }, {b.id}},
    };

    // The rows' meets are read in place and go with the database they were
    // listed from: only their IDs and lines are kept from one step to the next.
    const auto linesOf = [](const std::vector<MeetsPageModel::ListedMeet>& rows) {
        // Copying a QString shares its characters and keeps them alive. Holding the lines here
        // therefore means a newly built line cannot get the address of an old one, which would
        // make it look reused.
        QHash<QUuid, QString> lines;
        for (const MeetsPageModel::ListedMeet& row : rows)
            lines.insert(row.meet->id, row.detail);
        return lines;
    };
    QHash<QUuid, QString> before = linesOf(model->listedMeets());
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        const std::vector<MeetsPageModel::ListedMeet> after = model->listedMeets();
        // Both calls must agree on how many meets are listed, or a missing row would go unnoticed
        // by the loop below, which looks only at rows that are there.
        ASSERT_EQ(after.size(), model->visibleMeets().size());
        for (const MeetsPageModel::ListedMeet& row : after) {
            SCOPED_TRACE(row.meet->name.toStdString());
            // Compares addresses: the row must point into the database the store holds now, not at
            // an equal meet in an earlier one.
            EXPECT_EQ(row.meet, stored(row.meet->id));
            EXPECT_EQ(row.detail, model->rowDetail(*row.meet));
            const auto old = before.constFind(row.meet->id);
            // Compares the address of the characters and not the text, since a line built again
            // with the same words would compare equal. A meet that was not listed before has no
            // old line and counts as rebuilt, which is why undoing the delete expects Bravo.
            const bool reused = old != before.cend() && old->constData() == row.detail.constData();
            EXPECT_EQ(reused, !s.rebuilt.contains(row.meet->id));
        }
        before = linesOf(after);
    }
    // The last step brought Bravo back, so all three meets must be listed again.
    EXPECT_EQ(before.size(), 3u);
}

TEST_F(MeetsPageModelTest, ListedRowsFollowTheLocalesDates)
{
    TeamDatabase db;
    db.meets = {meetOn(QStringLiteral("Alpha"), -10, -9), meetOn(QStringLiteral("Bravo"), -20, -20)};
    load(db);
    // A default-constructed QLocale is the current default, so this keeps the locale to go back to
    // after the German one.
    const QLocale was;
    const std::vector<MeetsPageModel::ListedMeet> first = model->listedMeets();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::vector<MeetsPageModel::ListedMeet> german = model->listedMeets();
    // Put back before the first assertion, so that a failure there cannot leave German dates to
    // later tests.
    QLocale::setDefault(was);
    ASSERT_EQ(german.size(), 2u);
    for (qsizetype i = 0; i < 2; ++i) {
        // Needs a starting locale that writes these dates differently from German; if both gave
        // the same text, a stale line could not be told from a new one.
        EXPECT_NE(german.at(i).detail, first.at(i).detail);
        // rowDetail formats at the moment of the call, so German has to be the default around it
        // again.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(german.at(i).detail, model->rowDetail(*german.at(i).meet));
        QLocale::setDefault(was);
    }
    // Going back must work as well: lines kept from the German listing may not be shown under the
    // first locale.
    EXPECT_EQ(model->listedMeets().at(0).detail, first.at(0).detail);
}

// The listing kept between refreshes takes in a change of one meet's record
// by that row alone. Each case makes one change and compares the kept
// listing with a model built afresh over the same database, search,
// selection and window: the same meets, in the same order, with the same
// names and lines, the meets read from the database as it is now. The cases
// are those where looking at one row could go wrong: the meet leaves or
// joins the list, moves in it, is not listed at all, or something else the
// rows show changed.
TEST_F(MeetsPageModelTest, KeptListingMatchesAFreshOneAfterEachKindOfChange)
{
    // In the past year the listing starts as Echo (30), Alpha (-10), Bravo (-20), Charlie (-20).
    // Bravo and Charlie share a start, so their stored order decides, and Delta at -500 is left
    // out unless selected.
    Meet alpha = meetOn(QStringLiteral("Alpha Open"), -10, -9, QStringLiteral("North Pool"));
    Meet bravo = meetOn(QStringLiteral("Bravo Cup"), -20, -20);
    Meet charlie = meetOn(QStringLiteral("Charlie Relays"), -20, -19);
    Meet delta = meetOn(QStringLiteral("Delta Old"), -500, -500);
    Meet echo = meetOn(QStringLiteral("Echo Future"), 30, 31);
    alpha.events = {eventOf(EventKind::entry, 1)};
    TeamDatabase db;
    db.meets = {alpha, bravo, charlie, delta, echo};
    db.results = {resultAt(bravo.id)};

    // Returns the edit to be run later, inside the case loop, so it captures the ID and the change
    // by value and looks the meet up only when it runs. An ASSERT in the returned lambda leaves
    // just that lambda, not the test.
    const auto editMeet = [this](const QUuid& id, const std::function<void(Meet&)>& change) {
        return [this, id, change] {
            Meet meet = *stored(id);
            change(meet);
            ASSERT_TRUE(edits::saveMeet(store, meet));
        };
    };
    const auto rename = [&](const QUuid& id, const QString& name) {
        return editMeet(id, [name](Meet& m) { m.name = name; });
    };
    const auto startOn = [&](const QUuid& id, qint64 days) {
        // Sets both dates, so the moved meet lasts one day and cannot end before it starts.
        return editMeet(id, [days](Meet& m) { m.startDate = m.endDate = day(days); });
    };
    // What the kept listing must report: the same version, the next version with the number of the
    // one changed row, or a higher version with no row named, which tells the reader to take the
    // whole list anew.
    enum class Expect { unchanged, oneRow, whole };
    // `before` runs ahead of the version being noted, so that its own change is not counted; the
    // undo case needs it to have something to undo. Moving Alpha's start to -20 leaves it in
    // second place, because it is stored ahead of Bravo and Charlie, yet the case expects a whole
    // new listing: a changed start is not treated as a change of one row.
    const struct {
        const char* change;
        QString search;
        QSet<QUuid> selection;
        std::function<void()> before;
        std::function<void()> edit;
        Expect expect;
    } cases[] = {
        {"a key in a listed meet's name", {}, {}, {}, rename(alpha.id, QStringLiteral("Alpha Openx")), Expect::oneRow},
        {"a key in the name of a meet the window leaves out", {}, {}, {}, rename(delta.id, QStringLiteral("Delta Oldx")),
         Expect::unchanged},
        {"a key in the name of a selected meet the window leaves out", {}, {delta.id}, {},
         rename(delta.id, QStringLiteral("Delta Oldx")), Expect::oneRow},
        {"a key in a name that still matches the search", QStringLiteral("open"), {}, {},
         rename(alpha.id, QStringLiteral("Alpha Opens")), Expect::oneRow},
        {"a rename that stops matching the search", QStringLiteral("open"), {}, {},
         rename(alpha.id, QStringLiteral("Alpha Cup")), Expect::whole},
        {"a rename that starts matching the search", QStringLiteral("open"), {}, {},
         rename(bravo.id, QStringLiteral("Bravo Open")), Expect::whole},
        {"a new location that stops matching the search", QStringLiteral("north"), {}, {},
         editMeet(alpha.id, [](Meet& m) { m.location = QStringLiteral("South Pool"); }), Expect::whole},
        {"a start moved within the window, past other meets", {}, {}, {}, startOn(charlie.id, -5), Expect::whole},
        {"a start moved onto other meets' start: stored order decides", {}, {}, {}, startOn(alpha.id, -20),
         Expect::whole},
        {"a start moved out of the window", {}, {}, {}, startOn(alpha.id, -400), Expect::whole},
        {"a start moved into the window", {}, {}, {}, startOn(delta.id, -3), Expect::whole},
        {"the course changed: the line, not the place", {}, {}, {},
         editMeet(bravo.id, [](Meet& m) { m.courseMode.raw = QStringLiteral("LY"); }), Expect::oneRow},
        {"a name edit undone", {}, {}, rename(alpha.id, QStringLiteral("Alpha Openx")), [this] { store.undo(); },
         Expect::oneRow},
        {"a result imported into a listed meet", {}, {}, {},
         [this, id = alpha.id] {
             // Alpha's line alone would differ here, but the meet's own record has not changed, so
             // the case expects the whole listing and not a named row.
             ASSERT_TRUE(store.mutate(QStringLiteral("Import"), [id](TeamDatabase& d) { d.results.append(resultAt(id)); }));
         },
         Expect::whole},
        {"two meets renamed in one edit", {}, {}, {},
         [this] {
             ASSERT_TRUE(store.mutate(QStringLiteral("Rename"), [](TeamDatabase& d) {
                 // Indexes 0 and 1 are Alpha and Bravo, both listed. A single changedRow could not
                 // describe two changes.
                 for (qsizetype i : {0, 1})
                     d.meets[i].name += QLatin1Char('x');
             }));
         },
         Expect::whole},
        {"a meet added", {}, {}, {}, [this] { ASSERT_TRUE(edits::saveMeet(store, meetOn(QStringLiteral("Golf"), -1, -1))); },
         Expect::whole},
        {"a meet deleted", {}, {}, {}, [this, id = charlie.id] { model->deleteMeets({id}); }, Expect::whole},
        {"another database with as many meets put in place", {}, {}, {},
         [&] {
             // The copy has five meets with the same names and dates but new IDs, so neither the
             // count nor the names show that the list was replaced. Bravo's result still carries
             // the old ID and no longer counts for any meet.
             TeamDatabase other = db;
             for (Meet& meet : other.meets)
                 meet.id = QUuid::createUuid();
             load(other);
         },
         Expect::whole},
        {"a team added: nothing the rows show", {}, {}, {},
         [this] {
             // The database changes, yet the version must stay, so that an edit elsewhere in it
             // does not make the list refresh.
             ASSERT_TRUE(store.mutate(QStringLiteral("Add Team"), [](TeamDatabase& d) { d.teams.append(Team{}); }));
         },
         Expect::unchanged},
    };

    // Turns rows into strings at once because the meets they point at belong to the present
    // database and may be gone after the next edit. The ID is part of the string, so equal names
    // and lines from different meets still differ.
    const auto rowsOf = [this](const std::vector<MeetsPageModel::ListedMeet>& listed) {
        std::vector<std::string> rows;
        for (const MeetsPageModel::ListedMeet& row : listed) {
            EXPECT_EQ(row.meet, stored(row.meet->id)) << "read from the database as it is now";
            rows.push_back((row.meet->id.toString() + QLatin1Char(' ') + row.meet->name + QStringLiteral(" | ")
                            + row.detail)
                               .toStdString());
        }
        return rows;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case reloads the database but keeps using the same model, so its listing is carried
        // over from the case before and must adapt to the reload too.
        load(db);
        setWindow(DataWindowKind::pastYear);
        model->setSearch(c.search);
        model->setSelection(c.selection);
        if (c.before)
            c.before();
        // Calling listing() here lets the model take in the load, window, search and selection
        // first. The version noted is then the one that the edit alone moves on.
        const quint64 version = model->listing().version;
        const std::vector<std::string> previous = rowsOf(model->listing().meets);
        c.edit();
        const MeetsPageModel::Listing& kept = model->listing();

        // A new model has no earlier listing to reuse, so its rows show what a complete build
        // gives for the same store and window.
        MeetsPageModel fresh(store, nav, *dataWindow, *defaults);
        fresh.setSearch(c.search);
        // Takes the selection from the model and not from the case, since the edit may have
        // changed it and selected meets are listed even outside the window.
        fresh.setSelection(model->selection());
        const std::vector<std::string> expected = rowsOf(fresh.listing().meets);
        EXPECT_EQ(rowsOf(kept.meets), expected);

        switch (c.expect) {
        case Expect::unchanged:
            EXPECT_EQ(kept.version, version);
            break;
        case Expect::oneRow:
            // The row named is the one row that differs.
            ASSERT_EQ(kept.version, version + 1);
            ASSERT_TRUE(kept.changedRow);
            ASSERT_EQ(previous.size(), expected.size());
            // For each row, "same as before" must be the opposite of "is the named row". For
            // Alpha's rename without search, row 1 must differ and rows 0, 2 and 3 must be equal;
            // a wrong number fails at two rows.
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(previous.at(i) == expected.at(i), qsizetype(i) != *kept.changedRow) << "row " << i;
            break;
        case Expect::whole:
            // The size of the step is left open here, because without a named row the reader takes
            // the whole list however far the version moved.
            EXPECT_GT(kept.version, version);
            EXPECT_FALSE(kept.changedRow);
            break;
        }
        // A second look with nothing changed keeps the listing as it is.
        EXPECT_EQ(model->listing().version, kept.version);
    }
}

// ----- add --------------------------------------------------------------------------------------

TEST_F(MeetsPageModelTest, AddMeetTakesTheDatabasePreferences)
{
    TeamDatabase db;
    db.preferences.defaultState = QString();
    db.preferences.defaultCity = QString();
    db.preferences.defaultCountry = QString();
    db.preferences.defaultLanes = 8;
    load(db);
    // No question is asked and no name is given: the meet is stored at once, to be filled in by
    // editing.
    model->addMeet();
    ASSERT_EQ(store.db().meets.size(), 1);
    const Meet& meet = store.db().meets.first();
    EXPECT_EQ(meet.name, QStringLiteral("New Meet"));
    EXPECT_EQ(meet.state, QString());
    EXPECT_EQ(meet.city, QString());
    EXPECT_EQ(meet.country, QString());
    EXPECT_EQ(meet.lanes, 8);
    // The start is the fixture's fixed moment with its time, 14:30, and not the noon that day()
    // gives.
    EXPECT_EQ(meet.startDate, test::kNow);
    EXPECT_FALSE(meet.scoring.has_value());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Meet"));
    // The new meet is both selected and made the navigation's meet, so the page opens on it.
    EXPECT_EQ(model->selection(), QSet<QUuid>{meet.id});
    EXPECT_EQ(nav.meetID(), meet.id);
}

TEST_F(MeetsPageModelTest, AddMeetAgeUpDateAndRule)
{
    const QDateTime chosen = day(40);
    // A chosen date counts only in specificDate mode. Without one, the rule follows the age group
    // system: 1 December for ymca, the meet's start for usa-swimming. The last case sets a date in
    // meetStart mode to show that it is ignored, and the world-aquatics rule decides.
    // `derivedDate` marks rules that yield a date of their own.
    const struct {
        const char* name;
        AgeUpMode mode;
        std::optional<QDateTime> date;
        QString system;
        AgeUpRule rule;
        bool derivedDate;
    } cases[] = {
        {"specific date set", AgeUpMode::specificDate, chosen, QStringLiteral("ymca"), AgeUpRule::specificDate, false},
        {"specific mode without date, YMCA", AgeUpMode::specificDate, std::nullopt, QStringLiteral("ymca"),
         AgeUpRule::ymcaDecember1, true},
        {"specific mode without date, meet start", AgeUpMode::specificDate, std::nullopt,
         QStringLiteral("usa-swimming"), AgeUpRule::meetStart, false},
        {"meet start mode, World Aquatics", AgeUpMode::meetStart, chosen, QStringLiteral("world-aquatics"),
         AgeUpRule::december31, true},
    };
    for (const auto& c : cases) {
        TeamDatabase db;
        db.preferences.meetAgeUpMode = c.mode;
        db.preferences.meetAgeUpDate = c.date;
        db.preferences.defaultAgeGroupSystemID = c.system;
        load(db);
        model->addMeet();
        const Meet& meet = store.db().meets.last();
        ASSERT_TRUE(meet.ageSettings) << c.name;
        EXPECT_EQ(meet.ageSettings->ageUpRule, c.rule) << c.name;
        EXPECT_EQ(meet.ageSettings->systemID, c.system) << c.name;
        // Both flags are compared with the system's own values, so the test holds whatever those
        // are and checks only that they are copied to the meet.
        const AgeGroupSystem& system = AgeGroupSystem::system(c.system);
        EXPECT_EQ(meet.ageSettings->filterEntries, system.usesAgeGroups) << c.name;
        EXPECT_EQ(meet.ageSettings->swimUpRelays, system.swimUpRelays) << c.name;
        // Stays empty for the meetStart rule, where the meet must store no age-up date.
        std::optional<QDateTime> expected;
        if (c.rule == AgeUpRule::specificDate)
            expected = chosen;
        else if (c.derivedDate)
            expected = ageUpRuleAgeUpDate(c.rule, meet.startDate, meet.endDate, meet.course());
        EXPECT_EQ(meet.ageUpDate, expected) << c.name;
        // Checks presence separately: if ageUpRuleAgeUpDate gave nothing for a derived rule, the
        // comparison above would pass with both sides empty.
        EXPECT_EQ(meet.ageUpDate.has_value(), c.rule == AgeUpRule::specificDate || c.derivedDate) << c.name;
    }
}

TEST_F(MeetsPageModelTest, AddMeetWithDefaultScoringFillsTheCustomTables)
{
    TeamDatabase db;
    db.preferences.defaultScoringFormat = ScoringFormat::nfhsDual;
    load(db);
    model->addMeet();
    const Meet& meet = store.db().meets.first();
    ASSERT_TRUE(meet.scoring);
    EXPECT_EQ(meet.scoring->format, ScoringFormat::nfhsDual);
    // The custom tables are filled even though the format is not a custom one. Sixteen places
    // score, from 20 down to 1.
    EXPECT_EQ(meet.scoring->customIndividual,
              (std::vector<double>{20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1}));
    // Each relay place is worth twice the individual one: 20 gives 40, 17 gives 34, and the last
    // place's 1 gives 2.
    EXPECT_EQ(meet.scoring->customRelay,
              (std::vector<double>{40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2}));
    EXPECT_TRUE(meet.scoring->scoreDiving);
    EXPECT_FALSE(meet.scoring->scoreExhibition);
    EXPECT_FALSE(meet.scoring->combineGenders);
    EXPECT_TRUE(meet.scoring->teamIDs.empty());
}

// ----- duplicate --------------------------------------------------------------------------------

TEST_F(MeetsPageModelTest, DuplicateCopiesWithNewIDsAndSelectsTheCopies)
{
    TeamDatabase db;
    Meet winter = meetOn(QStringLiteral("Winter Open"), -10, -9);
    Session session;
    session.number = 3;
    winter.sessions = {session};
    // Events name their session by number, here 3, and not by its ID. That lets the copy give the
    // session a new ID while its events still belong to it.
    winter.events = {eventOf(EventKind::entry, 1, 3), eventOf(EventKind::result, 1, 3)};
    winter.scoring = MeetScoringSettings{};
    Meet spring = meetOn(QStringLiteral("Spring"), -5, -5);
    db.meets = {winter, meetOn(QStringLiteral("Other"), -2, -2), spring};
    db.results = {resultAt(winter.id)};
    load(db);

    // The IDs are given with spring first and with one that no meet has. The copies must still
    // follow stored order, Winter Open at index 3 and Spring at 4, and the unknown ID adds
    // nothing.
    model->duplicateMeets({spring.id, winter.id, QUuid::createUuid()});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Meets"));
    ASSERT_EQ(store.db().meets.size(), 5);
    const Meet& copy = store.db().meets[3];
    EXPECT_EQ(copy.name, QStringLiteral("Winter Open Copy"));
    EXPECT_EQ(store.db().meets[4].name, QStringLiteral("Spring Copy"));
    EXPECT_NE(copy.id, winter.id);
    // The copy keeps the creation date of the meet it came from and does not take the time of
    // copying.
    EXPECT_EQ(copy.createdAt, winter.createdAt);
    EXPECT_EQ(copy.scoring, winter.scoring);
    ASSERT_EQ(copy.sessions.size(), 1u);
    EXPECT_NE(copy.sessions[0].id, session.id);
    EXPECT_EQ(copy.sessions[0].number, 3);
    ASSERT_EQ(copy.events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Sessions and events need new IDs of their own, or the copy and the source would share
        // them within one database.
        EXPECT_NE(copy.events[i].id, winter.events[i].id);
        EXPECT_EQ(copy.events[i].session, 3);
    }
    EXPECT_EQ(store.db().results.size(), 1) << "results are not copied";
    EXPECT_EQ(model->selection(), (QSet<QUuid>{copy.id, store.db().meets[4].id}));
    // With two meets selected there is none to edit, so the page shows the count in its
    // placeholder.
    EXPECT_FALSE(model->editedMeetID());
    EXPECT_EQ(model->placeholderTitle(), QStringLiteral("2 meets selected"));

    // A second copy keeps the same name; one copy is "Duplicate Meet".
    model->duplicateMeets({winter.id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Meet"));
    EXPECT_EQ(store.db().meets.last().name, QStringLiteral("Winter Open Copy"));

    // The revision is compared because an edit that changed nothing would still leave the meets
    // equal; with no known ID there must be no edit at all.
    const quint64 before = store.revision();
    model->duplicateMeets({QUuid::createUuid()});
    EXPECT_EQ(store.revision(), before);
}

// ----- delete -----------------------------------------------------------------------------------

class MeetsDeleteTest : public MeetsPageModelTest {
protected:
    void SetUp() override
    {
        MeetsPageModelTest::SetUp();
        winter = meetOn(QStringLiteral("Winter Open"), -10, -9);
        spring = meetOn(QStringLiteral("Spring"), -5, -5);
        summer = meetOn(QStringLiteral("Summer"), -2, -2);
        TeamDatabase db;
        db.meets = {winter, spring, summer};
        // Winter gets 12 results, summer 1 and spring none, so the number in each question shows
        // which meets were counted: 12 for winter, 13 with summer.
        for (int i = 0; i < 12; ++i)
            db.results.append(resultAt(winter.id));
        db.results.append(resultAt(summer.id));
        MeetEntry entry;
        entry.meetID = winter.id;
        db.entries = {entry};
        StopwatchSwim swim;
        // Ties a past swim to one of winter's results, so that deleting the meet must also clear
        // this link.
        swim.savedResultID = db.results.first().id;
        db.pastSwims = {swim};
        load(db);
        // Copied from the store after loading, for comparing whole lists once a delete is undone.
        original = store.db();
    }

    Meet winter, spring, summer;
    TeamDatabase original;
};

TEST_F(MeetsDeleteTest, OneMeetNamesItAndCountsItsResults)
{
    model->deleteMeets({winter.id});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], (QStringList{QStringLiteral("Delete Winter Open?"),
                                     QStringLiteral("This also deletes 12 results and all entries for the meet.")}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Meet"));
    EXPECT_EQ(store.db().meets.size(), 2);
    // Of 13 results, winter's 12 go and summer's one stays.
    EXPECT_EQ(store.db().results.size(), 1);
    EXPECT_TRUE(store.db().entries.isEmpty());
    // The past swim itself stays; it loses only the link to the result deleted with the meet.
    EXPECT_FALSE(store.db().pastSwims.first().savedResultID);
}

TEST_F(MeetsDeleteTest, TwoMeetsAreOneUndoStep)
{
    // The selection overlaps the deletion in winter alone. Afterwards spring must still be
    // selected, and the deleted winter must have left the selection.
    model->setSelection({winter.id, spring.id});
    model->deleteMeets({winter.id, summer.id});
    EXPECT_EQ(asked.last(), (QStringList{QStringLiteral("Delete 2 meets?"),
                                        QStringLiteral("This also deletes 13 results and all entries for the meets.")}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Meets"));
    EXPECT_EQ(model->selection(), QSet<QUuid>{spring.id});
    // One undo must bring back the meets with their results, entries and past-swim links, so the
    // whole delete has to be a single store edit.
    store.undo();
    EXPECT_EQ(store.db().meets, original.meets);
    EXPECT_EQ(store.db().results, original.results);
    EXPECT_EQ(store.db().entries, original.entries);
    EXPECT_EQ(store.db().pastSwims, original.pastSwims);
}

TEST_F(MeetsDeleteTest, TwoMeetsWithoutResults)
{
    // Clears the results alone. The question keeps its sentence and says "0 results", since
    // entries may still be deleted.
    TeamDatabase db = store.db();
    db.results.clear();
    load(db);
    model->deleteMeets({spring.id, summer.id});
    EXPECT_EQ(asked.last(), (QStringList{QStringLiteral("Delete 2 meets?"),
                                        QStringLiteral("This also deletes 0 results and all entries for the meets.")}));
}

TEST_F(MeetsDeleteTest, CancelChangesNothing)
{
    answer = false;
    model->setSelection({winter.id});
    // An unchanged revision shows that cancelling made no edit, which comparing the meets alone
    // would not prove.
    const quint64 before = store.revision();
    model->deleteMeets({winter.id});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(store.revision(), before);
    EXPECT_EQ(model->selection(), QSet<QUuid>{winter.id});
}

TEST_F(MeetsDeleteTest, StaleIDsAreNeitherNamedNorDeleted)
{
    // An ID kept in the selection after its meet went away (by an undo),
    // while entries and results still carry it.
    const QUuid stale = QUuid::createUuid();
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.results.append(resultAt(stale));
        MeetEntry entry;
        entry.meetID = stale;
        db.entries.append(entry);
    }));
    model->deleteMeets({winter.id, stale});
    ASSERT_EQ(asked.size(), 1);
    // The title names the one meet still stored, in the singular, and the count is 12 and not 13,
    // because the stale ID's result is left out.
    EXPECT_EQ(asked[0], (QStringList{QStringLiteral("Delete Winter Open?"),
                                     QStringLiteral("This also deletes 12 results and all entries for the meet.")}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Meet"));
    // 12 + 1 + 1 results are stored and winter's 12 go, which leaves 2.
    EXPECT_EQ(store.db().results.size(), 2) << "the summer result and the stale one stay";
    ASSERT_EQ(store.db().entries.size(), 1);
    EXPECT_EQ(store.db().entries.first().meetID, stale);

    // Nothing but stale IDs: no question, no edit.
    asked.clear();
    const quint64 before = store.revision();
    model->deleteMeets({stale});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(store.revision(), before);
}

// ----- lifecycle and navigation ----------------------------------------------------------------------

TEST_F(MeetsPageModelTest, InitialSelectionAndNavigation)
{
    TeamDatabase db;
    db.meets = {meetOn(QStringLiteral("Older"), -20, -20), meetOn(QStringLiteral("Newest"), -1, -1)};
    load(db);

    // With no meet in the navigation, the first appearance picks the latest start (-1 over -20),
    // although that meet is stored second, and passes it on to the navigation.
    model->appeared();
    EXPECT_EQ(model->selection(), QSet<QUuid>{db.meets[1].id});
    EXPECT_EQ(nav.meetID(), db.meets[1].id);

    MeetsPageModel second(store, nav, *dataWindow, *defaults);
    // A meet already set in the navigation wins over the newest one when a second page appears.
    nav.setMeetID(db.meets[0].id);
    second.appeared();
    EXPECT_EQ(second.selection(), QSet<QUuid>{db.meets[0].id});

    // Several selected meets leave the navigation alone.
    second.setSelection({db.meets[0].id, db.meets[1].id});
    EXPECT_EQ(nav.meetID(), db.meets[0].id);

    MeetsPageModel empty(store, nav, *dataWindow, *defaults);
    load(TeamDatabase{});
    // The navigation still holds a meet of the earlier database, so it is cleared to test a page
    // with nothing to select.
    nav.setMeetID(std::nullopt);
    empty.appeared();
    EXPECT_TRUE(empty.selection().isEmpty());
    EXPECT_EQ(empty.placeholderTitle(), QStringLiteral("Meets"));
    EXPECT_EQ(empty.detailText(), QStringLiteral("· 0 meets"));
}

TEST_F(MeetsPageModelTest, ListHidesOnlyWithTheSettingAndOneSelectedMeet)
{
    TeamDatabase db;
    db.meets = {meetOn(QStringLiteral("A"), -2, -2), meetOn(QStringLiteral("B"), -1, -1)};
    load(db);
    const struct {
        bool hidden;
        int selected;
        bool shown;
    } cases[] = {{false, 1, true}, {true, 0, true}, {true, 1, false}, {true, 2, true}};
    for (const auto& c : cases) {
        model->setListHidden(c.hidden);
        QSet<QUuid> selection;
        for (int i = 0; i < c.selected; ++i)
            selection.insert(db.meets[i].id);
        model->setSelection(selection);
        EXPECT_EQ(model->listShown(), c.shown) << c.hidden << " " << c.selected;
    }
    // The last case left the setting on, so this also shows that it is written to the defaults,
    // and the part below starts with the list set to hidden.
    EXPECT_TRUE(defaults->boolValue(MeetsPageModel::listHiddenKey()));

    // A single selected ID that names no meet any more (the meet was added,
    // then undone) leaves the list on screen: the placeholder has no button
    // that could bring it back.
    model->addMeet();
    ASSERT_FALSE(model->listShown());
    store.undo();
    // The undo does not clear the selection, so one ID remains that matches no stored meet.
    // Counting selected IDs is therefore not enough to hide the list; the ID must also name a
    // meet.
    EXPECT_EQ(model->selection().size(), 1);
    EXPECT_FALSE(model->editedMeetID());
    EXPECT_TRUE(model->listShown());
}

TEST_F(MeetsPageModelTest, OpenMeetAndSelectOnly)
{
    TeamDatabase db;
    db.meets = {meetOn(QStringLiteral("A"), -2, -2), meetOn(QStringLiteral("B"), -1, -1)};
    load(db);
    model->openMeet({db.meets[1].id}, SidebarItem::results);
    EXPECT_EQ(nav.meetID(), db.meets[1].id);
    EXPECT_EQ(nav.selection(), SidebarItem::results);

    // Of two IDs one stays selected, here A, which is stored first although B starts later. An
    // empty argument afterwards leaves the selection as it was.
    model->selectOnly({db.meets[1].id, db.meets[0].id});
    EXPECT_EQ(model->selection(), QSet<QUuid>{db.meets[0].id});
    model->selectOnly({});
    EXPECT_EQ(model->selection(), QSet<QUuid>{db.meets[0].id});
}

// ----- events from a file ------------------------------------------------------------------------------

class ScriptedPresenter : public StorePresenter {
public:
    // Keeps the titles and drops the detail text, so the tests compare titles.
    void showWarning(const QString& title, const QString&) override { warnings.append(title); }
    // Answers with the last button: index 0 when there is one button, 1 when there are two.
    int ask(const QString&, const QString&, const QStringList& buttons) override { return int(buttons.size()) - 1; }
    std::optional<QString> chooseSaveFile(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseOpenFile(const QString&, const QStringList& suffixes, const QString&) override
    {
        offered = suffixes;
        return chosen;
    }

    // Left empty, it acts as a cancelled file panel.
    std::optional<QString> chosen;
    QStringList offered;
    QStringList warnings;
};

namespace meets_page_model_test {

// A reader that runs on a worker and waits there until the test lets it
// finish, so that the test can look at the page while the file is "read".
struct HeldReader {
    // Held through a shared_ptr that the reader's lambda copies, so a worker that finishes after
    // the HeldReader is gone still has its semaphores.
    struct Shared {
        QSemaphore started;
        QSemaphore release;
        std::atomic<bool> onMainThread = false;
        std::mutex mutex;
        QList<std::pair<QString, std::optional<QUuid>>> calls;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    // What the reader does once let go: give the request, or throw.
    std::function<void(const QString& path)> outcome = [](const QString&) {};

    // Runs the event loop (the reading is spawned on its next turn) until
    // the reader runs on its worker.
    bool waitStarted() const
    {
        // Acquiring straight away would block the main thread, and with it the event loop that has
        // to start the reading. So the loop runs until a permit is there, and taking it then does
        // not wait. That also uses the permit up, so the next call waits for the next reading.
        if (!test::waitUntil([&] { return shared->started.available() > 0; }, 10000))
            return false;
        shared->started.acquire();
        return true;
    }

    MeetEventsImportHooks hooks() const
    {
        MeetEventsImportHooks hooks;
        // Copies `outcome` at this point, so a test has to set it before calling hooks(); a later
        // change does not reach the reader.
        hooks.readRequest = [shared = shared, outcome = outcome](const QString& path,
                                                                 const std::optional<QUuid>& target) {
            shared->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            {
                // The lock ends with this block, before the worker waits below, so it is never
                // held while the reader is stopped.
                const std::lock_guard<std::mutex> lock(shared->mutex);
                shared->calls.append({path, target});
            }
            // Reports the start before waiting to be let go. The other way round, waitStarted and
            // this reader would wait for each other.
            shared->started.release();
            shared->release.acquire();
            outcome(path);
            return MeetEventsImportRequest{path, target, {}};
        };
        // Opens nothing, so the tests call the page's done and dismissed handlers themselves, as a
        // sheet would.
        hooks.presentSheet = [](QWidget*, const MeetEventsImportRequest&, std::function<void()>,
                                std::function<void()>) {};
        return hooks;
    }
};

// Takes the hooks and the presenter away at the end of a test, also one
// that stops early, so that the tests after it see neither.
struct HooksInUse {
    explicit HooksInUse(DatabaseStore& store, const MeetEventsImportHooks& hooks) : store(store)
    {
        setMeetEventsImportHooks(hooks);
    }
    ~HooksInUse()
    {
        // The hooks are set for the whole program and not for one page, so without this reset they
        // would stay in place for later tests.
        setMeetEventsImportHooks({});
        store.setPresenter(nullptr);
    }
    DatabaseStore& store;
};

} // namespace meets_page_model_test

TEST_F(MeetsPageModelTest, EventsFromFileIsReadOnAWorkerBeforeItsSheetOpens)
{
    // No hooks are set yet, so the command is not offered, and calling it anyway starts nothing.
    EXPECT_FALSE(model->offersEventsFromFile());
    EXPECT_FALSE(model->importEventsFromFile());

    TeamDatabase db;
    db.meets = {meetOn(QStringLiteral("A"), -2, -2), meetOn(QStringLiteral("B"), -1, -1)};
    load(db);
    ScriptedPresenter presenter;
    store.setPresenter(&presenter);
    meets_page_model_test::HeldReader reader;
    // Declared after the presenter, so it is destroyed first and the store lets go of the
    // presenter while that still exists.
    const meets_page_model_test::HooksInUse inUse(store, reader.hooks());
    EXPECT_TRUE(model->offersEventsFromFile());
    int ready = 0;
    QObject::connect(model.get(), &MeetsPageModel::eventsRequestReady, [&ready] { ++ready; });

    // Cancelled panel: nothing read.
    model->setSelection({db.meets[0].id});
    // `chosen` is still empty, so the panel counts as cancelled. It was opened all the same, which
    // the recorded suffixes show.
    EXPECT_FALSE(model->importEventsFromFile());
    EXPECT_FALSE(model->eventsFileReading().busy());
    EXPECT_EQ(presenter.offered, meetEventsFileExtensions());

    presenter.chosen = QStringLiteral("/tmp/events.lxf");
    EXPECT_TRUE(model->importEventsFromFile());
    ASSERT_TRUE(reader.waitStarted());
    // The page stays live and says what it reads; no request yet.
    EXPECT_TRUE(model->eventsFileReading().busy());
    EXPECT_EQ(model->eventsFileReading().fileName(), QStringLiteral("events.lxf"));
    // The reader is held at its semaphore here, so these checks surely happen during the reading
    // and do not depend on timing.
    EXPECT_FALSE(model->eventsRequest());
    reader.shared->release.release();
    ASSERT_TRUE(test::waitUntil([&] { return ready == 1; }, 10000));
    EXPECT_FALSE(reader.shared->onMainThread);
    EXPECT_FALSE(model->eventsFileReading().busy());
    ASSERT_TRUE(model->eventsRequest());
    EXPECT_EQ(model->eventsRequest()->path, QStringLiteral("/tmp/events.lxf"));
    // With one meet selected at the start, that meet is the target of the import.
    EXPECT_EQ(model->eventsRequest()->targetMeetID, db.meets[0].id);

    // The sheet imported into the other meet and made it the navigation's.
    nav.setMeetID(db.meets[1].id);
    // Selects the meet the navigation now has, B, and not the target A that the request was made
    // for.
    model->eventsImportDone();
    EXPECT_EQ(model->selection(), QSet<QUuid>{db.meets[1].id});
    model->eventsSheetDismissed();
    EXPECT_FALSE(model->eventsRequest());

    // Several selected: a new meet.
    model->setSelection({db.meets[0].id, db.meets[1].id});
    EXPECT_TRUE(model->importEventsFromFile());
    // May run before the reader has started. The semaphore keeps the permit, so the reader then
    // passes without waiting.
    reader.shared->release.release();
    ASSERT_TRUE(test::waitUntil([&] { return ready == 2; }, 10000));
    ASSERT_TRUE(model->eventsRequest());
    // Two selected meets give no single target, and the request goes out without one.
    EXPECT_FALSE(model->eventsRequest()->targetMeetID);
    EXPECT_TRUE(presenter.warnings.isEmpty());
}

// However a reading ends other than with a request, the page stores no
// request, opens no sheet and does not stay busy; a failure says why, a
// cancelled or replaced reading says nothing.
TEST_F(MeetsPageModelTest, EventsFileThatGivesNoRequestLeavesNothingWaiting)
{
    TeamDatabase db;
    // Gives the database an ID of its own, so that the last case can put one with a different ID
    // in place during the reading.
    db.databaseID = QUuid::createUuid();
    db.meets = {meetOn(QStringLiteral("A"), -2, -2)};
    ScriptedPresenter presenter;
    presenter.chosen = QStringLiteral("/tmp/events.ev3");
    store.setPresenter(&presenter);
    // Starts with empty hooks, because each case sets its own below; this object is here to clear
    // them and the presenter at the end.
    const meets_page_model_test::HooksInUse inUse(store, {});
    struct Case {
        const char* name;
        std::function<void(const QString&)> outcome;
        // Done on the main thread while the file is read.
        std::function<void(MeetsPageModel&)> meanwhile;
        QStringList warnings;
    };
    // An Error shows its own title, while other exceptions share one general warning. In the last
    // two cases the reader itself succeeds and the page has to drop the request: silently after a
    // cancel, with a warning when the database is another one.
    const std::vector<Case> cases{
        {"refused", [](const QString&) { throw Error(QStringLiteral("No meet events found"), QString()); }, {},
         {QStringLiteral("No meet events found")}},
        {"out of memory", [](const QString&) { throw std::bad_alloc(); }, {},
         {QStringLiteral("Couldn't read the file")}},
        {"reader fault", [](const QString&) { throw std::runtime_error("cut short"); }, {},
         {QStringLiteral("Couldn't read the file")}},
        {"cancelled", {}, [](MeetsPageModel& m) { m.eventsFileReading().cancel(); }, {}},
        {"another database opened", {},
         [this](MeetsPageModel&) {
             TeamDatabase other;
             other.databaseID = QUuid::createUuid();
             load(other);
         },
         {QStringLiteral("Couldn't import the file")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloaded for each case, since one of them replaces the database.
        load(db);
        presenter.warnings.clear();
        meets_page_model_test::HeldReader reader;
        // A case without an outcome keeps the reader's default, which returns a request; calling
        // an empty std::function would throw.
        if (c.outcome)
            reader.outcome = c.outcome;
        setMeetEventsImportHooks(reader.hooks());
        MeetsPageModel page(store, nav, *dataWindow, *defaults);
        int ready = 0;
        QObject::connect(&page, &MeetsPageModel::eventsRequestReady, [&ready] { ++ready; });
        page.setSelection({db.meets[0].id});
        ASSERT_TRUE(page.importEventsFromFile());
        ASSERT_TRUE(reader.waitStarted());
        // The worker is still held here, so the cancel or the change of database falls before the
        // reading ends.
        if (c.meanwhile)
            c.meanwhile(page);
        reader.shared->release.release();
        ASSERT_TRUE(test::waitUntil([&] { return !page.eventsFileReading().busy(); }, 10000));
        // A dropped reading ends on the worker after the page stopped waiting.
        test::settle(100);
        EXPECT_EQ(presenter.warnings, c.warnings);
        // Checked after the loop has run on for a while, so a request delivered late would be
        // caught.
        EXPECT_EQ(ready, 0);
        EXPECT_FALSE(page.eventsRequest());
    }

    // A second file chosen while the first is read replaces it: only the
    // second one's request arrives.
    load(db);
    meets_page_model_test::HeldReader reader;
    setMeetEventsImportHooks(reader.hooks());
    MeetsPageModel page(store, nav, *dataWindow, *defaults);
    int ready = 0;
    QObject::connect(&page, &MeetsPageModel::eventsRequestReady, [&ready] { ++ready; });
    ASSERT_TRUE(page.importEventsFromFile());
    ASSERT_TRUE(reader.waitStarted());
    presenter.chosen = QStringLiteral("/tmp/second.ev3");
    // The first reader is still held when the second file is chosen, so the page replaces a
    // reading that is really under way.
    ASSERT_TRUE(page.importEventsFromFile());
    // Both readings wait on the same semaphore, so it takes two permits. With one, the replaced
    // reading could take it and the second would never finish.
    reader.shared->release.release(2);
    ASSERT_TRUE(test::waitUntil([&] { return ready == 1 && !page.eventsFileReading().busy(); }, 10000));
    test::settle(100);
    // Both readers return a request once let go, so the count shows that the first one's was
    // dropped, and the path below shows which one arrived.
    EXPECT_EQ(ready, 1);
    ASSERT_TRUE(page.eventsRequest());
    EXPECT_EQ(page.eventsRequest()->path, QStringLiteral("/tmp/second.ev3"));
}

} // namespace
} // namespace qvl
