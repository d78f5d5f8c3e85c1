#include "views/performance/record_set_editor_model.h"

#include "analysis/record_match.h"
#include "model/localization.h"
#include "model/standard_events.h"
#include "store/database_store.h"
#include "ui/list_commands.h"
#include "views/performance/records_page_model.h"
#include "views/performance/typed_values.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

RecordSet* findIn(TeamDatabase& db, const QUuid& id)
{
    for (RecordSet& set : db.recordSets)
        if (set.id == id)
            return &set;
    return nullptr;
}

} // namespace

qint64 addStandardEventRows(RecordSet& set, Gender gender)
{
    QSet<QString> have;
    for (const RecordRow& row : set.rows)
        if (row.gender == gender)
            have.insert(EventKey{row.stroke, row.distance, row.isRelay}.id());
    qint64 added = 0;
    for (const EventKey& event : standardEvents(set.course)) {
        if (have.contains(event.id()))
            continue;
        RecordRow row;
        row.gender = gender;
        row.stroke = event.stroke;
        row.distance = event.distance;
        row.isRelay = event.isRelay;
        row.lowAge = 0;
        row.highAge = 109;
        set.rows.push_back(std::move(row));
        ++added;
    }
    return added;
}

void removeRows(RecordSet& set, const QSet<QUuid>& ids)
{
    std::erase_if(set.rows, [&](const RecordRow& row) { return ids.contains(row.id); });
}

void clearRows(RecordSet& set, const QSet<QUuid>& ids)
{
    for (RecordRow& row : set.rows) {
        if (!ids.contains(row.id))
            continue;
        row.time = 0;
        row.holder.clear();
        row.team.clear();
        row.meetName.clear();
        row.date.reset();
    }
}

RecordSetEditorModel::RecordSetEditorModel(DatabaseStore& store, RecordsPageModel& page, const QUuid& setID)
    : m_store(store), m_page(page), m_setID(setID),
      m_confirm([](qint64 count, const QString& singular) { return confirmDelete(count, singular); })
{
    m_standBy.course = Course::scy;
    m_standBy.flag = QStringLiteral("*");
}

const RecordSet* RecordSetEditorModel::findStored() const
{
    for (const RecordSet& set : m_store.db().recordSets)
        if (set.id == m_setID)
            return &set;
    return nullptr;
}

const RecordSet& RecordSetEditorModel::set() const
{
    const RecordSet* stored = findStored();
    return stored ? *stored : m_standBy;
}

Gender RecordSetEditorModel::gender() const
{
    return m_page.gender();
}

void RecordSetEditorModel::writeSet(const RecordSet& set)
{
    if (!findStored())
        return;
    m_store.mutateWithoutUndo([&](TeamDatabase& db) {
        if (RecordSet* stored = findIn(db, m_setID))
            *stored = set;
    });
}

void RecordSetEditorModel::setName(const QString& text)
{
    RecordSet edited = set();
    edited.name = text;
    writeSet(edited);
}

void RecordSetEditorModel::setCourse(Course course)
{
    RecordSet edited = set();
    edited.course = course;
    writeSet(edited);
}

void RecordSetEditorModel::setYear(const QString& text)
{
    RecordSet edited = set();
    edited.year = text;
    writeSet(edited);
}

std::vector<const RecordRow*> RecordSetEditorModel::visibleRows() const
{
    const Gender chosen = gender();
    std::vector<const RecordRow*> rows;
    for (const RecordRow& row : set().rows)
        if (row.gender == chosen)
            rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const RecordRow* a, const RecordRow* b) {
        if (a->lowAge != b->lowAge)
            return a->lowAge < b->lowAge;
        return eventOrderKey(a->stroke, a->distance, a->isRelay) < eventOrderKey(b->stroke, b->distance, b->isRelay);
    });
    return rows;
}

RecordRow RecordSetEditorModel::row(const QUuid& id) const
{
    for (const RecordRow& r : set().rows)
        if (r.id == id)
            return r;
    return RecordRow{};
}

void RecordSetEditorModel::writeRow(const RecordRow& row)
{
    RecordSet edited = set();
    for (RecordRow& r : edited.rows) {
        if (r.id == row.id) {
            r = row;
            break;
        }
    }
    writeSet(edited);
}

bool RecordSetEditorModel::setTimeText(const QUuid& id, const QString& text)
{
    const std::optional<double> seconds = readTypedTime(text);
    if (!seconds)
        return false;
    RecordRow edited = row(id);
    if (std::abs(*seconds - edited.time) <= 0.0001)
        return true;
    edited.time = *seconds;
    writeRow(edited);
    return true;
}

bool RecordSetEditorModel::setScoreText(const QUuid& id, const QString& text)
{
    const std::optional<double> points = readTypedScore(text);
    if (!points)
        return false;
    RecordRow edited = row(id);
    if (*points == edited.time)
        return true;
    edited.time = *points;
    writeRow(edited);
    return true;
}

template <typename F>
void RecordSetEditorModel::editStoredSet(const QString& actionName, F change)
{
    m_store.mutate(actionName, [&](TeamDatabase& db) {
        if (RecordSet* stored = findIn(db, m_setID))
            change(*stored);
    });
}

void RecordSetEditorModel::addStandardEvents()
{
    const Gender chosen = gender();
    editStoredSet(QStringLiteral("Add Record Rows"), [&](RecordSet& set) { addStandardEventRows(set, chosen); });
}

int RecordSetEditorModel::findRecords()
{
    // The matches come from the database as it is now, before the edit.
    const RecordSet current = set();
    std::vector<RecordMatch> matches;
    if (exists())
        matches = recordMatches(current, std::nullopt, m_store.db(), m_store.index(), std::nullopt);
    int changed = 0;
    const DatabaseIndex& index = m_store.index();
    editStoredSet(QStringLiteral("Find Record"),
                  [&](RecordSet& set) { changed = applyRecordMatches(set, matches, index); });
    m_store.postMessage(QStringLiteral("Find Record"),
                        localized(QStringLiteral("%1 record(s) updated from the results database."))
                            .arg(QString::number(changed)));
    return changed;
}

void RecordSetEditorModel::openRecordMatch()
{
    m_page.setShowMatch(true);
}

void RecordSetEditorModel::removeRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    editStoredSet(ids.size() == 1 ? QStringLiteral("Remove Record Row") : QStringLiteral("Remove Record Rows"),
                  [&](RecordSet& set) { qvl::removeRows(set, ids); });
    m_rowSelection -= ids;
}

void RecordSetEditorModel::clearRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    editStoredSet(ids.size() == 1 ? QStringLiteral("Clear Record") : QStringLiteral("Clear Records"),
                  [&](RecordSet& set) { qvl::clearRows(set, ids); });
}

bool RecordSetEditorModel::confirmRemoveRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty() || !m_confirm(ids.size(), QStringLiteral("record row")))
        return false;
    removeRows(ids);
    return true;
}

QSet<QUuid> RecordSetEditorModel::menuTargets(const std::optional<QUuid>& clicked) const
{
    if (!clicked)
        return {};
    if (m_rowSelection.contains(*clicked))
        return m_rowSelection;
    return {*clicked};
}

} // namespace qvl
