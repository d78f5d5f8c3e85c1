#include "formats/sdif/sdif_builders.h"

#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hytek_latin.h"
#include "model/dates.h"
#include "model/saturating_arithmetic.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <cmath>

namespace qvl {

namespace {

constexpr int kRecordWidth = 160;

QString blanks(int n)
{
    return QString(n, u' ');
}

// The HY3 and SDIF text fields follow one rule: folded to ASCII, then
// blank-filled or cut on the right.
QString field(const QString& text, int width)
{
    return hy3TextField(text, width);
}

QString dateField(const std::optional<QDateTime>& date)
{
    return date ? dateMMDDYYYY(date) : blanks(8);
}

QString finished(const QString& body)
{
    return body.leftJustified(kRecordWidth, u' ', true);
}

// A team without an LSC leaves the two letters blank before its code. Every
// real file of the fixtures names its LSC ("SE" of the Tennessee entries,
// "MA" of the Souderton results), so none shows the blank; it follows what
// they do with the other values they lack (see `citizenship`), and a reader
// takes the code from column 14 on either way.
QString teamCodeField(const Team& team)
{
    const QString lsc = team.lsc.isEmpty() ? blanks(2) : field(team.lsc, 2);
    return field(lsc + team.code, 6);
}

// Blank when the database holds none, as the Souderton results file writes
// its swimmers.
QString citizenship(const Athlete& athlete)
{
    return field(athlete.registration.citizenship, 3);
}

QString strokeCode(Stroke stroke)
{
    switch (stroke) {
    case Stroke::back: return QStringLiteral("2");
    case Stroke::breast: return QStringLiteral("3");
    case Stroke::fly: return QStringLiteral("4");
    case Stroke::im: return QStringLiteral("5");
    case Stroke::diving: return QStringLiteral("H");
    case Stroke::free: break;
    }
    return QStringLiteral("1");
}

// The number right-aligned in three columns and the event's letter in the
// fourth (" 20 ", " 1A"), as real files write it; a four-digit number fills
// the field.
QString eventNumberField(const MeetEvent& event)
{
    const QString number = QString::number(event.number);
    if (number.size() > 3)
        return field(number + event.letter, 4);
    return number.rightJustified(3, u' ') + field(event.letter, 1);
}

QString pointsField(const SwimResult* finals)
{
    if (!finals || !(finals->points > 0))
        return blanks(4);
    return padLeftDecimal(finals->points, finals->points >= 99.95 ? 0 : 1, 4);
}

// Heats, lanes, places and points, which D0 and E0 share: the finals swim
// stands in for the swim-off swim when there is one.
QString heatsAndPlaces(const SwimResult* prelim, const SwimResult* finals, const SwimResult* swimOff)
{
    // A round that was not swum leaves its heat, lane and place blank
    // (real files: "     1 8     0" for a final in heat 1, lane 8, no place).
    const SwimResult* later = finals ? finals : swimOff;
    QString out;
    out += prelim ? padLeftInt(prelim->heat, 2) + padLeftInt(prelim->lane, 2) : blanks(4);
    out += later ? padLeftInt(later->heat, 2) + padLeftInt(later->lane, 2) : blanks(4);
    out += prelim ? padLeftInt(prelim->place, 3) : blanks(3);
    out += later ? padLeftInt(later->place, 3) : blanks(3);
    out += pointsField(finals);
    return out;
}

// A session the swimmer never swam stays blank: none of the real results
// files writes "NT" there, and a reader takes "NT" for a swim that was swum
// without a time. A disqualified swim with the time it swam is that time
// marked "X" in the course column, which then holds no course: a reader
// takes the course of the seed beside it, else the meet's (`markedCourse`).
// Where that is not the swim's course, or there is no time, it is "DQ" with
// its course ("DQY"), as real files write a disqualification.
QString plainSlot(const SwimResult* swim, std::optional<Course> markedCourse)
{
    if (!swim)
        return blanks(9);
    const bool disqualified = swim->status == ResultStatus::dq || swim->status == ResultStatus::dfs;
    if (disqualified && markedCourse == swim->course) {
        const QString time = sdifTimeText(ResultStatus::ok, swim->time);
        if (time.trimmed() != QLatin1String("NT"))
            return time + u'X';
    }
    return sdifTimeText(swim->status, swim->time) + sdifCourseCode(swim->course);
}

// The course a reader gives a time marked "X": the seed's when a seed is
// written, else the meet's.
std::optional<Course> markedCourseOf(std::optional<double> seedTime, Course seedCourse,
                                     std::optional<Course> meetCourse)
{
    return seedTime ? std::optional<Course>(seedCourse) : meetCourse;
}

QString seedSlot(std::optional<double> seedTime, Course course)
{
    if (!seedTime)
        return blanks(9);
    return sdifTimeText(ResultStatus::ok, *seedTime) + sdifCourseCode(course);
}

// A relay leg's order in a round it did not swim is blank in real results
// files ("F  1": no prelim, no swim-off, first in the final); entries files
// write "0".
QString orderDigit(qint64 order, bool blankWhenNone)
{
    if (order < 1 && blankWhenNone)
        return blanks(1);
    return QString::number(order);
}

} // namespace

QString sdifCourseCode(Course course)
{
    // The letters, not the digits "1" to "3" the format also allows: every
    // real file writes them ("36.93Y", "57.06L", B1's "L").
    switch (course) {
    case Course::scm: return QStringLiteral("S");
    case Course::lcm: return QStringLiteral("L");
    case Course::scy: break;
    }
    return QStringLiteral("Y");
}

QString sdifSexCode(Gender gender)
{
    switch (gender) {
    case Gender::female: return QStringLiteral("F");
    case Gender::mixed: return QStringLiteral("X");
    case Gender::male: break;
    }
    return QStringLiteral("M");
}

QString sdifRelayStrokeCode(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return QStringLiteral("6");
    case Stroke::im: return QStringLiteral("7");
    // No relay code says these: the stroke's own code on a relay line keeps
    // the race, where "6" would make it a freestyle relay.
    case Stroke::back:
    case Stroke::breast:
    case Stroke::fly:
    case Stroke::diving: return strokeCode(stroke);
    }
    return QStringLiteral("6");
}

QString sdifPersonNameText(const Athlete& athlete)
{
    QString text = athlete.lastName + QStringLiteral(", ") + athlete.firstName;
    if (!athlete.middleName.isEmpty())
        text += u' ' + athlete.middleName.left(1);
    return text;
}

QString sdifPersonName(const Athlete& athlete)
{
    return hy3NameField(sdifPersonNameText(athlete), 28);
}

QString sdifAgeOrClass(const Athlete& athlete, qint64 age)
{
    // Right-aligned in its two columns (" 9"), as real files write an age.
    if (athlete.birthDate && age > 0)
        return QString::number(age).rightJustified(2, u' ');
    if (!athlete.schoolYear.isEmpty())
        return athlete.schoolYear;
    return QString::number(age);
}

QString sdifAgeCode(qint64 low, qint64 high)
{
    // "120OV" cut to four would read back as 12 and over.
    if (low >= 100 && low <= 999)
        return QString::number(low) + u'+';
    const QString lowText = low < 1 ? QStringLiteral("UN") : QString::number(low).rightJustified(2, u'0');
    const QString highText = high > 98 ? QStringLiteral("OV") : QString::number(high).rightJustified(2, u'0');
    return field(lowText + highText, 4);
}

QString sdifTimeText(ResultStatus status, double seconds)
{
    QString text;
    switch (status) {
    case ResultStatus::dq: text = QStringLiteral("DQ"); break;
    case ResultStatus::ns: text = QStringLiteral("NS"); break;
    case ResultStatus::scratch: text = QStringLiteral("SCR"); break;
    case ResultStatus::dnf: text = QStringLiteral("DNF"); break;
    // SDIF has no code for a declared false start: a swim that did not
    // count is a disqualification there.
    case ResultStatus::dfs: text = QStringLiteral("DQ"); break;
    case ResultStatus::ok: {
        const double hundredths = std::isfinite(seconds) ? std::round(seconds * 100) : 0;
        if (!(seconds > 0) || !std::isfinite(seconds) || hundredths >= 600000) {
            // Beyond 99:59.99 the time cannot be written in 8 columns; a cut
            // text would read back as another time.
            text = QStringLiteral("NT");
        } else if (hundredths >= 360000) {
            const qint64 h = qint64(hundredths);
            text = QStringLiteral("%1:%2.%3")
                       .arg(h / 6000)
                       .arg((h % 6000) / 100, 2, 10, QLatin1Char('0'))
                       .arg(h % 100, 2, 10, QLatin1Char('0'));
        } else {
            text = formatSwimTime(seconds, false);
        }
        break;
    }
    }
    text = asciiFieldText(text);
    return text.size() < 8 ? text.rightJustified(8, u' ') : text.right(8);
}

QString sdifTimeAndCourse(const SwimResult* swim, bool diving, std::optional<Course> markedCourse)
{
    if (diving && swim && swim->status == ResultStatus::ok && swim->divePointsTotal > 0)
        return padLeftDecimal(swim->divePointsTotal, 2, 8) + u' ';
    return plainSlot(swim, markedCourse);
}

qint64 countLines(const QString& prefix, const QStringList& lines)
{
    qint64 n = 0;
    for (const QString& line : lines)
        n += line.startsWith(prefix);
    return n;
}

QString sdifA0Line(const QString& fileCode, const QString& contactName, const QString& contactPhone,
                   const QDateTime& today)
{
    return finished(QStringLiteral("A01") + field(QStringLiteral("V3"), 8) + field(fileCode, 2) + blanks(30)
                    + field(QStringLiteral("Quorvel"), 20) + field(QStringLiteral("1.0"), 10)
                    + field(contactName, 20) + field(contactPhone, 12) + dateMMDDYYYY(today));
}

QString sdifB1Line(const Meet& meet, const QString& meetCode)
{
    // Names keep the letters of the code page (Genève, Bülach).
    return finished(QStringLiteral("B11") + blanks(8) + hy3NameField(meet.name, 30) + field(meet.address, 22)
                    + field(meet.location, 22) + field(meet.city, 20) + field(meet.state, 2) + field(meet.zip, 10)
                    + field(meet.country, 3) + field(meetCode, 1) + dateField(meet.startDate)
                    + dateField(meet.endDate) + padLeftInt(meet.altitude, 4) + blanks(8)
                    + sdifCourseCode(meet.course()));
}

QString sdifC1Line(const Team& team)
{
    const QString fifth = team.code.size() >= 5 ? field(team.code.right(1), 1) : blanks(1);
    return finished(QStringLiteral("C11") + blanks(8) + teamCodeField(team) + hy3NameField(team.name, 30)
                    + hy3NameField(team.shortName.isEmpty() ? team.name : team.shortName, 16) + field(team.address, 22)
                    + blanks(22) + field(team.city, 20) + field(team.state, 2) + field(team.zip, 10)
                    + field(team.country, 3) + blanks(1) + blanks(6) + fifth);
}

QString sdifC2Line(const Team& team, const Coach* coach, qint64 entryCount, qint64 athleteCount, qint64 relayCount)
{
    const QString coachName = coach ? trimmedSpacesAndTabs(coach->firstName + u' ' + coach->lastName) : QString();
    return finished(QStringLiteral("C21") + blanks(8) + teamCodeField(team) + field(coachName, 30)
                    + field(coach ? coach->phone : QString(), 12) + padLeftInt(entryCount, 6)
                    + padLeftInt(athleteCount, 6) + padLeftInt(relayCount, 5)
                    + padLeftInt(saturatingMultiply(relayCount, 4), 6) + padLeftInt(0, 6)
                    + field(team.shortName, 16));
}

QString sdifD0Line(const Athlete& athlete, qint64 age, const MeetEvent& event, Course course, const SwimResult* prelim,
                   const SwimResult* finals, const SwimResult* swimOff, const std::optional<QDateTime>& swimDate,
                   std::optional<double> seedTime, std::optional<Course> seedCourse,
                   std::optional<Course> meetCourse)
{
    const bool diving = event.stroke == Stroke::diving;
    // "A": the swimmer is attached to the team the record stands under. A
    // swimmer without a registration ID has the 12 columns blank, as every
    // D0 line of the Souderton results file ("Greenfield, Darius") has; no
    // ID is made up from the name and birth date.
    QString line = QStringLiteral("D01") + blanks(8) + sdifPersonName(athlete) + field(athlete.registrationID, 12)
        + (athlete.teamID ? QStringLiteral("A") : blanks(1)) + citizenship(athlete) + dateField(athlete.birthDate)
        + field(sdifAgeOrClass(athlete, age), 2)
        + sdifSexCode(athlete.gender) + sdifSexCode(event.gender);
    if (diving)
        line += padLeftInt(event.diveBoard.value_or(1), 4) + QStringLiteral("H");
    else
        line += padLeftInt(event.distance, 4) + strokeCode(event.stroke);
    line += eventNumberField(event) + sdifAgeCode(event.lowAge, event.highAge) + dateField(swimDate);
    line += seedSlot(seedTime, seedCourse.value_or(course));
    const std::optional<Course> marked = markedCourseOf(seedTime, seedCourse.value_or(course), meetCourse);
    line += sdifTimeAndCourse(prelim, diving, marked);
    line += plainSlot(swimOff, marked);
    line += sdifTimeAndCourse(finals, diving, marked);
    line += heatsAndPlaces(prelim, finals, swimOff);
    return finished(line);
}

QString sdifD3Line(const Athlete& athlete)
{
    return finished(QStringLiteral("D3") + field(athlete.registrationID, 14) + hy3NameField(athlete.preferredName, 15));
}

QString sdifE0Line(const Team& team, const QString& relayLetter, const MeetEvent& event, qint64 legCount,
                   qint64 totalAge, Course course, const SwimResult* prelim, const SwimResult* finals,
                   const SwimResult* swimOff, const std::optional<QDateTime>& swimDate, std::optional<double> seedTime,
                   std::optional<Course> seedCourse, std::optional<Course> meetCourse)
{
    QString line = QStringLiteral("E01") + blanks(8) + field(relayLetter, 1) + teamCodeField(team)
        + padLeftInt(legCount, 2) + sdifSexCode(event.gender) + padLeftInt(event.distance, 4)
        + sdifRelayStrokeCode(event.stroke) + eventNumberField(event)
        + sdifAgeCode(event.lowAge, event.highAge) + padLeftInt(totalAge, 3) + dateField(swimDate);
    line += seedSlot(seedTime, seedCourse.value_or(course));
    const std::optional<Course> marked = markedCourseOf(seedTime, seedCourse.value_or(course), meetCourse);
    line += plainSlot(prelim, marked) + plainSlot(swimOff, marked) + plainSlot(finals, marked);
    line += heatsAndPlaces(prelim, finals, swimOff);
    return finished(line);
}

QString sdifF0Line(const Team& team, const QString& relayLetter, const Athlete& athlete, qint64 age,
                   qint64 prelimOrder, qint64 finalsOrder, Course course, double legTime, bool resultsOrders)
{
    return finished(QStringLiteral("F01") + blanks(12) + teamCodeField(team) + field(relayLetter, 1)
                    + sdifPersonName(athlete) + field(athlete.registrationID, 12) + citizenship(athlete)
                    + dateField(athlete.birthDate) + field(sdifAgeOrClass(athlete, age), 2)
                    + sdifSexCode(athlete.gender) + orderDigit(prelimOrder, resultsOrders)
                    + orderDigit(0, resultsOrders) + orderDigit(finalsOrder, resultsOrders)
                    + (resultsOrders && !(legTime > 0) ? blanks(8) : sdifTimeText(ResultStatus::ok, legTime))
                    + (resultsOrders && !(legTime > 0) ? blanks(1) : sdifCourseCode(course)) + blanks(4)
                    + field(athlete.registrationID, 14) + hy3NameField(athlete.preferredName, 15));
}

QString sdifZ0Line(const QStringList& lines, const QString& fileCode)
{
    qint64 g = 0;
    for (const QString& line : lines)
        g += line.startsWith(QStringLiteral("G0")) && line.size() >= 56 && line[55] == u'1';
    const qint64 c = countLines(QStringLiteral("C1"), lines);
    return finished(QStringLiteral("Z01") + blanks(8) + field(fileCode, 2) + blanks(30)
                    + padLeftInt(countLines(QStringLiteral("B1"), lines), 3) + padLeftInt(1, 3) + padLeftInt(c, 4)
                    + padLeftInt(c, 4) + padLeftInt(countLines(QStringLiteral("D0"), lines), 6)
                    + padLeftInt(countLines(QStringLiteral("D3"), lines), 6)
                    + padLeftInt(countLines(QStringLiteral("E0"), lines), 5)
                    + padLeftInt(countLines(QStringLiteral("F0"), lines), 6) + padLeftInt(g, 6));
}

QString sdifCheckedRecord(const QString& record)
{
    QString line = record.leftJustified(kRecordWidth, u' ', true);
    qint64 total = 0;
    for (int i = 0; i < 156; ++i) {
        // The byte the file holds: a name's letter of the code page counts
        // as its byte there, not as its code point.
        const char16_t c = line[i].unicode();
        const unsigned char byte = windows1252Byte(c);
        total += byte != 0 ? qint64(byte) : qint64(c);
    }
    const qint64 value = total / 19 + 11;
    line[157] = u'N';
    line[158] = QChar(u'0' + char16_t(value % 10));
    line[159] = QChar(u'0' + char16_t((value / 10) % 10));
    return line;
}

QStringList sdifCheckedRecords(const QStringList& records)
{
    QStringList out;
    out.reserve(records.size());
    for (const QString& record : records)
        out << sdifCheckedRecord(record);
    return out;
}

std::optional<SwimResult> firstResult(const QList<SwimResult>& swims, Round round)
{
    for (const SwimResult& s : swims) {
        if (s.round == round)
            return s;
    }
    return std::nullopt;
}

bool hasSwimOffResult(const QList<SwimResult>& swims)
{
    return firstResult(swims, Round::swimOff).has_value();
}

QList<Athlete> legAthletes(std::span<const std::optional<QUuid>> legs, const QHash<QUuid, Athlete>& byID)
{
    QList<Athlete> out;
    for (const std::optional<QUuid>& id : legs) {
        if (!id)
            continue;
        const auto it = byID.constFind(*id);
        if (it != byID.constEnd())
            out.append(*it);
    }
    return out;
}

bool hasAthleteID(const SwimResult& swim, const QUuid& id)
{
    return swim.athleteID && *swim.athleteID == id;
}

} // namespace qvl
