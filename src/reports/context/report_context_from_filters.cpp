// The step from the Reports page's stored filters to the context a report
// builder receives.

#include "reports/context/report_context.h"
#include "reports/settings/report_record_filter.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace report_context_from_filters {
namespace {

using G = ReportOptionGroups;

// The order of the table, not of the set, decides the text: prelims and finals together read
// "Finals / Prelims". An empty set gives an empty string, and a round without a row here would add
// nothing.
QString roundsLabel(const std::set<Round>& rounds)
{
    static const std::pair<Round, const char*> names[] = {
        {Round::final, "Finals"}, {Round::prelim, "Prelims"}, {Round::semi, "Semis"},
        {Round::swimOff, "Swim-Off"}, {Round::timeTrial, "Time Trial"}};
    QStringList parts;
    for (const auto& [round, name] : names)
        if (rounds.count(round))
            parts << QString::fromLatin1(name);
    return parts.join(QStringLiteral(" / "));
}

// One of the names contains a slash itself, so the comma between names keeps "Freestyle, IM /
// Medley Relay" readable as two strokes.
QString strokesLabel(const std::set<Stroke>& strokes)
{
    static const std::pair<Stroke, const char*> names[] = {
        {Stroke::free, "Freestyle"}, {Stroke::back, "Backstroke"}, {Stroke::breast, "Breaststroke"},
        {Stroke::fly, "Butterfly"}, {Stroke::im, "IM / Medley Relay"}, {Stroke::diving, "Diving"}};
    QStringList parts;
    for (const auto& [stroke, name] : names)
        if (strokes.count(stroke))
            parts << QString::fromLatin1(name);
    return parts.join(QStringLiteral(", "));
}

QString coursesLabel(const std::set<Course>& courses)
{
    static const std::pair<Course, const char*> names[] = {
        {Course::scy, "SCY"}, {Course::scm, "SCM"}, {Course::lcm, "LCM"}};
    QStringList parts;
    for (const auto& [course, name] : names)
        if (courses.count(course))
            parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('/'));
}

// Distances 200, 50 and 100 with "/" as separator give "50/100/200".
QString joinNumbers(const std::set<qint64>& numbers, const QString& separator)
{
    QStringList parts;
    for (qint64 n : numbers) // a std::set is already ascending
        parts << QString::number(n);
    return parts.join(separator);
}

} // namespace
} // namespace report_context_from_filters

// Copies `base` and overwrites the options this filter set governs, so the meet, course, dates and
// other settings come through unchanged. `groups` tells which options the report offers; in the
// context, a stored value outside them gives way to a neutral one. The order of steps matters:
// teams and context options first, then the record filter built from them, then the labels, and
// last the narrowing of the database, which happens only when some filter can drop a record.
ReportContext ReportFilterSet::makeContext(ReportOptionGroups groups, const ReportContext& base) const
{
    ReportContext context = base;
    // Refers to `base` because `context.index` is replaced at the end. The record filter keeps a
    // pointer to it, so it has to stay unchanged while records are being tested.
    const DatabaseIndex& index = base.index; // the whole, unfiltered database

    // Selected teams that still exist, in filter order.
    QSet<QUuid> existing;
    for (const Team& team : base.db.teams)
        existing.insert(team.id);
    std::vector<QUuid> validTeams;
    // Stored ids may repeat or name teams that are gone: A, X, B, A with X deleted gives A, B. The
    // order counts, since a single-team report takes the first one.
    for (const QUuid& id : teamIDs)
        if (existing.contains(id) && std::find(validTeams.begin(), validTeams.end(), id) == validTeams.end())
            validTeams.push_back(id);

    QStringList labels;
    QSet<QUuid> teamSet;
    // Clears the team taken over from `base`, so a report without a team option, or with no
    // selected team left, covers every team.
    context.teamID = std::nullopt;
    // This branch leaves `teamSet` empty: the database keeps the other teams' records, and lookups
    // such as `athletes` and `meetEntries` narrow by `teamID` instead.
    if (groups.contains(report_context_from_filters::G::singleTeam)) {
        if (!validTeams.empty())
            context.teamID = validTeams.front();
    } else if (groups.contains(report_context_from_filters::G::teams) && !validTeams.empty()) {
        teamSet = QSet<QUuid>(validTeams.begin(), validTeams.end());
        // A single team goes into `teamID`, whose name `filterDescription` shows by itself. Two or
        // more leave `teamID` empty and so need a label of their own, their codes joined by " + ".
        if (validTeams.size() == 1) {
            context.teamID = validTeams.front();
        } else {
            QStringList codes;
            for (const QUuid& id : validTeams)
                codes << index.teamCode(id);
            labels << codes.join(QStringLiteral(" + "));
        }
    }

    // The neutral values used from here on match the defaults of a new context, such as ages 0 to
    // 109 and an empty group, so an option that is not offered neither filters nor shows in the
    // filter line.
    const bool ageGroupOn = groups.contains(report_context_from_filters::G::ageGroup);
    context.gender = groups.contains(report_context_from_filters::G::gender) ? gender : std::nullopt;
    context.group = ageGroupOn ? group : QString();
    context.lowAge = ageGroupOn ? lowAge : 0;
    context.highAge = ageGroupOn ? highAge : 109;
    context.includeInactive = groups.contains(report_context_from_filters::G::inactive) && includeInactive;
    context.athleteSort =
        groups.contains(report_context_from_filters::G::athleteSort) ? athleteSort : ReportAthleteSort::lastName;
    context.includeSplits = groups.contains(report_context_from_filters::G::splits) && includeSplits;
    context.showConverted = groups.contains(report_context_from_filters::G::showConverted) ? showConverted : true;
    context.relayFilter =
        groups.contains(report_context_from_filters::G::relayMode) ? relayMode : ReportRelayMode::both;
    // Derived from the relay mode so that the two cannot disagree: only the individual mode leaves
    // relays out.
    context.includeRelays = context.relayFilter != ReportRelayMode::individual;
    context.includeExhibition = groups.contains(report_context_from_filters::G::exhibition) ? includeExhibition : true;
    context.strokeFilter = groups.contains(report_context_from_filters::G::strokes) ? strokes : std::set<Stroke>{};
    context.distanceFilter =
        groups.contains(report_context_from_filters::G::distances) ? distances : std::set<qint64>{};

    ReportRecordFilter filter;
    filter.index = &index;
    filter.filters = *this;
    filter.teamSet = std::make_shared<const QSet<QUuid>>(teamSet);
    if (groups.contains(report_context_from_filters::G::eventNumbers))
        filter.eventNumbers = parseNumberRanges(eventNumbers);
    if (groups.contains(report_context_from_filters::G::sessions))
        filter.sessions = sessions;
    if (groups.contains(report_context_from_filters::G::rounds))
        filter.rounds = rounds;
    // Taken from the context, where options the report does not offer are already neutral, so
    // builders and record filter work with the same values.
    filter.strokes = context.strokeFilter;
    filter.distances = context.distanceFilter;
    filter.relayMode = context.relayFilter;
    filter.gender = context.gender;
    if (groups.contains(report_context_from_filters::G::resultCourses))
        filter.courses = resultCourses;

    const bool swimAthletes = groups.contains(report_context_from_filters::G::swimAthleteFilters);
    // True as soon as a limit leaves its default of 0 or 109, the same condition as
    // `hasAgeWindow`.
    const bool ageActive = ageGroupOn && (lowAge >= 1 || highAge <= 108);
    // Gender acts on records only when the report offers swim athlete filters, event numbers or
    // sessions. For other reports it works through `context.gender` alone, and the database is not
    // narrowed on its account.
    filter.genderOn =
        context.gender.has_value() && (swimAthletes || groups.contains(report_context_from_filters::G::eventNumbers) ||
                                       groups.contains(report_context_from_filters::G::sessions));
    filter.bandAgeOn = ageActive && (groups.contains(report_context_from_filters::G::eventNumbers) || swimAthletes);
    // Offering the filters is not enough; an age limit or a group must really be set. Otherwise
    // the flag would set off a full pass over the records for nothing.
    filter.athleteFiltersOn = swimAthletes && ageGroupOn && (ageActive || !group.isEmpty());
    filter.ageOn = ageActive;
    filter.group = context.group;
    filter.excludeExhibition = groups.contains(report_context_from_filters::G::exhibition) && !includeExhibition;
    filter.heatParity =
        groups.contains(report_context_from_filters::G::heatParity) ? heatParity : ReportHeatParity::all;
    filter.statusOn = groups.contains(report_context_from_filters::G::resultStatuses);
    filter.entryFlagsOn = groups.contains(report_context_from_filters::G::entryFlags);
    // Zero or a negative number means no limit and leaves the value unset, so neither the label
    // nor the cut below applies.
    if (groups.contains(report_context_from_filters::G::placesPerEvent) && placesPerEvent >= 1)
        filter.placesPerEvent = placesPerEvent;
    // Must follow the assignments above, since it reads their final values. Rounds, courses, heats
    // and statuses are not part of it and count separately in `recordFiltering`.
    filter.eventLevel = !filter.eventNumbers.empty() || !filter.sessions.empty() || !filter.strokes.empty()
                        || !filter.distances.empty() || filter.relayMode != ReportRelayMode::both
                        || filter.genderOn || filter.bandAgeOn;

    // Labels appear in the filter line in the order they are added here. Those that read the
    // narrowed filter stay silent for options the report does not offer.
    if (!filter.eventNumbers.empty())
        labels << QStringLiteral("Events ") + formatNumberRanges(filter.eventNumbers);
    // Sessions 1 and 3 give "Sessions 1, 3"; a lone session takes the singular.
    if (!filter.sessions.empty())
        labels << (filter.sessions.size() == 1 ? QStringLiteral("Session ") : QStringLiteral("Sessions "))
                      + report_context_from_filters::joinNumbers(filter.sessions, QStringLiteral(", "));
    if (!filter.rounds.empty())
        labels << report_context_from_filters::roundsLabel(filter.rounds);
    if (!filter.strokes.empty())
        labels << report_context_from_filters::strokesLabel(filter.strokes);
    if (!filter.distances.empty())
        labels << report_context_from_filters::joinNumbers(filter.distances, QStringLiteral("/"));
    if (filter.relayMode == ReportRelayMode::relay)
        labels << QStringLiteral("Relays only");
    else if (filter.relayMode == ReportRelayMode::individual)
        labels << QStringLiteral("Individual only");
    if (!filter.courses.empty())
        labels << report_context_from_filters::coursesLabel(filter.courses);
    if (swimAthletes && !groups.contains(report_context_from_filters::G::athleteSort) && !filter.group.isEmpty())
        labels << QStringLiteral("Group ") + filter.group;
    if (filter.heatParity == ReportHeatParity::odd)
        labels << QStringLiteral("Odd heats");
    else if (filter.heatParity == ReportHeatParity::even)
        labels << QStringLiteral("Even heats");
    if (filter.excludeExhibition)
        labels << QStringLiteral("no exhibition");
    // The option has an effect only when at least one status is turned off. With DQ and DNF off
    // the label reads "no DQ/DNF"; with all three included there is neither a label nor any
    // filtering.
    const bool statusExcludes = filter.statusOn && (!includeDQ || !includeNoShows || !includeDNF);
    if (statusExcludes) {
        QStringList excluded;
        if (!includeDQ)
            excluded << QStringLiteral("DQ");
        if (!includeNoShows)
            excluded << QStringLiteral("NS/SCR");
        if (!includeDNF)
            excluded << QStringLiteral("DNF");
        labels << QStringLiteral("no ") + excluded.join(QLatin1Char('/'));
    }
    // Follows the pattern of the statuses: alternates and bonus turned off read "no
    // alternates/bonus".
    const bool flagsExclude = filter.entryFlagsOn && (!includeAlternates || !includeScratched || !includeBonus);
    if (flagsExclude) {
        QStringList excluded;
        if (!includeAlternates)
            excluded << QStringLiteral("alternates");
        if (!includeScratched)
            excluded << QStringLiteral("scratches");
        if (!includeBonus)
            excluded << QStringLiteral("bonus");
        labels << QStringLiteral("no ") + excluded.join(QLatin1Char('/'));
    }
    if (filter.placesPerEvent)
        labels << QStringLiteral("top %1 per event").arg(*filter.placesPerEvent);
    context.extraFilterLabels = labels;

    // Gathers the conditions under which records must be tested. A new record filter has to be
    // added here as well, or the early return below would skip it whenever it is the only one set.
    const bool recordFiltering = filter.eventLevel || !teamSet.isEmpty() || !filter.rounds.empty()
                                 || filter.heatParity != ReportHeatParity::all || filter.athleteFiltersOn
                                 || filter.excludeExhibition || !filter.courses.empty() || statusExcludes
                                 || flagsExclude || filter.placesPerEvent.has_value();
    // With nothing to drop, the copied database and index still match, so the passes over all
    // records and the rebuilding of the index are spared.
    if (!recordFiltering)
        return context;

    // Has to happen before `db` is changed. When `base` already carries a whole database, that one
    // is kept rather than replaced by what may be a narrowed copy.
    if (!context.unfilteredDB) {
        context.unfilteredDB = std::make_shared<const TeamDatabase>(base.db);
        context.unfilteredIndex = std::make_shared<const DatabaseIndex>(base.index);
    }
    TeamDatabase& db = context.db;
    // Events leave their meets only if the report offers event numbers or sessions. With a stroke
    // filter alone the swims are narrowed, but each meet keeps its full event list.
    if (filter.eventLevel && (groups.contains(report_context_from_filters::G::eventNumbers) ||
                              groups.contains(report_context_from_filters::G::sessions))) {
        for (Meet& meet : db.meets) {
            std::vector<MeetEvent> kept;
            kept.reserve(meet.events.size());
            for (const MeetEvent& event : meet.events)
                if (filter.passesEvent(event))
                    kept.push_back(event);
            meet.events = std::move(kept);
        }
    }

    // Positions first, so that only the kept records are copied.
    const auto& allSwims = std::as_const(db.results);
    // These positions index `db.results` itself, so they hold only until that list is replaced
    // near the end.
    std::vector<qsizetype> keptSwims;
    for (qsizetype i = 0; i < allSwims.size(); ++i)
        if (filter.passesSwim(allSwims[i]))
            keptSwims.push_back(i);
    // The limit comes last and is given only the positions that passed every other filter.
    if (filter.placesPerEvent)
        keptSwims = topPlacesPerEvent(allSwims, keptSwims, *filter.placesPerEvent);
    QList<SwimResult> swims;
    swims.reserve(qsizetype(keptSwims.size()));
    for (qsizetype i : keptSwims)
        swims.append(allSwims[i]);
    // Entries keep their stored order, and the places limit does not touch them.
    QList<MeetEntry> entries;
    for (const MeetEntry& entry : std::as_const(db.entries))
        if (filter.passesEntry(entry))
            entries.append(entry);

    // Only a choice of teams shortens the athlete list; under the other filters every athlete
    // stays, even one whose swims were all dropped.
    if (!teamSet.isEmpty()) {
        QSet<QUuid> referenced;
        auto addLegs = [&referenced](const RelayLegs& legs) {
            for (const auto& leg : legs)
                if (leg)
                    referenced.insert(*leg);
        };
        // Reads the kept swims and entries, not the full lists, so an athlete appearing only in
        // dropped records does not count as referenced.
        for (const SwimResult& swim : std::as_const(swims)) {
            if (swim.athleteID)
                referenced.insert(*swim.athleteID);
            // Relay legs count too, because relay names are looked up by leg id: if the athlete
            // were gone, `resultRelayLegNames` would fall back to the typed name or "not named".
            addLegs(swim.relayLegs);
        }
        for (const MeetEntry& entry : std::as_const(entries)) {
            if (entry.athleteID)
                referenced.insert(*entry.athleteID);
            addLegs(entry.relayLegs);
        }
        QList<Athlete> athletes;
        for (const Athlete& athlete : std::as_const(db.athletes))
            if (filter.keepsAthlete(athlete, referenced))
                athletes.append(athlete);
        db.athletes = std::move(athletes);
    }
    // Replaced only now, as `allSwims` refers to this list and was read up to this point.
    db.results = std::move(swims);
    db.entries = std::move(entries);
    // The copied index still describes the full lists. Rebuilding it after meets, athletes,
    // results and entries are final keeps lookups such as `athlete` and `meetEntries` in step with
    // `db`.
    context.index = DatabaseIndex(db);
    return context;
}

} // namespace qvl
