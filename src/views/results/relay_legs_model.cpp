/*
 * Builds the choices for a relay's four legs from the open database and turns picks, keys and
 * typed names into edits of one stored relay swim. Reads take a fresh copy of the swim through the
 * binding and check a leg against the stored lists, which may hold fewer than four entries. Both
 * option lists put the unlinked choice first and make sure that the leg's present athlete is
 * listed; act() picks from the keyboard list and stores through setLegAthlete(). Saving the
 * lead-off goes straight to the store, because it writes a second result.
 */
#include "views/results/relay_legs_model.h"

#include "analysis/athlete_ages.h"
#include "analysis/relay_lead_offs.h"
#include "merge/duplicate_athlete_finder.h"
#include "model/database_index.h"
#include "model/event_key.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "ui/keyboard_flow_coordinator.h"

namespace qvl {

namespace {

// Bounds the leg edits and is the length short lists are padded to; reads go by the stored length
// instead.
constexpr int kLegs = 4;

} // namespace

QList<Athlete> RelayLegsModel::legCandidates() const
{
    const SwimResult swim = m_swim.read();
    QList<Athlete> candidates;
    for (const Athlete& athlete : m_swim.store().db().athletes) {
        if (!athlete.isInactive && isOnTeam(athlete, swim.teamID))
            candidates.append(athlete);
    }
    // Sorted before the gender filter, which keeps this order.
    sortAthletesByLastFirst(candidates);
    if (swim.gender == Gender::mixed)
        return candidates;
    QList<Athlete> kept;
    for (const Athlete& athlete : std::as_const(candidates)) {
        if (athlete.gender == swim.gender)
            kept.append(athlete);
    }
    return kept;
}

std::optional<QUuid> RelayLegsModel::legAthlete(int leg) const
{
    const SwimResult swim = m_swim.read();
    return leg >= 0 && size_t(leg) < swim.relayLegs.size() ? swim.relayLegs[size_t(leg)] : std::nullopt;
}

QString RelayLegsModel::legName(int leg) const
{
    const SwimResult swim = m_swim.read();
    return leg >= 0 && leg < swim.relayLegNames.size() ? swim.relayLegNames.at(leg) : QString();
}

void RelayLegsModel::setLegAthlete(int leg, const std::optional<QUuid>& athlete) const
{
    if (leg < 0 || leg >= kLegs)
        return;
    m_swim.edit([&](SwimResult& swim) {
        // Grows a short list so that the index below is valid: linking leg 2 on an empty list
        // gives four entries with only the third filled. A longer list keeps its extra entries.
        while (swim.relayLegs.size() < size_t(kLegs))
            swim.relayLegs.push_back(std::nullopt);
        swim.relayLegs[size_t(leg)] = athlete;
        // Unlinking leaves the typed name alone, and a names list too short to reach this leg has
        // nothing to clear.
        if (athlete && leg < swim.relayLegNames.size())
            swim.relayLegNames[leg].clear();
    });
}

void RelayLegsModel::setLegName(int leg, const QString& name) const
{
    if (leg < 0 || leg >= kLegs)
        return;
    m_swim.edit([&](SwimResult& swim) {
        while (swim.relayLegNames.size() < kLegs)
            swim.relayLegNames.append(QString());
        swim.relayLegNames[leg] = name;
    });
}

std::vector<RelayLegsModel::Option> RelayLegsModel::pickerOptions(int leg) const
{
    const std::optional<QUuid> current = legAthlete(leg);
    const QString typed = trimmedSpacesAndTabs(legName(leg));
    std::vector<Option> options;
    options.push_back({std::nullopt, !current && !typed.isEmpty()
                                         ? typed + localized(QStringLiteral(" \u2014 not on roster"))
                                         : localized(QStringLiteral("Not named"))});
    bool listed = false;
    for (const Athlete& athlete : legCandidates()) {
        options.push_back({athlete.id, athlete.displayName()});
        listed = listed || athlete.id == current;
    }
    // The leg's athlete can fall outside the candidates by being inactive, on another team or of
    // another gender. Without this entry the picker could not show what is stored.
    if (current && !listed) {
        StoreFace& store = m_swim.store();
        QString text = store.index().athleteName(current);
        // The index may not know the id, so the pointer is tested before the flag is read.
        if (const Athlete* athlete = store.index().athlete(current); athlete && athlete->isInactive)
            text += localized(QStringLiteral(" (inactive)"));
        options.push_back({current, text});
    }
    return options;
}

std::vector<RelayLegsModel::Option> RelayLegsModel::keyOptions(int leg) const
{
    const SwimResult swim = m_swim.read();
    const std::optional<QUuid> current = legAthlete(leg);
    QSet<QUuid> onOtherLegs;
    for (size_t i = 0; i < swim.relayLegs.size(); ++i) {
        if (int(i) != leg && swim.relayLegs[i])
            onOtherLegs.insert(*swim.relayLegs[i]);
    }
    std::vector<Option> options{{std::nullopt, QString()}};
    bool listed = false;
    for (const Athlete& athlete : legCandidates()) {
        if (onOtherLegs.contains(athlete.id))
            continue;
        options.push_back({athlete.id, athlete.displayName()});
        listed = listed || athlete.id == current;
    }
    // Also reached when one athlete stands on two legs: with A on legs 0 and 2, the loop for leg 0
    // skips A as taken, and A is added back here at the end. So a step finds the current value in
    // the list.
    if (current && !listed)
        options.push_back({current, m_swim.store().index().athleteName(current)});
    return options;
}

// Searches every athlete, inactive ones and other teams included, unlike legCandidates().
std::optional<Athlete> RelayLegsModel::rosterMatch(const QString& typedName) const
{
    const QString key = foldedNameKey(typedName);
    if (key.isEmpty())
        return std::nullopt;
    std::optional<Athlete> found;
    for (const Athlete& athlete : m_swim.store().db().athletes) {
        bool matches = false;
        for (const QString& given : {athlete.firstName, athlete.preferredName}) {
            if (given.isEmpty())
                continue;
            if (foldedNameKey(given + QLatin1Char(' ') + athlete.lastName) == key
                || foldedNameKey(athlete.lastName + QLatin1Char(' ') + given) == key) {
                matches = true;
                // One hit is enough: an athlete whose first and preferred names both match counts
                // once, not as two matches.
                break;
            }
        }
        if (!matches)
            continue;
        // A second athlete with the same name makes it ambiguous, so neither is returned.
        if (found)
            return std::nullopt;
        found = athlete;
    }
    return found;
}

std::optional<Athlete> RelayLegsModel::linkSuggestion(int leg) const
{
    if (legAthlete(leg))
        return std::nullopt;
    const QString typed = trimmedSpacesAndTabs(legName(leg));
    if (typed.isEmpty())
        return std::nullopt;
    return rosterMatch(typed);
}

void RelayLegsModel::act(int leg, const FlowAction& action) const
{
    if (leg < 0 || leg >= kLegs || !m_swim.read().isRelay)
        return;
    const std::optional<QUuid> current = legAthlete(leg);
    const std::vector<Option> options = keyOptions(leg);
    std::optional<QUuid> chosen = current;
    switch (action.kind) {
    case FlowAction::Kind::step: {
        std::vector<std::optional<QUuid>> values;
        for (const Option& option : options)
            values.push_back(option.athlete);
        // in_place keeps the outer optional filled even when the leg is unlinked, so "no athlete"
        // goes in as a real value, the first of the list, and not as a missing one.
        if (const auto next = flowChoiceStep<std::vector<std::optional<QUuid>>>(
                values, std::optional<std::optional<QUuid>>(std::in_place, current), action.step))
            chosen = *next;
        break;
    }
    case FlowAction::Kind::type: {
        QStringList labels;
        for (const Option& option : options)
            labels.append(option.text);
        const std::optional<qsizetype> at = flowChoiceIndex(action.typed, labels);
        if (!at)
            return;
        // The labels were built in the order of the options, so the index fits both.
        chosen = options[size_t(*at)].athlete;
        break;
    }
    case FlowAction::Kind::clear: chosen = std::nullopt; break;
    case FlowAction::Kind::toggle: return;
    }
    // A key that ends on the same athlete makes no edit. Clearing a leg that holds only a typed
    // name ends here too, and the name stays.
    if (chosen != current)
        setLegAthlete(leg, chosen);
}

QString RelayLegsModel::leadOffButtonTitle() const
{
    return localized(QStringLiteral("Save lead-off split as ")) + m_swim.store().index().athleteName(legAthlete(0))
        + localized(QStringLiteral("'s time"));
}

bool RelayLegsModel::canSaveLeadOff() const
{
    const SwimResult swim = m_swim.read();
    // A swim that is gone reads as the default one, hence exists(); emptiness is tested before
    // front().
    return m_swim.exists() && !swim.relayLegs.empty() && swim.relayLegs.front() && leadOffTime(swim).has_value();
}

void RelayLegsModel::saveLeadOff() const
{
    if (!canSaveLeadOff())
        return;
    StoreFace& store = m_swim.store();
    const SwimResult relay = m_swim.read();
    // canSaveLeadOff() has shown that both optionals are filled; without it these dereferences
    // would be undefined.
    const QUuid swimmer = *relay.relayLegs.front();
    const double time = *leadOffTime(relay);
    // A medley relay opens with backstroke, so a 400 medley gives a 100 backstroke swim; other
    // relays keep their stroke.
    const Stroke stroke = relay.stroke == Stroke::im ? Stroke::back : relay.stroke;
    const qint64 legDistance = relay.distance / 4;

    const DatabaseIndex& index = store.index();
    const Athlete* athlete = index.athlete(swimmer);
    const Meet* meet = index.meet(relay.meetID);
    SwimResult s;
    s.meetID = relay.meetID;
    s.eventNumber = relay.eventNumber;
    s.athleteID = swimmer;
    s.teamID = relay.teamID;
    // The relay may be mixed, so the swimmer's own gender is preferred.
    s.gender = athlete ? athlete->gender : relay.gender;
    s.stroke = stroke;
    s.distance = legDistance;
    s.lowAge = relay.lowAge;
    s.highAge = relay.highAge;
    s.round = relay.round;
    s.course = relay.course;
    s.time = time;
    s.status = ResultStatus::ok;
    s.isExhibition = relay.isExhibition;
    s.legType = LegType::leadOff;
    if (athlete && meet)
        s.ageAtMeet = ageAtMeet(*athlete, *meet);
    s.swimDate = relay.swimDate;

    const QString name = index.athleteName(swimmer);
    const bool made = store.mutate(QStringLiteral("Save Lead-Off"), [&](TeamDatabase& db) {
        // A repeated save refreshes these four fields of the swim stored before and leaves its
        // other fields as they are, instead of adding a second one.
        if (const std::optional<qsizetype> at = storedLeadOffIndex(db.results, relay, swimmer)) {
            SwimResult& stored = db.results[*at];
            stored.time = time;
            stored.status = ResultStatus::ok;
            stored.isExhibition = relay.isExhibition;
            stored.swimDate = relay.swimDate;
        } else {
            db.results.append(s);
        }
    });
    if (!made)
        return;
    QString timeText = formatSwimTime(time, false);
    if (usesDecimalComma())
        timeText.replace(QLatin1Char('.'), QLatin1Char(','));
    store.postMessage(QStringLiteral("Lead-off saved"),
                      name + QStringLiteral(" \u2014 ") + timeText + QLatin1Char(' ')
                          + EventKey{stroke, legDistance, false}.shortName());
}

} // namespace qvl
