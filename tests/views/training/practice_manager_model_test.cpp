// The practice manager page without widgets: scope and data window, month
// navigation, the day panel's texts and drafts, deleting, duplicating,
// copying, the commands' states, the sheet requests and the prints.

#include "views/training/practice/practice_manager_model.h"

#include "analysis/practice/practice_text.h"
#include "common/qstring_printer.h"
#include "model/dates.h"
#include "platform/user_defaults.h"
#include "reports/output/html_report.h"
#include "common/test_store.h"
#include "ui/data_window_store.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace practice_manager_model_test {
namespace {

// Leaving out the hour and minute gives local midnight, so local(2026, 3, 4) is the form the tests
// expect for a day and local(2026, 3, 1) the form for a month.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Plain strings copied out of a report, so a test can look at it after the model has let it go.
// The body is all the report's parts joined by line breaks, which lets one contains() search the
// whole report.
struct OpenedReport {
    QString title;
    QString subtitle;
    QString body;
};

// A database of two teams (one without a code), a group of no team and one
// practice of each source, around Wednesday, March 4, 2026.
class PracticeManagerModelTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the directory must stay above the defaults whose
    // file lies in it, and the defaults above the window store built on them.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> window;
    qvl::test::OwnedStore ownedStore;
    // A reference into ownedStore, which therefore has to be declared first.
    qvl::StoreFace& store = ownedStore.face();
    // The window store and the model both read this through callbacks, so assigning to it moves
    // "today" for both, even after make().
    QDateTime clock = local(2026, 3, 4, 10, 0);
    std::vector<OpenedReport> reports;
    // Holds three strings for each question: message, detail and button. An empty list means that
    // nothing was asked.
    QStringList asked;
    // What the confirmation returns: true goes ahead, false cancels.
    bool answer = true;
    QStringList clipboard;
    std::vector<PracticeSheetRequest> presented;
    // Looked up at each query, so erasing or inserting a sheet changes what an existing model
    // offers.
    std::set<PracticeSheet> registered = {PracticeSheet::editor,   PracticeSheet::generate,
                                          PracticeSheet::photoImport, PracticeSheet::multiDay,
                                          PracticeSheet::clearRange, PracticeSheet::setTemplates};

    Team alpha;
    Team plain; // no code
    PracticeGroup anyTeamGroup;
    PracticeCalendarEntry manual;   // Mar 4, Alpha
    PracticeCalendarEntry generated; // Mar 4 14:30, no team
    PracticeCalendarEntry season;   // Mar 5, plain
    PracticeCalendarEntry imported; // two years back, Alpha

    void SetUp() override
    {
        // The expected texts use U.S. English forms such as 3/4/2026, so the host's own locale
        // must not reach them. The setting holds for the whole process, which is why TearDown
        // resets it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(dir.isValid());
        // The settings live in the test's own temporary directory, so neither the user's settings
        // nor another test's window choice can leak in.
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        window = std::make_unique<DataWindowStore>(*defaults);
        window->setClock([this] { return clock; });

        alpha.code = QStringLiteral("A");
        alpha.name = QStringLiteral("Alpha");
        plain.name = QStringLiteral("Plainfield");
        anyTeamGroup.name = QStringLiteral("Seniors");

        manual = entry(local(2026, 3, 4), "Main practice", alpha.id, PracticeCalendarEntry::Source::manual);
        // 4x100 and 8x50 are 400 yards each. The 800 yards return in the row texts and as part of
        // the day's 5300.
        manual.body = QStringLiteral("4x100\n8x50");
        manual.createdAt = local(2026, 3, 1, 9);
        manual.groupID = anyTeamGroup.id;
        // The time of 14:30 is deliberate test data: the entry must still count as one of March 4,
        // and its copy must land on midnight. The empty title exercises the substitute titles.
        generated = entry(local(2026, 3, 4, 14, 30), "", std::nullopt, PracticeCalendarEntry::Source::generated);
        generated.createdAt = local(2026, 2, 20, 9); // written earlier: listed first
        Practice practice;
        practice.totalYards = 4500;
        generated.structuredPractice = practice;
        generated.leaveTimeBlocks = {QStringLiteral("4x100 @ 1:30")};
        season = entry(local(2026, 3, 5), "Season day", plain.id, PracticeCalendarEntry::Source::season);
        imported = entry(local(2024, 3, 4), "Old", alpha.id, PracticeCalendarEntry::Source::imported);

        TeamDatabase db;
        db.name = QStringLiteral("Club");
        // The entries and the group link use the IDs these objects already hold, so the same
        // objects have to go into the database.
        db.teams = {plain, alpha};
        db.practiceGroups = {anyTeamGroup};
        db.practiceEntries = {imported, manual, generated, season};
        load(db);
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The name snapshot follows from the team: alpha's ID gives "Alpha", any other ID gives
    // "Plainfield", and no team gives an empty string. The team names must be set before the call.
    // The creation time equals the date unless the caller overwrites it afterwards.
    PracticeCalendarEntry entry(const QDateTime& date, const char* title, std::optional<QUuid> team,
                                PracticeCalendarEntry::Source source)
    {
        PracticeCalendarEntry e;
        e.date = date;
        e.title = QString::fromUtf8(title);
        e.teamID = team;
        e.teamNameSnapshot = team == alpha.id ? alpha.name : (team ? plain.name : QString());
        e.source = source;
        e.createdAt = date;
        return e;
    }

    // Replaces the whole database and leaves no undo step, so the undo checks see only the edits a
    // test makes through the model. A failed ASSERT here returns from this helper only; the
    // calling test runs on.
    void load(const TeamDatabase& db) { ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; })); }
    // Appends behind the stored entries and keeps the given order, which matters where entries tie
    // on their creation time. No undo step is made here either.
    void add(const QList<PracticeCalendarEntry>& entries)
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.practiceEntries.append(entries); }));
    }

    // Changes the kind on a copy of the current window and writes it back, so its other fields,
    // such as the custom dates, stay as they were.
    void setWindow(DataWindowKind kind)
    {
        DataWindow w = window->window();
        w.kind = kind;
        window->setWindow(w);
    }

    // Builds the model on the fixture's store and window, with callbacks that record instead of
    // opening anything. They capture the fixture, and the model is handed its store and window, so
    // it must not outlive the test body. State that should be there from the start, such as the
    // window kind, is set before this call.
    std::unique_ptr<PracticeManagerModel> make()
    {
        auto m = std::make_unique<PracticeManagerModel>(
            store, *window,
            [this](const HTMLReport& report, const TeamDatabase&) {
                reports.push_back({report.title, report.subtitle, report.parts.join(QLatin1Char('\n'))});
            },
            [this] { return clock; });
        m->setConfirm([this](const QString& message, const QString& detail, const QString& button) {
            asked << message << detail << button;
            return answer;
        });
        m->setClipboard([this](const QString& text) { clipboard << text; });
        m->setSheetPresenter([this](const PracticeSheetRequest& r) { presented.push_back(r); });
        // Asks the set anew at each call instead of taking a copy, so a test can change the
        // offered sheets halfway through.
        m->setSheetOffered([this](PracticeSheet s) { return registered.count(s) > 0; });
        return m;
    }

    // Keeps the order, so comparing the result checks both which entries are there and how they
    // are sorted.
    static QStringList titles(const QList<PracticeCalendarEntry>& entries)
    {
        QStringList out;
        for (const PracticeCalendarEntry& e : entries)
            out << e.title;
        return out;
    }

    // Returns nullptr when no stored entry has the ID, which is how the tests prove a deletion.
    // The pointer leads into the store's own list, so copy the entry if it is needed after another
    // edit.
    const PracticeCalendarEntry* stored(const QUuid& id) const
    {
        for (const PracticeCalendarEntry& e : store.db().practiceEntries) {
            if (e.id == id)
                return &e;
        }
        return nullptr;
    }
};

TEST_F(PracticeManagerModelTest, OpensOnAllTeamsThisMonthAndToday)
{
    const auto m = make();
    EXPECT_EQ(m->scope(), PracticeTeamScope::all());
    EXPECT_EQ(m->month(), local(2026, 3, 1));
    // The clock says 10:00, but the selected day is held as its midnight.
    EXPECT_EQ(m->selectedDay(), local(2026, 3, 4));
    EXPECT_EQ(m->monthTitle(), QStringLiteral("March 2026"));
    EXPECT_EQ(m->dayTitle(), QStringLiteral("Wednesday, March 4, 2026"));
    EXPECT_TRUE(m->selectedEntries().isEmpty());
    EXPECT_FALSE(m->editingEntry().has_value());
}

TEST_F(PracticeManagerModelTest, PastYearWindowHidesOldEntriesUntilShowAll)
{
    // With the clock at 10:00 on March 4, the practice at 14:30 the same day is still inside: the
    // window reaches to the end of today, not to the present moment.
    setWindow(DataWindowKind::pastYear);
    const auto m = make();
    EXPECT_TRUE(m->offersShowAll());
    // The window ends with today: tomorrow's practice is outside it too.
    EXPECT_EQ(titles(m->scopedEntries()), (QStringList{"Main practice", ""}));
    EXPECT_EQ(m->countLine(), QStringLiteral("· 2 practices (in window)"));
    // A day whose entries are all hidden has no key in the statistics at all, rather than a key
    // with a count of zero.
    EXPECT_EQ(m->dayStats().count(QDate(2024, 3, 4)), 0u);

    // Show All lifts both ends of the window: the entry of 2024 and tomorrow's both return, and
    // the count line drops its "(in window)".
    m->setShowAll(true);
    EXPECT_EQ(titles(m->scopedEntries()), (QStringList{"Old", "Main practice", "", "Season day"}));
    EXPECT_EQ(m->countLine(), QStringLiteral("· 4 practices"));
    EXPECT_EQ(m->dayStats().at(QDate(2024, 3, 4)).count, 1);

    // The count covers the scope, not the month: moving does not change it.
    m->shiftMonth(-5);
    EXPECT_EQ(m->countLine(), QStringLiteral("· 4 practices"));
}

TEST_F(PracticeManagerModelTest, AllTimeWindowNeverSaysInWindow)
{
    setWindow(DataWindowKind::all);
    const auto m = make();
    EXPECT_FALSE(m->offersShowAll());
    // With nothing to hide, the switch must make no difference to the line in either position.
    for (bool showAll : {false, true}) {
        m->setShowAll(showAll);
        EXPECT_EQ(m->countLine(), QStringLiteral("· 4 practices"));
    }
}

// Puts one entry exactly on each edge and one a millisecond outside each. The fixture's own
// entries are from March 5 or earlier, so a window from March 10 to 20 leaves them out.
TEST_F(PracticeManagerModelTest, WindowEdgesAreIncluded)
{
    DataWindow w = window->window();
    w.kind = DataWindowKind::custom;
    w.customStart = local(2026, 3, 10);
    w.customEnd = local(2026, 3, 20);
    window->setWindow(w);
    // The edges are taken from the computed interval instead of the two custom dates, so the test
    // holds however the store rounds those dates to whole days. A custom window must yield an
    // interval here, as the result is dereferenced unchecked.
    const DateInterval span = *window->currentInterval();
    PracticeCalendarEntry atStart = entry(span.start, "start", std::nullopt, PracticeCalendarEntry::Source::manual);
    PracticeCalendarEntry atEnd = entry(span.end, "end", std::nullopt, PracticeCalendarEntry::Source::manual);
    PracticeCalendarEntry before =
        entry(span.start.addMSecs(-1), "before", std::nullopt, PracticeCalendarEntry::Source::manual);
    PracticeCalendarEntry after = entry(span.end.addMSecs(1), "after", std::nullopt, PracticeCalendarEntry::Source::manual);
    add({before, atStart, atEnd, after});
    const auto m = make();
    EXPECT_EQ(titles(m->scopedEntries()), (QStringList{"start", "end"}));
}

TEST_F(PracticeManagerModelTest, ScopesLabelsAndCountLines)
{
    setWindow(DataWindowKind::all);
    const auto m = make();
    struct Case {
        PracticeTeamScope scope;
        QStringList titles;
        QString label;
        QString count;
    };
    // An ID that belongs to no team: the scope stays usable but has an empty label and no entries,
    // and zero takes the plural, "0 practices".
    const QUuid gone = QUuid::createUuid();
    const Case cases[] = {
        {PracticeTeamScope::all(), {"Old", "Main practice", "", "Season day"}, "All teams", "· 4 practices"},
        {PracticeTeamScope::unassigned(), {""}, "Unassigned", "· 1 practice"},
        {PracticeTeamScope::team(alpha.id), {"Old", "Main practice"}, "Alpha", "· 2 practices"},
        {PracticeTeamScope::team(plain.id), {"Season day"}, "Plainfield", "· 1 practice"},
        {PracticeTeamScope::team(gone), {}, "", "· 0 practices"},
    };
    for (const Case& c : cases) {
        m->setScope(c.scope);
        EXPECT_EQ(titles(m->scopedEntries()), c.titles) << c.label.toStdString();
        EXPECT_EQ(m->scopeLabel(), c.label);
        EXPECT_EQ(m->countLine(), c.count);
    }
    // The static form turns a number and a flag into the line without needing a model or its data.
    EXPECT_EQ(PracticeManagerModel::countLine(42, true), QStringLiteral("· 42 practices (in window)"));

    // The choices show a team's code where it has one, whereas scopeLabel() gives the name: Alpha
    // is "A" in this list and "Alpha" as the label.
    const auto choices = m->scopeChoices();
    QStringList texts;
    for (const PracticeScopeChoice& c : choices)
        texts << c.text;
    // Sorted by code: the codeless team first, shown by its name.
    EXPECT_EQ(texts, (QStringList{"All teams", "Unassigned", "Plainfield", "A"}));
    EXPECT_EQ(choices[3].scope, PracticeTeamScope::team(alpha.id));
}

TEST_F(PracticeManagerModelTest, MonthNavigationSetsMonthAndDayButNotTheSelection)
{
    const auto m = make();
    // Set once up front and compared at the very end, so every move in between has to leave it
    // alone.
    m->setSelectedEntries({manual.id});
    struct Case {
        QDateTime today;
        int shift;
        QDateTime month;
    };
    // January 31 plus one month must give February 1, not spill into March, as there is no
    // February 31. The last two cases cross the turn of the year in both directions.
    const Case cases[] = {
        {local(2026, 1, 31, 15), +1, local(2026, 2, 1)},
        {local(2026, 1, 1), +1, local(2026, 2, 1)},
        {local(2026, 3, 15), -1, local(2026, 2, 1)},
        {local(2025, 12, 9), +1, local(2026, 1, 1)},
        {local(2026, 1, 9), -1, local(2025, 12, 1)},
    };
    for (const Case& c : cases) {
        // goToToday() asks the clock again, so each case starts from its own day whatever month
        // the one before ended on.
        clock = c.today;
        m->goToToday();
        EXPECT_EQ(m->selectedDay(), sharedGregorianCalendar().startOfDay(c.today));
        m->shiftMonth(c.shift);
        EXPECT_EQ(m->month(), c.month);
        EXPECT_EQ(m->selectedDay(), c.month);
    }
    clock = local(2026, 3, 4, 10);
    m->goToToday();
    EXPECT_EQ(m->month(), local(2026, 3, 1));
    EXPECT_EQ(m->selectedDay(), local(2026, 3, 4));
    // The 13:00 is cut off and the day kept as midnight. A day within the shown month leaves the
    // month unchanged.
    m->selectDay(local(2026, 3, 9, 13));
    EXPECT_EQ(m->selectedDay(), local(2026, 3, 9));
    EXPECT_EQ(m->month(), local(2026, 3, 1));
    EXPECT_EQ(m->selectedEntries(), QSet<QUuid>{manual.id});
}

TEST_F(PracticeManagerModelTest, DayEntriesByCreationAndTheDaySummary)
{
    const auto m = make();
    // The 14:30 practice was written earlier, so it comes first.
    EXPECT_EQ(titles(m->dayEntries()), (QStringList{"", "Main practice"}));
    // 4x100 + 8x50 by text, 4500 by the structured practice.
    EXPECT_EQ(m->daySummary(), QStringLiteral("2 practices · 5300 yd"));

    PracticeCalendarEntry same = entry(local(2026, 3, 4), "Same moment", std::nullopt,
                                       PracticeCalendarEntry::Source::manual);
    // Two entries with the same creation time: the one stored later must also be listed later.
    same.createdAt = manual.createdAt;
    add({same});
    EXPECT_EQ(titles(m->dayEntries()), (QStringList{"", "Main practice", "Same moment"}));

    m->selectDay(local(2026, 3, 5));
    EXPECT_EQ(m->daySummary(), QStringLiteral("1 practice")); // no yards: no yard part
    m->selectDay(local(2026, 3, 6));
    EXPECT_EQ(m->daySummary(), QStringLiteral("0 practices"));
    EXPECT_FALSE(m->canPrintDay());
}

// Runs each scope through a new draft and then closes the editor. The draft takes its date from
// the selected day and its team from the scope, and no title is filled in.
TEST_F(PracticeManagerModelTest, NewAndImportedDraftsFollowTheScope)
{
    const auto m = make();
    struct Case {
        PracticeTeamScope scope;
        std::optional<QUuid> team;
        QString name;
    };
    const Case cases[] = {
        {PracticeTeamScope::all(), std::nullopt, ""},
        {PracticeTeamScope::unassigned(), std::nullopt, ""},
        {PracticeTeamScope::team(alpha.id), alpha.id, "Alpha"},
        {PracticeTeamScope::team(QUuid::createUuid()), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        m->setScope(c.scope);
        m->newPractice();
        ASSERT_TRUE(m->editingEntry().has_value());
        const PracticeCalendarEntry& d = *m->editingEntry();
        // For a team scope the draft must carry the scope's own ID, even if no such team exists;
        // only the name snapshot is then empty. The table's team column is compared only for the
        // other scopes.
        if (c.scope.kind == PracticeTeamScope::Kind::team)
            EXPECT_EQ(d.teamID, c.scope.teamID); // a gone team keeps its ID
        else
            EXPECT_EQ(d.teamID, c.team);
        EXPECT_EQ(d.teamNameSnapshot, c.name);
        EXPECT_EQ(d.source, PracticeCalendarEntry::Source::manual);
        EXPECT_EQ(d.date, local(2026, 3, 4));
        EXPECT_TRUE(d.title.isEmpty());
        EXPECT_EQ(d.session, DaySession::single);
        EXPECT_TRUE(m->editingIsNew());
        // Reporting the editor closed is what ends the draft, so each round starts without one.
        m->sheetClosed(PracticeSheet::editor);
        EXPECT_FALSE(m->editingEntry().has_value());
    }
    EXPECT_EQ(store.db().practiceEntries.size(), 4); // a draft is not stored

    m->setScope(PracticeTeamScope::team(alpha.id));
    // Pasted text goes through the same kind of draft as a new practice, but with the imported
    // source, a fixed title and the text as its body. The team still follows the scope.
    m->useImportedText(QStringLiteral("6x200"));
    ASSERT_TRUE(m->editingEntry().has_value());
    EXPECT_EQ(m->editingEntry()->source, PracticeCalendarEntry::Source::imported);
    EXPECT_EQ(m->editingEntry()->title, QStringLiteral("Imported practice"));
    EXPECT_EQ(m->editingEntry()->body, QStringLiteral("6x200"));
    EXPECT_EQ(m->editingEntry()->teamNameSnapshot, QStringLiteral("Alpha"));
}

TEST_F(PracticeManagerModelTest, DeleteAsksAboutTheDaysEntriesOnly)
{
    PracticeCalendarEntry untitled = entry(local(2026, 3, 4), "", std::nullopt, PracticeCalendarEntry::Source::manual);
    add({untitled});
    const auto m = make();
    // An entry without a title is called "Practice" in the question.
    const auto [message, detail] = m->deleteQuestion({untitled});
    EXPECT_EQ(message, QStringLiteral("Delete practice?"));
    EXPECT_EQ(detail, QStringLiteral("\"Practice\" on 3/4/2026 will be removed."));
    // With more than one entry the titles are dropped and the number is given instead, together
    // with the day.
    const auto several = m->deleteQuestion({manual, generated, untitled});
    EXPECT_EQ(several.first, QStringLiteral("Delete practices?"));
    EXPECT_EQ(several.second, QStringLiteral("3 practices on 3/4/2026 will be removed."));

    // Cancel changes nothing.
    answer = false;
    m->setSelectedEntries({manual.id, season.id});
    m->requestDelete(m->selectedEntries());
    // The fixture's four entries plus the untitled one are all still there after the cancel.
    EXPECT_EQ(store.db().practiceEntries.size(), 5);
    EXPECT_EQ(m->selectedEntries().size(), 2);

    // The entry of another day takes no part and leaves the selection.
    answer = true;
    // The cancelled question was recorded too, so the list is emptied before the next one is
    // compared.
    asked.clear();
    m->requestDelete(m->selectedEntries());
    EXPECT_EQ(asked, (QStringList{"Delete practice?", "\"Main practice\" on 3/4/2026 will be removed.", "Delete"}));
    EXPECT_EQ(stored(manual.id), nullptr);
    EXPECT_NE(stored(season.id), nullptr);
    EXPECT_TRUE(m->selectedEntries().isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Practice"));

    // Two entries of the day give the action its plural name, and they go in one edit.
    m->requestDelete({generated.id, untitled.id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Practices"));
    store.undo();
    ASSERT_NE(stored(generated.id), nullptr);
    EXPECT_EQ(stored(generated.id)->date, generated.date);

    // Nothing of the day: no question at all.
    asked.clear();
    // Neither ID belongs to the shown day, so nothing is left to delete and the request ends
    // before the confirmation.
    m->requestDelete({season.id, QUuid::createUuid()});
    EXPECT_TRUE(asked.isEmpty());
}

// The page hands the selection itself to the delete, which clears it as it
// goes: every entry must leave it, however the set orders them.
TEST_F(PracticeManagerModelTest, DeletingTheWholeSelectionLeavesNoneOfItSelected)
{
    QList<PracticeCalendarEntry> many;
    // Hundreds of IDs make it very likely that a loop which loses its place while the selection
    // shrinks would leave some behind; two or three might pass by luck.
    for (int i = 0; i < 400; ++i)
        many.append(entry(local(2026, 3, 4), "Practice", std::nullopt, PracticeCalendarEntry::Source::manual));
    add(many);
    const auto m = make();
    QSet<QUuid> all;
    for (const PracticeCalendarEntry& e : many)
        all.insert(e.id);
    // A set of its own, as the page's clicks build it (not one shared with `all`).
    m->setSelectedEntries(QSet<QUuid>(all.begin(), all.end()));
    m->requestDelete(m->selectedEntries());
    // The fixture's own two practices of that day remain stored, so the check is on the deleted
    // IDs, not on an empty database.
    for (const PracticeCalendarEntry& e : store.db().practiceEntries)
        EXPECT_FALSE(all.contains(e.id));
    EXPECT_TRUE(m->selectedEntries().isEmpty()) << m->selectedEntries().size() << " still selected";
}

TEST_F(PracticeManagerModelTest, DuplicateCopiesTheDaysEntriesInOneEdit)
{
    const auto m = make();
    m->duplicateEntries({manual.id, season.id}); // season is another day's
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Practice"));
    // The copy, not the original, is selected afterwards, so a second duplicate works on the copy.
    ASSERT_EQ(m->selectedEntries().size(), 1);
    // Copied by value, because the duplicates made further down change the list that the pointer
    // leads into.
    const PracticeCalendarEntry copy = *stored(*m->selectedEntries().cbegin());
    EXPECT_EQ(copy.title, QStringLiteral("Main practice (copy)"));
    EXPECT_EQ(copy.body, manual.body);
    EXPECT_EQ(copy.groupID, manual.groupID);
    // A copy takes the present clock time, not the original's creation time of March 1.
    EXPECT_EQ(copy.createdAt, clock);

    // The suffix is simply added again, with no attempt to spot a title that already carries it.
    m->duplicateEntries(m->selectedEntries());
    EXPECT_EQ(stored(*m->selectedEntries().cbegin())->title, QStringLiteral("Main practice (copy) (copy)"));

    // Three at once: one undo step; the 14:30 practice's copy starts its day
    // and keeps what the generator made.
    const qsizetype steps = store.undoStack().size();
    const QSet<QUuid> three = {generated.id, manual.id, copy.id};
    m->duplicateEntries(three);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Practices"));
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    ASSERT_EQ(m->selectedEntries().size(), 3);
    EXPECT_EQ(m->deleteButtonLabel(), QStringLiteral("Delete 3"));
    // Without this flag the checks inside the loop would pass unnoticed if no generated copy were
    // among the three.
    bool sawGenerated = false;
    for (const QUuid& id : m->selectedEntries()) {
        const PracticeCalendarEntry* c = stored(id);
        ASSERT_NE(c, nullptr);
        if (c->source == PracticeCalendarEntry::Source::generated) {
            sawGenerated = true;
            // An original without a title gives plain "Copy" instead of a lone "(copy)" suffix.
            EXPECT_EQ(c->title, QStringLiteral("Copy"));
            EXPECT_EQ(c->date, local(2026, 3, 4));
            EXPECT_EQ(c->structuredPractice, generated.structuredPractice);
            EXPECT_EQ(c->leaveTimeBlocks, generated.leaveTimeBlocks);
        }
    }
    EXPECT_TRUE(sawGenerated);
    // The copies are the newest, so they close the day's list.
    const auto day = m->dayEntries();
    // Seven entries are listed by now: two originals, the two single copies and these three, at
    // indexes 4 to 6. All five copies carry the same clock time, so the ones stored last must stay
    // last.
    for (qsizetype i = day.size() - 3; i < day.size(); ++i)
        EXPECT_TRUE(m->selectedEntries().contains(day[i].id));
    // A single undo has to take back all three copies.
    store.undo();
    for (const QUuid& id : m->selectedEntries())
        EXPECT_EQ(stored(id), nullptr);

    // Nothing of the day: no edit, the selection stays.
    const qsizetype before = store.undoStack().size();
    m->setSelectedEntries({season.id});
    m->duplicateEntries({season.id});
    EXPECT_EQ(store.undoStack().size(), before);
    EXPECT_EQ(m->selectedEntries(), QSet<QUuid>{season.id});
}

TEST_F(PracticeManagerModelTest, CommandStatesFollowTheSelection)
{
    // Taken out before the model exists and put back further down, to show that the same model
    // follows the change.
    registered.erase(PracticeSheet::editor);
    const auto m = make();
    // No editor yet: nothing may open one.
    EXPECT_FALSE(m->contextCommands({manual.id}).edit);
    m->openEntry({manual.id});
    EXPECT_TRUE(presented.empty());
    registered.insert(PracticeSheet::editor);

    const PracticeEntryCommands empty = m->contextCommands({});
    EXPECT_FALSE(empty.edit || empty.duplicate || empty.copyText || empty.remove);
    // Editing and copying text need exactly one ID; duplicating and deleting work for several.
    const PracticeEntryCommands two = m->contextCommands({manual.id, generated.id});
    EXPECT_FALSE(two.edit || two.copyText);
    EXPECT_TRUE(two.duplicate && two.remove);
    const PracticeEntryCommands one = m->contextCommands({manual.id});
    EXPECT_TRUE(one.edit && one.duplicate && one.copyText && one.remove);
    // Only IDs of another day: nothing of the shown day to duplicate or
    // delete, so neither is offered.
    const PracticeEntryCommands other = m->contextCommands({season.id});
    EXPECT_FALSE(other.edit || other.copyText || other.duplicate || other.remove);
    // One ID of the shown day is enough for duplicate and delete; the other day's ID does not
    // block them.
    const PracticeEntryCommands mixed = m->contextCommands({manual.id, season.id});
    EXPECT_TRUE(mixed.duplicate && mixed.remove);
    m->setSelectedEntries({});
    EXPECT_FALSE(m->barCommands().duplicate || m->barCommands().remove);
    m->setSelectedEntries({season.id});
    EXPECT_FALSE(m->barCommands().duplicate || m->barCommands().remove);

    // "Delete 2" counts IDs of other days too.
    m->setSelectedEntries({manual.id, season.id});
    EXPECT_EQ(m->deleteButtonLabel(), QStringLiteral("Delete 2"));
    // Only one of the two IDs is of the shown day, yet editing is off: the whole selection has to
    // be a single ID.
    EXPECT_FALSE(m->barCommands().edit);
    EXPECT_FALSE(m->barCommands().copyText);
    m->setSelectedEntries({manual.id});
    EXPECT_EQ(m->deleteButtonLabel(), QStringLiteral("Delete"));

    // Return: only with exactly one selected entry of the day.
    for (const QSet<QUuid>& selection : {QSet<QUuid>{}, QSet<QUuid>{manual.id, generated.id}, QSet<QUuid>{season.id}}) {
        // The three selections are empty, two entries of the day, and one entry of another day.
        // Each must leave the editor closed.
        m->setSelectedEntries(selection);
        m->editSelectedEntry();
        EXPECT_FALSE(m->editingEntry().has_value());
    }
    m->setSelectedEntries({manual.id});
    m->editSelectedEntry();
    ASSERT_TRUE(m->editingEntry().has_value());
    EXPECT_EQ(m->editingEntry()->id, manual.id);
    // An opened entry keeps its own ID and is not marked as new, unlike a draft from
    // newPractice().
    EXPECT_FALSE(m->editingIsNew());
    m->sheetClosed(PracticeSheet::editor);

    // Double-click selects the opened entry alone.
    m->setSelectedEntries({manual.id, generated.id});
    m->openEntry({generated.id});
    EXPECT_EQ(m->selectedEntries(), QSet<QUuid>{generated.id});
    EXPECT_EQ(m->editingEntry()->id, generated.id);
}

TEST_F(PracticeManagerModelTest, CopyTextPutsTheFullTextOnTheClipboard)
{
    const auto m = make();
    // Works on the entry it is given, with no need to select it first. The expected text comes
    // from the shared full-text function, so the wording itself is not checked here.
    m->copyEntryText(manual);
    EXPECT_EQ(clipboard, QStringList{practiceCalendarEntryFullText(manual)});
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Copied"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("The practice text is on the clipboard."));
    EXPECT_FALSE(store.lastMessage()->isError);
}

TEST_F(PracticeManagerModelTest, SheetRequestsCarryTheDayScopeAndSelection)
{
    const auto m = make();
    m->setScope(PracticeTeamScope::team(alpha.id));
    m->setSelectedEntries({manual.id});
    m->openGenerate();
    m->openMultiDay();
    // Moving the month between the requests shows that each takes its values when it is opened:
    // generate keeps March 4, while the clear range gets April 1.
    m->shiftMonth(1);
    m->openClearRange();
    m->openSetTemplates();
    ASSERT_EQ(presented.size(), 4u);
    // std::get throws if the request is of another kind, which fails the test. These references
    // lead into the vector and must not be used once another request is added to it.
    const auto& generate = std::get<PracticeGenerateRequest>(presented[0]);
    EXPECT_EQ(generate.day, local(2026, 3, 4));
    EXPECT_EQ(generate.teamID, alpha.id);
    const auto& multi = std::get<PracticeMultiDayRequest>(presented[1]);
    // With one entry selected, the multi-day sheet gets that entry as its template.
    ASSERT_TRUE(multi.templatePractice.has_value());
    EXPECT_EQ(multi.templatePractice->id, manual.id);
    const auto& clear = std::get<PracticeClearRangeRequest>(presented[2]);
    EXPECT_EQ(clear.month, local(2026, 4, 1));
    EXPECT_EQ(clear.scope, PracticeTeamScope::team(alpha.id));
    EXPECT_TRUE(std::holds_alternative<PracticeSetTemplatesRequest>(presented[3]));
    EXPECT_TRUE(m->isSheetOpen(PracticeSheet::generate));
    // The model counts a sheet as open until it is told that the sheet has closed.
    m->sheetClosed(PracticeSheet::generate);
    EXPECT_FALSE(m->isSheetOpen(PracticeSheet::generate));

    // The photo import's text becomes the editor's draft.
    m->openPhotoImport();
    std::get<PracticePhotoImportRequest>(presented.back()).useText(QStringLiteral("10x100"));
    ASSERT_TRUE(std::holds_alternative<PracticeEditorRequest>(presented.back()));
    EXPECT_EQ(std::get<PracticeEditorRequest>(presented.back()).draft.body, QStringLiteral("10x100"));
    EXPECT_TRUE(std::get<PracticeEditorRequest>(presented.back()).isNew);

    // A sheet that is not registered is not offered and never presented.
    registered.clear();
    presented.clear();
    EXPECT_FALSE(m->offersSheet(PracticeSheet::generate));
    m->openGenerate();
    m->newPractice();
    EXPECT_TRUE(presented.empty());
    // A refused request must not leave the sheet marked as open either.
    EXPECT_FALSE(m->isSheetOpen(PracticeSheet::generate));
}

TEST_F(PracticeManagerModelTest, PrintsOfDayWeekAndMonth)
{
    const auto m = make();
    m->setScope(PracticeTeamScope::team(alpha.id));
    ASSERT_TRUE(m->canPrintDay());
    m->printDay();
    m->printWeek();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].title, QStringLiteral("Practice — Wednesday, March 4, 2026"));
    EXPECT_EQ(reports[0].subtitle, QStringLiteral("Alpha"));
    EXPECT_TRUE(reports[0].body.contains(QStringLiteral("Main practice")));
    EXPECT_EQ(reports[1].title, QStringLiteral("Practice Week"));
    // Weeks run from Sunday to Saturday: March 4, 2026 is a Wednesday, so its week is March 1 to
    // 7.
    EXPECT_EQ(reports[1].subtitle, QStringLiteral("Alpha · 3/1/2026 – 3/7/2026"));

    // February of a leap year: the 1st through the 29th, nothing beyond.
    TeamDatabase db = store.db();
    // A team with neither name nor code: the month's subtitle is empty, and the week's is the date
    // range alone, without a leading "·".
    Team nameless;
    db.teams.append(nameless);
    db.practiceEntries.clear();
    for (const auto& [date, title] : std::vector<std::pair<QDateTime, const char*>>{
             {local(2028, 1, 31), "Jan 31"}, {local(2028, 2, 1), "Feb 1"},
             {local(2028, 2, 29, 18), "Feb 29"}, {local(2028, 3, 1), "Mar 1"}}) {
        // The helper gives these entries the snapshot "Plainfield", so the empty subtitle further
        // down also shows that it comes from the scope's team and not from the entries.
        PracticeCalendarEntry e = entry(date, title, nameless.id, PracticeCalendarEntry::Source::manual);
        db.practiceEntries.append(e);
    }
    load(db);
    // Emptied so that the indexes below start again at the first report of this part.
    reports.clear();
    clock = local(2028, 2, 10);
    m->goToToday();
    m->setScope(PracticeTeamScope::team(nameless.id));
    m->printMonth();
    m->printWeek();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].title, QStringLiteral("Practice Calendar — February 2028"));
    EXPECT_EQ(reports[0].subtitle, QString());
    EXPECT_TRUE(reports[0].body.contains(QStringLiteral("Feb 1")));
    EXPECT_TRUE(reports[0].body.contains(QStringLiteral("Feb 29")));
    EXPECT_FALSE(reports[0].body.contains(QStringLiteral("Jan 31")));
    EXPECT_FALSE(reports[0].body.contains(QStringLiteral("Mar 1")));
    EXPECT_EQ(reports[1].subtitle, QStringLiteral("2/6/2028 – 2/12/2028"));

    // Empty periods print too.
    m->shiftMonth(6);
    m->printMonth();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].title, QStringLiteral("Practice Calendar — August 2028"));
}

TEST_F(PracticeManagerModelTest, RowTexts)
{
    const auto m = make();
    PracticeCalendarEntry blank = manual;
    // Only a truly empty title becomes "Untitled practice"; one made of spaces is shown as it
    // stands.
    blank.title = QStringLiteral("  ");
    blank.session = DaySession::am;
    blank.groupID = QUuid::createUuid(); // a group that is gone
    // The team ID is still alpha's, yet the row shows no team: its text is the stored snapshot,
    // not a lookup by ID.
    blank.teamNameSnapshot.clear();
    blank.body.clear();

    // A copy of the generated entry with no body, so its yards can only come from the structured
    // practice, 4500, whatever its source is set to.
    PracticeCalendarEntry edited = generated;
    edited.session = DaySession::pm;
    edited.source = PracticeCalendarEntry::Source::imported;

    struct Case {
        PracticeCalendarEntry entry;
        PracticeEntryRowTexts row;
    };
    // The texts in each row are, in order, the icon, title, source description, group, session,
    // team and yards. A part that has nothing to show is an empty string.
    const Case cases[] = {
        {manual, {"pencil", "Main practice", "Manually written", "Seniors", "", "Alpha", "800 yd"}},
        {generated, {"wand.and.stars", "Untitled practice", "Single-practice generator", "", "", "", "4500 yd"}},
        {season, {"calendar", "Season day", "Season planner", "", "", "Plainfield", ""}},
        {blank, {"pencil", "  ", "Manually written", "", "AM", "", ""}},
        {edited, {"square.and.arrow.down", "Untitled practice", "Imported / pasted", "", "PM", "", "4500 yd"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->rowTexts(c.entry), c.row) << c.entry.title.toStdString();

    // The text wins over the structured practice once it has set lines.
    edited.body = QStringLiteral("Main\n4×100");
    // The line "Main" holds no set and adds nothing, while 4×100, written with the real
    // multiplication sign, gives 400. That replaces the 4500 of the structured practice and is not
    // added to it.
    EXPECT_EQ(m->rowTexts(edited).yards, QStringLiteral("400 yd"));
}

} // namespace
} // namespace practice_manager_model_test
} // namespace qvl
