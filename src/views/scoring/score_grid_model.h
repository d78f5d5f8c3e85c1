#pragma once

// The running score of one meet as a read-only table: one row per scored
// event and round with the event, its winner and the winning mark, then one
// column per scoring team holding the team's points in that event and, in
// parentheses, its running total ("6.5 (21.5)"). It computes nothing: the
// lines and the team order come from the meet scoring engine. Rows at odd
// positions (the second, fourth, …) are banded.

#include "analysis/meet_scoring_engine.h"
#include "model/enums.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {

class DatabaseIndex;
struct TeamDatabase;

class ScoreGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column widths in points at zoom 1.
    static constexpr double eventWidth = 260;
    static constexpr double winnerWidth = 220;
    static constexpr double markWidth = 70;
    static constexpr double teamWidth = 110;

    // A team cell's two parts, for drawing the running total apart.
    enum Role { pointsRole = Qt::UserRole + 1, runningRole };

    explicit ScoreGridModel(QObject* parent = nullptr);

    // The first team column.
    static constexpr int firstTeamColumn = 3;

    // Takes the lines and team columns, with the event titles under the
    // database's designations and the team codes from the index.
    void setLines(std::vector<EventScoreLine> lines, std::vector<QUuid> teamIDs, const TeamDatabase& database,
                  const DatabaseIndex& index);
    // The band colour (the accent at 6 % opacity) the background role gives
    // banded rows.
    void setBandColor(const QColor& color);

    const std::vector<QUuid>& teamIDs() const { return m_teamIDs; }

    // "#", number, letter, a space and the title, then " (Prelims)" and the
    // like for rounds other than the final.
    static QString eventText(const EventScoreLine& line, GenderDesignation genders, OpenDesignation open);
    // "Prelims", "Semis", "Swim-Off", "Time Trial"; "" for the final.
    static QString roundLabel(Round round);
    // The team cell's two parts: points and "(running)"; 0 for a team
    // missing from the line's maps.
    static QString pointsText(const EventScoreLine& line, const QUuid& teamID);
    static QString runningText(const EventScoreLine& line, const QUuid& teamID);

    // "Event", "Winner", "Mark", then the team codes ("" for a team not in
    // the database).
    QString headerText(int column) const;
    QString cellText(int row, int column) const;
    // Width of the column in points at zoom 1.
    double columnWidth(int column) const;
    Qt::Alignment alignment(int column) const;
    static bool isBanded(int row) { return row % 2 == 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<EventScoreLine> m_lines;
    std::vector<QUuid> m_teamIDs;
    std::vector<QString> m_eventTexts;
    std::vector<QString> m_teamCodes;
    QColor m_band;
};

} // namespace qvl
