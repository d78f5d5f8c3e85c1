#pragma once

// The editor of one attendance session without widgets: its rows (the
// team's active roster, then the marks of athletes no longer on it), the
// find-athlete filter, the AM/PM badge and totals, Mark All, Delete Session,
// the title and the linked workout; per row the code badge, the code picker,
// the context menu, the Present and Clear actions, note and yards; and the
// bar that writes one yardage to everybody present.
//
// No copy of the session is kept: every answer looks the session up again
// by its ID in the store's open database, and every change is an attendance
// engine operation run through the store (code changes, Mark All, Delete
// Session, Link Workout and Apply Yardage as undo steps; title, note and
// yards typed straight through). An ID that names no session leaves the
// attendance as it is. Main thread only.

#include "model/attendance.h"
#include "model/athlete.h"
#include "model/workout.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

struct AttendanceEditorRow {
    Athlete athlete; // "Unknown" stands in for an athlete who was deleted
    std::optional<AttendanceMark> mark;
};

enum class AttendanceBadgeTone {
    none,    // no mark: an em dash
    present, // a code that is no absence
    absent,  // a code that counts as an absence
    unknown, // a token that no code has
};

struct AttendanceCodeBadge {
    QString text; // the token as stored, or "—"
    AttendanceBadgeTone tone = AttendanceBadgeTone::none;
    QString help; // "Present · 1 pt", "Unknown code (0 points)"; "" without a mark
};

// One entry of a picker or menu: the value it stands for and its text
// (plain; menus double "&" themselves).
struct AttendanceChoice {
    QString value;
    QString text;

    bool operator==(const AttendanceChoice&) const = default;
};

struct AttendanceWorkoutOption {
    std::optional<QUuid> workoutID; // none for "None"
    QString text;

    bool operator==(const AttendanceWorkoutOption&) const = default;
};

struct AttendanceDeleteQuestion {
    QString message;
    QString informativeText;
};

class AttendanceDayEditorModel {
public:
    using Clock = std::function<QDateTime()>;
    using Confirm = std::function<bool(const AttendanceDeleteQuestion&)>;

    AttendanceDayEditorModel(StoreFace& store, const QUuid& entryID, Clock clock = {});

    const QUuid& entryID() const { return m_entryID; }
    // Shows another session (search and bulk yardage stay) and reconciles
    // its roster.
    void setEntryID(const QUuid& entryID);
    // The first showing: reconciles the roster of the session shown.
    void appear() { reconcileRoster(m_entryID); }
    // Fills today's or a later session that holds no mark and was never
    // edited with the roster marked present, when the preferences ask for
    // that; tried on a copy first and written without an undo step only
    // when it changes something. A session whose attendance was taken (it
    // holds a mark, or the coach edited it) and a past session are left as
    // they were taken: a swimmer who joined the roster since is listed with
    // no mark for the coach to set, never counted as present at a practice
    // nobody saw them at. Whether the database was written.
    bool reconcileRoster(const QUuid& sessionID);

    // The session, or null when it is gone.
    const AttendanceSessionEntry* session() const;

    const QString& search() const { return m_search; }
    void setSearch(const QString& search) { m_search = search; }
    // The roster in last-name order with each athlete's first mark, then
    // one row per mark of an athlete off the roster, filtered by the search.
    QList<AttendanceEditorRow> rows() const;

    // ----- header -----
    QString slotBadge() const;  // "AM", "PM"
    QString totalsLine() const; // "11 of 14 present · 10½ points"
    // The Mark All menu: first "All Present (P)" with the present token,
    // then "Mark all AE — Absent Excused" per visible code.
    QList<AttendanceChoice> markAllItems() const;
    void markAllPresent();
    void markAll(const QString& token);
    AttendanceDeleteQuestion deleteQuestion() const;
    // Asks, then deletes the session ("Delete Session"); whether it did.
    bool confirmDeleteSession(const Confirm& ask);
    QString title() const;
    void setTitle(const QString& title);
    QList<AttendanceWorkoutOption> workoutOptions() const;
    std::optional<QUuid> workoutID() const;
    void setWorkout(const std::optional<QUuid>& workoutID);

    // ----- rows -----
    // "SR · F · inactive": group, gender and inactivity, blanks left out.
    static QString athleteCaption(const Athlete& athlete);
    AttendanceCodeBadge codeBadge(const std::optional<QString>& token) const;
    // The visible codes, plus the mark's own code when it is hidden or
    // unknown (an "Unknown code" entry worth 0 stands in for the latter).
    QList<AttendanceCode> pickerCodes(const std::optional<QString>& token) const;
    // "— Not marked" (value ""), then "P — Present (1)" per picker code.
    QList<AttendanceChoice> pickerOptions(const std::optional<QString>& token) const;
    static QString pickerSelection(const std::optional<QString>& token, const QList<AttendanceCode>& codes);
    // The picker's setter: "" removes the mark.
    void selectCode(const QString& value, const QUuid& athleteID);
    void setCode(const QString& token, const QUuid& athleteID);
    void removeMark(const QUuid& athleteID);
    // "✓ P — Present" per visible code (the check on the row's own code).
    QList<AttendanceChoice> contextMenuItems(const AttendanceEditorRow& row) const;
    QString presentToken() const;
    // "Present" is offered unless the mark holds exactly the present token.
    bool offersPresentAction(const AttendanceEditorRow& row) const;
    QString note(const QUuid& athleteID) const;
    void setNote(const QUuid& athleteID, const QString& note);
    std::optional<qint64> yardage(const QUuid& athleteID) const;
    void setYardage(const QUuid& athleteID, const std::optional<qint64>& yardage);

    // ----- yardage bar -----
    const std::optional<qint64>& bulkYardage() const { return m_bulkYardage; }
    void setBulkYardage(const std::optional<qint64>& yardage) { m_bulkYardage = yardage; }
    void applyBulkYardage();
    std::optional<Workout> linkedWorkout() const;
    // "Use workout total (800)"; "" without a linked workout.
    QString workoutTotalTitle() const;
    void applyWorkoutTotal();
    QString updatedText() const; // "Updated Mar 4, 2025"

private:
    const AttendanceMark* storedMark(const QUuid& athleteID) const;
    void applyYardage(const std::optional<qint64>& yardage);

    StoreFace& m_store;
    QUuid m_entryID;
    Clock m_clock;
    QString m_search;
    std::optional<qint64> m_bulkYardage;
};

} // namespace qvl
