/*
 * Keeps the page's view state (table, selection and the two typed fields) apart from the codes,
 * which stay in the store and are read afresh on each call. Adding, duplicating and deleting run
 * as one store mutation each, and the view state is updated only after the store accepts it.
 * Editing a cell takes another path, through editStoredRecord(), and leaves the view state alone.
 */
#include "views/setup/codes_page_model.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/record_edit.h"
#include "ui/alerts.h"
#include "ui/list_commands.h"
#include "ui/list_page_model.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace qvl {

// Walks over up to eight grapheme boundaries and keeps the text up to the last one. "VAR" becomes
// "VAR2", whose end is reached early, so it is returned whole. For "SENIOR10" the grown text
// "SENIOR102" is cut after eight clusters, which gives "SENIOR10" again.
QString duplicatedCode(const QString& code)
{
    const QString grown = code + QLatin1Char('2');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, grown);
    qsizetype kept = 0;
    for (int count = 0; count < 8; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return grown;
        // A boundary is an offset in UTF-16 units, not a count of clusters, so it can exceed 8 and
        // is what left() needs below.
        kept = next;
    }
    return grown.left(kept);
}

// The default question is a modal alert with a Delete button; setConfirm() puts another in its
// place, so a delete can run without a dialog.
CodesPageModel::CodesPageModel(StoreFace& store, QObject* parent)
    : QObject(parent), m_store(store), m_confirm([](const QString& message, const QString& informativeText) {
          return runConfirmAlert(message, informativeText, QStringLiteral("Delete"));
      })
{
}

const QList<CodeType>& CodesPageModel::types()
{
    static const QList<CodeType> all{CodeType::group,        CodeType::subgroup, CodeType::schoolYear,
                                     CodeType::teamDivision, CodeType::wmGroup,  CodeType::wmSubgroup,
                                     CodeType::meetType,     CodeType::meetDivision};
    return all;
}

QString CodesPageModel::typeTitle(CodeType type)
{
    // There is no default case, so a compiler can warn when a new CodeType lacks a title. The
    // empty string after the switch serves values outside the enum.
    switch (type) {
    case CodeType::group: return QStringLiteral("Group");
    case CodeType::subgroup: return QStringLiteral("Subgroup");
    case CodeType::schoolYear: return QStringLiteral("School Year");
    case CodeType::teamDivision: return QStringLiteral("Team Division");
    case CodeType::wmGroup: return QStringLiteral("Workout Group");
    case CodeType::wmSubgroup: return QStringLiteral("Workout Subgroup");
    case CodeType::meetType: return QStringLiteral("Meet Type");
    case CodeType::meetDivision: return QStringLiteral("Meet Division");
    }
    return {};
}

QString CodesPageModel::typeDescription(CodeType type)
{
    switch (type) {
    case CodeType::group:
        return QStringLiteral("Training groups (e.g. VAR, JV, SENIOR). Assign on the athlete's record; filter "
                              "browsers and reports by group.");
    case CodeType::subgroup: return QStringLiteral("Subgroups within a group.");
    case CodeType::schoolYear:
        return QStringLiteral("FR/SO/JR/SR for high school and college rosters (exported in HY3 files).");
    case CodeType::teamDivision: return QStringLiteral("Divisions for multi-squad teams.");
    case CodeType::wmGroup:
    case CodeType::wmSubgroup: return QStringLiteral("Workout groups used by Attendance and Workouts.");
    case CodeType::meetType:
        return QStringLiteral(
            "Meet types (HS, USS, COL, SL…). Meet eligibility can restrict best times to the meet's type.");
    case CodeType::meetDivision: return QStringLiteral("Divisions for meet events (e.g. V / JV).");
    }
    return {};
}

QString CodesPageModel::header(CodeType type)
{
    return typeTitle(type) + QStringLiteral(" codes");
}

// Scans the codes of all types on each call, so the number is current without any cache to keep up
// to date.
qsizetype CodesPageModel::count(CodeType type) const
{
    qsizetype n = 0;
    for (const Code& code : m_store.db().codes)
        n += code.type == type ? 1 : 0;
    return n;
}

void CodesPageModel::setType(CodeType type)
{
    if (type == m_type)
        return;
    m_type = type;
    // The selected ids belong to the former table; kept, they would let a delete reach rows no
    // longer on screen.
    m_selection.clear();
    Q_EMIT changed();
}

void CodesPageModel::setSelection(const QSet<QUuid>& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT changed();
}

void CodesPageModel::setNewCode(const QString& text)
{
    if (text == m_newCode)
        return;
    m_newCode = text;
    Q_EMIT changed();
}

void CodesPageModel::setNewDescription(const QString& text)
{
    if (text == m_newDescription)
        return;
    m_newDescription = text;
    Q_EMIT changed();
}

QList<Code> CodesPageModel::rows() const
{
    return m_store.codes(m_type);
}

QSet<QUuid> CodesPageModel::menuTargets(const std::optional<QUuid>& clicked, const QSet<QUuid>& selection)
{
    if (!clicked)
        return {};
    // A click on an unselected row acts on that row alone, even while others are selected: with A
    // and B selected, a click on B gives both and a click on C gives just C.
    if (selection.contains(*clicked))
        return selection;
    return {*clicked};
}

void CodesPageModel::add()
{
    if (m_newCode.isEmpty())
        return;
    Code code;
    code.type = m_type;
    code.code = m_newCode.toUpper();
    code.description = m_newDescription;
    // If the store turns the edit down, the typed text stays in the fields.
    if (!m_store.mutate(QStringLiteral("Add Code"), [&](TeamDatabase& db) { db.codes.append(code); }))
        return;
    m_newCode.clear();
    m_newDescription.clear();
    Q_EMIT changed();
}

namespace codes_page_model {
namespace {

bool holdsCode(const TeamDatabase& db, const QUuid& id)
{
    return std::any_of(db.codes.cbegin(), db.codes.cend(), [&](const Code& code) { return code.id == id; });
}

} // namespace
} // namespace codes_page_model

void CodesPageModel::editCode(const QUuid& id, const QString& text)
{
    // A late keystroke may arrive for a code that has just been deleted; checking first means no
    // edit is started for it.
    if (!codes_page_model::holdsCode(m_store.db(), id))
        return;
    // Upper-cased once, outside the edit, to match what add() stores.
    const QString upper = text.toUpper();
    (void)editStoredRecord(
        m_store, localized(QStringLiteral("Edit Code")), id, [&](auto& db) { return recordWithID(db.codes, id); },
        [&](Code& code) { code.code = upper; });
}

void CodesPageModel::editDescription(const QUuid& id, const QString& text)
{
    if (!codes_page_model::holdsCode(m_store.db(), id))
        return;
    (void)editStoredRecord(
        m_store, localized(QStringLiteral("Edit Code")), id, [&](auto& db) { return recordWithID(db.codes, id); },
        [&](Code& code) { code.description = text; });
}

void CodesPageModel::duplicate(const QSet<QUuid>& ids)
{
    QList<Code> copies;
    // Goes through the stored codes and not through the ids, since a QSet has no order. Ids that
    // match no code are passed over.
    for (const Code& code : m_store.db().codes) {
        if (!ids.contains(code.id))
            continue;
        Code copy = code;
        // A fresh id keeps the copy distinct from its source and is known before the edit, so the
        // copies can be selected afterwards.
        copy.id = QUuid::createUuid();
        copy.code = duplicatedCode(code.code);
        copies.append(copy);
    }
    if (copies.isEmpty())
        return;
    // The name follows the number of copies made, not the number of ids passed in.
    const QString name = copies.size() == 1 ? QStringLiteral("Duplicate Code") : QStringLiteral("Duplicate Codes");
    if (!m_store.mutate(name, [&](TeamDatabase& db) { db.codes.append(copies); }))
        return;
    QSet<QUuid> selected;
    for (const Code& copy : copies)
        selected.insert(copy.id);
    m_selection = selected;
    Q_EMIT changed();
}

QString CodesPageModel::deleteDetail()
{
    // Takes the second text of a confirmation for one code and puts the page's own sentence in
    // front. The count is fixed at 1 because the result is dereferenced directly and so must hold
    // texts.
    const auto undoText = deleteConfirmationTexts(1, QStringLiteral("code"), std::nullopt, {});
    return QStringLiteral("Athletes and meets keep the code text; it just isn't offered any more. ") +
           undoText->second;
}

void CodesPageModel::remove(const QSet<QUuid>& ids)
{
    const auto texts = deleteConfirmationTexts(ids.size(), QStringLiteral("code"), std::nullopt, deleteDetail());
    // Without texts there is nothing to ask, and the question is not shown; answering no leaves
    // database and selection as they were.
    if (!texts || !m_confirm(texts->first, texts->second))
        return;
    const QString name = StoreFace::deleteActionName(QStringLiteral("Code"), ids.size());
    if (!m_store.mutate(name, [&](TeamDatabase& db) {
            db.codes.removeIf([&](const Code& code) { return ids.contains(code.id); });
        }))
        return;
    // Selected codes that were not among the deleted ones stay selected, as when the context menu
    // was opened on an unselected row.
    m_selection.subtract(ids);
    Q_EMIT changed();
}

} // namespace qvl
