/*
 * Turns score lines into the texts of a table: event, winner and mark, then one column for each
 * team ID. setLines() replaces everything at once and looks up event titles and team codes while
 * the database and index are at hand, so later calls need neither. Points are formatted on demand
 * from each line's maps. The display role joins a team's points and running total, while two roles
 * of their own give them apart for a delegate that paints them separately.
 */
#include "views/scoring/score_grid_model.h"

#include "model/database_index.h"
#include "model/team_database.h"
#include "reports/output/format_points_value.h"

namespace qvl {

namespace {

// Column kFixedColumns shows m_teamIDs[0], the next one m_teamIDs[1], and so on; every team lookup
// below subtracts this offset.
constexpr int kFixedColumns = ScoreGridModel::firstTeamColumn;

// A team without an entry counts as 0, so a line need not list teams that scored nothing.
double valueFor(const std::map<QUuid, double>& values, const QUuid& teamID)
{
    const auto at = values.find(teamID);
    return at == values.end() ? 0.0 : at->second;
}

} // namespace

ScoreGridModel::ScoreGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ScoreGridModel::setLines(std::vector<EventScoreLine> lines, std::vector<QUuid> teamIDs,
                              const TeamDatabase& database, const DatabaseIndex& index)
{
    // All four vectors change between the begin and end calls, so no view reads them half
    // replaced. m_eventTexts must stay as long as m_lines, and m_teamCodes as long as m_teamIDs,
    // because they are read by the same positions.
    beginResetModel();
    m_lines = std::move(lines);
    m_teamIDs = std::move(teamIDs);
    m_eventTexts.clear();
    for (const EventScoreLine& line : m_lines)
        m_eventTexts.push_back(
            eventText(line, database.preferences.genderDesignation, database.preferences.openDesignation));
    m_teamCodes.clear();
    for (const QUuid& id : m_teamIDs) {
        const auto team = index.teams.constFind(id);
        // An unknown ID still adds an empty code. Skipping it would move every later code one
        // column to the left, over another team's points.
        m_teamCodes.push_back(team == index.teams.constEnd() ? QString() : team->code);
    }
    endResetModel();
}

void ScoreGridModel::setBandColor(const QColor& color)
{
    m_band = color;
    // Without lines there is no last row, and the corner index would be invalid. Naming only the
    // background role tells views that the texts are unchanged.
    if (!m_lines.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

QString ScoreGridModel::roundLabel(Round round)
{
    switch (round) {
    // A final gets no label, and eventText() then leaves out the parentheses too.
    case Round::final:
        return {};
    case Round::prelim:
        return QStringLiteral("Prelims");
    case Round::semi:
        return QStringLiteral("Semis");
    case Round::swimOff:
        return QStringLiteral("Swim-Off");
    case Round::timeTrial:
        return QStringLiteral("Time Trial");
    }
    return {};
}

QString ScoreGridModel::eventText(const EventScoreLine& line, GenderDesignation genders, OpenDesignation open)
{
    // Event 12 with the letter A, swum as a semi, gives "#12A ", the title and " (Semis)".
    QString text = QStringLiteral("#") + QString::number(line.event.number) + line.event.letter + QLatin1Char(' ')
        + line.event.title(genders, open);
    const QString round = roundLabel(line.round);
    if (!round.isEmpty())
        text += QStringLiteral(" (") + round + QLatin1Char(')');
    return text;
}

QString ScoreGridModel::pointsText(const EventScoreLine& line, const QUuid& teamID)
{
    return formatPointsValue(valueFor(line.points, teamID));
}

QString ScoreGridModel::runningText(const EventScoreLine& line, const QUuid& teamID)
{
    return QStringLiteral("(") + formatPointsValue(valueFor(line.running, teamID)) + QLatin1Char(')');
}

QString ScoreGridModel::headerText(int column) const
{
    switch (column) {
    case 0:
        return QStringLiteral("Event");
    case 1:
        return QStringLiteral("Winner");
    case 2:
        return QStringLiteral("Mark");
    default:
        break;
    }
    // A column below the team columns gives a negative difference, which becomes a huge size_t,
    // fails the range test and yields an empty text.
    const size_t team = size_t(column - kFixedColumns);
    return team < m_teamCodes.size() ? m_teamCodes[team] : QString();
}

QString ScoreGridModel::cellText(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_lines.size())
        return {};
    const EventScoreLine& line = m_lines[size_t(row)];
    switch (column) {
    case 0:
        return m_eventTexts[size_t(row)];
    case 1:
        return line.winner;
    case 2:
        return line.winnerMark;
    default:
        break;
    }
    const size_t team = size_t(column - kFixedColumns);
    // The position computed above means nothing for a column before the teams, so both ends are
    // checked before it is used.
    if (column < kFixedColumns || team >= m_teamIDs.size())
        return {};
    return pointsText(line, m_teamIDs[team]) + QLatin1Char(' ') + runningText(line, m_teamIDs[team]);
}

double ScoreGridModel::columnWidth(int column) const
{
    switch (column) {
    case 0:
        return eventWidth;
    case 1:
        return winnerWidth;
    case 2:
        return markWidth;
    default:
        return teamWidth;
    }
}

Qt::Alignment ScoreGridModel::alignment(int column) const
{
    // Event and winner are words and start at the leading edge; the mark and the points end at the
    // trailing edge, so figures of different length line up there.
    return (column < 2 ? Qt::AlignLeading : Qt::AlignTrailing) | Qt::AlignVCenter;
}

int ScoreGridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so Qt expects 0 for any valid parent; columnCount() keeps the
    // same rule.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int ScoreGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFixedColumns + int(m_teamIDs.size());
}

QVariant ScoreGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(alignment(index.column()));
    case pointsRole:
    // Both roles share the range checks and differ only in the text returned; outside the team
    // columns they give an empty value.
    case runningRole: {
        const size_t team = size_t(index.column() - kFixedColumns);
        if (index.column() < kFixedColumns || team >= m_teamIDs.size() || size_t(index.row()) >= m_lines.size())
            return {};
        const EventScoreLine& line = m_lines[size_t(index.row())];
        return role == pointsRole ? pointsText(line, m_teamIDs[team]) : runningText(line, m_teamIDs[team]);
    }
    case Qt::BackgroundRole:
        // An invalid colour means no band, so the view keeps its normal background.
        if (isBanded(index.row()) && m_band.isValid())
            return m_band;
        return {};
    default:
        return {};
    }
}

QVariant ScoreGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return headerText(section);
    // The same alignment as the cells, so each heading sits over its column's text.
    if (role == Qt::TextAlignmentRole)
        return int(alignment(section));
    return {};
}

Qt::ItemFlags ScoreGridModel::flags(const QModelIndex& index) const
{
    // Enabled only, neither selectable nor editable, which keeps the table read-only in whatever
    // view shows it.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace qvl
