// Find Record and Record Match over a large database: the search runs on a
// worker while the window answers, shows its progress, can be cancelled,
// and the sheet lists only what it can show while its update still reaches
// every ticked match.

#include "performance_fixture.h"

#include "common/gui_test_support.h"
#include "views/performance/record_match_sheet.h"
#include "views/performance/record_match_sheet_model.h"
#include "views/performance/record_set_editor.h"
#include "views/performance/record_set_editor_model.h"
#include "views/performance/records_page_model.h"
#include "store/edits/store_edits.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace qvl {
namespace record_match_run_test {
namespace {

using test::PerformanceStore;

constexpr int kResults = 100000;

// Women's 100 free and 100 back records left open, so every one of the
// 100,000 swims matches one row; the fastest free swim is the very last.
struct LargeRecords {
    test::SwimFixture f = test::makeSwimFixture();
    RecordSet set;

    LargeRecords()
    {
        set.rows = {test::recordRow(Gender::female, Stroke::free, 100, 0),
                    test::recordRow(Gender::female, Stroke::back, 100, 0)};
        for (int i = 0; i < kResults; ++i) {
            const bool free = i % 2 == 0;
            f.db.results.append(test::swimOf(i % 3 ? f.summer : f.spring, i % 4 < 2 ? f.ada : f.eve,
                                             free ? Stroke::free : Stroke::back, 100, 60.0 + (i % 997) / 100.0));
        }
        f.db.results.append(test::swimOf(f.summer, f.eve, Stroke::free, 100, 51.23));
        f.db.recordSets = {set};
    }
};

qint64 cpuMicroseconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

// Measures the longest wait between the ticks of a 5 ms timer (how long the
// window would have kept a user waiting), and how the processor time spent
// since it was made divides between the interface thread and the whole
// program. The wait is a figure only: on a loaded machine the interface
// thread waits for a processor, not for the work. The share does not move
// with the load: work held on the interface thread makes it nearly all.
class EventLoopProbe {
public:
    explicit EventLoopProbe(std::function<void()> onTick = {})
        : m_onTick(std::move(onTick)),
          m_threadStart(cpuMicroseconds(CLOCK_THREAD_CPUTIME_ID)),
          m_processStart(cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.restart());
            if (m_onTick)
                m_onTick();
        });
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 longestGapMs() const { return m_longest; }
    // Of the processor time the program spent since the probe was made, the
    // part the interface thread spent (0 to 1). Called on that thread.
    double interfaceShare() const
    {
        const qint64 process = cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID) - m_processStart;
        const qint64 thread = cpuMicroseconds(CLOCK_THREAD_CPUTIME_ID) - m_threadStart;
        return process > 0 ? double(thread) / double(process) : 1.0;
    }

private:
    std::function<void()> m_onTick;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    qint64 m_threadStart = 0;
    qint64 m_processStart = 0;
};

// Waits in a blocking event loop, as the application does: the interface
// thread sleeps between events instead of asking for them in a busy loop, so
// the processor time it spends is the work it does.
template <typename F>
bool waitSleeping(F done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

TEST(RecordMatchRun, FindRecordOverAHundredThousandResultsKeepsTheWindowAnswering)
{
    LargeRecords large;
    PerformanceStore store(large.f.db);
    RecordsPageModel page(store);
    page.selectOnly(large.set.id);
    RecordSetEditor view(new RecordSetEditorModel(store, page, large.set.id));
    view.resize(900, 600);
    view.show();
    test::settle(50);
    RecordSetEditorModel& editor = view.model();

    bool lineShown = false;
    int largestValue = -1;
    QElapsedTimer elapsed;
    elapsed.start();
    {
        EventLoopProbe probe([&] {
            lineShown = lineShown || view.findingLine()->isVisible();
            if (view.findingLine()->isVisible())
                largestValue = std::max(largestValue, view.findProgress()->value());
        });
        QTimer::singleShot(20, &view, [&] { editor.findRecords(); });
        ASSERT_TRUE(waitSleeping([&] { return editor.lastFindCount().has_value(); }, 60000));
        const double share = probe.interfaceShare();
        std::printf("[ figure ] Find Record over %d results: %lld ms, longest event-loop gap %lld ms, "
                    "interface thread %.0f %% of the processor time\n",
                    kResults + 1, qint64(elapsed.elapsed()), probe.longestGapMs(), share * 100);
        EXPECT_LT(share, 0.5);
    }
    EXPECT_TRUE(lineShown);
    EXPECT_GE(largestValue, 0);
    EXPECT_FALSE(view.findingLine()->isVisible());
    EXPECT_EQ(editor.lastFindCount(), 2);
    EXPECT_DOUBLE_EQ(store.db().recordSets[0].rows[0].time, 51.23);
    EXPECT_EQ(store.db().recordSets[0].rows[0].holder, QStringLiteral("Moreau, Eve"));
    EXPECT_DOUBLE_EQ(store.db().recordSets[0].rows[1].time, 60.00);
    EXPECT_EQ(store.undoNames(), QStringList{QStringLiteral("Find Record")});

    // Cancel: the find stops, nothing is written, no step, no message.
    store.clearLastMessage();
    editor.findRecords();
    EXPECT_TRUE(view.findingLine()->isVisible());
    EXPECT_FALSE(view.findingLine()->isHidden());
    view.cancelFindButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !editor.finding().isRunning(); }, 60000));
    EXPECT_TRUE(editor.finding().wasCancelled());
    EXPECT_FALSE(editor.lastFindCount().has_value());
    EXPECT_FALSE(view.findingLine()->isVisible());
    EXPECT_EQ(store.undoNames(), QStringList{QStringLiteral("Find Record")});
    EXPECT_FALSE(store.lastMessage().has_value());
}

TEST(RecordMatchRun, TheMatchSheetListsWhatItCanShowAndUpdatesEveryTickedMatch)
{
    LargeRecords large;
    PerformanceStore store(large.f.db);
    RecordMatchSheet sheet(store, large.set.id);
    RecordMatchSheetModel& model = sheet.model();
    // The sheet searches once when made: the line with Cancel shows.
    EXPECT_TRUE(model.isSearching());
    EXPECT_FALSE(sheet.searchingLine()->isHidden());
    EXPECT_FALSE(sheet.searchButton()->isEnabled());
    {
        EventLoopProbe probe;
        ASSERT_TRUE(waitSleeping([&] { return !model.isSearching(); }, 60000));
        const double share = probe.interfaceShare();
        // The window's goal is an answer within 50 ms; measured and reported
        // here, not asserted, since a busy machine stretches any time.
        std::printf("[ figure ] Record Match over %d results: longest event-loop gap %lld ms (goal 50 ms: %s), "
                    "interface thread %.0f %% of the processor time\n",
                    kResults + 1, probe.longestGapMs(), probe.longestGapMs() <= 50 ? "met" : "missed", share * 100);
        ::testing::Test::RecordProperty("recordMatchLongestGapMs", int(probe.longestGapMs()));
        EXPECT_LT(share, 0.5);
    }
    ASSERT_EQ(model.matches().size(), size_t(kResults + 1));
    EXPECT_EQ(qsizetype(model.listedMatches().size()), RecordMatchSheetModel::kListedMatches);
    EXPECT_EQ(sheet.items()->rowCount(), RecordMatchSheetModel::kListedMatches);
    EXPECT_EQ(sheet.footer()->text(), QStringLiteral("100001 matches (99501 more not listed)"));
    EXPECT_TRUE(sheet.searchingLine()->isHidden());
    EXPECT_EQ(model.checkedCount(), kResults + 1); // open records: every match beats

    // The fastest free swim is far past the listed rows; the update still
    // finds it among the ticked matches.
    QElapsedTimer update;
    update.start();
    sheet.updateButton()->click();
    const qint64 updateMs = update.elapsed();
    std::printf("[ figure ] Record Match update of %d ticked matches on the interface thread: %lld ms (goal 50 ms: %s)\n",
                kResults + 1, updateMs, updateMs <= 50 ? "met" : "missed");
    ::testing::Test::RecordProperty("recordMatchUpdateMs", int(updateMs));
    EXPECT_DOUBLE_EQ(store.db().recordSets[0].rows[0].time, 51.23);
    EXPECT_DOUBLE_EQ(store.db().recordSets[0].rows[1].time, 60.00);
    EXPECT_EQ(store.undoNames(), QStringList{QStringLiteral("Record Match")});
}

TEST(RecordMatchRun, ACancelledSearchKeepsTheListAndANewerSearchReplacesAnOlderOne)
{
    LargeRecords large;
    PerformanceStore store(large.f.db);
    RecordMatchSheetModel model(store, large.set.id);
    model.search();
    model.cancelSearch();
    ASSERT_TRUE(test::waitUntil([&] { return !model.isSearching(); }, 60000));
    EXPECT_TRUE(model.matches().empty());
    EXPECT_FALSE(model.canUpdate());

    // Two searches in a row: only the second's answer counts.
    model.setMeetID(large.f.spring.id);
    model.search();
    model.setMeetID(std::nullopt);
    model.search();
    ASSERT_TRUE(test::waitUntil([&] { return !model.isSearching(); }, 60000));
    EXPECT_EQ(model.matches().size(), size_t(kResults + 1));

    // A search started when the set is gone leaves everything as it was.
    ASSERT_TRUE(edits::deleteRecordSets(store, {large.set.id}));
    model.search();
    EXPECT_FALSE(model.isSearching());
    EXPECT_EQ(model.matches().size(), size_t(kResults + 1));
}

} // namespace
} // namespace record_match_run_test
} // namespace qvl
