/*
 * Reads and writes one stored time-standard set for the editor's views. Reads fetch the set anew
 * through m_set, and the course and gender that pick cut lists and rows come from the page.
 * Changes go back through m_set: whole-set updates for the typed fields, named edits for rows and
 * designators, and a single-row write for a cut. setCut also records the store's revisions around
 * its write, which lets the grid redraw one row, and setCutText keeps the reason when a typed cut
 * is unreadable.
 */
#include "views/performance/standard_set_editor_model.h"

#include "model/localization.h"
#include "model/standard_events.h"
#include "model/swim_time.h"
#include "store/store_face.h"
#include "views/performance/standards_page_model.h"
#include "views/performance/typed_values.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

// The gender is left out, so callers must compare rows of one gender only. A row for ages 11 to 12
// ends in "|11-12", an open one in "|0-109".
QString rowKey(Stroke stroke, qint64 distance, bool isRelay, qint64 lowAge, qint64 highAge)
{
    return EventKey{stroke, distance, isRelay}.id() + QLatin1Char('|') + QString::number(lowAge) +
           QLatin1Char('-') + QString::number(highAge);
}

} // namespace

qint64 addStandardEventRows(TimeStandardSet& set, Gender gender, Course course)
{
    QSet<QString> have;
    for (const StandardRow& row : set.rows)
        if (row.gender == gender)
            have.insert(rowKey(row.stroke, row.distance, row.isRelay, row.lowAge, row.highAge));
    qint64 added = 0;
    for (const EventKey& event : standardEvents(course)) {
        // The key holds no course, since a row keeps a list of cuts per course: an event added for
        // one course is not added again for another. The ages 0 and 109 must be those
        // appendOpenEventRow gives, or a second call would add the same rows again.
        if (have.contains(rowKey(event.stroke, event.distance, event.isRelay, 0, 109)))
            continue;
        appendOpenEventRow(set.rows, gender, event);
        ++added;
    }
    return added;
}

StandardSetEditorModel::StandardSetEditorModel(StoreFace& store, StandardsPageModel& page, const QUuid& setID)
    : m_store(store), m_page(page), m_set(store, setID, localized(QStringLiteral("Edit Time Standard")))
{
}

const TimeStandardSet& StandardSetEditorModel::set() const
{
    return m_set.get();
}

Course StandardSetEditorModel::course() const
{
    return m_page.course();
}

Gender StandardSetEditorModel::gender() const
{
    return m_page.gender();
}

void StandardSetEditorModel::writeSet(const TimeStandardSet& set)
{
    m_set.write(set);
}

void StandardSetEditorModel::setName(const QString& text)
{
    m_set.update([&](TimeStandardSet& edited) { edited.name = text; });
}

void StandardSetEditorModel::setYear(const QString& text)
{
    m_set.update([&](TimeStandardSet& edited) { edited.year = text; });
}

void StandardSetEditorModel::setDescription(const QString& text)
{
    m_set.update([&](TimeStandardSet& edited) { edited.description = text; });
}

void StandardSetEditorModel::setDesignatorCode(const QUuid& designatorID, const QString& text)
{
    TimeStandardSet edited = set();
    for (Designator& d : edited.designators) {
        if (d.id == designatorID) {
            // Cut after upper-casing, which can lengthen the text: "maß1" becomes "MASS1" and then
            // "MASS".
            d.code = text.toUpper().left(4);
            break;
        }
    }
    writeSet(edited);
}

void StandardSetEditorModel::addDesignator()
{
    (void)m_set.edit(QStringLiteral("Add Designator"), [](TimeStandardSet& set) {
        set.designators.push_back(
            {QUuid::createUuid(), QStringLiteral("D") + QString::number(set.designators.size() + 1), QString()});
    });
}

void StandardSetEditorModel::removeDesignator()
{
    (void)m_set.edit(QStringLiteral("Remove Designator"), [](TimeStandardSet& set) {
        // Since the cuts stay in the rows, a designator added later in the same column shows them
        // again.
        if (set.designators.size() >= 2)
            set.designators.pop_back();
    });
}

void StandardSetEditorModel::addEventRows()
{
    const Gender chosenGender = gender();
    const Course chosenCourse = course();
    (void)m_set.edit(QStringLiteral("Add Event Rows"),
                     [&](TimeStandardSet& set) { addStandardEventRows(set, chosenGender, chosenCourse); });
}

void StandardSetEditorModel::removeRow(const QUuid& rowID)
{
    (void)m_set.edit(QStringLiteral("Remove Event Row"), [&](TimeStandardSet& set) {
        // Matching by ID removes nothing when the row has already gone.
        set.rows.removeIf([&](const StandardRow& row) { return row.id == rowID; });
    });
}

std::vector<const StandardRow*> StandardSetEditorModel::visibleRows() const
{
    return rowsByAgeThenEvent(set().rows, gender());
}

std::vector<qsizetype> StandardSetEditorModel::visibleRowPositions() const
{
    return rowPositionsByAgeThenEvent(set().rows, gender());
}

const StandardRow* StandardSetEditorModel::row(const QUuid& rowID, qsizetype hint) const
{
    const qsizetype position = m_set.rowPosition(rowID, hint);
    // The pointer leads into the set as it is stored now, so fetch it again after a write.
    return position < 0 ? nullptr : &set().rows[position];
}

double StandardSetEditorModel::cut(const QUuid& rowID, qint64 column, qsizetype hint) const
{
    // Tested before the cast to size_t, which would turn -1 into a huge index.
    if (column < 0)
        return 0;
    const StandardRow* found = row(rowID, hint);
    const size_t courseIndex = size_t(course());
    // A row read from a file may hold fewer course lists or entries.
    if (!found || courseIndex >= found->faster.size())
        return 0;
    const double value = found->faster[courseIndex][size_t(column)];
    // A NaN or infinity counts as no cut, which also keeps the difference taken in setCutText a
    // real number.
    return std::isfinite(value) ? value : 0;
}

void StandardSetEditorModel::setCut(const QUuid& rowID, qint64 column, double seconds, qsizetype hint)
{
    const qsizetype position = m_set.rowPosition(rowID, hint);
    if (position < 0)
        return;
    StandardRow edited = set().rows[position];
    edited.setFaster(seconds, course(), column);
    // Said before the write: the views redraw while the store reports it.
    // An edit raises the revision by one.
    const quint64 before = m_store.revision();
    m_lastCutWrite = CutWrite{before, before + 1, rowID};
    // The run is the cell's: the first cut typed into an empty cell
    // lengthens the row's list, which its values alone would tell apart
    // from the keys after it.
    m_set.writeRow(position, std::move(edited),
                   QStringLiteral("faster/%1/%2").arg(int(course())).arg(column));
    // The revision did not rise by exactly one, so the record does not describe this write alone.
    // Forgetting it makes the grid refresh in full.
    if (m_store.revision() != before + 1)
        m_lastCutWrite.reset();
}

bool StandardSetEditorModel::setCutText(const QUuid& rowID, qint64 column, const QString& text, qsizetype hint)
{
    const std::optional<double> seconds = readTypedTime(text);
    if (!seconds) {
        m_cutProblem =
            notATimeText(text, localized(QStringLiteral("cut")), displaySwimTime(cut(rowID, column, hint), true));
        return false;
    }
    // Cleared before the comparison, so a time equal to the stored cut also ends an earlier
    // complaint. Retyping a stored 65.43 then writes nothing, while 65.44 goes on to setCut.
    m_cutProblem.clear();
    // As the time field does: only a change of more than 0.0001 s is written.
    if (std::abs(*seconds - cut(rowID, column, hint)) <= 0.0001)
        return true;
    setCut(rowID, column, *seconds, hint);
    return true;
}

} // namespace qvl
