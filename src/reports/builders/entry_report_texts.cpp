/*
 * Turns one meet entry into the short texts and amounts that reports print, and finds the fastest
 * relay swim to compare it with. Names, teams and preferences are looked up through the context on
 * each call, and nothing is stored. The relay texts share one test for a medley relay and one
 * table of stroke marks, and the three fee functions share one rule for fee modes. Where a lookup
 * finds nothing, the functions answer with a dash, an empty text or a plainer form, so callers
 * need no checks of their own.
 */
#include "reports/builders/entry_report_texts.h"

#include "analysis/relay_seed.h"
#include "model/json_coding.h"
#include "model/report_cell.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <algorithm>

namespace qvl {

namespace {

bool isMedleyRelay(const MeetEvent& event)
{
    return event.isRelay && event.stroke == Stroke::im;
}

QString medleyMark(qsizetype leg)
{
    static const char* const marks[] = {"BK", "BR", "FLY", "FR"};
    // Legs count from 0, so leg 2 gives "FLY". The range test keeps any other number from reading
    // outside the table.
    return leg >= 0 && leg < 4 ? QString::fromLatin1(marks[leg]) : QString();
}

// Fee modes: no charge wins; custom applies by its mode or by the meet's
// custom-fees switch.
double feeByMode(FeeMode mode, bool useCustom, double custom, double host)
{
    // Tested first so that the custom-fees switch cannot bring back a charge that the mode has
    // waived.
    if (mode == FeeMode::noCharge)
        return 0;
    // A custom amount of 0 is returned as it stands and does not fall back to the host's amount.
    if (mode == FeeMode::custom || useCustom)
        return custom;
    return host;
}

} // namespace

std::optional<QUuid> entryTeamID(const ReportContext& context, const MeetEntry& entry)
{
    if (entry.teamID)
        return entry.teamID;
    if (const Athlete* athlete = context.athlete(entry.athleteID))
        return athlete->teamID;
    return std::nullopt;
}

QString relayTeamLabel(const ReportContext& context, const MeetEntry& entry)
{
    const Team* team = context.index.team(entry.teamID);
    return (team ? team->code : QString()) + QStringLiteral(" '") + entry.relayLetter + QLatin1Char('\'');
}

QString flagTagCell(const MeetEntry& entry)
{
    const QString letters = entry.flagLetters();
    if (letters.isEmpty())
        return {};
    // The text is finished markup, so the letters are escaped here. The leading space parts the
    // tag from whatever it is appended to.
    return QStringLiteral(" <span class=\"tag\">") + escapedHtml(letters) + QStringLiteral("</span>");
}

QString flagsCell(const ReportContext& context, const MeetEntry& entry)
{
    return context.columnOn(QStringLiteral("Flags")) ? flagTagCell(entry) : QString();
}

QString relaySwimmerNames(const ReportContext& context, const RelayLegs& legs, const MeetEvent* event)
{
    const bool marks = event && isMedleyRelay(*event) && context.columnOn(QStringLiteral("Medley strokes"));
    QStringList names;
    // Slots past the fourth are left out, and a relay with fewer stored legs lists only those it
    // has.
    const qsizetype count = std::min<qsizetype>(qsizetype(legs.size()), 4);
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QUuid>& id = legs[size_t(i)];
        QString name;
        // An empty slot and an unknown athlete read differently: the first says which leg still
        // needs a name, the second shows only a dash.
        if (!id)
            name = QStringLiteral("Leg %1 \u2014 not named").arg(i + 1);
        else if (const Athlete* swimmer = context.athlete(id))
            name = swimmer->displayName(context.db.preferences.nameCase);
        else
            name = QStringLiteral("\u2014");
        // The mark follows the leg's position and not its swimmer, so an empty third slot reads
        // "Leg 3 — not named (FLY)".
        if (marks)
            name += QStringLiteral(" (") + medleyMark(i) + QLatin1Char(')');
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

QList<MeetEntry> entriesExcludingRelayOnly(const ReportContext& context, const QUuid& meetID)
{
    QList<MeetEntry> kept;
    for (const MeetEntry& entry : context.meetEntries(meetID))
        if (!entry.isRelayOnly)
            kept.append(entry);
    return kept;
}

QString entrySwimmerName(const ReportContext& context, const MeetEntry& entry)
{
    // Relays are settled first, so a relay never takes its name from an athlete or a typed name on
    // the entry.
    if (entry.isRelay)
        return relayTeamLabel(context, entry) + QStringLiteral(" Relay");
    if (const Athlete* athlete = context.athlete(entry.athleteID))
        return athlete->displayName(context.db.preferences.nameCase);
    if (entry.manualAthleteName)
        return *entry.manualAthleteName;
    return QStringLiteral("\u2014");
}

QString entrySeedText(const ReportContext& context, const MeetEntry& entry, const MeetEvent& event, const Meet& meet)
{
    if (entry.isRelay) {
        const double seed = relaySeedTime(entry, event, meet, context.db, context.index);
        // A seed that is not above 0 means no time and is passed on as exactly 0.
        return displaySwimTime(seed > 0 ? seed : 0);
    }
    const Athlete* athlete = context.athlete(entry.athleteID);
    if (!athlete)
        return displaySwimTime(entry.customTime.value_or(0));
    // Passes the entry along with the athlete, event and meet, so the time is worked out for this
    // very entry.
    return entryTimeSeedText(entryTime(*athlete, event, meet, &entry, context.db, context.index));
}

QString entryTimeSeedText(const EntryTime& e)
{
    return entryTimeSeedText(e, usesDecimalComma());
}

QString relayLegStrokeTag(const MeetEvent& event, qsizetype leg, const ReportContext& context)
{
    if (!context.columnOn(QStringLiteral("Medley strokes")) || !isMedleyRelay(event))
        return {};
    return medleyMark(leg);
}

double individualEventFee(const MeetEvent& event, const Meet& meet)
{
    const MeetFees& fees = meet.fees;
    // An event fee of 0 counts as no own fee. With a meet amount of 5, an event fee of 6 gives 6
    // and an event fee of 0 gives 5; a custom amount of 8 replaces either when custom fees apply.
    return feeByMode(fees.individualMode, fees.useCustomFees, fees.customIndividual,
                     event.fee > 0 ? event.fee : fees.individualEvent);
}

double relayEventFee(const MeetEvent& event, const Meet& meet)
{
    const MeetFees& fees = meet.fees;
    return feeByMode(fees.relayMode, fees.useCustomFees, fees.customRelay, event.fee > 0 ? event.fee : fees.relayEvent);
}

double athleteSurchargeFee(const Meet& meet)
{
    const MeetFees& fees = meet.fees;
    return feeByMode(fees.surchargeMode, fees.useCustomFees, fees.customSurcharge, fees.athleteSurcharge);
}

QString dollarText(double amount)
{
    return QLatin1Char('$') + fixedNumberText(amount, 2);
}

QString entryFlagsText(const MeetEntry& entry)
{
    QStringList words;
    if (entry.isExhibition)
        words << QStringLiteral("Exh");
    if (entry.isAlternate)
        words << QStringLiteral("Alt");
    if (entry.isBonus)
        words << QStringLiteral("Bonus");
    return words.join(QLatin1Char(' '));
}

QString heatLaneText(const MeetEntry& entry)
{
    if (entry.heat < 1)
        return {};
    return QString::number(entry.heat) + QLatin1Char('/') + QString::number(entry.lane);
}

double fastestRelaySwimTime(const ReportContext& context, const MeetEntry& entry, const MeetEvent& event,
                            const Meet& meet)
{
    // The course comes from the meet and not from the event, so swims in another course are passed
    // over and never converted.
    const Course course = courseFromCode(meet.courseMode.raw.left(1));
    double best = 0;
    for (const SwimResult& swim : context.db.results) {
        // Gender must match exactly: a mixed event takes mixed swims only, unlike the report's
        // gender filter, which lets mixed events through.
        if (!swim.isRelay || swim.stroke != event.stroke || swim.distance != event.distance
            || swim.gender != event.gender || swim.course != course || !(swim.time > 0)
            || swim.status != ResultStatus::ok)
            continue;
        if (entry.teamID && swim.teamID != entry.teamID)
            continue;
        // A best of 0 stands for nothing found yet. Swims without a positive time were skipped
        // above, so 0 can never be a real result.
        if (best == 0 || swim.time < best)
            best = swim.time;
    }
    return best;
}

} // namespace qvl
