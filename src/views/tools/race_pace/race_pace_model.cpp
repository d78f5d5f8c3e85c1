/*
 * Holds the inputs of one race and turns them into the texts of three calculations. A setter
 * stores a value only when it differs and then emits changed(), which tells listeners to read
 * everything again. No result is cached: the texts go back to the fields, either through plan() or
 * through the race pace functions. Zero in the goal, split time or pace per 100 stands for nothing
 * entered, and the text methods answer it with a prompt or an empty list.
 */
#include "views/tools/race_pace/race_pace_model.h"

#include "model/localization.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "ui/picker_rows.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace qvl {

RacePaceModel::RacePaceModel(QObject* parent) : QObject(parent) {}

QList<RacePaceMode> RacePaceModel::modes()
{
    return {RacePaceMode::goalToSplits, RacePaceMode::splitToFinal, RacePaceMode::requiredPace};
}

QString RacePaceModel::modeTitle(RacePaceMode mode)
{
    // The last mode leaves the switch and takes the return below it, so the function returns a
    // title on every path.
    switch (mode) {
    case RacePaceMode::goalToSplits: return QStringLiteral("Goal Time \u2192 Splits");
    case RacePaceMode::splitToFinal: return QStringLiteral("Split \u2192 Final Time");
    case RacePaceMode::requiredPace: break;
    }
    return QStringLiteral("What pace do I need?");
}

const QList<qint64>& RacePaceModel::distanceChoices()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const QList<qint64> choices{50, 100, 200, 400, 500, 800, 1000, 1500, 1650};
    return choices;
}

const QList<qint64>& RacePaceModel::splitLengthChoices()
{
    // The order is not by size: 50, the split length the model starts with, comes first.
    static const QList<qint64> choices{50, 25, 100};
    return choices;
}

// Generates one setter per field. The early return on an equal value keeps changed() quiet when
// nothing changed, which matters because the page redraws itself on each signal. Values are stored
// as given, without a range check.
#define QVL_PACE_SETTER(Name, member, Type)                                                                          \
    void RacePaceModel::Name(Type value)                                                                             \
    {                                                                                                                \
        if (member == value)                                                                                         \
            return;                                                                                                  \
        member = value;                                                                                              \
        Q_EMIT changed();                                                                                            \
    }
QVL_PACE_SETTER(setMode, m_mode, RacePaceMode)
QVL_PACE_SETTER(setGoal, m_goal, double)
QVL_PACE_SETTER(setSplitTime, m_splitTime, double)
QVL_PACE_SETTER(setPer100, m_per100, double)
QVL_PACE_SETTER(setDistance, m_distance, qint64)
QVL_PACE_SETTER(setSplitLength, m_splitLength, qint64)
QVL_PACE_SETTER(setCourse, m_course, Course)
QVL_PACE_SETTER(setStrategy, m_strategy, RacePaceStrategy)
#undef QVL_PACE_SETTER

void RacePaceModel::setPercent(double percent)
{
    // NaN has to be stopped before the next step: clamp would let it through, and as it never
    // equals the stored value, changed() would fire on every call.
    if (!std::isfinite(percent))
        return;
    // Doubling, rounding and halving lands on the half percent: 2.3 becomes 4.6, then 5, then 2.5.
    // The clamp comes last, so 0.1, which rounds to 0, ends at 0.5, and 12 ends at 10.
    percent = std::clamp(std::round(percent * 2) / 2, 0.5, 10.0);
    // The comparison uses the rounded value, so 2.1 against a stored 2.0 counts as no change.
    if (percent == m_percent)
        return;
    m_percent = percent;
    Q_EMIT changed();
}

RacePacePlan RacePaceModel::plan() const
{
    return makeRacePacePlan(m_goal, m_distance, m_splitLength, m_course, m_strategy, m_percent);
}

QString RacePaceModel::timeText(double seconds)
{
    return displaySwimTime(seconds);
}

QString RacePaceModel::raceSubtitle()
{
    // The engine allows 2.5 s for the dive; the page speaks of about 2.
    return localized(QStringLiteral("The first segment is ~")) + QString::number(2) +
           localized(QStringLiteral("s faster than the rest (dive start)."));
}

QString RacePaceModel::secondHalfText() const
{
    // The percentage must stay the last word, with no space inside or after it, because the view
    // cuts the text at its last space to label the spin box. The even strategy would read "slower
    // by" here, but showsPercent() is false then and the view hides the label.
    return localized(QStringLiteral("Second half ")) +
           localized(m_strategy == RacePaceStrategy::negative ? QStringLiteral("faster by")
                                                               : QStringLiteral("slower by")) +
           QLatin1Char(' ') + fixedNumberText(m_percent, 1) + QLatin1Char('%');
}

QString RacePaceModel::splitsSubtitle() const
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // goals.
    if (!(m_goal > 0))
        return localized(QStringLiteral("Enter a goal time."));
    return QString::number(plan().splits.size()) + localized(QStringLiteral(" splits of ")) +
           QString::number(m_splitLength);
}

bool RacePaceModel::showsSplits() const
{
    return m_goal > 0 && !plan().splits.empty();
}

QList<RacePaceSplitRow> RacePaceModel::splitRows() const
{
    QList<RacePaceSplitRow> rows;
    if (!(m_goal > 0))
        return rows;
    // The loop binds to a data member of the temporary plan, which keeps the whole plan alive
    // until the loop ends. Going through an accessor that returns a reference would not generally
    // do so.
    for (const RacePaceSplit& s : plan().splits)
        rows.append({QString::number(s.number), QString::number(s.distanceAt), timeText(s.split),
                     timeText(s.cumulative)});
    return rows;
}

QList<RacePaceTile> RacePaceModel::splitTiles() const
{
    // One plan serves the three tiles, so it is computed once and the values belong together.
    const RacePacePlan p = plan();
    return {{localized(QStringLiteral("Per length")), timeText(p.perLength)},
            {localized(QStringLiteral("Per 50")), timeText(p.per50)},
            {localized(QStringLiteral("Per 100")), timeText(p.per100)}};
}

void RacePaceModel::copyPlan() const
{
    // There is no check for a goal here; the view creates its copy button only while showsSplits()
    // holds.
    QGuiApplication::clipboard()->setText(plan().text());
}

QString RacePaceModel::finalTimeSubtitle() const
{
    return localized(QStringLiteral("Every ")) + QString::number(m_splitLength) +
           localized(QStringLiteral(" held at the split time, the first one ~")) + QString::number(2) +
           localized(QStringLiteral("s faster."));
}

QString RacePaceModel::finalTimeText() const
{
    const double final = racePaceFinalTime(m_distance, m_splitLength, m_splitTime);
    return final > 0 ? timeText(final) : localized(QStringLiteral("Enter a split time."));
}

double RacePaceModel::requiredGoal() const
{
    if (m_goal > 0)
        return m_goal;
    // The pace counts only when no goal is entered. Holding 65 s per 100 over a distance of 200
    // gives 65 * 200 / 100 = 130 s.
    if (m_per100 > 0)
        return roundedToHundredths(m_per100 * double(m_distance) / 100);
    return 0;
}

QString RacePaceModel::requiredSubtitle() const
{
    // The cases are tested in the same order as in requiredGoal(), so the subtitle describes the
    // value the tiles are built from.
    if (m_goal > 0)
        return localized(QStringLiteral("For a ")) + timeText(m_goal) + QLatin1Char(' ') +
               QString::number(m_distance) + QLatin1Char(' ') + coursePickerRow(m_course).text;
    if (m_per100 > 0)
        return localized(QStringLiteral("Holding ")) + timeText(m_per100) +
               localized(QStringLiteral(" per 100 gives ")) + timeText(requiredGoal());
    return localized(QStringLiteral("Enter a goal time or a pace per 100."));
}

QList<RacePaceTile> RacePaceModel::requiredTiles() const
{
    const double goal = requiredGoal();
    if (!(goal > 0))
        return {};
    const RacePaceAverages a = racePaceAverages(m_distance, m_course, goal);
    // This number only labels the tile. The time per length comes from racePaceAverages(), which
    // is given the course itself.
    const qint64 pool = m_course == Course::lcm ? 50 : 25;
    return {{localized(QStringLiteral("Final time")), timeText(roundedToHundredths(goal))},
            {localized(QStringLiteral("Per length (")) + QString::number(pool) + QLatin1Char(')'), timeText(a.perLength)},
            {localized(QStringLiteral("Per 50")), timeText(a.per50)},
            {localized(QStringLiteral("Per 100")), timeText(a.per100)},
            {localized(QStringLiteral("50s after the dive")), timeText(a.per50AfterDive)}};
}

} // namespace qvl
