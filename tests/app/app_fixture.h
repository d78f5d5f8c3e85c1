/*
 * Runs a complete QuorvelApp inside a test, with its questions, its clock and its exit replaced by
 * objects the test controls. A test first writes what the start-up should find (databases, a
 * recent list, unsaved work), then calls launch(), which wires the services and waits for the
 * start-up action. Afterwards it reads the shared log, where questions, database switches and the
 * end of the process stand in the order they happened.
 */
#pragma once

#include "app/pinch_zoom_controller.h"
#include "app/quorvel_app.h"
#include "common/gui_test_support.h"
#include "common/database_store_test_access.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "scripted_presenter.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/files/backup_file_io.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace qvl::test {

// Answers questions from a list (then as the scripted presenter does) and
// keeps their texts; each question also goes into the shared log.
class RecordingPresenter : public ScriptedPresenter {
public:
    int ask(const QString& title, const QString& detail, const QStringList& buttons) override
    {
        // Detail and buttons are kept whichever way the question is answered. whileAsking runs
        // before the title is logged, so whatever it adds to the log stands ahead of the question.
        details.append(detail);
        buttonSets.append(buttons);
        // The time the user takes to answer.
        if (whileAsking)
            whileAsking();
        if (log)
            log->append(QStringLiteral("ask: ") + title);
        if (!answers.isEmpty()) {
            questions.append(title);
            return answers.takeFirst();
        }
        return ScriptedPresenter::ask(title, detail, buttons);
    }

    // Button indexes, used from the front. With {1, 0} the first question gets 1, the second 0,
    // and a third goes to the base class.
    QList<int> answers;
    std::function<void()> whileAsking;
    QStringList details;
    QList<QStringList> buttonSets;
    // Not owned; null means that questions are not logged.
    QStringList* log = nullptr;
};

// The application over temporary settings, a scripted presenter, a manual
// clock and a recorded end of the process. The store's own per-user files
// (the recent list, the unsaved-work folder) are emptied first.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        UserDefaults::standard().remove(QStringLiteral("qvl.recentDatabases"));
        // This folder lies outside the temporary one, so files from an earlier test would
        // otherwise be found at start-up. If it doesn't exist, the list is empty and nothing is
        // removed.
        QDir unsaved(DatabaseStoreTestAccess::unsavedWorkFolder());
        for (const QString& name : unsaved.entryList(QDir::Files))
            unsaved.remove(name);
        presenter.log = &log;
    }

    // The application goes first, while the objects its services point to still exist.
    void TearDown() override { app.reset(); }

    QuorvelApp& makeApp(SyncEngineHooks sync = {}, UpdaterHooks updater = {})
    {
        // Both are replaced on a call, and an application made earlier would still point to the
        // old ones. Call this once per test; launch() reuses an existing app for that reason.
        scale = std::make_unique<UIScale>(*defaults, &hud);
        pinch = std::make_unique<PinchZoomController>(scheduler, hud, live);
        QuorvelAppServices services;
        services.defaults = defaults.get();
        services.scale = scale.get();
        services.presenter = &presenter;
        services.window.defaults = defaults.get();
        services.window.hud = &hud;
        services.window.live = &live;
        services.window.pinch = pinch.get();
        services.window.scheduler = &scheduler;
        services.sync = std::move(sync);
        services.updater = std::move(updater);
        services.terminate = [this] {
            ++terminations;
            log.append(QStringLiteral("terminate"));
        };
        app = std::make_unique<QuorvelApp>(services);
        // Connected once the constructor is done, so a switch made inside it is not logged. With
        // the app as context, the connection ends with it.
        QObject::connect(&app->store(), &DatabaseStore::databaseSwitched, app.get(),
                         [this] { log.append(QStringLiteral("switched")); });
        return *app;
    }

    // Shows the main window and waits for its start-up action.
    QuorvelApp& launch(SyncEngineHooks sync = {}, UpdaterHooks updater = {})
    {
        // The hooks count only when the app is made here; after makeApp() they are ignored.
        QuorvelApp& a = app ? *app : makeApp(std::move(sync), std::move(updater));
        a.showMainWindow();
        // EXPECT, because an ASSERT can't return from a function with a result. On a timeout the
        // failure is noted and the app is still returned.
        EXPECT_TRUE(waitUntil([&] { return a.hasStartedUp(); }));
        return a;
    }

    static TeamDatabase database(const QString& name, int athletes)
    {
        TeamDatabase db = DatabaseStore::newDatabase();
        db.name = name;
        for (int i = 0; i < athletes; ++i) {
            Athlete a;
            a.lastName = QStringLiteral("Swimmer%1").arg(i);
            a.firstName = QStringLiteral("Ann");
            db.athletes.append(a);
        }
        return db;
    }

    QString writeDatabase(const QString& fileName, const TeamDatabase& db)
    {
        const QString path = dir.filePath(fileName);
        qvl::writeFileAtomically(path, qvl::encodeDatabase(db));
        return path;
    }

    // Never-saved work kept by an earlier run.
    static QString writeUnsavedWork(const TeamDatabase& db)
    {
        // The random part lets several pieces of unsaved work lie side by side. Write them after
        // SetUp, which empties the folder.
        const QString path = DatabaseStoreTestAccess::unsavedWorkFolder() + QStringLiteral("/Unsaved-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".rurozu");
        qvl::writeFileAtomically(path, qvl::encodeDatabase(db));
        return path;
    }

    static void setRecentDatabases(const QStringList& paths)
    {
        QStringList urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        UserDefaults::standard().setValue(QStringLiteral("qvl.recentDatabases"), urls);
    }

    QString writeFile(const QString& fileName, const QByteArray& bytes)
    {
        const QString path = dir.filePath(fileName);
        // The file closes when it goes out of scope, so the bytes are written out by the time the
        // caller has the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // hud takes the scheduler when it is constructed and must stay below it; app is last so that
    // it is destroyed before everything it uses.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> pinch;
    RecordingPresenter presenter;
    QStringList log;
    int terminations = 0;
    std::unique_ptr<QuorvelApp> app;
};

} // namespace qvl::test
