/*
 * Supplies the codes sheet with its lists, titles and enabled states, and turns its actions into
 * store edits. The codes are read from the store on each call and not kept; the model's own state
 * is the selection, held as ids, and the code being edited or added. Hiding, deleting and
 * resetting go through the edits functions, and the first two can be refused to keep a
 * present-type and an absent-type code, which is shown as an error. Deleting and resetting ask
 * m_confirm first.
 */
#include "views/attendance/attendance_codes_sheet_model.h"

#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/team_database.h"
#include "store/edits/attendance_engine.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"

namespace qvl {

QString attendanceCodeRefusalDetail(AttendanceCodeMutationResult result)
{
    switch (result) {
    case AttendanceCodeMutationResult::wouldRemoveLastPresent:
        return QStringLiteral("You need at least one present-type code (a code that is not marked as an absence). "
                              "Add or unhide another present code first.");
    case AttendanceCodeMutationResult::wouldRemoveLastAbsent:
        return QStringLiteral("You need at least one absent-type code (a code marked as an absence). Add or unhide "
                              "another absent code first.");
    // These two have no text of their own and yield an empty string; listing them in place of a
    // default lets the compiler point out a newly added result.
    case AttendanceCodeMutationResult::ok:
    case AttendanceCodeMutationResult::editRefused:
        break;
    }
    return {};
}

// True for the two results that attendanceCodeRefusalDetail() can explain. editRefused is left
// out, so callers show no alert for it.
bool isAttendanceCodeRefusal(AttendanceCodeMutationResult result)
{
    return result == AttendanceCodeMutationResult::wouldRemoveLastPresent
        || result == AttendanceCodeMutationResult::wouldRemoveLastAbsent;
}

AttendanceCodesSheetModel::AttendanceCodesSheetModel(StoreFace& store, Confirm confirm)
    : m_store(store), m_confirm(std::move(confirm))
{
}

QList<AttendanceCode> AttendanceCodesSheetModel::codes() const
{
    const std::vector<AttendanceCode> list = AttendanceEngine::effectiveCodes(m_store.db());
    return QList<AttendanceCode>(list.begin(), list.end());
}

// The active section is present even when empty; the hidden one appears only if it has codes.
// Within each, the codes keep the order of codes().
QList<AttendanceCodeSection> AttendanceCodesSheetModel::sections() const
{
    AttendanceCodeSection active{QStringLiteral("Active Codes"), {}};
    AttendanceCodeSection hidden{QStringLiteral("Hidden Codes"), {}};
    for (const AttendanceCode& code : codes())
        (code.isHidden ? hidden : active).codes.append(code);
    QList<AttendanceCodeSection> sections{active};
    if (!hidden.codes.isEmpty())
        sections.append(hidden);
    return sections;
}

// A code with both flags reads "tardy · absence"; one with neither gives an empty string.
QString AttendanceCodesSheetModel::flagsText(const AttendanceCode& code)
{
    QStringList flags;
    if (code.countsAsTardy)
        flags << QStringLiteral("tardy");
    if (code.countsAsAbsence)
        flags << QStringLiteral("absence");
    return flags.join(QStringLiteral(" \u00B7 "));
}

QString AttendanceCodesSheetModel::pointsLabel(const AttendanceCode& code)
{
    return AttendanceEngine::pointsText(code.points) + QStringLiteral(" pt");
}

// Gives a code only if exactly one id is selected and it still exists. The selection may hold an
// id whose code has since gone, hence the second nullopt.
std::optional<AttendanceCode> AttendanceCodesSheetModel::selectedCode() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    const QUuid id = *m_selection.cbegin();
    for (const AttendanceCode& code : codes())
        if (code.id == id)
            return code;
    return std::nullopt;
}

QString AttendanceCodesSheetModel::hideButtonTitle() const
{
    const std::optional<AttendanceCode> code = selectedCode();
    return code && code->isHidden ? QStringLiteral("Unhide") : QStringLiteral("Hide");
}

QString AttendanceCodesSheetModel::deleteButtonTitle() const
{
    if (m_selection.size() < 2)
        return localized(QStringLiteral("Delete"));
    // The count is put in after translation, so the translated text must keep the %lld mark. Three
    // selected codes give "Delete 3"; none or one gives plain "Delete" above.
    return localized(QStringLiteral("Delete %lld")).replace(QStringLiteral("%lld"), QString::number(m_selection.size()));
}

// Edit and hide need exactly one id that matches a current code. Delete needs only a non-empty
// set, as deleteCodes() sorts out ids without a code.
AttendanceCodeMenuState AttendanceCodesSheetModel::menuState(const QSet<QUuid>& ids) const
{
    AttendanceCodeMenuState state;
    if (ids.size() == 1)
        for (const AttendanceCode& code : codes())
            if (code.id == *ids.cbegin()) {
                state.single = code;
                break;
            }
    state.editEnabled = state.hideEnabled = state.single.has_value();
    state.hideTitle = state.single && state.single->isHidden ? QStringLiteral("Unhide Code") : QStringLiteral("Hide Code");
    state.deleteEnabled = !ids.isEmpty();
    return state;
}

void AttendanceCodesSheetModel::closeEditors()
{
    m_editing.reset();
    m_adding.reset();
}

// Only prepares a draft worth one point; the store is untouched until saveNewCode(). The sheet
// calls showEditor() next, which reads m_adding.
void AttendanceCodesSheetModel::addCode()
{
    AttendanceCode blank;
    blank.points = 1;
    m_adding = blank;
}

void AttendanceCodesSheetModel::editSelected()
{
    if (const std::optional<AttendanceCode> code = selectedCode())
        m_editing = code;
}

void AttendanceCodesSheetModel::openEditor(const QSet<QUuid>& ids)
{
    // Goes through the codes and not the set, whose order is arbitrary, so with several ids the
    // first code in list order is opened.
    for (const AttendanceCode& code : codes())
        if (ids.contains(code.id)) {
            m_editing = code;
            return;
        }
}

void AttendanceCodesSheetModel::saveEditedCode(const AttendanceCode& code)
{
    (void)m_store.mutate(QStringLiteral("Edit Attendance Code"),
                         [&](TeamDatabase& db) { AttendanceEngine::updateCode(code, db); });
}

void AttendanceCodesSheetModel::saveNewCode(const AttendanceCode& code)
{
    (void)m_store.mutate(QStringLiteral("Add Attendance Code"),
                         [&](TeamDatabase& db) { AttendanceEngine::addCode(code, db); });
}

void AttendanceCodesSheetModel::toggleHidden(const AttendanceCode& code)
{
    // The new state is the opposite of the one in the code passed in, not of a fresh look at the
    // store, so the caller should pass a current copy.
    const AttendanceCodeMutationResult result = edits::setAttendanceCode(m_store, code, !code.isHidden);
    if (isAttendanceCodeRefusal(result))
        m_store.showError(QStringLiteral("Can't hide this code"), attendanceCodeRefusalDetail(result));
}

void AttendanceCodesSheetModel::deleteCodes(const QSet<QUuid>& ids)
{
    // Matching against the current codes drops ids that no longer exist and puts the rest in list
    // order. If none is left, no question is asked.
    QList<AttendanceCode> targets;
    for (const AttendanceCode& code : codes())
        if (ids.contains(code.id))
            targets.append(code);
    if (targets.isEmpty())
        return;
    // Decides the wording by the codes found, not the ids given: two ids of which one still exists
    // ask about that one code by token and description.
    const bool one = targets.size() == 1;
    const QString message = one ? QStringLiteral("Delete \"") + targets.first().code + QStringLiteral(" \u2014 ")
                                      + targets.first().label + QStringLiteral("\"?")
                                : QStringLiteral("Delete ") + pluralizedCount(targets.size(), QStringLiteral("code"))
                                      + QLatin1Char('?');
    const QString detail = one ? QStringLiteral("Existing marks using this code will show as the raw code with no points.")
                               : QStringLiteral("Existing marks using these codes will show as the raw code with no points.");
    if (!m_confirm(message, detail, QStringLiteral("Delete")))
        return;
    // The codes go in one call and share one result, so a refusal is reported once for the whole
    // request.
    const AttendanceCodeMutationResult result = edits::deleteAttendanceCodes(m_store, targets);
    if (result == AttendanceCodeMutationResult::ok) {
        for (const QUuid& id : ids)
            m_selection.remove(id);
    } else if (isAttendanceCodeRefusal(result)) {
        m_store.showError(one ? QStringLiteral("Can't remove this code") : QStringLiteral("Can't remove these codes"),
                          attendanceCodeRefusalDetail(result));
    }
}

// The selection is cleared only if the reset went through, because its ids may belong to custom
// codes that are now gone. A declined question or a failed reset leaves it as it was.
void AttendanceCodesSheetModel::resetToDefaults()
{
    if (!m_confirm(QStringLiteral("Reset all codes to the factory defaults?"),
                   QStringLiteral("Custom codes will be removed. Marks using them will show as the raw code with no "
                                  "points."),
                   QStringLiteral("Reset")))
        return;
    if (edits::resetAttendanceCodes(m_store))
        m_selection.clear();
}

bool AttendanceCodesSheetModel::marksAllPresent() const
{
    // A database where this was never set counts as on. setMarksAllPresent() then stores an
    // explicit value, so a later off is told apart from unset.
    return m_store.db().preferences.attendanceMarkAllPresent.value_or(true);
}

void AttendanceCodesSheetModel::setMarksAllPresent(bool on)
{
    (void)m_store.mutateWithoutUndo([on](TeamDatabase& db) { db.preferences.attendanceMarkAllPresent = on; });
}

// Reads through the preferences' own accessor, while the setter below writes the
// attendanceDefaultSession field itself.
AttendanceSession AttendanceCodesSheetModel::defaultSession() const
{
    return m_store.db().preferences.effectiveAttendanceSession();
}

void AttendanceCodesSheetModel::setDefaultSession(AttendanceSession slot)
{
    (void)m_store.mutateWithoutUndo([slot](TeamDatabase& db) { db.preferences.attendanceDefaultSession = slot; });
}

} // namespace qvl
