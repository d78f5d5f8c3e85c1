#pragma once

// The meet events sheet without its widgets: where the file's program goes
// (a new meet or one already in the database), what happens to the events
// the meet already has, the preview of that, and the import itself as one
// undoable edit followed by the log entry (outside undo), the navigation's
// meet, the toast and the report for the page that opened the sheet.

#include "io/import/meet_events_file.h"
#include "io/import/meet_events_import.h"
#include "io/import_report.h"
#include "model/team.h"
#include "views/meets/meet_events_import.h"

#include <QMetaType>
#include <QObject>

#include <functional>
#include <optional>

Q_DECLARE_METATYPE(qvl::MeetEventsFile)

namespace qvl {

class StoreFace;
class PageNavigation;

// The file a request carries (an empty program when it carries none).
MeetEventsFile meetEventsFileOf(const MeetEventsImportRequest& request);

class MeetEventsImportSheetModel : public QObject {
    Q_OBJECT
public:
    MeetEventsImportSheetModel(StoreFace& store, PageNavigation& navigation, MeetEventsImportRequest request,
                               QObject* parent = nullptr);

    const MeetEventsFile& file() const { return m_file; }
    // The file's name (the last component of its path).
    QString fileName() const;

    bool toExisting() const { return m_toExisting; }
    const std::optional<QUuid>& meetID() const { return m_meetID; }
    bool updateMatched() const { return m_updateMatched; }
    bool removeMissing() const { return m_removeMissing; }
    void setToExisting(bool on);
    void setMeetID(const std::optional<QUuid>& id);
    void setUpdateMatched(bool on);
    void setRemoveMissing(bool on);

    // Run when the sheet is shown: a target meet that still exists is chosen,
    // else the meet that is the file's meet (same name ignoring case, same
    // day), when there is one.
    void prepare();

    // The first meet with the file's name (ignoring case) starting on the
    // file's start day; none for a file without a start date.
    std::optional<Meet> duplicateMeet() const;
    // "Mar 1 – 2, 2024 · SCY · Pool · Age-up 3/1/2024" (date range, course,
    // location, age-up date; the parts the file lacks left out).
    QString meetLine() const;
    // "Prelims/Semis/Finals", "Prelims/Finals", else "Timed final".
    static QString roundsLabel(const QString& rounds);
    // "Session 2", "" for no session.
    static QString sessionLabel(qint64 session);
    // One line per file event: number with letter, title.
    QString eventTitle(const MeetEvent& event) const;
    // The preview for the chosen existing meet; none when no meet of the
    // database is chosen.
    std::optional<QString> previewText() const;
    // The warning under "A new meet" when the file's meet is already there.
    std::optional<QString> duplicateWarning() const;
    // A DSV club entries list with swimmers or relays, whose entries can come
    // in with the events; none for any other file.
    std::optional<dsv::Document> entriesDocument() const;
    // The team that receives the list's entries; none: they are not imported.
    // `prepare` chooses the team the list's club is.
    const std::optional<QUuid>& entriesTeamID() const { return m_entriesTeamID; }
    void setEntriesTeamID(const std::optional<QUuid>& id);
    // "Don't import the entries", then "CODE — Name" per team.
    QList<TeamPickerRow> entriesTeamRows() const;
    // Shown when no team of the database is the list's club.
    std::optional<QString> unmatchedClubWarning() const;
    // "Import" is offered unless an existing meet is wanted and none is chosen.
    bool canImport() const;

    struct Question {
        QString message;
        QString informativeText;
    };
    // Asked before events would be removed; none when nothing would be.
    std::optional<Question> removalQuestion() const;

    // Imports. `confirm` answers the removal question (true: go on). None when
    // the user declined (nothing changed, the sheet stays); otherwise the
    // report, after the edit, the log entry, the navigation and the toast.
    std::optional<ImportReport> runImport(const std::function<bool(const Question&)>& confirm);

Q_SIGNALS:
    void changed();

private:
    const Meet* chosenMeet() const;
    MeetEventsImport::Destination destination() const;

    StoreFace& m_store;
    PageNavigation& m_navigation;
    MeetEventsImportRequest m_request;
    MeetEventsFile m_file;
    bool m_toExisting = false;
    std::optional<QUuid> m_meetID;
    bool m_updateMatched = true;
    bool m_removeMissing = false;
    std::optional<QUuid> m_entriesTeamID;
};

} // namespace qvl
