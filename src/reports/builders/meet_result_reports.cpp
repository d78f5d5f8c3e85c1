// The meet result reports: a meet's results event by event and athlete by
// athlete, the swims that did not end ok, and a label for every placing swim.

#include "reports/builders/meet_result_reports.h"

#include "analysis/personal_bests.h"
#include "model/dates.h"
#include "model/round_titles.h"
#include "model/split_texts.h"
#include "model/swim_event.h"
#include "model/swim_time.h"
#include "reports/catalog/report_catalog.h"
#include "reports/settings/report_filter_set.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace meet_result_reports {
namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

// QString::asprintf writes a decimal point whatever the locale, so the comma has to be put in
// afterwards. Pass only finished number text, since every point in it is replaced.
QString decimalText(QString text)
{
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString twoDecimals(double value)
{
    return QString::asprintf("%.2f", value);
}

// Rank of a stroke for sorting. resultEventOrderNumber multiplies it by 10000, so changing a rank
// here reorders events that share an event number.
qint64 strokeIndex(Stroke stroke)
{
    // There is no default label, so a compiler can warn when a new stroke is left out. The return
    // below only serves values outside the listed ones.
    switch (stroke) {
    case Stroke::free: return 0;
    case Stroke::back: return 1;
    case Stroke::breast: return 2;
    case Stroke::fly: return 3;
    case Stroke::im: return 4;
    case Stroke::diving: return 5;
    }
    return 0;
}

// The swim's own team wins over the athlete's team. The athlete is asked only when the swim
// carries no team ID at all; an ID that the index does not know gives an empty code.
QString resultTeamCode(const ReportContext& context, const SwimResult& result)
{
    if (const Team* team = context.index.team(result.teamID))
        return team->code;
    if (!result.teamID)
        if (const Athlete* athlete = context.athlete(result.athleteID))
            return context.index.teamCode(athlete->teamID);
    return {};
}

// The relay's own team only, never an athlete's: "ABC 'A'", or " 'A'".
QString relayOwnTeamLabel(const ReportContext& context, const SwimResult& result)
{
    return context.index.teamCode(result.teamID) + QStringLiteral(" '") + result.relayLetter + QLatin1Char('\'');
}

const SharedList<SwimResult>& meetResults(const ReportContext& context, const Meet& meet)
{
    return context.meetResults(meet.id);
}

// For a dive the seed field holds points rather than a time, so 245.5 prints as "245.50". An
// absent, zero or negative seed leaves the cell empty.
QString seedText(const SwimResult& result)
{
    if (!result.seedTime || !(*result.seedTime > 0))
        return {};
    return result.isDiving() ? twoDecimals(*result.seedTime) : displaySwimTime(*result.seedTime);
}

QString pointsText(double points)
{
    // %g drops trailing zeros, so 7.0 prints as "7" and a split score of 4.5 as "4.5". Zero and
    // negative points print nothing.
    return points > 0 ? QString::asprintf("%g", points) : QString();
}

// Heat 3, lane 4 gives "3/4". A heat below 1 counts as not assigned, and then the lane is not
// shown either; with a heat, the lane is printed unchecked.
QString heatLaneText(const SwimResult& result)
{
    if (result.heat < 1)
        return {};
    return QString::number(result.heat) + QLatin1Char('/') + QString::number(result.lane);
}

// Exactly 0 stands for no recorded reaction. A negative value is kept, so a start of -0.03 still
// shows.
QString reactionText(double reaction)
{
    return reaction != 0 ? twoDecimals(reaction) : QString();
}

// Places start at 1; anything lower means the swim is unplaced and leaves the cell blank.
QString placeText(qint64 place)
{
    return place >= 1 ? QString::number(place) : QString();
}

// "+0.48" / "-0.52" against the previous best; "" without one.
QString deltaText(const ReportContext& context, const SwimResult& result)
{
    const std::optional<double> previous = previousBestTime(result, context.index);
    if (!previous)
        return {};
    // The plus flag forces a sign, so a gain and a loss can be told apart: 58.12 after a best of
    // 58.60 gives "-0.48". The caller must make sure the swim has a real time, because only the
    // previous best is checked here.
    return decimalText(QString::asprintf("%+.2f", result.time - *previous));
}

// The time of a swim that is not a dive: its time text when ok, else the
// status word.
QString swimTimeText(const SwimResult& result)
{
    if (result.status != ResultStatus::ok)
        return resultStatusWord(result.status);
    // An ok swim may still lack a time; "NT" keeps such a row from showing a zero time.
    return result.time > 0 ? resultTimeWithCourse(result.time, result.course) : QStringLiteral("NT");
}

QString eventName(const SwimResult& result)
{
    return eventDisplayName(result.stroke, result.distance, result.isRelay);
}

// The trailing space belongs to the prefix, so callers append the event title directly: 12 gives
// "#12 ". Numbers below 1 give no prefix and no stray space.
QString numberPrefix(qint64 eventNumber)
{
    return eventNumber >= 1 ? QLatin1Char('#') + QString::number(eventNumber) + QLatin1Char(' ') : QString();
}

// The order in which the rounds of one event are printed, finals first. resultsEventReport visits
// only the rounds listed here, so a round left out would lose its swims from that report.
const Round kRoundOrder[] = {Round::final, Round::prelim, Round::semi, Round::swimOff, Round::timeTrial};

} // namespace
} // namespace meet_result_reports

bool resultMatchesTeam(const ReportContext& context, const SwimResult& result)
{
    // With no team chosen the filter is off and every swim passes.
    if (!context.teamID)
        return true;
    if (result.teamID == context.teamID)
        return true;
    // A swim recorded for another team, or for none, still matches when its athlete belongs to the
    // chosen team. An athlete that cannot be found does not match.
    const Athlete* athlete = context.athlete(result.athleteID);
    return athlete && athlete->teamID == context.teamID;
}

// Sort key built from stroke rank, distance and a relay offset. An individual 100 free gives 0 +
// 100 + 10000 = 10100, a 200 IM relay 40000 + 200 + 110000 = 150200. Strokes stay apart as long as
// distances are below 10000, and individual keys then end below 70000, ahead of every relay.
qint64 resultEventOrderNumber(const SwimResult& result)
{
    return meet_result_reports::strokeIndex(result.stroke) * 10000 + result.distance +
           (result.isRelay ? 110000 : 10000);
}

// Appends the raw course code right after the time, with no space. It does not check the time, so
// callers handle a missing one first.
QString resultTimeWithCourse(double time, Course course)
{
    return displaySwimTime(time) + rawValue(course);
}

// Order of swims within one round. It is not a strict weak ordering: place 1 in 60.0 precedes
// place 2 in 50.0, which precedes an unplaced 55.0, which in turn precedes the 60.0. The standard
// sorts require a strict weak ordering, so do not hand this function to them.
bool resultsEventSwimPrecedes(const SwimResult& a, const SwimResult& b)
{
    // Places decide only when both swims have one and they differ. Tied places and unplaced swims
    // fall through to status and time.
    if (a.place >= 1 && b.place >= 1 && a.place != b.place)
        return a.place < b.place;
    const bool aTimed = a.time > 0;
    const bool bTimed = b.time > 0;
    const bool aOk = a.status == ResultStatus::ok;
    const bool bOk = b.status == ResultStatus::ok;
    if (aTimed && bTimed) {
        // Between two timed swims, status outranks speed: an ok 65.0 goes before a disqualified
        // 59.0. Only equal standing lets the times decide.
        if (aOk != bOk)
            return aOk;
    } else if (aTimed) {
        // An ok time goes before a swim without a time. Left to the comparison at the end, the
        // missing time would count as 0 and come first.
        if (aOk)
            return true;
    } else if (bTimed) {
        // Mirror of the case above, so that swapping the two arguments gives the opposite answer.
        if (bOk)
            return false;
    }
    const auto value = [](const SwimResult& r) { return r.isDiving() ? r.divePointsTotal : r.time; };
    return value(a) < value(b);
}

// Builds the eleven cells of one swim in the column order of the table in resultsEventReport.
// Adding, removing or moving a cell means changing the headers, alignments and keys there as well.
std::vector<ReportCell> resultsEventRow(const ReportContext& context, const SwimResult& result, bool showDelta)
{
    const QString team = meet_result_reports::resultTeamCode(context, result);
    QString name;
    if (result.isRelay) {
        // The name cell is passed on as HTML because it may hold a line break, span or star, so
        // each piece of data in it is escaped here before the markup is added.
        name = escapedHtml(team + QStringLiteral(" '") + result.relayLetter + QLatin1Char('\''));
        // This option adds a second line inside the name cell rather than a column of its own.
        if (context.columnOn(QStringLiteral("Relay swimmers")))
            name += QStringLiteral("<br><span class=\"muted\">") + escapedHtml(context.resultRelayLegNames(result))
                    + QStringLiteral("</span>");
    } else {
        name = escapedHtml(context.index.athleteName(result.athleteID));
        if (context.columnOn(QStringLiteral("Best mark")) && isAthleteBest(result, context.index))
            name += QStringLiteral(" <span class=\"best\">\u2605</span>");
    }

    QString time;
    if (result.isDiving()) {
        time = meet_result_reports::twoDecimals(result.divePointsTotal);
    } else if (result.status == ResultStatus::ok) {
        time = meet_result_reports::swimTimeText(result);
        // Only an ok swim gets the exhibition mark; any other status shows its status word
        // instead.
        if (result.isExhibition)
            time += QStringLiteral(" X");
    } else {
        time = resultStatusWord(result.status);
        // The code follows the status word after a space, and is left out entirely when empty.
        if (!result.dqCode.isEmpty())
            time += QLatin1Char(' ') + result.dqCode;
    }

    // The difference is looked up only for ok, timed, individual swims. Relays and dives have no
    // time of one athlete to compare with a personal best.
    const bool deltaShown = showDelta && result.time > 0 && !result.isDiving() && result.status == ResultStatus::ok
                            && !result.isRelay;
    // Values that do not apply become empty cells instead of being skipped, because each row must
    // keep its eleven positions to line up with the headers.
    return {meet_result_reports::placeText(result.place),
            ReportCell::html(name),
            result.isRelay ? QString() : QString::number(result.ageAtMeet),
            team,
            meet_result_reports::seedText(result),
            time,
            meet_result_reports::pointsText(result.points),
            meet_result_reports::heatLaneText(result),
            meet_result_reports::reactionText(result.reactionTime),
            deltaShown ? meet_result_reports::deltaText(context, result) : QString(),
            context.includeSplits ? splitsCell(result.splits, result.time, context.splitStyle) : ReportCell()};
}

// ---------------------------------------------------------------------------
// Meet results by event

HTMLReport ReportCatalog::resultsEventReport(const ReportContext& context)
{
    // startMeetReport sets this pointer. If it stays null there is no meet to print, and the
    // report is returned as that call left it.
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Meet Results by Event"), QStringLiteral("Meet Results"), meet);
    if (!meet)
        return report;
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + meet_result_reports::kMiddleDot + meet->location +
                      meet_result_reports::kMiddleDot + context.filterDescription();

    // The team filter is applied while grouping, so an event with swims of other teams only should
    // not need a heading.
    ResultGroups groups = groupResultsByEvent(meet_result_reports::meetResults(context, *meet),
                                              [&context](const SwimResult& result) {
                                                  return resultMatchesTeam(context, result);
                                              });
    // Events are ordered by their first swim, which requires each group to hold at least one. The
    // event number leads; a shared number falls back to stroke, distance and relay, then to
    // gender.
    std::stable_sort(groups.begin(), groups.end(), [](const ResultGroups::value_type& a, const ResultGroups::value_type& b) {
        const SwimResult& x = a.second.front();
        const SwimResult& y = b.second.front();
        if (x.eventNumber != y.eventNumber)
            return x.eventNumber < y.eventNumber;
        const qint64 xOrder = resultEventOrderNumber(x);
        const qint64 yOrder = resultEventOrderNumber(y);
        if (xOrder != yOrder)
            return xOrder < yOrder;
        return rawValue(x.gender) < rawValue(y.gender);
    });

    // Read once for the whole report and handed to each row, so that a hidden column also spares
    // the search for previous bests.
    const bool showDelta = context.columnOn(QStringLiteral("\u0394 prev"));
    const Preferences& preferences = context.db.preferences;
    for (const auto& [key, results] : groups) {
        // The first swim stands for the whole group: it supplies the number, the title and the
        // choice between a time and a points column.
        const SwimResult& model = results.front();
        report.addHeading3(meet_result_reports::numberPrefix(model.eventNumber)
                           + eventOfSwim(model).title(preferences.genderDesignation, preferences.openDesignation));
        const QString timeHeader = model.isDiving() ? QStringLiteral("Points") : QStringLiteral("Time");
        // Rounds are labelled only when the event has more than one; a lone round prints its table
        // straight under the heading.
        const bool severalRounds = std::any_of(results.begin(), results.end(),
                                               [&model](const SwimResult& r) { return r.round != model.round; });
        for (const Round round : meet_result_reports::kRoundOrder) {
            std::vector<SwimResult> swims;
            for (const SwimResult& result : results)
                if (result.round == round)
                    swims.push_back(result);
            if (swims.empty())
                continue;
            // The sort works on this round's copies, so the meet's shared results keep their
            // order.
            stableInsertionSort(swims, resultsEventSwimPrecedes);
            if (severalRounds)
                report.addTableLabel(roundPluralTitle(round));
            std::vector<std::vector<ReportCell>> rows;
            for (const SwimResult& swim : swims)
                rows.push_back(resultsEventRow(context, swim, showDelta));
            // The visible header changes to "Points" for diving, while the key list at the end
            // keeps "Time" for that column in both cases. Headers, alignments and keys run in
            // parallel and must be changed together.
            report.addTable({QStringLiteral("Pl"), QStringLiteral("Name"), QStringLiteral("Age"),
                             QStringLiteral("Team"), QStringLiteral("Seed"), timeHeader, QStringLiteral("Pts"),
                             QStringLiteral("H/L"), QStringLiteral("Reaction"), QStringLiteral("\u0394 prev"),
                             QStringLiteral("Splits")},
                            std::move(rows),
                            {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                             QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("c"),
                             QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("l")},
                            QStringLiteral("compact"), std::nullopt,
                            QStringList{QStringLiteral("Pl"), QStringLiteral("Name"), QStringLiteral("Age"),
                                        QStringLiteral("Team"), QStringLiteral("Seed"), QStringLiteral("Time"),
                                        QStringLiteral("Pts"), QStringLiteral("H/L"), QStringLiteral("Reaction"),
                                        QStringLiteral("\u0394 prev"), QStringLiteral("Splits")});
        }
    }
    return report;
}

// ---------------------------------------------------------------------------
// Meet results by name

namespace meet_result_reports {
namespace {

// One swim under its athlete's own heading, in the order of the keys in resultsNameReport. Unlike
// the event report, the best mark has a column of its own.
std::vector<ReportCell> resultsNameIndividualRow(const ReportContext& context, const SwimResult& result)
{
    QString event = numberPrefix(result.eventNumber) + eventName(result);
    // Swims taken from a relay are marked, so that they are not mistaken for an individual entry
    // in the same event.
    if (result.legType == LegType::leadOff)
        event += QStringLiteral(" (Lead-Off)");
    else if (result.legType == LegType::nonLeadOff)
        event += QStringLiteral(" (Relay Split)");
    const QString time = result.isDiving() ? twoDecimals(result.divePointsTotal) + QStringLiteral(" pts")
                                           : swimTimeText(result);
    const bool deltaShown = result.time > 0 && result.status == ResultStatus::ok;
    ReportCell splits;
    if (context.includeSplits)
        splits = splitsCell(result.splits, result.time, context.splitStyle);
    return {event,
            roundPluralTitle(result.round),
            seedText(result),
            time,
            placeText(result.place),
            pointsText(result.points),
            heatLaneText(result),
            reactionText(result.reactionTime),
            deltaShown ? deltaText(context, result) : QString(),
            isAthleteBest(result, context.index) ? ReportCell::html(QStringLiteral("<span class=\"best\">BEST</span>"))
                                                 : ReportCell(),
            splits};
}

// A relay as seen by one of its swimmers. The athlete must be among the legs, which
// resultsNameReport checks beforehand; otherwise the index stays 0 and the row would claim the
// first leg. Time, place and points are those of the whole relay.
std::vector<ReportCell> resultsNameRelayRow(const SwimResult& relay, const QUuid& athleteID)
{
    size_t leg = 0;
    for (size_t i = 0; i < relay.relayLegs.size(); ++i)
        if (relay.relayLegs[i] == athleteID) {
            leg = i;
            break;
        }
    // Legs are stored from 0 and shown from 1, so index 2 reads "leg 3".
    const QString event = numberPrefix(relay.eventNumber) + eventDisplayName(relay.stroke, relay.distance, true)
                          + QStringLiteral(" '") + relay.relayLetter + QStringLiteral("' leg ")
                          + QString::number(leg + 1);
    double split = 0;
    // The list of leg splits may be absent or shorter than the list of swimmers, so both are
    // checked before reading. A split that stays 0 leaves the cell empty.
    if (relay.relayLegSplits && leg < relay.relayLegSplits->size())
        split = (*relay.relayLegSplits)[leg];
    ReportCell splitCell;
    if (split > 0)
        splitCell = ReportCell::html(QStringLiteral("<span class=\"muted\">split ") + escapedHtml(displaySwimTime(split))
                                     + QStringLiteral("</span>"));
    // The leg split takes the tenth position, where an individual row has its "BEST" mark. Seed,
    // reaction, difference and splits stay blank.
    return {event, roundPluralTitle(relay.round), QString(), swimTimeText(relay), placeText(relay.place),
            pointsText(relay.points), heatLaneText(relay), QString(), QString(), splitCell, QString()};
}

} // namespace
} // namespace meet_result_reports

HTMLReport ReportCatalog::resultsNameReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Meet Results by Name"), QStringLiteral("Meet Results"), meet);
    if (!meet)
        return report;
    report.subtitle =
        dateRangeText(meet->startDate, meet->endDate) + meet_result_reports::kMiddleDot + context.filterDescription();

    const SharedList<SwimResult>& results = meet_result_reports::meetResults(context, *meet);
    // Every swimmer of the meet, in the order they first appear.
    QList<QUuid> ids;
    // The set answers quickly whether an ID was already noted, while the list keeps the order.
    // Both must be updated together.
    QSet<QUuid> seen;
    const auto note = [&ids, &seen](const std::optional<QUuid>& id) {
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids.append(*id);
        }
    };
    for (const SwimResult& result : results) {
        note(result.athleteID);
        // Relay legs are noted too, so someone who swam nothing but relays can still get a
        // section. Unfilled legs hold no ID and are passed over.
        for (const std::optional<QUuid>& leg : result.relayLegs)
            note(leg);
    }
    std::vector<Athlete> athletes;
    // IDs without a known athlete are dropped. The team filter looks at the athlete's team, not at
    // the team stored with the swim as resultMatchesTeam also does.
    for (const QUuid& id : ids)
        if (const Athlete* athlete = context.athlete(id))
            if (!context.teamID || athlete->teamID == context.teamID)
                athletes.push_back(*athlete);
    std::stable_sort(athletes.begin(), athletes.end(), athleteLastFirstAscending);

    const bool relaySwims = context.columnOn(QStringLiteral("Relay swims"));
    for (const Athlete& athlete : athletes) {
        std::vector<SwimResult> own;
        for (const SwimResult& result : results)
            if (result.athleteID == athlete.id)
                own.push_back(result);
        // Swims of the same event, such as a prelim and a final, compare equal and keep the order
        // of the meet's results because the sort is stable.
        std::stable_sort(own.begin(), own.end(), [](const SwimResult& a, const SwimResult& b) {
            if (a.eventNumber != b.eventNumber)
                return a.eventNumber < b.eventNumber;
            return resultEventOrderNumber(a) < resultEventOrderNumber(b);
        });
        std::vector<std::vector<ReportCell>> rows;
        for (const SwimResult& result : own)
            rows.push_back(meet_result_reports::resultsNameIndividualRow(context, result));
        // Relay rows are added after the sort, so they follow the athlete's own swims instead of
        // being mixed in by event number.
        if (relaySwims)
            for (const SwimResult& result : results)
                if (result.isRelay
                    && std::find(result.relayLegs.begin(), result.relayLegs.end(), athlete.id) != result.relayLegs.end())
                    rows.push_back(meet_result_reports::resultsNameRelayRow(result, athlete.id));
        // A swimmer known only from relays has no rows when relay swims are switched off; skipping
        // here avoids a heading with nothing under it.
        if (rows.empty())
            continue;
        report.addHeading3(athlete.displayName(context.db.preferences.nameCase) + QStringLiteral("  (") + rawValue(athlete.gender)
                           + knownAgeSuffix(context.age(athlete)) + QLatin1Char(')'));
        const QStringList keys{QStringLiteral("Event"),   QStringLiteral("Round"),         QStringLiteral("Seed"),
                               QStringLiteral("Time"),    QStringLiteral("Pl"),            QStringLiteral("Pts"),
                               QStringLiteral("H/L"),     QStringLiteral("Reaction"),      QStringLiteral("\u0394 prev"),
                               QStringLiteral("Best"),    QStringLiteral("Splits")};
        QStringList headers = keys;
        // The tenth column carries the best mark for individual swims and the leg split for
        // relays, so its visible header is blank. Its key remains "Best". The index must follow if
        // columns are moved.
        headers[9] = QString();
        report.addTable(headers, std::move(rows),
                        {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"),
                         QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("c"), QStringLiteral("r"),
                         QStringLiteral("r"), QStringLiteral("c"), QStringLiteral("l")},
                        QStringLiteral("compact"), std::nullopt, keys);
    }
    return report;
}

// ---------------------------------------------------------------------------
// No shows, scratches and DQs

HTMLReport ReportCatalog::noShowsReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("No Shows / Scratches / DQs"), QStringLiteral("No Shows"), meet);
    if (!meet)
        return report;
    std::vector<std::vector<ReportCell>> rows;
    for (const SwimResult& result : meet_result_reports::meetResults(context, *meet)) {
        // Any status other than ok is listed, with the same team rule as in the event report.
        if (result.status == ResultStatus::ok || !resultMatchesTeam(context, result))
            continue;
        rows.push_back({result.isRelay ? meet_result_reports::relayOwnTeamLabel(context, result)
                                       : context.index.athleteName(result.athleteID),
                        meet_result_reports::eventName(result), roundPluralTitle(result.round),
                        resultStatusWord(result.status), result.dqCode, result.judgesDecision});
    }
    // Must be read before the rows are moved into the table, since a moved-from vector no longer
    // tells reliably whether there were any. The table is added even without rows, followed by
    // "None."
    const bool none = rows.empty();
    report.addTable({QStringLiteral("Athlete / Relay"), QStringLiteral("Event"), QStringLiteral("Round"),
                     QStringLiteral("Status"), QStringLiteral("DQ code"), QStringLiteral("Notes")},
                    std::move(rows), {}, QStringLiteral("compact"));
    if (none)
        report.addParagraph(QStringLiteral("None."), QString());
    return report;
}

// ---------------------------------------------------------------------------
// Award labels

HTMLReport ReportCatalog::awardLabelsReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Award Labels"), QStringLiteral("Award Labels"), meet);
    if (!meet)
        return report;
    std::vector<SwimResult> swims;
    // With topN at 3, places 1 to 3 get a label and unplaced swims get none. Tied swimmers each
    // get their own, so an event can yield more than three.
    for (const SwimResult& result : meet_result_reports::meetResults(context, *meet))
        if (result.place >= 1 && result.place <= context.topN && result.status == ResultStatus::ok
            && resultMatchesTeam(context, result))
            swims.push_back(result);
    // Labels come out by event number and then by place. Equal pairs, such as ties or the same
    // place in two rounds, keep the order of the meet's results.
    std::stable_sort(swims.begin(), swims.end(), [](const SwimResult& a, const SwimResult& b) {
        if (a.eventNumber != b.eventNumber)
            return a.eventNumber < b.eventNumber;
        return a.place < b.place;
    });

    // Each label bears the first day of the meet, even for a swim on a later day, so the text is
    // made once.
    const QString date = sharedSlashDateFormatter().string(meet->startDate);
    // The label markup is assembled by hand, so names, meet and event are escaped as they are
    // inserted.
    QString text = QStringLiteral("<div class=\"labels\">");
    for (const SwimResult& swim : swims) {
        QString name;
        if (swim.isRelay) {
            name = meet_result_reports::relayOwnTeamLabel(context, swim) + QStringLiteral(" Relay");
        } else {
            const Athlete* athlete = context.athlete(swim.athleteID);
            // A dash stands in when the athlete cannot be found, so the award still gets its
            // label.
            name = athlete ? athlete->displayName(context.db.preferences.nameCase) : QStringLiteral("\u2014");
        }
        QString time;
        if (swim.isDiving())
            time = meet_result_reports::twoDecimals(swim.divePointsTotal) + QStringLiteral(" pts");
        else if (!(swim.time > 0))
            time = QStringLiteral("NT");
        else
            time = resultTimeWithCourse(swim.time, swim.course);
        text += QStringLiteral("<div class=\"label\"><b>") + escapedHtml(name) + QStringLiteral("</b><br>")
                + escapedHtml(meet->name) + QStringLiteral("<br>") + escapedHtml(meet_result_reports::eventName(swim))
                + QStringLiteral(" \u2014 Place ") + QString::number(swim.place) + QStringLiteral("<br>") + time
                + QStringLiteral("  ") + date + QStringLiteral("</div>");
    }
    text += QStringLiteral("</div>");
    // No control mark from the data may reach the page.
    text.remove(QChar(0x1F));
    report.parts << text;
    return report;
}

} // namespace qvl
