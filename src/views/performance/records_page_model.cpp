/*
 * Supplies the Records page with its list of sets and carries out the page's actions on them.
 * Reads go to the store's database on each call; changes go through the store's mutate or the
 * record edits, and a refused add or copy leaves the selection as it was. After a successful one,
 * the new sets become the selection, by ID. Gender and the match-sheet flag are plain page state
 * whose setters signal just real changes.
 */
#include "views/performance/records_page_model.h"

#include "model/pluralized_count.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "store/edits/record_edits.h"

#include <QKeySequence>

namespace qvl {

namespace records_page_model {
namespace {

// "SCY", "SCM", "LCM".
QString courseAbbreviation(Course course)
{
    switch (course) {
    case Course::scy:
        return QStringLiteral("SCY");
    case Course::scm:
        return QStringLiteral("SCM");
    case Course::lcm:
        return QStringLiteral("LCM");
    }
    return {};
}

} // namespace
} // namespace records_page_model

QString undoShortcutText()
{
    return QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText);
}

RecordsPageModel::RecordsPageModel(StoreFace& store, QObject* parent) : SetListModel(store, parent) {}

QList<SetListRow> RecordsPageModel::rows() const
{
    QList<SetListRow> out;
    // The count takes in all rows of a set, whichever gender the page shows.
    for (const RecordSet& set : store().db().recordSets)
        out.push_back({set.id, set.name,
                       localized(QStringLiteral("%1 · %2 records"))
                           .arg(records_page_model::courseAbbreviation(set.course), QString::number(set.rows.size()))});
    return out;
}

void RecordsPageModel::setGender(Gender gender)
{
    if (gender == m_gender)
        return;
    m_gender = gender;
    Q_EMIT optionsChanged();
}

void RecordsPageModel::setShowMatch(bool show)
{
    if (show == m_showMatch)
        return;
    m_showMatch = show;
    Q_EMIT showMatchChanged(show);
}

QString RecordsPageModel::emptyMessage() const
{
    return QStringLiteral("Import Hy-Tek .REC files or build team/pool/school record sets. Record Match finds results "
                          "that beat them; Find Record fills a set from your results.");
}

void RecordsPageModel::newSet()
{
    RecordSet set;
    set.name = QStringLiteral("Team Records");
    set.course = Course::scy;
    set.flag = QStringLiteral("*");
    // A refused edit must stop here, or the selection would name a set the database does not hold.
    if (!edits::saveRecordSet(store(), set))
        return;
    setSelection({set.id});
}

void RecordsPageModel::duplicate(const QSet<QUuid>& ids)
{
    // The copies are gathered before the edit, so the loop never walks the list being appended to.
    // They keep database order and end up after the existing sets.
    QList<RecordSet> copies;
    for (const RecordSet& set : store().db().recordSets) {
        if (!ids.contains(set.id))
            continue;
        RecordSet copy = set;
        copy.id = QUuid::createUuid();
        copy.name += QStringLiteral(" Copy");
        // Rows need IDs of their own, because the editor finds, rewrites and removes rows by ID.
        for (RecordRow& r : copy.rows)
            r.id = QUuid::createUuid();
        copies.push_back(std::move(copy));
    }
    // IDs that match no stored set make no undo step.
    if (copies.isEmpty())
        return;
    if (!store().mutate(duplicateActionName(QStringLiteral("Record Set"), copies.size()),
                        [&](TeamDatabase& db) { db.recordSets.append(copies); }))
        return;
    QSet<QUuid> selected;
    for (const RecordSet& copy : copies)
        selected.insert(copy.id);
    setSelection(selected);
}

void RecordsPageModel::openRecordMatch(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The selection comes first, so whoever reacts to the sheet's signal finds the set already
    // chosen.
    edit(ids);
    setShowMatch(true);
}

qint64 RecordsPageModel::removeDuplicates(const QSet<QUuid>& ids)
{
    QSet<QUuid> chosen = ids;
    if (chosen.isEmpty())
        for (const RecordSet& set : store().db().recordSets)
            chosen.insert(set.id);
    // Filled inside the edit and read after it. It counts over all chosen sets together: 2 rows
    // from one and 1 from another give 3 and the plural text.
    qint64 removed = 0;
    if (!store().mutate(QStringLiteral("Remove Duplicate Records"),
                        [&](TeamDatabase& db) { removed = removeDuplicateRecords(db, chosen); }))
        return 0;
    const QString detail =
        removed == 1 ? localized(QStringLiteral("%1 duplicate record removed. Edit ▸ Undo (%2) puts it back."))
                           .arg(QString::number(removed), undoShortcutText())
        : removed > 1 ? localized(QStringLiteral("%1 duplicate records removed. Edit ▸ Undo (%2) puts them back."))
                          .arg(QString::number(removed), undoShortcutText())
                    : localized(QStringLiteral("No duplicates found."));
    store().postMessage(QStringLiteral("Duplicate records"), detail);
    return removed;
}

bool RecordsPageModel::holdsSet(const QUuid& id) const
{
    for (const RecordSet& set : store().db().recordSets)
        if (set.id == id)
            return true;
    return false;
}

bool RecordsPageModel::removeStoredSets(const QSet<QUuid>& ids)
{
    return edits::deleteRecordSets(store(), ids);
}

} // namespace qvl
