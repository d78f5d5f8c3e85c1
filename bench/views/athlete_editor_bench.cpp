// One typed character in the athlete editor: the write of the whole athlete
// into the database (stamp and age) and, in the editor figure, the refresh
// of every tab's controls, the goal bests, the best-times grid and the
// results table, with 5,000 athletes and 100,000 results.

#include "bench/synthetic_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/data_window_store.h"
#include "views/roster/athlete_editor_model.h"
#include "views/roster/athlete_editor_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

using namespace qvl;

// 5,000 athletes and 100,000 results unless `scale` (in quarters) says
// otherwise: the sized figures keep twenty results per athlete.
const TeamDatabase& database(int quarters = 4)
{
    static std::map<int, TeamDatabase> made;
    auto found = made.find(quarters);
    if (found == made.end()) {
        bench::SyntheticSizes sizes;
        sizes.athletes = 1250 * quarters;
        sizes.results = 25000 * quarters;
        // Only one database is held at a time.
        made.clear();
        found = made.emplace(quarters, bench::syntheticDatabase(sizes)).first;
    }
    return found->second;
}

// The athlete with the most swims, so the editor's lists are as long as
// the database makes them.
QUuid busiestAthlete(const TeamDatabase& db)
{
    QHash<QUuid, int> counts;
    for (const SwimResult& result : db.results) {
        if (result.athleteID)
            ++counts[*result.athleteID];
    }
    QUuid best;
    int most = -1;
    for (const Athlete& athlete : db.athletes) {
        if (counts.value(athlete.id) > most) {
            most = counts.value(athlete.id);
            best = athlete.id;
        }
    }
    return best;
}

struct Page {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    DataWindowStore dataWindow{defaults};
    DatabaseStore store;
    QUuid athleteID;

    explicit Page(int quarters = 4) : athleteID(busiestAthlete(database(quarters)))
    {
        if (!store.mutateWithoutUndo([&](TeamDatabase& db) { db = database(quarters); }))
            qFatal("The store refused the benchmark's database.");
        store.index();
    }
};

// The write alone, with the index rebuilt for the next read.
void BM_WriteAthleteNotes(benchmark::State& state)
{
    Page page;
    AthleteEditorModel model(page.store, page.athleteID);
    const QString base = model.athlete().notes;
    bool letter = true;
    for (auto _ : state) {
        model.setText(&Athlete::notes, letter ? base + QLatin1Char('a') : base);
        page.store.index();
        letter = !letter;
    }
    state.counters["athletes"] = double(page.store.db().athletes.size());
    state.counters["results"] = double(page.store.db().results.size());
}
BENCHMARK(BM_WriteAthleteNotes)->Unit(benchmark::kMillisecond);

// Typing alternates a letter and Backspace into the notes, so the text keeps
// its length; each key writes and refreshes the whole editor.
void typeNotesInEditor(benchmark::State& state, int quarters)
{
    Page page(quarters);
    AthleteEditor editor(page.store, page.dataWindow, page.athleteID, 1.0);
    editor.resize(760, 1200);
    editor.show();
    QApplication::processEvents();
    QPlainTextEdit* notes = editor.textEditor(QStringLiteral("Notes"));
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    bool letter = true;
    for (auto _ : state) {
        QTest::keyClick(notes, letter ? Qt::Key_A : Qt::Key_Backspace);
        QApplication::processEvents();
        letter = !letter;
    }
    state.counters["swims"] = double(page.store.index().resultsByAthlete.value(page.athleteID).size());
    state.counters["results"] = double(page.store.db().results.size());
}
void BM_TypeNotesCharacterInEditor(benchmark::State& state)
{
    typeNotesInEditor(state, 4);
}
BENCHMARK(BM_TypeNotesCharacterInEditor)->Unit(benchmark::kMillisecond);

// The same in databases of 25,000, 50,000 and 100,000 results (twenty per
// athlete): a key should cost the athlete, not the database.
void BM_TypeNotesCharacterInEditorResults(benchmark::State& state)
{
    typeNotesInEditor(state, int(state.range(0) / 25000));
}
BENCHMARK(BM_TypeNotesCharacterInEditorResults)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
