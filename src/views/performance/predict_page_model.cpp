/*
 * Holds the choices for a simulated dual meet and turns the outcome into display texts. The meet
 * lives in the page navigation, while the teams and the swims per team are kept here; a change to
 * these or to the database emits one common signal. The simulation runs only in predict(), so an
 * earlier prediction stays in place while choices or data change around it. The totals and row
 * texts are computed from the predicted events on demand and not stored.
 */
#include "views/performance/predict_page_model.h"

#include "model/enums.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/page_navigation.h"

#include <algorithm>

namespace qvl {

PredictPageModel::PredictPageModel(StoreFace& store, PageNavigation& navigation, QObject* parent)
    : QObject(parent), m_store(store), m_navigation(navigation)
{
    connect(&store, &StoreFace::databaseChanged, this, &PredictPageModel::changed);
    connect(&navigation, &PageNavigation::meetIDChanged, this, &PredictPageModel::changed);
}

QList<Meet> PredictPageModel::meetChoices() const
{
    QList<Meet> meets;
    for (const Meet& meet : m_store.db().meets) {
        if (!meet.entryEvents().empty())
            meets.append(meet);
    }
    return meets;
}

// The first entry has no id, so position 0 means no team and team n of the database sits at
// position n + 1 when counted from zero. The view maps a picked row back to an id by position and
// depends on this order.
std::vector<std::pair<std::optional<QUuid>, QString>> PredictPageModel::teamChoices() const
{
    std::vector<std::pair<std::optional<QUuid>, QString>> choices{{std::nullopt, QStringLiteral("—")}};
    for (const Team& team : m_store.db().teams)
        choices.emplace_back(team.id, team.code);
    return choices;
}

void PredictPageModel::setTeamA(const std::optional<QUuid>& id)
{
    if (id == m_teamA)
        return;
    m_teamA = id;
    Q_EMIT changed();
}

void PredictPageModel::setTeamB(const std::optional<QUuid>& id)
{
    if (id == m_teamB)
        return;
    m_teamB = id;
    Q_EMIT changed();
}

void PredictPageModel::setPerTeam(qint64 value)
{
    // Clamping comes before the comparison: with 6 stored, a request for 9 becomes 6 and sends no
    // signal.
    value = std::clamp<qint64>(value, 1, 6);
    if (value == m_perTeam)
        return;
    m_perTeam = value;
    Q_EMIT changed();
}

// Tests that a meet is chosen, not that it still exists; predict() looks it up. Two equal teams
// are ruled out here and not in predict().
bool PredictPageModel::canPredict() const
{
    return m_navigation.meetID() && m_teamA && m_teamB && *m_teamA != *m_teamB;
}

void PredictPageModel::predict()
{
    const std::optional<QUuid> meetID = m_navigation.meetID();
    if (!meetID || !m_teamA || !m_teamB)
        return;
    // From here on the ids are resolved through the index. A meet that has been deleted ends the
    // call with the old prediction kept and no signal sent.
    const DatabaseIndex& index = m_store.index();
    const Meet* meet = index.meet(meetID);
    if (!meet)
        return;
    const DualMeetPointsTables tables = pointsTables(index.team(m_teamA));
    m_predicted = predictMeet(*meet, {*m_teamA, *m_teamB}, m_perTeam, tables.individual, tables.relay, m_perTeam, 2,
                              m_store.db(), index);
    Q_EMIT changed();
}

// A null team, such as one no longer in the database, gets the standard tables. The position in a
// list is the place minus one: second place in a relay earns 4 in both tables, while a win earns
// 11 for college teams and 8 otherwise.
DualMeetPointsTables PredictPageModel::pointsTables(const Team* teamA)
{
    if (teamA && teamA->teamType == TeamType::college)
        return {{9, 4, 3, 2, 1, 0}, {11, 4, 2, 0}};
    return {{6, 4, 3, 2, 1, 0}, {8, 4, 2, 0}};
}

// Sums are keyed by team code, so swims with the same code count together. Codes are appended as
// they first appear and the sort is stable: if ABC scores 6 and then 4, and XYZ 4 and then 6, both
// have 10 and ABC stays first.
std::vector<std::pair<QString, double>> PredictPageModel::teamTotals(const std::vector<PredictedEvent>& events)
{
    std::vector<std::pair<QString, double>> totals;
    for (const PredictedEvent& event : events) {
        for (const PredictedSwim& swim : event.swims) {
            auto found = std::find_if(totals.begin(), totals.end(),
                                      [&](const auto& total) { return total.first == swim.teamCode; });
            if (found == totals.end())
                totals.emplace_back(swim.teamCode, swim.points);
            else
                found->second += swim.points;
        }
    }
    std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return totals;
}

QString PredictPageModel::totalsLine(const std::vector<PredictedEvent>& events)
{
    QStringList parts;
    // Totals are rounded to whole points for display only: 51.75 reads as 52, after the order was
    // settled on the exact sums.
    for (const auto& [code, total] : teamTotals(events))
        parts << code + QLatin1Char(' ') + QString::asprintf("%.0f", total);
    return parts.join(QStringLiteral("   —   "));
}

// Number 12 with letter A gives "#12A", then a space and the event's title. The gender wording
// follows the database preference at the time of the call.
QString PredictPageModel::eventTitle(const PredictedEvent& event) const
{
    return QLatin1Char('#') + QString::number(event.event.number) + event.event.letter + QLatin1Char(' ')
        + event.event.title(m_store.db().preferences.genderDesignation, OpenDesignation::open);
}

PredictedSwimTexts PredictPageModel::swimTexts(const PredictedSwim& swim)
{
    PredictedSwimTexts texts;
    texts.place = swim.place >= 1 ? QString::number(swim.place) : QStringLiteral("—");
    texts.name = swim.name;
    texts.team = swim.teamCode;
    texts.time = formatSwimTime(swim.time, false);
    // Where a decimal comma is in use, a time such as 1:02.34 is shown as 1:02,34.
    if (usesDecimalComma())
        texts.time.replace(QLatin1Char('.'), QLatin1Char(','));
    texts.points = swim.points > 0 ? QString::asprintf("%.0f", swim.points) : QString();
    return texts;
}

QString PredictPageModel::emptyEventText() const
{
    // With no meet chosen, a deleted meet or a course without a label, the course text stays empty
    // and the general sentence is used.
    const Meet* meet = m_store.index().meet(m_navigation.meetID());
    const QString course = meet ? courseOptionLabel(meet->courseMode.raw) : QString();
    if (course.isEmpty())
        return QStringLiteral("No swimmer of either team has a best time for this event.");
    return QStringLiteral("No swimmer of either team has a best time for this event in the meet's course (%1).")
        .arg(course);
}

QString PredictPageModel::emptyMessage()
{
    return QStringLiteral("Simulates every event from best times (6-4-3-2-1-0 individual, 8-4-2-0 relays; NCAA tables "
                          "for college teams). Both rosters must have results in the database.");
}

} // namespace qvl
