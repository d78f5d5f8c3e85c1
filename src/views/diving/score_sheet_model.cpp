/*
 * Reads and writes the dive sheet of one result, which is looked up by ID for each operation
 * instead of being held. Structural changes go through updateSheet() under an action name of their
 * own; cell and result edits go through writeResult(), which first tries the change on a copy and
 * drops it if nothing differs. Both ways of changing the sheet end in applySheet(), which keeps
 * the stored total in step with the dives. The judge count is the model's own state: it sizes new
 * awards and sets the award columns of the keyboard grid. That grid's toggles and status keys come
 * back through act().
 */
#include "views/diving/score_sheet_model.h"

#include "analysis/diving/dive_info.h"
#include "analysis/diving/dive_list_validator.h"
#include "model/dive_code.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"
#include "ui/alerts.h"
#include "ui/keyboard_flow_coordinator.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace score_sheet_model {
namespace {

// The failed box keeps column 40, so no panel may reach it.
constexpr int kMaxJudges = static_cast<int>(ScoreSheetColumn::failed - ScoreSheetColumn::firstAward);

// The search reads only: a write copies the one result it reaches, and every
// other record stays shared with the undo step.
SwimResult* findResult(TeamDatabase& db, const QUuid& id)
{
    return db.results.firstWritable([&id](const SwimResult& r) { return r.id == id; });
}

// The read-only search, for display and for checks before a write. It returns null when the result
// is gone; the pointer leads into the database and is not to be kept across a change.
const SwimResult* findResult(const TeamDatabase& db, const QUuid& id)
{
    for (const SwimResult& r : db.results) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

// The one place where a sheet is put into a result. A missing sheet is treated as an empty one,
// and afterwards the result has a sheet even if the change added nothing to it.
void applySheet(SwimResult& r, const std::function<void(std::vector<DiveScore>&)>& change)
{
    std::vector<DiveScore> sheet = r.diveSheet.value_or(std::vector<DiveScore>());
    change(sheet);
    // The total is taken before the next line moves the dives out of `sheet`; after the move there
    // would be nothing reliable to add up.
    r.divePointsTotal = DiveListValidator::sheetPoints(sheet);
    r.diveSheet = std::move(sheet);
}

void resizeAwards(std::vector<DiveScore>& sheet, int judges)
{
    // Going from 7 to 5 judges cuts the last two awards of the dive; going from 5 to 7 adds two
    // zeros.
    for (DiveScore& dive : sheet)
        dive.awards.resize(static_cast<size_t>(std::max(0, judges)), 0.0);
}

// The order is the order of keyboard steps in act(), and typed letters are matched against names
// built in the same order. The status picker in the editor lists the same sequence.
const ResultStatus kStatuses[] = {ResultStatus::ok,      ResultStatus::dq,  ResultStatus::ns,
                                  ResultStatus::scratch, ResultStatus::dnf, ResultStatus::dfs};

} // namespace
} // namespace score_sheet_model

QString diveRoundLabel(Round round)
{
    switch (round) {
    case Round::final:
        return QStringLiteral("Finals");
    case Round::prelim:
        return QStringLiteral("Prelims");
    case Round::semi:
        return QStringLiteral("Semis");
    case Round::swimOff:
        return QStringLiteral("Swim-Off");
    case Round::timeTrial:
        return QStringLiteral("Time Trial");
    }
    // Reached just for a value outside the enumerators above; the label is then empty.
    return {};
}

ScoreSheetModel::ScoreSheetModel(StoreFace& store, const QUuid& resultID)
    : m_store(store), m_resultID(resultID),
      m_confirm([](const QString& message, const QString& informativeText, const QString& confirmTitle) {
          return runConfirmAlert(message, informativeText, confirmTitle);
      })
{
}

// Returns a copy, so callers can hold it across a write. If the result has been deleted they get a
// default one, and the readers built on this show empty or default values without checks of their
// own.
SwimResult ScoreSheetModel::result() const
{
    if (const SwimResult* r = score_sheet_model::findResult(m_store.db(), m_resultID))
        return *r;
    return SwimResult{};
}

std::vector<DiveScore> ScoreSheetModel::sheet() const { return result().diveSheet.value_or(std::vector<DiveScore>()); }

// Picks the DD column from the result's own board, or failing that from the meet event it belongs
// to. If neither has a board, ddColumnForBoard() gets an empty value and decides with the database
// at hand.
DDColumn ScoreSheetModel::ddColumn() const
{
    const SwimResult r = result();
    std::optional<qint64> board = r.diveBoard;
    if (!board) {
        if (const Meet* meet = m_store.index().meet(r.meetID)) {
            for (const MeetEvent& e : meet->events) {
                if (r.eventID && e.id == *r.eventID) {
                    board = e.diveBoard;
                    break;
                }
            }
        }
    }
    return ddColumnForBoard(board, m_store.db());
}

QString ScoreSheetModel::diverName() const { return m_store.index().athleteName(result().athleteID); }

QString ScoreSheetModel::subtitle() const
{
    const SwimResult r = result();
    const QString sep = QStringLiteral(" \u00B7 ");
    return m_store.index().teamCode(r.teamID) + sep + diveRoundLabel(r.round) + sep + ddColumnTitle(ddColumn()) +
           QStringLiteral(" DDs");
}

QString ScoreSheetModel::totalText() const
{
    return QStringLiteral("Total ") + fixedNumberText(result().divePointsTotal, 2);
}

QString ScoreSheetModel::netText(const DiveScore& dive)
{
    // Marking a dive as failed leaves its awards stored, so a net could still be worked out; the
    // dash stands in for it. Clearing the mark brings the number back.
    if (dive.isFailed)
        return QStringLiteral("\u2014");
    return fixedNumberText(DiveListValidator::awardsTotal(dive.awards), 2);
}

QString ScoreSheetModel::pointsText(const DiveScore& dive) { return fixedNumberText(dive.points(), 2); }

QString ScoreSheetModel::diveName(const QString& code)
{
    const std::optional<DiveInfo> info = DiveInfo::lookup(code);
    return info ? info->name : QString();
}

// ----- judge panel -----

void ScoreSheetModel::syncJudgesFromSheet()
{
    // The first dive that has awards decides; dives without awards are passed over. If none has
    // awards, the judge count stays as it was.
    for (const DiveScore& dive : sheet()) {
        if (!dive.awards.empty()) {
            m_judges = static_cast<int>(std::clamp<size_t>(dive.awards.size(), 1, score_sheet_model::kMaxJudges));
            return;
        }
    }
}

std::vector<int> ScoreSheetModel::judgeChoices() const
{
    std::vector<int> choices{3, 5, 7};
    // A stored panel of 4 is added to the usual three, giving 3, 4, 5, 7 after the sort, so the
    // picker can show the panel in use. A usual size is not listed twice.
    if (std::find(choices.begin(), choices.end(), m_judges) == choices.end())
        choices.push_back(m_judges);
    std::sort(choices.begin(), choices.end());
    return choices;
}

void ScoreSheetModel::setJudges(int judges)
{
    // The upper limit keeps the last award's column below the failed column; otherwise two cells
    // of a row would share a column number in the grid.
    m_judges = std::clamp(judges, 1, score_sheet_model::kMaxJudges);
    const int n = m_judges;
    updateSheet(QStringLiteral("Judge Panel"),
                [n](std::vector<DiveScore>& sheet) { score_sheet_model::resizeAwards(sheet, n); });
}

// ----- undoable sheet edits -----

void ScoreSheetModel::updateSheet(const QString& actionName,
                                  const std::function<void(std::vector<DiveScore>&)>& change)
{
    // The ID and the change are captured by value and the result is searched for again inside,
    // because the mutation works on the database it is handed. If the result is gone, nothing is
    // changed. Unlike writeResult(), there is no comparison beforehand.
    const QUuid id = m_resultID;
    (void)m_store.mutate(actionName, [id, change](TeamDatabase& db) {
        if (SwimResult* r = score_sheet_model::findResult(db, id))
            score_sheet_model::applySheet(*r, change);
    });
}

void ScoreSheetModel::updateSheetCells(const std::function<void(std::vector<DiveScore>&)>& change)
{
    writeResult([change](SwimResult& r) { score_sheet_model::applySheet(r, change); });
}

void ScoreSheetModel::writeResult(const std::function<void(SwimResult&)>& change)
{
    // Nothing reaches the store for a gone result or an unchanged value, so a
    // pending Redo is not lost to a write that did nothing.
    const SwimResult* stored = score_sheet_model::findResult(m_store.db(), m_resultID);
    if (!stored)
        return;
    // `change` runs twice, first on this copy and then on the stored result, so it must give the
    // same outcome both times and have no side effects.
    SwimResult probe = *stored;
    change(probe);
    // Typing 7.3 over a stored 7.5 rounds to 7.5 again; if the total matches as well, the copy
    // equals the original and no write is made.
    if (probe == *stored)
        return;
    // `stored` points into the database as it is before the change. It is used for the typing run,
    // an argument evaluated before mutate() starts, and must not be used after it.
    const QUuid id = m_resultID;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Score Sheet")),
        [id, change](TeamDatabase& db) {
            if (SwimResult* r = score_sheet_model::findResult(db, id))
                change(*r);
        },
        typingRunOf(id, *stored, probe));
}

void ScoreSheetModel::modifyDive(qint64 index, const std::function<void(DiveScore&)>& change)
{
    updateSheetCells([index, change](std::vector<DiveScore>& sheet) {
        // An index past the end or below zero changes no dive, which covers a cell whose row has
        // meanwhile been removed.
        if (index >= 0 && index < static_cast<qint64>(sheet.size()))
            change(sheet[static_cast<size_t>(index)]);
    });
}

void ScoreSheetModel::addDive()
{
    const int n = m_judges;
    updateSheet(QStringLiteral("Add Dive"), [n](std::vector<DiveScore>& sheet) {
        DiveScore dive;
        // The new dive gets one zero per judge, so its awards match the columns already on screen.
        dive.awards.assign(static_cast<size_t>(n), 0.0);
        sheet.push_back(dive);
    });
}

bool ScoreSheetModel::canRemoveLast() const { return !sheet().empty(); }

void ScoreSheetModel::removeLast()
{
    updateSheet(QStringLiteral("Remove Dive"), [](std::vector<DiveScore>& sheet) {
        if (!sheet.empty())
            sheet.pop_back();
    });
}

void ScoreSheetModel::removeDive(qint64 index)
{
    // Later dives move up by one index, and with them their grid row IDs, which are made from the
    // index.
    updateSheet(QStringLiteral("Remove Dive"), [index](std::vector<DiveScore>& sheet) {
        if (index >= 0 && index < static_cast<qint64>(sheet.size()))
            sheet.erase(sheet.begin() + index);
    });
}

// Finds the diver's entry that supplies the dive list, in two passes: first by the event's ID,
// then by the event's description. Among equal matches the first in database order wins, and a
// copy is returned.
std::optional<MeetEntry> ScoreSheetModel::diverEntry() const
{
    const SwimResult r = result();
    // Without this check an entry with no athlete would equal a result with no athlete and could
    // be taken for the diver's.
    if (!r.athleteID)
        return std::nullopt;
    std::vector<const MeetEntry*> candidates;
    for (const MeetEntry& e : m_store.db().entries) {
        // An entry whose list has no entered dive is no candidate, so it cannot hide another entry
        // that does have one.
        if (e.meetID == r.meetID && e.athleteID == r.athleteID &&
            DiveListValidator::enteredCount(e.diveList.value_or(QStringList())) > 0)
            candidates.push_back(&e);
    }
    for (const MeetEntry* e : candidates) {
        // Both IDs must be present: two missing ones would compare equal and match entries that
        // belong to no event.
        if (e->eventID && r.eventID && *e->eventID == *r.eventID)
            return *e;
    }
    const Meet* meet = m_store.index().meet(r.meetID);
    if (!meet)
        return std::nullopt;
    // Used when the IDs do not meet. An entry whose event is diving with number 9 fits a result
    // with event number 9 if the genders agree or the event is mixed.
    for (const MeetEntry* e : candidates) {
        if (!e->eventID)
            continue;
        for (const MeetEvent& event : meet->events) {
            if (event.id == *e->eventID && event.stroke == Stroke::diving && event.number == r.eventNumber &&
                (event.gender == r.gender || event.gender == Gender::mixed))
                return *e;
        }
    }
    return std::nullopt;
}

QString ScoreSheetModel::loadToolTip() const
{
    return diverEntry() ? QStringLiteral("Fill the sheet's codes and DDs from the diver's entry")
                        : QStringLiteral("No entry with a dive list for this diver in this event");
}

void ScoreSheetModel::loadDiveListFromEntry()
{
    const std::optional<MeetEntry> entry = diverEntry();
    if (!entry)
        return;
    // One award above 0 counts as keyed. A sheet with nothing but zeros is replaced without a
    // question, though its codes and DDs go as well.
    bool keyed = false;
    for (const DiveScore& dive : sheet()) {
        for (double award : dive.awards)
            keyed = keyed || award > 0;
    }
    // The question is asked only for a keyed sheet, because && stops at a false left side. If the
    // user declines, the method returns before anything is written.
    if (keyed && !m_confirm(QStringLiteral("Replace the score sheet?"),
                            QStringLiteral("Awards already keyed on this sheet will be cleared."),
                            QStringLiteral("Replace")))
        return;
    QStringList codes;
    for (const QString& code : entry->diveList.value_or(QStringList())) {
        // Any white space around a stored code goes, line breaks included.
        if (!code.trimmed().isEmpty())
            codes << code.trimmed();
    }
    std::vector<DiveScore> dives = DiveListValidator::scoreSheet(codes, ddColumn());
    // The dives made from the codes are fitted to the chosen panel and then zeroed, so the loaded
    // sheet starts with one zero per judge whatever awards scoreSheet() put in.
    score_sheet_model::resizeAwards(dives, m_judges);
    for (DiveScore& dive : dives)
        std::fill(dive.awards.begin(), dive.awards.end(), 0.0);
    // The whole sheet is replaced in one step, and applySheet() works out the new total with it.
    updateSheet(QStringLiteral("Load Dive List"), [dives](std::vector<DiveScore>& sheet) { sheet = dives; });
}

bool ScoreSheetModel::canApplyTableDDs() const { return !sheet().empty(); }

QString ScoreSheetModel::tableDDsToolTip() const
{
    return QStringLiteral("Re-read every DD from the ") + ddColumnTitle(ddColumn()) + QStringLiteral(" column");
}

void ScoreSheetModel::applyTableDDs()
{
    // Read before the mutation, so the lambda works from a fixed column and does not go back to
    // the store in the middle of a change.
    const DDColumn column = ddColumn();
    updateSheet(QStringLiteral("DDs from Table"), [column](std::vector<DiveScore>& sheet) {
        for (DiveScore& dive : sheet) {
            // A dive keeps its DD when its code is unknown or the table has none for this column,
            // so a DD typed by hand for such a dive survives.
            if (const std::optional<DiveInfo> info = DiveInfo::lookup(dive.code)) {
                if (const std::optional<double> dd = info->dd(column))
                    dive.dd = *dd;
            }
        }
    });
}

// ----- writes without undo -----

void ScoreSheetModel::setStatus(ResultStatus status)
{
    writeResult([status](SwimResult& r) { r.status = status; });
}

void ScoreSheetModel::setPlace(qint64 place)
{
    writeResult([place](SwimResult& r) { r.place = place; });
}

void ScoreSheetModel::setPoints(double points)
{
    // A NaN is not equal even to itself, which would defeat a comparison by value like the one in
    // writeResult(), so such input stops here.
    if (!std::isfinite(points))
        return;
    writeResult([points](SwimResult& r) { r.points = points; });
}

void ScoreSheetModel::setOrder(qint64 lane)
{
    writeResult([lane](SwimResult& r) { r.lane = lane; });
}

void ScoreSheetModel::setExhibition(bool on)
{
    writeResult([on](SwimResult& r) { r.isExhibition = on; });
}

// Runs for each edit of the field, so it must cope with half-typed codes. Typing "401b" stores
// "401B"; if that parses, the voluntary mark follows the code and the DD comes from the table.
void ScoreSheetModel::setCode(qint64 index, const QString& text)
{
    const DDColumn column = ddColumn();
    modifyDive(index, [text, column](DiveScore& dive) {
        dive.code = trimmedSpacesAndTabs(text).toUpper();
        const std::optional<NormalizedDiveCode> parsed = normalizedDiveCode(dive.code);
        // Text that does not parse is still stored as the code, with the voluntary mark and DD
        // left as they were.
        if (!parsed)
            return;
        dive.isVoluntary = parsed->voluntary;
        // The lookup uses the normalized code, while dive.code keeps the text as typed apart from
        // case and outer blanks. A code without a table DD leaves the present DD alone.
        if (const std::optional<DiveInfo> info = DiveInfo::lookup(parsed->code)) {
            if (const std::optional<double> dd = info->dd(column))
                dive.dd = *dd;
        }
    });
}

void ScoreSheetModel::setVoluntary(qint64 index, bool on)
{
    modifyDive(index, [on](DiveScore& dive) { dive.isVoluntary = on; });
}

void ScoreSheetModel::setDD(qint64 index, double dd)
{
    if (!std::isfinite(dd))
        return;
    modifyDive(index, [dd](DiveScore& dive) { dive.dd = dd; });
}

void ScoreSheetModel::setFailed(qint64 index, bool on)
{
    modifyDive(index, [on](DiveScore& dive) { dive.isFailed = on; });
}

void ScoreSheetModel::setAward(qint64 index, qint64 judge, double value)
{
    const int n = m_judges;
    modifyDive(index, [judge, value, n](DiveScore& dive) {
        // A dive loaded with fewer awards than the panel is filled up first, so typing for judge 7
        // on a dive with five awards adds two zeros and then sets the seventh.
        while (static_cast<qint64>(dive.awards.size()) < n)
            dive.awards.push_back(0.0);
        if (judge < 0 || judge >= static_cast<qint64>(dive.awards.size()))
            return;
        // Rounds to the nearest half: 7.3 becomes 14.6, then 15, then 7.5, while 7.2 becomes 7.
        // NaN counts as 0, and the clamp turns 11 into 10 and -1 into 0.
        double v = std::isnan(value) ? 0.0 : std::round(value * 2.0) / 2.0;
        v = std::clamp(v, 0.0, 10.0);
        dive.awards[static_cast<size_t>(judge)] = v;
    });
}

// ----- keyboard grid -----

QUuid ScoreSheetModel::headerRowID() { return flowRowID(0); }

// Shifted by one because 0 is the header row, so the first dive has number 1. The ID names a
// position: after a removal it stands for the dive that moved up.
QUuid ScoreSheetModel::diveRowID(qint64 index) { return flowRowID(index + 1); }

// Describes the sheet to the keyboard code as the header row followed by one row per dive. The
// cells must agree with the editor's fields and boxes in row ID and column, and the award count
// comes from m_judges just as it does in makeRow().
FlowGrid ScoreSheetModel::grid() const
{
    FlowGrid grid;
    grid.wrapsInRow = false;
    grid.rows.push_back({headerRowID(),
                         {{ScoreSheetColumn::status, FlowCellKind::choice},
                          {ScoreSheetColumn::place, FlowCellKind::text},
                          {ScoreSheetColumn::points, FlowCellKind::text},
                          {ScoreSheetColumn::order, FlowCellKind::text},
                          {ScoreSheetColumn::exhibition, FlowCellKind::toggle}}});
    const auto count = static_cast<qint64>(sheet().size());
    for (qint64 i = 0; i < count; ++i) {
        FlowRow row{diveRowID(i),
                    {{ScoreSheetColumn::code, FlowCellKind::text},
                     {ScoreSheetColumn::voluntary, FlowCellKind::toggle},
                     {ScoreSheetColumn::dd, FlowCellKind::text}}};
        for (int j = 0; j < m_judges; ++j)
            row.cells.push_back({ScoreSheetColumn::firstAward + j, FlowCellKind::text});
        row.cells.push_back({ScoreSheetColumn::failed, FlowCellKind::toggle});
        grid.rows.push_back(row);
    }
    return grid;
}

std::optional<FlowFocus> ScoreSheetModel::wrapTarget(bool backward) const
{
    const FlowGrid g = grid();
    // Tab past the last cell goes to the first, and Shift-Tab before the first goes to the last.
    // With no dives, both ends lie in the header row.
    return backward ? g.lastCell() : g.firstCell();
}

// Handles the cells that have no text field: status, exhibition, voluntary and failed. Actions on
// other cells fall through without effect, since text fields write through their own signals.
void ScoreSheetModel::act(const FlowFocus& focus, const FlowAction& action)
{
    if (focus.row == headerRowID()) {
        const SwimResult r = result();
        if (focus.column == ScoreSheetColumn::exhibition) {
            if (action.kind == FlowAction::Kind::toggle)
                setExhibition(!r.isExhibition);
            return;
        }
        if (focus.column != ScoreSheetColumn::status)
            return;
        const qint64 last = std::size(score_sheet_model::kStatuses) - 1;
        // A status missing from the list counts as the first entry, so stepping from it starts
        // there.
        qint64 at = 0;
        for (qint64 i = 0; i <= last; ++i) {
            if (score_sheet_model::kStatuses[i] == r.status)
                at = i;
        }
        ResultStatus status = r.status;
        switch (action.kind) {
        case FlowAction::Kind::step:
            // The step is limited before the addition, so a huge one cannot overflow, and the sum
            // is limited again to stay in the list. From index 4 a step of 3 gives 7, which
            // becomes 5, the last status; it does not go round to the first.
            status = score_sheet_model::kStatuses[std::clamp<qint64>(at + std::clamp<qint64>(action.step, -last, last),
                                                                     0, last)];
            break;
        case FlowAction::Kind::type: {
            QStringList options;
            for (ResultStatus s : score_sheet_model::kStatuses)
                options << localized(resultStatusCode(s));
            // Matches the typed text against the same localized names the picker shows. Without a
            // match the status stays as it is.
            const auto picked = flowChoiceIndex(action.typed, options);
            if (!picked)
                return;
            status = score_sheet_model::kStatuses[*picked];
            break;
        }
        case FlowAction::Kind::clear:
            status = ResultStatus::ok;
            break;
        case FlowAction::Kind::toggle:
            return;
        }
        if (status != r.status)
            setStatus(status);
        return;
    }
    if (action.kind != FlowAction::Kind::toggle)
        return;
    const std::vector<DiveScore> dives = sheet();
    // The focus holds a row ID, so the index is found by comparing IDs. A focus on a row that no
    // longer exists matches none, and nothing is written.
    for (qint64 i = 0; i < static_cast<qint64>(dives.size()); ++i) {
        if (diveRowID(i) != focus.row)
            continue;
        if (focus.column == ScoreSheetColumn::failed)
            setFailed(i, !dives[static_cast<size_t>(i)].isFailed);
        else if (focus.column == ScoreSheetColumn::voluntary)
            setVoluntary(i, !dives[static_cast<size_t>(i)].isVoluntary);
        return;
    }
}

} // namespace qvl
