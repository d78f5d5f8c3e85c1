#include "formats/sdif/sdif_file.h"

#include "formats/hytek/internal/file_numbers.h"
#include "formats/hytek/internal/fixed_line.h"
#include "formats/hytek/internal/hy3_lines.h"
#include "formats/sdif/sdif_fields.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <map>

#include <QHash>

namespace qvl {

namespace {

using hytek::FixedLine;

// Split positions beyond this are dropped, so a list never outgrows 1,000.
constexpr qint64 kLastSplitPosition = 999;

// 1-based, inclusive column ranges over one line.
class Columns {
public:
    explicit Columns(const FixedLine& line)
        : line_(line)
    {
    }
    QString text(int from, int to) const { return line_.text(from - 1, to); }
    QString raw(int from, int to) const { return line_.raw(from - 1, to); }
    QStringView at(int column) const { return line_.at(column); }
    qint64 number(int from, int to) const { return parsePlainInteger(line_.textView(from - 1, to)).value_or(0); }
    // Most time fields of a file are blank, which reads as no time. A field
    // out of range reads as no time too, and is named in `refused`.
    std::pair<double, ResultStatus> time(int from, int to, const char* field,
                                         std::vector<SDIFRefusedTime>& refused) const
    {
        if (line_.isBlank(from - 1, to))
            return {0, ResultStatus::ok};
        const SDIFTimeReading reading = readSDIFTime(raw(from, to));
        if (reading.outOfRange)
            refused.push_back({QString::fromLatin1(field), text(from, to)});
        return {reading.seconds, reading.status};
    }
    Course course(int column) const { return parseSDIFCourse(at(column)); }
    const FixedLine& line() const { return line_; }

private:
    const FixedLine& line_;
};

// The columns of one swim's times and places, which D0 and E0 lay out alike
// at different positions.
struct SwimColumns {
    int seed;       // 8 columns, then the course
    int prelim;
    int swimOff;
    int finals;
    int heatsFrom;  // prelim heat, lane, finals heat, lane (2 each), places (3 each)
    int points;     // 4 columns
};

constexpr SwimColumns kD0{89, 98, 107, 116, 125, 139};
constexpr SwimColumns kE0{46, 55, 64, 73, 82, 96};

bool isDisqualificationMark(QStringView column)
{
    return column == QLatin1String("X") || column == QLatin1String("x");
}

void readTimes(const Columns& c, const SwimColumns& at, Course meetCourse, SDIFSwim& swim)
{
    std::vector<SDIFRefusedTime>& refused = swim.refusedTimes;
    swim.seedTime = c.time(at.seed, at.seed + 7, "seed", refused).first;
    swim.seedCourse = c.course(at.seed + 8);

    const auto [prelim, prelimStatus] = c.time(at.prelim, at.prelim + 7, "prelim", refused);
    swim.prelimTime = prelim;
    swim.prelimStatus = sdifStatus(prelimStatus, c.at(at.prelim + 8), prelim);
    swim.prelimCourse = c.course(at.prelim + 8);

    const auto [swimOff, swimOffStatus] = c.time(at.swimOff, at.swimOff + 7, "swim-off", refused);
    swim.swimOffTime = swimOff;
    swim.swimOffStatus = sdifStatus(swimOffStatus, c.at(at.swimOff + 8), swimOff);
    if (c.at(at.swimOff + 8) != QLatin1String(" "))
        swim.swimOffCourse = c.course(at.swimOff + 8);

    const auto [finals, finalsStatus] = c.time(at.finals, at.finals + 7, "finals", refused);
    swim.finalsTime = finals;
    swim.finalsStatus = sdifStatus(finalsStatus, c.at(at.finals + 8), finals);
    swim.finalsCourse = c.course(at.finals + 8);

    // "X" in a course column marks a disqualification and holds no course:
    // the swim was in the seed's course, or without a seed in the meet's.
    const Course markedCourse = c.at(at.seed + 8).trimmed().isEmpty() ? meetCourse : swim.seedCourse;
    if (isDisqualificationMark(c.at(at.prelim + 8)))
        swim.prelimCourse = markedCourse;
    if (isDisqualificationMark(c.at(at.finals + 8)))
        swim.finalsCourse = markedCourse;
    if (isDisqualificationMark(c.at(at.swimOff + 8)))
        swim.swimOffCourse = markedCourse;

    const int h = at.heatsFrom;
    swim.prelimHeat = c.number(h, h + 1);
    swim.prelimLane = c.number(h + 2, h + 3);
    swim.finalsHeat = c.number(h + 4, h + 5);
    swim.finalsLane = c.number(h + 6, h + 7);
    swim.prelimPlace = c.number(h + 8, h + 10);
    swim.finalsPlace = c.number(h + 11, h + 13);
    swim.points = parseSDIFPoints(c.line(), at.points - 1);
}

QString swimmerKey(const QString& number, const QString& name)
{
    return number.toUpper() + QLatin1Char('|') + trimmedSpacesAndTabs(name).toLower();
}

class SdifReader {
public:
    explicit SdifReader(HytekTally* tally)
        : tally_(tally)
    {
    }

    SDIFFile read(const QString& text);

private:
    bool handle(const QString& code, const Columns& c);
    void closeTeam();
    SDIFSwim* currentSwim();
    void readD0(const Columns& c);
    bool readE0(const Columns& c);
    void readF0(const Columns& c, SDIFSwim& swim);
    bool readG0(const Columns& c, SDIFSwim& swim);

    // Per round ("P", "F") of the current relay: the leg the series being
    // read goes to (-1: a series no leg is left for), how many leg records
    // the relay had when the round's last series began, how many series
    // the round has begun, which legs have one and which leg records.
    struct RelaySeries {
        qint64 leg = 0;
        size_t legsAtStart = 0;
        size_t started = 0;
        std::array<bool, 4> filled{};
        std::vector<bool> served; // by leg record
        // The round's series begun by its first record is the whole relay's,
        // so its further records go on with it.
        bool whole = false;
    };
    // The leg of the series, and whether it is that leg's own (its swimmer
    // named or its leg record just read), rather than only the next leg
    // still without one.
    struct SeriesLeg {
        qint64 leg = 0; // 0: none
        bool own = false;
    };
    SeriesLeg seriesLeg(const Columns& c, const SDIFSwim& swim, bool prelim, RelaySeries& state) const;

    HytekTally* tally_;
    SDIFFile file_;
    std::optional<SDIFTeam> team_;
    std::optional<size_t> current_;
    std::map<QString, RelaySeries> relaySeries_; // reset with `current_`
    // A D3 line follows a swimmer's first D0 line only: its registration
    // number, by the D0 number and name it was given for, reaches the
    // swimmer's later D0 and F0 lines, which carry the short number.
    QHash<QString, QString> d3Numbers_;
    QString d0Number_; // the current D0 line's own number
    hytek::DateCache dates_;
};

SDIFFile SdifReader::read(const QString& input)
{
    // 160 columns a record.
    hytek::readRecordLines(
        input, tally_, [this](const QString& code, const FixedLine& line) { return handle(code, Columns(line)); },
        160);
    closeTeam();
    return std::move(file_);
}

void SdifReader::closeTeam()
{
    if (team_)
        file_.teams.push_back(std::move(*team_));
    team_.reset();
    current_.reset();
    relaySeries_.clear();
}

SDIFSwim* SdifReader::currentSwim()
{
    if (!team_ || !current_ || *current_ >= team_->swims.size())
        return nullptr;
    return &team_->swims[*current_];
}

bool SdifReader::handle(const QString& code, const Columns& c)
{
    if (code == QLatin1String("A0")) {
        file_.fileCode = c.text(12, 13);
        file_.software = c.text(44, 63);
        return true;
    }
    if (code == QLatin1String("B1")) {
        file_.meetName = c.text(12, 41);
        file_.city = c.text(86, 105);
        file_.state = c.text(106, 107);
        file_.startDate = dates_.lenient(c.text(122, 129));
        file_.endDate = dates_.lenient(c.text(130, 137));
        file_.course = c.course(150);
        return true;
    }
    if (code == QLatin1String("C1")) {
        closeTeam();
        SDIFTeam team;
        const QString lsc = c.text(12, 13);
        const QString teamCode = c.text(14, 17);
        if (!teamCode.isEmpty()) {
            team.lsc = lsc;
            team.code = teamCode;
        } else {
            team.code = lsc;
        }
        team.code += c.text(150, 150);
        team.name = c.text(18, 47);
        team.shortName = c.text(48, 63);
        team_ = std::move(team);
        return true;
    }
    if (code == QLatin1String("D0")) {
        // Some files carry swims before any team record: they go into a team
        // without a code rather than being lost.
        if (!team_)
            team_.emplace();
        readD0(c);
        return true;
    }
    if (code == QLatin1String("D3")) {
        SDIFSwim* swim = currentSwim();
        if (!swim)
            return false;
        const QString uss = c.text(3, 16);
        if (!uss.isEmpty()) {
            swim->ussNumber = uss;
            if (!swim->isRelay && !d0Number_.isEmpty())
                d3Numbers_.insert(swimmerKey(d0Number_, swim->name), uss);
        }
        swim->preferredName = c.text(17, 31);
        return true;
    }
    if (code == QLatin1String("E0"))
        return readE0(c);
    if (code == QLatin1String("F0")) {
        SDIFSwim* swim = currentSwim();
        if (!swim || !swim->isRelay)
            return false;
        readF0(c, *swim);
        return true;
    }
    if (code == QLatin1String("G0")) {
        SDIFSwim* swim = currentSwim();
        if (!swim)
            return false;
        return readG0(c, *swim);
    }
    return false;
}

void SdifReader::readD0(const Columns& c)
{
    SDIFSwim swim;
    swim.name = c.text(12, 39);
    const PersonName name = splitPersonName(swim.name);
    swim.lastName = name.last;
    swim.firstName = name.first;
    swim.middleInitial = name.middle;
    swim.ussNumber = c.text(40, 51);
    d0Number_ = swim.ussNumber;
    if (!d0Number_.isEmpty())
        swim.ussNumber = d3Numbers_.value(swimmerKey(d0Number_, swim.name), d0Number_);
    swim.birthDate = dates_.lenient(c.text(56, 63));
    swim.ageOrClass = c.text(64, 65);
    swim.classYear = c.text(8, 9);
    swim.gender = genderFromCode(c.at(66).toString());
    swim.eventGender = genderFromCode(c.at(67).toString());
    swim.distance = c.number(68, 71);
    const QStringView strokeCode = c.at(72);
    swim.stroke = parseSDIFStroke(strokeCode).first;
    const bool diving = strokeCode == QLatin1String("H") || strokeCode == QLatin1String("h")
        || (strokeCode == QLatin1String("1") && (swim.distance == 1 || swim.distance == 3));
    if (diving) {
        swim.stroke = Stroke::diving;
        swim.diveBoard = divingBoardFromEventDistance(swim.distance);
    }
    swim.eventNumberText = c.text(73, 76);
    swim.eventNumber = hytek::digitsInteger(swim.eventNumberText).value_or(0);
    std::tie(swim.lowAge, swim.highAge) = parseSDIFAgeRange(c.raw(77, 80));
    swim.swimDate = dates_.lenient(c.text(81, 88));
    readTimes(c, kD0, file_.course, swim);
    swim.timeClass = c.text(143, 144);
    swim.exhibition = c.line().is(156, 'X');
    swim.teamCode = team_->code;
    team_->swims.push_back(std::move(swim));
    current_ = team_->swims.size() - 1;
    relaySeries_.clear();
}

bool SdifReader::readE0(const Columns& c)
{
    if (!team_)
        return false;
    d0Number_.clear();
    SDIFSwim swim;
    swim.isRelay = true;
    swim.relayLetter = c.text(12, 12);
    swim.teamCode = c.text(15, 18);
    if (swim.teamCode.isEmpty())
        swim.teamCode = c.text(13, 14);
    swim.eventGender = genderFromCode(c.at(21).toString());
    swim.gender = swim.eventGender;
    swim.distance = c.number(22, 25);
    swim.stroke = parseSDIFStroke(c.at(26)).first;
    swim.eventNumberText = c.text(27, 30);
    swim.eventNumber = hytek::digitsInteger(swim.eventNumberText).value_or(0);
    std::tie(swim.lowAge, swim.highAge) = parseSDIFAgeRange(c.raw(31, 34));
    swim.swimDate = dates_.lenient(c.text(38, 45));
    readTimes(c, kE0, file_.course, swim);
    // Column 155, where real files mark an exhibition relay (153 holds
    // another mark, on every relay).
    swim.exhibition = c.line().is(155, 'X');
    team_->swims.push_back(std::move(swim));
    current_ = team_->swims.size() - 1;
    relaySeries_.clear();
    return true;
}

void SdifReader::readF0(const Columns& c, SDIFSwim& swim)
{
    SDIFRelayLeg leg;
    leg.name = c.text(23, 50);
    leg.lineNumber = c.text(51, 62);
    // Our own files, and others, give the full number again at the end.
    leg.ussNumber = c.text(93, 106);
    if (leg.ussNumber.isEmpty() && !leg.lineNumber.isEmpty())
        leg.ussNumber = d3Numbers_.value(swimmerKey(leg.lineNumber, leg.name), leg.lineNumber);
    leg.birthDate = dates_.lenient(c.text(66, 73));
    leg.gender = genderFromCode(c.at(76).toString());
    leg.sexGiven = !c.text(76, 76).isEmpty();
    leg.prelimLeg = parsePlainInteger(c.at(77)).value_or(0);
    leg.finalsLeg = parsePlainInteger(c.at(79)).value_or(0);
    leg.legTime = c.time(80, 87, "leg", swim.refusedTimes).first;
    swim.relayLegs.push_back(std::move(leg));
}

// The leg a relay's split series belongs to, in the series' own round.
// Programs write a relay's leg records (F0) and its series (G0)
// alternating, all records first, or leave a swimmer unnamed, and a prelim's
// line-up may differ from the final's, so a series goes by what it says of
// itself, never by where it happens to arrive: the leg record that names the
// series' swimmer; else, for a series naming no one, the first leg record
// not yet served in that round,
// of those that swam it, read since the round's last series (the record the
// series follows) or, when none was, of all of them; its leg is that
// record's order in the series' round (the other round's only when no record
// gives an order for this one). A named swimmer who did not swim the round,
// or whose leg has its series already, gives none. Without a record left,
// the first leg still without a series, which is not the leg's own.
SdifReader::SeriesLeg SdifReader::seriesLeg(const Columns& c, const SDIFSwim& swim, bool prelim,
                                            RelaySeries& state) const
{
    const auto order = [prelim](const SDIFRelayLeg& leg) { return prelim ? leg.prelimLeg : leg.finalsLeg; };
    const bool roundHasOrders = std::any_of(swim.relayLegs.cbegin(), swim.relayLegs.cend(),
                                            [&](const SDIFRelayLeg& leg) { return order(leg) >= 1; });
    const auto legOf = [&](const SDIFRelayLeg& record) -> qint64 {
        const qint64 own = order(record);
        const qint64 leg = own > 0 || roundHasOrders ? own : (prelim ? record.finalsLeg : record.prelimLeg);
        return leg >= 1 && leg <= 4 && !state.filled[size_t(leg - 1)] ? leg : 0;
    };
    state.served.resize(swim.relayLegs.size(), false);

    const QString name = c.text(16, 43);
    const QString registration = c.text(44, 55);
    // A swimmer of both rounds may have a leg record for each (a
    // championship file lists the final's line-up, then the prelim's): the
    // series is that of the record of its own round still without one.
    // Another swimmer of the same last name is another swimmer: the name is
    // compared whole.
    bool named = false;
    for (size_t k = 0; k < swim.relayLegs.size(); ++k) {
        const SDIFRelayLeg& leg = swim.relayLegs[k];
        if ((!registration.isEmpty() && leg.lineNumber.compare(registration, Qt::CaseInsensitive) == 0) ||
            (!name.isEmpty() && leg.name.compare(name, Qt::CaseInsensitive) == 0)) {
            named = true;
            if (state.served[k])
                continue;
            const qint64 at = legOf(leg);
            if (at <= 0)
                continue;
            state.served[k] = true;
            return {at, true};
        }
    }
    if (named)
        return {};
    // A series naming a swimmer no leg record names is no record's.
    const bool unnamed = name.isEmpty() && registration.isEmpty();
    const auto firstUnserved = [&](size_t from) -> std::optional<size_t> {
        if (!unnamed)
            return std::nullopt;
        for (size_t k = from; k < swim.relayLegs.size(); ++k) {
            if (!state.served[k] && legOf(swim.relayLegs[k]) > 0)
                return k;
        }
        return std::nullopt;
    };
    std::optional<size_t> record = firstUnserved(std::min(state.legsAtStart, swim.relayLegs.size()));
    if (!record)
        record = firstUnserved(0);
    if (record) {
        state.served[*record] = true;
        return {legOf(swim.relayLegs[*record]), true};
    }
    for (size_t k = 0; k < state.filled.size(); ++k) {
        if (!state.filled[k])
            return {qint64(k) + 1, false};
    }
    return {};
}

bool SdifReader::readG0(const Columns& c, SDIFSwim& swim)
{
    qint64 seq = parsePlainInteger(c.at(56)).value_or(1);
    if (seq < 1)
        seq = 1;
    const qint64 total = c.number(57, 58);
    const bool prelim = c.line().is(144, 'P');
    const QStringView splitCode = c.at(63);

    std::vector<double> values(10, 0.0);
    for (int k = 0; k < 10; ++k) {
        const int from = 64 + 8 * k;
        if (from + 7 <= c.line().length())
            values[size_t(k)] = c.time(from, from + 7, "split", swim.refusedTimes).first;
    }

    qint64 base = (seq - 1) * 10;
    std::vector<double>& splits = prelim ? swim.prelimSplits : swim.finalsSplits;

    if (swim.isRelay) {
        const QString key = prelim ? QStringLiteral("P") : QStringLiteral("F");
        if (seq == 1)
            ++swim.g0Series[key];
        int last = -1;
        for (int k = 0; k < 10; ++k) {
            if (values[size_t(k)] > 0)
                last = k;
        }
        RelaySeries& state = relaySeries_[key];
        if (seq == 1)
            state.whole = false;
        // A leg's share of the relay's splits: a quarter of the record's
        // count of splits; or, when the count is no multiple of four (legs
        // that carry unequal numbers of splits give each leg's own count), a
        // quarter of the relay's distance in the record's split distance.
        const qint64 splitDistance = c.number(59, 62);
        const qint64 byCount = total > 0 && total % 4 == 0 ? total / 4 : 0;
        const qint64 byDistance = splitDistance > 0 && swim.distance > 0 && swim.distance % (4 * splitDistance) == 0
            ? swim.distance / (4 * splitDistance)
            : 0;
        // Only a record naming a leg's swimmer counts that leg's splits: our
        // own files, and others, give the whole relay's series a name of
        // the team's.
        const QString g0Name = c.text(16, 43);
        const QString g0Registration = c.text(44, 55);
        const bool namesLeg = std::any_of(swim.relayLegs.cbegin(), swim.relayLegs.cend(), [&](const SDIFRelayLeg& leg) {
            return (!g0Registration.isEmpty() && leg.lineNumber.compare(g0Registration, Qt::CaseInsensitive) == 0)
                || (!g0Name.isEmpty() && leg.name.compare(g0Name, Qt::CaseInsensitive) == 0);
        });
        const bool countsLeg = byCount == 0 && byDistance >= 1 && total >= 1 && total <= byDistance && namesLeg;
        // A leg's record may give the whole relay's count of splits, short
        // of the ones the timing missed (7 of a 400's 8, its last leg with
        // one): that count is no multiple of four, yet it is the relay's,
        // not the leg's, and a leg's share is still its part of the
        // distance (or, without a split distance, of the count).
        const qint64 share = byDistance >= 1 ? byDistance : (total > 4 ? (total + 3) / 4 : 0);
        const bool shortRelayCount = byCount == 0 && namesLeg && share >= 1 && total > share && total <= 4 * share;
        const qint64 perLeg = byCount >= 1 ? byCount : (countsLeg ? byDistance : (shortRelayCount ? share : 0));
        // Programs number the records of a relay's leg series either leg by
        // leg (1 on each leg's first record) or on through the relay (1 to 4
        // with one record a leg), so a record's place within its leg's
        // series comes from its number and the records a leg needs.
        const qint64 legRecords = perLeg >= 1 ? (perLeg + 9) / 10 : 1;
        const qint64 withinLeg = (seq - 1) % legRecords;
        const qint64 legBase = withinLeg * 10;
        const bool legSeries =
            !state.whole && perLeg >= 1 && (perLeg < total || countsLeg) && legBase + last < perLeg;
        if (!legSeries && seq == 1) {
            state.whole = true;
            // The whole relay's series holds the first leg's own split.
            (prelim ? swim.prelimLeadOffSplit : swim.finalsLeadOffSplit) = true;
        }
        if (legSeries) {
            // A further record of a series goes on in the same leg.
            if (withinLeg == 0 || state.leg == 0) {
                if (seq != 1)
                    ++swim.g0Series[key];
                const SeriesLeg found = seriesLeg(c, swim, prelim, state);
                state.leg = found.leg;
                state.legsAtStart = swim.relayLegs.size();
                state.started += 1;
                if (state.leg >= 1) {
                    state.filled[size_t(state.leg - 1)] = true;
                    if (state.leg == 1 && found.own)
                        (prelim ? swim.prelimLeadOffSplit : swim.finalsLeadOffSplit) = true;
                } else {
                    state.leg = -1;
                }
            }
            // A series beyond the relay's four legs, or of a swimmer who did
            // not swim the round, has no place: it must not overwrite a leg
            // that has its own.
            if (state.leg < 0)
                return false;
            base = legBase + (state.leg - 1) * perLeg;
            // A leg's only record holding fewer splits than the leg has
            // lacks its first ones, not its last: the last is the leg's end.
            const bool interval = splitCode == QLatin1String("I") || splitCode == QLatin1String("2");
            if (!interval && legRecords == 1 && last >= 0 && last + 1 < perLeg) {
                const qint64 shift = perLeg - (last + 1);
                std::rotate(values.begin(), values.begin() + (10 - shift), values.end());
            }
        }
    }

    if (splitCode == QLatin1String("I") || splitCode == QLatin1String("2")) {
        std::optional<double> running;
        if (base == 0) {
            running = 0.0;
        } else if (base - 1 < qint64(splits.size())) {
            const double before = splits[size_t(base - 1)];
            if (isValidSwimTime(before))
                running = before;
        }
        values = cumulativeSplits(values, running);
    }

    for (int k = 0; k < 10; ++k) {
        const double v = values[size_t(k)];
        if (!(v > 0))
            continue;
        const qint64 p = base + k;
        if (p > kLastSplitPosition)
            continue;
        if (p >= qint64(splits.size()))
            splits.resize(size_t(p + 1), 0.0);
        splits[size_t(p)] = v;
    }
    qint64& count = prelim ? swim.prelimSplitCount : swim.finalsSplitCount;
    count = std::max(count, total);
    return true;
}

} // namespace

SDIFFile SDIFFile::parse(const QString& text, HytekTally* tally)
{
    return SdifReader(tally).read(text);
}

bool SDIFFile::isResultsFile() const
{
    if (fileCode == QLatin1String("02"))
        return true;
    for (const SDIFTeam& team : teams) {
        for (const SDIFSwim& swim : team.swims) {
            if (swim.prelimTime > 0 || swim.finalsTime > 0)
                return true;
        }
    }
    return false;
}

} // namespace qvl
