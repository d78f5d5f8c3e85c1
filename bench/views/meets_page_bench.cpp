// One typed character of a meet's name on the Meets page: the write of the
// whole meet into the database and the refresh of the list and the editor
// (and, in the page figure, the repaint), with 300 meets and 40,000 results.

#include "app/navigation_state.h"
#include "bench/synthetic_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/data_window_store.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_setup_model.h"
#include "views/meets/meet_setup_tab.h"
#include "views/meets/meets_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

using namespace qvl;

// 300 meets and 40,000 results unless `halves` says otherwise: the sized
// figures keep about 133 results per meet.
const TeamDatabase& database(int halves = 2)
{
    static std::map<int, TeamDatabase> made;
    auto found = made.find(halves);
    if (found == made.end()) {
        bench::SyntheticSizes sizes;
        sizes.meets = 150 * halves;
        sizes.results = 20000 * halves;
        // Only one database is held at a time.
        made.clear();
        found = made.emplace(halves, bench::syntheticDatabase(sizes)).first;
    }
    return found->second;
}

struct Page {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    DataWindowStore dataWindow{defaults};
    DatabaseStore store;
    NavigationState navigation;

    explicit Page(int halves = 2)
    {
        if (!store.mutateWithoutUndo([&](TeamDatabase& db) { db = database(halves); }))
            qFatal("The store refused the benchmark's database.");
        navigation.setMeetID(database(halves).meets.at(75 * halves).id);
    }
};

// Typing alternates a letter and Backspace, so the name keeps its length.
void typeMeetNameOnPage(benchmark::State& state, int halves)
{
    Page page(halves);
    MeetsView view(page.store, page.navigation, page.dataWindow, page.defaults);
    view.resize(1400, 900);
    view.show();
    QApplication::processEvents();
    QLineEdit* name = view.findChild<MeetSetupTab*>()->nameField();
    name->setFocus();
    name->end(false);
    bool letter = true;
    for (auto _ : state) {
        QTest::keyClick(name, letter ? Qt::Key_A : Qt::Key_Backspace);
        QApplication::processEvents();
        letter = !letter;
    }
    state.counters["meets"] = double(page.store.db().meets.size());
    state.counters["results"] = double(page.store.db().results.size());
}
void BM_TypeMeetNameCharacterOnPage(benchmark::State& state)
{
    typeMeetNameOnPage(state, 2);
}
BENCHMARK(BM_TypeMeetNameCharacterOnPage)->Unit(benchmark::kMillisecond);

// The same in databases of 150, 300 and 600 meets (20,000, 40,000 and
// 80,000 results): a key should cost the meet, not the database.
void BM_TypeMeetNameCharacterOnPageMeets(benchmark::State& state)
{
    typeMeetNameOnPage(state, int(state.range(0) / 150));
}
BENCHMARK(BM_TypeMeetNameCharacterOnPageMeets)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// The write alone, through the editor's binding, with nothing on screen.
void BM_WriteMeetName(benchmark::State& state)
{
    Page page;
    MeetEditorModel editor(page.store, page.navigation, page.defaults, database().meets.at(150).id);
    MeetSetupModel setup(editor);
    const QString base = editor.meet().name;
    bool letter = true;
    for (auto _ : state) {
        setup.setText(&Meet::name, letter ? base + QLatin1Char('a') : base);
        letter = !letter;
    }
}
BENCHMARK(BM_WriteMeetName)->Unit(benchmark::kMillisecond);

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
