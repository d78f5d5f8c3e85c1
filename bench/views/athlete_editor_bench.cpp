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

namespace {

using namespace qvl;

const TeamDatabase& database()
{
    static const TeamDatabase db = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 5000;
        sizes.results = 100000;
        return bench::syntheticDatabase(sizes);
    }();
    return db;
}

// The athlete with the most swims, so the editor's lists are as long as
// the database makes them.
QUuid busiestAthlete()
{
    QHash<QUuid, int> counts;
    for (const SwimResult& result : database().results) {
        if (result.athleteID)
            ++counts[*result.athleteID];
    }
    QUuid best;
    int most = -1;
    for (const Athlete& athlete : database().athletes) {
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
    QUuid athleteID = busiestAthlete();

    Page()
    {
        if (!store.mutateWithoutUndo([](TeamDatabase& db) { db = database(); }))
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
void BM_TypeNotesCharacterInEditor(benchmark::State& state)
{
    Page page;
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
}
BENCHMARK(BM_TypeNotesCharacterInEditor)->Unit(benchmark::kMillisecond);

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
