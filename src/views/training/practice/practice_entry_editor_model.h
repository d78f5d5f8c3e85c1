#pragma once

// The practice entry editor apart from its widgets: a draft of one calendar
// entry that every control edits, the live yard total, the typing tools,
// the leave-time blocks, text handed back by the photo import, copying the
// printable text, and Save, the one write ("Add Practice" for a new entry,
// "Edit Practice" otherwise). Cancel drops the draft; nothing reaches the
// database before Save. Main thread only.

#include "model/practice_calendar_entry.h"
#include "model/training_level.h"

#include <QString>

#include <functional>

namespace qvl {

class DatabaseStore;

class PracticeEntryEditorModel {
public:
    using ClipboardWriter = std::function<void(const QString& text)>;

    PracticeEntryEditorModel(DatabaseStore& store, PracticeCalendarEntry draft, bool isNew);

    DatabaseStore& store() const { return m_store; }
    const PracticeCalendarEntry& draft() const { return m_draft; }
    bool isNew() const { return m_isNew; }
    // The system clipboard unless set.
    void setClipboard(ClipboardWriter writer) { m_clipboard = std::move(writer); }

    // ----- header -----
    // "New Practice" or "Edit Practice".
    QString sheetTitle() const;
    QString sourceLabel() const;
    QString sourceSymbol() const;

    // ----- the draft's fields -----
    void setTitle(const QString& title) { m_draft.title = title; }
    // The day of `date` (the time of day is dropped on save).
    void setDate(const QDateTime& date) { m_draft.date = date; }
    void setSession(DaySession session) { m_draft.session = session; }
    // The group stays whatever the team: the coach changes it if needed.
    void setTeamID(const std::optional<QUuid>& teamID) { m_draft.teamID = teamID; }
    void setGroupID(const std::optional<QUuid>& groupID) { m_draft.groupID = groupID; }
    void setBody(const QString& body) { m_draft.body = body; }
    void setNotes(const QString& notes) { m_draft.notes = notes; }

    // ----- practice text -----
    qint64 liveTotal() const;
    // "800 yd".
    QString liveTotalText() const;
    static QString liveTotalTooltip();
    // "×", " @": always at the very end of the text.
    void appendToBody(const QString& text) { m_draft.body += text; }
    // A line break, "— Main Set —" and a line break, at the end.
    void appendHeadingLine();
    // "600 swim" becomes "1×600 swim" on every line that starts with a bare
    // distance above 24, so the live total sees it.
    void countBareYardage();
    // Photographed text after the body (a blank line between, one line
    // break when the body ends with one); blank text changes nothing.
    void appendImportedText(const QString& text);
    // The level sets are generated for: the structured practice's, else the
    // database's practice level when it names one exactly, else College.
    TrainingLevel trainingLevel() const;

    // ----- leave-time blocks -----
    void addLeaveTimeBlock();
    // Positions outside the list are ignored (read gives "").
    void removeLeaveTimeBlock(qsizetype index);
    QString leaveTimeBlockText(qsizetype index) const;
    void setLeaveTimeBlockText(const QString& text, qsizetype index);
    // "Set 2".
    static QString leaveTimeBlockTitle(qsizetype index);

    // ----- commands -----
    // The draft's printable text, saved or not (leave times, not the notes).
    void copyText();
    // Stores the draft with the team's current name as one edit; false when
    // the store refused it.
    bool save();

private:
    DatabaseStore& m_store;
    PracticeCalendarEntry m_draft;
    bool m_isNew;
    ClipboardWriter m_clipboard;
};

} // namespace qvl
