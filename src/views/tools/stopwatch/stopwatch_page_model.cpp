#include "views/tools/stopwatch/stopwatch_page_model.h"

#include "analysis/tools/stopwatch_model.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/database_store.h"
#include "views/tools/tool_support.h"

#include <algorithm>

namespace qvl {

StopwatchPageModel::StopwatchPageModel(DatabaseStore& store, StopwatchModel& watch, QObject* parent)
    : QObject(parent), m_store(store), m_watch(watch), m_pastSwims(store)
{
}

const QList<qint64>& StopwatchPageModel::distanceChoices()
{
    static const QList<qint64> choices{25, 50, 100, 200, 400, 500, 800, 1000, 1500, 1650};
    return choices;
}

QString StopwatchPageModel::clockText() const
{
    return stopwatchClockText(m_watch.elapsed());
}

QString StopwatchPageModel::raceText() const
{
    return localized(QStringLiteral("Race ")) + QString::number(m_watch.raceNumber());
}

void StopwatchPageModel::setClockFocused(bool focused)
{
    if (focused == m_clockFocused)
        return;
    m_clockFocused = focused;
    Q_EMIT changed();
}

QString StopwatchPageModel::hintText() const
{
    return m_clockFocused
               ? localized(QStringLiteral("Return start / stop \u00B7 Space split \u00B7 R reset"))
               : localized(QStringLiteral(
                     "Click the clock to use the keyboard: Return start / stop \u00B7 Space split \u00B7 R reset"));
}

bool StopwatchPageModel::handleClockKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Enter on the keypad carries the keypad flag; any other modifier makes
    // a different command that belongs to the window.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: startStop(); return true;
    case Qt::Key_Space: split(); return true;
    case Qt::Key_R: reset(); return true;
    default: return false;
    }
}

QString StopwatchPageModel::startStopTitle() const
{
    if (m_watch.isRunning())
        return localized(QStringLiteral("Stop"));
    return localized(m_watch.elapsed() > 0 ? QStringLiteral("Resume") : QStringLiteral("Start"));
}

bool StopwatchPageModel::startStopStops() const
{
    return m_watch.isRunning();
}

bool StopwatchPageModel::splitEnabled() const
{
    return m_watch.isRunning();
}

bool StopwatchPageModel::resetEnabled() const
{
    return !m_watch.isRunning();
}

QString StopwatchPageModel::splitsSubtitle() const
{
    const size_t n = m_watch.splits().size();
    if (n == 0)
        return localized(QStringLiteral("Press Split (or Space) while the watch runs."));
    return QString::number(n) + (n == 1 ? localized(QStringLiteral(" split")) : localized(QStringLiteral(" splits")));
}

bool StopwatchPageModel::showsTimeAtStop() const
{
    return m_watch.isStopped();
}

QString StopwatchPageModel::timeAtStopText() const
{
    // The time the swim is kept with (rounded to hundredths), so the time
    // read at the stop is the final time the list then shows.
    return stopwatchSplitText(roundedToHundredths(m_watch.elapsed()));
}

void StopwatchPageModel::startStop()
{
    if (m_watch.isRunning()) {
        m_watch.stop();
        if (m_store.db().preferences.stopwatchKeepSwims.value_or(false))
            saveSwim();
    } else {
        m_watch.start();
    }
}

void StopwatchPageModel::split()
{
    m_watch.split();
}

void StopwatchPageModel::reset()
{
    m_watch.reset();
}

qint64 StopwatchPageModel::nextStoredRaceNumber() const
{
    qint64 highest = 0;
    bool any = false;
    for (const StopwatchSwim& swim : m_store.db().pastSwims) {
        highest = any ? std::max(highest, swim.raceNumber) : swim.raceNumber;
        any = true;
    }
    return any ? highest + 1 : 1;
}

void StopwatchPageModel::pageAppeared()
{
    setClockFocused(true);
    const qint64 next = nextStoredRaceNumber();
    if (m_watch.isRunning() || m_watch.elapsed() > 0)
        return;
    if (m_watch.raceNumber() < next)
        m_watch.setRaceNumber(next);
}

void StopwatchPageModel::setAthleteTeamID(const std::optional<QUuid>& id)
{
    if (id == m_athleteTeamID)
        return;
    m_athleteTeamID = id;
    Q_EMIT changed();
}

void StopwatchPageModel::setAthleteID(const std::optional<QUuid>& id)
{
    if (id == m_athleteID)
        return;
    m_athleteID = id;
    Q_EMIT changed();
}

void StopwatchPageModel::setStroke(Stroke stroke)
{
    if (stroke == m_stroke)
        return;
    m_stroke = stroke;
    Q_EMIT changed();
}

void StopwatchPageModel::setDistance(qint64 distance)
{
    if (distance == m_distance)
        return;
    m_distance = distance;
    Q_EMIT changed();
}

void StopwatchPageModel::setCourse(Course course)
{
    if (course == m_course)
        return;
    m_course = course;
    Q_EMIT changed();
}

void StopwatchPageModel::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    Q_EMIT changed();
}

QList<TeamPickerRow> StopwatchPageModel::teamRows() const
{
    return allTeamsPickerRows(m_store.db());
}

QString StopwatchPageModel::athleteText() const
{
    if (!m_athleteID)
        return QStringLiteral("No athlete (optional)");
    return m_store.index().athleteName(m_athleteID);
}

bool StopwatchPageModel::keepSwims() const
{
    return m_store.db().preferences.stopwatchKeepSwims.value_or(false);
}

void StopwatchPageModel::setKeepSwims(bool keep)
{
    (void)m_store.setStopwatchKeepSwims(keep);
}

bool StopwatchPageModel::saveEnabled() const
{
    return m_watch.elapsed() > 0 && !m_watch.isRunning();
}

bool StopwatchPageModel::saveSwim()
{
    if (!(m_watch.elapsed() > 0))
        return false;
    StopwatchSwim swim = m_watch.makeSwim();
    swim.raceNumber = nextStoredRaceNumber();
    // A line break typed into the label is kept.
    swim.label = trimmedBlanks(m_label, false);
    swim.athleteID = m_athleteID;
    swim.stroke = m_stroke;
    swim.distance = m_distance;
    swim.course = m_course;
    if (!m_store.mutate(QStringLiteral("Save Stopwatch Swim"), [&swim](TeamDatabase& db) { db.pastSwims.append(swim); }))
        return false;
    m_watch.setRaceNumber(swim.raceNumber + 1);
    m_pastSwims.setSelection({swim.id});
    m_store.postMessage(QStringLiteral("Swim saved"),
                        QStringLiteral("Race ") + QString::number(swim.raceNumber) + QStringLiteral(" \u2014 ") +
                            displaySwimTime(swim.finalTime));
    return true;
}

} // namespace qvl
