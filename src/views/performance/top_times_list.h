#pragma once

// The ranking behind the "Top Times" page: the fastest athletes (each with
// their best time) or relays (each team and letter with its fastest swim) of
// one event in one course. Built afresh from the database, the page's state
// and the data window every time the page draws; nothing is kept between
// builds and nothing is changed.

#include "model/enums.h"
#include "model/event_key.h"
#include "ui/athlete_filter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class DatabaseIndex;
struct DateInterval;
struct SwimResult;
struct TeamDatabase;

// One line of the table; every text is ready to show.
struct TopTimesRow {
    QUuid id = QUuid::createUuid();
    qint64 rank = 0;
    QString name;
    QString age;
    QString team;
    QString time;
    QString tag;
    QString meet;
    QString date;
};

// What the page lets the user choose.
struct TopTimesState {
    AthleteFilter filter;
    Course course = Course::scy;
    EventKey eventKey{Stroke::free, 100, false};
    bool convert = true;
    qint64 topN = 25;
    std::optional<QUuid> standardID;
    std::optional<QDateTime> since;
    bool showRelays = false;

    bool operator==(const TopTimesState&) const = default;
};

// The data window as the list needs it: its current interval (none for all
// time) and its end (only windows that can end before today have one).
struct TopTimesWindow {
    std::optional<QDateTime> intervalStart;
    std::optional<QDateTime> windowEnd;
};

// The Since date, from the start of its day (the picker keeps the moment it
// was ticked; a meet on that day is inside), else the window's start.
std::optional<QDateTime> topTimesEffectiveSince(const TopTimesState& state, const TopTimesWindow& window);
// None with a Since date, which sets the window aside; else the window's end.
std::optional<QDateTime> topTimesEffectiveUntil(const TopTimesState& state, const TopTimesWindow& window);

// Whether a swim belongs in the relay list of `event` under the page's course,
// team/gender filter, ages (the relay's own age group, `relaySwumInAges`)
// and the given bounds; a swim whose meet is unknown
// fails as soon as a bound is set.
bool topTimesAcceptsRelaySwim(const SwimResult& swim, const EventKey& event, const std::optional<QDateTime>& since,
                              const std::optional<QDateTime>& until, const TopTimesState& state,
                              const DatabaseIndex& index);

// The rows in rank order, at most `state.topN` (a value below 1 gives none).
QList<TopTimesRow> topTimesRows(const TopTimesState& state, const TeamDatabase& database, const DatabaseIndex& index,
                                const TopTimesWindow& window);

} // namespace qvl
