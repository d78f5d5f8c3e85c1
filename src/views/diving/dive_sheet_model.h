#pragma once
// The rules of one diver's dive sheet apart from its widgets: the entry, meet
// and event it reads, the rows it shows and what each row says about its
// code, the list check against the chosen format, the keyboard grid and its
// actions, and every write of the sheet.
//
// The model keeps IDs and the chosen format only; every call reads the
// store's current database. The four list-wide edits ("Add Dive", "Remove
// Dive", "Clear Dive Sheet", "Copy Dive Sheet") are undoable; typed cells
// (codes, position, voluntary mark, heat, lane, flags, notes) are the
// undoable "Edit Dive Sheet", a run of typing in one cell one step, and each
// writes only its own field of the stored entry. Such a write empties the
// redo stack, as every edit does, and is skipped when it would change
// nothing. Main thread only.

#include "analysis/diving/dive_list_format.h"
#include "model/dd_column.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "ui/flow_grid.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// How a text of a row is coloured.
enum class DiveTone { secondary, primary, amber };

// What one dive row shows, derived from the stored code.
struct DiveRowDisplay {
    qint64 index = 0;  // 0-based; the round is index + 1
    QUuid rowID;       // the row's id in the keyboard grid
    QString code;      // as stored, "" past the list's end
    QString position;  // the position letter, "" for none
    bool voluntary = false;
    bool positionEnabled = false; // the code starts with a dive number
    bool voluntaryEnabled = false; // the code is not blank
    QString name;
    DiveTone nameTone = DiveTone::secondary;
    QString group;
    QString dd;
    DiveTone ddTone = DiveTone::primary;
    QString ddToolTip;
};

// A dive sheet of the same diver offered for copying.
struct DiveCopySource {
    QUuid id; // the other entry's
    QString label;
    QStringList dives;
    bool operator==(const DiveCopySource&) const = default;
};

// The columns of the keyboard grid.
namespace DiveSheetColumn {
// The sheet-fields row.
inline constexpr qint64 heat = 0, lane = 1, exhibition = 2, alternate = 3, notes = 4;
// A dive row.
inline constexpr qint64 code = 0, position = 1, voluntary = 2;
} // namespace DiveSheetColumn

class DiveSheetModel {
public:
    // The question asked before clearing or replacing a keyed list; true to
    // go on. Defaults to the shared confirmation alert.
    using Confirm =
        std::function<bool(const QString& message, const QString& informativeText, const QString& confirmTitle)>;

    DiveSheetModel(StoreFace& store, const QUuid& entryID, const QUuid& meetID, const QUuid& eventID);

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    const QUuid& entryID() const { return m_entryID; }

    // ----- derived values (read afresh on every call) -----
    // The stored entry, or a blank one of the meet when it is gone.
    MeetEntry entry() const;
    Meet meet() const;
    MeetEvent event() const;
    DDColumn ddColumn() const;
    // The rows every padding fills: the event's number of dives, 6 when it
    // sets none, never more than 11.
    qint64 minimumRows() const;
    // The larger of the minimum rows and the stored texts.
    qint64 rowCount() const;
    QStringList storedList() const;
    // The stored text at the index, "" past the end.
    QString codeAt(qint64 index) const;
    TeamType teamType() const;

    // ----- the chosen format -----
    DiveListFormat format() const { return m_format; }
    void setFormat(DiveListFormat format) { m_format = format; }
    // Coming on screen: the format the event's number of dives and the team
    // type suggest.
    void suggestFormat();

    // ----- texts -----
    QString diverName() const;
    // "<event title> · 3 Meter DDs".
    QString subtitle() const;
    // "Total DD 11.2".
    QString totalDDText() const;
    // "Voluntary DD 9.1 of 9.0 max"; none for a format without voluntaries.
    std::optional<QString> voluntaryLine() const;
    // The validator's problems for the stored list and the event's stored
    // number of dives; empty when the list checks out.
    QStringList problems() const;
    std::vector<DiveRowDisplay> rows() const;
    DiveRowDisplay row(qint64 index) const;

    // ----- "Edit Dive Sheet" -----
    // Stores the text at the index, padding the list with blanks first.
    void setCode(qint64 index, const QString& code);
    // A typed code: trimmed and upper-cased, then stored.
    void typeCode(qint64 index, const QString& text);
    void setPosition(qint64 index, const QString& letter);
    void setVoluntary(qint64 index, bool voluntary);
    // A dive picked from the table: it keeps the row's voluntary mark.
    void pickDive(qint64 index, const QString& code);
    void setHeat(qint64 heat);
    void setLane(qint64 lane);
    void setExhibition(bool on);
    void setAlternate(bool on);
    void setNotes(const QString& notes);

    // ----- undoable list edits -----
    void addDive();
    bool canRemoveLast() const;
    void removeLast();
    bool canClear() const;
    // Asks first; nothing on Cancel.
    void clear();
    std::vector<DiveCopySource> copySources() const;
    // Asks first when the sheet has a keyed dive; nothing on Cancel.
    void copyFrom(const DiveCopySource& source);

    // ----- keyboard grid -----
    FlowGrid grid() const;
    // Space, steps, typing and clearing on the toggle and choice cells.
    void act(const FlowFocus& focus, const FlowAction& action);
    // The list index of a dive row's id; none for the sheet-fields row and
    // unknown ids.
    std::optional<qint64> indexOfRow(const QUuid& rowID) const;

    static QUuid sheetFieldsRowID();
    static QUuid diveRowID(qint64 index);
    // "—", "A Straight", "B Pike", "C Tuck", "D Free" and the letters they
    // stand for.
    static QStringList positionLabels();
    static QStringList positionLetters();

private:
    void writeList(const std::function<void(QStringList&)>& change);
    void writeEntry(const std::function<void(MeetEntry&)>& change);

    StoreFace& m_store;
    QUuid m_entryID;
    QUuid m_meetID;
    QUuid m_eventID;
    DiveListFormat m_format = DiveListFormat::open;
    Confirm m_confirm;
};

// Orders texts by their Unicode scalars, so that a character outside the
// basic plane sorts after every character inside it.
bool scalarTextLess(const QString& a, const QString& b);

} // namespace qvl
