/*
 * Presents the stopwatch swims in the store as list rows, detail lines and clipboard text, and
 * handles deleting them or asking for one to be attached. The swims are read from the store on
 * each call; the state kept here is the selection and the function that asks for confirmation. A
 * deletion passes from the confirmation to the store's mutate() and then trims the selection.
 * Attaching only emits a signal, which leaves the work to whoever is connected.
 */
#include "views/tools/stopwatch/past_swims_model.h"

#include "analysis/tools/coach_list_orders.h"
#include "analysis/tools/stopwatch_model.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/list_commands.h"
#include "ui/picker_rows.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvl {

// The question is kept as a callable member, so deleteSwims() asks through whatever m_confirm
// holds; this is the starting value.
PastSwimsModel::PastSwimsModel(StoreFace& store, QObject* parent)
    : QObject(parent), m_store(store),
      m_confirm([](qint64 count, const QString& singular, const QString& detail) {
          return confirmDelete(count, singular, std::nullopt, detail);
      })
{
}

QList<StopwatchSwim> PastSwimsModel::swims() const
{
    return sortedPastSwims(m_store.db().pastSwims);
}

bool PastSwimsModel::isEmpty() const
{
    return m_store.db().pastSwims.isEmpty();
}

QList<PastSwimRow> PastSwimsModel::rows() const
{
    QList<PastSwimRow> out;
    for (const StopwatchSwim& swim : swims())
        out.append({swim.id, rowTitle(swim), rowSubtitle(swim), displaySwimTime(swim.finalTime),
                    swim.savedResultID.has_value()});
    return out;
}

QString PastSwimsModel::rowTitle(const StopwatchSwim& swim)
{
    QString title = QStringLiteral("Race ") + QString::number(swim.raceNumber);
    // A swim numbered 3 without a label is titled "Race 3"; with one, a middle dot and the
    // localized label follow.
    if (!swim.label.isEmpty())
        title += QStringLiteral(" \u00B7 ") + localized(swim.label);
    return title;
}

QString PastSwimsModel::rowSubtitle(const StopwatchSwim& swim) const
{
    QStringList parts;
    parts << screenDateText(swim.date);
    if (swim.athleteID)
        parts << m_store.index().athleteName(swim.athleteID);
    // Both values are needed, since one alone would leave half a phrase; otherwise the part is
    // left out and the join adds no empty place for it.
    if (swim.stroke && swim.distance)
        parts << QString::number(*swim.distance) + QLatin1Char(' ') + strokePickerRow(*swim.stroke).text;
    if (swim.course)
        parts << coursePickerRow(*swim.course).text;
    parts << QString::number(swim.splits.size()) + QStringLiteral(" splits");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QStringList PastSwimsModel::detailLines(const StopwatchSwim& swim)
{
    QStringList lines;
    // Sums the split times separately from the stored final time, and both are printed, so the
    // reader can compare them. Splits of 30.10 and 31.20 add up to 61.30.
    double added = 0;
    for (const StopwatchSplit& split : swim.splits) {
        lines << localized(QStringLiteral("Split ")) + QString::number(split.splitNumber) + QStringLiteral(": ") +
                     stopwatchSplitText(split.splitTime) + localized(QStringLiteral("   Cumulative: ")) +
                     stopwatchSplitText(split.cumulativeTime);
        added += split.splitTime;
    }
    // A sum of no splits would read as a split of zero.
    if (!swim.splits.empty())
        lines << localized(QStringLiteral("Splits Added: ")) + stopwatchSplitText(added);
    lines << localized(QStringLiteral("Final Time at Stop: ")) + stopwatchSplitText(swim.finalTime);
    return lines;
}

void PastSwimsModel::setSelection(const QSet<QUuid>& ids)
{
    // Setting the same ids again stays silent, so listeners hear only of real changes.
    if (ids == m_selection)
        return;
    m_selection = ids;
    Q_EMIT selectionChanged();
}

std::optional<StopwatchSwim> PastSwimsModel::detailSwim() const
{
    // Details exist for exactly one selected swim; none or several give no result.
    if (m_selection.size() != 1)
        return std::nullopt;
    const QUuid id = *m_selection.cbegin();
    for (const StopwatchSwim& swim : m_store.db().pastSwims)
        if (swim.id == id)
            return swim;
    // Reached when the selected id is no longer in the store.
    return std::nullopt;
}

void PastSwimsModel::copySwims()
{
    // The copied text follows the race numbers, not the order of the list on screen.
    const QList<StopwatchSwim> ordered = swimsByRaceNumber(swims());
    QGuiApplication::clipboard()->setText(stopwatchSwimsText(ordered, m_store.index()));
    m_store.postMessage(QStringLiteral("Copied"),
                        QString::number(ordered.size()) + QStringLiteral(" swims copied to the clipboard."));
}

QString PastSwimsModel::deleteDetail(qint64 count)
{
    const bool one = count == 1;
    return QStringLiteral("The stopwatch swim") + (one ? QStringLiteral(" is") : QStringLiteral("s are")) +
           QStringLiteral(" removed. A result already made from ") + (one ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral(" is kept.");
}

bool PastSwimsModel::deleteSwims(const QSet<QUuid>& ids)
{
    const qint64 count = ids.size();
    // The count is tested first, so an empty set returns without asking anything.
    if (count < 1 || !m_confirm(count, QStringLiteral("stopwatch swim"), deleteDetail(count)))
        return false;
    const QString name = count == 1 ? QStringLiteral("Delete Stopwatch Swim") : QStringLiteral("Delete Stopwatch Swims");
    // The edit refers to the caller's set by reference, so it has to run before this call returns.
    // If mutate() reports failure, the selection is left as it was.
    if (!m_store.mutate(name, [&ids](TeamDatabase& db) {
            db.pastSwims.removeIf([&ids](const StopwatchSwim& swim) { return ids.contains(swim.id); });
        }))
        return false;
    // The ids may be m_selection itself, when called from deleteSelectedSwims(). The difference is
    // a new set, complete before the selection is overwritten, and ids is not read afterwards.
    setSelection(m_selection - ids);
    return true;
}

void PastSwimsModel::deleteSelectedSwims()
{
    deleteSwims(m_selection);
}

void PastSwimsModel::attachSwim(const QUuid& id)
{
    Q_EMIT attachRequested(id);
}

void PastSwimsModel::attachSingleSelected()
{
    // With several swims selected there is no single one to open, so nothing is emitted.
    if (m_selection.size() == 1)
        Q_EMIT attachRequested(*m_selection.cbegin());
}

void PastSwimsModel::attachFirstSelected(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The set has no order of its own; the list's order is the one the user
    // sees, so the topmost of the rows is opened.
    for (const StopwatchSwim& swim : swims())
        if (ids.contains(swim.id)) {
            Q_EMIT attachRequested(swim.id);
            return;
        }
    // None of the ids is in the list. The smallest is sent, so the choice does not depend on the
    // set's internal order; the set is not empty here, so there is an element to point to.
    Q_EMIT attachRequested(*std::min_element(ids.cbegin(), ids.cend()));
}

} // namespace qvl
