/*
 * Joins the running watch, the choices of the save form and the stored swims for the stopwatch
 * page. Buttons and clock keys end in the same `startStop`, `split` and `reset`, which act on the
 * watch. A swim is saved by `saveSwim`, called directly or by `startStop` when the preference to
 * keep swims is on. Saving reads the time from the watch and the race number from the store, then
 * moves the watch on to the next number.
 */
#include "views/tools/stopwatch/stopwatch_page_model.h"

#include "analysis/tools/stopwatch_model.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "views/tools/tool_support.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace stopwatch_page_model {
namespace {

// The time as the clock shows it: whole hundredths, the rest cut, as a
// watch does (stopped at 3.999 s it shows 00:03.99, and keeps that).
double shownTime(double seconds)
{
    // A time that is negative, infinite or not a number counts as zero.
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    // The small addition makes up for binary fractions: 0.29 * 100 comes out just under 29 and
    // would be cut to 28. It is too small to lift 399.9 to 400, so 3.999 still gives 3.99.
    return std::floor(seconds * 100 + 1e-6) / 100;
}

} // namespace
} // namespace stopwatch_page_model

StopwatchPageModel::StopwatchPageModel(StoreFace& store, StopwatchModel& watch, QObject* parent)
    : StopwatchEventChoice(parent), m_store(store), m_watch(watch), m_pastSwims(store)
{
}

const QList<qint64>& StopwatchPageModel::distanceChoices()
{
    // Built on the first call and shared after that, so the returned reference stays valid. The
    // attach sheet offers the same list.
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
    assign(m_clockFocused, focused);
}

QString StopwatchPageModel::hintText() const
{
    return m_clockFocused
               ? localized(QStringLiteral("Return start / stop \u00B7 Space split \u00B7 R reset"))
               : localized(QStringLiteral(
                     "Click the clock to use the keyboard: Return start / stop \u00B7 Space split \u00B7 R reset"));
}

// True means the key was a clock key, whatever the watch then did with it, so the caller does not
// pass it on.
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
    // A stopped watch with time on it continues from there, hence "Resume"; at zero it says
    // "Start".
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
    // The time the clock shows, which is the time the swim is kept with.
    return stopwatchSplitText(stopwatch_page_model::shownTime(m_watch.elapsed()));
}

void StopwatchPageModel::startStop()
{
    if (m_watch.isRunning()) {
        // The watch stops before the save, so the swim is built from a time that no longer moves.
        // With keeping on, each stop saves: stop, resume and stop again leaves two swims.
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
    // One above the highest stored number: 3, 7 and 5 give 8, and an empty list gives 1. Gaps are
    // not filled, but deleting the highest swim frees its number again. `any` makes the first
    // swim's number the starting point, so the zero above never counts as a race.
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
    // A race in progress or stopped with time on it keeps its number. At zero the number is only
    // raised: a watch at 5 stays there when the store would give 3.
    if (m_watch.isRunning() || m_watch.elapsed() > 0)
        return;
    if (m_watch.raceNumber() < next)
        m_watch.setRaceNumber(next);
}

void StopwatchPageModel::setAthleteTeamID(const std::optional<QUuid>& id)
{
    // Narrowing the athlete list by team leaves the chosen athlete alone.
    assign(m_athleteTeamID, id);
}

void StopwatchPageModel::setLabel(const QString& label)
{
    assign(m_label, label);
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
    // A preference that was never set counts as off.
    return m_store.db().preferences.stopwatchKeepSwims.value_or(false);
}

void StopwatchPageModel::setKeepSwims(bool keep)
{
    (void)edits::setStopwatchKeepSwims(m_store, keep);
}

bool StopwatchPageModel::saveEnabled() const
{
    return m_watch.elapsed() > 0 && !m_watch.isRunning();
}

bool StopwatchPageModel::saveSwim()
{
    // Written as a negated test so that a time that is not a number is turned away along with
    // zero.
    if (!(m_watch.elapsed() > 0))
        return false;
    StopwatchSwim swim = m_watch.makeSwim();
    // The time the coach read off the clock, not one rounded up past it.
    swim.finalTime = stopwatch_page_model::shownTime(m_watch.elapsed());
    // Counted from the store at this moment, not taken from the watch, so swims that arrived since
    // the page appeared are included.
    swim.raceNumber = nextStoredRaceNumber();
    // A line break typed into the label is kept.
    swim.label = trimmedBlanks(m_label, false);
    swim.athleteID = m_athleteID;
    swim.stroke = m_stroke;
    swim.distance = m_distance;
    swim.course = m_course;
    // When the store refuses the edit, the watch's number and the selection stay as they were.
    if (!m_store.mutate(QStringLiteral("Save Stopwatch Swim"), [&swim](TeamDatabase& db) { db.pastSwims.append(swim); }))
        return false;
    // After race 7 is saved, the watch shows race 8.
    m_watch.setRaceNumber(swim.raceNumber + 1);
    // Selected only now that the swim is stored, since the detail is looked up there. The new swim
    // replaces any earlier selection.
    m_pastSwims.setSelection({swim.id});
    m_store.postMessage(QStringLiteral("Swim saved"),
                        QStringLiteral("Race ") + QString::number(swim.raceNumber) + QStringLiteral(" \u2014 ") +
                            displaySwimTime(swim.finalTime));
    // The label, athlete and event choices are left in place for the next save.
    return true;
}

} // namespace qvl
