/*
 * Keeps the page's choices as one state value: a setter copies it, edits the copy and hands it to
 * update(), which stores it and signals only when something differs. Signals from the store and
 * the data window are passed on as the same changed(), so a listener has one place to redraw from.
 * Rows, event lists and texts are computed on each call from the state and the store, with nothing
 * cached that could go stale. The column layout is separate from that state and travels as JSON
 * through the defaults object the caller passes.
 */
#include "views/performance/top_times_page_model.h"

#include "model/course_conversion.h"
#include "model/standard_events.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/data_window_store.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <map>

namespace qvl {

namespace {

const QString columnsKey = QStringLiteral("toptimes.columns");

} // namespace

TopTimesPageModel::TopTimesPageModel(StoreFace& store, DataWindowStore& dataWindow, QObject* parent)
    : QObject(parent), m_store(store), m_dataWindow(dataWindow)
{
    // Signal to signal: changed() goes out even though m_state is the same, because the rows also
    // depend on the database and the window.
    connect(&store, &StoreFace::databaseChanged, this, &TopTimesPageModel::changed);
    connect(&dataWindow, &DataWindowStore::windowChanged, this, &TopTimesPageModel::changed);
}

void TopTimesPageModel::update(TopTimesState next)
{
    // Choosing a value that is already set ends here, without a redraw.
    if (next == m_state)
        return;
    // The new state must be in place before the signal, since a directly connected slot reads
    // state() and rows() during the emit.
    m_state = std::move(next);
    Q_EMIT changed();
}

void TopTimesPageModel::setFilter(const AthleteFilter& filter)
{
    TopTimesState next = m_state;
    next.filter = filter;
    update(std::move(next));
}

void TopTimesPageModel::setCourse(Course course)
{
    // The event stays as chosen, listed in the new course or not.
    TopTimesState next = m_state;
    next.course = course;
    update(std::move(next));
}

void TopTimesPageModel::setEventKey(const EventKey& key)
{
    TopTimesState next = m_state;
    next.eventKey = key;
    update(std::move(next));
}

void TopTimesPageModel::setShowRelays(bool on)
{
    // Without this return, a repeated call with relays on would run the check below again and
    // could replace an event that the course does not list.
    if (on == m_state.showRelays)
        return;
    TopTimesState next = m_state;
    next.showRelays = on;
    next.eventKey.isRelay = on;
    // The check uses the standard events alone, not those added from results. Turning relays off
    // makes no check: a 200 free relay simply becomes the individual 200 free.
    if (on) {
        const auto& listed = eventChoices(next.course);
        if (std::find(listed.begin(), listed.end(), next.eventKey) == listed.end())
            next.eventKey = EventKey{Stroke::free, 200, true};
    }
    update(std::move(next));
}

void TopTimesPageModel::setConvert(bool on)
{
    TopTimesState next = m_state;
    next.convert = on;
    update(std::move(next));
}

void TopTimesPageModel::setTopN(qint64 topN)
{
    TopTimesState next = m_state;
    // Zero and negative counts become 1. A count outside topChoices() is accepted, and the view
    // then shows no entry for it.
    next.topN = std::max<qint64>(topN, 1);
    update(std::move(next));
}

void TopTimesPageModel::setStandardID(const std::optional<QUuid>& id)
{
    TopTimesState next = m_state;
    next.standardID = id;
    update(std::move(next));
}

void TopTimesPageModel::setSince(const std::optional<QDateTime>& since)
{
    TopTimesState next = m_state;
    next.since = since;
    update(std::move(next));
}

const std::vector<EventKey>& TopTimesPageModel::eventChoices(Course course)
{
    return standardEvents(course);
}

std::vector<EventKey> TopTimesPageModel::shownEventChoices() const
{
    return shownEventChoices(m_state.course);
}

std::vector<EventKey> TopTimesPageModel::shownEventChoices(Course course) const
{
    // A copy, because eventChoices() hands out a reference to a list that must not grow with one
    // database's events.
    std::vector<EventKey> keys = eventChoices(course);
    for (const SwimResult& result : m_store.db().results) {
        if (result.course != course || result.stroke == Stroke::diving || result.distance <= 0)
            continue;
        const EventKey key{result.stroke, result.distance, result.isRelay};
        // Events inserted by earlier results are found here too, so many results in one event add
        // it once.
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        // In its place among the listed ones, which keep their order.
        const qint64 order = eventOrderKey(key);
        // Goes before the first key with a strictly greater order, or at the end when there is
        // none: with orders 10, 20 and 30, a new 20 lands between 20 and 30.
        keys.insert(std::find_if(keys.begin(), keys.end(), [order](const EventKey& k) { return eventOrderKey(k) > order; }),
                    key);
    }
    return keys;
}

int TopTimesPageModel::eventChoiceIndex() const
{
    const auto listed = shownEventChoices();
    const auto found = std::find(listed.begin(), listed.end(), m_state.eventKey);
    return found == listed.end() ? -1 : int(found - listed.begin());
}

const std::vector<qint64>& TopTimesPageModel::topChoices()
{
    static const std::vector<qint64> choices{10, 25, 50, 100, 500};
    return choices;
}

std::vector<std::pair<std::optional<QUuid>, QString>> TopTimesPageModel::standardChoices() const
{
    std::vector<std::pair<std::optional<QUuid>, QString>> choices{{std::nullopt, QStringLiteral("No tags")}};
    for (const TimeStandardSet& set : m_store.db().standards)
        choices.emplace_back(set.id, set.name);
    return choices;
}

QString TopTimesPageModel::windowDetail() const
{
    // Since is tested first, so its text wins whatever kind of window is set.
    if (m_state.since)
        return QStringLiteral("· overridden by Since");
    if (m_dataWindow.window().kind == DataWindowKind::all)
        return QStringLiteral("· lifetime bests");
    return QStringLiteral("· bests within the window");
}

QString TopTimesPageModel::conversionMethodText() const
{
    return conversionSetName(m_store.db().preferences.effectiveConversionSet());
}

QString TopTimesPageModel::emptyMessage() const
{
    // Results there are, only none for these choices: an import that worked
    // must not read as one that failed.
    if (!m_store.db().results.isEmpty())
        return QStringLiteral("No times for these choices. The Event menu lists every event the results hold. "
                              "Conversion uses ")
            + conversionMethodText() + QLatin1Char('.');
    return QStringLiteral("Import or key results, then rank any event here. Conversion uses ") + conversionMethodText()
        + QLatin1Char('.');
}

QList<TopTimesRow> TopTimesPageModel::rows() const
{
    return rows(m_state);
}

QList<TopTimesRow> TopTimesPageModel::rows(const TopTimesState& state) const
{
    TopTimesWindow window;
    // With no current interval, intervalStart keeps its default value.
    if (const auto interval = m_dataWindow.currentInterval())
        window.intervalStart = interval->start;
    window.windowEnd = m_dataWindow.windowEndDate();
    return topTimesRows(state, m_store.db(), m_store.index(), window);
}

void TopTimesPageModel::openOnAnEventWithTimes()
{
    if (m_store.db().results.isEmpty() || !rows().isEmpty())
        return;
    // The chosen course is tried first, then the others in fixed order: for LCM the search runs
    // LCM, SCY, SCM.
    std::vector<Course> courses{m_state.course};
    for (const Course c : {Course::scy, Course::scm, Course::lcm})
        if (c != m_state.course)
            courses.push_back(c);
    for (const Course course : courses) {
        for (const EventKey& key : shownEventChoices(course)) {
            if (key.isRelay)
                continue;
            // Each trial starts from the current state, so the filter, Since and the other choices
            // still apply and an event counts only if it has rows under them. The full row list is
            // built for each candidate until one fits.
            TopTimesState next = m_state;
            next.course = course;
            next.eventKey = key;
            next.showRelays = false;
            // The trials touch only the copy; changed() goes out once, for the match. When no
            // event has rows, the state stays as it was.
            if (!rows(next).isEmpty()) {
                update(std::move(next));
                return;
            }
        }
    }
}

const std::vector<TopTimesColumn>& TopTimesPageModel::columns()
{
    // The view's table model picks its cell values by position in this list, so a reordering must
    // be matched there. Changing an ID orphans its stored entry, and that column returns to shown
    // and unplaced.
    static const std::vector<TopTimesColumn> list{
        {"#", "rank", 22, false, 30},         {"Athlete / Relay", "name", 120, true, 220},
        {"Age", "Age", 26, false, 40},        {"Team", "Team", 32, false, 60},
        {"Time", "time", 52, false, 100},     {"Std", "tag", 28, false, 56},
        {"Meet", "Meet", 60, false, 200},     {"Date", "Date", 44, false, 84},
    };
    return list;
}

TopTimesColumnLayout TopTimesPageModel::loadColumnLayout(UserDefaults& defaults)
{
    // Stored: column ID → {"shown": bool, "position": number}.
    const QJsonObject stored = QJsonDocument::fromJson(defaults.stringValue(columnsKey).toUtf8()).object();
    // Sorts by position and keeps columns that share one, in columns() order. With "time" at 0,
    // "rank" at 1 and nothing else stored, the result is time, rank, then the rest in their usual
    // order.
    std::multimap<double, std::pair<QString, bool>> placed;
    std::vector<std::pair<QString, bool>> unplaced;
    for (const TopTimesColumn& column : columns()) {
        const QString id = QString::fromLatin1(column.id);
        const QJsonObject entry = stored.value(id).toObject();
        const bool shown = entry.value(QStringLiteral("shown")).toBool(true);
        const QJsonValue position = entry.value(QStringLiteral("position"));
        // A NaN key would break the ordering the map relies on.
        if (position.isDouble() && std::isfinite(position.toDouble()))
            placed.emplace(position.toDouble(), std::make_pair(id, shown));
        else
            unplaced.emplace_back(id, shown);
    }
    TopTimesColumnLayout layout;
    for (const auto& [position, column] : placed)
        layout.columns.push_back(column);
    layout.columns.insert(layout.columns.end(), unplaced.begin(), unplaced.end());
    return layout;
}

void TopTimesPageModel::saveColumnLayout(const TopTimesColumnLayout& layout, UserDefaults& defaults)
{
    QJsonObject stored;
    // The index becomes the position, so the third column is stored as 2 and loading restores the
    // same order.
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        stored.insert(layout.columns[i].first,
                      QJsonObject{{QStringLiteral("shown"), layout.columns[i].second},
                                  {QStringLiteral("position"), double(i)}});
    }
    defaults.setValue(columnsKey, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

} // namespace qvl
