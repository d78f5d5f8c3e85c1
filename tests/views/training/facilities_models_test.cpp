// The Facilities page, the facility editor and the apply sheet without
// widgets: search and order, rows, add, duplicate, delete and what it
// unlinks; field rules, what uses a facility, unlink and the practice pool;
// applying a facility to a meet and its refusals.

#include "views/training/facilities/facilities_models.h"

#include "model/team_database.h"
#include "store/database_store.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace qvl {
namespace facilities_models_test {
namespace {

// Puts a step named "Marker" that changes nothing on top of the undo stack. When undoActionName()
// still reads "Marker" after a later call, that call recorded no step of its own. A failing
// ASSERT_TRUE here leaves this helper and not the calling test.
void markUndo(DatabaseStore& store)
{
    ASSERT_TRUE(store.mutate(QStringLiteral("Marker"), [](TeamDatabase&) { }));
}

// Lanes, course and the other fields that are not passed keep the defaults of Facility, so a bare
// facility has neither lanes nor a course to show. The tests take the id from the returned object
// or from the store, and rely on two facilities having different ids.
Facility facility(const QString& name, const QString& location = {}, std::optional<QString> city = {})
{
    Facility f;
    f.name = name;
    f.location = location;
    f.city = city;
    return f;
}

// The time of day is fixed at 9:00, so meets in these tests are ordered by their date. Lanes are
// left at the default of Meet, which the apply sheet test reads back as 6.
Meet meet(const QString& name, const QDate& start, const std::optional<QUuid>& facilityID = {})
{
    Meet m;
    m.name = name;
    m.startDate = QDateTime(start, QTime(9, 0));
    m.facilityID = facilityID;
    return m;
}

class FacilitiesPageTest : public ::testing::Test {
protected:
    DatabaseStore store;
    // Built from the store, so it has to be declared after it: members are initialised in the
    // order of declaration and destroyed in reverse, which also ends the page before its store.
    FacilitiesPageModel page{store};
    QStringList asked;
    // What the confirm callback returns. Setting it to false plays a user who cancels the
    // question.
    bool answer = true;

    void SetUp() override
    {
        // The default locale belongs to the whole process. Fixing it to US English keeps
        // locale-dependent order and texts the same on every machine; TearDown then leaves the C
        // locale for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Each question adds two strings, the message and then its detail. So asked[0] and
        // asked[1] belong to the first question since the list was last cleared, and a test that
        // asks again clears it first.
        page.setConfirm([this](const QString& message, const QString& detail) {
            asked << message << detail;
            return answer;
        });
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Replaces both lists whole, so a call without meets also empties the stored meets. Loading
    // goes around the undo stack, which leaves the undo names in the tests to the page's own
    // actions.
    void put(const QList<Facility>& facilities, const QList<Meet>& meets = {})
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.facilities = facilities;
            db.meets = meets;
        }));
    }
    // Names in the order the page lists them, after its search filter and its sort, so one
    // comparison checks both.
    QStringList shown() const
    {
        QStringList names;
        for (const Facility& f : page.filteredFacilities())
            names << f.name;
        return names;
    }
};

TEST_F(FacilitiesPageTest, EmptyDatabaseShowsThePlaceholderAndAddWorks)
{
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(page.detail(), FacilitiesPageModel::Detail::empty);
    EXPECT_EQ(FacilitiesPageModel::emptyTitle(), QStringLiteral("Facilities"));
    EXPECT_FALSE(page.canApplyToMeet({QUuid::createUuid()}));

    page.add();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Facility"));
    ASSERT_EQ(store.db().facilities.size(), 1);
    // A copy and not a reference, because the undo below takes the record out of the list.
    const Facility added = store.db().facilities.first();
    EXPECT_EQ(added.name, QStringLiteral("New facility"));
    // Add fills in lanes and a course itself; the row text of a bare facility shows that a plain
    // Facility has neither.
    EXPECT_EQ(added.lanes, 6);
    EXPECT_EQ(added.course, Course::scy);
    EXPECT_FALSE(added.city.has_value());
    EXPECT_EQ(page.editedID(), added.id);
    // Undoing the add removes the record that was selected. The detail has to notice that the
    // record no longer exists and fall back to the placeholder, whatever the selection still
    // holds.
    store.undo();
    EXPECT_EQ(page.detail(), FacilitiesPageModel::Detail::empty);
}

TEST_F(FacilitiesPageTest, SearchMatchesNameLocationOrCityAndSortsByLocale)
{
    // Upper and lower case are mixed on purpose of the check: ordering by plain character codes
    // would give Alpha, Main Pool, Zed, beta, beta, gamma. The two facilities named beta sit at
    // indexes 2 and 5.
    put({facility(QStringLiteral("gamma")), facility(QStringLiteral("Main Pool")), facility(QStringLiteral("beta")),
         facility(QStringLiteral("Alpha"), QStringLiteral("Riverside Park")),
         facility(QStringLiteral("Zed"), QString(), QStringLiteral("Dayton")), facility(QStringLiteral("beta"))});
    const QList<Facility> all = store.db().facilities;
    EXPECT_EQ(shown(), (QStringList{"Alpha", "beta", "beta", "gamma", "Main Pool", "Zed"}));
    // Index 1 of the sorted list is the first beta, so it has to be the one stored at index 2 and
    // not the one at 5. That holds only with a stable sort.
    EXPECT_EQ(page.filteredFacilities()[1].id, all[2].id); // equal names keep stored order

    // The term is trimmed at both ends and matched without regard to case, but blanks inside it
    // count: "  MAIN " finds Main Pool, while "main  pool" with two blanks finds nothing. Alpha is
    // found through its location and Zed through its city.
    const struct {
        const char* search;
        QStringList names;
    } cases[] = {
        {"  MAIN ", {"Main Pool"}},
        {"riverside", {"Alpha"}},
        {"dayt", {"Zed"}},
        {"main  pool", {}},
        {"\tbeta", {"beta", "beta"}},
    };
    for (const auto& c : cases) {
        page.setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(shown(), c.names) << c.search;
    }

    // Add during a search that hides the new facility still selects it.
    page.setSearch(QStringLiteral("main"));
    page.add();
    // The added facility is called "New facility", which does not contain "main", so the list
    // still has one row. The editor can show the record only if it is looked up among all
    // facilities and not in the filtered list.
    EXPECT_EQ(shown(), QStringList{"Main Pool"});
    EXPECT_EQ(page.detail(), FacilitiesPageModel::Detail::editor);
}

TEST_F(FacilitiesPageTest, RowTexts)
{
    Facility full = facility(QStringLiteral("Aquatic"), QStringLiteral("Aquatic Center"));
    full.lanes = 8;
    full.course = Course::lcm;
    // The parts are joined with a middle dot: place, lanes, course. A part that is unset is left
    // out together with its separator.
    EXPECT_EQ(FacilitiesPageModel::rowDetail(full), QStringLiteral("Aquatic Center · 8 lanes · LCM"));
    // Has a city but no location and no course, so the city takes the place of the location and
    // the text ends after the lanes.
    Facility one = facility(QString(), QString(), QStringLiteral("Dayton"));
    one.lanes = 1;
    EXPECT_EQ(FacilitiesPageModel::rowDetail(one), QStringLiteral("Dayton · 1 lanes"));
    // With location, city, lanes and course all unset there is nothing to join, and the detail
    // comes out empty without stray dots.
    EXPECT_EQ(FacilitiesPageModel::rowDetail(facility(QStringLiteral("Bare"))), QString());
    EXPECT_EQ(FacilitiesPageModel::rowTitle(one), QStringLiteral("Unnamed facility"));
}

TEST_F(FacilitiesPageTest, DuplicateAppendsCopiesAndSelectsThem)
{
    put({facility(QStringLiteral("Pool")), facility(QStringLiteral("Lake"))});
    const QList<Facility> all = store.db().facilities;
    page.duplicate({all[0].id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Facility"));
    EXPECT_EQ(store.db().facilities.last().name, QStringLiteral("Pool Copy"));
    // Passes on the selection that the call before left behind. "Pool Copy Copy" can come out only
    // if that selection was the new copy and not the original.
    page.duplicate(page.selection());
    EXPECT_EQ(store.db().facilities.last().name, QStringLiteral("Pool Copy Copy"));

    // Two facilities and two earlier copies make 4; this call makes it 6. The single undo below
    // returns to 4, which shows that both copies were added in one step.
    page.duplicate({all[0].id, all[1].id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Facilities"));
    EXPECT_EQ(page.selection().size(), 2);
    EXPECT_EQ(page.multiSelectionTitle(), QStringLiteral("2 facilities selected"));
    store.undo();
    EXPECT_EQ(store.db().facilities.size(), 4);

    markUndo(store);
    // An ID that matches no facility gives nothing to copy, so no step may be recorded and the
    // marker stays on top.
    page.duplicate({QUuid::createUuid()});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Marker"));
}

TEST_F(FacilitiesPageTest, DeleteQuestionAndWhatLosesTheLink)
{
    const Facility main = facility(QStringLiteral("Main Pool"));
    const Facility other = facility(QStringLiteral("Other"));
    // Two meets link to the main pool and one to the other facility. The first also carries
    // location text, so the test can tell losing the link from losing the text.
    Meet a = meet(QStringLiteral("A"), QDate(2026, 1, 1), main.id);
    a.location = QStringLiteral("Main Pool");
    const Meet b = meet(QStringLiteral("B"), QDate(2026, 2, 1), main.id);
    const Meet c = meet(QStringLiteral("C"), QDate(2026, 3, 1), other.id);
    put({main, other}, {a, b, c});
    Team team;
    team.facilityID = main.id;
    FacilitySetup pool;
    pool.facilityID = main.id;
    pool.facilityName = QStringLiteral("Main Pool");
    // put() fills only facilities and meets, so the team and the practice pool go in here. Both
    // hold a facilityID of their own that has to be cleared when the facility is deleted.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.teams = {team};
        db.facilitySetup = pool;
    }));

    // The cancelled case comes first: the question is asked with its count of 2 linked meets, but
    // both facilities are still stored afterwards.
    answer = false;
    page.remove({main.id});
    EXPECT_EQ(asked, (QStringList{"Delete facility?",
                                  "\"Main Pool\" will be removed; 2 meets keep their location text but lose the link."}));
    EXPECT_EQ(store.db().facilities.size(), 2);

    answer = true;
    // Selects the facility before deleting it, so the check at the end can show that remove() also
    // drops the deleted ID from the selection.
    page.setSelection({main.id});
    page.remove({main.id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Facility"));
    EXPECT_EQ(store.db().facilities.size(), 1);
    // Deleting clears the optional link instead of leaving an ID that points to nothing; the
    // location text beside it is kept.
    EXPECT_FALSE(store.db().meets[0].facilityID.has_value());
    EXPECT_EQ(store.db().meets[0].location, QStringLiteral("Main Pool"));
    // This meet belongs to the other facility. Its link has to survive, so the unlinking must
    // compare IDs and not clear every meet.
    EXPECT_EQ(store.db().meets[2].facilityID, other.id);
    EXPECT_FALSE(store.db().teams[0].facilityID.has_value());
    EXPECT_FALSE(store.db().facilitySetup->facilityID.has_value());
    // The practice pool follows the same rule as the meets: the ID goes, the name already copied
    // into the setup stays.
    EXPECT_EQ(store.db().facilitySetup->facilityName, QStringLiteral("Main Pool"));
    EXPECT_TRUE(page.selection().isEmpty());

    // By now the list holds four strings from the two questions above. Without clearing it,
    // asked[1] would still be the detail of the first one.
    asked.clear();
    page.remove({other.id});
    EXPECT_EQ(asked[1], QStringLiteral("\"Other\" will be removed; 1 meet keep their location text but lose the link."));
}

TEST_F(FacilitiesPageTest, DeletingSeveralWithoutMeetsAndUndoNamesCountTheIDs)
{
    put({facility(QStringLiteral("A")), facility(QStringLiteral("B")), facility(QStringLiteral("C"))});
    QSet<QUuid> ids;
    for (const Facility& f : store.db().facilities)
        ids.insert(f.id);
    // No meets are loaded, so the text ends after the count and has no clause about lost links.
    page.remove(ids);
    EXPECT_EQ(asked, (QStringList{"Delete facilities?", "3 facilities will be removed."}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Facilities"));

    // One found among two IDs: the text counts the one, the undo name the two.
    put({facility(QStringLiteral("A"))});
    asked.clear();
    page.remove({store.db().facilities[0].id, QUuid::createUuid()});
    EXPECT_EQ(asked[0], QStringLiteral("Delete facility?"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Facilities"));

    asked.clear();
    // With none of the IDs found, remove() returns before it asks anything.
    page.remove({QUuid::createUuid()});
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(FacilitiesPageTest, ApplyToMeetNeedsOneFacilityAndAMeet)
{
    put({facility(QStringLiteral("A")), facility(QStringLiteral("B"))});
    const QList<Facility> all = store.db().facilities;
    // One facility is given, but the database has no meet yet. The same call turns true once a
    // meet is added, so both conditions have to hold.
    EXPECT_FALSE(page.canApplyToMeet({all[0].id}));
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets = QList<Meet>{meet("M", QDate(2026, 1, 1))}; }));
    EXPECT_TRUE(page.canApplyToMeet({all[0].id}));
    EXPECT_FALSE(page.canApplyToMeet({all[0].id, all[1].id}));
    EXPECT_FALSE(page.canApplyToMeet({}));
    // Besides opening the sheet, this moves the selection to the facility it was called for, which
    // was not selected before.
    page.applyToMeet({all[1].id});
    EXPECT_EQ(page.selection(), QSet<QUuid>{all[1].id});
    EXPECT_TRUE(page.showApply());
}

// ----- the editor ----------------------------------------------------------------------

class FacilityEditorTest : public ::testing::Test {
protected:
    DatabaseStore store;
    // The test's own copy. The editor works on the stored record with the same id, so edits show
    // up in editor.facility() and not here.
    Facility pool = facility(QStringLiteral("Main Pool"));

    void SetUp() override
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilities = {pool}; }));
    }
};

TEST_F(FacilityEditorTest, FieldRulesWithoutUndo)
{
    FacilityEditorModel editor(store, pool.id);
    markUndo(store);
    // The leading blank is kept: the address is stored as it was entered.
    ASSERT_TRUE(editor.setAddress(QStringLiteral(" 1 Main St")));
    EXPECT_EQ(editor.facility().address, QStringLiteral(" 1 Main St"));
    // Runs the four optional text fields through the same pair of calls. The "x" matters, because
    // a field that was never set would pass the check below without any clearing having taken
    // place.
    for (const auto setter : {&FacilityEditorModel::setAddress, &FacilityEditorModel::setCity,
                              &FacilityEditorModel::setState, &FacilityEditorModel::setZip}) {
        ASSERT_TRUE((editor.*setter)(QStringLiteral("x")));
        ASSERT_TRUE((editor.*setter)(QString()));
    }
    const Facility f = editor.facility();
    // This tests whether the optionals hold a value at all, so a field that held an empty text
    // would fail it. Cleared fields have to be unset.
    EXPECT_FALSE(f.address || f.city || f.state || f.zip);
    // A blank name is refused and the stored one stays.
    const QString named = editor.facility().name;
    ASSERT_FALSE(named.isEmpty());
    for (const char* blank : {"", "   ", "\t "}) {
        SCOPED_TRACE(blank);
        EXPECT_FALSE(editor.setName(QString::fromUtf8(blank)));
        EXPECT_EQ(editor.facility().name, named);
    }
    // The test for a blank name looks past surrounding blanks, but an accepted name is stored with
    // them.
    ASSERT_TRUE(editor.setName(QStringLiteral(" Aquatic Center")));
    EXPECT_EQ(editor.facility().name, QStringLiteral(" Aquatic Center"));

    // The rows run in order on one editor, and the last depends on the one before: 100 is refused,
    // so the 99 just stored remains. Zero and negative numbers are accepted and clear the field,
    // so 8 followed by 0 leaves no value.
    const struct {
        qint64 entered;
        bool accepted;
        std::optional<qint64> stored;
    } lanes[] = {{8, true, 8}, {0, true, std::nullopt}, {-3, true, std::nullopt}, {99, true, 99}, {100, false, 99}};
    for (const auto& c : lanes) {
        EXPECT_EQ(editor.setLanes(c.entered), c.accepted) << c.entered;
        EXPECT_EQ(editor.facility().lanes, c.stored) << c.entered;
    }
    ASSERT_TRUE(editor.setLanes(0));
    // An unset number is shown as 0, which matches the input side, where entering 0 clears the
    // field.
    EXPECT_EQ(FacilityEditorModel::shownNumber(editor.facility().lanes), 0);
    // A negative altitude follows the rule for lanes: the call succeeds and leaves the field
    // without a value.
    ASSERT_TRUE(editor.setAltitude(-5));
    EXPECT_FALSE(editor.facility().altitude.has_value());
    ASSERT_TRUE(editor.setAltitude(5280));
    EXPECT_EQ(editor.facility().altitude, 5280);
    ASSERT_TRUE(editor.setCourse(Course::lcm));
    EXPECT_EQ(editor.facility().course, Course::lcm);
    // The marker set before the edits is no longer on top, so accepted field edits are recorded as
    // steps under this name.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Facility"));

    EXPECT_EQ(FacilityEditorModel::courseOptions().size(), 4);
    // The options are pairs with the label first, and their order is part of what is checked.
    EXPECT_EQ(FacilityEditorModel::courseOptions()[3].first, QStringLiteral("LC Meters"));
}

TEST_F(FacilityEditorTest, UsedByAndUnlink)
{
    FacilityEditorModel editor(store, pool.id);
    // The subtitle has text while nothing refers to the facility and becomes empty as soon as a
    // team, a meet or the practice pool does.
    EXPECT_EQ(editor.usedBySubtitle(), QStringLiteral("Nothing references this facility yet."));
    // Has a code but no name, so its line falls back to the code.
    Team nameless;
    nameless.code = QStringLiteral("LIO");
    nameless.facilityID = pool.id;
    Meet older = meet(QStringLiteral("Winter"), QDate(2025, 12, 6), pool.id);
    older.location = QStringLiteral("Old text");
    const Meet newer = meet(QStringLiteral("Spring Open"), QDate(2026, 3, 7), pool.id);
    // The editor was built before these records existed. It still reports them below, so it reads
    // the database when asked and keeps no list from its construction.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.teams = {nameless};
        db.meets = QList<Meet>{older, newer};
    }));
    EXPECT_EQ(editor.usedBySubtitle(), QString());
    ASSERT_EQ(editor.homePoolTeams().size(), 1);
    EXPECT_EQ(FacilityEditorModel::teamLine(editor.homePoolTeams()[0]), QStringLiteral("Home pool of LIO"));
    // These are pointers to meets and not copies, so they are read before the next edit, and the
    // list is asked for again after it. The newest meet comes first, although it is stored second.
    const std::vector<const Meet*> linked = editor.linkedMeets();
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(FacilityEditorModel::meetLine(*linked[0]), QStringLiteral("3/7/2026  Spring Open"));

    // Takes the ID of the meet and clears only that meet's link; its location text and the other
    // meet's link are checked below to be unchanged.
    ASSERT_TRUE(editor.unlink(older.id));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Unlink Facility"));
    EXPECT_EQ(editor.linkedMeets().size(), 1u);
    EXPECT_EQ(store.db().meets[0].location, QStringLiteral("Old text"));
    EXPECT_EQ(store.db().meets[1].facilityID, pool.id);
}

TEST_F(FacilityEditorTest, UseAsPracticePool)
{
    // 40 is over what the practice pool takes: the setup below gets 12 lanes, while the facility's
    // own number is only the source of it.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilities[0].lanes = 40; }));
    FacilityEditorModel editor(store, pool.id);
    EXPECT_TRUE(editor.canUseAsPracticePool());
    // This test has filled in no practice pool so far, and the checks below read through the
    // optional, so the call has to leave a setup in place.
    ASSERT_TRUE(editor.useAsPracticePool());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Practice Pool"));
    EXPECT_EQ(store.db().facilitySetup->totalLanes, 12);
    EXPECT_EQ(store.db().facilitySetup->facilityName, QStringLiteral("Main Pool"));
    EXPECT_TRUE(editor.isPracticePool());
    // A facility that already is the practice pool cannot be chosen again, so the action is off.
    EXPECT_FALSE(editor.canUseAsPracticePool());
    // Being the practice pool counts as a use by itself: no team and no meet is linked here, and
    // the subtitle is empty all the same.
    EXPECT_EQ(editor.usedBySubtitle(), QString());

    // Without lanes or course the setup keeps its own; assignments stay.
    Facility bare = facility(QStringLiteral("Bare"));
    LaneAssignment lane;
    // The course and the lane assignment are written straight into the setup, so that an overwrite
    // by the next facility would show.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.facilities.append(bare);
        db.facilitySetup->course = PoolCourse::scm;
        db.facilitySetup->laneAssignments = {lane};
    }));
    FacilityEditorModel bareEditor(store, bare.id);
    ASSERT_TRUE(bareEditor.useAsPracticePool());
    // The 12 still comes from the 40-lane facility chosen before, since this one has no lanes to
    // give.
    EXPECT_EQ(store.db().facilitySetup->totalLanes, 12);
    EXPECT_EQ(store.db().facilitySetup->course, PoolCourse::scm);
    EXPECT_EQ(store.db().facilitySetup->laneAssignments.size(), 1u);
    EXPECT_EQ(store.db().facilitySetup->facilityID, bare.id);

    // A facility that is gone: disabled, and no edit.
    FacilityEditorModel gone(store, QUuid::createUuid());
    EXPECT_FALSE(gone.canUseAsPracticePool());
    markUndo(store);
    EXPECT_FALSE(gone.useAsPracticePool());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Marker"));
    EXPECT_EQ(store.db().facilitySetup->facilityID, bare.id);
}

// ----- the apply sheet -----------------------------------------------------------------

TEST(ApplyFacilityTest, CopiesTheLocationRules)
{
    // Every location field holds a value, and the link points to an unrelated ID. Whatever a case
    // leaves alone can then be told from what it writes. Each case starts over from a fresh copy
    // of this meet.
    Meet start = meet(QStringLiteral("M"), QDate(2026, 1, 1), QUuid::createUuid());
    start.location = QStringLiteral("Old");
    start.address = QStringLiteral("1 Old Rd");
    start.city = QStringLiteral("Oldtown");
    start.state = QStringLiteral("OH");
    start.zip = QStringLiteral("45000");
    start.lanes = 8;
    start.altitude = 100;

    // Has both a name and a location text; the name is the one that becomes the meet's location.
    Facility named = facility(QStringLiteral("Main Pool"), QStringLiteral("Venue text"), QStringLiteral(""));
    named.address = QStringLiteral("2 New Rd");
    named.lanes = 16;
    // An altitude of 0 is a value and replaces the meet's 100, while an altitude that is unset, as
    // in the next case, keeps the 100. Lanes differ: a facility with 0 lanes leaves the meet's 8
    // alone.
    named.altitude = 0;
    Meet m = start;
    ApplyFacilityModel::applyFacility(m, named);
    EXPECT_EQ(m.location, QStringLiteral("Main Pool"));
    EXPECT_EQ(m.address, QStringLiteral("2 New Rd"));
    EXPECT_EQ(m.city, QStringLiteral("Oldtown"));
    EXPECT_EQ(m.state, QStringLiteral("OH"));
    EXPECT_EQ(m.lanes, 16);
    EXPECT_EQ(m.altitude, 0);
    EXPECT_EQ(m.facilityID, named.id);

    Facility locationOnly = facility(QString(), QStringLiteral("Venue text"));
    // Far above what a meet may hold. The number is cut down to 99 on the way and is neither
    // refused nor copied as it is.
    locationOnly.lanes = 2147483647;
    m = start;
    ApplyFacilityModel::applyFacility(m, locationOnly);
    EXPECT_EQ(m.location, QStringLiteral("Venue text"));
    EXPECT_EQ(m.lanes, 99);
    EXPECT_EQ(m.altitude, 100);

    // Has no name and no location to offer, so the meet keeps its own texts and lanes. The link is
    // set nevertheless.
    Facility blank;
    blank.lanes = 0;
    m = start;
    ApplyFacilityModel::applyFacility(m, blank);
    EXPECT_EQ(m.location, QStringLiteral("Old"));
    EXPECT_EQ(m.lanes, 8);
    EXPECT_EQ(m.facilityID, blank.id);
}

TEST(ApplyFacilityTest, SheetTextsApplyAndRefusals)
{
    DatabaseStore store;
    Facility pool = facility(QStringLiteral("Main Pool"));
    pool.lanes = 10;
    Meet bare = meet(QStringLiteral("Spring Open"), QDate(2026, 3, 7));
    // With both location and city empty, the line about the present state has to say "no
    // location".
    bare.location.clear();
    bare.city.clear();
    bare.lanes = 8;
    // Stored first but earlier in date, so it is offered second. Its lanes are never set here; the
    // 6 in its line further down is the default of Meet.
    Meet older = meet(QStringLiteral("Winter"), QDate(2025, 12, 6));
    older.location = QStringLiteral("Old Pool");
    older.city = QStringLiteral("Dayton");
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.facilities = {pool};
        db.meets = QList<Meet>{older, bare};
    }));
    ApplyFacilityModel sheet(store, pool.id);
    EXPECT_EQ(sheet.title(), QStringLiteral("Apply \"Main Pool\" to a Meet"));
    ASSERT_EQ(sheet.meetsOffered().size(), 2u);
    EXPECT_EQ(ApplyFacilityModel::meetOptionTitle(*sheet.meetsOffered()[0]), QStringLiteral("3/7/2026  Spring Open"));
    // No meet has been chosen yet, so there is nothing to apply to and nothing to describe.
    EXPECT_FALSE(sheet.canApply());
    EXPECT_EQ(sheet.nowLine(), QString());

    // The choice is a plain member, and the line is worked out from it at each call, so changing
    // the ID is enough to get the other meet's text.
    sheet.meetID = bare.id;
    EXPECT_EQ(sheet.nowLine(), QStringLiteral("Now: no location · 8 lanes"));
    sheet.meetID = older.id;
    EXPECT_EQ(sheet.nowLine(), QStringLiteral("Now: Old Pool, Dayton · 6 lanes"));
    ASSERT_TRUE(sheet.apply());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Apply Facility to Meet"));
    EXPECT_EQ(store.db().meets[0].location, QStringLiteral("Main Pool"));
    EXPECT_EQ(store.db().meets[0].lanes, 10);
    // Checked with ASSERT because the lines after it read through the optional.
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Facility applied"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("The meet now uses Main Pool."));
    EXPECT_FALSE(store.lastMessage()->isError);

    // The chosen meet gone, or the facility gone: no edit and no toast.
    store.clearLastMessage();
    markUndo(store);
    // Removes the meet at index 0, which is the one the sheet still has chosen. The remaining meet
    // moves up to index 0, where the check near the end finds it.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets.removeAt(0); }));
    EXPECT_FALSE(sheet.canApply());
    EXPECT_FALSE(sheet.apply());
    // Chooses a meet that still exists, so the refusals that follow can come only from the missing
    // facility.
    sheet.meetID = bare.id;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilities.clear(); }));
    EXPECT_FALSE(sheet.canApply());
    EXPECT_FALSE(sheet.apply());
    EXPECT_FALSE(store.db().meets[0].facilityID.has_value());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Marker"));
    EXPECT_FALSE(store.lastMessage().has_value());
}

} // namespace
} // namespace facilities_models_test
} // namespace qvl
