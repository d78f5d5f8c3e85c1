#pragma once

// The attendance codes sheet without widgets: the codes in an active and a
// hidden section (the factory list while the database has none), the
// selection by code ID, the action bar and context menu states, adding,
// editing, hiding, deleting and resetting codes with their confirmations and
// refusals, and the two attendance preferences.
//
// Every change is a named edit of the store; hiding and deleting keep one
// visible code of each kind (present and absent), and a refusal is shown
// through the store's error message with nothing changed. Main thread only.

#include "model/attendance.h"
#include "store/edits/attendance_engine.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

struct AttendanceCodeSection {
    QString title; // "Active Codes", "Hidden Codes"
    QList<AttendanceCode> codes;
};

// What a context menu opened on some codes offers.
struct AttendanceCodeMenuState {
    std::optional<AttendanceCode> single; // the one code it acts on, if exactly one
    bool editEnabled = false;
    QString hideTitle; // "Hide Code", "Unhide Code"
    bool hideEnabled = false;
    bool deleteEnabled = false;
};

class AttendanceCodesSheetModel {
public:
    // Asks a yes-or-no question: message, informative text, confirm title.
    using Confirm = std::function<bool(const QString&, const QString&, const QString&)>;

    AttendanceCodesSheetModel(StoreFace& store, Confirm confirm);
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // The database's codes, or the factory list while it has none.
    QList<AttendanceCode> codes() const;
    // "Active Codes" always; "Hidden Codes" while a code is hidden.
    QList<AttendanceCodeSection> sections() const;
    // "tardy · absence"; "" without either flag.
    static QString flagsText(const AttendanceCode& code);
    // "⅓ pt".
    static QString pointsLabel(const AttendanceCode& code);

    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection) { m_selection = selection; }
    // The selected code when exactly one listed code is selected.
    std::optional<AttendanceCode> selectedCode() const;

    // ----- action bar -----
    bool canEditOrHide() const { return selectedCode().has_value(); }
    QString hideButtonTitle() const; // "Hide", "Unhide"
    QString deleteButtonTitle() const; // "Delete", "Delete 2"
    bool canDelete() const { return !m_selection.isEmpty(); }

    AttendanceCodeMenuState menuState(const QSet<QUuid>& ids) const;

    // ----- the editors the sheet opens -----
    const std::optional<AttendanceCode>& editing() const { return m_editing; }
    const std::optional<AttendanceCode>& adding() const { return m_adding; }
    void closeEditors();
    void addCode();
    void edit(const AttendanceCode& code) { m_editing = code; }
    void editSelected();
    // The first listed code among the IDs (a double-click on several).
    void openEditor(const QSet<QUuid>& ids);
    void saveEditedCode(const AttendanceCode& code);
    void saveNewCode(const AttendanceCode& code);

    // ----- changes from the list -----
    void toggleHidden(const AttendanceCode& code);
    // Asks, then deletes the listed codes among the IDs; a success takes the
    // IDs out of the selection, a refusal leaves it.
    void deleteCodes(const QSet<QUuid>& ids);
    void deleteSelection() { deleteCodes(m_selection); }
    void resetToDefaults();

    // ----- preferences (unset reads on and AM; written without undo) -----
    bool marksAllPresent() const;
    void setMarksAllPresent(bool on);
    AttendanceSession defaultSession() const;
    void setDefaultSession(AttendanceSession slot);

private:
    StoreFace& m_store;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
    std::optional<AttendanceCode> m_editing;
    std::optional<AttendanceCode> m_adding;
};

// The detail of a refused hide or delete; "" for any other result.
QString attendanceCodeRefusalDetail(AttendanceCodeMutationResult result);
bool isAttendanceCodeRefusal(AttendanceCodeMutationResult result);

} // namespace qvl
