// One typed character of a meet's name on the Meets page: the write of the
// whole meet into the database and the refresh of the list and the editor
// (and, in the page figure, the repaint), with 150, 300 or 600 meets (the
// benchmark's argument) and 40,000 results. The write alone is the page
// figure's baseline: what the list's refresh adds is the difference.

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

const TeamDatabase& database(qint64 meets)
{
    static std::map<qint64, TeamDatabase> made;
    auto found = made.find(meets);
    if (found == made.end()) {
        bench::SyntheticSizes sizes;
        sizes.meets = meets;
        sizes.results = 40000;
        found = made.emplace(meets, bench::syntheticDatabase(sizes)).first;
    }
    return found->second;
}

struct Page {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    DataWindowStore dataWindow{defaults};
    DatabaseStore store;
    NavigationState navigation;

    // The meet typed into sits in the middle of the list.
    const QUuid editedID;

    explicit Page(qint64 meets) : editedID(database(meets).meets.at(meets / 2).id)
    {
        if (!store.mutateWithoutUndo([meets](TeamDatabase& db) { db = database(meets); }))
            qFatal("The store refused the benchmark's database.");
        navigation.setMeetID(editedID);
    }
};

// Typing alternates a letter and Backspace, so the name keeps its length.
void BM_TypeMeetNameCharacterOnPage(benchmark::State& state)
{
    Page page(state.range(0));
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
BENCHMARK(BM_TypeMeetNameCharacterOnPage)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// The write alone, through the editor's binding, with nothing on screen.
void BM_WriteMeetName(benchmark::State& state)
{
    Page page(state.range(0));
    MeetEditorModel editor(page.store, page.navigation, page.defaults, page.editedID);
    MeetSetupModel setup(editor);
    const QString base = editor.meet().name;
    bool letter = true;
    for (auto _ : state) {
        setup.setText(&Meet::name, letter ? base + QLatin1Char('a') : base);
        letter = !letter;
    }
}
BENCHMARK(BM_WriteMeetName)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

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
