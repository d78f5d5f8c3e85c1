/*
 * Collects swim sets and rests into a list and turns it into lines of leave times on request. Each
 * added entry takes its start from the start text, which is then moved on to the clock time where
 * the list ends, so entries follow one another. Finished lines can be stored under a title and
 * loaded again, after which they are plain text placed ahead of newly added sets. Observers are
 * told of changes through changed().
 */
#include "views/tools/leave_times/leave_time_generator_model.h"

#include "ui/alerts.h"
#include "views/tools/tool_support.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace qvl {

// The two dialogs are held as callables, so the methods below depend only on their answers: an
// optional title from the prompt and a yes or no from the confirmation.
LeaveTimeGeneratorModel::LeaveTimeGeneratorModel(QObject* parent)
    : QObject(parent),
      m_prompt([] {
          return runTextPromptAlert(QStringLiteral("Save Practice"), QStringLiteral("Practice title"), QString());
      }),
      m_confirm([](const QString& message, const QString& info, const QString& confirm) {
          return runConfirmAlert(message, info, confirm);
      }),
      m_saved(loadSavedLeaveTimePractices())
{
}

// Ascending, with steps that widen as the intervals grow: 5 seconds from 40 to 110, but 60 from
// 240 to 480. The list is built on the first call and lives until the program ends, so the
// reference stays valid.
const std::vector<qint64>& LeaveTimeGeneratorModel::menuIntervals()
{
    static const std::vector<qint64> intervals{20,  30,  40,  45,  50,  55,  60,  65,  70,  75,
                                               80,  85,  90,  95,  100, 105, 110, 120, 135, 150,
                                               165, 180, 210, 240, 300, 360, 420, 480, 600};
    return intervals;
}

// Pads minutes and seconds to two digits: 65 gives "01:05" and 754 gives "12:34". Minutes are not
// wrapped at the hour, so 3600 gives "60:00"; callers pass a value that is not negative.
QString LeaveTimeGeneratorModel::clockText(qint64 seconds)
{
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
}

// Stores the normalized form and returns it, so that the caller can show what was kept. Unlike the
// plain setters, the three edit methods emit changed() even if the stored text stays the same.
QString LeaveTimeGeneratorModel::editStartText(const QString& typed)
{
    m_startText = normalizePaceClockDigits(typed);
    Q_EMIT changed();
    return m_startText;
}

QString LeaveTimeGeneratorModel::editIntervalText(const QString& typed)
{
    m_intervalText = normalizeIntervalDigits(typed);
    Q_EMIT changed();
    return m_intervalText;
}

QString LeaveTimeGeneratorModel::editEvenIntervalText(const QString& typed)
{
    m_evenIntervalText = normalizeIntervalDigits(typed);
    Q_EMIT changed();
    return m_evenIntervalText;
}

// Defines a setter that does nothing when the value is already set, so changed() reports real
// changes only.
#define QVL_LEAVE_SETTER(Name, member, Type)                                                                         \
    void LeaveTimeGeneratorModel::Name(Type value)                                                                   \
    {                                                                                                                \
        if (member == value)                                                                                         \
            return;                                                                                                  \
        member = value;                                                                                              \
        Q_EMIT changed();                                                                                            \
    }
QVL_LEAVE_SETTER(setUseOddEven, m_useOddEven, bool)
QVL_LEAVE_SETTER(setSetLabel, m_setLabel, const QString&)
QVL_LEAVE_SETTER(setAscending, m_isAscending, bool)
QVL_LEAVE_SETTER(setRoundToFive, m_roundToFive, bool)
QVL_LEAVE_SETTER(setShowHeaders, m_showHeaders, bool)
QVL_LEAVE_SETTER(setDistance, m_distance, qint64)
#undef QVL_LEAVE_SETTER

void LeaveTimeGeneratorModel::setRepeats(qint64 repeats)
{
    // Clamping comes before the comparison, so a request for 500 while 100 is stored changes
    // nothing and emits nothing.
    repeats = std::clamp<qint64>(repeats, 1, 100);
    if (repeats == m_repeats)
        return;
    m_repeats = repeats;
    Q_EMIT changed();
}

void LeaveTimeGeneratorModel::setChangeSeconds(qint64 seconds)
{
    seconds = std::clamp<qint64>(seconds, 0, 60);
    if (seconds == m_changeSeconds)
        return;
    m_changeSeconds = seconds;
    Q_EMIT changed();
}

void LeaveTimeGeneratorModel::setRest(qint64 hours, qint64 minutes, qint64 seconds)
{
    // Each part is limited on its own and nothing carries over: 75 minutes become 59, not 1 hour
    // 15.
    m_restHours = std::clamp<qint64>(hours, 0, 23);
    m_restMinutes = std::clamp<qint64>(minutes, 0, 59);
    m_restSeconds = std::clamp<qint64>(seconds, 0, 59);
    Q_EMIT changed();
}

// Computed afresh on each call, so rounding and headers follow the current settings for the sets.
// Loaded lines are finished text and are not affected by them.
QStringList LeaveTimeGeneratorModel::allLines() const
{
    return m_loadedLines + leaveTimeLines(m_sets, m_roundToFive, m_showHeaders);
}

void LeaveTimeGeneratorModel::addSet()
{
    const qint64 interval = parseIntervalText(m_intervalText);
    const qint64 even = m_useOddEven ? parseIntervalText(m_evenIntervalText) : 0;
    // In odd/even mode one usable interval is enough: an interval of 0 with an even one of 90
    // passes, while 0 and 0 stops with the message. Without that mode `even` is 0 and the main
    // interval must be at least 1.
    if (interval < 1 && !(m_useOddEven && even >= 1)) {
        m_message = QStringLiteral("Enter a send-off interval first.");
        Q_EMIT changed();
        return;
    }
    m_message.clear();
    LeaveTimeSet set;
    set.kind = LeaveTimeSetKind::swim;
    set.reps = m_repeats;
    set.distance = std::max<qint64>(0, m_distance);
    set.intervalSeconds = interval;
    if (m_useOddEven)
        set.evenIntervalSeconds = even;
    set.changeSeconds = m_changeSeconds;
    set.isAscending = m_isAscending;
    set.restSeconds = 0;
    // The start text has to be read before it is overwritten below with the end of the list, which
    // in turn needs the new set to be in m_sets.
    set.startOffsetSeconds = parsePaceClockText(m_startText);
    set.label = trimmedBlanks(m_setLabel, false);
    m_sets.push_back(set);
    m_startText = clockText(leaveTimeEndClock(m_sets));
    Q_EMIT changed();
}

void LeaveTimeGeneratorModel::addRest()
{
    LeaveTimeSet rest;
    rest.kind = LeaveTimeSetKind::rest;
    rest.reps = 1;
    rest.distance = 0;
    rest.intervalSeconds = 0;
    rest.changeSeconds = 0;
    rest.isAscending = true;
    // For example, 1 hour, 2 minutes and 3 seconds give 3600 + 120 + 3 = 3723.
    rest.restSeconds = m_restHours * 3600 + m_restMinutes * 60 + m_restSeconds;
    rest.startOffsetSeconds = parsePaceClockText(m_startText);
    m_sets.push_back(rest);
    m_startText = clockText(leaveTimeEndClock(m_sets));
    Q_EMIT changed();
}

// Also puts the start text back to where the removed entry began, so that it can be entered again
// at the same time. An entry without a start leaves the end of the remaining list instead.
void LeaveTimeGeneratorModel::removeLastSet()
{
    if (m_sets.empty())
        return;
    // A copy, because pop_back() destroys the element and its start is still needed.
    const LeaveTimeSet removed = m_sets.back();
    m_sets.pop_back();
    if (removed.startOffsetSeconds) {
        // Wraps the start into one hour, 0 to 3599, also for negative values: 3700 becomes 100,
        // shown as "01:40", and -30 becomes 3570, shown as "59:30".
        const qint64 start = ((*removed.startOffsetSeconds % 3600) + 3600) % 3600;
        m_startText = clockText(start);
    } else {
        m_startText = clockText(leaveTimeEndClock(m_sets));
    }
    Q_EMIT changed();
}

// Resets the list and the entry fields, but leaves the distance, the rest duration, the rounding
// and header settings and the saved practices as they are.
void LeaveTimeGeneratorModel::clearSets()
{
    m_sets.clear();
    m_loadedLines.clear();
    m_startText.clear();
    m_intervalText.clear();
    m_evenIntervalText.clear();
    m_setLabel.clear();
    m_message.clear();
    m_repeats = 1;
    m_changeSeconds = 0;
    m_isAscending = true;
    m_useOddEven = false;
    Q_EMIT changed();
}

void LeaveTimeGeneratorModel::copyLeaveTimes()
{
    const QStringList lines = allLines();
    if (lines.isEmpty()) {
        m_message = QStringLiteral("Calculate some leave times first.");
    } else {
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        m_message = QStringLiteral("The leave times are on the clipboard.");
    }
    Q_EMIT changed();
}

QStringList LeaveTimeGeneratorModel::savedTitles() const
{
    QStringList titles;
    for (const auto& entry : m_saved)
        titles << entry.first;
    // Code points, not UTF-16 units: a title above U+FFFF sorts after U+FFFF.
    std::stable_sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
        // For example, U+1F3CA begins with the UTF-16 unit 0xD83C and would come before U+FF21 by
        // units; by code points it comes after.
        const QList<uint> x = a.toUcs4();
        const QList<uint> y = b.toUcs4();
        return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
    });
    return titles;
}

void LeaveTimeGeneratorModel::reloadSaved()
{
    m_saved = loadSavedLeaveTimePractices();
    Q_EMIT changed();
}

// Saves the finished lines, not the sets, so the rounding and headers in force now become part of
// the practice. A cancelled prompt or a title that is blank after trimming saves nothing.
void LeaveTimeGeneratorModel::savePractice()
{
    const std::optional<QString> typed = m_prompt();
    if (!typed)
        return;
    const QString key = trimmedBlanks(*typed, true);
    if (key.isEmpty())
        return;
    // Starts from the stored practices, not from m_saved, so entries stored since the last load
    // are kept. An existing title is replaced.
    SavedLeaveTimePractices practices = loadSavedLeaveTimePractices();
    practices[key] = allLines();
    storeSavedLeaveTimePractices(practices);
    m_saved = loadSavedLeaveTimePractices();
    m_message = QStringLiteral("Saved \"") + *typed + QStringLiteral("\".");
    Q_EMIT changed();
}

void LeaveTimeGeneratorModel::loadSavedPractice(const QString& title)
{
    const auto found = m_saved.find(title);
    m_loadedLines = found == m_saved.end() ? QStringList() : found->second;
    // The loaded lines take the place of the sets; sets added later are listed after them.
    m_sets.clear();
    m_message = QStringLiteral("Loaded \"") + title + QStringLiteral("\".");
    Q_EMIT changed();
}

void LeaveTimeGeneratorModel::deleteSavedPractice(const QString& title)
{
    if (!m_confirm(QStringLiteral("Delete \"") + title + QStringLiteral("\"?"),
                   QStringLiteral("The saved leave times are removed."), QStringLiteral("Delete")))
        return;
    // Reads the stored practices again before erasing, as savePractice() does. Lines already
    // loaded from this practice stay in the list.
    SavedLeaveTimePractices practices = loadSavedLeaveTimePractices();
    practices.erase(title);
    storeSavedLeaveTimePractices(practices);
    m_saved = loadSavedLeaveTimePractices();
    Q_EMIT changed();
}

} // namespace qvl
