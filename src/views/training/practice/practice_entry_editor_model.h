#pragma once

// The practice entry editor apart from its widgets: a draft of one calendar
// entry that every control edits, the live yard total, the typing tools,
// the leave-time blocks, text handed back by the photo import, copying the
// printable text, and Save, the one write ("Add Practice" for a new entry,
// "Edit Practice" otherwise). Cancel drops the draft; nothing reaches the
// database before Save. Main thread only.

#include "analysis/practice/practice_random.h"
#include "model/practice_calendar_entry.h"
#include "model/training_level.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

// The seed counter of the practice sheets: advanced by one, wrapping, before
// every generation.
quint64 advancedVariation(quint64 variation);
// The random state of one generated set: the counter times the golden-ratio
// constant (wrapping); a random non-zero state for a counter of 0; 0xDEADBEEF
// when the product is 0.
PracticeRandomState practiceSetRandomState(quint64 variation);

class PracticeEntryEditorModel {
public:
    using ClipboardWriter = std::function<void(const QString& text)>;

    PracticeEntryEditorModel(StoreFace& store, PracticeCalendarEntry draft, bool isNew);

    StoreFace& store() const { return m_store; }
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
    // "yardage from Total line" or "counted from the sets": which of the two
    // the live total is; "" when the text has no yards.
    QString liveTotalSourceText() const;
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

    // ----- generated sets -----
    // "Warm-Up", "Pre-Set", "Main Set", "Warm-Down", "Sprint Bonus",
    // "Drills / Skills".
    static QStringList setTypes();
    const QString& setType() const { return m_setType; }
    void setSetType(const QString& type) { m_setType = type; }
    qint64 setYards() const { return m_setYards; }
    void setSetYards(qint64 yards) { m_setYards = yards; }
    PracticeFocus setFocus() const { return m_setFocus; }
    void setSetFocus(PracticeFocus focus) { m_setFocus = focus; }
    quint64 variation() const { return m_variation; }
    void setVariation(quint64 variation) { m_variation = variation; }
    // One set of a kind ("Warm-Up", "Main Set: …", "Main Set drills
    // technique") for a target, from the practice pools or the main sets
    // (built-in and the coach's own); none for a kind it does not know.
    std::optional<PracticeSegment> generateSegment(const QString& kind, qint64 yards, PracticeFocus focus,
                                                   TrainingLevel level, PracticeRandomState& state) const;
    // Sees every generator call: the call's name and its target yards.
    void setGeneratorObserver(std::function<void(const QString& call, qint64 target)> observer)
    {
        m_observer = std::move(observer);
    }
    // Appends one generated set of the insert row's kind, yards and focus to
    // the text and to the structured practice; false when the kind gave
    // nothing (the counter has moved on all the same).
    bool insertSet();
    // A fresh set of the same kind in the segment's place; the whole text is
    // rewritten from the structured practice.
    bool regenerateSegment(const QUuid& segmentID);
    // Removes the segment and rewrites the text, unless it was the last one:
    // then the structured practice goes and the text stays as it is.
    bool removeSegment(const QUuid& segmentID);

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
    StoreFace& m_store;
    PracticeCalendarEntry m_draft;
    bool m_isNew;
    ClipboardWriter m_clipboard;
    QString m_setType = QStringLiteral("Main Set");
    qint64 m_setYards = 800;
    PracticeFocus m_setFocus = PracticeFocus::auto_;
    quint64 m_variation = 1;
    std::function<void(const QString&, qint64)> m_observer;
};

} // namespace qvl
