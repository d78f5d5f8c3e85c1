#include "formats/hytek/hy3_results_writer.h"

#include "analysis/athlete_ages.h"
#include "formats/hytek/hy3_builders.h"
#include "model/text_fields.h"
#include "formats/hytek/internal/hy3_event_columns.h"
#include "model/swim_time.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace qvl {

namespace hy3_results_writer {
namespace {

using hytek::HY3EventColumns;

// The order rounds are written in within an event: by their stored letters
// ("F", "O", "P", "S", "T"), so a final comes before its prelim.
int roundRank(Round round)
{
    switch (round) {
    case Round::final: return 0;
    case Round::swimOff: return 1;
    case Round::prelim: return 2;
    case Round::semi: return 3;
    case Round::timeTrial: return 4;
    }
    return 0;
}

void sortByRound(QList<SwimResult>& swims)
{
    std::stable_sort(swims.begin(), swims.end(),
                     [](const SwimResult& a, const SwimResult& b) { return roundRank(a.round) < roundRank(b.round); });
}

// The event a group of swims is written under, made from its first swim.
struct WrittenEvent {
    qint64 number = 0;
    QString letter;
    Gender gender = Gender::male;
    Stroke stroke = Stroke::free;
    qint64 distance = 0;
    qint64 lowAge = 0;
    qint64 highAge = 0;
    qint64 numDives = 0;
    std::optional<qint64> diveBoard;
    // The swim's own event, when the meet holds it.
    const MeetEvent* stored = nullptr;
};

WrittenEvent writtenEvent(const SwimResult& first, const Meet* meet)
{
    WrittenEvent event;
    event.number = first.eventNumber;
    // Events 1A, 1B and 1C are three races: without the letter they would
    // come back as one.
    event.letter = swimEventLetter(first, meet);
    event.gender = first.gender;
    event.stroke = first.stroke;
    event.distance = first.distance;
    event.lowAge = first.lowAge;
    event.highAge = first.highAge;
    if (meet && first.eventID) {
        for (const MeetEvent& e : meet->events) {
            if (e.id == *first.eventID) {
                event.stored = &e;
                break;
            }
        }
    }
    return event;
}

struct GroupFlags {
    double finalPoints = 0;
    bool hasFinal = false;
};

GroupFlags groupFlags(const QList<SwimResult>& swims)
{
    GroupFlags flags;
    bool finalSeen = false;
    for (const SwimResult& swim : swims) {
        if (!finalSeen && swim.round == Round::final) {
            flags.finalPoints = swim.points;
            finalSeen = true;
        }
    }
    flags.hasFinal = finalSeen;
    return flags;
}

class ResultsWriter {
public:
    ResultsWriter(const Meet* meet, const QList<SwimResult>& results, const DatabaseIndex& index, bool includeSplits,
                  bool boysAndGirls)
        : meet_(meet)
        , results_(results)
        , index_(index)
        , includeSplits_(includeSplits)
        , boysAndGirls_(boysAndGirls)
        , swimOffNumbers_(swimOffEventNumbers(results, meet))
    {
    }

    void writeTeams(QStringList& lines, QStringList* notes);
    WrittenNameChanges names;
    qint64 loneSplitsLeftOut() const { return loneSplits; }

private:
    std::optional<QUuid> teamOf(const SwimResult& swim) const;
    void writeTeam(const Team& team, const QList<SwimResult>& swims, QStringList& lines);
    void writeIndividualSwims(const Athlete& athlete, qint64 number, const QList<SwimResult>& swims,
                              QStringList& lines) const;
    void writeRelaySwims(const Team& team, const QList<SwimResult>& swims, const QHash<QUuid, qint64>& numbers,
                         QStringList& lines) const;
    // The swim as its E2 or F2 line writes it; each round keeps its own
    // exhibition mark (a final swum for points after an exhibition prelim).
    SwimResult writtenSwim(const SwimResult& swim) const;
    HY3EventColumns eventColumns(const WrittenEvent& event, const SwimResult& swim, const GroupFlags& flags) const;
    void writeSplits(const SwimResult& swim, QStringList& lines) const;

    const Meet* meet_;
    const QList<SwimResult>& results_;
    const DatabaseIndex& index_;
    bool includeSplits_;
    // Swims whose one split no split line holds, counted as they are written.
    mutable qint64 loneSplits = 0;
    bool boysAndGirls_;
    std::map<QString, qint64> swimOffNumbers_;
    // Athlete numbers run through the whole file, as in real files: a reader
    // keeps one list of the file's athletes, so a number two teams shared
    // would give the second team's swims to the first team's athlete.
    qint64 nextNumber_ = 1;
};

std::optional<QUuid> ResultsWriter::teamOf(const SwimResult& swim) const
{
    if (swim.teamID)
        return swim.teamID;
    if (const Athlete* athlete = index_.athlete(swim.athleteID))
        return athlete->teamID;
    return std::nullopt;
}

void ResultsWriter::writeTeams(QStringList& lines, QStringList* notes)
{
    QList<Team> teams;
    QHash<QUuid, QList<SwimResult>> swimsByTeam;
    for (const SwimResult& swim : results_) {
        const std::optional<QUuid> teamID = teamOf(swim);
        if (!teamID)
            continue;
        const Team* team = index_.team(teamID);
        if (!team)
            continue;
        auto it = swimsByTeam.find(*teamID);
        if (it == swimsByTeam.end()) {
            teams.append(*team);
            it = swimsByTeam.insert(*teamID, {});
        }
        it->append(swim);
    }
    // Stable: teams of equal codes keep the order of their first swim.
    std::stable_sort(teams.begin(), teams.end(), [](const Team& a, const Team& b) { return a.code < b.code; });
    const QHash<QUuid, QString> codes = hy3TeamCodes(teams, notes);
    for (Team team : std::as_const(teams)) {
        const QUuid id = team.id;
        const QString label = QStringLiteral("Team %1's").arg(trimmedSpacesAndTabs(team.code));
        names.countName(label + QStringLiteral(" name"), team.name, 30);
        if (!team.shortName.isEmpty())
            names.countName(label + QStringLiteral(" short name"), team.shortName, 16);
        // A code cut to its field is told with the codes given out.
        names.countName(label + QStringLiteral(" code"), team.code, 5, true, false);
        team.code = codes.value(id, team.code);
        writeTeam(team, swimsByTeam.value(id), lines);
    }
}

void ResultsWriter::writeTeam(const Team& team, const QList<SwimResult>& swims, QStringList& lines)
{
    lines << hy3C1Line(team) << hy3C2Line(team) << hy3C3Line(team, nullptr);

    QList<QUuid> athleteIDs;
    QSet<QUuid> seen;
    const auto take = [&](const std::optional<QUuid>& id) {
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            athleteIDs.append(*id);
        }
    };
    QHash<QUuid, QList<SwimResult>> individualSwims;
    QList<SwimResult> relaySwims;
    for (const SwimResult& swim : swims) {
        take(swim.athleteID);
        for (const auto& leg : swim.relayLegs)
            take(leg);
        // A relay leg stored as a swim of its own comes back from the
        // relay's splits; written as an individual swim it would come back
        // as an event of its own.
        if (swim.isRelay)
            relaySwims.append(swim);
        else if (swim.athleteID && swim.legType == LegType::actual)
            individualSwims[*swim.athleteID].append(swim);
    }
    QList<Athlete> athletes;
    for (const QUuid& id : std::as_const(athleteIDs)) {
        if (const Athlete* athlete = index_.athlete(id))
            athletes.append(*athlete);
    }
    sortAthletesByLastFirst(athletes);
    QHash<QUuid, qint64> numbers;
    for (const Athlete& athlete : std::as_const(athletes))
        numbers.insert(athlete.id, nextNumber_++);

    // The age a swimmer's swims were stored with, which the file they came
    // from gave (a birth date may be only a year, or wrong); worked out from
    // the birth date only for a swimmer whose swims hold none.
    QHash<QUuid, qint64> storedAges;
    for (const SwimResult& swim : swims)
        if (swim.athleteID && !swim.isRelay && swim.ageAtMeet >= 1 && !storedAges.contains(*swim.athleteID))
            storedAges.insert(*swim.athleteID, swim.ageAtMeet);
    for (const Athlete& athlete : std::as_const(athletes)) {
        const qint64 number = numbers.value(athlete.id);
        const qint64 worked = meet_ ? ageAtMeet(athlete, *meet_) : athlete.age;
        lines << hy3D1Line(athlete, number, storedAges.value(athlete.id, worked));
        names.count(athlete, {{athlete.lastName, 20}, {athlete.firstName, 20}, {athlete.preferredName, 20}});
        writeIndividualSwims(athlete, number, individualSwims.value(athlete.id), lines);
    }
    writeRelaySwims(team, relaySwims, numbers, lines);
}

SwimResult ResultsWriter::writtenSwim(const SwimResult& swim) const
{
    SwimResult written = swim;
    // A time trial of an event with prelims was swum in a prelims session:
    // its result lines say "P", the entry line's "T" that it was a time trial.
    if (swim.round == Round::timeTrial && meet_ && swim.eventID)
        for (const MeetEvent& event : meet_->events)
            if (event.id == *swim.eventID && event.rounds.startsWith(u'P')) {
                written.round = Round::prelim;
                break;
            }
    if (!written.swimDate && meet_)
        written.swimDate = meet_->startDate;
    return written;
}

HY3EventColumns ResultsWriter::eventColumns(const WrittenEvent& event, const SwimResult& swim,
                                            const GroupFlags& flags) const
{
    HY3EventColumns columns;
    columns.distance = event.distance;
    columns.strokeLetter = hy3StrokeOrdinalLetter(event.stroke);
    columns.lowAge = event.lowAge;
    columns.highAge = event.highAge;
    const bool swimOff = swim.round == Round::swimOff;
    columns.kindLetter = swimOff || swim.round == Round::timeTrial ? QStringLiteral("A") : QStringLiteral("S");
    columns.eventNumber = event.number;
    columns.eventLetter = event.letter;
    if (swimOff) {
        const auto it = swimOffNumbers_.find(swimOffKey(swim, swimEventLetter(swim, meet_)));
        if (it != swimOffNumbers_.end() && it->second != event.number) {
            columns.eventNumber = it->second;
            columns.eventLetter.clear();
        }
    }
    columns.seedCourse = swim.course;
    // The seed the swim was entered with, in the swim's course (the only
    // course a stored seed can be told in); a swim-off's is the time that
    // tied, as real files write it.
    if (swim.seedTime && *swim.seedTime > 0 && std::isfinite(*swim.seedTime))
        columns.seedTime = *swim.seedTime;
    // Without a final the entry line is the only place for a prelim's
    // points, and a reader gives them to the prelim.
    columns.points = swimOff ? 0.0 : (flags.hasFinal ? flags.finalPoints : swim.points);
    return columns;
}

void ResultsWriter::writeSplits(const SwimResult& swim, QStringList& lines) const
{
    if (!includeSplits_)
        return;
    const std::vector<double> splits = normalizedSplits(swim.splits, std::nullopt, swim.time);
    // Split lines begin at two splits; a swim's only split is told.
    loneSplits += splits.size() == 1;
    lines << hy3G1Lines(splits, swim.round, swim.course, swim.distance);
}

void ResultsWriter::writeIndividualSwims(const Athlete& athlete, qint64 number, const QList<SwimResult>& swims,
                                         QStringList& lines) const
{
    std::map<QString, QList<SwimResult>> groups;
    for (const SwimResult& swim : swims) {
        const QString key = QString::number(swim.eventNumber) + swimEventLetter(swim, meet_) + QLatin1Char('|')
                            + hy3StrokeOrdinalLetter(swim.stroke) + QLatin1Char('|') + QString::number(swim.distance);
        groups[key].append(swim);
    }
    for (auto& [key, group] : groups) {
        sortByRound(group);
        const SwimResult& first = group.first();
        WrittenEvent event = writtenEvent(first, meet_);
        if (event.stroke == Stroke::diving) {
            const MeetEvent* matching = nullptr;
            if (meet_) {
                for (const MeetEvent& e : meet_->events) {
                    if (e.stroke == Stroke::diving && e.number == first.eventNumber && e.gender == first.gender) {
                        matching = &e;
                        break;
                    }
                }
            }
            event.numDives = matching && matching->numDives >= 1 ? matching->numDives : 6;
            event.diveBoard = first.diveBoard ? first.diveBoard : (matching ? matching->diveBoard : std::nullopt);
        }
        const GroupFlags flags = groupFlags(group);
        for (const SwimResult& swim : std::as_const(group)) {
            HY3EventColumns columns = eventColumns(event, swim, flags);
            if (event.stroke == Stroke::diving) {
                columns.distance = event.numDives;
                columns.strokeLetter = hy3DivingStrokeLetter(event.diveBoard);
            }
            lines << hy3FinishedLine(hytek::hy3E1Head(athlete.gender, number, athlete.lastName, event.gender,
                                                                      hytek::hy3NamesBoysAndGirls(event.stored, boysAndGirls_))
                                     + columns.text() + hy3E1EntryFlags(swim.isExhibition, swim.round));
            const SwimResult written = writtenSwim(swim);
            lines << hy3ResultLine(written, false, QStringLiteral("E2"));
            writeSplits(written, lines);
            if (const auto h1 = hy3DQLine(written, swim.judgesDecision))
                lines << *h1;
        }
    }
}

void ResultsWriter::writeRelaySwims(const Team& team, const QList<SwimResult>& swims,
                                    const QHash<QUuid, qint64>& numbers, QStringList& lines) const
{
    for (auto& [key, group] : groupSwimsByEntry(swims, meet_)) {
        sortByRound(group);
        const WrittenEvent event = writtenEvent(group.first(), meet_);
        const GroupFlags flags = groupFlags(group);
        for (const SwimResult& swim : std::as_const(group)) {
            const QString letter = swim.relayLetter.isEmpty() ? QStringLiteral("A") : swim.relayLetter;
            lines << hy3FinishedLine(hytek::hy3F1Head(team.code, letter, event.gender,
                                                      hytek::hy3NamesBoysAndGirls(event.stored, boysAndGirls_))
                                     + eventColumns(event, swim, flags).text()
                                     + hy3E1EntryFlags(swim.isExhibition, swim.round));
            const SwimResult written = writtenSwim(swim);
            lines << hy3ResultLine(written, true, QStringLiteral("F2"));
            writeSplits(written, lines);

            std::vector<HY3Leg> legs;
            bool anyLeg = false;
            for (qsizetype slot = 0; slot < std::min<qsizetype>(swim.relayLegs.size(), 8); ++slot) {
                const Athlete* athlete = index_.athlete(swim.relayLegs[size_t(slot)]);
                if (athlete && numbers.contains(athlete->id)) {
                    legs.emplace_back(std::make_pair(*athlete, numbers.value(athlete->id)));
                    anyLeg = true;
                } else {
                    legs.emplace_back(std::nullopt);
                }
            }
            if (anyLeg)
                lines << hy3F3Line(legs, written.round);
            // A relay's line never carries the judges' text.
            if (const auto h1 = hy3DQLine(written, QString()))
                lines << *h1;
        }
    }
}

} // namespace
} // namespace hy3_results_writer

QHash<QUuid, QString> hy3TeamCodes(const QList<Team>& teams, QStringList* notes)
{
    constexpr int kWidth = 5;
    const auto base = [](const Team& team) { return hy3TextField(team.code, kWidth).trimmed().toUpper(); };
    QHash<QUuid, QString> codes;
    QSet<QString> taken;
    QList<const Team*> clashing;
    // The first team of each five-letter code keeps it; the others get codes
    // no team of the file holds.
    for (const Team& team : teams) {
        const QString code = base(team);
        if (codes.contains(team.id))
            continue;
        if (!code.isEmpty() && !taken.contains(code)) {
            codes.insert(team.id, hy3TextField(team.code, kWidth).trimmed());
            taken.insert(code);
            // A longer code is cut to the field; this program finds the team
            // again by the cut code and the team's name, another may not.
            if (notes && trimmedSpacesAndTabs(team.code).size() > kWidth)
                notes->append(QStringLiteral("Team %1 (%2) is written as %3: an HY3 team code has %4 characters.")
                                  .arg(team.code, team.name, codes.value(team.id))
                                  .arg(kWidth));
        } else {
            clashing.append(&team);
        }
    }
    for (const Team* team : std::as_const(clashing)) {
        const QString stem = base(*team).isEmpty() ? QStringLiteral("TEAM") : base(*team);
        for (qint64 n = 1; n < 100000; ++n) {
            const QString suffix = QString::number(n);
            const QString code = stem.left(kWidth - int(suffix.size())) + suffix;
            if (taken.contains(code))
                continue;
            taken.insert(code);
            codes.insert(team->id, code);
            if (notes)
                notes->append(QStringLiteral("Team %1 (%2) is written as %3: its code shares its first %4 letters "
                                             "with another team's.")
                                  .arg(team->code, team->name, code)
                                  .arg(kWidth));
            break;
        }
    }
    return codes;
}

QString swimEventLetter(const SwimResult& swim, const Meet* meet)
{
    if (!meet || !swim.eventID)
        return {};
    for (const MeetEvent& event : meet->events) {
        if (event.id == *swim.eventID)
            return event.letter;
    }
    return {};
}

std::map<QString, QList<SwimResult>> groupSwimsByEntry(const QList<SwimResult>& swims, const Meet* meet)
{
    std::map<QString, QList<SwimResult>> groups;
    for (const SwimResult& swim : swims) {
        QString key = QString::number(swim.eventNumber) + swimEventLetter(swim, meet) + QLatin1Char('|')
                            + hy3StrokeOrdinalLetter(swim.stroke)
                            + QLatin1Char('|') + QString::number(swim.distance) + QLatin1Char('|') + swim.relayLetter;
        // A club's relays of one letter ranked in several age groups (a
        // masters event's summed-age classes) are several relays, each
        // written with its own group.
        if (swim.isRelay)
            key += QLatin1Char('|') + QString::number(swim.lowAge) + QLatin1Char('-') + QString::number(swim.highAge);
        groups[key].append(swim);
    }
    return groups;
}

QString swimOffKey(const SwimResult& swim, const QString& eventLetter)
{
    return QString::number(swim.eventNumber) + QLatin1Char('|') + hy3SexLetter(swim.gender) + QLatin1Char('|')
           + hy3StrokeOrdinalLetter(swim.stroke) + QLatin1Char('|') + QString::number(swim.distance)
           + QLatin1Char('|') + (swim.isRelay ? QStringLiteral("true") : QStringLiteral("false"))
           + (eventLetter.isEmpty() ? QString() : QLatin1Char('|') + eventLetter);
}

std::map<QString, qint64> swimOffEventNumbers(const QList<SwimResult>& swims, const Meet* meet)
{
    std::map<QString, qint64> numbers;
    QList<SwimResult> swimOffs;
    std::set<QString> regularKeys;
    qint64 next = 0;
    for (const SwimResult& swim : swims) {
        next = std::max(next, swim.eventNumber);
        if (swim.round == Round::swimOff)
            swimOffs.append(swim);
        else
            regularKeys.insert(swimOffKey(swim, swimEventLetter(swim, meet)));
    }
    if (swimOffs.isEmpty())
        return numbers;
    if (meet) {
        for (const MeetEvent& event : meet->events)
            next = std::max(next, event.number);
    }
    std::stable_sort(swimOffs.begin(), swimOffs.end(),
                     [](const SwimResult& a, const SwimResult& b) { return a.eventNumber < b.eventNumber; });
    for (const SwimResult& swim : std::as_const(swimOffs)) {
        const QString key = swimOffKey(swim, swimEventLetter(swim, meet));
        if (numbers.count(key))
            continue;
        if (regularKeys.count(key)) {
            // Saturating: an event number near the top of the range keeps it.
            if (next < std::numeric_limits<qint64>::max())
                ++next;
            numbers[key] = next;
        } else {
            numbers[key] = swim.eventNumber;
        }
    }
    return numbers;
}

QString writeHY3MeetResults(const Meet* meet, const QList<SwimResult>& results, const QString& description,
                            const TeamDatabase& database, const DatabaseIndex& index, bool includeSplits,
                            const QDateTime& now, QStringList* notes)
{
    QStringList lines;
    lines << hy3A1Line(QStringLiteral("07"), description, database.name, now);
    if (meet) {
        lines << hy3B1Line(meet->name, meet->location, meet->startDate, meet->endDate, meet->ageUpDate)
              << hy3B2Line(meet->course(), meet->courseMode.raw, 0);
    } else {
        lines << hy3B1Line(description, QString(), now, now, now) << hy3B2Line(Course::scy, QStringLiteral("Y"), 0);
    }
    hy3_results_writer::ResultsWriter writer(meet, results, index, includeSplits,
                                             database.preferences.genderDesignation == GenderDesignation::boysGirls);
    writer.writeTeams(lines, notes);
    if (notes) {
        const QString format = QStringLiteral("HY3");
        if (meet)
            writer.names.countName(QStringLiteral("The meet's name"), meet->name, 45);
        notes->append(writer.names.notes(format, QStringLiteral("an HY3 name field has 20 characters")));
        if (const qint64 n = writer.loneSplitsLeftOut(); n > 0)
            notes->append(QStringLiteral("%1 left out: an HY3 file gives a swim split lines from two splits on.")
                              .arg(n == 1 ? QStringLiteral("1 swim's only split is")
                                          : QStringLiteral("%L1 swims' only splits are").arg(n)));
    }
    return hy3FileText(lines);
}

} // namespace qvl
