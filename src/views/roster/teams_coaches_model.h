#pragma once

// The coaches of the team being edited, without widgets: the rows (the
// team's coaches in stored order), the selection, cell edits written at once
// as the undoable "Edit Coach" (a run of typing in one cell one step), the head-coach rule of new coaches, adding and
// removing coaches as named edits, and the one-line text of a coach's
// certifications with its parser. Main thread only.

#include "model/coach.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// "CPR (exp 3/1/2026); Lifeguard": each certification's name, with " (exp ",
// the expiry as M/d/yyyy and ")" when it has one, joined by "; ".
QString certificationsText(const std::vector<Certification>& certifications);

// One piece of a certification line: the name before "(exp " (exactly so)
// and the date between it and the next ")"; without both, the whole trimmed
// piece is the name. An unreadable date leaves the expiry out; what follows
// the ")" is dropped. None when the name comes out empty. Every one read
// gets a new id.
std::optional<Certification> parseCertification(const QString& piece);
// The certifications of a line split at ";", in order, empty ones skipped.
std::vector<Certification> parseCertifications(const QString& text);

class CoachesModel {
public:
    // Asks before the Delete key removes coaches: the message and
    // informative text; true to go on.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;

    CoachesModel(StoreFace& store, const QUuid& teamID);

    StoreFace& store() const { return m_store; }
    const QUuid& teamID() const { return m_teamID; }
    // The Delete-key question; the shared delete confirmation unless replaced.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- rows -----
    QList<Coach> coaches() const;
    // The first coach of the database with the ID, none when gone.
    std::optional<Coach> coach(const QUuid& coachID) const;
    // Points at actual size: 26 per coach plus 30, at least 80.
    static double tableHeight(qsizetype coachCount);

    // ----- selection -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection) { m_selection = selection; }
    bool canRemove() const { return !m_selection.isEmpty(); }

    // ----- cells, written at once as the undoable "Edit Coach" -----
    // The field of the coach; empty when no coach has the ID.
    QString text(const QUuid& coachID, QString Coach::*field) const;
    void setText(const QUuid& coachID, QString Coach::*field, const QString& text);
    bool isHead(const QUuid& coachID) const;
    void setHead(const QUuid& coachID, bool head);
    QString certificationsText(const QUuid& coachID) const;
    // Stores what the line reads as now; the caller leaves the typed text
    // alone while it is being edited.
    void setCertificationsText(const QUuid& coachID, const QString& text);

    // ----- actions -----
    // "Add Coach": head coach when the team has none yet. Returns its ID, a
    // null ID when the store refused the edit.
    QUuid addCoach();
    // "Remove Coach" / "Remove Coaches", without asking; the removed IDs
    // leave the selection.
    void removeCoaches(const QSet<QUuid>& ids);
    void removeSelectedCoaches();
    // The Delete key: asks "Delete 2 coaches?" first; nothing selected asks
    // nothing. True when coaches were removed.
    bool confirmRemoveSelectedCoaches();

private:
    // `typingRun`: the run the edit belongs to; none takes it from what the
    // edit changes.
    void editCoach(const QUuid& coachID, const std::function<void(Coach&)>& change, const QString& typingRun = {});

    StoreFace& m_store;
    QUuid m_teamID;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
};

} // namespace qvl
