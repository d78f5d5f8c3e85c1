#pragma once
// Everything the result editor of one swim does apart from laying out its
// widgets: its title, its keyboard grid (which cells the swim has), keys on
// its choice and toggle cells, the texts of its splits card with their
// commits, the stroke-rate field, what is stored when the keyboard leaves a
// cell or the editor, and deleting the swim.
//
// Field writes go through the swim binding and record no undo step; only
// the splits ("Edit Splits", "Clear Splits"), the lead-off ("Save
// Lead-Off") and the delete ("Delete Swim") are named edits. Nothing is
// written, and no edit is made, once the swim is gone. Main thread only.

#include "ui/flow_grid.h"
#include "views/results/relay_legs_model.h"
#include "views/results/result_editor_binding.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// The editor's grid columns.
namespace ResultEditorColumn {
inline constexpr qint64 time = 0, status = 1, dqCode = 2, heat = 3, lane = 4, place = 5, points = 6,
                        exhibition = 7, reaction = 8, age = 9, note = 10, firstLeg = 11, laps = 15, splits = 16,
                        rates = 17;
}

class ResultEditorModel {
public:
    // Asks before all splits are removed; true to go ahead.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText,
                                       const QString& confirmTitle)>;

    // `confirm` defaults to the application's alert; `decimalComma` to the
    // user's setting.
    ResultEditorModel(StoreFace& store, const QUuid& resultID, Confirm confirm = {},
                      std::function<bool()> decimalComma = {});

    const QUuid& resultID() const { return m_swim.resultID(); }
    const ResultSwimBinding& binding() const { return m_swim; }
    const RelayLegsModel& legs() const { return m_legs; }
    SwimResult swim() const { return m_swim.read(); }
    bool strokeRatesEnabled() const;

    // "Smith, Mary J", " 'B' relay" with the team's code, "—" when gone.
    QString swimTitle() const;
    // "100 Freestyle · Finals".
    QString swimSubtitle() const;

    // One row (the swim's id), not wrapping: time, status, DQ code (DQ),
    // heat, lane, place, points, exhibition, reaction and age (individual),
    // note (DQ), legs 1-4 (relay), laps, splits, rates (when enabled).
    FlowGrid flowGrid() const;

    // A key on a choice or toggle cell.
    void act(qint64 column, const FlowAction& action);

    // ----- splits card -----
    const QString& splitsText() const { return m_splitsText; }
    const QString& lapsText() const { return m_lapsText; }
    const QString& ratesText() const { return m_ratesText; }
    bool lapsEdited() const { return m_lapsEdited; }
    bool splitsComma() const { return m_splitsComma; }
    bool splitsShown() const { return m_splitsShown; }
    bool ratesShown() const { return m_ratesShown; }

    // Typing in the rows and the rate field; nothing is stored.
    void setSplitsText(const QString& text) { m_splitsText = text; }
    void setLapsText(const QString& text);
    void setRatesText(const QString& text) { m_ratesText = text; }

    // Both rows from a stored list (the decimal mark read again).
    void loadSplitsTexts(const std::vector<double>& splits);
    // The rows come on screen / the stored splits may have changed: loads
    // the rows when the stored list differs from the one last shown.
    void syncStoredSplits();
    void loadRatesText();

    void commitSplits(const std::vector<double>& splits, bool confirmClearing);
    // A row's text as split times; none when a time in it is a typo
    // ("1:02.4x"): the stored splits are shown again and `splitsProblem()`
    // says, and the window is told, what was not taken.
    std::optional<std::vector<double>> readSplitsRow(const QString& text);
    // Why the last row read was not taken; empty once one is.
    const QString& splitsProblem() const { return m_splitsProblem; }
    void commitSubtractiveRow(bool confirmClearing);
    void commitCumulativeRow();
    // "Apply": the Subtractive row when it was typed in, else the Cumulative.
    void applySplits();
    void commitRatesText();
    bool splitsTextChanged() const;
    // What the rows and the rate field hold, never asking.
    void commitPendingTexts();
    // The keyboard left the text cell `from`.
    void focusedCellChanged(const std::optional<FlowFocus>& from);

    bool showsSeparatorWarning() const;
    std::optional<QString> mismatchNotice() const;

    // One "Delete Swim" edit, no question; nothing when the swim is gone.
    void deleteSwim();

private:
    QString storedLapsText() const;

    ResultSwimBinding m_swim;
    RelayLegsModel m_legs;
    Confirm m_confirm;
    std::function<bool()> m_decimalComma;
    QString m_splitsText;
    QString m_lapsText;
    QString m_ratesText;
    bool m_lapsEdited = false;
    QString m_splitsProblem;
    bool m_splitsComma = false;
    bool m_splitsShown = false;
    bool m_ratesShown = false;
    std::optional<std::vector<double>> m_shownSplits;
};

} // namespace qvl
