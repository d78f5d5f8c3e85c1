/*
 * Reads and writes time-standard sets as JSON, stores single cut times, and derives column labels
 * and row order. A set's reader hands each designator and row to that type's own fromJson, and
 * toJson walks back the same way, so a key renamed on one side must be renamed on the other. Times
 * sit in one list per course, addressed by the column index of a designator. That index links rows
 * to designators: a reordered designator list changes what each stored time means.
 */
#include "model/time_standard_set.h"

#include "model/json_set_coding.h"
#include "model/standard_events.h"
#include "model/text_fields.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace {

void setTime(std::vector<CutTimes>& table, double seconds, Course course, qint64 designatorIndex)
{
    // Has to come before the cast below: as size_t, -1 would turn into the largest possible column
    // index.
    if (designatorIndex < 0)
        return;
    // The case index doubles as the list index: scy 0, scm 1, lcm 2. A row read with one list and
    // given an lcm time grows from one list to three, the scm list staying empty.
    const size_t courseIndex = size_t(caseIndex(course));
    // Rows read from a document may hold fewer course lists than three.
    if (table.size() <= courseIndex)
        table.resize(courseIndex + 1);
    table[courseIndex].set(size_t(designatorIndex), seconds);
}

} // namespace

void StandardRow::setFaster(double seconds, Course course, qint64 designatorIndex)
{
    setTime(faster, seconds, course, designatorIndex);
}

void StandardRow::setSlower(double seconds, Course course, qint64 designatorIndex)
{
    setTime(slower, seconds, course, designatorIndex);
}

Designator Designator::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Designator");
    Designator d;
    d.id = r.required<QUuid>("id");
    d.code = r.required<QString>("code");
    d.description = r.required<QString>("description");
    return d;
}

QJsonValue Designator::toJson() const
{
    JsonObjectWriter w("Designator");
    w.write("id", id);
    w.write("code", code);
    w.write("description", description);
    return w;
}

// Distance and ages are stored as read, with no comparison between lowAge and highAge.
StandardRow StandardRow::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "StandardRow");
    StandardRow s;
    s.id = r.required<QUuid>("id");
    s.gender = r.required<Gender>("gender");
    s.stroke = r.required<Stroke>("stroke");
    s.distance = r.required<qint64>("distance");
    s.lowAge = r.required<qint64>("lowAge");
    s.highAge = r.required<qint64>("highAge");
    s.isRelay = r.required<bool>("isRelay");
    s.faster = r.required<std::vector<CutTimes>>("faster");
    s.slower = r.required<std::vector<CutTimes>>("slower");
    return s;
}

QJsonValue StandardRow::toJson() const
{
    JsonObjectWriter w("StandardRow");
    w.write("id", id);
    w.write("gender", gender);
    w.write("stroke", stroke);
    w.write("distance", distance);
    w.write("lowAge", lowAge);
    w.write("highAge", highAge);
    w.write("isRelay", isRelay);
    w.write("faster", faster);
    w.write("slower", slower);
    return w;
}

TimeStandardSet TimeStandardSet::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "TimeStandardSet");
    TimeStandardSet s;
    s.id = r.required<QUuid>("id");
    s.name = r.required<QString>("name");
    s.year = r.required<QString>("year");
    s.description = r.required<QString>("description");
    s.designators = r.required<std::vector<Designator>>("designators");
    s.rows = r.required<StandardRows>("rows");
    s.notes = r.required<QString>("notes");
    s.createdAt = r.required<QDateTime>("createdAt");
    return s;
}

QJsonValue TimeStandardSet::toJson() const
{
    JsonObjectWriter w("TimeStandardSet");
    w.write("id", id);
    w.write("name", name);
    w.write("year", year);
    w.write("description", description);
    w.write("designators", designators);
    w.write("rows", rows);
    w.write("notes", notes);
    w.write("createdAt", createdAt);
    return w;
}

QStringList TimeStandardSet::designatorLabels() const
{
    QStringList labels;
    labels.reserve(qsizetype(designators.size()));
    // The labels so far, looked up in constant time: a set may have thousands
    // of columns.
    QSet<QString> taken;
    taken.reserve(qsizetype(designators.size()));
    for (size_t i = 0; i < designators.size(); ++i) {
        const QString column = QString::number(i + 1);
        QString label = trimmedSpacesAndTabs(designators[i].code);
        // A blank code in column 2 becomes "L2". It passes the same check as a typed code, so if
        // column 1 is already named "L2" it ends up as "L22".
        if (label.isEmpty())
            label = QLatin1Char('L') + column;
        // Appended once, a column number can make the label of a later
        // column ("A", "A3", "A" would give "A3" twice and one column would
        // be lost wherever labels name columns): append it until it is free.
        while (taken.contains(label))
            label += column;
        // With the codes "A", "A3", "A" the third label goes from "A" to "A3" to "A33", which is
        // free. The loop ends because each pass lengthens the label and the set of taken ones is
        // finite.
        taken.insert(label);
        labels.append(label);
    }
    return labels;
}

void sortStandardRowsByEvent(StandardRows& rows)
{
    // Gender and age band are not passed to the key, so rows that differ only in those compare
    // equal and stay in place.
    rows.stableSortBy([](const StandardRow& a, const StandardRow& b) {
        return eventOrderKey(a.stroke, a.distance, a.isRelay) < eventOrderKey(b.stroke, b.distance, b.isRelay);
    });
}

void TimeStandardSet::removeEmptyRows()
{
    const std::size_t columns = designators.empty() ? 1 : designators.size();
    auto holdsTime = [columns](const std::vector<CutTimes>& grid) {
        // Both limits matter: a row may hold fewer than three lists, and a list past the third is
        // ignored.
        for (std::size_t course = 0; course < 3 && course < grid.size(); ++course)
            for (const CutTimes::Time& t : grid[course].times()) {
                // Stopping here relies on times() listing its entries by ascending column. With
                // three designators, a time in column 3 or later does not keep the row.
                if (t.column >= columns)
                    break;
                // A stored 0 is the mark for no time, so it must not keep a row alive.
                if (t.seconds != 0)
                    return true;
            }
        return false;
    };
    // A time in either grid is enough, so a row with only a slower cut stays.
    rows.removeIf([&](const StandardRow& row) { return !holdsTime(row.faster) && !holdsTime(row.slower); });
}

} // namespace qvl
