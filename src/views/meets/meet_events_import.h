#pragma once

// What the Meets page needs from the meet-events import, which lives in a
// subsystem of its own: turning a chosen file into a request for a target
// meet, and the sheet that runs the request. Until that subsystem fills
// these hooks they stay empty, and the page leaves its "Events from File…"
// button out.

#include "platform/async/task.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace qvl {

class StoreFace;
class TaskScheduler;

// One import of meet events: the file, the meet it goes into (none: a new
// meet), and whatever the reader prepared from the file.
struct MeetEventsImportRequest {
    QString path;
    std::optional<QUuid> targetMeetID;
    QVariant prepared;
};

struct MeetEventsImportHooks {
    // Reads and checks the file and gives its request, or throws an `Error`
    // that says why the file gives none. Runs on a worker thread: it touches
    // nothing that lives on the main thread.
    std::function<MeetEventsImportRequest(const QString& path, const std::optional<QUuid>& targetMeetID)> readRequest;
    // Shows the import sheet for the request over `parent`. `done` is called
    // when the import is complete (after the sheet set the navigation's meet
    // to the meet it imported into), `dismissed` when the sheet goes away,
    // after `done` or without it.
    std::function<void(QWidget* parent, const MeetEventsImportRequest& request, std::function<void()> done,
                       std::function<void()> dismissed)>
        presentSheet;

    bool available() const { return bool(readRequest) && bool(presentSheet); }
};

// The hooks in use; set once at start-up, before the page is made.
const MeetEventsImportHooks& meetEventsImportHooks();
void setMeetEventsImportHooks(MeetEventsImportHooks hooks);

// The extensions the open panel offers: "lxf", "lef", "ev3", "hyv", "xml",
// "zip", "dsv8", "dsv7", "dsv6", "dsv", "dsv8z".
const QStringList& meetEventsFileExtensions();

// A page's reading of a chosen events file through the hooks. The file is
// read and parsed on a worker thread while the page shows that it is busy
// (a large LENEX or DSV file takes a while); back on the main thread a file
// that gives no request is refused through the store's error alert. The
// request is handed on only when the reading was neither cancelled nor
// replaced and the database it was read for is still the open one. Nothing
// is stored here either way: the sheet the request opens makes the import.
class MeetEventsFileReading : public QObject {
    Q_OBJECT
public:
    explicit MeetEventsFileReading(StoreFace& store, QObject* parent = nullptr);

    void setScheduler(TaskScheduler& scheduler) { m_scheduler = &scheduler; }

    // Starts reading `path` into a request for `targetMeetID` (none: a new
    // meet); a reading still running is dropped.
    void start(const QString& path, const std::optional<QUuid>& targetMeetID);
    // Drops the reading running now: nothing of it is handed on or shown.
    void cancel();
    bool busy() const { return m_runID != 0; }
    // The name of the file being read; empty when none is.
    const QString& fileName() const { return m_fileName; }

Q_SIGNALS:
    void busyChanged();
    // The file gave this request; it waits for its sheet.
    void requestReady(const qvl::MeetEventsImportRequest& request);

private:
    struct DatabaseKey {
        QString path;
        std::optional<QUuid> databaseID;
        bool operator==(const DatabaseKey&) const = default;
    };
    DatabaseKey databaseKey() const;
    Task<void> read(QString path, std::optional<QUuid> targetMeetID, quint64 runID, DatabaseKey key);
    void setRun(quint64 runID, const QString& fileName);

    StoreFace& m_store;
    TaskScheduler* m_scheduler;
    quint64 m_lastRunID = 0;
    // The reading whose outcome is awaited; 0 when none is.
    quint64 m_runID = 0;
    QString m_fileName;
};

} // namespace qvl
