#include "formats/hytek/hy3_file.h"

#include "formats/hytek/internal/file_numbers.h"
#include "formats/hytek/internal/fixed_line.h"
#include "formats/hytek/internal/hy3_lines.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QDate>

#include <algorithm>

namespace qvl {

namespace hy3_reader {
namespace {

using hytek::FixedLine;
using hytek::fileDecimal;

// Every HY3 record: 128 columns of fields and the two-digit checksum.
constexpr int kHY3LineLength = 130;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isCourseLetter(QStringView c)
{
    return c == QLatin1String("Y") || c == QLatin1String("S") || c == QLatin1String("L");
}

// Which group G1 and H1 lines attach to.
enum class Marker { none, athlete, relay };

// The fields E1 and F1 lines share from column 23 on.
template <typename T>
void readEntryColumns(const FixedLine& line, T& target)
{
    target.lowAge = parsePlainInteger(line.text(22, 25)).value_or(0);
    target.highAge = parsePlainInteger(line.text(25, 28)).value_or(109);
    target.eventNumber = hytek::digitsInteger(line.text(38, 41)).value_or(0);
    // Lettered races of one number (age groups 1A, 1B, ...) are different
    // events.
    const QStringView eventLetter = line.at(42);
    if (eventLetter.size() == 1 && isAsciiLetter(eventLetter[0]))
        target.eventLetter = eventLetter.toString().toUpper();

    const QStringView seedCourse = isCourseLetter(line.at(60)) ? line.at(60) : line.at(51);
    const double seed = fileDecimal(line.text(51, 59)).value_or(0);
    const double firstSeed = fileDecimal(line.text(42, 50)).value_or(0);
    if (seed > 0) {
        target.seedTime = seed;
        target.seedCourse = courseFromCode(seedCourse.toString());
    } else if (firstSeed > 0) {
        target.seedTime = firstSeed;
        target.seedCourse = courseFromCode(line.at(51).toString());
    } else {
        target.seedTime = 0;
        target.seedCourse = courseFromCode(seedCourse.toString());
    }

    target.points = fileDecimal(line.text(60, 68)).value_or(0);
    target.isExhibition = line.is(84, 'X');
    if (line.is(96, 'T'))
        target.specialRound = Round::timeTrial;
    else if (line.is(96, 'S'))
        target.specialRound = Round::swimOff;
}

class Hy3Reader {
public:
    explicit Hy3Reader(HytekTally* tally)
        : tally_(tally)
    {
    }

    HY3File read(const QString& text);

private:
    // Returns whether the line was used.
    bool handle(const QString& code, const FixedLine& line);
    bool readA1(const FixedLine& line);
    bool readB1(const FixedLine& line);
    bool readB2(const FixedLine& line);
    bool readC1(const FixedLine& line);
    bool readD1(const FixedLine& line);
    bool readE1(const FixedLine& line);
    bool readF1(const FixedLine& line);
    bool readF3(const FixedLine& line);
    bool readG1(const FixedLine& line);
    bool readH1(const FixedLine& line);
    template <typename T>
    bool readResultLine(const FixedLine& line, T& target, bool relay);
    HY3RoundResult* markedResult();
    // Places the G1 groups of the swim that received the last G1 line.
    void placeSplits();

    void closeAthlete();
    void closeRelay();
    void finishTeam();

    HytekTally* tally_;
    HY3File file_;
    std::optional<HY3Team> team_;
    std::optional<HY3Athlete> athlete_;
    std::optional<HY3Relay> relay_;
    Marker marker_ = Marker::none;
    hytek::DateCache dates_;
    // The swim whose G1 groups are not yet placed. Only G1 lines add to a
    // swim's groups, so any other line ends its series.
    HY3RoundResult* pendingSplits_ = nullptr;
    // Event lines naming boys or girls, and those naming men or women.
    qint64 youthEvents_ = 0;
    qint64 adultEvents_ = 0;
    // Counts the event sex letter and says which words it names.
    std::optional<GenderDesignation> countEventWord(QStringView code);
};

std::optional<GenderDesignation> Hy3Reader::countEventWord(QStringView code)
{
    if (code == u"B" || code == u"G") {
        ++youthEvents_;
        return GenderDesignation::boysGirls;
    }
    if (code == u"M" || code == u"W" || code == u"F") {
        ++adultEvents_;
        return GenderDesignation::menWomen;
    }
    return std::nullopt;
}

HY3File Hy3Reader::read(const QString& input)
{
    hytek::readRecordLines(
        input, tally_, [this](const QString& code, const FixedLine& line) { return handle(code, line); },
        kHY3LineLength);
    placeSplits();
    finishTeam();
    file_.boysAndGirls = youthEvents_ > 0 && adultEvents_ == 0;
    return std::move(file_);
}

bool Hy3Reader::handle(const QString& code, const FixedLine& line)
{
    // Before anything may move or close the swim that holds the pointer.
    if (code != QLatin1String("G1"))
        placeSplits();
    if (code.size() != 2)
        return false;
    const char a = code[0].toLatin1();
    const char b = code[1].toLatin1();
    switch (a) {
    case 'A':
        return b == '1' && readA1(line);
    case 'B':
        return (b == '1' && readB1(line)) || (b == '2' && readB2(line));
    case 'C':
        return b == '1' && readC1(line);
    case 'D':
        return b == '1' && readD1(line);
    case 'E':
        if (b == '1')
            return readE1(line);
        if (b == '2' && athlete_ && !athlete_->entries.empty())
            return readResultLine(line, athlete_->entries.back(), false);
        return false;
    case 'F':
        if (b == '1')
            return readF1(line);
        if (b == '2' && relay_)
            return readResultLine(line, *relay_, true);
        if (b == '3')
            return readF3(line);
        return false;
    case 'G':
        return b == '1' && readG1(line);
    case 'H':
        return b == '1' && readH1(line);
    default:
        return false;
    }
}

bool Hy3Reader::readA1(const FixedLine& line)
{
    file_.fileType = line.text(2, 4);
    file_.title = line.text(4, 29);
    file_.creator = line.text(29, 58);
    file_.created = line.text(58, 75);
    file_.registeredTo = line.text(75, 128);
    return true;
}

bool Hy3Reader::readB1(const FixedLine& line)
{
    file_.meetName = line.text(2, 47);
    file_.facility = line.text(47, 92);
    file_.startDate = dates_.lenient(line.text(92, 100));
    file_.endDate = dates_.lenient(line.text(100, 108));
    file_.ageUpDate = dates_.lenient(line.text(108, 116));
    return true;
}

bool Hy3Reader::readB2(const FixedLine& line)
{
    const QString mode = line.text(106, 108);
    if (line.length() >= 107 && !mode.isEmpty() && isCourseLetter(QStringView(mode).left(1))) {
        file_.courseMode = mode;
        file_.course = courseFromCode(mode);
    } else if (isCourseLetter(line.at(99))) {
        file_.courseMode = line.at(99).toString();
        file_.course = courseFromCode(file_.courseMode);
    }
    return true;
}

bool Hy3Reader::readC1(const FixedLine& line)
{
    finishTeam();
    HY3Team team;
    team.code = line.text(2, 7);
    team.name = line.text(7, 37);
    if (team.name.isEmpty())
        team.name = team.code;
    team.shortName = line.text(37, 53);
    team.lsc = line.text(53, 55);
    team.teamType = line.text(119, 122);
    team_ = std::move(team);
    return true;
}

bool Hy3Reader::readD1(const FixedLine& line)
{
    closeAthlete();
    closeRelay();
    HY3Athlete a;
    a.gender = genderFromCode(line.at(3).toString());
    a.number = parsePlainInteger(line.text(3, 8)).value_or(0);
    a.lastName = line.text(8, 28);
    a.firstName = line.text(28, 48);
    a.preferredName = line.text(48, 68);

    // Column 69 is the middle initial and 70-83 the identifier, whatever
    // the identifier's length: writers left-justify a short one, so a blank
    // column 83 says nothing by itself. Only 14 characters filling 69-82,
    // with 83 blank, are an identifier written one column early in place of
    // the initial.
    const QString early = line.text(68, 82);
    if (line.is(83, ' ') && early.size() == 14 && !early.contains(QLatin1Char(' '))) {
        a.registrationID = early;
    } else {
        a.registrationID = line.text(69, 83);
        a.middleInitial = line.text(68, 69);
    }

    const QString d = line.text(88, 96);
    const QString ageText = line.text(96, 99);
    const QString year = line.text(99, 101);
    const std::optional<QDateTime> birth = dates_.strict(d);
    const std::optional<qint64> age = parsePlainInteger(ageText);
    const bool lettersOnly = std::all_of(year.begin(), year.end(), isAsciiLetter);
    // A date and an age in their own columns hold whatever follows them:
    // some writers put digits (a graduation year, "1726" for age 17 of
    // '26) where the school year goes, which is no school year and must not
    // be read as part of the age. Without a date there, digits after the
    // age say the fields are shifted.
    const bool fixedColumns = (birth && (ageText.isEmpty() || age))
        || (d.isEmpty() && (ageText.isEmpty() || age) && lettersOnly && !(ageText.isEmpty() && year.isEmpty()));
    if (fixedColumns) {
        a.birthDate = birth;
        a.age = age.value_or(0);
        a.schoolYear = lettersOnly ? year.toUpper() : QString();
    } else {
        // Other programs shift the date: find eight digits that make a date
        // with a plausible year, then the age and school year after them.
        const QString tail = line.raw(83, 128);
        for (qsizetype start = 0; start + 8 <= tail.size(); ++start) {
            const QString digits = tail.mid(start, 8);
            if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit))
                continue;
            const qint64 y = digits.right(4).toLongLong();
            if (y < 1901 || y > 2099)
                continue;
            const std::optional<QDateTime> date = dates_.lenient(digits);
            if (!date)
                continue;
            a.birthDate = date;
            const QString rest = trimmedSpacesAndTabs(tail.mid(start + 8));
            qsizetype n = 0;
            while (n < rest.size() && isAsciiDigit(rest[n]))
                ++n;
            a.age = n > 0 ? parsePlainInteger(QStringView(rest).left(n)).value_or(0) : 0;
            a.schoolYear = trimmedSpacesAndTabs(rest.mid(n)).left(2).toUpper();
            break;
        }
    }
    athlete_ = std::move(a);
    marker_ = Marker::athlete;
    return true;
}

bool Hy3Reader::readE1(const FixedLine& line)
{
    if (!athlete_)
        return false;
    HY3Entry e;
    e.gender = genderFromCode(line.at(15).toString());
    e.sexWords = countEventWord(line.at(15));
    e.distance = parsePlainInteger(line.text(15, 21)).value_or(0);
    const QString k = line.at(22).toString();
    const bool divingCode = e.distance >= 9900 && e.distance <= 9999;
    e.stroke = divingCode ? Stroke::diving : strokeFromCode(k);
    e.isDiving = e.stroke == Stroke::diving;
    if (divingCode) {
        e.diveBoard = divingBoardFromEventDistance(e.distance);
        e.numDives = (k == QLatin1String("F") || k == QLatin1String("H")) ? 6 : k == QLatin1String("G") ? 11 : 0;
        e.distance = 0;
    } else if (e.isDiving) {
        e.diveBoard = divingBoardFromStrokeCode(k);
        e.numDives = (e.distance >= 1 && e.distance <= 20) ? e.distance : 0;
        e.distance = 0;
    }
    readEntryColumns(line, e);
    athlete_->entries.push_back(std::move(e));
    marker_ = Marker::athlete;
    return true;
}

bool Hy3Reader::readF1(const FixedLine& line)
{
    closeRelay();
    closeAthlete();
    HY3Relay r;
    r.letter = line.text(7, 8);
    if (r.letter.isEmpty())
        r.letter = QStringLiteral("A");
    r.gender = genderFromCode(line.text(12, 15));
    // As on an individual line, column 15 names the event.
    r.sexWords = countEventWord(line.at(15));
    r.distance = parsePlainInteger(line.text(15, 21)).value_or(0);
    r.stroke = strokeFromCode(line.at(22).toString());
    readEntryColumns(line, r);
    relay_ = std::move(r);
    marker_ = Marker::relay;
    return true;
}

bool Hy3Reader::readF3(const FixedLine& line)
{
    if (!relay_ || line.length() < 14)
        return false;
    int p = 3;
    while (line.length() >= p + 11) {
        const QStringView sex = line.at(p);
        // Writers put "X" in the slot of a swimmer of mixed sex.
        if (sex == QLatin1String("M") || sex == QLatin1String("F") || sex == QLatin1String("X")) {
            HY3RelayLeg leg;
            leg.athleteNumber = parsePlainInteger(line.text(p, p + 5)).value_or(0);
            leg.last5 = line.text(p + 5, p + 10);
            const QStringView orderChar = line.at(p + 12);
            leg.order = (orderChar.size() == 1 && isAsciiDigit(orderChar[0])) ? orderChar[0].unicode() - u'0' : 0;
            leg.gender = genderFromCode(sex.toString());
            if (leg.athleteNumber >= 1 && leg.order >= 1 && leg.order <= 8)
                relay_->legs.push_back(std::move(leg));
            p += 13;
        } else {
            p += 1;
        }
    }
    return true;
}

template <typename T>
bool Hy3Reader::readResultLine(const FixedLine& line, T& target, bool relay)
{
    const bool isResult = file_.isResultsFile() || fileDecimal(line.text(3, 11)).value_or(0) > 0;
    if (!isResult) {
        const auto [heat, lane] = hytek::seedingHeatLane(line);
        target.heat = heat;
        target.lane = lane;
        return true;
    }
    std::optional<HY3RoundResult> r = hytek::roundResult(line, relay, &dates_);
    bool used = false;
    if (r) {
        r->lineRound = r->round;
        if (target.specialRound)
            r->round = *target.specialRound;
        target.results.push_back(std::move(*r));
        used = true;
    }
    if (!relay && line.is(16, 'X')) {
        target.isExhibition = true;
        used = true;
    }
    return used;
}

HY3RoundResult* Hy3Reader::markedResult()
{
    switch (marker_) {
    case Marker::relay:
        if (relay_ && !relay_->results.empty())
            return &relay_->results.back();
        return nullptr;
    case Marker::athlete:
        if (athlete_ && !athlete_->entries.empty() && !athlete_->entries.back().results.empty())
            return &athlete_->entries.back().results.back();
        return nullptr;
    case Marker::none:
        return nullptr;
    }
    return nullptr;
}

bool Hy3Reader::readG1(const FixedLine& line)
{
    std::vector<std::pair<qint64, double>> groups = hytek::splitGroups(line);
    if (groups.empty())
        return false;
    HY3RoundResult* target = markedResult();
    if (!target)
        return false;
    if (pendingSplits_ != target)
        placeSplits();
    // The splits are placed once the swim's last G1 line is read (see
    // `placeSplits`): placing them on every line would take time growing
    // with the square of the lines a swim has.
    const auto room = std::max<qint64>(0, kHY3MaxSplitGroups - qint64(target->g1Groups.size()));
    const auto taken = std::min<qint64>(room, qint64(groups.size()));
    target->g1Groups.insert(target->g1Groups.end(), groups.begin(), groups.begin() + taken);
    target->droppedSplitGroups += qint64(groups.size()) - taken;
    if (taken == 0)
        return false;
    pendingSplits_ = target;
    return true;
}

void Hy3Reader::placeSplits()
{
    if (pendingSplits_)
        pendingSplits_->splits = splitsFromDistanceTimes(pendingSplits_->g1Groups);
    pendingSplits_ = nullptr;
}

bool Hy3Reader::readH1(const FixedLine& line)
{
    const QString code = line.text(2, 4);
    if (code.isEmpty())
        return false;
    HY3RoundResult* target = markedResult();
    if (!target)
        return false;
    target->dqCode = code;
    if (target->timeCode.isEmpty())
        target->timeCode = QStringLiteral("Q");
    return true;
}

void Hy3Reader::closeAthlete()
{
    if (athlete_ && team_)
        team_->athletes.push_back(std::move(*athlete_));
    athlete_.reset();
}

void Hy3Reader::closeRelay()
{
    if (relay_ && team_)
        team_->relays.push_back(std::move(*relay_));
    relay_.reset();
}

void Hy3Reader::finishTeam()
{
    closeAthlete();
    closeRelay();
    if (team_)
        file_.teams.push_back(std::move(*team_));
    team_.reset();
}

} // namespace
} // namespace hy3_reader

HY3File HY3File::parse(const QString& text, HytekTally* tally)
{
    return hy3_reader::Hy3Reader(tally).read(text);
}

bool HY3File::isResultsFile() const
{
    return fileType == QLatin1String("07") || title.toLower().contains(QLatin1String("result"));
}

bool HY3File::isEntriesFile() const
{
    return fileType == QLatin1String("02") || title.toLower().contains(QLatin1String("entr"));
}

std::optional<QDateTime> hy3StrictDate(const QString& text)
{
    const QStringView t = trimmedSpacesAndTabsView(text);
    if (t.size() != 8 || !std::all_of(t.begin(), t.end(), hy3_reader::isAsciiDigit))
        return std::nullopt;
    const int month = t.mid(0, 2).toInt();
    const int day = t.mid(2, 2).toInt();
    const int year = t.mid(4, 4).toInt();
    if (month < 1 || month > 12 || year < 1900 || year > 2100)
        return std::nullopt;
    // A day its month lacks (31 April) is no date, so the caller's other
    // readings get their turn.
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    return sharedGregorianCalendar().date(year, month, day, 12);
}

} // namespace qvl
