#pragma once
// The rules of the diving results pane apart from its widgets: which diving
// results of the meet belong to one event and round and in which order, the
// row and detail texts, adding divers from the event's entries, placing, the
// exhibition mark and removing divers.
//
// The model keeps the IDs, the round and the selection only; every call reads
// the store's current database and index, so an edit, an undo or a change in
// a score sheet shows at once. Each change is one undoable edit ("Add
// Divers", "Add Diver", "Place Divers", "Mark Exhibition", "Clear
// Exhibition", "Delete Swim(s)"); a change asked for nothing records nothing.
// Main thread only.

#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/swim_result.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// One line of a selected diver's dives.
struct DivingDetailLine {
    QString number; // "1"
    QString code;
    QString dd;     // "2.0"
    QString awards; // "6 6.5 7", or "failed"
    bool failed = false;
    QString points; // "42.00"
};

// What the right side of the pane shows.
enum class DivingDetailKind { none, one, several };

class DivingResultsPaneModel {
public:
    using Confirm =
        std::function<bool(const QString& message, const QString& informativeText, const QString& confirmTitle)>;

    DivingResultsPaneModel(StoreFace& store, const QUuid& meetID, const QUuid& eventID);

    const QUuid& meetID() const { return m_meetID; }
    const QUuid& eventID() const { return m_eventID; }
    // Another event: round, selection and open sheet start afresh unless it is
    // the same event under its other kind (an entry event's result twin).
    // True when the state started afresh.
    bool setEventID(const QUuid& eventID);
    Round round() const { return m_round; }
    // The selection is kept: it may name results of another round.
    void setRound(Round round) { m_round = round; }
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection) { m_selection = selection; }
    // The application's alert unless set.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    Meet meet() const;
    MeetEvent event() const;

    // The event's diving results in the round: keyed against the event, or
    // against a twin of the same number and gender; placed divers first by
    // place, then divers with a score by total, then the rest (stable).
    std::vector<SwimResult> results() const;
    std::vector<QUuid> resultIDs() const;

    // ----- texts -----
    // "Women 1 M Diving" (an open event always reads "Open").
    QString title() const;
    // The rounds the picker offers: final, prelim, semi.
    static const std::vector<Round>& rounds();
    // The place, or "—" below 1.
    static QString placeText(const SwimResult& result);
    QString nameText(const SwimResult& result) const;
    // "SHK · 6 dives" (no team: " · 6 dives").
    QString captionText(const SwimResult& result) const;
    // "123.45", or the status code ("DQ").
    static QString totalText(const SwimResult& result);

    // ----- detail -----
    DivingDetailKind detailKind() const;
    // The one selected result, when it exists anywhere in the database.
    std::optional<SwimResult> selectedResult() const;
    // "SHK · total 123.45".
    QString detailSubtitle(const SwimResult& result) const;
    static std::vector<DivingDetailLine> detailLines(const SwimResult& result);
    // "3 divers selected".
    QString severalTitle() const;
    static QString noDivesText() { return QStringLiteral("No dives keyed yet."); }

    // ----- adding divers -----
    // The event's entries: not relays, not scratched, with an athlete, of a
    // diving event of the meet with this event's number and gender.
    std::vector<MeetEntry> entries() const;
    // The entries of athletes without a result yet, in entry order (an
    // athlete with two entries is offered twice).
    std::vector<MeetEntry> offeredEntries() const;
    // "From entries (2)".
    QString fromEntriesLabel() const;
    // A menu item's title: the athlete's name with "&" doubled.
    QString entryMenuTitle(const MeetEntry& entry) const;
    SwimResult newDiverResult(const MeetEntry& entry) const;
    // One result per athlete without one, from their first entry, as one
    // edit; the first new result becomes the selection. False when there was
    // nobody to add (nothing recorded).
    bool addDiversFromEntries();
    void addDiver(const MeetEntry& entry);

    // ----- placing -----
    bool canPlace() const { return !results().empty(); }
    void placeAndScore();

    // ----- exhibition and removal -----
    void markExhibition(const QSet<QUuid>& ids);
    void clearExhibition(const QSet<QUuid>& ids);
    // The row's quick action: flips the mark of one diver.
    void toggleExhibition(const QUuid& id);
    // Removes without asking, as the row's quick delete does.
    void deleteDiver(const QUuid& id);
    // Asks "Delete 3 divers?" first; true when removed.
    bool confirmAndDelete(const QSet<QUuid>& ids);
    // The question's detail for a number of divers.
    static QString deleteDetail(qint64 count);

    // Which result "Score sheet…" and double-click open for a set of IDs (the
    // smallest, so the choice is repeatable); none for an empty set.
    static std::optional<QUuid> sheetTarget(const QSet<QUuid>& ids);
    // The Return key: the selected result when exactly one is selected.
    std::optional<QUuid> returnTarget() const;

private:
    // False when the store refused the edit.
    [[nodiscard]] bool storeNewResults(const QString& actionName, const std::vector<SwimResult>& results);

    StoreFace& m_store;
    QUuid m_meetID;
    QUuid m_eventID;
    Round m_round = Round::final;
    QSet<QUuid> m_selection;
    Confirm m_confirm;
};

} // namespace qvl
