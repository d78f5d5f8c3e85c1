#pragma once

// The editor of one attendance code without widgets: the typed token,
// description, points text and flags, filled once from the code it starts
// from; the checks that enable Save (a token, unique among the other codes
// ignoring case, and points that read as a number); the captions; and Save,
// Hide or Unhide and Delete through the callbacks the codes sheet gives.
// The editor never writes the database itself. Main thread only.

#include "model/attendance.h"
#include "store/edits/attendance_engine.h"

#include <QString>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

class AttendanceCodeEditorModel {
public:
    using Save = std::function<void(const AttendanceCode&)>;
    using SetHidden = std::function<AttendanceCodeMutationResult(bool)>;
    using Delete = std::function<AttendanceCodeMutationResult()>;
    using Confirm = std::function<bool(const QString&, const QString&, const QString&)>;

    // `onSetHidden` and `onDelete` are given for an existing code only.
    AttendanceCodeEditorModel(StoreFace& store, AttendanceCode initial, bool isNew, Save onSave,
                              SetHidden onSetHidden = {}, Delete onDelete = {});

    // Fills the fields from the starting code, the first time only.
    void load();

    const AttendanceCode& initial() const { return m_initial; }
    bool isNew() const { return m_isNew; }
    QString title() const; // "Add Code", "Edit Code"

    const QString& token() const { return m_token; }
    void setToken(const QString& token) { m_token = token; }
    const QString& label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    const QString& pointsText() const { return m_pointsText; }
    void setPointsText(const QString& text) { m_pointsText = text; }
    bool countsAsAbsence() const { return m_countsAsAbsence; }
    void setCountsAsAbsence(bool on) { m_countsAsAbsence = on; }
    bool countsAsTardy() const { return m_countsAsTardy; }
    void setCountsAsTardy(bool on) { m_countsAsTardy = on; }

    // The token without spaces and tabs at either end (line breaks stay).
    QString trimmedToken() const;
    bool isDuplicateToken() const;
    std::optional<double> points() const;
    bool canSave() const;

    // ----- captions ("" when not shown) -----
    QString builtInNote() const;
    QString renameCaption() const; // "Existing A marks will be changed to AE."
    QString duplicateCaption() const;
    QString pointsCaption() const; // "Shown as ⅓ pt" or "Enter a number."

    bool offersHide() const { return bool(m_onSetHidden); }
    bool offersDelete() const { return bool(m_onDelete); }
    QString hideTitle() const; // "Hide Code", "Unhide Code"

    // Each returns whether the editor closes.
    bool save();
    bool toggleHidden();
    bool deleteCode(const Confirm& confirm);
    bool handleMutationResult(AttendanceCodeMutationResult result);

private:
    StoreFace& m_store;
    AttendanceCode m_initial;
    bool m_isNew;
    Save m_onSave;
    SetHidden m_onSetHidden;
    Delete m_onDelete;
    QString m_token;
    QString m_label;
    QString m_pointsText;
    bool m_countsAsAbsence = false;
    bool m_countsAsTardy = false;
    bool m_loaded = false;
};

} // namespace qvl
