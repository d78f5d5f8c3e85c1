#pragma once

// The "Leave Time Generator" page without its widgets: the form of the next
// set, the sets built so far with the lines of a loaded practice ahead of
// them, the rest being added, the status line, and the practices saved in
// the user defaults. The page's state lives as long as the page; only the
// saved practices outlive it.

#include "analysis/tools/leave_times.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class LeaveTimeGeneratorModel : public QObject {
    Q_OBJECT
public:
    // Asks for a practice title; none when cancelled.
    using TitlePrompt = std::function<std::optional<QString>()>;
    // Asks before deleting a saved practice: message, informative text and
    // confirm title; true to delete.
    using Confirm = std::function<bool(const QString&, const QString&, const QString&)>;

    explicit LeaveTimeGeneratorModel(QObject* parent = nullptr);

    void setTitlePrompt(TitlePrompt prompt) { m_prompt = std::move(prompt); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // The built-in send-off intervals of the interval menus, in seconds.
    static const std::vector<qint64>& menuIntervals();

    // ----- the form -----
    const QString& startText() const { return m_startText; }
    const QString& intervalText() const { return m_intervalText; }
    const QString& evenIntervalText() const { return m_evenIntervalText; }
    // The user's edits: each stores the rewritten text ("500" → "5:00",
    // "130" → "1:30") and returns it, for the field to show when it differs.
    QString editStartText(const QString& typed);
    QString editIntervalText(const QString& typed);
    QString editEvenIntervalText(const QString& typed);
    bool useOddEven() const { return m_useOddEven; }
    void setUseOddEven(bool on);
    qint64 repeats() const { return m_repeats; }
    void setRepeats(qint64 repeats);
    qint64 distance() const { return m_distance; }
    void setDistance(qint64 distance);
    const QString& setLabel() const { return m_setLabel; }
    void setSetLabel(const QString& label);
    bool isAscending() const { return m_isAscending; }
    void setAscending(bool ascending);
    qint64 changeSeconds() const { return m_changeSeconds; }
    void setChangeSeconds(qint64 seconds);
    bool roundToFive() const { return m_roundToFive; }
    void setRoundToFive(bool on);
    bool showHeaders() const { return m_showHeaders; }
    void setShowHeaders(bool on);

    // ----- the rest being added -----
    qint64 restHours() const { return m_restHours; }
    qint64 restMinutes() const { return m_restMinutes; }
    qint64 restSeconds() const { return m_restSeconds; }
    // Kept within 0-23, 0-59 and 0-59.
    void setRest(qint64 hours, qint64 minutes, qint64 seconds);

    // ----- sets and lines -----
    const std::vector<LeaveTimeSet>& sets() const { return m_sets; }
    const QStringList& loadedLines() const { return m_loadedLines; }
    // The loaded practice's lines, then those of the sets.
    QStringList allLines() const;
    const QString& message() const { return m_message; }

    // "Calculate Leave Times".
    void addSet();
    void addRest();
    void removeLastSet();
    bool canRemoveLast() const { return !m_sets.empty(); }
    void clearSets();
    void copyLeaveTimes();

    // ----- saved practices -----
    // The titles in code-point order (capitals before small letters).
    QStringList savedTitles() const;
    // Rereads the saved practices (the page does so when shown).
    void reloadSaved();
    bool canSave() const { return !allLines().isEmpty(); }
    void savePractice();
    void loadSavedPractice(const QString& title);
    void deleteSavedPractice(const QString& title);

Q_SIGNALS:
    void changed();

private:
    static QString clockText(qint64 seconds);

    TitlePrompt m_prompt;
    Confirm m_confirm;
    std::vector<LeaveTimeSet> m_sets;
    QStringList m_loadedLines;
    QString m_startText;
    QString m_intervalText;
    QString m_evenIntervalText;
    bool m_useOddEven = false;
    qint64 m_repeats = 1;
    qint64 m_distance = 100;
    QString m_setLabel;
    bool m_isAscending = true;
    qint64 m_changeSeconds = 0;
    bool m_roundToFive = false;
    bool m_showHeaders = false;
    qint64 m_restHours = 0;
    qint64 m_restMinutes = 0;
    qint64 m_restSeconds = 0;
    SavedLeaveTimePractices m_saved;
    QString m_message;
};

} // namespace qvl
