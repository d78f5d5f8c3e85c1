#pragma once

// The sheet that files a saved stopwatch swim as a meet result, without its
// widgets: the meet, athlete (with a team filter that only narrows the list)
// and event fields, taken from the swim once, and the attach edit, which
// adds a result or updates the one the swim was filed as before.

#include "model/enums.h"
#include "model/meet_picker_row.h"
#include "model/stopwatch_swim.h"
#include "model/team.h"
#include "views/tools/stopwatch/stopwatch_event_choice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class StoreFace;

class StopwatchAttachModel : public StopwatchEventChoice {
    Q_OBJECT
public:
    StopwatchAttachModel(StoreFace& store, const QUuid& swimID, QObject* parent = nullptr);

    const QUuid& swimID() const { return m_swimID; }
    // The swim as stored now; none once it was deleted.
    std::optional<StopwatchSwim> swim() const;

    // Takes athlete, stroke, distance and course from the swim, once: a
    // later showing keeps the coach's choices.
    void loadFromSwim();
    bool loaded() const { return m_loaded; }

    const std::optional<QUuid>& meetID() const { return m_meetID; }
    // The user's choice of a meet: a swim saved without a course takes the
    // new meet's course.
    void chooseMeet(const std::optional<QUuid>& id);
    // The athlete, stroke, distance and course: `StopwatchEventChoice`.
    const std::optional<QUuid>& teamID() const { return m_teamID; }
    void setTeamID(const std::optional<QUuid>& id);
    Round round() const { return m_round; }
    void setRound(Round round);

    // "Race 3 · 1:01.24 · 2 splits"; empty once the swim is gone.
    QString summaryLine() const;
    // "Choose a meet…" (none) first, then the meets newest start first.
    QList<MeetPickerRow> meetRows() const;
    // "All teams" (none) first, then the teams by code.
    QList<TeamPickerRow> teamRows() const;
    // "Athlete: none chosen" or "Athlete: " and the name.
    QString athleteText() const;

    // Meet, athlete and swim chosen (whether they still exist is checked by
    // `attach`).
    bool canAttach() const;
    // Files the swim; false, with nothing changed, when the swim, the meet or
    // the athlete no longer exists or the store refused the edit.
    bool attach();

private:
    StoreFace& m_store;
    QUuid m_swimID;
    std::optional<QUuid> m_meetID;
    std::optional<QUuid> m_teamID;
    Round m_round = Round::final;
    bool m_loaded = false;
};

} // namespace qvl
