/*
 * Holds the state of a list of set templates beside an editor: the records stay in the store,
 * while this class keeps just the selected IDs and the question callback. Adding and duplicating
 * build complete records with fresh IDs first, hand them to the store in one edit, and move the
 * selection to them once that edit succeeds. Deleting asks first and trims the selection after the
 * edit. Since selected IDs can outlive their records, editedTemplate looks the ID up again, and
 * placeholder gives the text for when there is no single record to edit.
 */
#include "views/training/templates/set_templates_sheet_model.h"

#include "analysis/practice/main_set_library.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "store/store_face.h"
#include "store/edits/training_edits.h"
#include "ui/alerts.h"

#include <QCollator>

#include <algorithm>

namespace qvl {

SetTemplatesSheetModel::SetTemplatesSheetModel(StoreFace& store) : m_store(store)
{
    m_confirm = [](const QString& message, const QString& detail, const QString& button) {
        return runConfirmAlert(message, detail, button);
    };
}

void SetTemplatesSheetModel::editFirst(const QSet<QUuid>& ids)
{
    // An empty set keeps the current selection. The check also protects the dereference below,
    // because min_element on an empty range returns the end iterator.
    if (ids.isEmpty())
        return;
    // QSet has no defined iteration order, so taking its first element could pick a different
    // template from one run to the next.
    m_selection = {*std::min_element(ids.cbegin(), ids.cend())};
}

QList<SetTemplateRecord> SetTemplatesSheetModel::sortedTemplates() const
{
    QList<SetTemplateRecord> sorted = m_store.db().setTemplates;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names differing only in case, such as "Sprint" and "sprint", compare equal, and the stable
    // sort leaves them in stored order. A record without a name is placed by its empty name, not
    // by the "Untitled set" that rowTitle shows.
    std::stable_sort(sorted.begin(), sorted.end(), [&collator](const SetTemplateRecord& a, const SetTemplateRecord& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return sorted;
}

QString SetTemplatesSheetModel::rowTitle(const SetTemplateRecord& record)
{
    return record.name.isEmpty() ? localized(QStringLiteral("Untitled set")) : record.name;
}

QString SetTemplatesSheetModel::rowDetail(const SetTemplateRecord& record)
{
    const QString focuses =
        record.focuses.isEmpty() ? localized(QStringLiteral("Any focus")) : record.focuses.join(QStringLiteral(", "));
    return QString::number(record.totalYards()) + QStringLiteral(" yd \u00B7 ") + focuses;
}

std::vector<std::pair<QString, std::vector<MainSetTemplate>>> SetTemplatesSheetModel::libraryGroups()
{
    return {{QStringLiteral("Distance"), MainSetLibrary::distance()},
            {QStringLiteral("Mid-Distance"), MainSetLibrary::midDistance()},
            {QStringLiteral("Sprint"), MainSetLibrary::sprint()},
            {QStringLiteral("Stroke"), MainSetLibrary::stroke()},
            {QStringLiteral("IM"), MainSetLibrary::im()},
            {QStringLiteral("Recovery"), MainSetLibrary::recovery()}};
}

QString SetTemplatesSheetModel::libraryItemTitle(const MainSetTemplate& set)
{
    return set.name + QStringLiteral(" (") + QString::number(set.minYards) + QStringLiteral("\u2013")
        + QString::number(set.maxYards) + QLatin1Char(')');
}

void SetTemplatesSheetModel::addBlankTemplate()
{
    // The starting values agree with each other: one round of 4 x 100 is 400 yards, which is also
    // the lower end of the 400 to 1600 range.
    SetTemplateRecord record;
    record.id = QUuid::createUuid();
    record.name = QStringLiteral("New set");
    record.focuses = {QStringLiteral("Mid-Distance")};
    record.rounds = 1;
    SetLineRecord line;
    line.reps = 4;
    line.distance = 100;
    line.stroke = QStringLiteral("free");
    line.interval = QStringLiteral("1:30");
    record.lines = {line};
    record.minYards = 400;
    record.maxYards = 1600;
    record.zones.reset();
    record.createdAt = nowWholeSeconds();
    // Copied rather than read from the clock again, so a new record has two equal times even if a
    // second passes in between.
    record.updatedAt = record.createdAt;
    // The ID is made before the edit, so it can be selected afterwards without searching. If the
    // store refuses the edit, the earlier selection stays.
    if (m_store.mutate(QStringLiteral("Add Set Template"), [&](TeamDatabase& db) { db.setTemplates.append(record); }))
        m_selection = {record.id};
}

void SetTemplatesSheetModel::addLibraryTemplate(const MainSetTemplate& set)
{
    // A new ID: the copy never takes over the library set's identity.
    const SetTemplateRecord record = SetTemplateRecord::fromTemplate(set, QUuid::createUuid());
    if (m_store.mutate(QStringLiteral("Add Set Template"), [&](TeamDatabase& db) { db.setTemplates.append(record); }))
        m_selection = {record.id};
}

void SetTemplatesSheetModel::duplicateTemplates(const QSet<QUuid>& ids)
{
    QList<SetTemplateRecord> copies;
    for (const SetTemplateRecord& record : m_store.db().setTemplates) {
        if (!ids.contains(record.id))
            continue;
        // Copies collect in a separate list because appending to setTemplates inside this loop
        // would change the list being walked. They keep stored order, and IDs without a record are
        // skipped. The suffix is added without looking at existing names, so copying "Broken 200s
        // (copy)" gives "Broken 200s (copy) (copy)".
        SetTemplateRecord copy = record;
        copy.id = QUuid::createUuid();
        copy.name = record.name + QStringLiteral(" (copy)");
        copy.createdAt = nowWholeSeconds();
        copy.updatedAt = copy.createdAt;
        copies.append(copy);
    }
    if (copies.isEmpty())
        return;
    const QString action =
        copies.size() == 1 ? QStringLiteral("Duplicate Set Template") : QStringLiteral("Duplicate Set Templates");
    // All copies go in with one edit, so a single undo takes back the whole duplication.
    if (!m_store.mutate(action, [&](TeamDatabase& db) { db.setTemplates.append(copies); }))
        return;
    QSet<QUuid> selection;
    for (const SetTemplateRecord& copy : copies)
        selection.insert(copy.id);
    m_selection = selection;
}

std::pair<QString, QString> SetTemplatesSheetModel::deleteQuestion(const QList<SetTemplateRecord>& targets) const
{
    const bool one = targets.size() == 1;
    const QString message =
        localized(one ? QStringLiteral("Delete set template?") : QStringLiteral("Delete set templates?"));
    const QString who = one ? QLatin1Char('"') + targets.first().name + QLatin1Char('"')
                            : pluralizedCount(targets.size(), localized(QStringLiteral("set template")));
    return {message, who + localized(QStringLiteral(" will no longer be offered by the generator."))};
}

void SetTemplatesSheetModel::deleteTemplates(const QSet<QUuid>& ids)
{
    QList<SetTemplateRecord> targets;
    for (const SetTemplateRecord& record : m_store.db().setTemplates) {
        if (ids.contains(record.id))
            targets.append(record);
    }
    // With no matching record there is neither a question nor an edit.
    if (targets.isEmpty())
        return;
    const auto [message, detail] = deleteQuestion(targets);
    // A missing callback counts as a no, so nothing is deleted without a confirmed answer.
    if (!m_confirm || !m_confirm(message, detail, QStringLiteral("Delete")))
        return;
    const QString action =
        targets.size() == 1 ? QStringLiteral("Delete Set Template") : QStringLiteral("Delete Set Templates");
    if (!m_store.mutate(action, [&](TeamDatabase& db) { removeSetTemplates(db, ids); }))
        return;
    // Selected templates outside the deleted IDs stay selected: deleting B from a selection of A
    // and B leaves A, which editedTemplate then offers for editing.
    for (const QUuid& id : ids)
        m_selection.remove(id);
}

std::optional<QUuid> SetTemplatesSheetModel::editedTemplate() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    const QUuid id = *m_selection.cbegin();
    // The selected record may have gone by another route, such as undoing the edit that added it,
    // so the ID counts only if the store still has it.
    for (const SetTemplateRecord& record : m_store.db().setTemplates) {
        if (record.id == id)
            return id;
    }
    return std::nullopt;
}

std::pair<QString, QString> SetTemplatesSheetModel::placeholder() const
{
    // The number is of selected IDs, not of records found. A single ID whose record is gone falls
    // through to the "No template selected" text.
    if (m_selection.size() >= 2)
        return {QString::number(m_selection.size()) + localized(QStringLiteral(" templates selected")),
                localized(QStringLiteral("Delete or duplicate them together, or select one to edit it."))};
    return {localized(QStringLiteral("No template selected")),
            localized(QStringLiteral("Add a set from scratch or start from one of the built-in main sets, then adjust "
                                     "lines, yardage range, focus and zones."))};
}

} // namespace qvl
