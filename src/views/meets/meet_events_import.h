#pragma once

// What the Meets page needs from the meet-events import, which lives in a
// subsystem of its own: turning a chosen file into a request for a target
// meet, and the sheet that runs the request. Until that subsystem fills
// these hooks they stay empty, and the page leaves its "Events from File…"
// button out.

#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace qvl {

// One import of meet events: the file, the meet it goes into (none: a new
// meet), and whatever the reader prepared from the file.
struct MeetEventsImportRequest {
    QString path;
    std::optional<QUuid> targetMeetID;
    QVariant prepared;
};

struct MeetEventsImportHooks {
    // Reads and checks the file and reports its own errors; none when the
    // file gives no request.
    std::function<std::optional<MeetEventsImportRequest>(const QString& path, const std::optional<QUuid>& targetMeetID)>
        makeRequest;
    // Shows the import sheet for the request over `parent`. `done` is called
    // when the import is complete (after the sheet set the navigation's meet
    // to the meet it imported into), `dismissed` when the sheet goes away,
    // after `done` or without it.
    std::function<void(QWidget* parent, const MeetEventsImportRequest& request, std::function<void()> done,
                       std::function<void()> dismissed)>
        presentSheet;

    bool available() const { return bool(makeRequest) && bool(presentSheet); }
};

// The hooks in use; set once at start-up, before the page is made.
const MeetEventsImportHooks& meetEventsImportHooks();
void setMeetEventsImportHooks(MeetEventsImportHooks hooks);

// The extensions the open panel offers: "lxf", "lef", "ev3", "hyv", "xml",
// "zip", "dsv8", "dsv7", "dsv6", "dsv", "dsv8z".
const QStringList& meetEventsFileExtensions();

} // namespace qvl
