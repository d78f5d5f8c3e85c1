#pragma once

// The "Stopwatch" page without its widgets: the shared watch driven by the
// start/stop, split and reset actions and by the clock panel's keys, the
// texts of the clock, the buttons and the splits card, the save form's
// choices and the save itself, and the past swims (`PastSwimsModel`).
//
// The watch is the process's one `StopwatchModel`, so it keeps running while
// the page is not shown; the form's choices and the selection live only as
// long as the page.

#include "model/enums.h"
#include "model/team.h"
#include "views/tools/stopwatch/past_swims_model.h"
#include "views/tools/stopwatch/stopwatch_event_choice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class StoreFace;
class StopwatchModel;

// The form's choices and the clock's focus tell `changed`; the watch and
// the store signal their own changes.
class StopwatchPageModel : public StopwatchEventChoice {
    Q_OBJECT
public:
    StopwatchPageModel(StoreFace& store, StopwatchModel& watch, QObject* parent = nullptr);

    StopwatchModel& watch() const { return m_watch; }
    StoreFace& store() const { return m_store; }
    PastSwimsModel& pastSwims() { return m_pastSwims; }

    // The distances of the save form and of the attach sheet.
    static const QList<qint64>& distanceChoices();

    // ----- the clock -----
    QString clockText() const;
    // "Race 8".
    QString raceText() const;
    bool clockFocused() const { return m_clockFocused; }
    void setClockFocused(bool focused);
    QString hintText() const;
    // Return, Enter, Space and "r" without modifiers run their action and
    // are consumed in every state of the watch; any other key is not.
    bool handleClockKey(int key, Qt::KeyboardModifiers modifiers);

    // ----- the control row and the splits card -----
    // "Start", "Resume" after a stop with time on the clock, "Stop" while
    // running (shown red; otherwise tinted `go`).
    QString startStopTitle() const;
    bool startStopStops() const;
    bool splitEnabled() const;
    bool resetEnabled() const;
    QString splitsSubtitle() const;
    bool showsTimeAtStop() const;
    QString timeAtStopText() const;

    // Stops a running watch (then saves when the database keeps swims), or
    // starts and resumes one.
    void startStop();
    void split();
    void reset();
    // Each time the page is shown: focus the clock and raise an idle watch's
    // race number past the stored ones.
    void pageAppeared();

    // ----- the save form -----
    const std::optional<QUuid>& athleteTeamID() const { return m_athleteTeamID; }
    void setAthleteTeamID(const std::optional<QUuid>& id);
    // The athlete, stroke, distance and course: `StopwatchEventChoice`.
    const QString& label() const { return m_label; }
    void setLabel(const QString& label);

    // "All teams" (none) first, then the teams by code.
    QList<TeamPickerRow> teamRows() const;
    // "No athlete (optional)" or the athlete's name ("—" once deleted).
    QString athleteText() const;
    bool keepSwims() const;
    void setKeepSwims(bool keep);

    bool saveEnabled() const;
    // Saves the watch's swim under the next race number; false when there
    // is no time to save or the store refused the edit.
    bool saveSwim();


private:
    qint64 nextStoredRaceNumber() const;

    StoreFace& m_store;
    StopwatchModel& m_watch;
    PastSwimsModel m_pastSwims;
    bool m_clockFocused = false;
    std::optional<QUuid> m_athleteTeamID;
    QString m_label;
};

} // namespace qvl
