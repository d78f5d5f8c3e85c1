#include "formats/sdif/sdif_builders.h"

#include "formats/hytek/hy3_builders.h"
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

QString teamCodeField(const Team& team)
{
    const QString lsc = team.lsc.isEmpty() ? blanks(2) : field(team.lsc, 2);
    return field(lsc + team.code, 6);
}

QString citizenship(const Athlete& athlete)
{
    const QString c = athlete.registration.citizenship;
    return field(c.isEmpty() ? QStringLiteral("USA") : c, 3);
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

QString eventNumberField(const MeetEvent& event)
{
    return field(QString::number(event.number) + event.letter, 4);
}

QString pointsField(const SwimResult* finals)
{
    if (!finals)
        return blanks(4);
    return padLeftDecimal(finals->points, finals->points >= 99.95 ? 0 : 1, 4);
}

// Heats, lanes, places and points, which D0 and E0 share: the finals swim
// stands in for the swim-off swim when there is one.
QString heatsAndPlaces(const SwimResult* prelim, const SwimResult* finals, const SwimResult* swimOff)
{
    const SwimResult* later = finals ? finals : swimOff;
    QString out;
    out += padLeftInt(prelim ? prelim->heat : 0, 2);
    out += padLeftInt(prelim ? prelim->lane : 0, 2);
    out += padLeftInt(later ? later->heat : 0, 2);
    out += padLeftInt(later ? later->lane : 0, 2);
    out += padLeftInt(prelim ? prelim->place : 0, 3);
    out += padLeftInt(later ? later->place : 0, 3);
    out += pointsField(finals);
    return out;
}

QString plainSlot(const SwimResult* swim, Course course)
{
    if (!swim)
        return sdifTimeText(ResultStatus::ok, 0) + sdifCourseCode(course);
    // A disqualified swim keeps the time it swam: the time, with "X" (the
    // disqualification code) where its course goes. "DQ" alone would lose it.
    if (swim->status == ResultStatus::dq && sdifTimeText(ResultStatus::ok, swim->time).trimmed() != u"NT")
        return sdifTimeText(ResultStatus::ok, swim->time) + QStringLiteral("X");
    return sdifTimeText(swim->status, swim->time) + sdifCourseCode(swim->course);
}

} // namespace

QString sdifCourseCode(Course course)
{
    switch (course) {
    case Course::scm: return QStringLiteral("1");
    case Course::lcm: return QStringLiteral("3");
    case Course::scy: break;
    }
    return QStringLiteral("2");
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

QString sdifPersonName(const Athlete& athlete)
{
    QString text = athlete.lastName + QStringLiteral(", ") + athlete.firstName;
    if (!athlete.middleName.isEmpty())
        text += u' ' + athlete.middleName.left(1);
    return field(text, 28);
}

QString sdifAgeOrClass(const Athlete& athlete, qint64 age)
{
    if (athlete.birthDate && age > 0)
        return QString::number(age);
    if (!athlete.schoolYear.isEmpty())
        return athlete.schoolYear;
    return QString::number(age);
}

QString sdifAgeCode(qint64 low, qint64 high)
{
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
    case ResultStatus::dfs: text = QStringLiteral("DFS"); break;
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

QString sdifTimeAndCourse(const SwimResult* swim, bool diving, Course course)
{
    if (diving && swim && swim->status == ResultStatus::ok && swim->divePointsTotal > 0)
        return padLeftDecimal(swim->divePointsTotal, 2, 8) + u' ';
    return plainSlot(swim, course);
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
    return finished(QStringLiteral("B11") + blanks(8) + field(meet.name, 30) + field(meet.address, 22)
                    + field(meet.location, 22) + field(meet.city, 20) + field(meet.state, 2) + field(meet.zip, 10)
                    + field(meet.country, 3) + field(meetCode, 1) + dateField(meet.startDate)
                    + dateField(meet.endDate) + padLeftInt(meet.altitude, 4) + blanks(8)
                    + sdifCourseCode(meet.course()));
}

QString sdifC1Line(const Team& team)
{
    const QString fifth = team.code.size() >= 5 ? field(team.code.right(1), 1) : blanks(1);
    return finished(QStringLiteral("C11") + blanks(8) + teamCodeField(team) + field(team.name, 30)
                    + field(team.shortName.isEmpty() ? team.name : team.shortName, 16) + field(team.address, 22)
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
                   double seedTime)
{
    const bool diving = event.stroke == Stroke::diving;
    QString line = QStringLiteral("D01") + blanks(8) + sdifPersonName(athlete) + field(athlete.registrationID, 12)
        + blanks(1) + citizenship(athlete) + dateField(athlete.birthDate) + field(sdifAgeOrClass(athlete, age), 2)
        + sdifSexCode(athlete.gender) + sdifSexCode(event.gender);
    if (diving)
        line += padLeftInt(event.diveBoard.value_or(1), 4) + QStringLiteral("H");
    else
        line += padLeftInt(event.distance, 4) + strokeCode(event.stroke);
    line += eventNumberField(event) + sdifAgeCode(event.lowAge, event.highAge) + dateField(swimDate);
    line += sdifTimeText(ResultStatus::ok, seedTime) + sdifCourseCode(course);
    line += sdifTimeAndCourse(prelim, diving, course);
    line += plainSlot(swimOff, course);
    line += sdifTimeAndCourse(finals, diving, course);
    line += heatsAndPlaces(prelim, finals, swimOff);
    return finished(line);
}

QString sdifD3Line(const Athlete& athlete)
{
    return finished(QStringLiteral("D3") + field(athlete.registrationID, 14) + field(athlete.preferredName, 15));
}

QString sdifE0Line(const Team& team, const QString& relayLetter, const MeetEvent& event, qint64 legCount,
                   qint64 totalAge, Course course, const SwimResult* prelim, const SwimResult* finals,
                   const SwimResult* swimOff, const std::optional<QDateTime>& swimDate, double seedTime)
{
    QString line = QStringLiteral("E01") + blanks(8) + field(relayLetter, 1) + teamCodeField(team)
        + padLeftInt(legCount, 2) + sdifSexCode(event.gender) + padLeftInt(event.distance, 4)
        + (event.stroke == Stroke::im ? QStringLiteral("7") : QStringLiteral("6")) + eventNumberField(event)
        + sdifAgeCode(event.lowAge, event.highAge) + padLeftInt(totalAge, 3) + dateField(swimDate);
    line += sdifTimeText(ResultStatus::ok, seedTime) + sdifCourseCode(course);
    line += plainSlot(prelim, course) + plainSlot(swimOff, course) + plainSlot(finals, course);
    line += heatsAndPlaces(prelim, finals, swimOff);
    return finished(line);
}

QString sdifF0Line(const Team& team, const QString& relayLetter, const Athlete& athlete, qint64 age,
                   qint64 prelimOrder, qint64 finalsOrder, Course course, double legTime)
{
    return finished(QStringLiteral("F01") + blanks(12) + teamCodeField(team) + field(relayLetter, 1)
                    + sdifPersonName(athlete) + field(athlete.registrationID, 12) + citizenship(athlete)
                    + dateField(athlete.birthDate) + field(sdifAgeOrClass(athlete, age), 2)
                    + sdifSexCode(athlete.gender) + QString::number(prelimOrder) + QStringLiteral("0")
                    + QString::number(finalsOrder) + sdifTimeText(ResultStatus::ok, legTime)
                    + sdifCourseCode(course) + blanks(4) + field(athlete.registrationID, 14)
                    + field(athlete.preferredName, 15));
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
