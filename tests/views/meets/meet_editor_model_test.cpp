/*
 * Drives the meet editor's models against a live store and checks what ends up stored, what the
 * labels read and which undo steps appear. The fixture loads two meets and builds one editor on
 * the second; the setup, sessions and eligibility models are then constructed from that editor and
 * write through it to the same store. Test data is prepared with edit(), which records no undo
 * step, so the step names and counts that are checked come from the models' own writes. Stored
 * values are read back with current(), which looks the meet up afresh on each call.
 */
#include "meets_fixture.h"

#include "model/enums.h"
#include "views/meets/eligibility_fees_model.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_setup_model.h"
#include "views/meets/sessions_model.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace meet_editor_model_test {
namespace {

using test::eventOf;
using test::meetOn;

// Fills in the number and name and leaves the other fields at their defaults. The removal test
// relies on two default-built sessions having different ids, since it removes one of three by id.
Session sessionNumbered(qint64 number, const QString& name = {})
{
    Session session;
    session.number = number;
    session.name = name;
    return session;
}

// Sets the default locale for the life of the object.
class LocaleScope {
public:
    // A default-constructed QLocale is a copy of the current default, and the member is
    // initialised before the body runs, so the old locale is saved before it is replaced.
    explicit LocaleScope(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT, so
    // the next test does not inherit the changed locale.
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Owns an editor for one meet in a store that also holds a second meet, so a write that lands on
// the wrong meet can be seen.
class MeetEditorModelTest : public test::MeetsFixture {
protected:
    // The base class must be set up first, because the load and the editor below use its store,
    // navigation state and defaults.
    void SetUp() override
    {
        MeetsFixture::SetUp();
        meet = meetOn(QStringLiteral("Winter Open"), -10, -9);
        TeamDatabase db;
        // The edited meet is stored last. The deletion test depends on this when it calls
        // removeLast(), and the setup test checks that the meet in front of it keeps its name.
        db.meets = {meetOn(QStringLiteral("Before"), -40, -40), meet};
        load(db);
        // The clock is a lambda that reads the fixture's now on each call, so a test can move time
        // forward after the editor has been built.
        editor = std::make_unique<MeetEditorModel>(store, nav, *defaults, meet.id, [this] { return now; });
    }

    // Changes the stored meet behind the models' backs and leaves no undo step. The meet is found
    // by id, so this does nothing useful once the meet has been deleted.
    void edit(const std::function<void(Meet&)>& change)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            for (Meet& m : db.meets) {
                if (m.id == meet.id)
                    change(m);
            }
        }));
    }

    // Returns a copy of the meet as stored at this moment. The lookup is dereferenced unchecked,
    // so call it only while the meet exists; the deletion test compares the store's list of meets
    // instead.
    Meet current() const { return *stored(meet.id); }

    // The meet as it was loaded. It does not follow later edits, so use it for the id and the
    // starting values and current() for the rest.
    Meet meet;
    std::unique_ptr<MeetEditorModel> editor;
};

// ----- frame ------------------------------------------------------------------------------------

TEST_F(MeetEditorModelTest, StoredTabDecidesHighlightAndContent)
{
    EXPECT_EQ(editor->highlightedTab(), 0);
    EXPECT_EQ(editor->contentTab(), 0);
    // Tabs 5 and 6 are both highlighted and shown. For a stored 7 or -1 nothing is highlighted,
    // while the content falls back to tab 3, so the two answers have to be checked separately.
    const struct {
        qint64 stored;
        std::optional<int> highlighted;
        int content;
    } cases[] = {{5, 5, 5}, {6, 6, 6}, {7, std::nullopt, 3}, {-1, std::nullopt, 3}};
    for (const auto& c : cases) {
        defaults->setValue(MeetEditorModel::tabKey(), c.stored);
        EXPECT_EQ(editor->highlightedTab(), c.highlighted) << c.stored;
        EXPECT_EQ(editor->contentTab(), c.content) << c.stored;
    }
    editor->selectTab(2);
    // The second editor gets the id of no stored meet and still opens on tab 2, which shows that
    // the choice lives in the shared defaults and not with the meet.
    MeetEditorModel other(store, nav, *defaults, QUuid::createUuid());
    EXPECT_EQ(other.contentTab(), 2) << "one tab for every meet";
}

TEST_F(MeetEditorModelTest, BadgesCountEventsAndSessions)
{
    // With no events or sessions the badge is an empty text, not a zero.
    EXPECT_EQ(editor->badge(1), QString());
    EXPECT_EQ(editor->badge(2), QString());
    edit([](Meet& m) {
        m.events = {eventOf(EventKind::entry, 1), eventOf(EventKind::entry, 2), eventOf(EventKind::entry, 3)};
        m.sessions = {sessionNumbered(1), sessionNumbered(2)};
    });
    // Three entry events and no result event give "3E/0R": once one kind is present, the other is
    // written out as zero.
    EXPECT_EQ(editor->badge(1), QStringLiteral("3E/0R"));
    EXPECT_EQ(editor->badge(2), QStringLiteral("2"));
    for (int tag : {0, 3, 4, 5, 6})
        EXPECT_EQ(editor->badge(tag), QString()) << tag;
}

TEST_F(MeetEditorModelTest, EntriesAndResultsSetTheMeetThenThePage)
{
    // Records the order of the two signals as 1 for the meet and 2 for the page. With the page
    // first, whatever reacts to the page change would still find the former meet.
    QList<int> order;
    QObject::connect(&nav, &NavigationState::meetIDChanged, [&] { order.append(1); });
    QObject::connect(&nav, &NavigationState::selectionChanged, [&] { order.append(2); });
    editor->openResults();
    EXPECT_EQ(nav.meetID(), meet.id);
    EXPECT_EQ(nav.selection(), SidebarItem::results);
    // Compared before openEntries() runs, because that call changes the page again and would add
    // to the list.
    EXPECT_EQ(order, (QList<int>{1, 2}));
    editor->openEntries();
    EXPECT_EQ(nav.selection(), SidebarItem::entries);
    // Going to another page is no edit, so there is still nothing to undo.
    EXPECT_EQ(store.undoActionName(), std::nullopt);
}

TEST_F(MeetEditorModelTest, HeaderShowsCourseLabel)
{
    EXPECT_EQ(editor->title(), QStringLiteral("Winter Open"));
    EXPECT_EQ(editor->subtitle(),
              dateRangeText(meet.startDate, meet.endDate) + QStringLiteral(" · Yards (convert all courses)"));
    // "LY" is not among the offered course choices, as a later test shows, yet the header still
    // gives it a label.
    edit([](Meet& m) { m.courseMode.raw = QStringLiteral("LY"); });
    EXPECT_TRUE(editor->subtitle().endsWith(QStringLiteral(" · LY — multi-course cuts")));
}

TEST_F(MeetEditorModelTest, DeletedMeetReadsAsBlankAndTakesNoEdits)
{
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Meet"), [&](TeamDatabase& db) { db.meets.removeLast(); }));
    EXPECT_EQ(editor->title(), QString());
    // A missing meet reads as one that starts and ends now with the yards course, so the subtitle
    // stays well formed while the title is empty.
    EXPECT_EQ(editor->subtitle(), dateRangeText(now, now) + QStringLiteral(" · Yards (convert all courses)"));
    // The deletion is undone and made again under the same editor. The editor holds the id, so it
    // has to cope with its meet coming back and going away once more.
    store.undo();
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Meet"), [&](TeamDatabase& db) { db.meets.removeLast(); }));
    // Both the content and the revision are kept: equal meets alone would not show a write that
    // changed nothing but still counted as a revision.
    const TeamDatabase before = store.db();
    const quint64 revision = store.revision();
    MeetSetupModel setup(*editor);
    setup.setText(&Meet::name, QStringLiteral("Typed"));
    SessionsModel(*editor).edit(QUuid::createUuid(), [](Session& s) { s.name = QStringLiteral("x"); });
    EXPECT_EQ(store.db().meets, before.meets);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_TRUE(store.undoActionName().has_value());
}

// ----- Setup ----------------------------------------------------------------------------------

TEST_F(MeetEditorModelTest, SetupWritesNamedStepsAndStoresTextAsTyped)
{
    MeetSetupModel setup(*editor);
    const QString before = current().name;
    // The stack size is taken as a base so that the counts below do not depend on steps already
    // there.
    const qsizetype steps = store.undoStack().size();
    setup.setText(&Meet::name, QStringLiteral(" w"));
    setup.setText(&Meet::name, QStringLiteral(" winter open "));
    // State is kept in lower case and the name keeps its outer spaces: the setters store text as
    // typed and do not tidy it.
    setup.setText(&Meet::state, QStringLiteral("ma"));
    setup.setMasters(true);
    setup.setCourse(QStringLiteral("SYL"));
    EXPECT_EQ(current().name, QStringLiteral(" winter open "));
    EXPECT_EQ(current().state, QStringLiteral("ma"));
    EXPECT_TRUE(current().isMasters);
    EXPECT_EQ(current().courseMode.raw, QStringLiteral("SYL"));
    // The name typed key by key is one step; each other field one more.
    EXPECT_EQ(store.undoStack().size(), steps + 4);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Meet"));
    // A blank name is refused, whatever the white space.
    for (const QString& blank : {QString(), QStringLiteral("  "), QStringLiteral("\t")})
        EXPECT_FALSE(setup.setText(&Meet::name, blank));
    // Unlike the name, the city may be empty, so the call is accepted. It adds no step, and the
    // count below stays at four.
    EXPECT_TRUE(setup.setText(&Meet::city, QString()));
    EXPECT_EQ(current().name, QStringLiteral(" winter open "));
    EXPECT_EQ(store.undoStack().size(), steps + 4);
    // Four undos must reach the first name. Had the two name writes been separate steps, there
    // would be five, and the name would stop at " w".
    for (int i = 0; i < 4; ++i)
        store.undo();
    EXPECT_EQ(current().name, before);
    EXPECT_EQ(current().id, meet.id) << "only the edited meet changes";
    EXPECT_EQ(store.db().meets.first().name, QStringLiteral("Before"));
}

TEST_F(MeetEditorModelTest, AMeetMovedToAnotherYearCountsAgesByItsRuleInThatYear)
{
    // Noon on June 1 is exactly the date the June 1 rule gives for 2027, while May 20 is not. That
    // difference is how the cases tell a date made by the rule from one typed by hand.
    const QDateTime june1(QDate(2027, 6, 1), QTime(12, 0));
    const QDateTime typed(QDate(2027, 5, 20), QTime(12, 0));
    struct Case {
        const char* name;
        AgeUpRule rule;
        std::optional<QDateTime> ageUpDate; // before the move
        std::optional<QDateTime> after;
    };
    // In the first case 2027-06-01 matches the rule in the old year, so it becomes 2026-06-01. In
    // the third the rule is the same, but 2027-05-20 does not match it and is left alone.
    const Case cases[] = {
        {"June 1 follows the year", AgeUpRule::june1, june1, QDateTime(QDate(2026, 6, 1), QTime(12, 0))},
        {"December 31 follows the year", AgeUpRule::december31, QDateTime(QDate(2027, 12, 31), QTime(12, 0)),
         QDateTime(QDate(2026, 12, 31), QTime(12, 0))},
        {"a date typed by hand stays", AgeUpRule::june1, typed, typed},
        {"a specific date stays", AgeUpRule::specificDate, typed, typed},
        {"the first day needs no date", AgeUpRule::meetStart, std::nullopt, std::nullopt},
    };
    MeetSetupModel setup(*editor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the meet back into 2027 for each case, since the case before has moved it to 2026.
        // Without this the later cases would not change the year at all.
        edit([&](Meet& m) {
            m.startDate = m.endDate = QDateTime(QDate(2027, 6, 26), QTime(9, 0));
            MeetAgeSettings settings;
            settings.systemID = QStringLiteral("summer-league");
            settings.ageUpRule = c.rule;
            m.ageSettings = settings;
            m.ageUpDate = c.ageUpDate;
        });
        // The start moves first, so for a moment the meet runs from 2026 to 2027. The age date is
        // checked after both days are set, so the test does not fix what it is in between.
        setup.setStartDay(QDate(2026, 6, 27));
        setup.setEndDay(QDate(2026, 6, 27));
        EXPECT_EQ(current().ageUpDate, c.after);
    }
    // Masters by course: the course decides the date.
    edit([&](Meet& m) {
        m.startDate = m.endDate = QDateTime(QDate(2026, 4, 5), QTime(9, 0));
        m.courseMode.raw = QStringLiteral("Y");
        MeetAgeSettings settings;
        settings.systemID = QStringLiteral("us-masters");
        settings.ageUpRule = AgeUpRule::mastersByCourse;
        m.ageSettings = settings;
        // Under yards the age date is the meet's last day, April 5. Switching the course to "L"
        // must move it to December 31 of the same year, so setCourse() has to work the date out
        // again as the day setters do.
        m.ageUpDate = m.endDate;
    });
    setup.setCourse(QStringLiteral("L"));
    EXPECT_EQ(current().ageUpDate, QDateTime(QDate(2026, 12, 31), QTime(12, 0)));
}

TEST_F(MeetEditorModelTest, SetupSteppersStopAtTheirEnds)
{
    MeetSetupModel setup(*editor);
    // Ten presses go past the top, so the check covers both reaching 12 and staying there. The
    // next loop does the same for the lower end, 4.
    for (int i = 0; i < 10; ++i)
        setup.stepLanes(true);
    EXPECT_EQ(current().lanes, 12);
    for (int i = 0; i < 10; ++i)
        setup.stepLanes(false);
    EXPECT_EQ(current().lanes, 4);
    setup.stepAltitude(true);
    EXPECT_EQ(current().altitude, 100);
    setup.stepAltitude(false);
    setup.stepAltitude(false);
    EXPECT_EQ(current().altitude, 0);
    // 11950 plus a step of 100 would be 12050, so the last step is cut short at the top of the
    // range.
    edit([](Meet& m) { m.altitude = 11950; });
    setup.stepAltitude(true);
    EXPECT_EQ(current().altitude, 12000);
    setup.stepAltitude(true);
    EXPECT_EQ(current().altitude, 12000);
    // A stored value beyond the range stays until pressed toward it.
    edit([](Meet& m) { m.lanes = 20; });
    EXPECT_FALSE(MeetSetupModel::lanesRange.canIncrement(20));
    // Pressing up on 20 must not pull the value down to 12, since that would be a decrease in
    // answer to an increase.
    setup.stepLanes(true);
    EXPECT_EQ(current().lanes, 20);
    // Pressing down goes straight from 20 to 12, the nearest value in the range, and not to 19.
    setup.stepLanes(false);
    EXPECT_EQ(current().lanes, 12);
}

TEST_F(MeetEditorModelTest, SetupChoicesAndUnknownCodes)
{
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.codes.clear();
        Code two;
        two.type = CodeType::meetType;
        two.code = QStringLiteral("2");
        two.description = QStringLiteral("Dual");
        Code ten = two;
        // The copy carries the id of the code it came from, so it needs a new one to be a separate
        // code.
        ten.id = QUuid::createUuid();
        ten.code = QStringLiteral("10");
        ten.description = QStringLiteral("Invitational");
        db.codes = {two, ten};
        db.preferences.stateLabel = QStringLiteral("Province");
    }));
    MeetSetupModel setup(*editor);
    const std::vector<MeetSetupModel::Choice> types = setup.meetTypeChoices();
    // Two codes give three choices, because an empty one that clears the field comes first. "10"
    // comes before "2" although it is stored after it: the codes are ordered as text, not as
    // numbers.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], (MeetSetupModel::Choice{QStringLiteral("—"), QString()}));
    EXPECT_EQ(types[1], (MeetSetupModel::Choice{QStringLiteral("10 Invitational"), QStringLiteral("10")}));
    EXPECT_EQ(types[2].code, QStringLiteral("2"));
    EXPECT_EQ(setup.statePlaceholder(), QStringLiteral("Province"));

    setup.setMeetType(QStringLiteral("2"));
    // The position counts the empty choice at 0 and "10" at 1, so "2" is found at 2.
    EXPECT_EQ(MeetSetupModel::indexOf(types, current().meetTypeCode), 2);
    setup.setMeetType(QString());
    EXPECT_EQ(current().meetTypeCode, QString());
    setup.setHostLSC(QString());
    EXPECT_EQ(current().hostLSC, QString());

    const std::vector<MeetSetupModel::Choice> courses = MeetSetupModel::courseChoices();
    ASSERT_EQ(courses.size(), 12u);
    EXPECT_EQ(courses[0], (MeetSetupModel::Choice{QStringLiteral("Yards (convert all courses)"), QStringLiteral("Y")}));
    EXPECT_EQ(courses[6].text, QStringLiteral("YSL — multi-course cuts"));
    // A code that is not in the list gives no position, not position 0. Otherwise an unknown
    // stored code would look like the first choice.
    EXPECT_FALSE(MeetSetupModel::indexOf(courses, QStringLiteral("LY")));
    EXPECT_FALSE(MeetSetupModel::indexOf(types, QStringLiteral("99")));
    EXPECT_FALSE(MeetSetupModel::indexOf(MeetSetupModel::lscChoices(), QStringLiteral("QQ")));
    EXPECT_EQ(MeetSetupModel::lscChoices().front().text, QStringLiteral("—"));
}

TEST_F(MeetEditorModelTest, PoolFactorReadsOnlyFiniteNumbersInTheLocale)
{
    MeetSetupModel setup(*editor);
    // Makes US English the default for this test, so that QLocale() below reads "0.8" with a point
    // whatever the machine is set to.
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Sets the value that the refused texts must leave in place, and asserts it because the loop
    // proves nothing without it.
    ASSERT_TRUE(setup.setPoolFactorText(QStringLiteral("0.8"), QLocale()));
    // The list mixes text that is no number, non-finite values, a number too large for a double
    // and an empty field. All of them are refused and none resets the factor.
    for (const char* text : {"abc", "nan", "inf", "-inf", "1e999", ""}) {
        EXPECT_FALSE(setup.setPoolFactorText(QString::fromLatin1(text), QLocale())) << text;
        EXPECT_EQ(current().nonConformingFactor, 0.8) << text;
    }
    // The numeric setter does not pass through the text parser, so it needs its own refusal of
    // NaN.
    setup.setPoolFactor(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(current().nonConformingFactor, 0.8);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The locale passed in decides, not the default: the default is still US English here, yet
    // "1,5" is read as one and a half.
    EXPECT_TRUE(setup.setPoolFactorText(QStringLiteral("1,5"), german));
    EXPECT_EQ(current().nonConformingFactor, 1.5);
    EXPECT_EQ(MeetSetupModel::poolFactorText(1.5, german), QStringLiteral("1,5"));
}

TEST_F(MeetEditorModelTest, DayPickersKeepTheTimeOfDay)
{
    MeetSetupModel setup(*editor);
    const QDateTime start = current().startDate;
    setup.setStartDay(QDate(2025, 7, 4));
    // Day and time are compared in local time, because the picked day is a local one and could
    // differ from the day in another time zone.
    EXPECT_EQ(current().startDate.toLocalTime().date(), QDate(2025, 7, 4));
    EXPECT_EQ(current().startDate.toLocalTime().time(), start.toLocalTime().time());
}

// ----- Sessions ---------------------------------------------------------------------------------

TEST_F(MeetEditorModelTest, AddSessionNumbersAfterTheHighest)
{
    SessionsModel sessions(*editor);
    // With no sessions to count from, the first number is 1, and the name is built from that
    // number.
    sessions.addSession();
    ASSERT_EQ(current().sessions.size(), 1u);
    const Session first = current().sessions[0];
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.name, QStringLiteral("Session 1"));
    EXPECT_EQ(first.day, 1);
    EXPECT_FALSE(first.date);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Session"));

    // The new number is the highest plus one: {1, 3} gives 4 and leaves the gap at 2, and {-5, -2}
    // gives -1, with no jump to 1. At the 64-bit maximum the number is repeated, since adding one
    // would overflow.
    const struct {
        std::vector<qint64> numbers;
        qint64 added;
    } cases[] = {
        {{1, 3}, 4},
        {{40}, 41},
        {{-5, -2}, -1},
        {{std::numeric_limits<qint64>::max(), 2}, std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases) {
        edit([&](Meet& m) {
            m.sessions.clear();
            for (qint64 number : c.numbers)
                m.sessions.push_back(sessionNumbered(number));
        });
        sessions.addSession();
        EXPECT_EQ(current().sessions.back().number, c.added);
        EXPECT_EQ(current().sessions.back().name, QStringLiteral("Session ") + QString::number(c.added));
    }
    EXPECT_EQ(SessionsModel::numberLabel(41), QStringLiteral("#41"));
}

TEST_F(MeetEditorModelTest, SessionsListInNumberOrderStably)
{
    // Stored as c, b1, a, b2 with the numbers 3, 2, 1, 2. The rows come out as a, b1, b2, c: the
    // two sessions numbered 2 keep their stored order.
    edit([](Meet& m) {
        m.sessions = {sessionNumbered(3, QStringLiteral("c")), sessionNumbered(2, QStringLiteral("b1")),
                      sessionNumbered(1, QStringLiteral("a")), sessionNumbered(2, QStringLiteral("b2"))};
    });
    QStringList names;
    for (const Session& s : SessionsModel(*editor).rows())
        names.append(s.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("c")}));
    EXPECT_EQ(current().sessions[0].name, QStringLiteral("c")) << "the stored order stays";
}

TEST_F(MeetEditorModelTest, RemoveSessionRenumbersNothing)
{
    edit([](Meet& m) {
        m.sessions = {sessionNumbered(1), sessionNumbered(2), sessionNumbered(3)};
        // The event belongs to session 2, the one about to be removed, to show that the event
        // keeps its session number when the session goes.
        m.events = {eventOf(EventKind::entry, 1, 2)};
    });
    const Session removed = current().sessions[1];
    SessionsModel sessions(*editor);
    sessions.removeSession(removed.id);
    ASSERT_EQ(current().sessions.size(), 2u);
    // The numbers left are 1 and 3. Closing the gap would change which session the events point
    // to, as they refer to it by number.
    EXPECT_EQ(current().sessions[0].number, 1);
    EXPECT_EQ(current().sessions[1].number, 3);
    EXPECT_EQ(current().events[0].session, 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Session"));
    store.undo();
    // Undo brings the session back at its old position with the same id and fields, not as a new
    // one at the end.
    EXPECT_EQ(current().sessions[1], removed);
}

TEST_F(MeetEditorModelTest, SessionFieldEditsAreStepsOfTheirOwnAfterAddSession)
{
    SessionsModel sessions(*editor);
    sessions.addSession();
    const QUuid id = current().sessions[0].id;
    // Two fields change inside one call, so they form one step and a single undo takes both back.
    sessions.edit(id, [](Session& s) {
        s.name = QStringLiteral("Finals");
        s.maxIndividual = SessionsModel::individualRange.stepped(s.maxIndividual, true);
    });
    EXPECT_EQ(editor->session(id).name, QStringLiteral("Finals"));
    EXPECT_EQ(editor->session(id).maxIndividual, 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Meet"));
    store.undo();
    EXPECT_NE(editor->session(id).name, QStringLiteral("Finals")) << "the field edits are undone, not lost with the Add Session";
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Session"));
    store.undo();
    EXPECT_TRUE(current().sessions.empty());
    // A row whose session is gone reads as a default one and writes nothing.
    EXPECT_EQ(editor->session(id).number, 1);
    const quint64 revision = store.revision();
    sessions.edit(id, [](Session& s) { s.name = QStringLiteral("Lost"); });
    EXPECT_EQ(store.revision(), revision);
}

// ----- Eligibility & Fees ---------------------------------------------------------------------

using Limit = EligibilityFeesModel::Limit;
using Rule = EligibilityFeesModel::Rule;
using Fee = EligibilityFeesModel::Fee;

TEST_F(MeetEditorModelTest, LimitLabelsAndStops)
{
    EligibilityFeesModel model(*editor);
    // A limit of 0 means no limit, which is why the label changes from words to a number on the
    // first step.
    EXPECT_EQ(model.label(Limit::maxIndividual), QStringLiteral("Max individual: no limit"));
    EXPECT_EQ(model.label(Limit::minAge10U), QStringLiteral("Min age (10&U events): no limit"));
    model.step(Limit::maxIndividual, true);
    EXPECT_EQ(model.label(Limit::maxIndividual), QStringLiteral("Max individual: 1"));
    model.step(Limit::maxIndividual, false);
    EXPECT_EQ(model.label(Limit::maxIndividual), QStringLiteral("Max individual: no limit"));

    const struct {
        Limit limit;
        qint64 top;
    } stops[] = {{Limit::maxIndividual, 20}, {Limit::maxRelay, 20}, {Limit::maxCombined, 30},
                 {Limit::minAgeOpen, 25},    {Limit::minAge10U, 12}};
    for (const auto& s : stops) {
        // Forty presses are more than the highest stop, 30, so each limit is pushed against its
        // end, first upward and then downward.
        for (int i = 0; i < 40; ++i)
            model.step(s.limit, true);
        EXPECT_EQ(model.value(s.limit), s.top);
        for (int i = 0; i < 40; ++i)
            model.step(s.limit, false);
        EXPECT_EQ(model.value(s.limit), 0);
    }
    // A combined limit below the individual one is kept.
    for (int i = 0; i < 5; ++i)
        model.step(Limit::maxIndividual, true);
    model.step(Limit::maxCombined, true);
    // The combined limit stays at 1 next to an individual limit of 5: neither step adjusts the
    // other value.
    EXPECT_EQ(model.value(Limit::maxCombined), 1);
    EXPECT_EQ(model.value(Limit::maxIndividual), 5);
    // An imported limit beyond the range is shown as stored.
    edit([](Meet& m) { m.eligibility.maxIndividualEntries = 35; });
    // 35 is above the top of 20, but the label shows what is stored and does not cut it to the
    // range.
    EXPECT_EQ(model.label(Limit::maxIndividual), QStringLiteral("Max individual: 35"));
}

TEST_F(MeetEditorModelTest, RulesAndTheMeetTypeLabel)
{
    EligibilityFeesModel model(*editor);
    EXPECT_TRUE(model.rule(Rule::allowNoTimes));
    EXPECT_FALSE(model.rule(Rule::enforceQualifyingTimes));
    EXPECT_EQ(model.restrictLabel(), QStringLiteral("Restrict best times to this meet's type (set a meet type)"));
    // Written through another model on the same editor. The label must pick it up without being
    // told, so it is built from the stored meet at each call.
    MeetSetupModel(*editor).setMeetType(QStringLiteral("CH"));
    EXPECT_EQ(model.restrictLabel(), QStringLiteral("Restrict best times to this meet's type (CH)"));
    model.setRule(Rule::restrictBestTimesToMeetType, true);
    model.setRule(Rule::allowNoTimes, false);
    EXPECT_TRUE(current().eligibility.restrictBestTimesToMeetType);
    EXPECT_FALSE(current().eligibility.allowNoTimes);
    // A rule that was not touched, checked to show that setRule() writes the named one and leaves
    // its neighbour alone.
    EXPECT_FALSE(current().eligibility.enterAtMinimumQualifyingTime);

    // More than 100 percent is accepted, whereas the infinite value below is refused and leaves
    // the 150 standing.
    model.setFudgeFactor(150);
    EXPECT_EQ(current().eligibility.fudgeFactorPercent, 150);
    EXPECT_FALSE(model.setFudgeFactorText(QStringLiteral("inf"), QLocale::c()));
    EXPECT_EQ(current().eligibility.fudgeFactorPercent, 150);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Meet"));
}

TEST_F(MeetEditorModelTest, UseTimesSinceStoresNowEachTimeItIsSwitchedOn)
{
    EligibilityFeesModel model(*editor);
    model.setUseTimesSince(true);
    EXPECT_EQ(current().eligibility.useTimesSince, test::kNow);
    // Switching on again keeps the stored date.
    now = now.addSecs(60);
    // The clock has moved on by a minute, so rewriting the date here would show as a different
    // time. What counts is the change from off to on.
    model.setUseTimesSince(true);
    EXPECT_EQ(current().eligibility.useTimesSince, test::kNow);
    model.setUseTimesSince(false);
    EXPECT_FALSE(current().eligibility.useTimesSince);
    now = now.addDays(2);
    model.setUseTimesSince(true);
    EXPECT_EQ(current().eligibility.useTimesSince, now);
    model.setUseTimesSinceDay(QDate(2024, 9, 1));
    // The picked day replaces the date, while the time of day stays that of the moment the switch
    // was last turned on.
    EXPECT_EQ(current().eligibility.useTimesSince->toLocalTime(), QDateTime(QDate(2024, 9, 1), now.time()));
}

TEST_F(MeetEditorModelTest, FeeTextsFollowTheLocaleWithTheDollarSign)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(formatFeeAmount(12.5, english), QStringLiteral("$12.50"));
    // German puts a space before the sign, which may be a no-break or a plain one, so both are
    // removed before comparing.
    EXPECT_EQ(formatFeeAmount(12.5, german).remove(QChar(0x00A0)).remove(QLatin1Char(' ')), QStringLiteral("12,50$"));
    // The first eight characters are the amount "1.234,50"; cutting there leaves the space and the
    // sign out of the comparison.
    EXPECT_EQ(formatFeeAmount(1234.5, german).left(8), QStringLiteral("1.234,50"));

    // The cases hold the locale by reference, so both locale objects must stay alive until the
    // loop has finished.
    const struct {
        const QLocale& locale;
        QString text;
        std::optional<double> amount;
    } cases[] = {
        {english, QStringLiteral("$12.50"), 12.5},
        {english, QStringLiteral("US$ 12.50"), 12.5},
        {english, QStringLiteral("12.50 USD"), 12.5},
        {english, QStringLiteral(" 7 "), 7},
        {english, QStringLiteral("$1,234.50"), 1234.5},
        {english, QStringLiteral("-$5.00"), -5},
        {german, QStringLiteral("12,50 $"), 12.5},
        {german, QStringLiteral("12,50\u00a0$"), 12.5},
        {german, QStringLiteral("1.234,50 USD"), 1234.5},
        {english, QStringLiteral("abc"), std::nullopt},
        {english, QStringLiteral("$"), std::nullopt},
        {english, QStringLiteral("nan"), std::nullopt},
        {english, QStringLiteral("inf $"), std::nullopt},
        {english, QStringLiteral("1e999"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseFeeAmount(c.text, c.locale), c.amount) << c.text.toStdString();

    // Every amount the field shows reads back as itself.
    for (const QLocale& locale : {english, german}) {
        // The amounts cover zero, a fraction, a minus sign and a thousands separator. If shown
        // text read back as another amount, leaving a field untouched could change the fee.
        for (double amount : {0.0, 12.5, -5.0, 1234.56}) {
            EXPECT_EQ(parseFeeAmount(formatFeeAmount(amount, locale), locale), amount)
                << locale.name().toStdString() << " " << amount;
        }
    }
}

TEST_F(MeetEditorModelTest, FeesAreStoredAsStepsAndCustomAmountsSurviveHiding)
{
    EligibilityFeesModel model(*editor);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A negative fee is allowed and stored as given; text that is no number is refused and keeps
    // the last amount.
    EXPECT_TRUE(model.setFeeText(Fee::individualEvent, QStringLiteral("-5"), english));
    EXPECT_EQ(current().fees.individualEvent, -5);
    EXPECT_FALSE(model.setFeeText(Fee::individualEvent, QStringLiteral("five"), english));
    EXPECT_EQ(current().fees.individualEvent, -5);
    model.setUseCustomFees(true);
    EXPECT_TRUE(model.setFeeText(Fee::customRelay, QStringLiteral("$9.75"), english));
    // Switching custom fees off hides the amounts without clearing them, so 9.75 is there again
    // when they are switched back on.
    model.setUseCustomFees(false);
    EXPECT_FALSE(model.usesCustomFees());
    EXPECT_EQ(current().fees.customRelay, 9.75);
    model.setUseCustomFees(true);
    EXPECT_EQ(model.feeText(Fee::customRelay, english), QStringLiteral("$9.75"));
    // The custom relay fee has its own field, so the ordinary one is still 0.
    EXPECT_EQ(current().fees.relayEvent, 0);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Meet"));
}

} // namespace
} // namespace meet_editor_model_test
} // namespace qvl
