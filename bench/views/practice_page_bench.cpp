// One refresh of the practice manager page over a practice calendar of
// 20,000 entries: the scoped entries, the shown month's day totals and
// cards, the selected day's list with its row texts and summary, the one
// selected entry's preview text and the commands' states. It should stay
// under 16 ms. Measured twice: the model's part alone, in the order the page
// asks for it, and the page's own refresh with its widgets (offscreen).
//
// The calendar holds four teams and unassigned practices over the five years
// up to a month from now, about eleven a day, of every source: written and
// imported ones as text, generated ones as structured practices with leave
// times, season days as text with a session. Each case runs once on all
// teams with "Show all" (every entry scoped) and once on one team within the
// past year.

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/data_window_store.h"
#include "views/training/practice/practice_manager_model.h"
#include "views/training/practice/practice_manager_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace qvl;

constexpr int entryCount = 20'000;

const QStringList& bodies()
{
    static const QStringList texts = {
        QStringLiteral("Warm-up\n400 swim\n4x100 kick @ 2:00\n\nMain\n8x100 free @ 1:20\n4x200 IM @ 3:00\n\n"
                       "Warm-down\n200 easy"),
        QStringLiteral("600 choice\n6x50 drill @ :55\n3x(4x100 @ 1:30, 100 easy)\n10x50 sprint @ 1:00\n300 pull"),
        QStringLiteral("1000 warm-up\n20x100 @ 1:15 hold 1:05\n500 kick with board\n8x25 underwater\n200 down"),
        QStringLiteral("Dryland and 2000 aerobic\n4x500 @ 7:00 negative split\n8x50 @ 1:00 fast"),
    };
    return texts;
}

std::vector<Practice> generatedPractices()
{
    std::vector<Practice> practices;
    PracticeRequest request;
    request.date = QDateTime(QDate(2025, 3, 4), QTime(12, 0)).toUTC();
    request.level = TrainingLevel::college;
    request.durationMinutes = 90;
    for (quint64 seed = 1; seed <= 40; ++seed) {
        request.variationSeed = seed;
        practices.push_back(PracticeGenerator::generate(request));
    }
    return practices;
}

TeamDatabase calendarDatabase(const QDate& today)
{
    TeamDatabase db;
    db.name = QStringLiteral("Club");
    const QStringList names = {QStringLiteral("Seniors"), QStringLiteral("Juniors"), QStringLiteral("Masters"),
                               QStringLiteral("Age Group")};
    for (int i = 0; i < names.size(); ++i) {
        Team team;
        team.code = QStringLiteral("T%1").arg(i + 1);
        team.name = names.at(i);
        db.teams.append(team);
        PracticeGroup group;
        group.name = names.at(i) + QStringLiteral(" distance");
        db.practiceGroups.append(group);
    }

    const std::vector<Practice> generated = generatedPractices();
    const QDate first = today.addYears(-5).addDays(30);
    const qint64 days = first.daysTo(today.addDays(30)) + 1;
    db.practiceEntries.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        const QDate day = first.addDays(qint64(i) * days / entryCount);
        PracticeCalendarEntry entry;
        entry.source = PracticeCalendarEntry::Source(i % 4);
        const bool pm = i % 3 == 2;
        entry.date = QDateTime(day, pm ? QTime(14, 30) : QTime(0, 0), Qt::LocalTime);
        entry.createdAt = entry.date.addDays(-(i % 9));
        entry.updatedAt = entry.createdAt;
        entry.title = i % 7 == 0 ? QString() : QStringLiteral("Practice %1").arg(i);
        if (i % 5 != 4) {
            const Team& team = db.teams.at(i % db.teams.size());
            entry.teamID = team.id;
            entry.teamNameSnapshot = team.name;
            if (i % 2 == 0)
                entry.groupID = db.practiceGroups.at(i % db.practiceGroups.size()).id;
        }
        switch (entry.source) {
        case PracticeCalendarEntry::Source::generated: {
            const Practice& practice = generated.at(size_t(i) % generated.size());
            entry.structuredPractice = practice;
            entry.leaveTimeBlocks = {QStringLiteral("4x100 @ 1:30\n4x100 @ 1:25"), QStringLiteral("8x50 @ :50")};
            break;
        }
        case PracticeCalendarEntry::Source::season:
            entry.session = pm ? DaySession::pm : DaySession::am;
            entry.body = bodies().at(i % bodies().size());
            break;
        case PracticeCalendarEntry::Source::manual:
        case PracticeCalendarEntry::Source::imported:
            entry.body = bodies().at(i % bodies().size());
            entry.notes = i % 3 == 0 ? QStringLiteral("Focus on turns.") : QString();
            break;
        }
        db.practiceEntries.append(entry);
    }
    return db;
}

enum class Scope { allTeamsShowAll, oneTeamPastYear };

struct Page {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    DataWindowStore window{defaults};
    DatabaseStore store;

    Scope scope;

    explicit Page(Scope s) : scope(s)
    {
        const QDate today = QDate::currentDate();
        const TeamDatabase db = calendarDatabase(today);
        if (!store.mutateWithoutUndo([&db](TeamDatabase& d) { d = db; }))
            qFatal("The store refused the benchmark's database.");
        // The past year, so that "Show all" is offered and means something.
        DataWindow w = window.window();
        w.kind = DataWindowKind::pastYear;
        window.setWindow(w);
    }

    // The page opens on today; one of the day's practices is selected, so
    // the preview is built too.
    void setUp(PracticeManagerModel& model) const
    {
        if (scope == Scope::allTeamsShowAll) {
            model.setScope(PracticeTeamScope::all());
            model.setShowAll(true);
        } else {
            model.setScope(PracticeTeamScope::team(store.db().teams.at(0).id));
            model.setShowAll(false);
        }
        const QList<PracticeCalendarEntry> day = model.dayEntries();
        if (day.isEmpty())
            qFatal("The benchmark's calendar has no practice today.");
        model.setSelectedEntries({day.first().id});
    }
};

void counters(benchmark::State& state, const Page& page, const PracticeManagerModel& model)
{
    state.counters["entries"] = double(page.store.db().practiceEntries.size());
    state.counters["scoped"] = double(model.scopedEntries().size());
    state.counters["dayRows"] = double(model.dayEntries().size());
}

// What the page asks of its model on one refresh, once over the scoped
// entries.
void BM_PracticePageModelRefresh(benchmark::State& state, Scope scope)
{
    Page page(scope);
    PracticeManagerModel model(page.store, page.window, {});
    model.setSheetOffered([](PracticeSheet) { return true; });
    page.setUp(model);
    for (auto _ : state) {
        const std::vector<PracticeScopeChoice> choices = model.scopeChoices();
        const QList<PracticeCalendarEntry> scoped = model.scopedEntries();
        const QString title = model.monthTitle();
        const QString count =
            PracticeManagerModel::countLine(scoped.size(), model.offersShowAll() && !model.showAll());
        const QDate first = sharedGregorianCalendar().day(model.month());
        const PracticeDayStats stats = practiceDayStats(scoped, first, first.addDays(first.daysInMonth() - 1));
        const QStringList symbols = PracticeMonthGrid::weekdaySymbols();
        const QList<PracticeMonthCell> cells =
            PracticeMonthGrid::cells(model.month(), model.selectedDay(), stats, model.now());

        const QList<PracticeCalendarEntry> day = PracticeManagerModel::dayEntries(scoped, model.selectedDay());
        const QString dayTitle = model.dayTitle();
        const QString summary = PracticeManagerModel::daySummary(day);
        QList<PracticeEntryRowTexts> rows;
        rows.reserve(day.size());
        for (const PracticeCalendarEntry& entry : day)
            rows.append(model.rowTexts(entry));
        const std::optional<PracticeCalendarEntry> selected =
            PracticeManagerModel::targetEntry(model.selectedEntries(), day);
        const QString preview = selected ? practiceCalendarEntryFullText(*selected) : QString();
        const PracticeEntryCommands commands = model.contextCommands(model.selectedEntries(), day);
        const QString deleteLabel = model.deleteButtonLabel();

        benchmark::DoNotOptimize(choices.data());
        benchmark::DoNotOptimize(count.constData());
        benchmark::DoNotOptimize(title.constData());
        benchmark::DoNotOptimize(symbols.constData());
        benchmark::DoNotOptimize(cells.constData());
        benchmark::DoNotOptimize(dayTitle.constData());
        benchmark::DoNotOptimize(summary.constData());
        benchmark::DoNotOptimize(rows.constData());
        benchmark::DoNotOptimize(preview.constData());
        benchmark::DoNotOptimize(commands);
        benchmark::DoNotOptimize(deleteLabel.constData());
    }
    counters(state, page, model);
}
BENCHMARK_CAPTURE(BM_PracticePageModelRefresh, allTeamsShowAll, Scope::allTeamsShowAll)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PracticePageModelRefresh, oneTeamPastYear, Scope::oneTeamPastYear)
    ->Unit(benchmark::kMillisecond);

// The page's own refresh: the model's part and the widgets it fills.
void BM_PracticePageViewRefresh(benchmark::State& state, Scope scope)
{
    Page page(scope);
    PracticeManagerView view(page.store, page.window, nullptr, {});
    view.resize(1100, 760);
    page.setUp(view.model());
    view.refresh();
    for (auto _ : state)
        view.refresh();
    counters(state, page, view.model());
}
BENCHMARK_CAPTURE(BM_PracticePageViewRefresh, allTeamsShowAll, Scope::allTeamsShowAll)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PracticePageViewRefresh, oneTeamPastYear, Scope::oneTeamPastYear)
    ->Unit(benchmark::kMillisecond);

// A click on another day of the month: the day list is filled afresh on
// every refresh instead of being found unchanged.
void BM_PracticePageViewDayChange(benchmark::State& state, Scope scope)
{
    Page page(scope);
    PracticeManagerView view(page.store, page.window, nullptr, {});
    view.resize(1100, 760);
    page.setUp(view.model());
    const QDateTime today = view.model().selectedDay();
    const QDateTime other = today.addDays(today.date().day() > 1 ? -1 : 1); // same month
    view.refresh();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        view.model().selectDay(flip ? other : today);
        view.refresh();
    }
    counters(state, page, view.model());
}
BENCHMARK_CAPTURE(BM_PracticePageViewDayChange, allTeamsShowAll, Scope::allTeamsShowAll)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
