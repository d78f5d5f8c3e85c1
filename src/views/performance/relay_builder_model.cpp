#include "views/performance/relay_builder_model.h"

#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/database_store.h"

namespace qvl {

namespace {

QString timeText(double seconds)
{
    QString text = formatSwimTime(seconds, false);
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString courseShortName(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("SCY");
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    }
    return QStringLiteral("SCY");
}

} // namespace

RelayBuilderModel::RelayBuilderModel(DatabaseStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    connect(&store, &DatabaseStore::databaseChanged, this, &RelayBuilderModel::changed);
}

template <typename T>
void RelayBuilderModel::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    // The lineups stay until the next build.
    Q_EMIT changed();
}

std::vector<std::pair<std::optional<QUuid>, QString>> RelayBuilderModel::teamChoices() const
{
    std::vector<std::pair<std::optional<QUuid>, QString>> choices{{std::nullopt, QStringLiteral("—")}};
    for (const Team& team : m_store.db().teams)
        choices.emplace_back(team.id, team.code);
    return choices;
}

const std::vector<qint64>& RelayBuilderModel::distanceChoices()
{
    static const std::vector<qint64> choices{100, 200, 400, 800};
    return choices;
}

void RelayBuilderModel::setTeamID(const std::optional<QUuid>& id) { assign(m_teamID, id); }
void RelayBuilderModel::setGender(Gender gender) { assign(m_gender, gender); }
void RelayBuilderModel::setCourse(Course course) { assign(m_course, course); }
void RelayBuilderModel::setDistance(qint64 distance) { assign(m_distance, distance); }
void RelayBuilderModel::setMedley(bool medley) { assign(m_medley, medley); }
void RelayBuilderModel::setMixed(bool mixed) { assign(m_mixed, mixed); }
void RelayBuilderModel::setUseSplits(bool use) { assign(m_useSplits, use); }

void RelayBuilderModel::chooseFirstTeam()
{
    if (!m_teamID && !m_store.db().teams.isEmpty())
        setTeamID(m_store.db().teams.first().id);
}

MeetEvent RelayBuilderModel::relayEvent() const
{
    MeetEvent event;
    event.kind = EventKind::entry;
    event.number = 1;
    event.gender = m_mixed ? Gender::mixed : m_gender;
    event.isRelay = true;
    event.stroke = m_medley ? Stroke::im : Stroke::free;
    event.distance = m_distance;
    event.lowAge = 0;
    event.highAge = 109;
    event.rounds = QStringLiteral("F");
    return event;
}

void RelayBuilderModel::build()
{
    if (!m_teamID)
        return;
    Meet meet;
    meet.courseMode = MeetCourseMode{rawValue(m_course)};
    const MeetEvent event = relayEvent();
    QList<Athlete> athletes;
    for (const Athlete& athlete : m_store.db().athletes) {
        if (!athlete.isInactive && isOnTeam(athlete, m_teamID))
            athletes.append(athlete);
    }
    sortAthletesByLastFirst(athletes);
    if (!m_mixed)
        athletes.removeIf([this](const Athlete& athlete) { return athlete.gender != m_gender; });

    const DatabaseIndex& index = m_store.index();
    const QList<RelayCandidate> candidates =
        relayCandidates(event, athletes, meet, m_store.db(), index, m_useSplits);
    m_lineups = buildRelayLineups(candidates, 3, event, m_store.db().preferences.bestRelayOrder, m_mixed);
    Q_EMIT changed();
    if (m_lineups.empty()) {
        m_store.showError(QStringLiteral("Not enough times"),
                          QStringLiteral("Couldn't fill four legs from best ") + QString::number(relayLegDistance(m_distance))
                              + QLatin1Char(' ') + courseShortName(m_course) + QStringLiteral(" times."));
    }
}

QString RelayBuilderModel::emptyMessage() const
{
    QStringList order;
    for (const qint64 rank : m_store.db().preferences.bestRelayOrder)
        order << QString::number(rank);
    return QStringLiteral("Builds the fastest A, B and C lineups from each swimmer's best ")
        + QString::number(relayLegDistance(m_distance))
        + QStringLiteral(" times (medley tries every stroke assignment). Order preference ") + order.join(QLatin1Char('-'))
        + QStringLiteral(" is set in Preferences.");
}

QString RelayBuilderModel::cardTitle(const RelayLineup& lineup)
{
    return QLatin1Char('\'') + lineup.letter + QStringLiteral("' relay — ") + timeText(lineup.total);
}

std::vector<RelayLegTexts> RelayBuilderModel::legTexts(const RelayLineup& lineup) const
{
    static const char* const medleyLabels[] = {"Back", "Breast", "Fly", "Free"};
    std::vector<RelayLegTexts> rows;
    const DatabaseIndex& index = m_store.index();
    for (size_t i = 0; i < lineup.legs.size(); ++i) {
        const RelayLineupLeg& leg = lineup.legs[i];
        RelayLegTexts row;
        row.label = m_medley && i < 4 ? QString::fromLatin1(medleyLabels[i]) : QStringLiteral("Leg %1").arg(i + 1);
        row.name = index.athleteName(leg.athleteID);
        row.split = leg.legType == LegType::nonLeadOff;
        row.time = timeText(leg.time);
        rows.push_back(row);
    }
    return rows;
}

} // namespace qvl
