/*
 * Holds the state behind one swim's result editor: which keyboard cells it has, what keys do to
 * them, and the typed text of the splits card until it is stored. Laps and cumulative splits are
 * two texts for one stored list; loadSplitsTexts() fills both, and m_lapsEdited decides which one
 * a commit reads. A commit runs from a row's text through readSplitsRow() to commitSplits(), which
 * writes to the store and reloads both rows. The texts must be loaded before the commits made on
 * leaving a cell or the editor do anything.
 */
#include "views/results/result_editor_model.h"

#include "model/database_index.h"
#include "model/event_key.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"
#include "ui/field_problem.h"
#include "ui/keyboard_flow_coordinator.h"
#include "views/common/round_picker_row.h"
#include "views/results/splits_text.h"

#include <QKeySequence>

#include <array>

namespace qvl {

namespace result_editor_model {
namespace {

// Steps move through the statuses in this order, and the index of a typed code points back into
// it.
constexpr std::array<ResultStatus, 6> kStatuses{ResultStatus::ok,      ResultStatus::dq,  ResultStatus::ns,
                                                ResultStatus::scratch, ResultStatus::dnf, ResultStatus::dfs};

} // namespace
} // namespace result_editor_model

// m_legs takes its own copy of the binding, so m_swim must stay declared before it. An empty
// callback is replaced by the default, so later calls need no test.
ResultEditorModel::ResultEditorModel(StoreFace& store, const QUuid& resultID, Confirm confirm,
                                     std::function<bool()> decimalComma)
    : m_swim(store, resultID), m_legs(m_swim), m_confirm(std::move(confirm)), m_decimalComma(std::move(decimalComma))
{
    if (!m_confirm)
        m_confirm = runConfirmAlert;
    if (!m_decimalComma)
        m_decimalComma = usesDecimalComma;
    // The mark is kept with the texts: a row must be parsed with the mark it was printed with,
    // even if the setting changes while it is on screen.
    m_splitsComma = m_decimalComma();
}

bool ResultEditorModel::strokeRatesEnabled() const
{
    return m_swim.store().db().preferences.enableStrokeRate;
}

QString ResultEditorModel::swimTitle() const
{
    const SwimResult swim = m_swim.read();
    StoreFace& store = m_swim.store();
    if (swim.isRelay)
        return store.index().teamCode(swim.teamID) + QStringLiteral(" '") + swim.relayLetter
            + QStringLiteral("' relay");
    return store.index().athleteName(swim.athleteID);
}

QString ResultEditorModel::swimSubtitle() const
{
    const SwimResult swim = m_swim.read();
    return EventKey{swim.stroke, swim.distance, swim.isRelay}.displayName() + QStringLiteral(" \u00B7 ")
        + localized(roundPluralTitle(swim.round));
}

// Column numbers name cells and are not positions; the order of the add() calls sets the order of
// the cells. An individual swim without a DQ or stroke rates gets 11 cells: columns 0, 1, 3 to 9,
// 15 and 16.
FlowGrid ResultEditorModel::flowGrid() const
{
    namespace C = ResultEditorColumn;
    const SwimResult swim = m_swim.read();
    const bool dq = swim.status == ResultStatus::dq;
    FlowRow row;
    row.id = resultID();
    auto add = [&](qint64 column, FlowCellKind kind) { row.cells.push_back({column, kind}); };
    add(C::time, FlowCellKind::text);
    add(C::status, FlowCellKind::choice);
    if (dq)
        add(C::dqCode, FlowCellKind::text);
    for (qint64 column : {C::heat, C::lane, C::place, C::points})
        add(column, FlowCellKind::text);
    add(C::exhibition, FlowCellKind::toggle);
    if (!swim.isRelay) {
        add(C::reaction, FlowCellKind::text);
        add(C::age, FlowCellKind::text);
    }
    if (dq)
        add(C::note, FlowCellKind::text);
    if (swim.isRelay) {
        // Legs take columns 11 to 14, right below laps at 15, so a fifth would share the laps
        // column. act() subtracts firstLeg again: column 13 is leg 2.
        for (qint64 leg = 0; leg < 4; ++leg)
            add(C::firstLeg + leg, FlowCellKind::choice);
    }
    add(C::laps, FlowCellKind::text);
    add(C::splits, FlowCellKind::text);
    if (strokeRatesEnabled())
        add(C::rates, FlowCellKind::text);
    FlowGrid grid;
    grid.wrapsInRow = false;
    grid.rows.push_back(std::move(row));
    return grid;
}

void ResultEditorModel::act(qint64 column, const FlowAction& action)
{
    namespace C = ResultEditorColumn;
    if (column == C::status) {
        const ResultStatus current = m_swim.read().status;
        std::optional<ResultStatus> chosen;
        switch (action.kind) {
        case FlowAction::Kind::step:
            chosen = flowChoiceStep(result_editor_model::kStatuses, current, action.step);
            break;
        case FlowAction::Kind::type: {
            QStringList labels;
            for (ResultStatus status : result_editor_model::kStatuses)
                labels.append(localized(resultStatusCode(status)));
            // No matching code leaves `chosen` empty, and the status stays.
            if (const std::optional<qsizetype> at = flowChoiceIndex(action.typed, labels))
                chosen = result_editor_model::kStatuses[size_t(*at)];
            break;
        }
        case FlowAction::Kind::clear: chosen = ResultStatus::ok; break;
        case FlowAction::Kind::toggle: break;
        }
        if (chosen && *chosen != current)
            m_swim.edit([&](SwimResult& swim) { swim.status = *chosen; });
    } else if (column == C::exhibition) {
        if (action.kind == FlowAction::Kind::toggle)
            m_swim.edit([](SwimResult& swim) { swim.isExhibition = !swim.isExhibition; });
    } else if (column >= C::firstLeg && column < C::firstLeg + 4) {
        m_legs.act(int(column - C::firstLeg), action);
    }
}

// ----- splits -----------------------------------------------------------------

QString ResultEditorModel::storedLapsText() const
{
    return splitsEntryText(roundedSplits(m_swim.read().splits), m_splitsComma);
}

void ResultEditorModel::setLapsText(const QString& text)
{
    m_lapsText = text;
    // Compared with the stored text, not just set on typing, so typing the old laps back makes the
    // cumulative row count again.
    m_lapsEdited = text != storedLapsText();
}

void ResultEditorModel::loadSplitsTexts(const std::vector<double>& splits)
{
    // The mark is read first, since both rows and the stored laps text they are compared with are
    // printed with it.
    m_splitsComma = m_decimalComma();
    m_splitsText = splitsEntryText(splits, m_splitsComma);
    m_lapsText = splitsEntryText(roundedSplits(splits), m_splitsComma);
    m_lapsEdited = m_lapsText != storedLapsText();
    m_splitsShown = true;
    // Keeps the stored list, not the argument, because syncStoredSplits() compares it with the
    // store.
    m_shownSplits = m_swim.read().splits;
}

void ResultEditorModel::syncStoredSplits()
{
    const std::vector<double> stored = m_swim.read().splits;
    // An unchanged stored list leaves half-typed rows alone; a change made elsewhere, such as an
    // undo, replaces them.
    if (!m_splitsShown || !m_shownSplits || *m_shownSplits != stored)
        loadSplitsTexts(stored);
}

void ResultEditorModel::loadRatesText()
{
    m_ratesText = strokeRatesText(m_swim.read().strokeRates);
    m_ratesShown = true;
}

void ResultEditorModel::commitSplits(const std::vector<double>& splits, bool confirmClearing)
{
    // A swim that is gone takes no commit: an edit here would be an empty
    // undo step and would throw the redo stack away.
    if (!m_swim.exists())
        return;
    const std::vector<double> old = m_swim.read().splits;
    if (splits.empty() && !old.empty()) {
        // With confirmClearing false the question is skipped and the emptied row is filled again
        // from the store, so leaving a cell cannot clear the splits.
        const bool confirmed = confirmClearing
            && m_confirm(QStringLiteral("Remove all splits?"),
                         QStringLiteral("This swim's splits will be cleared. Edit \u25B8 Undo (%1) brings them back.")
                             .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)),
                         QStringLiteral("Remove"));
        if (!confirmed) {
            m_lapsEdited = false;
            loadSplitsTexts(old);
            return;
        }
    }
    // Equal lists make no edit, but the rows are still reloaded, which shows the typing in the
    // standard form.
    if (splits != old) {
        const QUuid id = resultID();
        const bool made =
            m_swim.store().mutate(splits.empty() ? QStringLiteral("Clear Splits") : QStringLiteral("Edit Splits"),
                                  [&](TeamDatabase& db) {
                                      if (SwimResult* r = db.results.firstWritable(
                                              [&](const SwimResult& s) { return s.id == id; }))
                                          r->splits = splits;
                                  });
        if (!made) {
            // The fields show what is stored, not the refused typing.
            m_lapsEdited = false;
            loadSplitsTexts(old);
            return;
        }
    }
    m_lapsEdited = false;
    loadSplitsTexts(splits);
}

std::optional<std::vector<double>> ResultEditorModel::readSplitsRow(const QString& text)
{
    QStringList unreadable;
    std::vector<double> splits = parseSplitsEntry(text, m_splitsComma, &unreadable);
    if (unreadable.isEmpty()) {
        m_splitsProblem.clear();
        return splits;
    }
    // A typo dropped from the row would move every later split to the
    // wrong distance: nothing of the row is taken.
    const std::vector<double> old = m_swim.read().splits;
    const QString kept = splitsEntryText(old, m_splitsComma);
    // Names only the first unreadable entry. Reloading the rows does not touch this text, so it
    // stays until a row reads without a typo. The sample time, 62.34 seconds, is 1:02.34.
    m_splitsProblem = localized(QStringLiteral("Not a time: \u201c%1\u201d. The splits stay %2; type them as %3."))
                          .arg(unreadable.first(), kept.isEmpty() ? localized(QStringLiteral("empty")) : kept,
                               displaySwimTime(62.34, true));
    m_lapsEdited = false;
    loadSplitsTexts(old);
    announceFieldProblem(m_splitsProblem);
    return std::nullopt;
}

void ResultEditorModel::commitSubtractiveRow(bool confirmClearing)
{
    // The store holds cumulative splits, so laps are converted first: 30.00 and 32.00 become 30.00
    // and 62.00.
    if (const auto laps = readSplitsRow(m_lapsText))
        commitSplits(cumulativeFromLaps(*laps), confirmClearing);
}

void ResultEditorModel::commitCumulativeRow()
{
    if (const auto splits = readSplitsRow(m_splitsText))
        commitSplits(*splits, true);
}

void ResultEditorModel::applySplits()
{
    // Only one row is taken. When both were typed in, the laps win and the reload overwrites the
    // cumulative text.
    if (m_lapsEdited)
        commitSubtractiveRow(true);
    else
        commitCumulativeRow();
}

void ResultEditorModel::commitRatesText()
{
    // Until loadRatesText() has run, the text says nothing about the stored rates and must not
    // replace them.
    if (!m_ratesShown || !strokeRatesEnabled())
        return;
    const std::vector<double> rates = parseStrokeRates(m_ratesText);
    m_swim.edit([&](SwimResult& swim) { swim.strokeRates = rates; });
}

bool ResultEditorModel::splitsTextChanged() const
{
    // Compares text, not numbers: on leaving the cell an untouched row is not parsed back, so
    // digits that the text leaves out stay in the store.
    return m_splitsText != splitsEntryText(m_swim.read().splits, m_splitsComma);
}

void ResultEditorModel::commitPendingTexts()
{
    if (!m_splitsShown)
        return;
    // The laps go first, as in applySplits(); false means that an emptied row is put back, not
    // cleared.
    if (m_lapsEdited)
        commitSubtractiveRow(false);
    else if (splitsTextChanged()) {
        if (const auto splits = readSplitsRow(m_splitsText))
            commitSplits(*splits, false);
    }
    commitRatesText();
}

void ResultEditorModel::focusedCellChanged(const std::optional<FlowFocus>& from)
{
    // The grid's one row has the swim's id, so focus leaving any other row is ignored.
    if (!from || from->row != resultID())
        return;
    if (from->column == ResultEditorColumn::laps) {
        if (m_splitsShown && m_lapsEdited)
            commitSubtractiveRow(false);
    } else if (from->column == ResultEditorColumn::splits) {
        if (m_splitsShown && splitsTextChanged()) {
            if (const auto splits = readSplitsRow(m_splitsText))
                commitSplits(*splits, false);
        }
    } else if (from->column == ResultEditorColumn::rates) {
        commitRatesText();
    }
}

bool ResultEditorModel::showsSeparatorWarning() const
{
    // Only with a decimal comma can a comma between two times be taken for part of a time. Both
    // rows are checked as typed, before a commit.
    return m_splitsComma && (hasCommaSeparatorSuspect(m_lapsText) || hasCommaSeparatorSuspect(m_splitsText));
}

std::optional<QString> ResultEditorModel::mismatchNotice() const
{
    const SwimResult swim = m_swim.read();
    // Works from the stored splits and time, so typing counts only after a commit. The mark is
    // read afresh, as this text is not parsed back.
    return splitsMismatchNotice(swim.splits, swim.time, m_decimalComma());
}

void ResultEditorModel::deleteSwim()
{
    // Tested first, so that an editor left open on a deleted swim makes no further delete edit.
    if (!m_swim.exists())
        return;
    (void)edits::deleteResults(m_swim.store(), StoreFace::deleteActionName(QStringLiteral("Swim"), 1), {resultID()});
}

} // namespace qvl
