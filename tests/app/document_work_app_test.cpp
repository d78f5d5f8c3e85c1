// The window during whole-document work: a database given at launch opens
// after the window's first frame, the progress card appears only for work
// that lasts over half a second, and a quit asked for meanwhile waits for
// the work.

#include "app_fixture.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "app/document_progress.h"
#include "common/queue_gate.h"

#include <QLabel>
#include <QTimer>

namespace qvl {
namespace {

using namespace std::chrono_literals;

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    // Read directly by the test, and goes up only while this object is installed as an event
    // filter on the widget.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base filter returns false, so the paint is counted and still reaches the widget.
        return QObject::eventFilter(watched, event);
    }
};

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DocumentWorkAppTest : public test::AppFixture {
protected:
    // Hides the fixture's own launch, so tests of this class start with the recent list emptied
    // first.
    QuorvelApp& launch()
    {
        setRecentDatabases({});
        return AppFixture::launch();
    }

    // The rename is left unsaved: a save that follows has a change to write, and "Renamed" in the
    // file shows that it was written.
    QString openSavedDatabase(QuorvelApp& a)
    {
        const QString path = writeDatabase(QStringLiteral("Team.rurozu"), database(QStringLiteral("Team"), 3));
        a.store().files().openDatabase(path);
        EXPECT_TRUE(a.store().mutate(QStringLiteral("Edit Team"), [](TeamDatabase& db) { db.name = QStringLiteral("Renamed"); }));
        return path;
    }
};

TEST_F(DocumentWorkAppTest, ADatabaseGivenAtLaunchOpensAfterTheWindowsFirstFrame)
{
    const QString given = writeDatabase(QStringLiteral("Given.rurozu"), database(QStringLiteral("Given"), 2));
    QuorvelApp& a = makeApp();
    a.handOverFiles({given});
    PaintCounter counter;
    // Stays -1 if the step never runs and becomes 0 if it runs before a counted paint; the check
    // for more than 0 fails on both.
    int paintsWhenOpened = -1;
    // Connected before the window is shown, so the step can't run unnoticed.
    QObject::connect(&a, &QuorvelApp::startUpStepRan, &a, [&](StartUpStep step) {
        if (step == StartUpStep::openPendingFile)
            paintsWhenOpened = counter.paints;
    });
    MainWindow& window = a.showMainWindow();
    window.installEventFilter(&counter);
    ASSERT_TRUE(test::waitUntil([&] { return a.hasStartedUp(); }));
    EXPECT_GT(paintsWhenOpened, 0);
    EXPECT_EQ(a.store().currentPath(), given);
}

TEST_F(DocumentWorkAppTest, TheProgressCardAppearsOnlyForWorkOverHalfASecond)
{
    QuorvelApp& a = launch();
    const QString path = openSavedDatabase(a);
    DocumentProgress* progress = a.mainWindow()->documentProgress();
    ASSERT_NE(progress, nullptr);

    // Quick work leaves no card behind, even once its delay would be over.
    ASSERT_TRUE(a.store().save(path, false));
    scheduler.advance(1000ms);
    EXPECT_TRUE(progress->isHidden());

    // The first save left nothing to write, so a new edit is made for the second.
    EXPECT_TRUE(a.store().mutate(QStringLiteral("Edit Team"), [](TeamDatabase& db) { db.name = QStringLiteral("Again"); }));
    bool hiddenAt499 = false;
    bool shownAt500 = false;
    QString text;
    {
        test::QueueGate gate;
        // A zero timer fires only once events are processed, so this runs from inside the save
        // below, while the gate is still closed.
        QTimer::singleShot(0, &a, [&] {
            // One millisecond short of the delay, then exactly on it, which pins the moment the
            // card appears without real waiting.
            scheduler.advance(DocumentProgress::kShowDelay - 1ms);
            hiddenAt499 = progress->isHidden();
            scheduler.advance(1ms);
            shownAt500 = progress->isVisible();
            text = progress->label()->text();
            gate.open();
        });
        ASSERT_TRUE(a.store().save(path, false));
    }
    EXPECT_TRUE(hiddenAt499);
    EXPECT_TRUE(shownAt500);
    // The database is called "Again" by now; "Team" matches the file's name.
    EXPECT_EQ(text, QStringLiteral("Saving \u201cTeam\u201d\u2026"));
    EXPECT_TRUE(progress->isHidden());
    EXPECT_FALSE(a.store().isDirty());
}

TEST_F(DocumentWorkAppTest, AQuitAskedForDuringASaveWaitsForTheSave)
{
    QuorvelApp& a = launch();
    const QString path = openSavedDatabase(a);
    // Starts true, so the test also fails if the timer's lambda never runs.
    bool quitWhileSaving = true;
    {
        test::QueueGate gate;
        QTimer::singleShot(0, &a, [&] {
            a.requestQuit();
            // Read before the gate opens, while the save is still held.
            quitWhileSaving = terminations > 0 || !presenter.questions.isEmpty();
            gate.open();
        });
        ASSERT_TRUE(a.store().save(path, false));
    }
    EXPECT_FALSE(quitWhileSaving);
    // Saved, so nothing is asked: the quit goes ahead once the save is done.
    ASSERT_TRUE(test::waitUntil([&] { return terminations > 0; }));
    EXPECT_TRUE(presenter.questions.isEmpty());
    EXPECT_EQ(qvl::decodeDatabase(readAll(path)).name, QStringLiteral("Renamed"));
}

} // namespace
} // namespace qvl
