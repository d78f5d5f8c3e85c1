/*
 * Holds what is typed in the code editor apart from the code it started from, so nothing reaches
 * the caller until a callback runs. load() copies the starting code into the fields; the checks
 * and captions then work afresh from those fields, or from the store's current codes, on every
 * call. save() merges the fields back into a copy of the starting code and hands it to m_onSave.
 * Hiding and deleting pass their callback's result through handleMutationResult, which decides
 * whether the editor closes.
 */
#include "views/attendance/attendance_code_editor_model.h"

#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "views/attendance/attendance_codes_sheet_model.h"

namespace qvl {

AttendanceCodeEditorModel::AttendanceCodeEditorModel(StoreFace& store, AttendanceCode initial, bool isNew,
                                                     Save onSave, SetHidden onSetHidden, Delete onDelete)
    : m_store(store), m_initial(std::move(initial)), m_isNew(isNew), m_onSave(std::move(onSave)),
      m_onSetHidden(std::move(onSetHidden)), m_onDelete(std::move(onDelete))
{
}

void AttendanceCodeEditorModel::load()
{
    // A second call must not overwrite what the user has typed since the first.
    if (m_loaded)
        return;
    m_loaded = true;
    m_token = m_initial.code;
    m_label = m_initial.label;
    m_pointsText = AttendanceEngine::pointsDecimalText(m_initial.points);
    m_countsAsAbsence = m_initial.countsAsAbsence;
    m_countsAsTardy = m_initial.countsAsTardy;
}

QString AttendanceCodeEditorModel::title() const
{
    return m_isNew ? QStringLiteral("Add Code") : QStringLiteral("Edit Code");
}

QString AttendanceCodeEditorModel::trimmedToken() const
{
    return trimmedSpacesAndTabs(m_token);
}

// The code's own id is skipped, so keeping or recasing its token is no clash. With codes A and T,
// editing A and typing " t " gives "t", which matches T; typing "a" matches only A itself and
// passes.
bool AttendanceCodeEditorModel::isDuplicateToken() const
{
    const QString token = trimmedToken();
    // An empty token is no duplicate; canSave() rejects it by a test of its own.
    if (token.isEmpty())
        return false;
    // Hidden codes count: their tokens still live in marks.
    for (const AttendanceCode& code : AttendanceEngine::effectiveCodes(m_store.db()))
        if (code.id != m_initial.id && QString::compare(code.code, token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<double> AttendanceCodeEditorModel::points() const
{
    return AttendanceEngine::parsePoints(m_pointsText);
}

bool AttendanceCodeEditorModel::canSave() const
{
    return !trimmedToken().isEmpty() && points().has_value() && !isDuplicateToken();
}

QString AttendanceCodeEditorModel::builtInNote() const
{
    return m_initial.isBuiltIn ? QStringLiteral("This is a built-in code. Renaming it migrates existing marks automatically.")
                               : QString();
}

QString AttendanceCodeEditorModel::renameCaption() const
{
    const QString token = trimmedToken();
    // A change of case alone, such as A to a, shows no caption, although save() still stores the
    // new spelling.
    if (m_isNew || token.isEmpty() || QString::compare(token, m_initial.code, Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("Existing ") + m_initial.code + QStringLiteral(" marks will be changed to ") + token
        + QLatin1Char('.');
}

QString AttendanceCodeEditorModel::duplicateCaption() const
{
    return isDuplicateToken() ? QStringLiteral("Another code already uses this token.") : QString();
}

QString AttendanceCodeEditorModel::pointsCaption() const
{
    const std::optional<double> value = points();
    if (!value)
        return QStringLiteral("Enter a number.");
    return QStringLiteral("Shown as ") + AttendanceEngine::pointsText(*value) + QStringLiteral(" pt");
}

QString AttendanceCodeEditorModel::hideTitle() const
{
    return m_initial.isHidden ? QStringLiteral("Unhide Code") : QStringLiteral("Hide Code");
}

bool AttendanceCodeEditorModel::save()
{
    if (!canSave())
        return false;
    // Starting from the original keeps its id and its hidden and built-in state, which have no
    // field here.
    AttendanceCode code = m_initial;
    code.code = trimmedToken();
    code.label = trimmedSpacesAndTabs(m_label);
    // canSave() has just found a value in points(), so there is one to dereference.
    code.points = *points();
    code.countsAsAbsence = m_countsAsAbsence;
    code.countsAsTardy = m_countsAsTardy;
    m_onSave(code);
    return true;
}

bool AttendanceCodeEditorModel::toggleHidden()
{
    if (!m_onSetHidden)
        return false;
    return handleMutationResult(m_onSetHidden(!m_initial.isHidden));
}

// The callback is checked before the question is asked. The confirm function must not be empty, as
// calling an empty std::function throws.
bool AttendanceCodeEditorModel::deleteCode(const Confirm& confirm)
{
    if (!m_onDelete)
        return false;
    if (!confirm(QStringLiteral("Delete \"") + m_initial.code + QStringLiteral(" \u2014 ") + m_initial.label
                     + QStringLiteral("\"?"),
                 QStringLiteral("Existing marks using this code will show as the raw code with no points."),
                 QStringLiteral("Delete")))
        return false;
    return handleMutationResult(m_onDelete());
}

// Gives true for ok alone. The two refusals raise an alert; editRefused returns false without one.
bool AttendanceCodeEditorModel::handleMutationResult(AttendanceCodeMutationResult result)
{
    if (result == AttendanceCodeMutationResult::ok)
        return true;
    // The store has already said why it refused an edit of its own.
    if (isAttendanceCodeRefusal(result))
        m_store.showError(QStringLiteral("Can't remove this code"), attendanceCodeRefusalDetail(result));
    return false;
}

} // namespace qvl
