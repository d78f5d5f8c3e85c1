/*
 * Reads and edits a meet's sessions on behalf of the sessions tab. Reading takes a sorted copy of
 * the editor's meet; adding and removing go through the store's named mutations, while field
 * changes are handed to the editor.
 */
#include "views/meets/sessions_model.h"

#include "analysis/meet_setup_edits.h"
#include "model/saturating_arithmetic.h"
#include "store/store_face.h"
#include "views/meets/meet_editor_model.h"

#include <algorithm>
#include <limits>

namespace qvl {

// Sorts a copy, so the stored order stays as it is and still decides between equal numbers.
QList<Session> SessionsModel::rows() const
{
    const Meet meet = m_editor.meet();
    QList<Session> out(meet.sessions.begin(), meet.sessions.end());
    std::stable_sort(out.begin(), out.end(), [](const Session& a, const Session& b) { return a.number < b.number; });
    return out;
}

void SessionsModel::addSession()
{
    const QUuid meetID = m_editor.meetID();
    (void)m_editor.store().mutate(QStringLiteral("Add Session"), [&](TeamDatabase& db) {
        updateMeet(db, meetID, [](Meet& meet) {
            qint64 highest = 0;
            // Numbers 1, 2 and 5 give 6, so gaps are not filled. The search starts at the lowest
            // qint64, not 0, so that negative numbers count too: a lone -3 is followed by -2. An
            // empty list keeps 0 and gives 1.
            if (!meet.sessions.empty()) {
                highest = std::numeric_limits<qint64>::min();
                for (const Session& session : meet.sessions)
                    highest = std::max(highest, session.number);
            }
            Session session;
            // A stored number at the top of the range stays there rather
            // than wrapping around.
            session.number = saturatingAdd(highest, 1);
            session.name = QStringLiteral("Session ") + QString::number(session.number);
            meet.sessions.push_back(session);
        });
    });
}

// An ID that matches no session leaves the list unchanged.
void SessionsModel::removeSession(const QUuid& sessionID)
{
    const QUuid meetID = m_editor.meetID();
    (void)m_editor.store().mutate(QStringLiteral("Remove Session"), [&](TeamDatabase& db) {
        updateMeet(db, meetID, [&](Meet& meet) {
            std::erase_if(meet.sessions, [&](const Session& session) { return session.id == sessionID; });
        });
    });
}

// Takes the editor's path instead of a named mutation, as field edits make no undo step of their
// own.
void SessionsModel::edit(const QUuid& sessionID, const std::function<void(Session&)>& change)
{
    m_editor.editSession(sessionID, change);
}

QString SessionsModel::numberLabel(qint64 number)
{
    return QStringLiteral("#") + QString::number(number);
}

QString SessionsModel::dayLabel(qint64 day)
{
    return QStringLiteral("Day ") + QString::number(day);
}

QString SessionsModel::individualLabel(qint64 value)
{
    return QStringLiteral("Ind ") + QString::number(value);
}

QString SessionsModel::relayLabel(qint64 value)
{
    return QStringLiteral("Rel ") + QString::number(value);
}

QString SessionsModel::combinedLabel(qint64 value)
{
    return QStringLiteral("Comb ") + QString::number(value);
}

} // namespace qvl
