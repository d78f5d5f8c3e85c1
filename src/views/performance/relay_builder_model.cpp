/*
 * Turns the relay builder's choices into lineups and into the texts the page shows. Setters store
 * a choice and emit changed; build alone replaces the lineups, from the team's active athletes
 * filtered by gender and age. The age group is kept apart from the day ages are counted on, which
 * is worked out anew on each call: a picked date, else a picked meet or today, else the next meet
 * ahead, else the clock. The database is just read, and its change signal is passed on so that
 * views can refresh.
 */
#include "views/performance/relay_builder_model.h"

#include "analysis/athlete_ages.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/meet_event.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"

#include <QRegularExpression>

#include <algorithm>

namespace qvl {

namespace {

// Gives a swim time as 1:52.31, or as 1:52,31 where a decimal comma is used.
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

// Takes 99 as well as 109 for an open upper end, so 0-99 is as whole as 0-109.
bool isWholeRange(const RelayAgeGroup& group) { return group.low < 1 && group.high >= 99; }

} // namespace

std::optional<RelayAgeGroup> parseRelayAgeGroup(const QString& text)
{
    // Spacing and case are evened out first, so the patterns meet one form: "8 & Under" and "8U"
    // become "8 & under" and "8u", and both give 0 to 8.
    const QString t = text.simplified().toLower();
    static const QRegularExpression range(QStringLiteral(R"(^(\d{1,3})\s*(?:-|–|to)\s*(\d{1,3})$)"));
    static const QRegularExpression under(QStringLiteral(R"(^(\d{1,3})\s*(?:&\s*under|and\s*under|u|&u)$)"));
    static const QRegularExpression over(QStringLiteral(R"(^(\d{1,3})\s*(?:&\s*over|and\s*over|o|&o|\+)$)"));
    static const QRegularExpression single(QStringLiteral(R"(^(\d{1,3})$)"));
    const auto number = [](const QRegularExpressionMatch& m, int i) { return m.captured(i).toLongLong(); };
    std::optional<RelayAgeGroup> group;
    if (const auto m = range.match(t); m.hasMatch()) {
        const qint64 low = number(m, 1), high = number(m, 2);
        // A reversed range such as 10-9 is refused, not swapped.
        if (low > high)
            return std::nullopt;
        // An upper end from 99 up is stored as 109, so 13-99, 13+ and "13 & over" give equal
        // groups.
        group = RelayAgeGroup{low, high >= 99 ? 109 : high};
    } else if (const auto m = under.match(t); m.hasMatch()) {
        group = RelayAgeGroup{0, number(m, 1)};
    } else if (const auto m = over.match(t); m.hasMatch()) {
        group = RelayAgeGroup{number(m, 1), 109};
    } else if (const auto m = single.match(t); m.hasMatch()) {
        group = RelayAgeGroup{number(m, 1), number(m, 1)};
    }
    // Ages past 108 and an upper end of 0 name no swimmer.
    if (!group || group->low > 108 || group->high < 1 || isWholeRange(*group))
        return std::nullopt;
    return group;
}

RelayBuilderModel::RelayBuilderModel(StoreFace& store, QObject* parent) : QObject(parent), m_store(store)
{
    // The team list, age bands, meets and athlete names are all read from the database, so a
    // change there can alter what the page shows. The lineups are not rebuilt by it.
    connect(&store, &StoreFace::databaseChanged, this, &RelayBuilderModel::changed);
}

// The choice setters share this. An equal value is dropped without a signal, so a picker that
// writes back the value it was just given sets off no further round.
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
void RelayBuilderModel::setAgeGroup(const std::optional<RelayAgeGroup>& group)
{
    // A band that covers everyone becomes no group. The build then skips its age filter, which
    // also keeps swimmers of unknown age in.
    assign(m_ageGroup, group && isWholeRange(*group) ? std::nullopt : group);
}

bool RelayBuilderModel::setAgeGroupText(const QString& text)
{
    // The words for no group are tested before parsing, because the parser returns nothing for
    // them just as it does for unreadable text.
    const QString t = text.simplified();
    if (t.isEmpty() || t.compare(allAgesText(), Qt::CaseInsensitive) == 0
        || t.compare(QStringLiteral("Open"), Qt::CaseInsensitive) == 0) {
        setAgeGroup(std::nullopt);
        return true;
    }
    const std::optional<RelayAgeGroup> group = parseRelayAgeGroup(t);
    if (!group) {
        m_store.showError(QStringLiteral("Not an age group"),
                          QStringLiteral("\u201c") + t
                              + QStringLiteral("\u201d names no age group. Type one such as 9-10, 11, 8 & Under or "
                                               "15 & Over; the relays stay ")
                              + ageGroupText() + QLatin1Char('.'));
        // The picker shows the group still in force.
        Q_EMIT changed();
        return false;
    }
    setAgeGroup(group);
    return true;
}

QStringList RelayBuilderModel::genderChoices() const
{
    const GenderDesignation words = m_store.db().preferences.genderDesignation;
    return {genderWord(Gender::female, words), genderWord(Gender::male, words)};
}

QString RelayBuilderModel::mixedLabel() const
{
    return m_store.db().preferences.genderDesignation == GenderDesignation::boysGirls
        ? QStringLiteral("Mixed (2B/2G)")
        : QStringLiteral("Mixed (2M/2F)");
}

QStringList RelayBuilderModel::ageGroupChoices() const
{
    std::vector<RelayAgeGroup> bands;
    for (const Meet& meet : m_store.db().meets) {
        for (const MeetEvent& event : meet.events) {
            if (!event.isRelay || event.stroke == Stroke::diving)
                continue;
            // The ends are brought to the form the parser uses, so events stored as 15-99 and
            // 15-109 give one band, and a low age below 0 counts as 0.
            const RelayAgeGroup band{std::max<qint64>(event.lowAge, 0), event.highAge >= 99 ? 109 : event.highAge};
            // "All ages" already heads the list, and a band with reversed ends holds no age.
            if (isWholeRange(band) || band.low > band.high)
                continue;
            if (std::find(bands.begin(), bands.end(), band) == bands.end())
                bands.push_back(band);
        }
    }
    // Ordered by lower age, then upper: 0-8 comes before 9-10, and 9-10 before 9-12.
    std::sort(bands.begin(), bands.end(), [](const RelayAgeGroup& a, const RelayAgeGroup& b) {
        return a.low != b.low ? a.low < b.low : a.high < b.high;
    });
    QStringList choices{allAgesText()};
    for (const RelayAgeGroup& band : bands)
        choices << ageRangeLabel(band.low, band.high);
    return choices;
}

QString RelayBuilderModel::ageGroupText() const
{
    return m_ageGroup ? ageRangeLabel(m_ageGroup->low, m_ageGroup->high) : allAgesText();
}

void RelayBuilderModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    Q_EMIT changed();
}

std::vector<RelayBuilderModel::AgeDayChoice> RelayBuilderModel::ageDayChoices() const
{
    const QDateTime today = m_clock ? m_clock() : QDateTime::currentDateTime();
    std::vector<AgeDayChoice> choices{{std::nullopt, QStringLiteral("Today (") + screenDateText(today) + QLatin1Char(')')}};
    // Pointers into the database avoid copying whole meets; they are used within this call and not
    // kept.
    std::vector<const Meet*> meets;
    for (const Meet& meet : m_store.db().meets)
        meets.push_back(&meet);
    // The stable sort leaves meets with the same start in database order.
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet* a, const Meet* b) { return a->startDate > b->startDate; });
    for (const Meet* meet : meets)
        choices.push_back({meet->id, meet->name + QStringLiteral(" \u00B7 ") + screenDateText(meetReferenceDay(*meet))});
    return choices;
}

void RelayBuilderModel::setAgeMeetID(const std::optional<QUuid>& meetID)
{
    // A pick of today is a set outer optional around an empty inner one, which differs from
    // nothing picked yet, so the first pick of today is not mistaken for a repeat. A picked day
    // rules out the early return, since it still has to be cleared.
    if (m_ageMeet == std::optional<std::optional<QUuid>>(meetID) && !m_pickedDay)
        return;
    m_ageMeet = meetID;
    m_pickedDay.reset();
    Q_EMIT changed();
}

void RelayBuilderModel::setAgeDayPicked(const QDate& day)
{
    if (!day.isValid() || m_pickedDay == day)
        return;
    m_pickedDay = day;
    // Assigning an empty inner optional records today as the choice and forgets the earlier meet.
    // Assigning nullopt would instead unset the choice and bring the default meet back into play.
    m_ageMeet = std::optional<QUuid>();
    Q_EMIT changed();
}

std::optional<QUuid> RelayBuilderModel::ageMeetID() const
{
    if (m_pickedDay)
        return std::nullopt;
    const DatabaseIndex& index = m_store.index();
    // Once a choice was made the default meet below no longer applies, not even when the choice
    // was today.
    if (m_ageMeet) {
        // A picked meet that has gone counts on today, as the picker shows.
        if (*m_ageMeet && index.meet(**m_ageMeet))
            return *m_ageMeet;
        return std::nullopt;
    }
    // Relays are built for the meet ahead: of the meets from today on, the
    // soonest.
    const QDateTime today = m_clock ? m_clock() : QDateTime::currentDateTime();
    // Meets are compared with the start of the day, not the present moment, so one that began this
    // morning still counts as ahead.
    const QDateTime startOfToday = today.date().startOfDay();
    const Meet* next = nullptr;
    for (const Meet& meet : m_store.db().meets) {
        // The strict comparison keeps the first in database order when several meets share the
        // soonest start.
        if (meet.startDate >= startOfToday && (!next || meet.startDate < next->startDate))
            next = &meet;
    }
    return next ? std::optional<QUuid>(next->id) : std::nullopt;
}

QDateTime RelayBuilderModel::ageDay() const
{
    // Noon local time lies well inside the picked date, away from either midnight.
    if (m_pickedDay)
        return QDateTime(*m_pickedDay, QTime(12, 0));
    if (const std::optional<QUuid> id = ageMeetID()) {
        if (const Meet* meet = m_store.index().meet(*id))
            return meetReferenceDay(*meet);
    }
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString RelayBuilderModel::ageDayLine() const
{
    const QString day = screenDateText(ageDay());
    if (m_pickedDay)
        return QStringLiteral("Ages on ") + day;
    // Takes the same branches as ageDay, so the words always fit the date: a picked day, a meet,
    // then today.
    if (const std::optional<QUuid> id = ageMeetID()) {
        if (const Meet* meet = m_store.index().meet(*id))
            return QStringLiteral("Ages on ") + day + QStringLiteral(", the age-up day of ") + meet->name;
    }
    return QStringLiteral("Ages on today, ") + day;
}

void RelayBuilderModel::chooseFirstTeam()
{
    // Going through the setter lets views hear of the choice. With no teams nothing is set, and
    // canBuild stays false.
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
    // No group is written as 0 to 109, the same open ends a group itself uses.
    event.lowAge = m_ageGroup ? m_ageGroup->low : 0;
    event.highAge = m_ageGroup ? m_ageGroup->high : 109;
    event.rounds = QStringLiteral("F");
    return event;
}

void RelayBuilderModel::build()
{
    // Without a team the earlier lineups stay, and there is neither a signal nor an alert.
    if (!m_teamID)
        return;
    // The candidate search takes a meet; this local one is given just the course and is never
    // stored.
    Meet meet;
    meet.courseMode = MeetCourseMode{rawValue(m_course)};
    const MeetEvent event = relayEvent();
    // Athletes are copied into a list of their own, so sorting and filtering leave the database as
    // it is.
    QList<Athlete> athletes;
    for (const Athlete& athlete : m_store.db().athletes) {
        if (!athlete.isInactive && isOnTeam(athlete, m_teamID))
            athletes.append(athlete);
    }
    sortAthletesByLastFirst(athletes);
    // A mixed relay skips this filter and keeps both genders as candidates.
    if (!m_mixed)
        athletes.removeIf([this](const Athlete& athlete) { return athlete.gender != m_gender; });
    // A meet takes a relay of one age group only from swimmers of that group.
    if (m_ageGroup) {
        // The day is fixed once before the filter, so all athletes are judged by the same date.
        const QDateTime day = ageDay();
        athletes.removeIf([this, &day](const Athlete& athlete) {
            const qint64 age = athlete.ageOn(day);
            // Ages below 1 need their own test, because an under band starts at 0: for 8 & Under,
            // an age of 0 would pass both range checks.
            return age < 1 || age < m_ageGroup->low || age > m_ageGroup->high;
        });
    }

    const DatabaseIndex& index = m_store.index();
    const QList<RelayCandidate> candidates =
        relayCandidates(event, athletes, meet, m_store.db(), index, m_useSplits);
    // Asks for three lineups, the A, B and C relays. The result is stored even when empty, so old
    // lineups do not outlast a build that found none.
    m_lineups = buildRelayLineups(candidates, 3, event, m_store.db().preferences.bestRelayOrder, m_mixed);
    // Signalled before the alert, so views have been told of the empty result by the time the
    // message comes up.
    Q_EMIT changed();
    if (m_lineups.empty()) {
        m_store.showError(QStringLiteral("Not enough times"),
                          QStringLiteral("Couldn't fill four legs from best ") + QString::number(relayLegDistance(m_distance))
                              + QLatin1Char(' ') + courseShortName(m_course) + QStringLiteral(" times")
                              + (m_ageGroup ? QStringLiteral(" of ") + ageGroupText() + QStringLiteral(" swimmers")
                                            : QString())
                              + QLatin1Char('.'));
    }
}

QString RelayBuilderModel::emptyMessage() const
{
    // The preference's numbers are joined with hyphens, so 3, 4, 2, 1 reads 3-4-2-1.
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
    // Indexed by leg position, so this order has to match the order of the legs in a medley
    // lineup.
    static const char* const medleyLabels[] = {"Back", "Breast", "Fly", "Free"};
    std::vector<RelayLegTexts> rows;
    const DatabaseIndex& index = m_store.index();
    for (size_t i = 0; i < lineup.legs.size(); ++i) {
        const RelayLineupLeg& leg = lineup.legs[i];
        RelayLegTexts row;
        // The bound keeps the lookup inside the four labels. Free legs are numbered from 1, so
        // index 0 reads "Leg 1".
        row.label = m_medley && i < 4 ? QString::fromLatin1(medleyLabels[i]) : QStringLiteral("Leg %1").arg(i + 1);
        row.name = index.athleteName(leg.athleteID);
        row.split = leg.legType == LegType::nonLeadOff;
        row.time = timeText(leg.time);
        rows.push_back(row);
    }
    return rows;
}

} // namespace qvl
