#include "app/app_delegate.h"

#include "platform/task_scheduler.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "store/writes/unsaved_work.h"
#include "sync/engine/status/sync_service_words.h"
#include "ui/click_selects_all.h"
#include "ui/wheel_needs_focus.h"

#include <QFileInfo>
#include <QMetaObject>

#include <utility>

namespace qvl {

AppDelegate::AppDelegate(TaskScheduler* scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler ? *scheduler : TaskScheduler::mainThread())
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    ClickSelectsAll::install();
    WheelNeedsFocus::install();
}

namespace {

bool isImport(const QString& path)
{
    return DatabaseStore::importFileExtensions().contains(QFileInfo(path).suffix().toLower());
}

} // namespace

void AppDelegate::setStore(DatabaseStore* store)
{
    if (m_store == store)
        return;
    disconnect(std::exchange(m_importTaken, {}));
    m_store = store;
    m_handedImport.clear();
    if (!store)
        return;
    m_importTaken = connect(store, &DatabaseStore::pendingImportPathChanged, this, [this] {
        if (m_handedImport.isEmpty() || !m_store || !m_store->pendingImportPath().isEmpty())
            return;
        m_handedImport.clear();
        // Not from inside the Import page's handling: the import it took
        // runs first.
        QMetaObject::invokeMethod(this, &AppDelegate::handOverNextImport, Qt::QueuedConnection);
    });
}

void AppDelegate::openPendingFiles()
{
    QStringList imports;
    if (const std::optional<QString> pending = std::exchange(m_pendingOpen, std::nullopt)) {
        if (isImport(*pending))
            imports.append(*pending);
        else if (m_store)
            m_store->open(*pending);
    }
    imports += takePendingImports();
    queueImports(imports);
}

void AppDelegate::queueImports(const QStringList& paths)
{
    m_importQueue += paths;
    handOverNextImport();
}

void AppDelegate::handOverNextImport()
{
    // The store holds one file for the Import page; a second handed over
    // before the page took the first would replace it.
    if (!m_store || m_importQueue.isEmpty() || !m_handedImport.isEmpty())
        return;
    m_handedImport = m_importQueue.takeFirst();
    m_store->open(m_handedImport);
}

void AppDelegate::openFiles(const QStringList& paths)
{
    // One database at a time: the first is opened and any further one is
    // left alone; files to import are all handed on, in their order.
    QStringList taken;
    bool haveDatabase = false;
    for (const QString& path : paths) {
        const bool database = !isImport(path);
        if (database && haveDatabase)
            continue;
        haveDatabase = haveDatabase || database;
        taken.append(path);
    }
    if (taken.isEmpty())
        return;
    if (!m_store) {
        for (const QString& path : taken) {
            if (!isImport(path)) {
                // A newer database replaces a waiting one; a file to import
                // that waited there keeps its turn.
                if (m_pendingOpen && isImport(*m_pendingOpen))
                    m_pendingImports.prepend(*m_pendingOpen);
                m_pendingOpen = path;
            } else if (!m_pendingOpen) {
                m_pendingOpen = path;
            } else {
                m_pendingImports.append(path);
            }
        }
        return;
    }
    // Not from inside the caller (a drop, a socket read): the store may ask
    // about unsaved changes in a modal alert.
    // The database first, so that the files given with it are imported
    // into it.
    std::optional<QString> database;
    QStringList imports;
    for (const QString& path : taken) {
        if (isImport(path))
            imports.append(path);
        else
            database = path;
    }
    QMetaObject::invokeMethod(
        this,
        [this, database, imports] {
            if (database && m_store)
                m_store->open(*database);
            queueImports(imports);
        },
        Qt::QueuedConnection);
}

TerminateReply AppDelegate::applicationShouldTerminate()
{
    if (!confirmQuit())
        return TerminateReply::cancel;
    return drainThenTerminate();
}

TerminateReply AppDelegate::applicationShouldTerminateForSessionEnd()
{
    keepWorkForSessionEnd();
    return drainThenTerminate();
}

void AppDelegate::keepWorkForSessionEnd()
{
    if (!m_store)
        return;
    DatabaseStore& store = *m_store;
    // Nothing is written after this point but what the quit writes itself.
    store.setAutosaveHeld(true);
    if (!store.isDirty())
        return;
    if (!store.currentPath().isEmpty()) {
        // A failed save has been reported by the store; the session ends
        // regardless, and the engine must not take the unsaved edits for
        // saved ones.
        if (store.save(store.currentPath(), true))
            return;
        if (m_sync.setQuittingWithoutSaving)
            m_sync.setQuittingWithoutSaving(true);
        // The edits that could not reach the file are kept on this computer
        // and offered at the next start, as never-saved work is.
        store.unsavedWork().keepUnsavedCopyOfUnsavableFile();
        return;
    }
    if (m_sync.setQuittingWithoutSaving)
        m_sync.setQuittingWithoutSaving(true);
    store.unsavedWork().prepareToQuitWithoutSaving();
}

TerminateReply AppDelegate::drainThenTerminate()
{
    const bool unsent = m_sync.hasUnsentChanges && m_sync.hasUnsentChanges();
    if (!unsent) {
        if (m_sync.saveStateNow)
            m_sync.saveStateNow();
        return TerminateReply::terminateNow;
    }
    m_quitReplied = false;
    if (m_sync.drainPendingSends) {
        QPointer<AppDelegate> self(this);
        m_sync.drainPendingSends(drainTimeout, [self] {
            if (self)
                self->replyOnce();
        });
    }
    m_fallback = m_scheduler.schedule(quitFallback, [this] { replyOnce(); });
    return TerminateReply::terminateLater;
}

void AppDelegate::replyOnce()
{
    if (m_quitReplied)
        return;
    m_quitReplied = true;
    // The engine may have sent more since the quit began; its state files
    // have to say so, or the next launch sends those changes again.
    if (m_sync.saveStateNow)
        m_sync.saveStateNow();
    if (m_terminationReply)
        m_terminationReply();
}

QString AppDelegate::quitQuestionDetail(bool syncIsOn, bool throughFolder, bool updateWaits, bool neverSaved)
{
    QString detail;
    if (neverSaved) {
        detail = localized(QStringLiteral(
            "This database has never been saved to a file. If you quit without saving, it's kept on this computer "
            "and offered back the next time you open Quorvel."));
    } else if (syncIsOn) {
        detail = localized(serviceWordsThroughFolder(throughFolder).quitWithUnsavedEdits);
    } else {
        detail = localized(QStringLiteral("The database has unsaved edits."));
    }
    if (updateWaits) {
        detail += localized(
            QStringLiteral(" Quorvel will then quit, install the update and open again. Cancel keeps working "
                           "without installing."));
    }
    return detail;
}

QString AppDelegate::withKeptWorkNote(const DatabaseStore& store, const QString& detail)
{
    // A file whose edits could not be saved: the answer keeps them, and the
    // question says where.
    const QString note = store.quitWithoutSavingNote();
    return note.isEmpty() ? detail : detail + QLatin1Char(' ') + note;
}

bool AppDelegate::confirmQuit()
{
    if (!m_store)
        return true;
    DatabaseStore& store = *m_store;
    if (!store.isDirty())
        return true;

    const bool syncIsOn = m_sync.isActiveForOpenDatabase && m_sync.isActiveForOpenDatabase();
    const bool throughFolder = m_sync.syncsThroughFolder && m_sync.syncsThroughFolder();
    const bool updateWaits = m_updater.hasPendingInstall && m_updater.hasPendingInstall();
    const bool neverSaved = store.currentPath().isEmpty() && store.hasContent();

    StorePresenter* presenter = store.presenter();
    // Without anyone to ask, unsaved edits are not given up.
    if (!presenter)
        return false;
    // The autosave timer keeps running under the modal question; a write it
    // started would decide the outcome behind the user's back ("Quit Without
    // Saving" would discard nothing). It waits for the answer instead.
    const bool wasHeld = store.isAutosaveHeld();
    store.setAutosaveHeld(true);
    const int choice = presenter->ask(
        localized(QStringLiteral("Save changes before quitting?")),
        withKeptWorkNote(store, quitQuestionDetail(syncIsOn, throughFolder, updateWaits, neverSaved)),
        {localized(QStringLiteral("Save & Quit")), localized(QStringLiteral("Quit Without Saving")),
         localized(QStringLiteral("Cancel"))});
    bool quits = false;
    switch (choice) {
    case 0:
        // A failed save has been reported by the store; a cancelled panel
        // simply keeps the program running.
        quits = !store.currentPath().isEmpty() ? store.save(store.currentPath(), false) : store.saveAs();
        break;
    case 1:
        if (m_sync.setQuittingWithoutSaving)
            m_sync.setQuittingWithoutSaving(true);
        store.unsavedWork().prepareToQuitWithoutSaving();
        // Held for good: nothing is written between this answer and the end.
        return true;
    default:
        break;
    }
    if (!quits)
        store.setAutosaveHeld(wasHeld);
    return quits;
}

} // namespace qvl
