#pragma once
// The judges' score sheet of one diving result apart from its widgets: the
// header texts and fields, the judge panel, the dives with their awards,
// net scores and points, filling the sheet from the diver's entry and DDs
// from the table, and the keyboard grid with its actions.
//
// The model keeps the result's ID and the panel size only; every call reads
// the store's current database. "Add Dive", "Remove Dive", "Judge Panel",
// "Load Dive List" and "DDs from Table" are undoable edits; the header fields
// and the cells of a dive are the undoable "Edit Score Sheet", a run of
// typing in one cell one step. Every edit of the
// sheet rewrites the result's dive total. Main thread only.

#include "model/dd_column.h"
#include "model/meet_entry.h"
#include "model/swim_result.h"
#include "ui/flow_grid.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

namespace ScoreSheetColumn {
// The header row.
inline constexpr qint64 status = 0, place = 1, points = 2, order = 3, exhibition = 4;
// A dive row; judge j (0-based) is column `firstAward` + j.
inline constexpr qint64 code = 0, voluntary = 1, dd = 2, firstAward = 3, failed = 40;
} // namespace ScoreSheetColumn

class ScoreSheetModel {
public:
    using Confirm =
        std::function<bool(const QString& message, const QString& informativeText, const QString& confirmTitle)>;

    ScoreSheetModel(StoreFace& store, const QUuid& resultID);
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    const QUuid& resultID() const { return m_resultID; }

    // ----- reads -----
    // The stored result, or a blank one when it is gone.
    SwimResult result() const;
    std::vector<DiveScore> sheet() const;
    DDColumn ddColumn() const;
    QString diverName() const;
    // "RAYS · Finals · 3 Meter DDs"; starts with the separator without a team.
    QString subtitle() const;
    // "Total 45.50".
    QString totalText() const;
    // A dive's net score ("21.00", "—" when failed) and points ("42.00").
    static QString netText(const DiveScore& dive);
    static QString pointsText(const DiveScore& dive);
    // The name of the dive in the table, "" when it is not there.
    static QString diveName(const QString& code);

    // ----- judge panel -----
    int judges() const { return m_judges; }
    // Coming on screen: the award count of the first dive that has awards,
    // held to 1-37 so that the award columns never reach the failed box.
    void syncJudgesFromSheet();
    // 3, 5 and 7 with the current panel, ascending.
    std::vector<int> judgeChoices() const;
    // "Judge Panel": every dive gets exactly that many awards.
    void setJudges(int judges);

    // ----- undoable sheet edits -----
    void addDive();
    bool canRemoveLast() const;
    void removeLast();
    void removeDive(qint64 index);
    // The first entry of the diver in the meet with a keyed list: the
    // result's event first, else an entry of the diving event with the
    // result's number and gender (or a mixed one).
    std::optional<MeetEntry> diverEntry() const;
    QString loadToolTip() const;
    // "Load Dive List"; asks first when an award above 0 would be lost.
    void loadDiveListFromEntry();
    bool canApplyTableDDs() const;
    QString tableDDsToolTip() const;
    // "DDs from Table": DDs of codes the table has for the board; others
    // keep theirs.
    void applyTableDDs();

    // ----- "Edit Score Sheet" -----
    void setStatus(ResultStatus status);
    void setPlace(qint64 place);
    void setPoints(double points);
    void setOrder(qint64 lane);
    void setExhibition(bool on);
    // A typed code: trimmed of spaces and tabs, upper-cased and stored; a code
    // that reads as a dive also sets the voluntary mark and, when the table
    // has one for the board, the DD.
    void setCode(qint64 index, const QString& text);
    void setVoluntary(qint64 index, bool on);
    void setDD(qint64 index, double dd);
    void setFailed(qint64 index, bool on);
    // Rounded to halves (away from zero), held to 0-10, not-a-number as 0.
    void setAward(qint64 index, qint64 judge, double value);

    // ----- keyboard grid -----
    FlowGrid grid() const;
    void act(const FlowFocus& focus, const FlowAction& action);
    // Tab past the end goes round to the first cell, Shift-Tab to the last.
    std::optional<FlowFocus> wrapTarget(bool backward) const;
    static QUuid headerRowID();
    static QUuid diveRowID(qint64 index);

private:
    void updateSheet(const QString& actionName, const std::function<void(std::vector<DiveScore>&)>& change);
    void updateSheetCells(const std::function<void(std::vector<DiveScore>&)>& change);
    void modifyDive(qint64 index, const std::function<void(DiveScore&)>& change);
    void writeResult(const std::function<void(SwimResult&)>& change);

    StoreFace& m_store;
    QUuid m_resultID;
    int m_judges = 5;
    Confirm m_confirm;
};

// The round's label: "Finals", "Prelims", "Semis", "Swim-Off", "Time Trial".
QString diveRoundLabel(Round round);

} // namespace qvl
