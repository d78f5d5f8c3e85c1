#include "update/update_checker.h"
#include "update/update_sheet_model.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "update_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace update_checker_test {

using namespace std::chrono_literals;

const QString kFeed = QStringLiteral("https://updates.example.org/appcast.json");
const QString kSite = QStringLiteral("https://downloads.example.org/");

QByteArray feedJson(const QString& version, qint64 build, const QString& extra = QString())
{
    return QStringLiteral(R"({"version": "%1", "build": %2, "url": "https://downloads.example.org/Quorvel-%1.zip"%3})")
        .arg(version)
        .arg(build)
        .arg(extra)
        .toUtf8();
}

class CheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
        transport.feed.body = feedJson(QStringLiteral("2.2"), 41);
    }

    UpdateCheckerServices services()
    {
        UpdateCheckerServices s;
        s.defaults = defaults.get();
        s.scheduler = &scheduler;
        s.transport = &transport;
        s.installer = &installer;
        s.feedAddress = kFeed;
        s.downloadSiteAddress = kSite;
        s.running = RunningApp{QStringLiteral("app.quorvel.Quorvel"), QStringLiteral("2.1"), QStringLiteral("40")};
        s.programPath = dir.filePath(QStringLiteral("Apps/Quorvel.app/Contents/Linux/quorvel"));
        s.cacheFolder = dir.filePath(QStringLiteral("cache"));
        s.downloadsFolder = dir.filePath(QStringLiteral("Downloads"));
        s.debianVersion = QStringLiteral("12");
        s.reveal = [this](const QString& path) { revealed.append(path); };
        s.openInBrowser = [this](const QUrl& url) { opened.append(url); };
        return s;
    }

    UpdateChecker& make(std::function<void(UpdateCheckerServices&)> adjust = {})
    {
        UpdateCheckerServices s = services();
        if (adjust)
            adjust(s);
        checker = std::make_unique<UpdateChecker>(s);
        QObject::connect(checker.get(), &UpdateChecker::changed, [this] { ++changes; });
        return *checker;
    }

    // Runs one check of the given kind to its end.
    void check(bool userInitiated)
    {
        spawn(nullptr, checker->performCheck(userInitiated), scheduler);
        scheduler.runUntilIdle();
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    test::ScriptedTransport transport;
    UpdateInstaller installer;
    std::unique_ptr<UpdateChecker> checker;
    QStringList revealed;
    QList<QUrl> opened;
    int changes = 0;
};

TEST_F(CheckerTest, UnconfiguredFeedSpeaksOnlyWhenAsked)
{
    for (const QString& feed : {QStringLiteral("https://UPDATELOCATIONADDADDADD/appcast.json"),
                                QStringLiteral("http://updates.example.org/appcast.json")}) {
        SCOPED_TRACE(feed.toStdString());
        UpdateChecker& c = make([&](UpdateCheckerServices& s) { s.feedAddress = feed; });
        c.checkAutomatically();
        c.checkNow(false);
        scheduler.advance(60s);
        EXPECT_FALSE(c.userMessage().has_value());
        c.checkNow(true);
        scheduler.advance(60s);
        EXPECT_EQ(c.userMessage(), QStringLiteral("Updates aren't set up for this copy of Quorvel, so it never checks "
                                                  "for or installs them. Get a new version the way you got this one."));
        EXPECT_FALSE(c.isChecking());
        // Off whatever was stored: there is nothing to check; the box says
        // so and its switch cannot be turned on.
        EXPECT_FALSE(c.autoEnabled());
        defaults->setValue(UpdateChecker::autoKey, true);
        EXPECT_FALSE(c.autoEnabled());
        defaults->remove(UpdateChecker::autoKey);
        AppUpdateController controller(c);
        SoftwareUpdateBoxModel box(controller);
        EXPECT_FALSE(box.switchEnabled());
        EXPECT_FALSE(box.autoEnabled());
        EXPECT_EQ(box.explanation(), UpdateChecker::notSetUpText());
    }
    EXPECT_EQ(transport.feedRequests, 0);
}

TEST_F(CheckerTest, FirstAutomaticCheckWaitsTwentySecondsAndRunsOnce)
{
    UpdateChecker& c = make();
    c.checkAutomatically();
    scheduler.advance(19'999ms);
    EXPECT_EQ(transport.feedRequests, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(transport.feedRequests, 1);
    ASSERT_TRUE(c.lastAutoCheck().has_value());
    EXPECT_EQ(*c.lastAutoCheck(), scheduler.currentDateTime());
    // An automatic check that finds an update offers it and says nothing.
    EXPECT_TRUE(c.availableUpdate().has_value());
    EXPECT_FALSE(c.userMessage().has_value());
    // A second call in the same process does nothing, even long after.
    defaults->remove(UpdateChecker::lastCheckKey);
    c.checkAutomatically();
    scheduler.advance(60s);
    EXPECT_EQ(transport.feedRequests, 1);
}

TEST_F(CheckerTest, SwitchingOffDuringTheFirstWaitLetsThatCheckRun)
{
    UpdateChecker& c = make();
    c.checkAutomatically();
    scheduler.advance(10s);
    c.setAutoEnabled(false);
    scheduler.advance(10s);
    EXPECT_EQ(transport.feedRequests, 1);
    // Later calls see the switch.
    defaults->remove(UpdateChecker::lastCheckKey);
    make().checkAutomatically();
    scheduler.advance(60s);
    EXPECT_EQ(transport.feedRequests, 1);
}

TEST_F(CheckerTest, AFailedFirstCheckStoresNoDateAndIsNotRetried)
{
    transport.feed.error = QStringLiteral("no connection");
    UpdateChecker& c = make();
    c.checkAutomatically();
    scheduler.advance(20s);
    EXPECT_EQ(transport.feedRequests, 1);
    EXPECT_FALSE(c.lastAutoCheck().has_value());
    EXPECT_FALSE(c.isChecking());
    c.checkAutomatically();
    scheduler.advance(60s);
    EXPECT_EQ(transport.feedRequests, 1);
}

TEST_F(CheckerTest, ThirtyDaysCountFromTheLastCheckAndAFutureDateWaitsPastIt)
{
    const struct {
        qint64 secondsAgo;
        int requests;
    } rows[] = {{2'592'000, 0}, {2'592'001, 1}, {0, 0}, {-86'400, 0}, {-86'400 - 2'592'001, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.secondsAgo);
        transport.feedRequests = 0;
        defaults->setValue(UpdateChecker::lastCheckKey, scheduler.currentDateTime().addSecs(-row.secondsAgo));
        UpdateChecker& c = make();
        c.checkAutomatically();
        scheduler.runUntilIdle();
        EXPECT_EQ(transport.feedRequests, row.requests);
        // The date was looked at, not the schedule taken: a later call looks
        // again.
        if (row.requests == 0) {
            c.checkAutomatically();
            scheduler.runUntilIdle();
            EXPECT_EQ(transport.feedRequests, 0);
        }
    }
    // A date one day ahead is checked again 30 days and a second past it.
    defaults->setValue(UpdateChecker::lastCheckKey, scheduler.currentDateTime().addSecs(86'400));
    transport.feedRequests = 0;
    scheduler.advance(std::chrono::seconds(86'400 + 2'592'001));
    make().checkAutomatically();
    scheduler.runUntilIdle();
    EXPECT_EQ(transport.feedRequests, 1);
}

TEST_F(CheckerTest, TheSwitchReadsFalseOnlyForFalse)
{
    const struct {
        QVariant stored;
        bool on;
    } rows[] = {{QVariant(), true}, {QVariant(false), false}, {QVariant(QStringLiteral("false")), false},
                {QVariant(QStringLiteral("sometimes")), true}, {QVariant(true), true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        if (row.stored.isValid())
            defaults->setValue(UpdateChecker::autoKey, row.stored);
        else
            defaults->remove(UpdateChecker::autoKey);
        transport.feedRequests = 0;
        defaults->remove(UpdateChecker::lastCheckKey);
        UpdateChecker& c = make();
        EXPECT_EQ(c.autoEnabled(), row.on);
        c.checkAutomatically();
        scheduler.advance(20s);
        EXPECT_EQ(transport.feedRequests, row.on ? 1 : 0);
    }
    // Off: the user's check still runs and still stores the date.
    defaults->setValue(UpdateChecker::autoKey, false);
    defaults->remove(UpdateChecker::lastCheckKey);
    UpdateChecker& c = make();
    c.checkNow(true);
    scheduler.runUntilIdle();
    EXPECT_TRUE(c.lastAutoCheck().has_value());
    // Writing the switch announces the change and survives a new checker.
    const int before = changes;
    c.setAutoEnabled(true);
    EXPECT_EQ(changes, before + 1);
    EXPECT_TRUE(make().autoEnabled());
}

// A transport whose feed answers only when the test lets it.
class HeldTransport : public test::ScriptedTransport {
public:
    bool released = false;
    Task<FeedResponse> fetchFeed(QUrl url) override
    {
        while (!released)
            co_await sleep(std::chrono::milliseconds(100));
        Task<FeedResponse> answer = test::ScriptedTransport::fetchFeed(url);
        co_return co_await std::move(answer);
    }
};

TEST_F(CheckerTest, CheckNowWhileACheckRunsStartsNoSecond)
{
    HeldTransport held;
    held.feed.body = feedJson(QStringLiteral("2.2"), 41);
    UpdateChecker& c = make([&](UpdateCheckerServices& s) { s.transport = &held; });
    c.checkNow(true);
    scheduler.advance(1s);
    EXPECT_TRUE(c.isChecking());
    c.checkNow(true);
    c.checkNow(true);
    held.released = true;
    scheduler.advance(1s);
    EXPECT_EQ(held.feedRequests, 1);
    EXPECT_FALSE(c.isChecking());
    EXPECT_TRUE(c.availableUpdate().has_value());
}

struct MessageRow {
    const char* name;
    std::function<void(test::ScriptedTransport&, UpdateCheckerServices&)> setUp;
    QString message;
    bool storesDate;
};

TEST_F(CheckerTest, EveryOutcomeIsWordedOnRequestAndSilentWhenAutomatic)
{
    const QString m3 = QStringLiteral(
        "This update's download address isn't on the Quorvel download site (https://downloads.example.org/), so it "
        "wasn't downloaded. Please get the update from the website or contact support.");
    const std::vector<MessageRow> rows = {
        {"404", [](auto& t, auto&) { t.feed.status = 404; },
         QStringLiteral("Couldn't check for updates: the update server answered 404 for "
                        "https://updates.example.org/appcast.json. The update information file (appcast.json) may be "
                        "missing from that folder."),
         false},
        {"transport", [](auto& t, auto&) { t.feed.error = QStringLiteral("Connection refused"); },
         QStringLiteral("Couldn't check for updates: Connection refused"), false},
        {"oversized", [](auto& t, auto&) { t.feed.error = QStringLiteral("the update information is larger than 1 MB."); },
         QStringLiteral("Couldn't check for updates: the update information is larger than 1 MB."), false},
        {"unreadable", [](auto& t, auto&) { t.feed.body = R"({"version": "2.2", "build": "41a"})"; },
         QStringLiteral("Couldn't check for updates: build must be a whole number"), false},
        {"running build", [](auto&, auto& s) { s.running.bundleVersion = QStringLiteral("b40"); },
         QStringLiteral("Couldn't compare versions (this copy's build number isn't a number). The newest version is 2.2; "
                        "you're running 2.1 (build b40)."),
         true},
        {"up to date", [](auto& t, auto&) { t.feed.body = feedJson(QStringLiteral("2.1"), 40); },
         QStringLiteral("You're up to date — 2.1 (build 40) is the newest version."), true},
        {"minimum", [](auto& t, auto&) {
             t.feed.body = feedJson(QStringLiteral("2.2"), 41, QStringLiteral(R"(, "minimumSystemVersion": "99")"));
         },
         QStringLiteral("Version 2.2 needs Debian 99 or later. Your current version keeps working."), true},
        {"M1", [](auto& t, auto&) { t.feed.body = R"({"version": "2.2", "build": 41})"; },
         QStringLiteral("The update information on the server doesn't say which file to download (\"file\" or \"url\" is "
                        "missing). Please get the update from the website or contact support."),
         true},
        {"M2", [](auto& t, auto&) { t.feed.body = R"({"version": "2.2", "build": 41, "file": "Quorvel.app"})"; },
         QStringLiteral("The update on the server is a bare .app, which can't be downloaded as one file. It needs to be "
                        "zipped (.zip) or packaged (.pkg). Please contact support."),
         true},
        {"M3", [](auto& t, auto&) { t.feed.body = R"({"version": "2.2", "build": 41, "url": "https://x.test/Q.zip"})"; },
         m3, true},
    };
    for (const MessageRow& row : rows) {
        for (const bool user : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (user ? " (asked)" : " (automatic)"));
            transport = test::ScriptedTransport();
            transport.feed.body = feedJson(QStringLiteral("2.2"), 41);
            defaults->remove(UpdateChecker::lastCheckKey);
            UpdateChecker& c = make([&](UpdateCheckerServices& s) { row.setUp(transport, s); });
            check(user);
            EXPECT_EQ(c.userMessage(), user ? std::optional<QString>(row.message) : std::nullopt);
            EXPECT_FALSE(c.availableUpdate().has_value());
            EXPECT_FALSE(c.isChecking());
            EXPECT_EQ(c.lastAutoCheck().has_value(), row.storesDate);
        }
    }
}

TEST_F(CheckerTest, TheVersionDecidesBeforeTheBuild)
{
    const struct {
        QString running;
        QString runningBuild;
        QString feed;
        qint64 feedBuild;
        bool offered;
    } rows[] = {
        {QStringLiteral("2.1"), QStringLiteral("40"), QStringLiteral("2.1.0"), 41, true},
        {QStringLiteral("2.1"), QStringLiteral("40"), QStringLiteral("2.1.0"), 40, false},
        {QStringLiteral("2.0"), QStringLiteral("40"), QStringLiteral("1.9"), 99, false},
        {QStringLiteral("1.9"), QStringLiteral("40"), QStringLiteral("1.10"), 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE((row.running + u' ' + row.feed).toStdString());
        transport.feed.body = feedJson(row.feed, row.feedBuild);
        UpdateChecker& c = make([&](UpdateCheckerServices& s) {
            s.running.shortVersion = row.running;
            s.running.bundleVersion = row.runningBuild;
        });
        check(true);
        EXPECT_EQ(c.availableUpdate().has_value(), row.offered);
        EXPECT_EQ(c.userMessage().has_value(), !row.offered);
    }
}

TEST_F(CheckerTest, EveryOfferHasANewIdAndOneAnnouncementPerChange)
{
    UpdateChecker& c = make();
    AppUpdateController controller(c);
    int relayed = 0;
    QObject::connect(&controller, &AppUpdateController::changed, [&] { ++relayed; });
    check(false);
    ASSERT_TRUE(c.availableUpdate().has_value());
    const QUuid first = c.availableUpdate()->id;
    // isChecking on, the stored date, the discard of nothing prepared, the
    // offer, isChecking off.
    EXPECT_EQ(relayed, 5);
    EXPECT_EQ(relayed, changes);
    check(false);
    EXPECT_NE(c.availableUpdate()->id, first);
    EXPECT_EQ(c.availableUpdate()->appcast.build, 41);
    EXPECT_EQ(c.availableUpdate()->downloadURL, QUrl(QStringLiteral("https://downloads.example.org/Quorvel-2.2.zip")));

    // A failing check changes isChecking twice.
    transport.feed.error = QStringLiteral("offline");
    relayed = 0;
    check(false);
    EXPECT_EQ(relayed, 2);
}

} // namespace update_checker_test
} // namespace qvl
