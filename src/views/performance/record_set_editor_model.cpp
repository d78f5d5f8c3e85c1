/*
 * Turns the editor's actions into edits of one record set in the store, and keeps what does not
 * belong in the database: the selected rows, the last typing problem and the running record
 * search. Edits pass through m_set, either as plain writes of typed values or as named steps such
 * as "Clear Record". A search has two halves: findRecords notes the store's revision and starts
 * the run, and findFinished applies the matches once the run reports its end. The free functions
 * at the top change a plain RecordSet, so they can work inside such an edit.
 */
#include "views/performance/record_set_editor_model.h"

#include "model/pluralized_count.h"
#include "analysis/record_match.h"
#include "model/localization.h"
#include "model/standard_events.h"
#include "model/swim_time.h"
#include "store/store_face.h"
#include "ui/list_commands.h"
#include "views/performance/records_page_model.h"
#include "views/performance/typed_values.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

// What the editor shows once its set is gone.
RecordSet standBySet()
{
    RecordSet set;
    set.course = Course::scy;
    set.flag = QStringLiteral("*");
    return set;
}

} // namespace

// Adds the standard events of the set's course that the given gender lacks and returns how many
// were added. Rows of other genders do not count: with 3 of 20 events present for women, 17 are
// added for them even if the men have all 20.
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
        appendOpenEventRow(set.rows, gender, event);
        ++added;
    }
    return added;
}

void removeRows(RecordSet& set, const QSet<QUuid>& ids)
{
    std::erase_if(set.rows, [&](const RecordRow& row) { return ids.contains(row.id); });
}

// Empties the record but keeps the row with its id, event and age range. A time of 0 is the empty
// value, which setScoreText also treats as no kept score.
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

RecordSetEditorModel::RecordSetEditorModel(StoreFace& store, RecordsPageModel& page, const QUuid& setID)
    : m_store(store), m_page(page), m_set(store, setID, localized(QStringLiteral("Edit Record Set")), standBySet()),
      m_confirm([](qint64 count, const QString& singular) { return confirmDelete(count, singular); }),
      m_find(std::make_unique<RecordMatchRun>())
{
    // The run is its own context object, so the connection ends when the run is destroyed along
    // with this model.
    QObject::connect(m_find.get(), &RecordMatchRun::finished, m_find.get(), [this] { findFinished(); });
}

RecordSetEditorModel::~RecordSetEditorModel() = default;

const RecordSet& RecordSetEditorModel::set() const
{
    return m_set.get();
}

Gender RecordSetEditorModel::gender() const
{
    return m_page.gender();
}

void RecordSetEditorModel::writeSet(const RecordSet& set)
{
    m_set.write(set);
}

void RecordSetEditorModel::setName(const QString& text)
{
    m_set.update([&](RecordSet& edited) { edited.name = text; });
}

void RecordSetEditorModel::setCourse(Course course)
{
    m_set.update([&](RecordSet& edited) { edited.course = course; });
}

void RecordSetEditorModel::setYear(const QString& text)
{
    m_set.update([&](RecordSet& edited) { edited.year = text; });
}

// The pointers refer to rows inside the stored set and may dangle after the next edit; take ids or
// copies, as RecordRowsModel does.
std::vector<const RecordRow*> RecordSetEditorModel::visibleRows() const
{
    return rowsByAgeThenEvent(set().rows, gender());
}

// An id that is not in the set gives a default row, so callers that must know whether the row
// exists have to check its id.
RecordRow RecordSetEditorModel::row(const QUuid& id) const
{
    for (const RecordRow& r : set().rows)
        if (r.id == id)
            return r;
    return RecordRow{};
}

// Writes a copy of the whole set with the row of the same id replaced. If no row has that id, the
// set is written as it was.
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
    if (!seconds) {
        m_typedProblem = notATimeText(text, localized(QStringLiteral("record")), displaySwimTime(row(id).time, true));
        return false;
    }
    m_typedProblem.clear();
    RecordRow edited = row(id);
    // Text cannot carry every digit of a stored time. A typed 65.32 against a stored 65.32004
    // differs by 0.00004 and counts as unchanged, while 65.33 is written. Either way the text was
    // readable, so the result is true.
    if (std::abs(*seconds - edited.time) <= 0.0001)
        return true;
    edited.time = *seconds;
    writeRow(edited);
    return true;
}

bool RecordSetEditorModel::setScoreText(const QUuid& id, const QString& text)
{
    const std::optional<double> points = readTypedScore(text);
    if (!points) {
        // The message names the score that stays in place; with none above 0 it gets an empty
        // text.
        const double kept = row(id).time;
        m_typedProblem =
            notAScoreText(text, localized(QStringLiteral("record")), kept > 0 ? scoreText(kept) : QString());
        return false;
    }
    m_typedProblem.clear();
    RecordRow edited = row(id);
    if (*points == edited.time)
        return true;
    edited.time = *points;
    writeRow(edited);
    return true;
}

void RecordSetEditorModel::addStandardEvents()
{
    const Gender chosen = gender();
    (void)m_set.edit(QStringLiteral("Add Record Rows"), [&](RecordSet& set) { addStandardEventRows(set, chosen); });
}

void RecordSetEditorModel::findRecords()
{
    if (m_find->isRunning())
        return;
    // The count stays empty until a search has ended, so a cancelled one is not mistaken for one
    // that found nothing.
    m_lastFindCount.reset();
    // A gone set still makes its step (of no change), as the action was asked
    // for; an empty search gives it.
    const RecordSet* current = m_set.find();
    // Noted right before the start, so findFinished can tell whether the database is still the one
    // that was searched.
    m_findRevision = m_store.revision();
    m_find->start(current ? *current : RecordSet(), std::nullopt, m_store.db(), true);
}

void RecordSetEditorModel::findFinished()
{
    // A cancelled run leaves the set and the empty count as they are.
    if (m_find->wasCancelled())
        return;
    const std::vector<RecordMatchKey> matches = m_find->takeMatches();
    int changed = 0;
    // The swims are read from the database as it is now: one removed while
    // the find ran is not written.
    const TeamDatabase& db = m_store.db();
    // The find's own index while the database is the one it searched; the
    // store's otherwise.
    const bool unchanged = m_store.revision() == m_findRevision && m_find->index();
    const DatabaseIndex& index = unchanged ? *m_find->index() : m_store.index();
    // Worked out first, on a copy: a find that changes nothing is no edit, and
    // says that nothing was found rather than "0 records updated".
    if (const RecordSet* stored = m_set.find()) {
        // The whole sets are compared, not the number of updated records, so a search that changes
        // only tie marks still goes on to the edit.
        RecordSet trial = *stored;
        applyRecordMatches(trial, matches, db, index);
        if (trial == *stored) {
            m_lastFindCount = 0;
            m_store.postNotice(QStringLiteral("Find Record"),
                               localized(QStringLiteral("No swim in the results database beats or ties a record of "
                                                        "this set: nothing was updated.")));
            return;
        }
    }
    // If the edit is not made, no message is posted and the count stays empty.
    if (!m_set.edit(QStringLiteral("Find Record"),
                    [&](RecordSet& set) { changed = applyRecordMatches(set, matches, db, index); }))
        return;
    m_lastFindCount = changed;
    if (changed == 0) {
        // Only tie marks changed: no record was updated, and no success is told.
        m_store.postNotice(QStringLiteral("Find Record"),
                           localized(QStringLiteral("No record was updated from the results database; records that a "
                                                    "swim ties are marked as ties.")));
        return;
    }
    m_store.postMessage(QStringLiteral("Find Record"),
                        (changed == 1 ? localized(QStringLiteral("%1 record updated from the results database."))
                                      : localized(QStringLiteral("%1 records updated from the results database.")))
                            .arg(QString::number(changed)));
}

void RecordSetEditorModel::openRecordMatch()
{
    m_page.setShowMatch(true);
}

void RecordSetEditorModel::removeRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The qualified name is needed because the member function of the same name hides the free
    // one. The ids leave the selection only after the edit was made, so a failed removal keeps the
    // rows selected.
    if (!m_set.edit(ids.size() == 1 ? QStringLiteral("Remove Record Row") : QStringLiteral("Remove Record Rows"),
                    [&](RecordSet& set) { qvl::removeRows(set, ids); }))
        return;
    m_rowSelection -= ids;
}

void RecordSetEditorModel::clearRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    (void)m_set.edit(ids.size() == 1 ? QStringLiteral("Clear Record") : QStringLiteral("Clear Records"),
                     [&](RecordSet& set) { qvl::clearRows(set, ids); });
}

// Returns false for no ids or a declined question. True means that the removal was confirmed and
// tried.
bool RecordSetEditorModel::confirmRemoveRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty() || !m_confirm(ids.size(), QStringLiteral("record row")))
        return false;
    removeRows(ids);
    return true;
}

// With A and B selected, a click on B applies to both, a click on C to C alone, and a click beside
// the rows to nothing. The selection itself is not changed.
QSet<QUuid> RecordSetEditorModel::menuTargets(const std::optional<QUuid>& clicked) const
{
    if (!clicked)
        return {};
    if (m_rowSelection.contains(*clicked))
        return m_rowSelection;
    return {*clicked};
}

} // namespace qvl
