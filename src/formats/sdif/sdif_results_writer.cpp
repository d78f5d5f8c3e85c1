#include "formats/sdif/sdif_results_writer.h"

#include "analysis/athlete_ages.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hy3_results_writer.h"
#include "formats/sdif/sdif_builders.h"
#include "model/dates.h"
#include "model/saturating_arithmetic.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <initializer_list>
#include <span>
#include <vector>

namespace qvl {

namespace {

constexpr size_t kSplitsPerRecord = 10;
constexpr size_t kMostRecords = 9;
constexpr size_t kLegSlots = 4;

std::optional<QUuid> teamOf(const SwimResult& swim, const DatabaseIndex& index)
{
    if (swim.teamID)
        return swim.teamID;
    if (const Athlete* athlete = index.athlete(swim.athleteID))
        return athlete->teamID;
    return std::nullopt;
}

MeetEvent eventOf(const SwimResult& first, bool relay, const Meet& meet)
{
    MeetEvent event;
    event.kind = EventKind::result;
    event.number = first.eventNumber;
    // The event number field holds "1A": lettered events stay apart.
    event.letter = swimEventLetter(first, &meet);
    event.gender = first.gender;
    event.isRelay = relay;
    event.stroke = first.stroke;
    event.distance = first.distance;
    event.lowAge = first.lowAge;
    event.highAge = first.highAge;
    event.diveBoard = relay ? std::nullopt : first.diveBoard;
    event.rounds = QStringLiteral("F");
    event.session = 0;
    event.fee = 0;
    event.numDives = 0;
    event.maxEntriesPerTeam = 0;
    event.division.clear();
    event.qualifying = QualifyingTimes{};
    return event;
}

// The finals slot takes a time trial when there is no final.
std::optional<SwimResult> finalsOf(const QList<SwimResult>& swims)
{
    if (auto f = firstResult(swims, Round::final))
        return f;
    return firstResult(swims, Round::timeTrial);
}

// The swims of a final round beside the one the line's finals column holds:
// a time trial beside the final of the same event, or a second final (a
// file that could not tell a trial from a final gave both as finals). Each
// was swum, so each goes on a line of its own, as a final (the one round an
// SD3 line has for it).
QList<SwimResult> finalsBeside(const QList<SwimResult>& swims, const std::optional<SwimResult>& finals)
{
    QList<SwimResult> beside;
    if (!finals)
        return beside;
    for (const SwimResult& swim : swims) {
        if ((swim.round == Round::final || swim.round == Round::timeTrial) && swim.id != finals->id)
            beside.append(swim);
    }
    return beside;
}

const SwimResult* ptr(const std::optional<SwimResult>& swim)
{
    return swim ? &*swim : nullptr;
}

struct Seed {
    double time = 0;
    std::optional<Course> course; // none: the swim's own
};

// The seed the swim carries, blank without one (real results files leave it
// blank rather than write "NT").
std::optional<Seed> seedOf(std::initializer_list<const SwimResult*> swims)
{
    for (const SwimResult* swim : swims) {
        if (swim && swim->seedTime && *swim->seedTime > 0 && std::isfinite(*swim->seedTime))
            return Seed{*swim->seedTime, std::nullopt};
    }
    return std::nullopt;
}

// The entry the swim was entered under: the same swimmer (or the same team's
// relay of that letter) in the swim's event, or in an event of the meet of
// the same number and race (an entries file and a results file give one
// race an entry event and a result event).
const MeetEntry* entryOf(const SwimResult& swim, const Meet& meet, const DatabaseIndex& index)
{
    const auto entries = index.entriesByMeet.constFind(meet.id);
    if (entries == index.entriesByMeet.constEnd())
        return nullptr;
    const MeetEntry* sameRace = nullptr;
    for (const MeetEntry& entry : std::as_const(*entries)) {
        if (entry.isRelay != swim.isRelay)
            continue;
        if (swim.isRelay ? entry.teamID != swim.teamID || entry.relayLetter.toUpper() != swim.relayLetter.toUpper()
                         : !swim.athleteID || entry.athleteID != swim.athleteID)
            continue;
        if (entry.eventID && entry.eventID == swim.eventID)
            return &entry;
        if (sameRace || !entry.eventID)
            continue;
        const auto event = index.events.constFind(*entry.eventID);
        if (event != index.events.constEnd() && event->number == swim.eventNumber && event->stroke == swim.stroke
            && (swim.isDiving() || event->distance == swim.distance))
            sameRace = &entry;
    }
    return sameRace;
}

// The seed of a swim: its own, else its entry's typed seed in the course it
// was typed in; blank when the database holds neither.
std::optional<Seed> seedOf(std::initializer_list<const SwimResult*> swims, const Meet& meet,
                           const DatabaseIndex& index)
{
    if (std::optional<Seed> own = seedOf(swims))
        return own;
    for (const SwimResult* swim : swims) {
        if (!swim)
            continue;
        if (const MeetEntry* entry = entryOf(*swim, meet, index))
            if (entry->customTime && *entry->customTime > 0 && std::isfinite(*entry->customTime))
                return Seed{*entry->customTime, entry->customCourse.value_or(swim->course)};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> seedTimeOf(const std::optional<Seed>& seed)
{
    return seed ? std::optional<double>(seed->time) : std::nullopt;
}

std::optional<Course> seedCourseOf(const std::optional<Seed>& seed)
{
    return seed ? seed->course : std::nullopt;
}

std::optional<QDateTime> swimDay(const SwimResult& swim, const Meet& meet)
{
    return swim.swimDate ? swim.swimDate : std::optional<QDateTime>(meet.startDate);
}

std::span<const std::optional<QUuid>> firstLegs(const RelayLegs& legs)
{
    return std::span<const std::optional<QUuid>>(legs.data(), std::min(legs.size(), kLegSlots));
}

// The 1-based position of the first slot holding the athlete; 0 when none.
qint64 orderIn(std::span<const std::optional<QUuid>> legs, const QUuid& id)
{
    for (size_t i = 0; i < legs.size(); ++i) {
        if (legs[i] && *legs[i] == id)
            return qint64(i) + 1;
    }
    return 0;
}

double legTime(const SwimResult* source, qint64 leg)
{
    if (!source || leg < 1)
        return 0;
    const size_t at = size_t(leg - 1);
    if (source->relayLegSplits && at < source->relayLegSplits->size() && (*source->relayLegSplits)[at] > 0)
        return (*source->relayLegSplits)[at];
    const auto laps = lapTimes(normalizedSplits(source->splits, std::nullopt, source->time), int(kLegSlots),
                               source->time);
    if (at < laps.size() && laps[at])
        return roundedToHundredths(*laps[at]);
    return 0;
}

// The disqualified swims written with the time they swam: a time marked "X"
// in the course column of a D0 or E0 line's prelim, swim-off or finals slot.
qint64 timesMarkedDisqualified(const QStringList& lines)
{
    qint64 n = 0;
    for (const QString& line : lines) {
        const bool d0 = line.startsWith(QLatin1String("D0"));
        if (!d0 && !line.startsWith(QLatin1String("E0")))
            continue;
        // 1-based columns of the three course codes.
        const int columns[3] = {d0 ? 106 : 63, d0 ? 115 : 72, d0 ? 124 : 81};
        for (const int column : columns)
            n += line.size() >= column && line[column - 1] == u'X' && line[column - 2].isDigit();
    }
    return n;
}

// What the file could not hold as the database does, counted as it is
// written.
struct Losses {
    qint64 disqualifiedTimes = 0; // disqualified swims with the time they swam
    qint64 falseStarts = 0;
    qint64 trialsAsFinals = 0;
    qint64 reactionTimes = 0;
    qint64 dqReasons = 0;
    qint64 roundPoints = 0; // points of a prelim, semi or swim-off
    qint64 swimOffs = 0;

    // The rounds one line or group of lines writes, out of all the swims of
    // the group.
    void count(const QList<SwimResult>& group, const std::vector<const SwimResult*>& written)
    {
        // A swim-off filed in the event it decides shares that event's
        // number on its line; one in an event of its own (36A) keeps its own.
        const bool sharesNumber = std::any_of(group.cbegin(), group.cend(),
                                              [](const SwimResult& s) { return s.round != Round::swimOff; });
        for (const SwimResult* swim : written) {
            if (!swim)
                continue;
            disqualifiedTimes += swim->status == ResultStatus::dq && swim->time > 0;
            falseStarts += swim->status == ResultStatus::dfs;
            reactionTimes += swim->reactionTime > 0;
            dqReasons += (swim->status == ResultStatus::dq || swim->status == ResultStatus::dfs)
                && !trimmedSpacesAndTabs(swim->dqCode).isEmpty();
            roundPoints += swim->round != Round::final && swim->round != Round::timeTrial && swim->points > 0;
            swimOffs += swim->round == Round::swimOff && sharesNumber;
            trialsAsFinals += swim->round == Round::timeTrial;
        }
    }
};

class ResultsWriter {
public:
    ResultsWriter(const Meet& meet, const DatabaseIndex& index, bool includeSplits)
        : meet_(meet)
        , index_(index)
        , includeSplits_(includeSplits)
    {
    }

    void writeTeam(const Team& team, const QList<SwimResult>& swims);
    QStringList lines;
    Losses losses;
    WrittenNameChanges names;
    // Back, breast and fly relays, written with their stroke's own code.
    qint64 strokeRelays = 0;
    // Relays of a class of summed ages, written in the "120+" form.
    qint64 summedAgeRelays = 0;
    // Swims of swimmers without a birth date whose age column holds their
    // class year, so that their age is not written.
    qint64 agesAsClass = 0;

    void countName(const Athlete& athlete)
    {
        names.count(athlete, {{sdifPersonNameText(athlete), 28}, {athlete.preferredName, 15}});
    }

private:
    void writeAthlete(const Team& team, const Athlete& athlete, const QList<SwimResult>& individual);
    void writeRelay(const Team& team, const QList<SwimResult>& group);
    void writeRelayLine(const Team& team, const QString& letter, const MeetEvent& event, const SwimResult& first,
                        const SwimResult* prelim, const SwimResult* finals, const std::optional<Seed>& seed);
    void relayG0(const Team& team, const QString& letter, const SwimResult& swim, bool prelim);
    qint64 age(const Athlete& athlete) const { return ageAtMeet(athlete, meet_); }

    const Meet& meet_;
    const DatabaseIndex& index_;
    bool includeSplits_;
};

void ResultsWriter::writeTeam(const Team& team, const QList<SwimResult>& swims)
{
    QList<SwimResult> individual;
    QList<SwimResult> relays;
    QList<QUuid> athleteIDs;
    QSet<QUuid> seen;
    for (const SwimResult& swim : swims) {
        if (swim.isRelay) {
            relays.append(swim);
            continue;
        }
        // A relay leg stored as a swim of its own comes back from the
        // relay's splits; written as an individual swim it would come back
        // as an event of its own.
        if (swim.legType != LegType::actual)
            continue;
        individual.append(swim);
        if (swim.athleteID && !seen.contains(*swim.athleteID)) {
            seen.insert(*swim.athleteID);
            athleteIDs.append(*swim.athleteID);
        }
    }
    lines << sdifC1Line(team)
          << sdifC2Line(team, nullptr, individual.size(), athleteIDs.size(), relays.size());

    QList<Athlete> athletes;
    for (const QUuid& id : std::as_const(athleteIDs)) {
        if (const Athlete* athlete = index_.athlete(id))
            athletes.append(*athlete);
    }
    sortAthletesByLastFirst(athletes);
    for (const Athlete& athlete : std::as_const(athletes))
        writeAthlete(team, athlete, individual);

    for (const auto& [key, group] : groupSwimsByEntry(relays, &meet_)) {
        if (!group.isEmpty())
            writeRelay(team, group);
    }
}

// The age the swim was stored with, which a line has room for; the
// athlete's age at the meet when the swim has none.
qint64 swimAge(const SwimResult& swim, qint64 athleteAge)
{
    return swim.ageAtMeet >= 1 ? swim.ageAtMeet : athleteAge;
}

// Column 156 of a D0 line, and 155 of an E0 line, mark an exhibition swim,
// as real files write them.
constexpr int kD0ExhibitionColumn = 156;
constexpr int kE0ExhibitionColumn = 155;

QString withExhibitionMark(QString line, bool exhibition, int column = kD0ExhibitionColumn)
{
    if (exhibition && line.size() >= column)
        line[column - 1] = QLatin1Char('X');
    return line;
}

// A line's exhibition mark stands for every round on it.
bool exhibitionLine(const SwimResult* prelim, const SwimResult* finals, const SwimResult& first)
{
    return (prelim && prelim->isExhibition) || (finals && finals->isExhibition)
        || (!prelim && !finals && first.isExhibition);
}

// A prelim and a final of which only one is an exhibition swim go on lines
// of their own, so that the mark stays on the round that was; so do a
// prelim and a final swum on two days, since a line holds one date.
bool roundsApart(const SwimResult* prelim, const SwimResult* finals, const Meet& meet)
{
    if (!prelim || !finals)
        return false;
    if (prelim->isExhibition != finals->isExhibition)
        return true;
    const std::optional<QDateTime> a = swimDay(*prelim, meet);
    const std::optional<QDateTime> b = swimDay(*finals, meet);
    return a && b && !sharedGregorianCalendar().isDateInSameDay(*a, *b);
}

void ResultsWriter::writeAthlete(const Team&, const Athlete& athlete, const QList<SwimResult>& individual)
{
    const qint64 athleteAge = age(athlete);
    // Keys compare as text, so events 1, 2, 10 and 100 come as 100, 10, 1, 2.
    std::map<QString, QList<SwimResult>> groups;
    for (const SwimResult& swim : individual) {
        if (!hasAthleteID(swim, athlete.id))
            continue;
        const QString key = QString::number(swim.eventNumber) + swimEventLetter(swim, &meet_) + u'|'
            + rawValue(swim.stroke) + u'|' + QString::number(swim.distance);
        groups[key].append(swim);
    }
    countName(athlete);
    bool wroteD3 = false;
    const auto d3 = [&] {
        if (!wroteD3)
            lines << sdifD3Line(athlete);
        wroteD3 = true;
    };
    for (const auto& [key, group] : groups) {
        const SwimResult& first = group.first();
        const auto prelim = firstResult(group, Round::prelim);
        const auto finals = finalsOf(group);
        const auto swimOff = firstResult(group, Round::swimOff);
        const QList<SwimResult> beside = finalsBeside(group, finals);
        MeetEvent event = eventOf(first, false, meet_);
        std::vector<const SwimResult*> written{ptr(prelim), ptr(finals), ptr(swimOff)};
        for (const SwimResult& swim : beside)
            written.push_back(&swim);
        losses.count(group, written);
        if (!athlete.birthDate && !athlete.schoolYear.isEmpty())
            for (const SwimResult* swim : {ptr(prelim), ptr(finals), ptr(swimOff)})
                agesAsClass += swim && swim->ageAtMeet >= 1;
        if (prelim || finals || !swimOff) {
            const std::optional<Seed> seed = seedOf({ptr(prelim), ptr(finals), &first}, meet_, index_);
            const auto line = [&](const SwimResult* p, const SwimResult* f) {
                const SwimResult& shown = p ? *p : (f ? *f : first);
                lines << withExhibitionMark(sdifD0Line(athlete, swimAge(shown, athleteAge), event, first.course, p,
                                                       f, nullptr, swimDay(shown, meet_), seedTimeOf(seed),
                                                       seedCourseOf(seed), meet_.course()),
                                            exhibitionLine(p, f, first));
                d3();
                if (includeSplits_ && p)
                    lines << sdifAthleteG0Lines(*p, true, athlete);
                if (includeSplits_ && f)
                    lines << sdifAthleteG0Lines(*f, false, athlete);
            };
            if (roundsApart(ptr(prelim), ptr(finals), meet_)) {
                line(ptr(prelim), nullptr);
                line(nullptr, ptr(finals));
            } else {
                line(ptr(prelim), ptr(finals));
            }
            for (const SwimResult& swim : beside)
                line(nullptr, &swim);
        }
        // A swim-off goes under the number of the event it decides, as real
        // files file it; a reader finds that event from its line alone.
        if (swimOff) {
            // Its seed is the time that tied, as real files write it.
            const std::optional<Seed> seed = seedOf({ptr(swimOff)});
            lines << withExhibitionMark(sdifD0Line(athlete, swimAge(*swimOff, athleteAge), event, first.course,
                                                   nullptr, nullptr, ptr(swimOff), swimDay(*swimOff, meet_),
                                                   seedTimeOf(seed), seedCourseOf(seed), meet_.course()),
                                        swimOff->isExhibition);
            d3();
            if (includeSplits_)
                lines << sdifAthleteG0Lines(*swimOff, false, athlete);
        }
    }
}

void ResultsWriter::relayG0(const Team& team, const QString& letter, const SwimResult& swim, bool prelim)
{
    if (includeSplits_)
        lines << sdifG0Lines(team.code + u' ' + letter, QString(),
                             normalizedSplits(swim.splits, std::nullopt, swim.time), prelim);
}

void ResultsWriter::writeRelay(const Team& team, const QList<SwimResult>& group)
{
    const SwimResult& first = group.first();
    const auto prelim = firstResult(group, Round::prelim);
    const auto finals = finalsOf(group);
    const auto swimOff = firstResult(group, Round::swimOff);
    const QList<SwimResult> beside = finalsBeside(group, finals);
    const MeetEvent event = eventOf(first, true, meet_);
    const QString letter = first.relayLetter.isEmpty() ? QStringLiteral("A") : first.relayLetter;
    std::vector<const SwimResult*> written{ptr(prelim), ptr(finals), ptr(swimOff)};
    for (const SwimResult& swim : beside)
        written.push_back(&swim);
    losses.count(group, written);
    strokeRelays += first.stroke == Stroke::back || first.stroke == Stroke::breast || first.stroke == Stroke::fly;
    summedAgeRelays += event.lowAge >= 100 && event.lowAge <= 999;

    if (prelim || finals || !hasSwimOffResult(group)) {
        const std::optional<Seed> seed = seedOf({ptr(prelim), ptr(finals), &first}, meet_, index_);
        if (roundsApart(ptr(prelim), ptr(finals), meet_)) {
            writeRelayLine(team, letter, event, first, ptr(prelim), nullptr, seed);
            writeRelayLine(team, letter, event, first, nullptr, ptr(finals), seed);
        } else {
            writeRelayLine(team, letter, event, first, ptr(prelim), ptr(finals), seed);
        }
        for (const SwimResult& swim : beside)
            writeRelayLine(team, letter, event, first, nullptr, &swim, seed);
    }

    // Under the number of the event it decides, as for a swimmer's.
    if (swimOff) {
        const auto legs = firstLegs(swimOff->relayLegs);
        const QList<Athlete> athletes = legAthletes(legs, index_.athletes);
        qint64 totalAge = 0;
        for (const Athlete& a : athletes)
            totalAge = saturatingAdd(totalAge, age(a));
        lines << withExhibitionMark(sdifE0Line(team, letter, event, athletes.size(), totalAge, first.course, nullptr,
                                               nullptr, ptr(swimOff), swimDay(*swimOff, meet_), std::nullopt,
                                               std::nullopt, meet_.course()),
                                    swimOff->isExhibition, kE0ExhibitionColumn);
        for (size_t slot = 0; slot < legs.size(); ++slot) {
            if (const Athlete* athlete = index_.athlete(legs[slot])) {
                countName(*athlete);
                lines << sdifF0Line(team, letter, *athlete, age(*athlete), 0, qint64(slot) + 1, swimOff->course, 0,
                                    true);
            }
        }
        relayG0(team, letter, *swimOff, false);
    }
}

// One E0 line with the F0 lines of its swimmers and the G0 lines of its
// rounds.
void ResultsWriter::writeRelayLine(const Team& team, const QString& letter, const MeetEvent& event,
                                   const SwimResult& first, const SwimResult* prelim, const SwimResult* finals,
                                   const std::optional<Seed>& seed)
{
    // The lineup: the final's legs, or the only swim's when there are no
    // rounds to choose from.
    const SwimResult* lineup = finals ? finals : (!prelim ? &first : nullptr);
    const auto finalsLegs = lineup ? firstLegs(lineup->relayLegs) : std::span<const std::optional<QUuid>>();
    const auto prelimLegs = prelim ? firstLegs(prelim->relayLegs) : std::span<const std::optional<QUuid>>();

    QList<Athlete> legAthletesInOrder;
    QSet<QUuid> seen;
    for (const auto legs : {finalsLegs, prelimLegs}) {
        for (const std::optional<QUuid>& id : legs) {
            if (!id || seen.contains(*id))
                continue;
            if (const Athlete* athlete = index_.athlete(id)) {
                seen.insert(*id);
                legAthletesInOrder.append(*athlete);
            }
        }
    }
    const bool finalsSet =
        std::any_of(finalsLegs.begin(), finalsLegs.end(), [](const auto& id) { return id.has_value(); });
    const QList<Athlete> ageLineup = legAthletes(finalsSet ? finalsLegs : prelimLegs, index_.athletes);
    qint64 totalAge = 0;
    for (const Athlete& a : ageLineup)
        totalAge = saturatingAdd(totalAge, age(a));

    lines << withExhibitionMark(sdifE0Line(team, letter, event, ageLineup.size(), totalAge, first.course, prelim,
                                           finals, nullptr, swimDay(prelim ? *prelim : (finals ? *finals : first), meet_),
                                           seedTimeOf(seed),
                                           seedCourseOf(seed), meet_.course()),
                                exhibitionLine(prelim, finals, first), kE0ExhibitionColumn);
    for (const Athlete& athlete : std::as_const(legAthletesInOrder)) {
        const qint64 finalsOrder = orderIn(finalsLegs, athlete.id);
        const qint64 prelimOrder = orderIn(prelimLegs, athlete.id);
        const SwimResult* source = finalsOrder > 0 ? lineup : prelim;
        const double time = legTime(source, finalsOrder > 0 ? finalsOrder : prelimOrder);
        countName(athlete);
        lines << sdifF0Line(team, letter, athlete, age(athlete), prelimOrder, finalsOrder, first.course, time, true);
    }
    // Both rounds' splits: a relay's prelim splits are as much its own.
    if (prelim)
        relayG0(team, letter, *prelim, true);
    if (finals)
        relayG0(team, letter, *finals, false);
}

} // namespace

QStringList sdifG0Lines(const QString& name, const QString& registrationID, const std::vector<double>& splits,
                        bool prelim)
{
    QStringList out;
    if (splits.size() < 2)
        return out;
    const size_t records = std::min(kMostRecords, (splits.size() + kSplitsPerRecord - 1) / kSplitsPerRecord);
    for (size_t k = 0; k < records; ++k) {
        QString line = QStringLiteral("G01") + QString(12, u' ') + hy3NameField(name, 28)
            + hy3TextField(registrationID, 12) + QString::number(k + 1) + padLeftInt(qint64(splits.size()), 2)
            + padLeftInt(50, 4) + QStringLiteral("C");
        for (size_t i = 0; i < kSplitsPerRecord; ++i) {
            const size_t at = k * kSplitsPerRecord + i;
            const double t = at < splits.size() ? splits[at] : 0;
            line += isValidSwimTime(t) ? sdifTimeText(ResultStatus::ok, t) : QString(8, u' ');
        }
        line += prelim ? QStringLiteral("P") : QStringLiteral("F");
        out << line.leftJustified(160, u' ', true);
    }
    return out;
}

QStringList sdifAthleteG0Lines(const SwimResult& swim, bool prelim, const Athlete& athlete)
{
    return sdifG0Lines(athlete.lastName + QStringLiteral(", ") + athlete.firstName, athlete.registrationID,
                       normalizedSplits(swim.splits, std::nullopt, swim.time), prelim);
}

QHash<QUuid, QString> sdifTeamCodes(const std::vector<Team>& teams, QStringList* notes)
{
    constexpr int kWidth = 5;
    // What a reader takes from the C1 line: columns 14-17 and 150.
    const auto readBack = [](const QString& code) {
        const QString fifth = code.size() >= kWidth ? hy3TextField(code.right(1), 1).trimmed() : QString();
        return (hy3TextField(code, 4).trimmed() + fifth).toUpper();
    };
    QHash<QUuid, QString> codes;
    QSet<QString> taken;
    std::vector<const Team*> clashing;
    for (const Team& team : teams) {
        if (codes.contains(team.id))
            continue;
        const QString code = readBack(team.code);
        if (!code.isEmpty() && !taken.contains(code)) {
            codes.insert(team.id, team.code);
            taken.insert(code);
            if (notes && trimmedSpacesAndTabs(team.code).size() > kWidth)
                notes->append(QStringLiteral("Team %1 (%2) is written as %3: an SD3 team line keeps the first four "
                                             "letters of a code and its last.")
                                  .arg(team.code, team.name, code));
        } else {
            clashing.push_back(&team);
        }
    }
    for (const Team* team : clashing) {
        const QString stem = readBack(team->code).isEmpty() ? QStringLiteral("TEAM") : readBack(team->code);
        for (qint64 n = 1; n < 100000; ++n) {
            const QString suffix = QString::number(n);
            const QString code = stem.left(kWidth - int(suffix.size())) + suffix;
            if (taken.contains(code))
                continue;
            taken.insert(code);
            codes.insert(team->id, code);
            if (notes)
                notes->append(QStringLiteral("Team %1 (%2) is written as %3: an SD3 team line keeps the first four "
                                             "letters of a code and its last, which another team's code shares.")
                                  .arg(team->code, team->name, code));
            break;
        }
    }
    return codes;
}

QString writeSDIFResults(const Meet& meet, const QList<SwimResult>& results, const TeamDatabase&,
                         const DatabaseIndex& index, bool includeSplits, const QDateTime& today, QStringList* notes)
{
    ResultsWriter writer(meet, index, includeSplits);
    writer.lines << sdifA0Line(QStringLiteral("02"), QString(), QString(), today)
                 << sdifB1Line(meet, QStringLiteral("9"));

    std::vector<Team> teams;
    QSet<QUuid> seen;
    for (const SwimResult& swim : results) {
        const auto id = teamOf(swim, index);
        if (!id || seen.contains(*id))
            continue;
        seen.insert(*id);
        const auto it = index.teams.constFind(*id);
        if (it != index.teams.constEnd())
            teams.push_back(*it);
    }
    sortTeamsByCode(teams);
    const QHash<QUuid, QString> codes = sdifTeamCodes(teams, notes);
    for (const Team& team : teams) {
        const QString label = QStringLiteral("Team %1's").arg(trimmedSpacesAndTabs(team.code));
        writer.names.countName(label + QStringLiteral(" name"), team.name, 30);
        if (!team.shortName.isEmpty())
            writer.names.countName(label + QStringLiteral(" short name"), team.shortName, 16);
        // A code cut to its field is told with the codes given out; the
        // team line holds a code's first four letters and its last.
        const QString given = codes.value(team.id, team.code);
        const QString fifth = given.size() >= 5 ? hy3TextField(given.right(1), 1).trimmed() : QString();
        writer.names.countName(label + QStringLiteral(" code"), team.code, 5, true, false,
                               hy3TextField(given, 4).trimmed() + fifth);
        QList<SwimResult> swims;
        for (const SwimResult& swim : results) {
            if (teamOf(swim, index) == team.id)
                swims.append(swim);
        }
        Team written = team;
        written.code = codes.value(team.id, team.code);
        writer.writeTeam(written, swims);
    }
    writer.lines << sdifZ0Line(writer.lines, QStringLiteral("02"));
    if (notes) {
        const Losses& lost = writer.losses;
        const auto note = [notes](qint64 n, const char* one, const char* many, const char* why) {
            if (n > 0)
                notes->append(QStringLiteral("%L1 %2 %3").arg(n).arg(QString::fromLatin1(n == 1 ? one : many),
                                                                    QString::fromLatin1(why)));
        };
        note(lost.disqualifiedTimes - timesMarkedDisqualified(writer.lines), "disqualified swim is",
             "disqualified swims are",
             "written as DQ without the time swum: an SD3 line marks a disqualified time in its course column, "
             "which then gives the course of the seed beside it, else the meet's, and that is not the swim's.");
        note(lost.falseStarts, "declared false start is", "declared false starts are",
             "written as a disqualification: SD3 has no code for a declared false start.");
        note(lost.trialsAsFinals, "time trial is", "time trials are",
             "written as a final: SD3 has no time-trial round.");
        note(lost.dqReasons, "disqualification is", "disqualifications are",
             "written without its reason: an SD3 swim line has no column for it.");
        note(lost.reactionTimes, "reaction time is", "reaction times are",
             "left out: an SD3 swim line has no column for a start's reaction time.");
        note(lost.roundPoints, "prelim's or swim-off's points are", "prelims' or swim-offs' points are",
             "left out: an SD3 swim line has one points column, the final's.");
        note(lost.swimOffs, "swim-off is", "swim-offs are",
             "written under the number of the event it decides: an SD3 swim line has no number of a swim-off's "
             "own.");
        note(writer.agesAsClass, "swim's age is", "swims' ages are",
             "left out: for a swimmer without a birth date, the one age-or-class column of an SD3 swim line holds "
             "the class year.");
        note(writer.strokeRelays, "back, breast or fly relay is", "back, breast or fly relays are",
             "written with the stroke's own code (2, 3 or 4) on the relay line: SD3's relay codes name only "
             "freestyle and medley relays, so another program may not read the stroke.");
        note(writer.summedAgeRelays, "relay of a class of summed ages is", "relays of a class of summed ages are",
             "written with the class's lowest sum and a plus (\"120+\"): two digits a side of an SD3 age code "
             "cannot hold it, so another program may read it as another age group.");
        const QString format = QStringLiteral("SD3");
        writer.names.countName(QStringLiteral("The meet's name"), meet.name, 30);
        notes->append(writer.names.notes(format, QStringLiteral("an SD3 name field has 28 characters for "
                                                                "\"Last, First\" and the middle initial")));
    }
    return hy3FileText(sdifCheckedRecords(writer.lines));
}

} // namespace qvl
