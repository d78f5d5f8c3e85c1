#pragma once

// The Sessions tab without widgets: the meet's sessions in number order, the
// named edits that add and remove one, the field edits (no undo step) and
// the texts of the steppers.

#include "model/meet.h"
#include "views/meets/stepper_range.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace qvl {

class MeetEditorModel;

class SessionsModel {
public:
    explicit SessionsModel(MeetEditorModel& editor) : m_editor(editor) {}

    static constexpr StepperRange numberRange{1, 40};
    static constexpr StepperRange dayRange{1, 14};
    static constexpr StepperRange individualRange{0, 20};
    static constexpr StepperRange relayRange{0, 20};
    static constexpr StepperRange combinedRange{0, 30};

    // By number, ascending; equal numbers keep their stored order.
    QList<Session> rows() const;

    // "Add Session": number one above the highest (1 for the first), named
    // "Session <number>", day 1, appended. Undoable.
    void addSession();
    // "Remove Session": every session with the ID; nothing is renumbered.
    void removeSession(const QUuid& sessionID);

    // Field edits through the session binding.
    void edit(const QUuid& sessionID, const std::function<void(Session&)>& change);

    static QString numberLabel(qint64 number);
    static QString dayLabel(qint64 day);
    static QString individualLabel(qint64 value);
    static QString relayLabel(qint64 value);
    static QString combinedLabel(qint64 value);

private:
    MeetEditorModel& m_editor;
};

} // namespace qvl
