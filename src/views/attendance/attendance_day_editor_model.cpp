/*
 * Turns one attendance session in the store into display text, table rows and picker entries, and
 * turns the user's choices into engine operations run inside store mutations. Reads find the
 * session through session() and a single athlete's mark through storedMark(), while the codes come
 * from the engine, so a refresh after a write shows the new state without any local bookkeeping.
 * Between calls it holds just the session ID, the search text, the bulk yardage and the clock. The
 * picker methods depend on one another: pickerCodes() feeds pickerOptions() and pickerSelection(),
 * and selectCode() takes back the values they produce.
 */
#include "views/attendance/attendance_day_editor_model.h"

#include "analysis/attendance/attendance_sessions.h"
#include "analysis/attendance/attendance_statistics.h"
#include "model/dates.h"
#include "model/database_index.h"
#include "model/enums.h"
#include "model/json_coding.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace attendance_day_editor_model {
namespace {

// A value other than pm reads as "AM".
QString slotText(AttendanceSession slot)
{
    return slot == AttendanceSession::pm ? QStringLiteral("PM") : QStringLiteral("AM");
}

// Lower-cased, then trimmed of spaces, tabs and the other space separators
// at both ends; line breaks are kept.
QString searchQuery(const QString& search)
{
    // Lower-casing here pairs with the lower-cased text in rows(), which makes the search ignore
    // case. Spaces inside the query stay: "  Lee An " becomes "lee an".
    return trimmedSpacesAndTabs(search.toLower());
}

// Ignores case, so a mark stored as "p" counts as the code "P" in the picker and the context menu.
// offersPresentAction() compares exactly instead.
bool sameToken(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace
} // namespace attendance_day_editor_model

using namespace attendance_day_editor_model;

// An empty clock falls back to the system time; passing one fixes what counts as today in
// reconcileRoster(). Construction does not touch the database, so the roster is first reconciled
// by appear().
AttendanceDayEditorModel::AttendanceDayEditorModel(StoreFace& store, const QUuid& entryID, Clock clock)
    : m_store(store), m_entryID(entryID),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void AttendanceDayEditorModel::setEntryID(const QUuid& entryID)
{
    // Setting the same ID again neither searches nor writes, so a caller may repeat it freely.
    if (entryID == m_entryID)
        return;
    m_entryID = entryID;
    reconcileRoster(m_entryID);
}

// The checks run from cheap to costly: session found, not past, still untouched, and then a trial
// on a copy of the database. A failed check returns false before the store is asked to write.
bool AttendanceDayEditorModel::reconcileRoster(const QUuid& sessionID)
{
    const AttendanceSessionEntry* found = nullptr;
    for (const AttendanceSessionEntry& s : m_store.db().attendanceSessions)
        if (s.id == sessionID) {
            found = &s;
            break;
        }
    if (!found)
        return false;
    // Looking at a past session must not rewrite it: athletes who joined
    // later were not at that practice, and a mark the coach cleared stays
    // cleared. Only today's and later sessions follow the roster.
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // Whole days are compared, not times, so a session held at 6:00 today still qualifies when it
    // is opened at 20:00.
    if (calendar.day(found->date) < calendar.day(m_clock()))
        return false;
    // Once attendance is taken, the marks are what the coach saw. Swimmers
    // a meet import or a new entry added to the roster afterwards were not
    // seen: marking them present would count them as there. They show as
    // not taken, and marking them is the coach's own, undoable, step. A
    // session emptied by the coach's own edits counts as taken too.
    if (!found->records.empty() || found->updatedAt != found->createdAt)
        return false;
    // The trial tells whether the sync would change anything. Without it, merely opening a session
    // could send the store a mutation that alters nothing.
    TeamDatabase trial = m_store.db();
    if (!AttendanceEngine::syncRoster(sessionID, std::nullopt, trial))
        return false;
    // The engine's answer is dropped here because the trial already gave it; the result returned
    // is the store's own.
    return m_store.mutateWithoutUndo(
        [&](TeamDatabase& db) { AttendanceEngine::syncRoster(sessionID, std::nullopt, db); });
}

// The pointer leads into the store's database, so use it at once and do not keep it across a
// mutation, which may move or remove the entry. Null is a normal answer that callers must handle.
const AttendanceSessionEntry* AttendanceDayEditorModel::session() const
{
    for (const AttendanceSessionEntry& s : m_store.db().attendanceSessions)
        if (s.id == m_entryID)
            return &s;
    return nullptr;
}

// Null means either that the session is gone or that the athlete has no mark. With duplicate marks
// the first one wins, matching the mark that rows() shows for a roster athlete. The pointer is as
// short-lived as the one from session().
const AttendanceMark* AttendanceDayEditorModel::storedMark(const QUuid& athleteID) const
{
    const AttendanceSessionEntry* s = session();
    if (!s)
        return nullptr;
    for (const AttendanceMark& mark : s->records)
        if (mark.athleteID == athleteID)
            return &mark;
    return nullptr;
}

// Builds the full list first and filters it last, so a search never changes the order or which
// mark a row carries. The rows hold copies and stay usable after the database changes.
QList<AttendanceEditorRow> AttendanceDayEditorModel::rows() const
{
    const AttendanceSessionEntry* s = session();
    if (!s)
        return {};
    const TeamDatabase& db = m_store.db();
    // The first mark of an athlete is the one the edits change, so it is
    // the one shown; later duplicates still count in the totals.
    QHash<QUuid, const AttendanceMark*> marks;
    // The hash points into the session's records, which is fine because nothing is written during
    // this call.
    for (const AttendanceMark& mark : s->records)
        if (!marks.contains(mark.athleteID))
            marks.insert(mark.athleteID, &mark);
    QList<AttendanceEditorRow> all;
    QSet<QUuid> roster;
    for (const Athlete& athlete : AttendanceEngine::activeRoster(s->teamID, db)) {
        roster.insert(athlete.id);
        // A missing key yields a null pointer, which becomes a row without a mark.
        const AttendanceMark* mark = marks.value(athlete.id);
        all.append({athlete, mark ? std::optional<AttendanceMark>(*mark) : std::nullopt});
    }
    const DatabaseIndex& index = m_store.index();
    // Every mark off the roster gets its own row, so two marks of one departed athlete give two
    // rows. Duplicates of a roster athlete are skipped here, as that athlete already has a row.
    for (const AttendanceMark& mark : s->records) {
        if (roster.contains(mark.athleteID))
            continue;
        Athlete athlete;
        if (const Athlete* known = index.athlete(mark.athleteID)) {
            athlete = *known;
        } else {
            // The ID is kept on the placeholder so that edits made in this row still reach the
            // mark.
            athlete.id = mark.athleteID;
            athlete.lastName = QStringLiteral("Unknown");
        }
        all.append({athlete, mark});
    }
    const QString query = searchQuery(m_search);
    if (query.isEmpty())
        return all;
    QList<AttendanceEditorRow> kept;
    // The query must occur as one piece in "last first preferred group". For Ann Lee, "lee an"
    // matches across the space, while "ann lee" does not unless another field supplies it.
    for (const AttendanceEditorRow& row : all) {
        const Athlete& a = row.athlete;
        const QString text = (a.lastName + QLatin1Char(' ') + a.firstName + QLatin1Char(' ') + a.preferredName
                              + QLatin1Char(' ') + a.groupCode)
                                 .toLower();
        if (text.contains(query))
            kept.append(row);
    }
    return kept;
}

// Without a session the badge falls back to "AM" rather than going blank.
QString AttendanceDayEditorModel::slotBadge() const
{
    const AttendanceSessionEntry* s = session();
    return slotText(s ? s->session : AttendanceSession::am);
}

QString AttendanceDayEditorModel::totalsLine() const
{
    const AttendanceSessionEntry* s = session();
    return s ? AttendanceEngine::sessionSummaryText(*s, m_store.db()) : QString();
}

// The present token leads the list and can come up again as "Mark all P" when its code is also
// active, so values in this list need not be unique.
QList<AttendanceChoice> AttendanceDayEditorModel::markAllItems() const
{
    const TeamDatabase& db = m_store.db();
    const QString present = AttendanceEngine::defaultPresentToken(db);
    QList<AttendanceChoice> items{{present, QStringLiteral("All Present (") + present + QLatin1Char(')')}};
    for (const AttendanceCode& code : AttendanceEngine::activeCodes(db))
        items.append({code.code, QStringLiteral("Mark all ") + code.code + QStringLiteral(" \u2014 ") + localized(code.label)});
    return items;
}

void AttendanceDayEditorModel::markAllPresent()
{
    // Read again: the codes may have changed since the menu was built.
    markAll(AttendanceEngine::defaultPresentToken(m_store.db()));
}

void AttendanceDayEditorModel::markAll(const QString& token)
{
    // The lambda captures locals by reference and so relies on the store running it before
    // mutate() returns. The other edits here follow the same pattern.
    const QUuid id = m_entryID;
    (void)m_store.mutate(QStringLiteral("Mark All ") + token,
                         [&](TeamDatabase& db) { AttendanceEngine::markAll(id, token, db); });
}

// Both texts are empty when the session is gone; confirmDeleteSession() checks for that first, so
// an empty question is never asked.
AttendanceDeleteQuestion AttendanceDayEditorModel::deleteQuestion() const
{
    const AttendanceSessionEntry* s = session();
    if (!s)
        return {};
    const QString slot = slotText(s->session);
    return {QStringLiteral("Delete the ") + slot + QStringLiteral(" session?"),
            QStringLiteral("All marks for ") + screenDateText(s->date) + QLatin1Char(' ') + slot
                + QStringLiteral(" will be removed. You can undo this.")};
}

// The callback must hold a function, since it is called as soon as a session exists. False covers
// a missing session, a refusal and a mutation the store reports as not done.
bool AttendanceDayEditorModel::confirmDeleteSession(const Confirm& ask)
{
    if (!session() || !ask(deleteQuestion()))
        return false;
    const QUuid id = m_entryID;
    return m_store.mutate(QStringLiteral("Delete Session"),
                          [&](TeamDatabase& db) { AttendanceEngine::deleteSession(id, db); });
}

QString AttendanceDayEditorModel::title() const
{
    const AttendanceSessionEntry* s = session();
    return s ? s->title : QString();
}

// An unchanged title is not written, so setting the field to the value it already shows costs
// nothing. The last argument names the session and the field, which keeps title edits of different
// sessions, and note or yardage edits, under separate keys.
void AttendanceDayEditorModel::setTitle(const QString& title)
{
    const QUuid id = m_entryID;
    if (const AttendanceSessionEntry* shown = session(); !shown || shown->title == title)
        return;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Attendance")), [&](TeamDatabase& db) { AttendanceEngine::setTitle(id, title, db); },
        id.toString() + QStringLiteral(":title"));
}

QList<AttendanceWorkoutOption> AttendanceDayEditorModel::workoutOptions() const
{
    // Sorting works on a copy, leaving the stored order alone. Newest comes first, and the stable
    // sort keeps workouts of the same date in their stored order.
    QList<Workout> workouts = m_store.db().workouts;
    std::stable_sort(workouts.begin(), workouts.end(),
                     [](const Workout& a, const Workout& b) { return a.date > b.date; });
    QList<AttendanceWorkoutOption> options{{std::nullopt, QStringLiteral("None")}};
    for (const Workout& w : workouts)
        options.append({w.id, screenDateText(w.date) + QLatin1Char(' ')
                                  + (w.title.isEmpty() ? QStringLiteral("Workout") : w.title) + QStringLiteral(" (")
                                  + QString::number(w.totalDistance()) + QLatin1Char(')')});
    return options;
}

// Empty both when no workout is linked and when the session is gone. The ID may also name a
// workout that no longer exists; linkedWorkout() resolves that.
std::optional<QUuid> AttendanceDayEditorModel::workoutID() const
{
    const AttendanceSessionEntry* s = session();
    return s ? s->workoutID : std::nullopt;
}

// An empty ID is the value of the "None" entry in workoutOptions(). Unlike setTitle(), this passes
// the choice on without comparing it with the present link.
void AttendanceDayEditorModel::setWorkout(const std::optional<QUuid>& workoutID)
{
    const QUuid id = m_entryID;
    (void)m_store.mutate(QStringLiteral("Link Workout"),
                         [&](TeamDatabase& db) { AttendanceEngine::linkWorkout(id, workoutID, db); });
}

// Gender is always listed, while the group and "inactive" appear when they apply. An active
// athlete with no group therefore shows the gender alone, with no stray separator.
QString AttendanceDayEditorModel::athleteCaption(const Athlete& athlete)
{
    QStringList parts;
    if (!athlete.groupCode.isEmpty())
        parts << athlete.groupCode;
    parts << rawValue(athlete.gender);
    if (athlete.isInactive)
        parts << QStringLiteral("inactive");
    return parts.join(QStringLiteral(" \u00B7 "));
}

// The text is the mark's own spelling, not the code's. The tone follows countsAsAbsence rather
// than the points, so a code worth 0 points that is no absence still gets the present tone.
AttendanceCodeBadge AttendanceDayEditorModel::codeBadge(const std::optional<QString>& token) const
{
    if (!token)
        return {QStringLiteral("\u2014"), AttendanceBadgeTone::none, {}};
    const std::optional<AttendanceCode> code = AttendanceEngine::code(*token, m_store.db());
    if (!code)
        return {*token, AttendanceBadgeTone::unknown, QStringLiteral("Unknown code (0 points)")};
    return {*token, code->countsAsAbsence ? AttendanceBadgeTone::absent : AttendanceBadgeTone::present,
            code->label + QStringLiteral(" \u00B7 ") + AttendanceEngine::pointsText(code->points)
                + QStringLiteral(" pt")};
}

// The mark's own token must be among the choices, or the picker could not show what the row holds.
// A hidden code is therefore appended after the active ones, for that row alone.
QList<AttendanceCode> AttendanceDayEditorModel::pickerCodes(const std::optional<QString>& token) const
{
    const TeamDatabase& db = m_store.db();
    const std::vector<AttendanceCode> active = AttendanceEngine::activeCodes(db);
    QList<AttendanceCode> codes(active.begin(), active.end());
    if (!token || std::any_of(codes.cbegin(), codes.cend(), [&](const AttendanceCode& c) { return sameToken(c.code, *token); }))
        return codes;
    if (const std::optional<AttendanceCode> own = AttendanceEngine::code(*token, db)) {
        codes.append(*own);
    } else {
        // Offered so the row can show what it holds; never stored.
        AttendanceCode unknown;
        unknown.code = *token;
        unknown.label = QStringLiteral("Unknown code");
        unknown.points = 0;
        codes.append(unknown);
    }
    return codes;
}

// The first entry's empty value is the one selectCode() reads as removing the mark.
QList<AttendanceChoice> AttendanceDayEditorModel::pickerOptions(const std::optional<QString>& token) const
{
    QList<AttendanceChoice> options{{QString(), QStringLiteral("\u2014 Not marked")}};
    for (const AttendanceCode& code : pickerCodes(token))
        options.append({code.code, code.code + QStringLiteral(" \u2014 ") + localized(code.label) + QStringLiteral(" (")
                                       + AttendanceEngine::pointsText(code.points) + QLatin1Char(')')});
    return options;
}

// Returns the code's spelling, so a mark "p" selects the entry whose value is "P". No token gives
// "", the value of "Not marked". The raw token comes back only when the given codes do not contain
// it, which does not happen with pickerCodes() for the same token.
QString AttendanceDayEditorModel::pickerSelection(const std::optional<QString>& token,
                                                  const QList<AttendanceCode>& codes)
{
    if (!token)
        return {};
    for (const AttendanceCode& code : codes)
        if (sameToken(code.code, *token))
            return code.code;
    return *token;
}

void AttendanceDayEditorModel::selectCode(const QString& value, const QUuid& athleteID)
{
    if (value.isEmpty())
        removeMark(athleteID);
    else
        setCode(value, athleteID);
}

void AttendanceDayEditorModel::setCode(const QString& token, const QUuid& athleteID)
{
    const QUuid id = m_entryID;
    (void)m_store.mutate(QStringLiteral("Mark Attendance"),
                         [&](TeamDatabase& db) { AttendanceEngine::setMarkCode(id, athleteID, token, db); });
}

void AttendanceDayEditorModel::removeMark(const QUuid& athleteID)
{
    const QUuid id = m_entryID;
    (void)m_store.mutate(QStringLiteral("Remove Mark"),
                         [&](TeamDatabase& db) { AttendanceEngine::removeMark(id, athleteID, db); });
}

// The tick ignores case, so a row marked "p" has "P" ticked. A row without a mark has no tick.
QList<AttendanceChoice> AttendanceDayEditorModel::contextMenuItems(const AttendanceEditorRow& row) const
{
    QList<AttendanceChoice> items;
    for (const AttendanceCode& code : AttendanceEngine::activeCodes(m_store.db())) {
        const bool current = row.mark && sameToken(row.mark->codeToken, code.code);
        items.append({code.code, (current ? QStringLiteral("\u2713 ") : QString()) + code.code + QStringLiteral(" \u2014 ")
                                     + code.label});
    }
    return items;
}

QString AttendanceDayEditorModel::presentToken() const
{
    return AttendanceEngine::defaultPresentToken(m_store.db());
}

bool AttendanceDayEditorModel::offersPresentAction(const AttendanceEditorRow& row) const
{
    // Exact: a mark written "p" is offered the stored spelling "P".
    return !row.mark || row.mark->codeToken != presentToken();
}

// An empty string can mean an empty note, no mark or no session.
QString AttendanceDayEditorModel::note(const QUuid& athleteID) const
{
    const AttendanceMark* mark = storedMark(athleteID);
    return mark ? mark->note : QString();
}

// A note needs a mark to sit on: for an unmarked athlete the text is dropped and no mark is
// created. The key at the end includes the athlete, so notes of different rows are kept apart.
void AttendanceDayEditorModel::setNote(const QUuid& athleteID, const QString& note)
{
    const QUuid id = m_entryID;
    if (const AttendanceMark* mark = storedMark(athleteID); !mark || mark->note == note)
        return;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Attendance")),
        [&](TeamDatabase& db) { AttendanceEngine::setMarkNote(id, athleteID, note, db); },
        id.toString() + QStringLiteral(":note:") + athleteID.toString());
}

std::optional<qint64> AttendanceDayEditorModel::yardage(const QUuid& athleteID) const
{
    const AttendanceMark* mark = storedMark(athleteID);
    return mark ? mark->yardage : std::nullopt;
}

// As with notes, an athlete without a mark is left alone. An empty yardage and 0 are different
// values, so clearing a field that held 0 is a real change and is written.
void AttendanceDayEditorModel::setYardage(const QUuid& athleteID, const std::optional<qint64>& yardage)
{
    const QUuid id = m_entryID;
    if (const AttendanceMark* mark = storedMark(athleteID); !mark || mark->yardage == yardage)
        return;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Attendance")),
        [&](TeamDatabase& db) { AttendanceEngine::setYardage(id, athleteID, yardage, db); },
        id.toString() + QStringLiteral(":yardage:") + athleteID.toString());
}

// Shared by the bulk field and the workout total, so both go under the same action name. An empty
// value is passed to the engine as it is.
void AttendanceDayEditorModel::applyYardage(const std::optional<qint64>& yardage)
{
    const QUuid id = m_entryID;
    (void)m_store.mutate(QStringLiteral("Apply Yardage"),
                         [&](TeamDatabase& db) { AttendanceEngine::applyYardage(id, yardage, db); });
}

void AttendanceDayEditorModel::applyBulkYardage()
{
    applyYardage(m_bulkYardage);
}

// Returns a copy, which stays valid after later mutations. A link to a deleted workout gives the
// same empty answer as no link.
std::optional<Workout> AttendanceDayEditorModel::linkedWorkout() const
{
    const std::optional<QUuid> id = workoutID();
    if (!id)
        return std::nullopt;
    for (const Workout& w : m_store.db().workouts)
        if (w.id == *id)
            return w;
    return std::nullopt;
}

// The empty string doubles as the sign that there is no total to offer. With a linked workout of
// 800 it reads "Use workout total (800)".
QString AttendanceDayEditorModel::workoutTotalTitle() const
{
    const std::optional<Workout> workout = linkedWorkout();
    if (!workout)
        return {};
    return QStringLiteral("Use workout total (") + QString::number(workout->totalDistance()) + QLatin1Char(')');
}

// The workout is looked up again when the action runs, so the distance applied is the current one
// even if the title was built earlier. If the workout has gone by then, nothing is written.
void AttendanceDayEditorModel::applyWorkoutTotal()
{
    if (const std::optional<Workout> workout = linkedWorkout())
        applyYardage(workout->totalDistance());
}

QString AttendanceDayEditorModel::updatedText() const
{
    const AttendanceSessionEntry* s = session();
    return s ? QStringLiteral("Updated ") + screenDateText(s->updatedAt) : QString();
}

} // namespace qvl
