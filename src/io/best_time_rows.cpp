#include "io/best_time_rows.h"

#include "model/swim_time.h"

#include <QHash>

#include <algorithm>

namespace qvl {

namespace {

BestTimeRow teamRow(const QString& code, const QString& name, const QString& shortName, const QString& lsc)
{
    BestTimeRow row;
    row.teamCode = code;
    row.teamName = name;
    row.teamShort = shortName;
    row.lsc = lsc;
    return row;
}

void emitHY3Rows(const BestTimeRow& prepared, const std::vector<HY3RoundResult>& results, double seedTime,
                 Course seedCourse, const HY3File& file, bool includeSeedTimes, std::vector<BestTimeRow>& rows)
{
    bool emitted = false;
    for (const HY3RoundResult& result : results) {
        if (!result.timeCode.isEmpty() || !(result.time > 0))
            continue;
        BestTimeRow row = prepared;
        row.course = result.course;
        row.time = result.time;
        row.date = result.swimDate ? result.swimDate : file.startDate;
        row.splits = normalizedSplits(result.splits, std::nullopt, result.time);
        rows.push_back(std::move(row));
        emitted = true;
    }
    if (!emitted && includeSeedTimes && seedTime > 0) {
        BestTimeRow row = prepared;
        row.course = seedCourse;
        row.time = seedTime;
        row.fromSeed = true;
        rows.push_back(std::move(row));
    }
}

// "Last, First" becomes "First Last"; anything else stays as written.
QString legName(const QString& name)
{
    QStringList pieces;
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    const QStringList raw = comma < 0 ? QStringList{name} : QStringList{name.left(comma), name.mid(comma + 1)};
    for (const QString& piece : raw) {
        if (!piece.isEmpty())
            pieces.append(piece.trimmed());
    }
    if (pieces.size() == 2)
        return pieces.at(1) + QLatin1Char(' ') + pieces.at(0);
    return name;
}

bool usable(double time, ResultStatus status)
{
    return time > 0 && status == ResultStatus::ok;
}

} // namespace

void sortRelayLegsByOrder(std::vector<HY3RelayLeg>& legs)
{
    std::stable_sort(legs.begin(), legs.end(),
                     [](const HY3RelayLeg& a, const HY3RelayLeg& b) { return a.order < b.order; });
}

void sortSDIFRelayLegsByLegNumber(std::vector<SDIFRelayLeg>& legs)
{
    std::stable_sort(legs.begin(), legs.end(), [](const SDIFRelayLeg& a, const SDIFRelayLeg& b) {
        return std::max(a.prelimLeg, a.finalsLeg) < std::max(b.prelimLeg, b.finalsLeg);
    });
}

std::vector<BestTimeRow> bestTimeRowsFromHY3(const HY3File& file, bool includeSeedTimes)
{
    std::vector<BestTimeRow> rows;
    for (const HY3Team& team : file.teams) {
        QHash<qint64, QString> nameByNumber;
        for (const HY3Athlete& a : team.athletes)
            nameByNumber.insert(a.number, a.firstName + QLatin1Char(' ') + a.lastName);
        const BestTimeRow base = teamRow(team.code, team.name, team.shortName, team.lsc);

        for (const HY3Athlete& a : team.athletes) {
            for (const HY3Entry& entry : a.entries) {
                BestTimeRow row = base;
                row.lastName = a.lastName;
                row.firstName = a.firstName;
                row.preferredName = a.preferredName;
                row.middleInitial = a.middleInitial;
                row.gender = a.gender;
                row.registrationID = a.registrationID;
                row.birthDate = a.birthDate;
                row.age = a.age;
                row.schoolYear = a.schoolYear;
                row.eventGender = entry.gender;
                row.lowAge = entry.lowAge;
                row.highAge = entry.highAge;
                if (entry.isDiving) {
                    row.stroke = Stroke::diving;
                    row.distance = 0;
                    row.diveBoard = entry.diveBoard;
                } else {
                    row.stroke = entry.stroke;
                    row.distance = entry.distance;
                }
                emitHY3Rows(row, entry.results, entry.seedTime, entry.seedCourse, file, includeSeedTimes, rows);
            }
        }
        for (const HY3Relay& relay : team.relays) {
            BestTimeRow row = base;
            row.isRelay = true;
            row.relayLetter = relay.letter.isEmpty() ? QStringLiteral("A") : relay.letter;
            row.gender = relay.gender;
            row.eventGender = relay.gender;
            row.stroke = relay.stroke;
            row.distance = relay.distance;
            row.lowAge = relay.lowAge;
            row.highAge = relay.highAge;
            std::vector<HY3RelayLeg> legs = relay.legs;
            sortRelayLegsByOrder(legs);
            for (const HY3RelayLeg& leg : legs)
                row.relayLegNames.append(nameByNumber.value(leg.athleteNumber, leg.last5));
            emitHY3Rows(row, relay.results, relay.seedTime, relay.seedCourse, file, includeSeedTimes, rows);
        }
    }
    return rows;
}

std::vector<BestTimeRow> bestTimeRowsFromSDIF(const SDIFFile& file, bool includeSeedTimes)
{
    std::vector<BestTimeRow> rows;
    for (const SDIFTeam& team : file.teams) {
        const BestTimeRow base = teamRow(team.code, team.name, team.shortName, team.lsc);
        for (const SDIFSwim& swim : team.swims) {
            BestTimeRow row = base;
            row.isRelay = swim.isRelay;
            row.relayLetter = swim.relayLetter.isEmpty() ? QStringLiteral("A") : swim.relayLetter;
            row.lastName = swim.lastName;
            row.firstName = swim.firstName;
            row.middleInitial = swim.middleInitial;
            row.preferredName = swim.preferredName;
            row.gender = swim.isRelay ? swim.eventGender : swim.gender;
            row.registrationID = swim.ussNumber;
            row.birthDate = swim.birthDate;
            bool ok = false;
            const qint64 age = swim.ageOrClass.trimmed().toLongLong(&ok);
            row.age = ok ? age : 0;
            if (row.age == 0 && !swim.ageOrClass.isEmpty())
                row.schoolYear = swim.ageOrClass;
            row.eventGender = swim.eventGender;
            row.stroke = swim.stroke;
            row.lowAge = swim.lowAge;
            row.highAge = swim.highAge;
            row.distance = swim.stroke == Stroke::diving ? 0 : swim.distance;
            if (swim.isRelay) {
                std::vector<SDIFRelayLeg> legs = swim.relayLegs;
                sortSDIFRelayLegsByLegNumber(legs);
                for (const SDIFRelayLeg& leg : legs)
                    row.relayLegNames.append(legName(leg.name));
            }

            const auto roundRow = [&](Course course, double time, const std::vector<double>& splits, qint64 count) {
                BestTimeRow r = row;
                r.course = course;
                r.time = time;
                r.date = swim.swimDate ? swim.swimDate : file.startDate;
                const std::optional<int> expected =
                    count >= 1 ? std::optional<int>(int(std::min<qint64>(count, 1000))) : std::nullopt;
                r.splits = normalizedSplits(splits, expected, time);
                rows.push_back(std::move(r));
            };
            const bool finals = usable(swim.finalsTime, swim.finalsStatus);
            const bool prelim = usable(swim.prelimTime, swim.prelimStatus);
            if (finals)
                roundRow(swim.finalsCourse, swim.finalsTime, swim.finalsSplits, swim.finalsSplitCount);
            if (prelim)
                roundRow(swim.prelimCourse, swim.prelimTime, swim.prelimSplits, swim.prelimSplitCount);
            if (!finals && !prelim && includeSeedTimes && swim.seedTime > 0) {
                BestTimeRow r = row;
                r.course = swim.seedCourse;
                r.time = swim.seedTime;
                r.fromSeed = true;
                rows.push_back(std::move(r));
            }
        }
    }
    return rows;
}

} // namespace qvl
