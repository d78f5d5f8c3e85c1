/*
 * Lists the time standard sets of the open database and turns the page's commands into store
 * edits. The list is read from the store on each call, so no copy here can go stale. Adding and
 * duplicating write first and select the new IDs only once the store has accepted the edit; a
 * refused edit leaves the selection alone. Course and gender live only in this object and share
 * one change signal.
 */
#include "views/performance/standards_page_model.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"

namespace qvl {

StandardsPageModel::StandardsPageModel(StoreFace& store, QObject* parent) : SetListModel(store, parent) {}

QList<SetListRow> StandardsPageModel::rows() const
{
    QList<SetListRow> out;
    for (const TimeStandardSet& set : store().db().standards) {
        QStringList codes;
        for (const Designator& d : set.designators)
            codes << d.code;
        // One arg call fills both places, so a code that itself contains "%2" stays as typed.
        // Codes A and BB with 40 rows give "A BB · 40 events"; the number counts rows.
        out.push_back({set.id, set.name,
                       localized(QStringLiteral("%1 · %2 events"))
                           .arg(codes.join(QLatin1Char(' ')), QString::number(set.rows.size()))});
    }
    return out;
}

void StandardsPageModel::setCourse(Course course)
{
    // Setting the current value again emits nothing, which stops a listener that writes the value
    // back from looping.
    if (course == m_course)
        return;
    m_course = course;
    Q_EMIT optionsChanged();
}

void StandardsPageModel::setGender(Gender gender)
{
    if (gender == m_gender)
        return;
    m_gender = gender;
    Q_EMIT optionsChanged();
}

QString StandardsPageModel::emptyMessage() const
{
    return QStringLiteral("Import Hy-Tek .STD files (USA-S motivational AAAA…B, LSC champs, etc.) or build your own "
                          "set. Tags appear next to times everywhere in the app.");
}

void StandardsPageModel::newSet()
{
    TimeStandardSet set;
    set.name = QStringLiteral("New Standards");
    set.designators.push_back({QUuid::createUuid(), QStringLiteral("CUT"), QString()});
    if (!edits::saveStandardSet(store(), set))
        return;
    setSelection({set.id});
}

void StandardsPageModel::duplicate(const QSet<QUuid>& ids)
{
    QList<TimeStandardSet> copies;
    // Walking the stored list, not the unordered ID set, keeps the copies in stored order; IDs no
    // longer stored are skipped.
    for (const TimeStandardSet& set : store().db().standards) {
        if (!ids.contains(set.id))
            continue;
        TimeStandardSet copy = set;
        copy.id = QUuid::createUuid();
        copy.name += QStringLiteral(" Copy");
        for (Designator& d : copy.designators)
            d.id = QUuid::createUuid();
        for (StandardRow& r : copy.rows)
            r.id = QUuid::createUuid();
        copies.push_back(std::move(copy));
    }
    if (copies.isEmpty())
        return;
    // All copies go in with one edit, and the list is appended by copy, so its IDs can still be
    // read below for the selection.
    if (!store().mutate(duplicateActionName(QStringLiteral("Time Standard"), copies.size()),
                        [&](TeamDatabase& db) { db.standards.append(copies); }))
        return;
    QSet<QUuid> selected;
    for (const TimeStandardSet& copy : copies)
        selected.insert(copy.id);
    setSelection(selected);
}

bool StandardsPageModel::holdsSet(const QUuid& id) const
{
    for (const TimeStandardSet& set : store().db().standards)
        if (set.id == id)
            return true;
    return false;
}

bool StandardsPageModel::removeStoredSets(const QSet<QUuid>& ids)
{
    return edits::deleteStandards(store(), ids);
}

} // namespace qvl
